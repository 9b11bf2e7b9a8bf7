/*
 * Runs the local game: feeds client messages to their handlers, advances the world frame by frame,
 * sends clients their output and closes the game once it has stood empty. GameRunFrame changes the
 * world, and GameClientUpkeep carries the results out. A host can call the plain
 * GameRunLocalFrame, which does both, or pair the timed one with GameHousekeeping, each holding to
 * its own schedule. They share sFrame, which keeps the queues, hooks, statistics and schedule.
 * Functions that are handed a game take no lock themselves; those that look it up by handle lock
 * and unlock it.
 */
#include "server/game/server_frame.h"

#include "net/net_server.h"
#include "server/items/floor_items.h"
#include "server/items/item_effects.h"
#include "server/arena.h"
#include "server/audit.h"
#include "server/client_join_leave.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/game_tasks.h"
#include "server/game/host_messages.h"
#include "server/message_blocks.h"
#include "server/objects/object_populate.h"
#include "server/server_env.h"
#include "server/social/relations.h"
#include "levels/dungeon.h"
#include "platform/byte_order.h"
#include "levels/environment.h"
#include "platform/clock.h"
#include "server/act_rooms.h"
#include "server/game_flow_messages.h"
#include "server/stat_messages.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "server/game/idle_rooms.h"
#include "server/game/player_entry.h"
#include "server/game/game_lifecycle.h"
#include "util/transport/qserver.h"

#include <chrono>
#include <cstring>

namespace
{
const ServerQueues kNetQueues{{NetServerPopPacketQ0, NetServerPopPacketQ1, NetServerPopPacketQ2}};

// The driver's schedule and the housekeeping's last run are ticks in ms; every test of
// them is on a difference, so a host that runs past the 32-bit wrap keeps its rhythm.
struct FrameState
{
    const ServerQueues* queues = &kNetQueues;
    ServerFrameHooks hooks{};
    ServerFrameStats stats{};
    std::uint32_t due = 0;
    // Tells whether due holds a real time. A separate flag is needed because 0 is a valid tick.
    bool scheduled = false;
    std::uint32_t lastHousekeeping = 0;
    bool housekept = false;
    std::uint32_t serverFrameRate = 25;
};
FrameState sFrame;

// A player's status goes at the latest after this many upkeeps, sooner while output waits.
constexpr std::uint32_t kStateForceFrames = 20;
constexpr std::uint32_t kStateForcePendingFrames = 10;

std::uint32_t sMicrosSince(std::chrono::steady_clock::time_point t0)
{
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
}

void sEnvironment(SGAMEDATA* game)
{
    for (int a = 0; a < GAME_ACTS; ++a)
    {
        DungeonAct* act = game->acts[a];
        // When EnvUpdate reports a change, items are updated for every player with a unit,
        // whatever its act, while the time itself goes only to clients in the game and in this
        // act.
        if (!act || !act->env || !EnvUpdate(act, a))
            continue;
        std::uint32_t period = 0, alternate = 0;
        std::int32_t time = 0;
        EnvGetState(act, &period, &time, &alternate);
        for (GameClient* c = game->clientList; c; c = c->nextInGame)
        {
            if (!c->playerUnit)
                continue;
            // Items whose effects hang on the time of day are re-sent with it.
            ItemModeUpdateInventory(game, c->playerUnit, 1);
            if (c->state == CLIENT_IN_GAME && c->act == a)
                SCmdSendEnvTime(c, period, static_cast<std::uint32_t>(time), static_cast<std::uint8_t>(alternate));
        }
    }
}

void sMeasure(SGAMEDATA* game)
{
    const std::uint32_t now = ServerNow();
    const std::uint32_t elapsed = now - game->lastMeasurement;
    if (elapsed >= 1000)
    {
        // The measured span is rarely exactly a second, so the count is scaled: 26 frames in 1040
        // ms give 26 * 1000 / 1040 = 25. The current frame is counted below, into the new span.
        game->framesPerSecond = game->framesThisSecond * 1000 / elapsed;
        sFrame.serverFrameRate = game->framesPerSecond;
        game->framesThisSecond = 0;
        game->lastMeasurement = now;
    }
    ++game->framesThisSecond;
}

void sPopulate(SGAMEDATA* game)
{
    for (DungeonAct* act : game->acts)
    {
        if (!act || !act->roomsAdded)
            continue;
        for (DungeonRoom* room = act->firstRoom; room; room = room->next)
            GamePopulateRoom(game, room);
        act->roomsAdded = 0;
    }
}

void sServeClients(SGAMEDATA* game)
{
    for (GameClient* c = game->clientList; c;)
    {
        GameClient* next = c->nextInGame;
        if (c->state == CLIENT_PLACED || c->state == CLIENT_CHANGING_ACT)
        {
            ClientsUpdateRooms(game, c);
            auto* room = static_cast<DungeonRoom*>(c->currentRoom);
            // A room with no drlgRoom has no neighbours to wait for. Otherwise the client stays in
            // its state and is tried again next frame until the near rooms are ready.
            if (room && c->playerUnit && (!room->drlgRoom || DungeonAreNearRoomsReady(room)))
            {
                // Must be read before ClientsSetState overwrites the state. A client changing act
                // also gets the load-complete message, but not the introductions of a join.
                const bool joining = c->state == CLIENT_PLACED;
                SCmdQueueByteMessage(c, SCMD_LOAD_COMPLETE);
                ClientsSetState(c, CLIENT_IN_GAME);
                if (joining)
                {
                    GamePlayerEntered(game, c);
                    ClientsTellPetsOnEntry(game, c);
                    PlayerListIntroducePlayer(game, c->playerUnit);
                    if (sFrame.hooks.playerEntered)
                        sFrame.hooks.playerEntered(game, c);
                    PlrMsgBroadcastPlayerEvent(game, 2, c->charName, c->accountName);
                }
            }
        }
        else if (c->state == CLIENT_IN_GAME)
            ClientsUpdateRooms(game, c);
        c = next;
    }
}

void sInactiveRooms(SGAMEDATA* game)
{
    ++sFrame.stats.inactiveRoomPasses;
    for (DungeonAct* act : game->acts)
    {
        if (!act)
            continue;
        for (DungeonRoom* room = act->firstRoom; room;)
        {
            // Read before the hook runs, since the hook may hand the room back and its link would
            // be gone.
            DungeonRoom* next = room->next;
            // The order of the tests matters: the counter advances on every pass for each
            // generated room, and the status is asked only once it is high enough. Idleness is
            // therefore counted in passes of FRAME_INACTIVE_ROOM_PERIOD frames, not in frames.
            if (room->drlgRoom && DungeonAdvanceRoomCounter(room) >= FRAME_ROOM_IDLE_CHECKS &&
                DungeonCheckRoomStatus(act, room) && sFrame.hooks.storeRoomUnits)
                sFrame.hooks.storeRoomUnits(game, act, room);
            room = next;
        }
    }
}

bool sDue(const GameClient* c, std::uint32_t now)
{
    // lastPacket may lie ahead of now while a new client's grace runs.
    return static_cast<std::int32_t>(now - c->lastPacket) >
           static_cast<std::int32_t>(ServerGetLimits().idleTimeoutMs);
}
} // namespace

// Only the pointer is kept, so the caller's table must outlive its use here. Null goes back to the
// network queues.
void GameSetServerQueues(const ServerQueues* queues) { sFrame.queues = queues ? queues : &kNetQueues; }

// The hooks are copied, so the caller's struct may go away afterwards. Null clears them all.
void GameSetFrameHooks(const ServerFrameHooks* hooks) { sFrame.hooks = hooks ? *hooks : ServerFrameHooks{}; }

ServerFrameHooks GameGetFrameHooks() { return sFrame.hooks; }

ServerFrameStats& ServerGetFrameStats() { return sFrame.stats; }

// Queues and hooks stay installed; only the schedule and the statistics start over.
void GameResetFrameDriver()
{
    sFrame.scheduled = false;
    sFrame.housekept = false;
    sFrame.stats = {};
}

void GamePumpServerMessages()
{
    std::uint8_t buffer[QSRV_INPUT_SIZE];
    void (*const handlers[3])(const std::uint8_t*, int) = {CCmdHandleHostMessage, CCmdHandleGameCommand,
                                                           GameHandleControl};
    // Queue q belongs to handler q. The cap per queue keeps a busy one from holding up the others;
    // what is left waits for the next call. A negative length means empty, while a length of 0 is
    // still handled.
    for (int q = 0; q < 3; ++q)
        for (int n = 0; n < GAME_PUMP_MAX_PACKETS; ++n)
        {
            const int length = sFrame.queues->pop[q](buffer, sizeof buffer);
            if (length < 0)
                break;
            // Handlers get the popped length plus 4, held to the buffer size: 10 becomes 14.
            const int total =
                length + 4 < static_cast<int>(sizeof buffer) ? length + 4 : static_cast<int>(sizeof buffer);
            handlers[q](buffer, total);
        }
}

void GameClientUpkeep(SGAMEDATA* game, GameClient* client)
{
    // Comes before the status below, because a status that is sent resets framesSinceState to 0
    // and would shut this gate.
    if (client->state == CLIENT_IN_GAME && GameGetPlayerPosEnabled() && client->firstBlock && client->playerUnit &&
        client->framesSinceState >= kStateForcePendingFrames)
    {
        ClientsPickNearPlayers(client, CLIENT_POSITION_ENTRIES);
        SCmdSendPositionList(client);
    }
    if (client->state == CLIENT_IN_GAME && client->playerUnit)
    {
        // With output waiting the status is forced from a count of 10, otherwise from 20. Below
        // that PlrMsgSendPlayerState is still called, unforced, and the count restarts only when
        // it reports success.
        const bool forced = client->framesSinceState >= kStateForceFrames ||
                            (client->framesSinceState >= kStateForcePendingFrames && client->firstBlock);
        if (PlrMsgSendPlayerState(game, client, client->playerUnit, forced))
            client->framesSinceState = 0;
    }
    if (game->gameType == GAME_TYPE_HOSTED_OWNER || game->gameType == GAME_TYPE_HOSTED)
        if (!GameSendCharFileChunk(game, client))
            return;
    SCmdSendQueuedBlocks(game, client);
}

// With again 0 the room gets its presets and objects for the first time; otherwise its stored
// units come back, so nothing is spawned twice. The hook runs in both cases, after the units.
void GamePopulateRoomUnits(SGAMEDATA* game, DungeonRoom* room, int again)
{
    if (!again)
    {
        ObjectsSpawnRoomPresets(game, room);
        ObjectsPopulateRoom(game, room);
    }
    else
        SUnitInactiveRestoreRoom(game, room);
    if (sFrame.hooks.populateRoom)
        sFrame.hooks.populateRoom(game, room, again);
}

void GameSavePlayers(SGAMEDATA* game)
{
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        ClientsSavePlayer(game, c, 0);
}

void GameSaveAllPlayers(SGAMEDATA* game)
{
    if (game->gameType != GAME_TYPE_HOSTED_OWNER && game->gameType != GAME_TYPE_HOSTED)
        return;
    for (GameClient* c = game->clientList; c;)
    {
        GameClient* next = c->nextInGame; // a failed flush drops the client
        // The file is started only after a successful save, and flushed only once started.
        if (ClientsSavePlayer(game, c, 0))
        {
            ClientsStartCharFile(c);
            GameFlushCharFile(game, c);
        }
        c = next;
    }
}

void GameRunFrame(SGAMEDATA* game)
{
    // Raised first, so every period test below sees the new frame's number. Rooms are populated
    // before the events run; one added later in the frame, as while clients are served, is not
    // reached by sPopulate until the next frame.
    ++game->frameCount;
    ++ServerGetCounters().framesRun;
    const std::uint32_t frame = game->frameCount;
    sEnvironment(game);
    sMeasure(game);
    sPopulate(game);
    EventsRunFrame(game);
    if ((frame & FRAME_AUTOSAVE_MASK) == 0)
    {
        ++sFrame.stats.autosaves;
        GameSavePlayers(game);
    }
    sServeClients(game);
    LevelEndFrameUpdates(game);
    LevelFreeRoomUnitRefs(game);
    if (frame % FRAME_QUEST_TIMER_PERIOD == 0)
    {
        ++sFrame.stats.questTimerRuns;
        if (sFrame.hooks.questTimers)
            sFrame.hooks.questTimers(game);
    }
    if (frame % FRAME_INACTIVE_ROOM_PERIOD == 0)
        sInactiveRooms(game);
    // Runs after the room pass, so on a frame where both fall due the rooms are handed back before
    // levels are looked at.
    if (frame % FRAME_INACTIVE_LEVEL_PERIOD == 0)
    {
        ++sFrame.stats.inactiveLevelPasses;
        for (DungeonAct* act : game->acts)
            if (act && act->drlg)
                DungeonFreeInactiveLevels(act);
    }
    if (frame % FRAME_CLEANUP_PERIOD == 0)
    {
        ++sFrame.stats.cleanupPasses;
        for (int a = 0; a < GAME_ACTS; ++a)
        {
            ItemsCleanupActRooms(game, a);
            SUnitInactivePurgeAct(game, a);
            if (sFrame.hooks.cleanupAct)
                sFrame.hooks.cleanupAct(game, a);
        }
    }
    AuditFrame(game);
}

namespace
{
void sHoldSends(bool hold)
{
    if (const auto hook = ServerGetTransport().holdSends)
        hook(hold);
}

void sUpkeepClients(SGAMEDATA* game)
{
    // Output of all clients is held until the pass ends. The release must follow on every path, or
    // sends would stay held.
    sHoldSends(true);
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        GameClientUpkeep(game, c);
    sHoldSends(false);
}
} // namespace

void GameRunLocalFrame()
{
    SGAMEDATA* game = GameLockGame(GameNumberToHandle(1));
    if (!game)
        return;
    GameRunFrame(game);
    sUpkeepClients(game);
    GameUnlockGame(game);
}

// Returns the microseconds spent, at least 1 when a frame ran, so 0 always means that none did.
// The first call only starts the schedule: due becomes now, and the first frame is run a full
// period later.
std::uint32_t GameRunLocalFrame(int skipLag)
{
    const std::uint32_t now = ServerNow();
    if (!sFrame.scheduled)
    {
        sFrame.due = now;
        sFrame.scheduled = true;
    }
    const auto excess = static_cast<std::int32_t>(now - sFrame.due - FRAME_PERIOD_MS);
    if (excess < 0)
        return 0;
    // Taking a period of 40 ms, due 1000 and now 1100, the excess is 60. Without skipLag due moves
    // to 1040, and later calls catch up on each missed frame. With it due becomes 1060, so one
    // more frame may run at once and the rest of the lag is forgotten.
    if (skipLag == 0 || excess < static_cast<std::int32_t>(FRAME_PERIOD_MS))
        sFrame.due += FRAME_PERIOD_MS;
    else
        sFrame.due = now - FRAME_PERIOD_MS;
    const auto t0 = std::chrono::steady_clock::now();
    SGAMEDATA* game = GameLockGame(GameNumberToHandle(1));
    if (!game)
        return 0;
    GameRunFrame(game);
    GameUnlockGame(game);
    const std::uint32_t spent = sMicrosSince(t0);
    return spent ? spent : 1;
}

std::uint32_t GameHousekeeping(int force1, int force2)
{
    const std::uint32_t now = ServerNow();
    // Either force argument only lifts the time limit; neither is passed on as the force that
    // drops clients.
    if (!force1 && !force2 && sFrame.housekept && now - sFrame.lastHousekeeping < FRAME_PERIOD_MS)
        return 0;
    sFrame.lastHousekeeping = now;
    sFrame.housekept = true;
    const auto t0 = std::chrono::steady_clock::now();
    SGAMEDATA* game = GameLockGame(GameNumberToHandle(1));
    if (!game)
        return 0;
    sUpkeepClients(game);
    // Unlocked first, because the call below takes the lock itself and may close the game.
    GameUnlockGame(game);
    GameHousekeeping(0);
    const std::uint32_t spent = sMicrosSince(t0);
    return spent ? spent : 1;
}

void GameHousekeeping(int force)
{
    const HSGAMEDATA handle = GameNumberToHandle(1);
    SGAMEDATA* game = GameLockGame(handle);
    if (!game)
        return;
    const std::uint32_t now = ServerNow();
    for (GameClient* c = game->clientList; c;)
    {
        // Taken before the drop, after which c must not be read.
        GameClient* next = c->nextInGame;
        // A lost connection never fails a send when nothing is queued for it: it goes now.
        if (c->dropPending || c->connectionLost || sDue(c, now) || force)
            GameDropClient(game, c);
        c = next;
    }
    bool close = force != 0;
    if (game->clientCount == 0)
    {
        // 0 in emptySince means that clients are present, so a tick of 0 is stored as 1. An empty
        // game closes after GAME_EMPTY_CLOSE_MS, or at once while its frame count lies in the
        // early window, both ends included.
        if (game->emptySince == 0)
            game->emptySince = now ? now : 1;
        if (now - game->emptySince >= GAME_EMPTY_CLOSE_MS ||
            (game->frameCount >= GAME_EARLY_CLOSE_FIRST && game->frameCount <= GAME_EARLY_CLOSE_LAST))
            close = true;
    }
    else
        game->emptySince = 0;
    // Closing goes by handle after the unlock, as the pointer is not to be used beyond this point.
    GameUnlockGame(game);
    if (close)
        GameCloseGame(handle);
}

void GameEndLocalGame()
{
    TaskClearAll();
    const HSGAMEDATA handle = GameNumberToHandle(1);
    SGAMEDATA* game = GameLockGame(handle);
    if (!game)
        return;
    // Takes the head of the list anew each time, so every turn must take that client out, by the
    // removal below or by a drop during the flush.
    while (GameClient* c = game->clientList)
    {
        // Copied because c may be gone after the flush; the lookup by id then shows whether it is
        // still there.
        const std::int32_t id = c->clientId;
        SCmdSysSendServerClosing(id);
        ClientsSavePlayer(game, c, 1);
        if (game->gameType == GAME_TYPE_HOSTED_OWNER || game->gameType == GAME_TYPE_HOSTED)
            GameFlushCharFile(game, c);
        if (ClientsFindInGame(game, id) != c)
            continue; // dropped while its file went out
        SCmdSendLeaveGameDoneDirect(id);
        ClientsRemoveClient(game, id, 0);
    }
    GameUnlockGame(game);
    GameCloseGame(handle);
}
