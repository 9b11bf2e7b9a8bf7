// Path movement: steps, speeds, sub-steps through the collision maps, arrival, room changes
// and re-planning.
#include "model/paths/path_move.h"
#include "model/units/unit_search.h"

#include <algorithm>
#include <cstdlib>

#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/room_hooks.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "platform/fatal.h"
#include "util/gamma.h"

namespace
{
// Precise coordinates are 16.16 fixed point with the subtile in the upper half, so 0x00058000 lies
// in subtile 5.
inline std::int32_t Sub(std::uint32_t precise) { return static_cast<std::int32_t>(precise >> 16); }

// The flag decides which footprint a path has in the collision maps: missiles use path->size, the
// rest path->pattern.
bool IsMissilePath(const DynamicPath* path) { return (path->flags & PATHFLAG_MISSILE) != 0; }

// Ends a route where the unit stands, on the centre of its current subtile. With ACTIVE cleared
// and no points left, PathGetMovingPath returns null until a new route is set up.
void Settle(DynamicPath* path)
{
    PathApplyPosition(path, path->room, PathCentre(path->x >> 16), PathCentre(path->y >> 16));
    path->flags &= ~static_cast<std::uint32_t>(PATHFLAG_ACTIVE);
    path->pointCount = path->pointIndex = 0;
    path->stepX = path->stepY = 0;
}

bool OnGoal(const DynamicPath* path) { return PathGetX(path) == path->goalX && PathGetY(path) == path->goalY; }
} // namespace

// Aims the path at its current point. The result is 1 when one more step would land in that
// point's subtile or the route has run out, and 0 with nothing changed when the index is outside
// the points.
int PathAimAtPoint(DynamicPath* path, int turn, int force)
{
    if (path->pointIndex < 0 || path->pointIndex >= path->pointCount)
        return 0;
    std::uint32_t px = PathCentre(path->points[path->pointIndex].x),
                  py = PathCentre(path->points[path->pointIndex].y);
    // A point the unit already stands on gives no direction, so it is passed over. This also
    // advances the index after PathMoveUnit has landed on a point without crossing into another
    // subtile.
    while (path->x == px && path->y == py)
    {
        if (path->pointIndex >= path->pointCount - 1)
        {
            path->velocity = 0;
            path->vectorX = path->vectorY = path->stepX = path->stepY = 0;
            // An index equal to pointCount marks the route as finished, which PathMoveUnit tests
            // after this call.
            path->pointIndex = path->pointCount;
            return 1;
        }
        ++path->pointIndex;
        px = PathCentre(path->points[path->pointIndex].x);
        py = PathCentre(path->points[path->pointIndex].y);
    }
    std::int32_t direction = PathGetVectorAndDirection(path->x, path->y, px, py, &path->vectorX, &path->vectorY);
    // Directions run from 0 to 63, so 32 is half a turn: 40 becomes 72 & 63 = 8.
    if (path->flags & PATHFLAG_BACKWARDS)
        direction = (direction + 32) & 63;
    // This is the step of one full frame, equal to what PathMoveUnit computes at PATH_FRAME_SCALE.
    // The product is formed in 64 bits so that it cannot overflow before the shift.
    path->stepX = static_cast<std::int32_t>((std::int64_t{path->vectorX} * path->velocity) >> 8);
    path->stepY = static_cast<std::int32_t>((std::int64_t{path->vectorY} * path->velocity) >> 8);
    const bool reached = ((path->x + static_cast<std::uint32_t>(path->stepX)) >> 16) == (px >> 16) &&
                         ((path->y + static_cast<std::uint32_t>(path->stepY)) >> 16) == (py >> 16);
    if (force || (turn && reached))
        PathTurnTowards(path, direction);
    return reached ? 1 : 0;
}

// Returns the path only if it can move this frame. A path that is inactive, has no points or has
// no speed is settled here, so callers need no clean-up after a null result.
DynamicPath* PathGetMovingPath(Unit* unit)
{
    DynamicPath* path = UnitsGetPath(unit);
    if (!path)
        return nullptr;
    // The flag describes a single frame, so it is cleared before PathMoveUnit can set it again.
    path->flags &= ~static_cast<std::uint32_t>(PATHFLAG_ENTERED_SUBTILE);
    if (IsMissilePath(path))
        path->collisionCache = 0;
    if ((path->flags & PATHFLAG_ACTIVE) && path->pointCount > 0 && path->velocity != 0)
        return path;
    Settle(path);
    return nullptr;
}

// Gives the subtile to walk to when following a unit: the target's own, or one shifted by
// targetOffset along an angle taken from the target's direction. The path must have a target unit.
void PathGetFollowPoint(DynamicPath* path, std::int32_t* x, std::int32_t* y)
{
    MX_CHECK(path && path->targetUnit);
    Unit* target = path->targetUnit;
    *x = UnitsGetX(target);
    *y = UnitsGetY(target);
    if (path->targetOffset)
    {
        // The angle wraps at 512 and each of the 64 directions takes 8 of it. An odd offset adds
        // half a circle: offset 1 with direction 10 gives 336, while offset 2 gives 592 & 0x1F8 =
        // 80.
        const std::int32_t a = (path->targetOffset * 256 + UnitsGetDirection(target) * 8) & 0x1F8;
        *x += static_cast<std::int32_t>(path->targetOffset * TableCos(a));
        *y += static_cast<std::int32_t>(path->targetOffset * TableSin(a));
    }
}

// Moves a unit by one frame: re-plan if needed, compute the step, walk it through the collision
// map, store the position, then aim at the next point. Returns 1 while points remain and 0 once
// the path is settled or there is nothing to move.
int PathMoveUnit(Unit* unit, std::int32_t scale)
{
    if (scale <= 0)
        scale = PATH_FRAME_SCALE;
    DynamicPath* path = PathGetMovingPath(unit);
    if (!path)
        return 0;
    const bool missile = IsMissilePath(path);
    bool stop = false;
    // Missiles are never re-planned here. Types 5 and 6 are not either once their points are used
    // up; they fall through to the stop below.
    if (!missile && (!(path->type == 5 || path->type == 6) || path->pointIndex < path->pointCount))
    {
        std::int32_t planned = 1;
        if (!path->targetUnit)
        {
            // With a fixed goal a new plan is made only when the points are used up short of the
            // goal.
            if (!(path->pointIndex < path->pointCount || OnGoal(path)))
                planned = PathRecompute(unit, 0);
        }
        else if (UnitsGetDistance(path->targetUnit, unit) <= path->stopDistance)
        {
            stop = true;
        }
        else
        {
            std::int32_t fx, fy;
            PathGetFollowPoint(path, &fx, &fy);
            const std::uint32_t tt = path->targetUnit->unitType;
            // A moving target forces a new plan once it is 6 subtiles or more from its last
            // recorded place on either axis. A shift of 5 on both axes keeps the present route.
            if ((tt == UNIT_PLAYER || tt == UNIT_MONSTER) &&
                (std::abs(fx - path->lastTargetX) >= 6 || std::abs(fy - path->lastTargetY) >= 6))
                planned = PathRecompute(unit, 1);
            else if (!(path->pointIndex < path->pointCount || OnGoal(path)))
                planned = PathRecompute(unit, 1);
        }
        if (planned == 0)
            stop = true;
    }
    // Catches routes that are used up but needed no plan, such as a unit already on its goal;
    // path->points is indexed below and needs a valid index.
    if (!stop && path->pointIndex >= path->pointCount)
        stop = true;
    std::int64_t productX = 0, productY = 0;
    if (!stop)
    {
        if (path->acceleration != 0)
        {
            // Speed changes on every fifth moving call only: the counter goes from 0 to 5, the
            // change is applied, and it starts again at 0.
            if (++path->accelCounter > 4)
            {
                path->velocity += path->acceleration;
                if (path->velocity > path->maxVelocity)
                {
                    // Reaching past the maximum ends the acceleration, so the speed then stays
                    // constant.
                    path->velocity = path->maxVelocity;
                    path->acceleration = 0;
                }
                // A path slowed to zero gets a zero step below and therefore stops in this same
                // call.
                if (path->velocity < 0)
                    path->velocity = 0;
                path->accelCounter = 0;
            }
        }
        // At scale 1024 and velocity 100 this is 1600, and 1600 / 4096 equals 100 / 256, the
        // factor PathAimAtPoint uses. Half the scale gives half the step.
        const std::int64_t e = (std::int64_t{scale} * path->velocity) >> 6;
        productX = std::int64_t{path->vectorX} * e;
        productY = std::int64_t{path->vectorY} * e;
        path->stepX = static_cast<std::int32_t>(productX >> 12);
        path->stepY = static_cast<std::int32_t>(productY >> 12);
        // True only when both steps are 0. A small negative product shifts to -1 and still counts
        // as movement.
        if (((productX | productY) >> 12) == 0)
            stop = true;
    }
    if (stop)
    {
        Settle(path);
        return 0;
    }

    // The parts below OR their results into the cache, so it has to start empty for each move.
    path->collisionCache = 0;
    // Client paths of monsters look for a new route when blocked, where other paths end.
    const bool retry = (path->flags & PATHFLAG_CLIENT) && unit->unitType == UNIT_MONSTER;
    bool reached = false;
    // When the rest of the way on both axes is within the larger step component, the step becomes
    // exactly that rest. With a step of (40000, 10000) and (30000, 25000) left, the unit lands on
    // the point instead of circling it. Type 4 does not snap to points.
    if (path->type != 4)
    {
        const std::int64_t m = std::max(std::llabs(path->stepX), std::llabs(path->stepY));
        const PathPoint& p = path->points[path->pointIndex];
        const std::int64_t dx = std::int64_t{PathCentre(p.x)} - path->x,
                           dy = std::int64_t{PathCentre(p.y)} - path->y;
        if (std::llabs(dx) <= m && std::llabs(dy) <= m)
        {
            path->stepX = static_cast<std::int32_t>(dx);
            path->stepY = static_cast<std::int32_t>(dy);
            reached = true;
        }
    }
    // Adding a negative step as unsigned wraps modulo 2^32 and gives the right lower coordinate.
    std::uint32_t nx = path->x + static_cast<std::uint32_t>(path->stepX);
    std::uint32_t ny = path->y + static_cast<std::uint32_t>(path->stepY);
    bool blocked = false;
    // The collision map works in whole subtiles, so movement inside one subtile needs no test.
    if ((nx >> 16) != (path->x >> 16) || (ny >> 16) != (path->y >> 16))
    {
        if (path->stepLimit > 0 && path->type != 8 && path->type != 11)
            --path->stepLimit;
        path->enteredCount = 0;
        std::int32_t sx = path->stepX, sy = path->stepY, parts = 1;
        // A long step is halved until no part exceeds one subtile, so subtiles on the way are
        // tested too. A step of 150000 becomes 75000, then 37500, walked in 4 parts.
        while (std::abs(sx) > 65536 || std::abs(sy) > 65536)
        {
            sx >>= 1;
            sy >>= 1;
            parts <<= 1;
        }
        // The mask 0x3401 gains bit 0x0800 for this walk only; path->blockMask keeps its value.
        std::uint32_t block = path->blockMask == 0x3401 ? 0x3C01u : path->blockMask;
        std::int32_t cx = Sub(path->x), cy = Sub(path->y);
        std::int32_t entered = 0;
        for (std::int32_t i = 1; i <= parts; ++i)
        {
            // The last part lands on N itself, whatever the halving dropped.
            const std::uint32_t qx = i == parts ? nx : path->x + static_cast<std::uint32_t>(sx * i);
            const std::uint32_t qy = i == parts ? ny : path->y + static_cast<std::uint32_t>(sy * i);
            const std::int32_t ex = Sub(qx), ey = Sub(qy);
            if (ex == cx && ey == cy)
                continue;
            if (!(path->flags & PATHFLAG_GHOST))
            {
                if (!missile)
                {
                    // For units with a pattern, any bit returned blocks the move.
                    const std::uint16_t read = CollisnTryMovePatternFootprint(
                        path->room, cx, cy, ex, ey, path->pattern, path->footprintMask, block);
                    path->collisionCache |= read;
                    blocked = read != 0;
                }
                else
                {
                    // For missiles only bits 0x01 and 0x04 block. The other bits are still kept in
                    // collisionCache.
                    const std::uint16_t read = CollisnTryMoveSizeFootprint(path->room, cx, cy, ex, ey, path->size,
                                                                           path->footprintMask, block);
                    path->collisionCache |= read;
                    blocked = (read & 0x05) != 0;
                }
            }
            else
            {
                // Ghost paths take their footprint along without a test and so are never blocked;
                // only players and monsters may have one.
                MX_CHECK(unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER);
                CollisnMovePatternFootprint(path->room, cx, cy, path->room, ex, ey, path->pattern,
                                            path->footprintMask);
            }
            if (blocked)
            {
                // The unit goes back to the last subtile it entered, or its starting one, so that
                // its position matches its footprint in the map.
                nx = PathCentre(static_cast<std::uint32_t>(cx));
                ny = PathCentre(static_cast<std::uint32_t>(cy));
                break;
            }
            cx = ex;
            cy = ey;
            // The count rises even when nothing is recorded, and the limit keeps the index inside
            // entered.
            if ((path->flags & PATHFLAG_RECORD_ENTERED) && path->enteredCount < PATH_MAX_ENTERED)
                path->entered[path->enteredCount] = {static_cast<std::uint16_t>(ex),
                                                     static_cast<std::uint16_t>(ey)};
            ++path->enteredCount;
            ++entered;
            if (path->enteredCount >= PATH_MAX_ENTERED)
                break;
        }
        if (entered > 0)
            path->flags |= PATHFLAG_ENTERED_SUBTILE;
        if (blocked)
        {
            if (retry)
            {
                // PathRecompute takes no coordinates, so the corrected position has to be stored
                // before it is called.
                PathApplyPosition(path, path->room, nx, ny);
                PathRecompute(unit, path->targetUnit ? 1 : 0);
                return path->pointIndex < path->pointCount ? 1 : 0;
            }
            // Skips the remaining points, so the code below does not aim again and settles the
            // path.
            path->pointIndex = path->pointCount;
        }
        else if (reached)
        {
            ++path->pointIndex;
        }
    }
    PathApplyPosition(path, path->room, nx, ny);
    // PathApplyPosition can set pointCount to 0 for a missile that found no room, so the count is
    // read only after that call.
    if (path->type != 4 && path->pointIndex < path->pointCount)
        PathAimAtPoint(path, 1, 1);
    if (path->pointIndex < path->pointCount)
        return 1;
    Settle(path);
    return 0;
}

// Stores a precise position and, when the path is flagged LEAVES_ROOM and has a unit, moves that
// unit between rooms. The collision map is not touched; callers update the footprint themselves.
void PathApplyPosition(DynamicPath* path, DungeonRoom* roomHint, std::uint32_t x, std::uint32_t y)
{
    const bool missile = IsMissilePath(path);
    if (missile)
    {
        if (!path->room)
            path->pointCount = 0;
        else if (!RoomFindForSubtile(path->room, Sub(x), Sub(y)))
        {
            // A missile with no room at the new place keeps its old position and loses its route.
            path->pointCount = 0;
            return;
        }
    }
    path->x = x;
    path->y = y;
    PathRefreshScreen(path);
    if (!path->unit || !(path->flags & PATHFLAG_LEAVES_ROOM))
        return;
    DungeonRoom* found = RoomFindForSubtile(path->room, Sub(x), Sub(y));
    if (found && found == path->room)
        return;
    // The search starts from the present room, and the hint serves for places that cannot be found
    // from there.
    if (!found)
        found = RoomFindForSubtile(roomHint, Sub(x), Sub(y));
    if (found == path->room)
        return;
    if (!found && missile)
    {
        path->pointCount = 0;
        return;
    }
    // UnitsRemoveFromRoom receives only the unit, so it runs while path->room still names the old
    // room.
    path->prevRoom = path->room;
    if (path->room)
        UnitsRemoveFromRoom(path->unit);
    path->room = found;
    path->flags |= PATHFLAG_ROOM_CHANGED;
    // A unit whose place has no room ends up with a null room, still flagged ROOM_CHANGED.
    if (found)
    {
        UnitsAddToRoom(path->unit, found);
        UnitsMarkUpdated(path->unit);
    }
}

// Plans the route again and returns the result of PathCompute, where 0 means no route. Outside the
// client, a monster without step budget gets no plan at all.
std::int32_t PathRecompute(Unit* unit, int hasTargetUnit)
{
    DynamicPath* path = UnitsGetPath(unit);
    if (!path)
        return 0;
    if (!(path->flags & PATHFLAG_CLIENT))
    {
        if (unit->unitType == UNIT_MONSTER && path->stepBudget == 0)
            return 0;
        UnitsMarkUpdated(unit);
        unit->flags |= UNITFLAG_MODE_CHANGED;
        // Charges the points already walked before the new plan: an index of 3 is passed as -3.
        PathAddStepBudget(path, -path->pointIndex);
    }
    // These three types are tried as 13 for a unit target or 2 for a fixed goal, and as 15 only if
    // that fails. A path left at 15 begins with 2 or 13 again next time.
    if (path->type == 2 || path->type == 13 || path->type == 15)
    {
        if (!hasTargetUnit)
        {
            path->type = 2;
            path->targetX = path->goalX;
            path->targetY = path->goalY;
        }
        else
        {
            path->type = 13;
        }
        if (const std::int32_t n = PathCompute(path, unit, 0))
            return n;
        path->type = 15;
        return PathCompute(path, unit, 0);
    }
    return PathCompute(path, unit, 0);
}

// A unit without a path counts as arrived. With a target unit, being within stopDistance is
// enough; otherwise the subtile must match exactly.
int PathIsAtTarget(Unit* unit)
{
    DynamicPath* path = UnitsGetPath(unit);
    if (!path)
        return 1;
    if (path->targetUnit && UnitsGetDistance(path->targetUnit, unit) <= path->stopDistance)
        return 1;
    return (PathGetX(path) == path->targetX && PathGetY(path) == path->targetY) ? 1 : 0;
}

// Places a unit directly, without walking, and drops its route. Coordinates (0, 0) mean removal:
// the footprint is cleared and not set anew.
void PathMoveToSubtile(DynamicPath* path, DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    // The old subtile is read first because the footprint has to be lifted from there before the
    // position changes.
    const std::int32_t ox = PathGetX(path), oy = PathGetY(path);
    const bool remove = x == 0 && y == 0;
    if (!IsMissilePath(path))
    {
        if (!remove)
            CollisnMovePatternFootprint(path->room, ox, oy, room, x, y, path->pattern, path->footprintMask);
        else
            CollisnClearMaskForPattern(path->room, ox, oy, path->pattern, path->footprintMask);
    }
    else if (!remove)
    {
        if (x != ox || y != oy)
            path->flags |= PATHFLAG_ENTERED_SUBTILE;
        else
            path->flags &= ~static_cast<std::uint32_t>(PATHFLAG_ENTERED_SUBTILE);
        // Missiles record what they hit at the new place, but the result does not prevent the
        // placement.
        path->collisionCache = CollisnMoveSizeFootprintTested(path->room, ox, oy, room, x, y, path->size,
                                                              path->footprintMask, path->blockMask);
        path->entered[0] = {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
        path->enteredCount = 1;
    }
    else
    {
        CollisnClearMaskForSize(path->room, ox, oy, path->size, path->footprintMask);
        path->collisionCache = 0;
    }
    // Without this flag PathApplyPosition would store the position and leave the unit in its old
    // room.
    if (room != path->room)
        path->flags |= PATHFLAG_LEAVES_ROOM;
    PathApplyPosition(path, room, PathCentre(static_cast<std::uint32_t>(x)),
                      PathCentre(static_cast<std::uint32_t>(y)));
    if (!remove)
        MX_CHECK(RoomFindForSubtile(room, x, y));
    Settle(path);
}

int PathSetPosition(DynamicPath* path, Unit*, DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    PathMoveToSubtile(path, room, x, y);
    path->pointCount = 0;
    return 1;
}

int PathSetPositionAndRefresh(DynamicPath* path, Unit* unit, DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    PathSetPosition(path, unit, room, x, y);
    // PathRecomputeTick plans when it finds a counter above 0, so 15 makes the very next tick plan
    // instead of the second one.
    path->recomputeCounter = 15;
    return 1;
}

// Places like PathMoveToSubtile, but missiles are moved without a collision test and neither
// collisionCache nor the entered list is updated.
int PathPlaceAtSubtile(DynamicPath* path, Unit*, DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    const std::int32_t ox = PathGetX(path), oy = PathGetY(path);
    const bool remove = x == 0 && y == 0;
    if (IsMissilePath(path))
        CollisnMoveSizeFootprint(path->room, ox, oy, remove ? nullptr : room, x, y, path->size,
                                 path->footprintMask);
    else if (!remove)
        CollisnMovePatternFootprint(path->room, ox, oy, room, x, y, path->pattern, path->footprintMask);
    else
        CollisnClearMaskForPattern(path->room, ox, oy, path->pattern, path->footprintMask);
    if (room != path->room)
        path->flags |= PATHFLAG_LEAVES_ROOM;
    PathApplyPosition(path, room, PathCentre(static_cast<std::uint32_t>(x)),
                      PathCentre(static_cast<std::uint32_t>(y)));
    Settle(path);
    return 1;
}

// Centres the unit but keeps its route and flags, unlike Settle.
void PathCenterOnSubtile(DynamicPath* path)
{
    PathApplyPosition(path, path->room, PathCentre(path->x >> 16), PathCentre(path->y >> 16));
}

// Copies the precise position of another unit, fraction included. The flags are set first, since
// they compare with the old position and PathApplyPosition reads LEAVES_ROOM.
void PathMoveToUnitPosition(Unit* unit, Unit* other)
{
    DynamicPath* path = UnitsGetPath(unit);
    if (!path || !other)
        return;
    const std::uint32_t x = UnitsGetPreciseX(other), y = UnitsGetPreciseY(other);
    if ((x >> 16) != (path->x >> 16) || (y >> 16) != (path->y >> 16))
        path->flags |= PATHFLAG_ENTERED_SUBTILE;
    if (UnitsGetRoom(other) != path->room)
        path->flags |= PATHFLAG_LEAVES_ROOM;
    PathApplyPosition(path, UnitsGetRoom(other), x, y);
}

// Takes the unit out of its room and zeroes its position. The old room stays available in
// prevRoom.
void PathDetachFromRoom(DynamicPath* path)
{
    path->pointCount = 0;
    path->x = path->y = 0;
    path->screenX = path->screenY = 0;
    if (path->room)
    {
        path->prevRoom = path->room;
        if (path->unit)
            UnitsRemoveFromRoom(path->unit);
        path->room = nullptr;
        path->flags |= PATHFLAG_ROOM_CHANGED;
    }
}

void PathGetMoveDelta(Unit* unit, std::int32_t* x, std::int32_t* y)
{
    *x = *y = 0;
    DynamicPath* path = UnitsGetPath(unit);
    // Missiles have paths but no modes: they never report a walking step.
    if (!path || path->pointCount == 0 || unit->unitType == UNIT_MISSILE || !UnitsIsInMovingModeBool(unit))
        return;
    // Projects the step onto isometric axes: one subtile along x is 65536 >> 11 = 32, which gives
    // (16, 8).
    const std::int32_t sx = path->stepX >> 11, sy = path->stepY >> 11;
    *x = (sx - sy) >> 1;
    *y = (sx + sy) >> 2;
}

// Resetting the counter either way means that planning waits for the second tick after the flag is
// set.
void PathSetRecomputeFlag(Unit* unit, int on)
{
    if (!unit)
        return;
    if (on)
        unit->flagsEx |= UNITFLAGEX_REPLAN_PATH;
    else
        unit->flagsEx &= ~static_cast<std::uint32_t>(UNITFLAGEX_REPLAN_PATH);
    if (DynamicPath* path = UnitsGetPath(unit))
        path->recomputeCounter = 0;
}

// Plans again on every second tick: the first finds 0 and only counts, the next finds 1, resets
// the counter and plans if the unit has not arrived.
void PathRecomputeTick(Unit* unit)
{
    DynamicPath* path = UnitsGetPath(unit);
    if (!path || !(unit->flagsEx & UNITFLAGEX_REPLAN_PATH) || (unit->flags & UNITFLAG_CLIENT_ONLY_A))
        return;
    const std::int32_t before = path->recomputeCounter++;
    if (before <= 0)
        return;
    path->recomputeCounter = 0;
    if (PathIsAtTarget(unit))
        return;
    // The animation mode changes only when a route was found.
    if (PathRecompute(unit, path->targetUnit ? 1 : 0) != 0)
    {
        UnitsSetAnimMode(unit, 2);
    }
}
