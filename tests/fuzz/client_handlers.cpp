// Fuzz target: a host's game, world, unit and skill messages of valid lengths with random bodies,
// against the first act's town (when the sample tables are staged beside the program) and a
// store with a player and a few units of each type, then the frame's update. Unit
// types 0 to 255, removals of the player's own unit, floods of creations and cut position
// lists: nothing may crash, and every table stays within its bound.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "client/core/dispatch.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/units/unit_store.h"
#include "proto/message_lengths.h"
#include "support/sample_tables.h"

namespace
{
constexpr std::uint8_t kIds[] = {0x01, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                 0x0E, 0x0F, 0x10, 0x11, 0x15, 0x16, 0x4C, 0x4D, 0x51, 0x53, 0x57,
                                 0x59, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x73, 0x7E, 0x98,
                                 0xA4, 0xAB, 0xAC, 0x93, 0x99, 0x9A, 0xA3, 0xA5}; // the skill messages
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GameSessionReset();
    GameSessionInit();
    // Positions, rooms and the day's changes reach the level code only in a loaded act.
    if (SampleTablesBesideProgram() && !LoadAct(0, 7, 0, 1))
        std::abort();
    DispatchResetForGame();
    SetPlayerUnit(CUnitCreateSimple(1, 3, 0, 0, "Fuzz"));
    for (std::uint32_t t = 0; t < CUNIT_TYPES; ++t)
        t == CUNIT_MONSTER ? CUnitCreateMonsterUnit(2, 1, 0, 0, 1, false) : CUnitCreate(2, 1, 0, 0, t, 0);
    std::size_t at = 0;
    while (at + 2 <= size)
    {
        const std::uint8_t id = kIds[data[at] % sizeof kIds];
        int length = ProtoServerFixedLength(id);
        if (length <= 0 && id == 0xAC)
            length = 13 + data[at + 1] % 48; // a monster stream, maybe cut
        else if (length <= 0)
            length = 4 + 9 * (data[at + 1] % 8) + data[at + 1] % 3; // a position list, maybe cut
        std::vector<std::uint8_t> m(static_cast<std::size_t>(length), 0);
        m[0] = id;
        for (int i = 1; i < length && at + 1 + static_cast<std::size_t>(i) < size; ++i)
            m[static_cast<std::size_t>(i)] = data[at + 1 + static_cast<std::size_t>(i)];
        if (id == 0x16 && length >= 4)
            m[3] = data[at + 1];
        if (id == 0xAC)
            m[12] = static_cast<std::uint8_t>(length);
        DispatchServerMessages(m.data(), length);
        GameUpdate();
        at += 1 + static_cast<std::size_t>(length);
    }
    for (std::uint32_t t = 0; t < CUNIT_TYPES; ++t)
        if (CUnitCount(false, t) > CUNIT_MAIN_MAX)
            std::abort();
    GameSessionShutdown();
    SetGameQuitFlag(false);
    return 0;
}
