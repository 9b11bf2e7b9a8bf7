// A hosted game for the benchmarks that make units in it: the server on a transport that
// sends nowhere, game 1 made with a fixed seed and locked.
#pragma once

#include <cstdint>

#include "server/game_table.h"
#include "server/server_env.h"
#include "server/game/game_lifecycle.h"

inline SGAMEDATA* BenchOpenHostedGame(GameTable* table)
{
    static const ServerTransport transport{
        [](int, std::int32_t, const std::uint8_t*, int length) { return length; },
        [](std::int32_t, const char*, int) {}, [](std::int32_t) {}, [](std::int32_t, std::uint32_t) {},
        [](std::int32_t) -> std::uint32_t { return 0; }};
    ServerSetTransport(&transport);
    GameSetFixedSeed(1234);
    GameSetGameTable(table, table);
    GameServerInit();
    GameCreateGame(1, "Bench", GAME_TYPE_HOSTED_OWNER, 1, "Player1", 0x4, 0, 0, 0);
    return GameLockGame(GameNumberToHandle(1));
}
