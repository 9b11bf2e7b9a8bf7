// Stepping the one local game: draining the transport's queues, running a frame,
// serving each client's output, and the housekeeping that drops silent clients and
// closes a game nobody is in. Only what the game has so far runs in a frame.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct GameClient;

inline constexpr std::uint32_t GAME_EMPTY_CLOSE_MS = 300000;
inline constexpr std::uint32_t GAME_EARLY_CLOSE_FIRST = 1501;
inline constexpr std::uint32_t GAME_EARLY_CLOSE_LAST = 7499;
inline constexpr int GAME_PUMP_MAX_PACKETS = 4096; // per queue and pass, so a flood cannot stall a frame

// The transport's pops, replaceable for tests: each returns the length or -1.
struct ServerQueues
{
    int (*pop[3])(void* buffer, int size);
};
void GameSetServerQueues(const ServerQueues* queues); // null: the network's

void GamePumpServerMessages();
void GameRunLocalFrame();
void GameHousekeeping(int force);
void GameEndLocalGame();
void GameClientUpkeep(SGAMEDATA* game, GameClient* client);
