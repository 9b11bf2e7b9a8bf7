// The dynamic path record: creation, path types, footprint, facing and accessors.
#include "model/paths/dynamic_path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model/collision_map.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/fatal.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "util/mem.h"

namespace
{
// What a path type imposes: flags replaces the PATHFLAG_TYPE_BITS part of the path's flags and
// rotation is copied as it stands.
struct TypeRow
{
    std::uint32_t flags;
    std::int32_t rotation;
};
// Indexed directly by path type, so the order of the rows must not change.
constexpr TypeRow TYPE_TABLE[PATH_TYPE_COUNT] = {
    {0x21900, 0}, {0x01900, 0}, {0, 0},       {0, 0},       {0x60000, 0}, {0, 2},
    {0, -2},      {0x21900, 0}, {0x1E600, 0}, {0x1E800, 0}, {0x60000, 0}, {0x1E604, 0},
    {0, -4},      {0x00100, 0}, {0x60000, 0}, {0x00800, 0}, {0, 0},
};

// sin, cos (4096 = 1.0) and the 1/64-turn octant of atan(i / 127), i = 0..127.
struct DirRow
{
    std::int16_t s, c;
    std::uint8_t k;
};
// Covers only slopes from 0 to 45 degrees, with i as the shorter side scaled to 127.
// PathGetVectorAndDirection reaches the rest of the circle by swapping and mirroring. Row 0 holds
// s 0 and c 4096; row 127 holds 2896 for both.
struct DirTable
{
    DirRow rows[128];
    DirTable()
    {
        for (int i = 0; i < 128; ++i)
        {
            const double theta = std::atan(i / 127.0);
            rows[i].s = static_cast<std::int16_t>(std::trunc(4096.0 * std::sin(theta)));
            rows[i].c = static_cast<std::int16_t>(std::trunc(4096.0 * std::cos(theta)));
            // At 45 degrees the product rounds up to 8; the octant stays 0-7.
            rows[i].k = static_cast<std::uint8_t>(
                std::min(7.0, std::trunc(64.0 * theta / (2.0 * 3.14159265358979323846))));
        }
    }
};
const DirTable& Directions()
{
    // Built once, on the first call, and shared from then on.
    static const DirTable table;
    return table;
}

// Picks the shorter way round and a larger step for a wider turn. Differences of 1 to 32 turn
// upwards and 33 to 63 downwards: 20 gives 8, while -5 wraps to 59 and gives -1. An exact half
// turn goes upwards.
std::int8_t TurnStepFor(std::int32_t diff)
{
    diff &= 63;
    if (diff == 0)
        return 0;
    if (diff <= 8)
        return 1;
    if (diff <= 16)
        return 4;
    if (diff <= 32)
        return 8;
    if (diff <= 48)
        return -8;
    if (diff <= 56)
        return -4;
    return -1;
}

// For these three types unit->position holds a DynamicPath. For others UnitsGetPath returns null,
// which keeps the cast there from being applied to a different record.
bool IsPathUnit(const Unit* unit)
{
    return unit &&
           (unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER || unit->unitType == UNIT_MISSILE);
}

const MonStatsRecord* MonsterRow(const Unit* unit)
{
    return (unit && unit->unitType == UNIT_MONSTER)
               ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId))
               : nullptr;
}

// Marks or clears the unit's footprint using the path's current position, size or pattern, and
// mask. Clearing only finds what was stamped if those values are still the old ones, so callers
// clear first, change the fields, then stamp again. A path without a room has nothing on the map.
void StampPath(DynamicPath* path, bool set)
{
    if (!path->room)
        return;
    const std::int32_t x = PathGetX(path), y = PathGetY(path);
    // The unit decides when there is one; the flag speaks for a path that has none. Missiles are
    // stamped by size, others by pattern.
    const bool missile = path->unit ? path->unit->unitType == UNIT_MISSILE : (path->flags & PATHFLAG_MISSILE) != 0;
    if (missile)
        (set ? CollisnSetMaskForSize : CollisnClearMaskForSize)(path->room, x, y, path->size, path->footprintMask);
    else
        (set ? CollisnSetMaskForPattern : CollisnClearMaskForPattern)(path->room, x, y, path->pattern,
                                                                      path->footprintMask);
}
} // namespace

DynamicPath* UnitsGetPath(Unit* unit)
{
    return IsPathUnit(unit) ? static_cast<DynamicPath*>(unit->position) : nullptr;
}

// Must follow a change of x or y, since the screen position is stored and not worked out on
// reading. Shifting by 11 leaves 32nds of a subtile: at 10.5, 4.5 that is 336 and 144, giving
// screen 96, 120.
void PathRefreshScreen(DynamicPath* path)
{
    const std::int32_t sx = static_cast<std::int32_t>(path->x >> 11),
                       sy = static_cast<std::int32_t>(path->y >> 11);
    path->screenX = (sx - sy) >> 1;
    path->screenY = (sx + sy) >> 2;
}

DynamicPath* PathAlloc(std::uint32_t pool, DungeonRoom* room, std::int32_t x, std::int32_t y, Unit* unit,
                       int clientFlag)
{
    auto* path = static_cast<DynamicPath*>(POOL_ALLOC(pool, sizeof(DynamicPath), 0));
    std::memset(path, 0, sizeof(DynamicPath));
    path->unit = unit;
    // Linked this early because the collision step further down finds the path through
    // unit->position.
    if (unit)
        unit->position = path;
    // The pattern is derived from the size, so the size must come first.
    path->size = UnitsGetSizeX(unit);
    path->pattern = PathGetPatternForSize(unit, path->size);
    path->x = PathCentre(static_cast<std::uint32_t>(x));
    path->y = PathCentre(static_cast<std::uint32_t>(y));
    PathRefreshScreen(path);
    path->velocity = 2048;
    // The starting subtile counts as the first one entered.
    path->entered[0] = {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
    path->enteredCount = 1;
    if (unit)
    {
        switch (unit->unitType)
        {
        case UNIT_MISSILE:
            // Missiles keep a zero footprint and block mask from the memset.
            PathSetType(path, 4);
            break;
        case UNIT_MONSTER:
        {
            path->footprintMask = 0x100;
            path->baseStepLimit = 14;
            PathSetType(path, 2);
            const MonStatsRecord* row = MonsterRow(unit);
            const std::uint32_t f = row ? row->dwFlags : 0;
            // This base ignores its size and always takes pattern 5. The tests run in order, so a
            // flying monster that also opens doors gets the flying mask.
            if (row && row->nBaseId == 38)
            {
                path->pattern = 5;
                path->blockMask = 0x804;
            }
            else if (f & MONSTATS_FLAG_FLYING)
                path->blockMask = 0x1804;
            else if (f & MONSTATS_FLAG_OPENDOORS)
                path->blockMask = 0x3401;
            else
                path->blockMask = 0x3C01;
            break;
        }
        case UNIT_PLAYER:
            path->footprintMask = 0x80;
            path->blockMask = 0x1C09;
            path->baseStepLimit = 73;
            path->searchCostLimit = 70;
            PathSetType(path, 7);
            break;
        default:
            break;
        }
    }
    if (clientFlag)
        path->flags |= PATHFLAG_CLIENT;
    // The room is set before the stamp, because StampPath does nothing without one. A path with no
    // unit gets its room but no stamp.
    if (room)
    {
        path->room = room;
        PathAddUnitCollision(unit);
        if (unit)
            UnitsAddToRoom(unit, room);
    }
    return path;
}

// Only gives the memory back. The collision stamp and the pointer in unit->position are not
// touched here.
void PathFree(std::uint32_t pool, DynamicPath* path)
{
    if (path)
        POOL_FREE(pool, path);
}

std::uint32_t PathGetTypeFlags(std::int32_t type)
{
    return (type >= 0 && type < PATH_TYPE_COUNT) ? TYPE_TABLE[type].flags : 0;
}

void PathSetType(DynamicPath* path, std::int32_t type)
{
    MX_CHECK(path && type >= 0 && type < PATH_TYPE_COUNT);
    // Type 2 is what PathAlloc gives monsters, and a player may never hold it.
    MX_CHECK(!(type == 2 && path->unit && path->unit->unitType == UNIT_PLAYER));
    // These types are temporary: the type and velocity in force are kept for PathRestoreType. The
    // two flags stop values already saved from being overwritten when one temporary type follows
    // another.
    if (type == 8 || type == 9 || type == 11)
    {
        if (!(path->flags & PATHFLAG_TYPE_SAVED))
            path->savedType = path->type;
        if (!(path->flags & PATHFLAG_VELOCITY_SAVED))
            path->savedVelocity = path->velocity;
        // A saved 8 or 11 would make PathRestoreType lead back into a temporary type.
        MX_CHECK(path->savedType != 8 && path->savedType != 11);
    }
    MX_CHECK(!(type == 4 && path->baseStepLimit >= 78));
    // Only the type bits are exchanged; flags outside PATHFLAG_TYPE_BITS survive the change.
    path->flags = (path->flags & ~static_cast<std::uint32_t>(PATHFLAG_TYPE_BITS)) | TYPE_TABLE[type].flags;
    path->type = type;
    path->rotation = TYPE_TABLE[type].rotation;
}

void PathRestoreType(DynamicPath* path)
{
    MX_CHECK(path);
    // Read before PathSetType, which rewrites the type bits of the flags. The velocity is assigned
    // directly, so maxVelocity and recomputeCounter stay as they are.
    if (path->flags & PATHFLAG_RESTORE_VELOCITY)
        path->velocity = path->savedVelocity;
    // Players always return to type 7, whatever was saved.
    if (path->unit && path->unit->unitType == UNIT_PLAYER)
        PathSetType(path, 7);
    else if (path->flags & PATHFLAG_RESTORE_TYPE)
        PathSetType(path, path->savedType);
}

std::int32_t PathGetType(const DynamicPath* path) { return path ? path->type : 0; }

std::int32_t PathGetPatternForSize(Unit* unit, std::int32_t size)
{
    const MonStatsRecord* row = MonsterRow(unit);
    // The top bit of the unit's flags makes a monster passable, but only when it has a table row.
    return PathGetPatternForRow(row, size, row && (unit->flags & 0x80000000u));
}

std::int32_t PathGetPatternForRow(const MonStatsRecord* row, std::int32_t size, bool passable)
{
    // Sizes 1 and 2 share pattern 1 and size 3 gets pattern 2. A size outside 0 to 3 is treated
    // like size 1.
    static constexpr std::int32_t BY_SIZE[4] = {0, 1, 1, 2};
    std::int32_t pattern = (size >= 0 && size <= 3) ? BY_SIZE[size] : 1;
    if (row)
    {
        passable = passable || (row->dwFlags & (MONSTATS_FLAG_NPC | MONSTATS_FLAG_INTOWN));
        // Patterns 1 and 2 become 3 and 4 for passable monsters, so a town monster of size 3 gets
        // 4. Those marked for interaction keep the ordinary pattern, and pattern 0 has no passable
        // form.
        if (passable && !(row->dwFlags & MONSTATS_FLAG_INTERACT) && (pattern == 1 || pattern == 2))
            pattern += 2;
    }
    return pattern;
}

void PathAddUnitCollision(Unit* unit)
{
    if (!unit)
        return;
    // Objects have no dynamic path; their collision is set from their position and room instead.
    if (unit->unitType == UNIT_OBJECT)
    {
        UnitsSetCollision(unit, UnitsGetRoom(unit), UnitsGetX(unit), UnitsGetY(unit));
        return;
    }
    if (DynamicPath* path = UnitsGetPath(unit))
        StampPath(path, true);
}

// Returns 1 when it cleared a footprint and 0 when there was none or it was left alone, so a
// caller can tell whether to put it back.
int PathRemoveUnitCollision(Unit* unit, int force)
{
    if (!unit)
        return 0;
    if (unit->unitType == UNIT_OBJECT)
    {
        const ObjectsRecord* row = DataTblsGetObjectRecord(static_cast<std::int32_t>(unit->classId));
        // An object whose current mode has no collision put nothing on the map, so only force
        // clears it.
        const bool has = row && unit->mode < 8 && row->nHasCollision[unit->mode];
        if (!has && !force)
            return 0;
        UnitsClearCollision(unit);
        return 1;
    }
    DynamicPath* path = UnitsGetPath(unit);
    if (!path || !path->room)
        return 0;
    // Without force, players in mode 0 or 17 and monsters in mode 0 or 12 are left as they are on
    // the map.
    if (!force && ((unit->unitType == UNIT_PLAYER && (unit->mode == 0 || unit->mode == 17)) ||
                   (unit->unitType == UNIT_MONSTER && (unit->mode == 0 || unit->mode == 12))))
        return 0;
    StampPath(path, false);
    return 1;
}

void PathUpdateCollisionPattern(Unit* unit)
{
    DynamicPath* path = UnitsGetPath(unit);
    if (!path)
        return;
    const std::int32_t pattern = PathGetPatternForSize(unit, path->size);
    // Cleared while path->pattern still holds the old shape; assigning first would leave cells of
    // the old shape marked.
    if (path->room)
        StampPath(path, false);
    path->pattern = pattern;
    if (path->room)
        StampPath(path, true);
}

// Stores the pattern without touching the map, unlike PathUpdateCollisionPattern, so a stamp
// already made keeps its old shape.
void PathSetCollisionPattern(DynamicPath* path, std::int32_t pattern)
{
    if (path)
        path->pattern = pattern;
}

std::int32_t PathGetCollisionPattern(const DynamicPath* path) { return path ? path->pattern : 0; }

void PathSetFootprintMask(DynamicPath* path, std::uint32_t mask)
{
    if (!path)
        return;
    // The old mask is needed to clear the old bits, so this comes before the assignment.
    StampPath(path, false);
    path->footprintMask = mask;
    StampPath(path, true);
}

// A null path answers with all sixteen bits set, not with 0.
std::uint32_t PathGetFootprintMask(const DynamicPath* path) { return path ? path->footprintMask : 65535u; }

void PathSetDeathFootprint(Unit* unit, int flag)
{
    DynamicPath* path = UnitsGetPath(unit);
    if (!path)
        return;
    StampPath(path, false);
    if (unit->unitType == UNIT_MONSTER && flag == 0)
    {
        // Pattern and mask are stored in the path, so a later StampPath can clear the corpse and
        // PathRestoreMonsterFootprint can recognise it by the 0x8000.
        path->pattern = 5;
        path->footprintMask = 0x8000;
        StampPath(path, true);
    }
    else if (path->room)
    {
        // In the other case the mark reaches one subtile to each side of the unit and goes
        // straight to the map. The path keeps its own pattern and mask, so StampPath will not
        // clear this mark.
        CollisnSetMaskRect(
            path->room, {PathGetX(path) - 1, PathGetY(path) - 1, PathGetX(path) + 1, PathGetY(path) + 1}, 0x8000);
    }
    // Moves the unit to the centre of the subtile it is already in, so the stamp just made still
    // fits.
    path->x = PathCentre(path->x >> 16);
    path->y = PathCentre(path->y >> 16);
    PathRefreshScreen(path);
}

void PathRestoreMonsterFootprint(Unit* unit, int flag)
{
    MX_CHECK(unit && unit->unitType == UNIT_MONSTER);
    DynamicPath* path = UnitsGetPath(unit);
    // Only a footprint left by PathSetDeathFootprint is undone; a monster with another mask is not
    // changed.
    if (!path || flag != 0 || path->footprintMask != 0x8000)
        return;
    StampPath(path, false);
    const MonStatsRecord* row = MonsterRow(unit);
    const std::int32_t base = row ? row->nBaseId : -1;
    // These bases take pattern 5 whatever their size; the others get theirs worked out again.
    path->pattern =
        (base == 38 || base == 157 || base == 158 || base == 319) ? 5 : PathGetPatternForSize(unit, path->size);
    path->footprintMask = 0x100;
    StampPath(path, true);
}

std::uint16_t PathGetCollisionAtPosition(DynamicPath* path)
{
    // Only a path with zero velocity reads the map afresh. A moving one gets the value last
    // stored.
    if (path->velocity == 0)
        path->collisionCache =
            CollisnGetMaskForSize(path->room, PathGetX(path), PathGetY(path), path->size, 0x7FFF);
    return path->collisionCache;
}

std::uint32_t PathGetBlockMask(const DynamicPath* path) { return path ? path->blockMask : 0; }

void PathSetBlockMask(DynamicPath* path, std::uint32_t mask)
{
    if (path)
        path->blockMask = mask;
}

void PathRemoveUnitCollisionIfAny(Unit* unit, int force)
{
    if (UnitsGetPath(unit))
        PathRemoveUnitCollision(unit, force);
}

void PathAddUnitCollisionIfAny(Unit* unit)
{
    if (unit)
        PathAddUnitCollision(unit);
}

std::int32_t PathGetVectorAndDirection(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                                       std::int32_t* vx, std::int32_t* vy)
{
    // Widened to 64 bits because the difference of two unsigned positions can be negative and may
    // not fit in 32.
    const std::int64_t ax = std::llabs(std::int64_t{x1} - x0), ay = std::llabs(std::int64_t{y1} - y0);
    const bool xMajor = ax > ay;
    const std::int64_t major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
    // The shorter side over the longer, scaled to 0 to 127, which stays inside the table. Equal
    // points use row 0 and come out as vector 0, 4096 and direction 7, not as a zero vector.
    const std::int32_t i = major ? static_cast<std::int32_t>(minor * 127 / major) : 0;
    const DirRow& row = Directions().rows[i];
    std::int32_t x, y, d;
    // The direction is built by folding: up to 15 here, up to 31 after the y mirror, up to 63
    // after the x mirror. Moving straight along +x gives k 0, d 15, then 63 - 15 = 48, and 56
    // after the final turn of 8.
    if (xMajor)
        x = row.c, y = row.s, d = (15 - row.k) & 15;
    else
        x = row.s, y = row.c, d = row.k;
    if (y0 > y1)
    {
        y = -y;
        d = (31 - d) & 31;
    }
    if (x0 > x1)
        x = -x;
    else
        d = (63 - d) & 63;
    if (vx)
        *vx = x;
    if (vy)
        *vy = y;
    return (d + 8) & 63;
}

// Works from subtile centres. PathGetDirectionPrecise takes the fixed-point positions as they are,
// so the two can differ for units standing off centre.
std::int32_t PathGetDirectionTo(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    return PathGetVectorAndDirection(
        PathCentre(static_cast<std::uint32_t>(x1)), PathCentre(static_cast<std::uint32_t>(y1)),
        PathCentre(static_cast<std::uint32_t>(x2)), PathCentre(static_cast<std::uint32_t>(y2)), nullptr, nullptr);
}

std::int32_t PathGetDirectionPrecise(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2)
{
    return PathGetVectorAndDirection(x1, y1, x2, y2, nullptr, nullptr);
}

std::int32_t PathTurnStepFor(std::int32_t difference) { return TurnStepFor(difference); }

void PathTurnTowards(DynamicPath* path, std::int32_t direction)
{
    if (!path)
        return;
    direction &= 63;
    const std::uint32_t type = path->unit ? path->unit->unitType : UNIT_NO_TYPE;
    // Objects, items and missiles that are not locked face the new way at once. A path without a
    // unit turns gradually, like players and monsters.
    if (type == UNIT_OBJECT || type == UNIT_ITEM ||
        (type == UNIT_MISSILE && !(path->flags & PATHFLAG_DIRECTION_LOCKED)))
    {
        path->direction = path->newDirection = static_cast<std::uint8_t>(direction);
        return;
    }
    // Only locked missiles get here, and they keep their direction.
    if (type == UNIT_MISSILE)
        return;
    // Asking again for the same goal keeps the step already chosen. Choosing it anew on each call
    // would shrink it as the goal comes nearer.
    if (direction != path->newDirection)
    {
        path->newDirection = static_cast<std::uint8_t>(direction);
        path->turnStep = TurnStepFor(direction - path->direction);
    }
}

void PathStepTurn(DynamicPath* path)
{
    if (path->direction == path->newDirection || (path->flags & PATHFLAG_DIRECTION_LOCKED))
        return;
    const std::int32_t sum = path->direction + path->turnStep;
    const std::int32_t d = (sum - path->newDirection) & 63;
    path->direction = static_cast<std::uint8_t>(sum & 63);
    // Stops at the goal instead of swinging past it. From 0 to 20 the step is 8: it reaches 8,
    // then 16, and 24 is past the goal, so the direction becomes 20.
    if ((path->turnStep < 0 && d >= 32) || (path->turnStep > 0 && d <= 30))
        path->direction = path->newDirection;
}

void PathSetDirection(DynamicPath* path, std::int32_t direction)
{
    // Rejects a direction outside 0 to 63, where PathTurnTowards and PathSetDirectionNow wrap it.
    MX_CHECK(direction >= 0 && direction < 64);
    PathTurnTowards(path, direction);
}

void PathSetDirectionNow(DynamicPath* path, std::int32_t direction)
{
    if (path)
        path->direction = path->newDirection = static_cast<std::uint8_t>(direction & 63);
}

void PathFaceTowards(DynamicPath* path, std::int32_t x, std::int32_t y, int now)
{
    if (!path)
        return;
    // Looks from the path's exact position to the centre of the target subtile.
    const std::int32_t d = PathGetDirectionPrecise(path->x, path->y, PathCentre(static_cast<std::uint32_t>(x)),
                                                   PathCentre(static_cast<std::uint32_t>(y)));
    if (now)
        PathSetDirectionNow(path, d);
    else
        PathTurnTowards(path, d);
}

void PathSetCanTurn(DynamicPath* path, int allowed)
{
    if (allowed)
        path->flags &= ~static_cast<std::uint32_t>(PATHFLAG_DIRECTION_LOCKED);
    else
        path->flags |= PATHFLAG_DIRECTION_LOCKED;
}

std::int32_t PathGetX(const DynamicPath* path)
{
    MX_CHECK(path);
    // Positions are fixed point, with the subtile in the upper 16 bits and the fraction in the
    // lower.
    return static_cast<std::int32_t>(path->x >> 16);
}
std::int32_t PathGetY(const DynamicPath* path)
{
    MX_CHECK(path);
    return static_cast<std::int32_t>(path->y >> 16);
}
std::uint32_t PathGetPreciseX(const DynamicPath* path)
{
    MX_CHECK(path);
    return path->x;
}
std::uint32_t PathGetPreciseY(const DynamicPath* path)
{
    MX_CHECK(path);
    return path->y;
}
// A plain write: the screen position and the collision stamp still belong to the old place until
// the caller updates them.
void PathSetPreciseX(DynamicPath* path, std::uint32_t x) { path->x = x; }
void PathSetPreciseY(DynamicPath* path, std::uint32_t y) { path->y = y; }
std::int32_t PathGetScreenX(const DynamicPath* path) { return path->screenX; }
std::int32_t PathGetScreenY(const DynamicPath* path) { return path->screenY; }
std::int32_t PathGetTargetX(const DynamicPath* path) { return path->targetX; }
std::int32_t PathGetTargetY(const DynamicPath* path) { return path->targetY; }
void PathSetTarget(DynamicPath* path, std::int32_t x, std::int32_t y)
{
    if (!path)
        return;
    path->targetX = static_cast<std::uint16_t>(x);
    path->targetY = static_cast<std::uint16_t>(y);
    // A point replaces a unit as the target. The casts above keep only the low 16 bits of the
    // coordinates.
    path->targetUnit = nullptr;
}
std::int32_t PathGetGoalX(const DynamicPath* path) { return path->goalX; }
std::int32_t PathGetGoalY(const DynamicPath* path) { return path->goalY; }
std::int32_t PathGetEndPointX(const DynamicPath* path)
{
    // The last planned point, or 0 for a path with no points, so check the count if 0 could be a
    // real coordinate.
    return path->pointCount > 0 ? path->points[path->pointCount - 1].x : 0;
}
std::int32_t PathGetEndPointY(const DynamicPath* path)
{
    return path->pointCount > 0 ? path->points[path->pointCount - 1].y : 0;
}
void PathClearLastTarget(DynamicPath* path) { path->lastTargetX = path->lastTargetY = 0; }
DungeonRoom* PathGetRoom(const DynamicPath* path) { return path ? path->room : nullptr; }
void PathSetRoom(DynamicPath* path, DungeonRoom* room)
{
    if (path)
        path->room = room;
}
DungeonRoom* PathGetPrevRoom(const DynamicPath* path) { return path ? path->prevRoom : nullptr; }
void PathClearPrevRoom(DynamicPath* path)
{
    if (path)
        path->prevRoom = nullptr;
}
int PathIsRoomChanged(const DynamicPath* path) { return path && (path->flags & PATHFLAG_ROOM_CHANGED) ? 1 : 0; }
void PathSetRoomChanged(DynamicPath* path, int on)
{
    if (!path)
        return;
    if (on)
        path->flags |= PATHFLAG_ROOM_CHANGED;
    else
        path->flags &= ~static_cast<std::uint32_t>(PATHFLAG_ROOM_CHANGED);
}
void PathSetTargetUnit(DynamicPath* path, Unit* target)
{
    if (!path)
        return;
    path->targetUnit = target;
    // A null target clears the pointer but leaves the previous type and id in place, which is why
    // PathGetTargetUnitTypeAndId insists on a target.
    if (target)
    {
        path->targetUnitType = target->unitType;
        path->targetUnitId = target->unitId;
    }
}
Unit* PathGetTargetUnit(const DynamicPath* path) { return path ? path->targetUnit : nullptr; }
void PathGetTargetUnitTypeAndId(const DynamicPath* path, std::uint32_t* type, std::uint32_t* id)
{
    MX_CHECK(path && path->targetUnit);
    *type = path->targetUnitType;
    *id = path->targetUnitId;
}
std::int32_t PathGetPointCount(const DynamicPath* path) { return path ? path->pointCount : 0; }
std::int32_t PathSetPointCount(DynamicPath* path, std::int32_t count)
{
    // Held to the size of the points array; the return value tells the caller how many were
    // accepted.
    path->pointCount = count < 0 ? 0 : count > PATH_MAX_POINTS ? PATH_MAX_POINTS : count;
    return path->pointCount;
}
PathPoint* PathGetPoints(DynamicPath* path, std::int32_t* count)
{
    if (count)
        *count = path->pointCount;
    return path->points;
}
void PathResetPoints(DynamicPath* path)
{
    // Setting the count to 0 is enough to empty the path; the old points stay in the array.
    path->pointCount = 0;
    path->flags &= ~static_cast<std::uint32_t>(PATHFLAG_ACTIVE);
}
int PathIsActive(const DynamicPath* path) { return path && (path->flags & PATHFLAG_ACTIVE) ? 1 : 0; }
void PathSetActive(DynamicPath* path, int on)
{
    if (on)
        path->flags |= PATHFLAG_ACTIVE;
    else
        path->flags &= ~static_cast<std::uint32_t>(PATHFLAG_ACTIVE);
}
int PathHasFlag8(const DynamicPath* path) { return path && (path->flags & PATHFLAG_ENTERED_SUBTILE) ? 1 : 0; }
std::int32_t PathGetDirection(const DynamicPath* path) { return path ? path->direction : 0; }
std::int32_t PathGetNewDirection(const DynamicPath* path) { return path->newDirection; }
void PathSetVelocity(DynamicPath* path, std::int32_t velocity)
{
    if (!path)
        return;
    // Only an actual change touches the counter, so setting the same velocity repeatedly does not
    // disturb it.
    if (velocity != path->velocity)
        path->recomputeCounter = 15;
    path->velocity = velocity;
    // The maximum follows the velocity, so a different maximum has to be set after this call.
    path->maxVelocity = velocity;
}
std::int32_t PathGetVelocity(const DynamicPath* path) { return path->velocity; }
void PathSetMaxVelocity(DynamicPath* path, std::int32_t velocity) { path->maxVelocity = velocity; }
void PathSetAcceleration(DynamicPath* path, std::int32_t acceleration) { path->acceleration = acceleration; }
void PathSetStepLimit(DynamicPath* path, std::int32_t limit)
{
    // Clamped because the field is one byte: 300 becomes 255, where a bare cast would give 44.
    path->stepLimit = static_cast<std::uint8_t>(limit < 0 ? 0 : limit > 255 ? 255 : limit);
}
std::int32_t PathGetStepLimit(const DynamicPath* path) { return path->stepLimit; }
void PathSetStepLimits(DynamicPath* path, std::int32_t limit)
{
    if (!path)
        return;
    // Held to PATH_MAX_POINTS, a different bound from PathSetStepLimit, and stored as the base
    // limit too.
    const std::uint8_t v = static_cast<std::uint8_t>(limit < 0                 ? 0
                                                     : limit > PATH_MAX_POINTS ? PATH_MAX_POINTS
                                                                               : limit);
    path->stepLimit = path->baseStepLimit = v;
}
std::int32_t PathGetBaseStepLimit(const DynamicPath* path) { return path->baseStepLimit; }
void PathSetStopDistance(DynamicPath* path, std::int32_t distance)
{
    // Stored one less than given, and PathGetStopDistance adds it back: 5 is stored as 4 and read
    // as 5. Values outside 1 to 19 are stored as 0 and read back as 1.
    if (path)
        path->stopDistance = static_cast<std::uint8_t>((distance >= 1 && distance <= 19) ? distance - 1 : 0);
}
std::int32_t PathGetStopDistance(const DynamicPath* path) { return path->stopDistance + 1; }
void PathSetStepBudget(DynamicPath* path, std::uint32_t budget)
{
    // A budget above 255 stops the game here, while PathAddStepBudget clamps to the same range.
    MX_CHECK(budget < 256);
    path->stepBudget = budget;
}
std::uint32_t PathGetStepBudget(const DynamicPath* path) { return path->stepBudget; }
void PathAddStepBudget(DynamicPath* path, std::int32_t delta)
{
    // The signed 64-bit sum lets a subtraction go below zero and be clamped: 10 with a delta of
    // -15 gives 0 instead of wrapping.
    const std::int64_t v = std::int64_t{path->stepBudget} + delta;
    path->stepBudget = static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}
PathPoint* PathGetEnteredSubtiles(DynamicPath* path, std::int32_t* count)
{
    // The list may only be asked for while the path is recording the subtiles it enters.
    MX_CHECK(path->flags & PATHFLAG_RECORD_ENTERED);
    if (count)
        *count = path->enteredCount;
    return path->entered;
}
std::int32_t PathDistanceSquared(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    const std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
    const std::int64_t d = dx * dx + dy * dy;
    // Far distances stop at the largest 32-bit value instead of turning negative: 50000 along one
    // axis squares to 2500000000 and is returned as 2147483647.
    return d > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(d);
}
