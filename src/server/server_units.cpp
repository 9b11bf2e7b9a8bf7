// Server units: numbering, hashing, creation, placement, room changes and removal.
// Unit ids are per type and wrap from all ones to 1; each type's 128 chains hold
// their units in descending id order, so a lookup stops at the first lower id.
#include "server/server_units.h"
#include "server/damage_record.h"

#include "platform/fatal.h"

#include "levels/dungeon.h"
#include "model/paths/dynamic_path.h"
#include "model/items/inventory.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "server/audit.h"
#include "server/clients.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/game_tasks.h"
#include "server/arena.h"
#include "server/item_marks.h"
#include "model/items/item_data.h"
#include "server/object_records.h"
#include "server/command_hooks.h"
#include "server/server_env.h"
#include "server/room_population.h"
#include "levels/drlg/drlg.h"
#include "server/timed_events.h"
#include "server/unit_events.h"
#include "server/unit_messages.h"
#include "server/unit_warps.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "util/log_thread.h"

namespace
{
// A player unit made in this mode, one of the two that SUnitIsDead takes for dead, gets no target
// list of its own.
constexpr std::uint32_t kPlayerModeNoList = 17;
struct ServerUnitsState
{
    SUnitTypeHooks hooks[UNIT_TYPE_COUNT] = {};
    bool closing = false; // a closing game tells no client of its removals
};
ServerUnitsState sUnits;

// Gives the address of the head pointer, so that linking and unlinking treat the first unit like
// any other. The mask picks one of 128 chains: id 300 goes to chain 44. Tiles are not hashed and
// share one list per game.
Unit** sChain(SGAMEDATA* game, Unit* unit)
{
    if (unit->unitType == UNIT_TILE)
        return &game->tileUnits;
    return &game->unitHash[unit->unitType][unit->unitId & (GAME_UNIT_BUCKETS - 1)];
}

// Keeps the descending order that SUnitFindUnit relies on: with 261 and 5 in a chain, 133 stops at
// 5 and goes in before it. A tile goes straight to the front of its list.
void sHashLink(SGAMEDATA* game, Unit* unit)
{
    Unit** link = sChain(game, unit);
    if (unit->unitType != UNIT_TILE)
        while (*link && (*link)->unitId > unit->unitId)
            link = &(*link)->nextInHash;
    // Ids are ours: two units of one type with one id is our bug.
    MX_CHECK(!*link || (*link)->unitId != unit->unitId);
    unit->nextInHash = *link;
    *link = unit;
}

// The chain is worked out from the unit's type and id, so neither may change while the unit is
// linked. A unit that is not found is left as it is.
void sHashUnlink(SGAMEDATA* game, Unit* unit)
{
    for (Unit** link = sChain(game, unit); *link; link = &(*link)->nextInHash)
        if (*link == unit)
        {
            *link = unit->nextInHash;
            unit->nextInHash = nullptr;
            return;
        }
}

// A null room has no clients, which lets SUnitUpdateRoom treat entering and leaving the world like
// a move between rooms.
bool sHasClient(DungeonRoom* room, GameClient* client)
{
    for (std::uint32_t i = 0; room && i < room->clientCount; ++i)
        if (room->clients[i] == client)
            return true;
    return false;
}
} // namespace

// The hooks are copied, so the caller's struct need not last. Null clears them all; the code here
// tests each hook before calling it.
void SUnitSetTypeHooks(std::uint32_t unitType, const SUnitTypeHooks* hooks)
{
    MX_CHECK(unitType < UNIT_TYPE_COUNT);
    sUnits.hooks[unitType] = hooks ? *hooks : SUnitTypeHooks{};
}

const SUnitTypeHooks& SUnitGetTypeHooks(std::uint32_t unitType)
{
    MX_CHECK(unitType < UNIT_TYPE_COUNT);
    return sUnits.hooks[unitType];
}

// Counts up from the last id of the type. After 0xFFFFFFFE would come UNIT_NO_ID, so 1 is given
// instead, and 0 is passed over with it.
std::uint32_t SUnitNewUnitId(SGAMEDATA* game, std::uint32_t unitType)
{
    MX_CHECK(game && unitType < UNIT_TYPE_COUNT);
    std::uint32_t id = game->lastUnitId[unitType] + 1;
    if (id == UNIT_NO_ID)
        id = 1;
    game->lastUnitId[unitType] = id;
    return id;
}

// Units are often remembered by type and id instead of by pointer, so null is the ordinary answer
// for one that has gone.
Unit* SUnitFindUnit(SGAMEDATA* game, std::uint32_t unitType, std::uint32_t unitId)
{
    if (!game)
        return nullptr;
    if (unitType == UNIT_TILE)
    {
        for (Unit* u = game->tileUnits; u; u = u->nextInHash)
            if (u->unitId == unitId)
                return u;
        return nullptr;
    }
    if (unitType >= GAME_HASHED_UNIT_TYPES)
        return nullptr;
    // The order ends the search early: looking for 133 among 261 and 5 passes 261 and stops at 5.
    for (Unit* u = game->unitHash[unitType][unitId & (GAME_UNIT_BUCKETS - 1)]; u && u->unitId >= unitId;
         u = u->nextInHash)
        if (u->unitId == unitId)
            return u;
    return nullptr;
}

Unit* SUnitGetNextUnit(Unit* unit) { return unit ? unit->nextInHash : nullptr; }

void SUnitInitSeed(SGAMEDATA* game, Unit* unit, Seed* seed)
{
    MX_CHECK(game && unit);
    if (seed)
    {
        UnitsInitSeed(unit, seed);
        return;
    }
    // The counter is the game's, so two games never draw from one sequence.
    if (game->unitSeedCounter == 0)
        game->unitSeedCounter = ServerNow() | 1;
    // A counter of 0 means not started, which is why the clock's value is made odd. A counter of
    // 1001 gives 2002 here, and the next unit gets 2004.
    const std::uint32_t value = SeedFromTime(2 * game->unitSeedCounter++);
    SeedInitLow(&unit->seed, value);
    unit->initSeed = value;
}

// Class and stored id are checked before anything is allocated, and the type's init hook runs
// before the unit is linked anywhere, so each failure has little to undo. The position is used
// only with SUNIT_CREATE_PLACE, but a room gives the unit its act in either case.
Unit* SUnitCreateUnit(std::uint32_t unitType, std::uint32_t classId, std::int32_t x, std::int32_t y,
                      SGAMEDATA* game, DungeonRoom* room, std::uint32_t createFlags, std::uint32_t mode,
                      std::uint32_t unitId)
{
    MX_CHECK(game && unitType < UNIT_TYPE_COUNT);
    if (unitType == UNIT_PLAYER && classId > SUNIT_MAX_PLAYER_CLASS)
        return nullptr;
    if (unitType == UNIT_MONSTER)
    {
        // Classes come from the data set: an unknown or disabled one makes nothing.
        const MonStatsRecord* row = static_cast<std::int32_t>(classId) < DataTblsGetMonStatsCount()
                                        ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(classId))
                                        : nullptr;
        if (!row || !(row->dwFlags & MONSTATS_FLAG_ENABLED))
            return nullptr;
    }
    // A stored monster keeps an id this game handed out; one never handed out or already taken
    // (a damaged idle-room record) places nothing.
    if (unitType == UNIT_MONSTER && (createFlags & SUNIT_CREATE_GIVEN_ID) &&
        (unitId == 0 || unitId == UNIT_NO_ID || (game && unitId > game->lastUnitId[UNIT_MONSTER]) ||
         SUnitFindUnit(game, UNIT_MONSTER, unitId)))
    {
        LogMessage("A stored monster of id %u was not placed: the id is not free", unitId);
        return nullptr;
    }
    Unit* unit = UnitsAlloc(0, unitType);
    unit->classId = classId;
    unit->game = game;
    unit->flagsEx |= UNITFLAGEX_SERVER;
    if (game->expansion)
        unit->flagsEx |= UNITFLAGEX_EXPANSION;
    if (room && room->act)
    {
        unit->act = room->act;
        unit->actNo = DungeonGetActNo(room->act);
    }
    // A player gets no seed here; the other types are seeded from the game's own.
    if (unitType != UNIT_PLAYER)
        SUnitInitSeed(game, unit, &game->seed);
    unit->flags |= UNITFLAG_NEW;
    unit->targetList = UNIT_NO_TARGET_LIST;
    unit->operateTargetType = UNIT_NO_TYPE;
    unit->operateTargetId = UNIT_NO_ID;
    // A given id leaves the counter alone. The check above keeps it at or below the last id handed
    // out, so new ids do not meet it before the counter wraps.
    unit->unitId = (unitType == UNIT_MONSTER && (createFlags & SUNIT_CREATE_GIVEN_ID))
                       ? unitId
                       : SUnitNewUnitId(game, unitType);
    unit->mode = mode;
    if (UnitsIsStaticType(unitType))
        UnitsAllocStaticPosition(unit);
    const SUnitTypeHooks& hooks = sUnits.hooks[unitType];
    // The unit is not yet in a chain, a room or a target list, so freeing its position and itself
    // is enough. The free hook is not called: an init hook that refuses must release what it made.
    // A new id already taken is not given back.
    if (hooks.init && !hooks.init(game, unit))
    {
        UnitsFreeStaticPosition(unit);
        UnitsFree(unit);
        return nullptr;
    }
    if (unitType == UNIT_ITEM)
        AuditItemCreated(game, unit);
    // A player heads a target list of its own, which its hirelings and minions join.
    if (unitType == UNIT_PLAYER && mode != kPlayerModeNoList)
        TargetsCreateList(game, unit, 0);
    // Either way the unit ends up in its chain, since SUnitPlaceInRoom links it too.
    if (createFlags & SUNIT_CREATE_PLACE)
        SUnitPlaceInRoom(unit, x, y, game, room, 1);
    else
        sHashLink(game, unit);
    return unit;
}

// Serves both a unit being created and one made earlier without a place. A non-zero keepRoomFlag,
// as creation passes, means that the room-changed mark is not set here.
void SUnitPlaceInRoom(Unit* unit, std::int32_t x, std::int32_t y, SGAMEDATA* game, DungeonRoom* room,
                      int keepRoomFlag)
{
    MX_CHECK(game && unit);
    if (room && room->act)
    {
        unit->act = room->act;
        unit->actNo = DungeonGetActNo(room->act);
    }
    switch (unit->unitType)
    {
    case UNIT_PLAYER:
    case UNIT_MONSTER:
    case UNIT_MISSILE:
        // These types keep their position and room in a dynamic path, the others in a static
        // position. SUnitRemoveUnit frees the one or the other.
        PathAlloc(0, room, x, y, unit, 0);
        break;
    case UNIT_ITEM:
        if (unit->mode != 3) // only an item on the ground has a place in a room
            break;
        [[fallthrough]];
    case UNIT_OBJECT:
    case UNIT_TILE:
        // Static units cannot do without a room, whereas an item in another mode leaves the switch
        // before this check.
        MX_CHECK(room);
        UnitsSetStaticPosition(unit, room, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        // Objects are passed over: their collision is not set in this function.
        if (DungeonGetRoomCollisionMap(room) && unit->unitType != UNIT_OBJECT)
            UnitsSetCollision(unit, room, x, y);
        UnitsAddToRoom(unit, room);
        break;
    default:
        break;
    }
    // The hook sees the unit with its position set, but a unit fresh from SUnitCreateUnit is
    // linked only afterwards, so SUnitFindUnit does not find it yet.
    if (const SUnitTypeHooks& hooks = sUnits.hooks[unit->unitType]; hooks.placed)
        hooks.placed(game, unit, room);
    // A unit made without a place is hashed already, so that it is freed with the game.
    if (SUnitFindUnit(game, unit->unitType, unit->unitId) != unit)
        sHashLink(game, unit);
    // A unit without a room, such as an item not on the ground, is not marked.
    if (UnitsGetRoom(unit))
        UnitsMarkUpdated(unit);
    if (!keepRoomFlag)
        UnitsSetRoomChanged(unit, 1);
}

// Ends the unit's dealings with others first, while it still has its request, room and id, then
// unlinks it, and frees its data last. The pointer is dead on return, so a caller walking a chain
// must have read the next unit before.
void SUnitRemoveUnit(SGAMEDATA* game, Unit* unit)
{
    MX_CHECK(game && unit && unit->unitType < UNIT_TYPE_COUNT);
    if (unit->unitType == UNIT_ITEM)
        AuditItemDestroyed(game, unit);
    // A player leaving in a talk leaves the NPC's visitors first.
    std::uint32_t requestType = 0, requestId = 0;
    // The talk is known only from the operate request, so this has to come before the request is
    // cleared.
    if (unit->unitType == UNIT_PLAYER && PlrMsgGetNpcHooks().endTalk &&
        SUnitGetOperateRequest(unit, &requestType, &requestId) && requestType == UNIT_MONSTER)
        if (Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, requestId))
            PlrMsgGetNpcHooks().endTalk(game, unit, npc);
    SUnitClearOperateRequest(unit);
    if (unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER)
        SUnitRunLeaveHook(game, unit);
    if (unit->unitType != UNIT_ITEM && unit->unitType != UNIT_TILE)
        PathRemoveUnitCollisionIfAny(unit, 1);
    if (DungeonRoom* room = UnitsGetRoom(unit))
    {
        // The clients that know the room learn of the removal with the frame's updates.
        if (!sUnits.closing)
            DungeonAddRoomUnitRef(room, unit->unitType, unit->unitId);
        UnitsRemoveFromRoom(unit);
    }
    // From here on a lookup by id no longer finds the unit, not even from its free hook.
    sHashUnlink(game, unit);
    // A player's list goes with its head; any other unit only leaves the list it is in.
    if (unit->unitType == UNIT_PLAYER)
        TargetsFreeList(game, unit);
    else
        TargetsRemoveUnit(game, unit);
    // The hook can still read the unit's path or static position, which are freed further down.
    if (const SUnitTypeHooks& hooks = sUnits.hooks[unit->unitType]; hooks.free)
        hooks.free(game, unit);
    EventRemoveAllUnitEvents(game, unit);
    EventClearUnitEvents(game, unit);
    SUnitEventFreeAll(game, unit);
    SUnitDmgFreePendingHits(game, unit);
    SUnitMsgFreeQueued(unit);
    if (UnitsIsStaticType(unit->unitType))
        UnitsFreeStaticPosition(unit);
    else if (DynamicPath* path = UnitsGetPath(unit))
    {
        PathFree(0, path);
        unit->position = nullptr;
    }
    UnitsFree(unit);
}

// Non-zero only while SUnitRemoveAllUnits runs. The flag is one for the server, not one per game.
int SUnitGameClosing() { return sUnits.closing; }

// Goes type by type and takes the tiles last, as they are in no hash chain.
void SUnitRemoveAllUnits(SGAMEDATA* game)
{
    constexpr std::uint32_t kOrder[] = {UNIT_MONSTER, UNIT_OBJECT, UNIT_PLAYER, UNIT_ITEM, UNIT_MISSILE};
    sUnits.closing = true;
    // The loop holds a reference to the chain's own head, which unlinking moves on. Each pass
    // therefore takes whatever unit is first now, even if a hook has removed others in between.
    for (std::uint32_t type : kOrder)
        for (Unit*& head : game->unitHash[type])
            while (head)
                SUnitRemoveUnit(game, head);
    while (game->tileUnits)
        SUnitRemoveUnit(game, game->tileUnits);
    sUnits.closing = false;
}

// Tells only the clients for whom something changed. If clients A and B know the old room and B
// and C the new one, C is sent the unit, A its removal and B nothing. A unit whose room-changed
// mark is not set is skipped.
void SUnitUpdateRoom(SGAMEDATA* game, Unit* unit, DungeonRoom* oldRoom)
{
    MX_CHECK(game && unit);
    if (!UnitsHasRoomChanged(unit))
        return;
    DynamicPath* path = UnitsGetPath(unit);
    // A path remembers the room it came from, so a caller may pass null for a moving unit. A unit
    // with neither counts as newly arrived.
    if (!oldRoom && path)
    {
        oldRoom = path->prevRoom;
        // A previous room in another act is forgotten: the unit counts as new to its room, and no
        // removals are sent from here.
        if (oldRoom && oldRoom->act != unit->act)
        {
            path->prevRoom = nullptr;
            oldRoom = nullptr;
        }
    }
    DungeonRoom* room = UnitsGetRoom(unit);
    if (oldRoom != room)
    {
        for (std::uint32_t i = 0; room && i < room->clientCount; ++i)
        {
            GameClient* c = room->clients[i];
            // A player's own client is left out of both loops; it gets no message here about its
            // own unit.
            if (c->playerUnit != unit && !sHasClient(oldRoom, c))
                SUnitMsgSendUnit(game, unit, c);
        }
        for (std::uint32_t i = 0; oldRoom && i < oldRoom->clientCount; ++i)
        {
            GameClient* c = oldRoom->clients[i];
            if (c->playerUnit != unit && !sHasClient(room, c))
                SUnitMsgSendRemoveUnit(unit, c);
        }
    }
    // The mark is taken back where it is kept: in the path's flags, or through UnitsSetRoomChanged
    // for a unit without a path.
    if (path)
        path->flags &= ~static_cast<std::uint32_t>(PATHFLAG_ROOM_CHANGED);
    else
        UnitsSetRoomChanged(unit, 0);
}

// Must run after the frame's updates have been sent to all clients, because it wipes the marks
// that say what changed. Run earlier, it would lose changes that some client has not been told of.
void SUnitEndFrameUpdate(SGAMEDATA* game, Unit* unit)
{
    MX_CHECK(unit);
    // The frame's changed stats have gone out with its updates.
    StatsFreeChangedStats(unit);
    SUnitMsgFreeQueued(unit);
    unit->flags &= ~static_cast<std::uint32_t>(UNITFLAG_MODE_CHANGED | UNITFLAG_NEW | UNITFLAG_SOUND_QUEUED |
                                               UNITFLAG_HIT | UNITFLAG_REFRESH);
    // 0x800 is PLAYER_UNITFLAGEX_TELEPORTED, which is meant to last a single frame.
    unit->flagsEx &= ~static_cast<std::uint32_t>(0x800 | 0x1000 | UNITFLAGEX_RESEND_POSITION | 0x200000);
    UnitsSetRoomChanged(unit, 0);
    StatesClearChanged(unit);
    // The frame's item changes have gone out too; items marked for removal leave here.
    InvModeResetChangedItems(game, unit);
    // Emptying the overlay list can mark the stats changed once more.
    for (int i = 0; i < 2 && StatsIsChanged(unit); ++i)
        StatsClearChangedAndFlag80List(unit);
    // This bit is cleared for players, monsters and objects; the switch leaves it alone on other
    // types.
    constexpr std::uint32_t kFrameMark = 0x100;
    switch (unit->unitType)
    {
    case UNIT_PLAYER:
        unit->flags &= ~kFrameMark;
        if (game && game->arena)
            ArenaClearPlayerChanged(game, unit);
        break;
    case UNIT_MONSTER:
    case UNIT_OBJECT:
        unit->flags &= ~kFrameMark;
        break;
    case UNIT_ITEM:
        unit->flags &= ~static_cast<std::uint32_t>(UNITFLAG_ON_FLOOR); // dropped only in its first frame
        ItemsSetFlag(unit, 32 | 8192, 0);
        break;
    default:
        break;
    }
}

// Takes only the player and monster types. The search ends when fn returns exactly 1; any other
// value goes on. fn must leave the unit in its chain, for the next one is read after the call.
Unit* SUnitFindPlayerOrMonster(SGAMEDATA* game, std::uint32_t kind, void* argument,
                               int (*fn)(SGAMEDATA*, Unit*, void*))
{
    if (kind > UNIT_MONSTER)
        return nullptr;
    for (Unit* head : game->unitHash[kind])
        for (Unit* u = head; u; u = u->nextInHash)
            if (fn(game, u, argument) == 1)
                return u;
    return nullptr;
}

void SUnitForEachPlayer(SGAMEDATA* game, void (*fn)(SGAMEDATA*, Unit*, void*), void* argument)
{
    for (Unit* head : game->unitHash[UNIT_PLAYER])
        for (Unit* u = head; u;)
        {
            // Read before the call, so fn may remove the unit it is given, though not the one
            // after it in the chain.
            Unit* next = u->nextInHash;
            fn(game, u, argument);
            u = next;
        }
}

// Whatever cannot be shown to live counts as dead: null, a removed unit, and any type other than
// player or monster.
int SUnitIsDead(Unit* unit)
{
    if (!unit || (unit->flags & UNITFLAG_REMOVED))
        return 1;
    if (unit->unitType == UNIT_PLAYER)
        return unit->mode == 0 || unit->mode == 17;
    if (unit->unitType == UNIT_MONSTER)
        return unit->mode == 0 || unit->mode == 12;
    return 1;
}

// Searches the game's clients on each call, as the unit itself is not asked for its client. Null
// for a player that no client in the list plays, so callers must test the result.
GameClient* SUnitGetPlayerClient(SGAMEDATA* game, Unit* unit)
{
    if (!game || !unit || unit->unitType != UNIT_PLAYER)
        return nullptr;
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->playerUnit == unit)
            return c;
    return nullptr;
}

// The first request wins: while one is pending, later ones are ignored until
// SUnitClearOperateRequest is called.
void SUnitSetOperateRequest(Unit* unit, std::uint32_t type, std::uint32_t id)
{
    if (!unit || unit->operatePending)
        return;
    unit->operateTargetType = type;
    unit->operateTargetId = id;
    unit->operatePending = 1;
}

void SUnitClearOperateRequest(Unit* unit)
{
    if (!unit)
        return;
    unit->operateTargetType = UNIT_NO_TYPE;
    unit->operateTargetId = UNIT_NO_ID;
    unit->operatePending = 0;
}

// Both values are written even when nothing is pending, so only the result tells whether they
// count. Neither the unit nor the two pointers may be null.
std::uint32_t SUnitGetOperateRequest(Unit* unit, std::uint32_t* outType, std::uint32_t* outId)
{
    *outType = unit->operateTargetType;
    *outId = unit->operateTargetId;
    return unit->operatePending;
}

// A pending request is not enough: its target must still exist, and be a player.
int SUnitIsEngagedWithPlayer(SGAMEDATA* game, Unit* unit)
{
    return SUnitGetOperateTarget(game, unit) && unit->operateTargetType == UNIT_PLAYER ? 1 : 0;
}

// The request holds a type and an id, so a target removed in the meantime gives null, not a stale
// pointer.
Unit* SUnitGetOperateTarget(SGAMEDATA* game, Unit* unit)
{
    if (!unit || !unit->operatePending)
        return nullptr;
    return SUnitFindUnit(game, unit->operateTargetType, unit->operateTargetId);
}

// The owner is looked up afresh on every call, and the flag must be set for its type and id to
// count.
Unit* SUnitGetInteractUnit(SGAMEDATA* game, Unit* unit)
{
    if (!unit || !(unit->flagsEx & UNITFLAGEX_HAS_OWNER))
        return nullptr;
    return SUnitFindUnit(game, unit->ownerType, unit->ownerId);
}

// Null also when the attacker has left the game since, so a death with a recorded attacker can
// still have no killer here.
Unit* SUnitGetKiller(SGAMEDATA* game, Unit* unit)
{
    if (!unit || !(unit->flagsEx & UNITFLAGEX_HAS_ATTACKER))
        return nullptr;
    return SUnitFindUnit(game, unit->lastAttackerType, unit->lastAttackerId);
}

// Like SUnitGetInteractUnit, but for a portal it first sees to it that the partner's room is there
// and populated, since the partner can be found only once its unit exists.
Unit* SUnitFetchInteractUnit(SGAMEDATA* game, Unit* object)
{
    constexpr std::uint32_t kPortalClass = 59;
    if (!game || !object)
        return nullptr;
    const ObjectServerData* data =
        object->unitType == UNIT_OBJECT && object->classId == kPortalClass ? ObjectsGetData(object) : nullptr;
    // The level is 0 when the partner's room had none to record; the plain lookup then has to do.
    if (data && data->partnerLevel > 0)
    {
        // The partner's room may have gone back to the generator since it was opened.
        const std::int32_t actNo = DrlgGetActFromLevelId(data->partnerLevel);
        DungeonAct* act = actNo >= 0 && actNo < GAME_ACTS ? game->acts[actNo] : nullptr;
        // Two positions are used: the partner's own to ask whether a room is there now, and its
        // room's tile position to get that room when there is none. A room already present is not
        // populated again.
        if (act && act->drlg && !DungeonFindRoomInAct(act, data->partnerX, data->partnerY))
            if (DungeonRoom* room = DungeonGetRoomAtPos(act, data->partnerRoomX, data->partnerRoomY))
                GamePopulateRoom(game, room);
    }
    return SUnitGetInteractUnit(game, object);
}

// Neither object moves: each notes where the other stands, for SUnitFetchInteractUnit to use
// later. It is a snapshot, so it has to be taken again if one of them is put elsewhere.
void SUnitExchangePositions(Unit* a, Unit* b)
{
    if (!a || !b || a->unitType != UNIT_OBJECT || b->unitType != UNIT_OBJECT)
        return;
    auto record = [](Unit* self, Unit* other)
    {
        ObjectServerData* data = ObjectsGetData(self);
        DungeonRoom* room = UnitsGetRoom(other);
        // With the other object outside any room, the earlier record stays as it was.
        if (!data || !room)
            return;
        DungeonRoomCoords coords{};
        DungeonGetRoomCoords(room, &coords);
        data->partnerLevel = room->drlgRoom ? DungeonGetLevelIdOfRoom(room) : 0;
        data->partnerX = UnitsGetX(other);
        data->partnerY = UnitsGetY(other);
        data->partnerRoomX = coords.tileX;
        data->partnerRoomY = coords.tileY;
    };
    record(a, b);
    record(b, a);
}

// A unit holds one pending sound: a second in the same frame replaces the first.
// SUnitEndFrameUpdate drops the mark, so the sound must be queued before the updates go out.
void SUnitQueueSound(Unit* unit, std::uint16_t soundId, Unit* sourcePlayer)
{
    if (!unit)
        return;
    unit->pendingSound = soundId;
    // A source that is no player is recorded as UNIT_NO_ID.
    unit->soundSourceId =
        sourcePlayer && sourcePlayer->unitType == UNIT_PLAYER ? sourcePlayer->unitId : UNIT_NO_ID;
    unit->flags |= UNITFLAG_SOUND_QUEUED;
    UnitsMarkUpdated(unit);
}

namespace
{
SUnitSideChangeFn sSideChangeHook = nullptr;
}

void SUnitSetSideChangeHook(SUnitSideChangeFn fn) { sSideChangeHook = fn; }

// Sides run from 0 to 2, and a larger value changes nothing. The side is a stat in a list of its
// own, found by STATE_ALIGNMENT, so later calls overwrite that list's value instead of adding
// another list.
void SUnitSetAlignment(Unit* unit, std::uint32_t side, int updateRegion)
{
    if (!unit || side > 2 || !StatsIsExtended(unit->stats))
        return;
    // Read before the list is written, or the hook could not be told the old side.
    const auto old = static_cast<std::uint32_t>(StatsGetUnitStat(unit, SUNIT_ALIGNMENT_STAT, 0));
    StatList* list = StatsFindListByState(unit->stats, STATE_ALIGNMENT);
    if (!list)
    {
        // Kept, not timed: a timed list of no expiry would end at the unit's next count-down.
        list = StatsAllocList(unit->pool, 0, 0, unit->unitType, unit->unitId);
        if (!list)
            return;
        // Without this state the next call would not find the list and would make a second one.
        StatsSetState(list, STATE_ALIGNMENT);
        StatsAddListToUnit(unit, list, 1);
    }
    StatsSetStatInList(list, SUNIT_ALIGNMENT_STAT, static_cast<std::int32_t>(side), 0);
    // Runs after the stat is set, so the hook already reads the new side from the unit. Setting
    // the same side again does not call it.
    if (updateRegion && sSideChangeHook && old != side)
        sSideChangeHook(unit, old, side);
}
