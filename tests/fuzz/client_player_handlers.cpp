// Fuzz target: the player's status, stat, skill and state messages with random bodies, through
// the dispatch at their measured lengths and straight into their handlers cut short, against a
// current player, another player and a monster, then the frame's update. Every buffer is exactly
// as long as the length given, so a read past it is caught.
#include <cstdint>
#include <vector>

#include "client/core/dispatch.h"
#include "client/game/game_session.h"
#include "client/handlers/player_handlers.h"
#include "client/units/unit_store.h"
#include "proto/message_lengths.h"

namespace
{
constexpr std::uint8_t kIds[] = {0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x2C,
                                 0x74, 0x7B, 0x93, 0x94, 0x95, 0x96, 0x97, 0x99, 0x9A, 0x9E, 0x9F, 0xA0, 0xA1,
                                 0xA2, 0xA3, 0xA5, 0xA7, 0xA8, 0xA9, 0xAA, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};

using Handler = void (*)(const std::uint8_t*, int);
Handler sVariable(std::uint8_t id)
{
    return id == 0x94 ? SCmdBaseSkillList : id == 0xA8 ? SCmdUnitStateWithStats : SCmdUnitStateList;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GameSessionReset();
    GameSessionInit();
    DispatchResetForGame();
    SetPlayerUnit(CUnitCreateSimple(1, 3, 0, 0, "Fuzz"));
    CUnitCreateSimple(2, 1, 0, 0, "Other");
    CUnitCreateMonsterUnit(1, 5, 0, 0, 1, false);
    std::size_t at = 0;
    while (at + 3 <= size)
    {
        const std::uint8_t id = kIds[data[at] % sizeof kIds];
        const std::uint8_t shape = data[at + 1];
        int length = ProtoServerFixedLength(id);
        const bool variable = length <= 0;
        if (variable)
            length = 7 + shape % 40;
        std::vector<std::uint8_t> m(static_cast<std::size_t>(length), 0);
        m[0] = id;
        for (int i = 1; i < length && at + 2 + static_cast<std::size_t>(i) < size; ++i)
            m[static_cast<std::size_t>(i)] = data[at + 2 + static_cast<std::size_t>(i)];
        // Ids the units go by stay small, so the messages find them.
        if (length > 5)
            m[2] &= 3, m[3] = m[4] = m[5] = 0;
        if (variable && id == 0x94)
            m[1] = static_cast<std::uint8_t>((length - 6) / 3);
        else if (variable)
            m[6] = static_cast<std::uint8_t>(length);
        DispatchServerMessages(m.data(), length);
        if (variable && (shape & 0x80))
        {
            // The count and the length byte promise more than the buffer holds.
            m[1] = 0xFF, m[6] = 0xFF;
            const int cut = 7 + (shape & 0x1F) % (length - 6);
            std::vector<std::uint8_t> shortened(m.begin(), m.begin() + cut);
            sVariable(id)(shortened.data(), cut);
        }
        GameUpdate();
        at += 2 + static_cast<std::size_t>(length);
    }
    GameSessionShutdown();
    SetGameQuitFlag(false);
    return 0;
}
