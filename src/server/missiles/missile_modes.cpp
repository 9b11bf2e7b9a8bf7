// The missile frame: the event that runs a missile's do function, the common step that
// moves, ages and collides it, and the dispatcher that decides what a meeting with a unit
// (or the end of its life) does. Numbers from the data only ever select filled slots.
#include "server/missiles/missile_modes.h"

#include "levels/drlg/drlg_types.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/missiles/missile_data.h"
#include "model/paths/path_move.h"
#include "model/room_hooks.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "server/game_table.h"
#include "server/missiles/missile_damage.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_events.h"
#include "server/unit_messages.h"
#include "tables/missiles.h"

namespace
{
// Bit that sEnd clears from the collision map under the missile's footprint; collide type 7
// searches for the same bit.
constexpr std::uint32_t kFootprintMask = 0x40;
// Either bit in the collision word under the missile removes it in MissModeStep without a hit, so
// no hit function runs.
constexpr std::uint16_t kBlockBits = 0x1 | 0x4;
constexpr std::uint16_t kMissileBlock = 0x4;

// Travels through UnitsFindNearPoint as the void pointer handed to the filters. It lives on
// MissModeStep's stack, so a filter must not keep it; owner may be null.
struct CollideContext
{
    SGAMEDATA* game;
    Unit* missile;
    Unit* owner;
    const MissilesRecord* row;
};

int sFilterPlayerOrAlly(Unit* unit, void* argument)
{
    auto* c = static_cast<CollideContext*>(argument);
    const bool kind =
        unit->unitType == UNIT_PLAYER || (unit->unitType == UNIT_MONSTER && StatsGetUnitAlignment(unit) == 2);
    return kind && MissModeCanCollideWith(c->game, c->missile, c->owner, unit, c->row);
}

int sFilterMonster(Unit* unit, void* argument)
{
    auto* c = static_cast<CollideContext*>(argument);
    return unit->unitType == UNIT_MONSTER && MissModeCanCollideWith(c->game, c->missile, c->owner, unit, c->row);
}

int sFilterPlayerOrMonster(Unit* unit, void* argument)
{
    auto* c = static_cast<CollideContext*>(argument);
    return (unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER) &&
           MissModeCanCollideWith(c->game, c->missile, c->owner, unit, c->row);
}

// Looks only at the other missile's row and ignores the context. Town, owner and next-hit rules
// are not tested here, so MissModeMissileHit has to apply its own.
int sFilterDestroyableMissile(Unit* unit, void*)
{
    if (unit->unitType != UNIT_MISSILE)
        return 0;
    const MissilesRecord* row = DataTblsGetMissilesRecord(static_cast<std::int32_t>(unit->classId));
    return row && (row->wFlags & MISSILES_FLAG_CAN_DESTROY);
}

struct CollideRow
{
    UnitFindCallback filter;
    std::uint32_t mask;
};

// Indexed by nCollideType, so the order of rows matters. The mask picks the collision bits worth a
// unit search, and the filter then decides which unit counts. Types 0 and 6 leave MissModeStep
// before the filter is needed.
constexpr CollideRow kCollideTable[MISSILE_COLLIDE_TYPES] = {
    /* 0 */ {nullptr, 0},
    /* 1 */ {sFilterPlayerOrAlly, 0x84},
    /* 2 */ {sFilterMonster, 0x104},
    /* 3 */ {sFilterPlayerOrMonster, 0x184},
    /* 4 */ {nullptr, 0},
    /* 5 */ {sFilterMonster, 0x104},
    /* 6 */ {nullptr, 0x4},
    /* 7 */ {sFilterDestroyableMissile, 0x40},
    /* 8 */ {sFilterPlayerOrMonster, 0x185},
};

// Without a room or an installed hook nothing counts as town, so the town rules in
// MissModeRunMissileEvent then never remove a missile.
bool sInTown(DungeonRoom* room) { return room && RoomGetHooks().isTownRoom && RoomGetHooks().isTownRoom(room); }

void sEndNextHitState(Unit* unit, std::uint32_t state, StatList*)
{
    if (unit)
        StatesSetUnitState(unit, static_cast<std::int32_t>(state), 0);
}

// Hit functions give their new missiles a hit at once, which may do the same: a row that
// names itself would never return. Past this depth a hit runs no hit function.
constexpr int kMaxHitDepth = 4;
// Counts the MissModeMissileHit calls now open on this thread. The outermost hit runs at depth 1,
// so depths 1 to 4 may run a hit function and the fifth gets the fallback.
thread_local int t_hitDepth = 0;

// Ties the count to scope, because MissModeMissileHit has many early returns and a missed
// decrement would switch off hit functions for good.
struct HitDepth
{
    HitDepth() { ++t_hitDepth; }
    ~HitDepth() { --t_hitDepth; }
};

// The hit function's return value replaces the fallback completely, including its damage and end
// bits. An empty slot leaves the fallback in force.
int sRunHitFunction(SGAMEDATA* game, Unit* missile, Unit* target, const MissilesRecord* row, int fallback)
{
    if (t_hitDepth > kMaxHitDepth)
        return fallback;
    if (MissileHitFn fn = MissModeGetHitFunction(row->wSrvHitFunc))
        return fn(game, missile, target);
    return fallback;
}

// Removal needs a reason to end (the end bit in result, or endFlag) and also the end bit in
// removal. A piercing hit passes removal without that bit, so the missile stays even when its row
// kills on collision.
int sEnd(Unit* missile, int result, int endFlag, int removal)
{
    if (!((result & MISSILE_HIT_END) || endFlag) || !(removal & MISSILE_HIT_END))
        return MISSILE_KEEP;
    // The footprint must come off the map while the path still knows its room and position.
    if (DynamicPath* path = UnitsGetPath(missile); path && PathGetRoom(path))
        CollisnClearMaskForSize(PathGetRoom(path), PathGetX(path), PathGetY(path), path->size, kFootprintMask);
    return MISSILE_REMOVE;
}
} // namespace

const MissilesRecord* MissModeGetRow(Unit* missile)
{
    if (!missile || missile->unitType != UNIT_MISSILE)
        return nullptr;
    return DataTblsGetMissilesRecord(static_cast<std::int32_t>(missile->classId));
}

Unit* MissModeGetOwner(SGAMEDATA* game, Unit* missile) { return SUnitGetInteractUnit(game, missile); }

std::uint32_t MissModeGetCollideMask(std::int32_t collideType)
{
    return collideType >= 0 && collideType < MISSILE_COLLIDE_TYPES ? kCollideTable[collideType].mask : 0;
}

int MissModeCanCollideWith(SGAMEDATA* game, Unit* missile, Unit* owner, Unit* unit, const MissilesRecord* row)
{
    if (!unit || !row)
        return 0;
    // Both targetable flags have to be set; one alone is not enough.
    if ((unit->flags & (UNITFLAG_TARGETABLE | UNITFLAG_TARGETABLE2)) !=
        (UNITFLAG_TARGETABLE | UNITFLAG_TARGETABLE2))
        return 0;
    if (row->nNextHit && StatsTestStateBit(unit, MISSILE_STATE_NEXT_HIT))
        return 0;
    if (MissileIsLastHitUnit(missile, unit))
        return 0;
    // With no owner there is no side to compare, so the remaining unit is accepted.
    if (!owner)
        return 1;
    if (SUnitCanAttack(game, owner, unit))
        return 1;
    return row->nCollideFriend ? 1 : 0;
}

// Starts the target's immunity to rows with nNextHit. The stat list, the state bit and the timed
// event share one expiry: at frame 1000 with a delay of 4, all use frame 1004.
void MissModeSetNextHitState(SGAMEDATA* game, Unit* missile, Unit* target)
{
    const MissilesRecord* row = MissModeGetRow(missile);
    if (!game || !row || !row->nNextHit || !target || !target->stats)
        return;
    const std::uint32_t expiry = game->frameCount + row->nNextDelay;
    StatList* list = StatsAllocList(0, 2, static_cast<std::int32_t>(expiry), target->unitType, target->unitId);
    StatsSetState(list, MISSILE_STATE_NEXT_HIT);
    // The callback clears the unit state again when the list ends; without it the state set below
    // would outlast the list.
    StatsSetCallback(list, sEndNextHitState);
    StatsAddListToUnit(target, list, 1);
    StatesSetUnitState(target, MISSILE_STATE_NEXT_HIT, 1);
    EventAddUnitEvent(game, target, MISSILE_EVENT_STATE_END, expiry, 0, 0);
}

void MissModeRunMissileEvent(SGAMEDATA* game, Unit* missile)
{
    const MissilesRecord* row = MissModeGetRow(missile);
    MissileDoFn fn = row ? MissModeGetDoFunction(row->wSrvDoFunc) : nullptr;
    // A number outside the slots returns before anything happens, so that missile neither moves
    // nor ages.
    if (!row || row->wSrvDoFunc < 1 || row->wSrvDoFunc >= MISSILE_DO_SLOTS)
        return;
    Unit* owner = MissModeGetOwner(game, missile);
    bool remove = false;
    // A player's missile goes as soon as its owner stands in town, whatever the row says; other
    // owners need the source-town flag. Neither town case runs a hit function.
    if (owner && sInTown(UnitsGetRoom(owner)) &&
        ((row->wFlags & MISSILES_FLAG_SRC_TOWN) || owner->unitType == UNIT_PLAYER))
        remove = true;
    else if (!(row->wFlags & MISSILES_FLAG_TOWN) && sInTown(UnitsGetRoom(missile)))
        remove = true;
    // An empty slot still passes the number check: such a missile only takes the step.
    else if ((fn ? fn(game, missile) : MissModeStep(game, missile)) == MISSILE_REMOVE)
        remove = true;
    // Do functions and hits only report MISSILE_REMOVE; the unit is taken away here, after they
    // have returned, so they can use the missile to their end. Callers must not touch it
    // afterwards.
    if (remove)
        SUnitRemoveUnit(game, missile);
}

// Moves first, then ages, then collides. The order means the last frame still moves the missile
// but ends it before any collision is tested.
int MissModeStep(SGAMEDATA* game, Unit* missile)
{
    const MissilesRecord* row = MissModeGetRow(missile);
    if (!row)
        return MissModeMissileHit(game, missile, nullptr, 1);
    DynamicPath* path = UnitsGetPath(missile);
    if (path && PathGetVelocity(path) != 0)
    {
        // A missile flies past its target point, so any step may cross into another room.
        path->flags |= PATHFLAG_LEAVES_ROOM;
        // The old room is kept because the move may change it, and SUnitUpdateRoom needs to know
        // which room was left.
        DungeonRoom* before = UnitsGetRoom(missile);
        const int going = PathMoveUnit(missile, 0);
        if (UnitsGetRoom(missile) != before)
            SUnitUpdateRoom(game, missile, before);
        if (!going)
            return MissModeMissileHit(game, missile, nullptr, 1);
    }
    // The frame counter runs down: a missile starting at 3 steps to 2 and 1, and ends on the third
    // step when it reaches 0.
    const std::int32_t counter = MissileGetCurrentFrame(missile) - 1;
    MissileSetCurrentFrame(missile, counter);
    if (counter <= 0)
        return MissModeMissileHit(game, missile, nullptr, 1);
    // Type 0 leaves before the room and path test, so it survives without either, while other
    // types are removed.
    if (row->nCollideType == 0)
        return MISSILE_KEEP;
    DungeonRoom* room = UnitsGetRoom(missile);
    if (!room || !path)
        return MISSILE_REMOVE;
    const std::uint16_t word = PathGetCollisionAtPosition(path);
    if (word & kBlockBits)
        return MISSILE_REMOVE;
    if (row->nCollideType == 6)
        return MISSILE_KEEP;
    // Since the counter falls, hits begin once it has dropped to the activate frame. With an
    // activate frame of 8, counter 9 is still harmless and 8 can hit. Blocking terrain was already
    // tested above and applies from the start.
    if (counter > MissileGetActivateFrame(missile))
        return MISSILE_KEEP;
    if (word == 0)
        return MISSILE_KEEP;
    // Type numbers past the table use row 8, whereas MissModeGetCollideMask answers 0 for them.
    const CollideRow& collide = kCollideTable[row->nCollideType < MISSILE_COLLIDE_TYPES ? row->nCollideType : 8];
    if (!collide.filter)
        return MISSILE_REMOVE;
    CollideContext context{game, missile, MissModeGetOwner(game, missile), row};
    // The search size is held to 1 through 3, so 0 becomes 1 and 5 becomes 3; the mask test below
    // uses the row's own size.
    const std::int32_t size = row->nSize < 1 ? 1 : row->nSize > 3 ? 3 : row->nSize;
    std::int32_t count = 0;
    const PathPoint* entered = PathGetEnteredSubtiles(path, &count);
    if (count > PATH_MAX_ENTERED)
        count = PATH_MAX_ENTERED;
    // Walks the subtiles entered during the move, so a fast missile does not skip units between
    // its start and end points. The first unit found ends the loop, giving at most one hit per
    // step.
    for (std::int32_t i = 0; i < count; ++i)
    {
        const std::uint16_t bits =
            CollisnGetMaskForSize(room, entered[i].x, entered[i].y, row->nSize, collide.mask);
        if (!bits)
            continue;
        if (Unit* hit = UnitsFindNearPoint(room, entered[i].x, entered[i].y, collide.filter, &context, size))
            return MissModeMissileHit(game, missile, hit, 0);
        // Reached only when no unit was accepted on this subtile, so a unit wins over a wall. The
        // hit's answer is ignored: even a stop result does not keep the missile.
        if (bits & kMissileBlock)
        {
            MissModeMissileHit(game, missile, nullptr, 1);
            return MISSILE_REMOVE;
        }
    }
    return MISSILE_KEEP;
}

// A null target means the missile ran out or met a wall. The explosion flag drops the default
// damage bit, leaving damage to the hit function's result.
int MissModeMissileHit(SGAMEDATA* game, Unit* missile, Unit* target, int endFlag)
{
    const MissilesRecord* row = MissModeGetRow(missile);
    if (!row)
        return MISSILE_REMOVE;
    const HitDepth depth;
    const int base = (row->wFlags & MISSILES_FLAG_EXPLOSION) ? 0 : MISSILE_HIT_DAMAGE;
    const int kill = row->nCollideKill ? MISSILE_HIT_END : 0;
    if (!target)
    {
        int result = kill | base;
        if (endFlag || row->nAlwaysExplode)
        {
            result = sRunHitFunction(game, missile, nullptr, row, result);
            // Stop outranks endFlag, so a hit function can keep a missile whose counter has run
            // out.
            if (result & MISSILE_HIT_STOP)
                return MISSILE_KEEP;
        }
        return sEnd(missile, result, endFlag, MISSILE_HIT_END | MISSILE_HIT_DAMAGE);
    }

    if (row->nNextHit && StatsTestStateBit(target, MISSILE_STATE_NEXT_HIT))
        return MISSILE_KEEP;
    if (MissileIsLastHitUnit(missile, target))
        return MISSILE_KEEP;
    // Recorded before the checks below, so a target they refuse is also passed over while it
    // remains the last unit hit.
    MissileSetLastHitUnit(missile, target);
    // Mode 0 hits nothing, mode 1 only players and mode 2 only monsters; other modes take both.
    if (missile->mode == 0 || (missile->mode == 2 && target->unitType != UNIT_MONSTER) ||
        (missile->mode == 1 && target->unitType != UNIT_PLAYER))
        return MISSILE_KEEP;
    int removal = MISSILE_HIT_END | MISSILE_HIT_DAMAGE;
    Unit* owner = MissModeGetOwner(game, missile);
    if (owner)
    {
        if (!SUnitCanAttack(game, owner, target) && !row->nCollideFriend)
            return MISSILE_KEEP;
        const std::int32_t pierces = StatsGetUnitStat(missile, kStatPierceCount, 0);
        if ((row->wFlags & MISSILES_FLAG_PIERCE) &&
            (StatsGetUnitStat(owner, kStatPierce2, 0) || StatsGetUnitStat(owner, kStatPierce, 0)) && pierces != 0)
        {
            // Each pierce spends one count. Starting at 2, the missile passes two units (2 to 1, 1
            // to 0) and the third hit can end it.
            StatsSetUnitStat(missile, kStatPierceCount, pierces - 1, 0);
            removal = MISSILE_HIT_DAMAGE;
        }
    }
    int result = kill | base;
    if (row->nToHit && !MissModeRollToHit(owner, target, StatsGetUnitStat(missile, kStatAttackRating, 0)))
    {
        // A miss still starts the immunity and raises the event, but deals no damage here; the hit
        // function runs only for rows that always explode.
        MissModeSetNextHitState(game, missile, target);
        SUnitEventRun(game, 0, target, missile, 0);
        if (row->nAlwaysExplode && (sRunHitFunction(game, missile, target, row, 0) & MISSILE_HIT_STOP))
            return MISSILE_KEEP;
        return MISSILE_REMOVE;
    }
    // Set before the hit function runs, so new missiles it hits the target with at once are
    // already turned away if their rows use nNextHit.
    MissModeSetNextHitState(game, missile, target);
    SUnitEventRun(game, 0, target, missile, 0);
    result = sRunHitFunction(game, missile, target, row, result);
    if (result & MISSILE_HIT_STOP)
        return MISSILE_KEEP;
    if (result & MISSILE_HIT_DAMAGE)
        MissModeDamageTarget(game, missile, target);
    return sEnd(missile, result, endFlag, removal);
}
