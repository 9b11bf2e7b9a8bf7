// Stepping the one local game: draining the transport's queues, running a frame,
// serving each client's output, and the housekeeping that drops silent clients and
// closes a game nobody is in. Only what the game has so far runs in a frame.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"
#include "server/char_file_send.h"
#include "server/room_population.h"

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

inline constexpr std::uint32_t FRAME_PERIOD_MS = 40;
inline constexpr std::uint32_t FRAME_AUTOSAVE_MASK = 0x1FFF; // every 8,192 frames
inline constexpr std::uint32_t FRAME_QUEST_TIMER_PERIOD = 20;
inline constexpr std::uint32_t FRAME_INACTIVE_ROOM_PERIOD = 12;
inline constexpr std::uint32_t FRAME_INACTIVE_LEVEL_PERIOD = 11;
inline constexpr std::uint32_t FRAME_CLEANUP_PERIOD = 1500;
inline constexpr std::uint32_t FRAME_ROOM_IDLE_CHECKS = 11;

struct DungeonAct;
struct DungeonRoom;

// What later subsystems do in a frame. Each is optional; without it the step does nothing.
struct ServerFrameHooks
{
    void (*populateRoom)(SGAMEDATA* game, DungeonRoom* room, int again); // monsters, after presets and objects
    void (*questTimers)(SGAMEDATA* game);
    void (*storeRoomUnits)(SGAMEDATA* game, DungeonAct* act, DungeonRoom* room); // an idle room
    void (*cleanupAct)(SGAMEDATA* game, int act);               // floor items and old stored units
    void (*playerEntered)(SGAMEDATA* game, GameClient* client); // relations of a new player
};
void GameSetFrameHooks(const ServerFrameHooks* hooks);
ServerFrameHooks GameGetFrameHooks(); // so that one hook can be set without clearing the others

// How often each periodic step ran, for tests and the host's report.
struct ServerFrameStats
{
    std::uint32_t autosaves, questTimerRuns, inactiveRoomPasses, inactiveLevelPasses, cleanupPasses;
};
ServerFrameStats& ServerGetFrameStats();

void GamePumpServerMessages();
// One frame of the local game now, with each client's upkeep (tests and simple callers).
void GameRunLocalFrame();
// The frame driver: a frame when 40 ms have passed since the last became due; the
// microseconds it took, 0 when none was due. skipLag drops a backlog beyond one frame.
std::uint32_t GameRunLocalFrame(int skipLag);
// One frame of a locked game, in the frame's fixed order.
void GameRunFrame(SGAMEDATA* game);
// A room's units the first time (presets and objects) or again (those kept while it was
// idle), then the later subsystems' part; GameServerInit makes it the rooms' populator.
void GamePopulateRoomUnits(SGAMEDATA* game, DungeonRoom* room, int again);
void GameSavePlayers(SGAMEDATA* game);
// Hosted games only: every player saved and its whole character file sent back at once.
void GameSaveAllPlayers(SGAMEDATA* game);
void GameHousekeeping(int force);
// The stepped form: at most every 40 ms unless forced; microseconds spent, 0 when it did not run.
std::uint32_t GameHousekeeping(int force1, int force2);
// Forgets the driver's schedule (a new host loop, or a test with its own clock).
void GameResetFrameDriver();
void GameEndLocalGame();
void GameClientUpkeep(SGAMEDATA* game, GameClient* client);
