// Acts and the rooms of a client. A client knows exactly the near rooms of its current
// room: moving it adds the rooms it now sees (with their units) and removes the others.
#include "server/act_rooms.h"
#include "model/stats/stat_list.h"
#include "platform/fatal.h"
#include "server/stat_messages.h"

#include "util/log_thread.h"
#include "levels/drlg/drlg.h"
#include "levels/dungeon.h"
#include "levels/environment.h"
#include "levels/tiles/room_tiles.h"
#include "levels/tiles/tile_projects.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/line_trace.h"
#include "model/paths/path_move.h"
#include "model/room_hooks.h"
#include "model/stats/stat_ops.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "server/arena.h"
#include "server/clients.h"
#include "world/act_view.h"
#include "world/room_digest.h"
#include "server/game_flow_messages.h"
#include "server/message_blocks.h"
#include "server/move_messages.h"
#include "server/server_units.h"
#include "server/unit_anim_events.h"
#include "server/unit_messages.h"

namespace
{
// Visits the acts that exist. LevelEnsureAct makes acts on demand, so an empty slot is normal and
// is skipped.
template <typename Fn>
void sForActRooms(SGAMEDATA* game, Fn fn)
{
    for (DungeonAct* act : game->acts)
        if (act)
            fn(act);
}
} // namespace

namespace
{
// Shared by the whole process, not kept per game. 0 leaves the first act starting at its town.
std::uint32_t sFirstActStart = 0;
}

// Takes effect when a first act is next made; an act that already exists keeps the start it was
// made with.
void LevelSetFirstActStartLevel(std::uint32_t levelId) { sFirstActStart = levelId; }

// Makes the act on first demand and returns 1 at once when it already exists. A failed attempt
// leaves the slot null, so a later call tries again.
int LevelEnsureAct(SGAMEDATA* game, std::uint8_t act)
{
    MX_CHECK(game && act < GAME_ACTS);
    if (game->acts[act])
        return 1;
    std::uint32_t start = static_cast<std::uint32_t>(DungeonGetTownLevelId(act));
    // The arena's fixed-acts bit comes first and replaces the start of whichever act is being
    // made. The process-wide start is looked at only without that bit, and only for act 0. The
    // arena pointer is tested first because ArenaGetFlags insists on an arena.
    if (game->arena && (ArenaGetFlags(game) & 2))
        start = ArenaGetStartLevel(game);
    else if (act == 0 && sFirstActStart)
        start = sFirstActStart;
    WorldActSpec spec;
    spec.act = act, spec.seed = game->initSeed, spec.owner = game, spec.difficulty = game->difficulty;
    spec.startLevel = start;
    const char* why = "";
    game->acts[act] = WorldMakeAct(spec, &why);
    if (!game->acts[act])
    {
        LogMessage("Game: act %u could not be made: %s", act, why);
        return 0;
    }
    return 1;
}

// Sends the load-act message and then the time of day. The act must have been made already, or
// nothing is sent; GameStartClientAct sees to that through LevelEnsureAct.
void GameSendActStart(SGAMEDATA* game, GameClient* client)
{
    DungeonAct* act = game->acts[client->act];
    if (!act)
        return;
    SCmdSendLoadAct(game, client, client->act, static_cast<std::uint16_t>(DungeonGetActStartLevel(act)));
    std::uint32_t period = 0, alternate = 0;
    std::int32_t time = 0;
    // An act without an environment still gets its time message, with period, time and alternate
    // all 0.
    if (act->env)
        EnvGetState(act, &period, &time, &alternate);
    SCmdSendEnvTime(client, period, static_cast<std::uint32_t>(time), static_cast<std::uint8_t>(alternate));
}

void GameStartClientAct(SGAMEDATA* game, GameClient* client)
{
    if (!LevelEnsureAct(game, client->act))
        return;
    GameSendActStart(game, client);
    // Reached only once the act exists and its start has been sent. When the act can't be made,
    // the client keeps its earlier state.
    ClientsSetState(client, CLIENT_ACT_STARTED);
}

void LevelSendAddRoom(GameClient* client, DungeonRoom* room)
{
    MX_CHECK(room && client);
    SCmdSendAddRoom(client, WorldRoomKeyOf(room));
}

namespace
{
// The room's message goes out before its units, so the client has the room by the time it hears of
// what stands in it. The client's own player is left out of the units.
void sAddRoomToClient(SGAMEDATA* game, DungeonRoom* room, GameClient* client, bool announced)
{
    MX_CHECK(room && client);
    if (!announced)
        LevelSendAddRoom(client, room);
    // An announced room skips only its message: the client is still registered with it and still
    // gets its units.
    DungeonAddRoomClient(room, client);
    for (Unit* u = room->units; u; u = u->nextInRoom)
        if (u != client->playerUnit)
            SUnitMsgSendUnit(game, u, client);
}
} // namespace

void LevelAddRoomToClient(SGAMEDATA* game, DungeonRoom* room, GameClient* client)
{
    sAddRoomToClient(game, room, client, false);
}

// Undoes sAddRoomToClient in reverse: units first, then the registration, and the room's own
// message last. The client's own player is not removed, since it outlives the rooms it leaves.
void LevelRemoveRoomFromClient(SGAMEDATA*, DungeonRoom* room, GameClient* client)
{
    MX_CHECK(room && client);
    for (Unit* u = room->units; u; u = u->nextInRoom)
        if (u != client->playerUnit)
            SUnitMsgSendRemoveUnit(u, client);
    DungeonRemoveRoomClient(room, client);
    SCmdSendRemoveRoom(client, WorldRoomKeyOf(room));
}

namespace
{
ClientsLevelChangeHook sLevelChangeHook = nullptr;
}

void ClientsSetLevelChangeHook(ClientsLevelChangeHook hook) { sLevelChangeHook = hook; }

// Moves the client's view from its old current room to the new one; the same room again does
// nothing. With a null room the level hook is not called.
void ClientsChangeRooms(SGAMEDATA* game, GameClient* client, DungeonRoom* room, DungeonRoom* announced)
{
    auto* old = static_cast<DungeonRoom*>(client->currentRoom);
    if (old == room)
        return;
    if (sLevelChangeHook && room)
    {
        // The hook hears of levels, not rooms: going between two rooms of level 3 calls nothing,
        // while a first room in level 3 reports 0 to 3. It runs before the view moves, so
        // client->currentRoom is still the old room inside it.
        const std::int32_t from = old ? DungeonGetLevelIdOfRoom(old) : 0, to = DungeonGetLevelIdOfRoom(room);
        if (from != to)
            sLevelChangeHook(game, client, from, to);
    }
    // Carries the arguments to the two callbacks, which capture nothing. It lives on the stack, so
    // the context pointer is good only until this method returns.
    struct Viewer
    {
        SGAMEDATA* game;
        GameClient* client;
        DungeonRoom* announced;
    } viewer{game, client, announced};
    WorldViewChange change;
    change.added = [](DungeonRoom* near, void* context)
    {
        auto* v = static_cast<Viewer*>(context);
        sAddRoomToClient(v->game, near, v->client, near == v->announced);
    };
    change.removed = [](DungeonRoom* near, void* context)
    {
        auto* v = static_cast<Viewer*>(context);
        LevelRemoveRoomFromClient(v->game, near, v->client);
    };
    change.context = &viewer;
    WorldMoveView(old, room, change);
    // Set last: code run by the callbacks above still finds the old room here.
    client->currentRoom = room;
}

// Sends the news of the rooms the client already knows before following the player. With the move
// first, a new unit in a freshly added room would be sent whole twice: once by sAddRoomToClient
// and again by LevelSendRoomUpdates.
void ClientsUpdateRooms(SGAMEDATA* game, GameClient* client)
{
    if (auto* room = static_cast<DungeonRoom*>(client->currentRoom))
    {
        LevelSendRemovedUnits(room, client);
        LevelSendRoomUpdates(game, room, client);
    }
    // The player's own changed stats (gold, experience ...) go to its own client.
    if (Unit* own = client->playerUnit)
        StatsForEachSentStat(own, own,
                             [](Unit* unit, std::int32_t stat, std::int32_t value, void* receiver) {
            PlrMsgSendStat(unit, stat, static_cast<std::uint32_t>(value), static_cast<Unit*>(receiver));
        });
    ++client->framesSinceState;
    if (client->playerUnit)
    {
        Unit* own = client->playerUnit;
        DungeonRoom* room = UnitsGetRoom(own);
        auto* seen = static_cast<DungeonRoom*>(client->currentRoom);
        // A player that is in no room at the moment leaves the client's view as it was.
        if (room && room != seen)
        {
            // A player taken out of the rooms its client saw (a waypoint, a portal) had its update,
            // and with it its new position, sent against the rooms it left: its own client hears
            // of the position here, once the rooms around it are on their way.
            const bool away = seen && !WorldIsNearRoom(seen, room);
            ClientsChangeRooms(game, client, room);
            if (away && (own->flagsEx & UNITFLAGEX_RESEND_POSITION))
                PlrMsgSendPosition(own, client, 1);
        }
        // Done on each call with a player, whether or not it changed rooms.
        UnitsMarkUpdated(own);
    }
}

// Walks the updated units of the near rooms and leaves the lists as they are, since other clients
// read them too; LevelEndFrameUpdates empties them. The act's unitsChanged flag spares the walk
// when nothing changed.
void LevelSendRoomUpdates(SGAMEDATA* game, DungeonRoom* room, GameClient* client)
{
    MX_CHECK(room);
    if (!room->act || !room->act->unitsChanged)
        return;
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
        for (Unit* u = room->nearRooms[i]->updatedUnits; u; u = u->nextUpdated)
        {
            int sentWhole = 0;
            // The client's own player is never sent whole here, even when new; it goes on to the
            // ordinary update below.
            if ((u->flags & UNITFLAG_NEW) && u != client->playerUnit)
            {
                // Skips the type hook as well, so a new missile gets no message from this loop.
                if (u->unitType == UNIT_MISSILE)
                    continue;
                SUnitMsgSendUnit(game, u, client);
                sentWhole = 1;
            }
            // A type's hook runs even after a whole send and learns of it from sentWhole. Without
            // a hook, the queued news goes out only if the unit was not just sent whole.
            if (const SUnitTypeHooks& hooks = SUnitGetTypeHooks(u->unitType); hooks.sendUpdate)
                hooks.sendUpdate(game, u, client, sentWhole);
            else if (!sentWhole)
                SUnitMsgSendQueued(game, u, client);
        }
}

// Reads the refs that LevelFreeRoomUnitRefs later frees, so it must run for each client before
// that. The own player is recognised by type and id together, because units of different types can
// share an id.
void LevelSendRemovedUnits(DungeonRoom* room, GameClient* client)
{
    MX_CHECK(room);
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
        for (RoomUnitRef* ref = room->nearRooms[i]->removedUnits; ref; ref = ref->next)
            if (!(client->playerUnit && ref->unitType == client->playerUnit->unitType &&
                  ref->unitId == client->playerUnit->unitId))
                SCmdSendRemoveUnit(client, static_cast<std::uint8_t>(ref->unitType), ref->unitId);
}

// Closes the frame's news, so it must follow the updates of all clients: one served later would
// find empty lists and miss the changes.
void LevelEndFrameUpdates(SGAMEDATA* game)
{
    sForActRooms(game,
                 [game](DungeonAct* act)
                 {
        if (!act->unitsChanged)
            return;
        for (DungeonRoom* room = act->firstRoom; room; room = room->next)
        {
            // Each unit gets its end-of-frame step while the list is still linked; only then is
            // the list cleared.
            for (Unit* u = room->updatedUnits; u; u = u->nextUpdated)
                SUnitEndFrameUpdate(game, u);
            UnitsClearUpdatedList(room);
        }
        act->unitsChanged = 0;
    });
    if (game->arena)
        ArenaClearChanged(game);
}

// Frees the records of removed units, in acts marked as having some. They must have been sent to
// the clients by then.
void LevelFreeRoomUnitRefs(SGAMEDATA* game)
{
    sForActRooms(game,
                 [](DungeonAct* act)
                 {
        if (!act->unitRefsPending)
            return;
        for (DungeonRoom* room = act->firstRoom; room; room = room->next)
            DungeonFreeRoomUnitRefs(room);
        act->unitRefsPending = 0;
    });
}

// Turns the level's start tile into a free subtile, then finds the room that holds it. The search
// may cross the start room's edge, which is why the holder is looked up afterwards.
DungeonRoom* DungeonFindLevelStartPos(DungeonAct* act, std::int32_t levelId, std::uint32_t startKind,
                                      std::int32_t* x, std::int32_t* y, std::int32_t unitSize)
{
    MX_CHECK(x && y);
    std::int32_t tileX = 0, tileY = 0;
    DungeonRoom* start =
        act && act->drlg ? DungeonFindLevelStartRoom(act, levelId, startKind, &tileX, &tileY) : nullptr;
    if (!start)
        return nullptr;
    // The start is a tile: a unit stands on a free subtile near its middle.
    CollisnPoint spot{tileX * SUBTILES_PER_TILE + 3, tileY * SUBTILES_PER_TILE + 3};
    // Moves spot in place to the free subtile it finds.
    if (!CollisnFindFreeSpot(start, &spot, unitSize, LEVEL_START_FREE_MASK, 0))
        return nullptr;
    // The start room is tried first, then its near rooms until one holds the spot. A spot outside
    // them all counts as a failure, and x and y are written only on success.
    DungeonRoom* holder = nullptr;
    if (RoomHoldsSubtile(start, spot.x, spot.y))
        holder = start;
    for (std::uint32_t i = 0; !holder && i < start->nearCount; ++i)
        if (RoomHoldsSubtile(start->nearRooms[i], spot.x, spot.y))
            holder = start->nearRooms[i];
    if (holder)
    {
        *x = spot.x;
        *y = spot.y;
    }
    return holder;
}

// Sorts the room's own list in place, so don't call it while walking nextInRoom. The head is read
// after the sort because another unit may now come first.
Unit* DungeonGetSortedRoomUnits(DungeonRoom* room)
{
    MX_CHECK(room);
    UnitsSortRoomUnits(room);
    return room->units;
}
