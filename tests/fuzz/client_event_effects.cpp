// Fuzz target: the event messages a host sends and the effects they start, against the sample
// tables in three hand-made rooms whose level byte 0 picks (the levels with event lights and
// effects among them), with the objects and monsters the effects look for beside the player.
// Then each record of 4 bytes is a message (game event, event notice, state array, cinematic),
// a boss death of a class and mode, or a few updates. Nothing may end the program.
#include <cstdint>
#include <vector>

#include "client_missile_world.h"
#include "client/game/event_effects.h"
#include "levels/drlg/drlg_types.h"

namespace
{
constexpr std::int32_t kLevels[] = {2, 8, 107, 108, 131, 132, 4, 1};
constexpr std::uint32_t kObjects[] = {17, 152, 149, 376, 460, 371, 386, 475, 476, 474};
constexpr std::uint32_t kBosses[] = {45,  156, 211, 229, 242, 243, 256, 267,
                                     284, 366, 479, 540, 541, 542, 544, 526};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ClientMissileFuzzWorld* w = ClientMissileFuzzStart();
    if (!w || size < 2 || size > 2000)
        return 0;
    static DrlgLevel levels[3];
    static DrlgRoomRecord drlg[3];
    for (int i = 0; i < 3; ++i)
    {
        levels[i].levelId = kLevels[(data[0] >> (i * 2)) % 8];
        drlg[i].level = &levels[i];
        w->rooms.rooms[static_cast<std::size_t>(i)]->drlgRoom = &drlg[i];
    }
    EventEffectsReset();
    std::vector<CUnit*> made;
    std::uint32_t id = 1000;
    for (std::uint32_t c : kObjects)
        if (data[1] & (1u << (c % 8)))
            if (CUnit* o =
                    CUnitCreateEx(id++, c, 22 + static_cast<std::int32_t>(c % 30), 24, CUNIT_OBJECT, 0, 0, 0))
                o->room = w->rooms.rooms[c % 2].get(), made.push_back(o);
    for (std::size_t at = 2; at + 4 <= size; at += 4)
    {
        const std::uint8_t* r = data + at;
        switch (r[0] % 6)
        {
        case 0:
        {
            std::uint8_t m[15] = {0x50, r[1], r[2], r[3]};
            EventEffectsOnGameEvent(m, r[1] == 23 ? 15 : 14 + r[2] % 2);
            break;
        }
        case 1:
        {
            const std::uint8_t m[2] = {0x89, r[1]};
            EventEffectsOnNotify(m, 1 + r[2] % 2);
            break;
        }
        case 2:
        {
            std::uint8_t m[38] = {0x5E};
            for (int i = 1; i < 38; ++i)
                m[i] = static_cast<std::uint8_t>(r[1] * i + r[2]);
            EventEffectsSetStateArray(m, 37 + r[3] % 2);
            break;
        }
        case 3:
        {
            CUnit* boss =
                CUnitCreateMonsterUnit(id++, kBosses[r[1] % 16], 20 + r[2] % 60, 10 + r[3] % 20, r[3] % 16, false);
            if (boss)
            {
                boss->room = w->rooms.rooms[r[2] % 3].get();
                EventEffectForBossDeath(boss);
                made.push_back(boss);
            }
            break;
        }
        case 4:
            StartLightPulse(r[1] % 40, r[2] % 40 - 5, r[3] % 30, kLevels[r[3] % 8], r[1] & 1);
            break;
        default:
            for (int k = 0; k < 1 + r[1] % 40; ++k)
                EventEffectsUpdate();
            if (r[2] & 1)
                EventEffectsRoomCreated(w->rooms.rooms[r[3] % 3].get());
            break;
        }
        std::uint8_t red = 0, green = 0, blue = 0;
        EventGetLightOverride(w->rooms.rooms[r[1] % 3].get(), &red, &green, &blue);
        UChar text[64];
        EventEffectsCountdownText(text, 64);
    }
    for (CUnit* u : made)
        CUnitFreeUnit(u);
    for (auto& room : w->rooms.rooms)
        room->drlgRoom = nullptr;
    SetGameQuitFlag(false);
    SetLeaveRequested(false);
    EventEffectsReset();
    return 0;
}
