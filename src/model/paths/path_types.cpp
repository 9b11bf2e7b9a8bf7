// Path computation: the request, the method of each path type, blocked targets, short
// player moves and the three missile paths computed in place.
#include "model/paths/path_types.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_move.h"
#include "model/paths/path_search.h"
#include "model/room_hooks.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/paths/walk_paths.h"
#include "platform/fatal.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "tables/seed.h"
#include "util/gamma.h"

namespace
{
constexpr std::int32_t N = PATH_NO_DIRECTION;
// Every entry is an axis direction, so no diagonal appears. The first two of each row are real
// directions and just the third can be the padding.
constexpr std::int32_t AXIS_ROWS[25][3] = {
    {4, 6, N}, {4, 6, N}, {4, 2, 6}, {4, 2, N}, {4, 2, N}, {6, 4, N}, {4, 6, N}, {4, 2, 6}, {4, 2, N},
    {2, 4, N}, {6, 0, 4}, {6, 0, 4}, {6, 0, 4}, {2, 0, 4}, {2, 0, 4}, {6, 0, N}, {0, 6, N}, {0, 2, 6},
    {2, 0, N}, {2, 0, N}, {0, 6, N}, {0, 6, N}, {0, 2, 6}, {0, 2, N}, {0, 2, N},
};
// Indexed by five random bits. It holds -1 and 1 eleven times each and 0 ten times, so the three
// headings are almost equally likely.
constexpr std::int32_t RANDOM_WALK_OFFSETS[32] = {-1, 0, 1,  -1, 0, 1,  -1, 0, 1,  -1, 0, 1,  -1, 0, 1,  -1,
                                                  0,  1, -1, 0,  1, -1, 0,  1, -1, 0,  1, -1, 0,  1, -1, 1};

// Types 4, 10 and 14 are computed in place.
PathMethod g_methods[PATH_TYPE_COUNT] = {
    PathSearchIDAStar,        PathSearchAStar,   PathMethodWalk,
    PathMethodWalkFromStart,  nullptr,           PathMethodWalk,
    PathMethodWalk,           PathMethodPlayer,  PathMethodMoveAway,
    PathMethodStraightTarget, nullptr,           PathMethodStraightAlways,
    PathMethodFlee,           PathMethodWalk,    nullptr,
    PathMethodWallFollow,     PathSearchIDAStar,
};

bool Free(const PathRequest& r, std::int32_t x, std::int32_t y)
{
    return CollisnTestPattern(r.startRoom, x, y, r.pattern, r.blockMask) == 0;
}

// Walks back from a blocked target towards the start along the axis directions of the
// way home; 0 when nothing but the start is free.
bool FindFreeTarget(PathRequest* r)
{
    // The class is taken from the target to the start, so the directions lead home. All three
    // cursors begin on the blocked target; B and C move just in rounds where the cursors before
    // them were blocked.
    const std::int32_t* axes =
        PathGetAxisDirections(PathGetDirectionClass(r->targetX, r->targetY, r->startX, r->startY));
    std::int32_t a = axes[0];
    const std::int32_t b = axes[1], c = axes[2];
    std::int32_t ax = r->targetX, ay = r->targetY, bx = ax, by = ay, cx = ax, cy = ay;
    // Each round moves cursor A one subtile closer to the start on at least one axis, so
    // 2 x 100 rounds cover any accepted target distance.
    for (int round = 0; round < 512 && !(ax == r->startX && ay == r->startY); ++round)
    {
        ax += PATH_DIR_DX[a], ay += PATH_DIR_DY[a];
        std::int32_t fx, fy;
        if (Free(*r, ax, ay))
            fx = ax, fy = ay;
        else if (bx += PATH_DIR_DX[b], by += PATH_DIR_DY[b]; Free(*r, bx, by))
            fx = bx, fy = by;
        else if (c != N && (cx += PATH_DIR_DX[c], cy += PATH_DIR_DY[c], Free(*r, cx, cy)))
            fx = cx, fy = cy;
        else
        {
            // All cursors were blocked. A gets the first direction for its new position and can
            // change axis as the offsets change, while B and C keep to their straight lines.
            a = PathGetAxisDirections(PathGetDirectionClass(ax, ay, r->startX, r->startY))[0];
            continue;
        }
        if (fx == r->startX && fy == r->startY)
            return false;
        r->targetX = static_cast<std::uint16_t>(fx);
        r->targetY = static_cast<std::uint16_t>(fy);
        return true;
    }
    return false;
}

// Writes one point, the target itself, without a collision test. Offsets up to 99 on either axis
// are accepted; at 100, or with a zero coordinate, the path is made inactive.
std::int32_t MissileStraight(DynamicPath* path)
{
    if (path->targetUnit)
    {
        path->targetX = static_cast<std::uint16_t>(UnitsGetX(path->targetUnit));
        path->targetY = static_cast<std::uint16_t>(UnitsGetY(path->targetUnit));
    }
    const std::int32_t dx = path->targetX - PathGetX(path), dy = path->targetY - PathGetY(path);
    if (std::abs(dx) < 100 && std::abs(dy) < 100 && path->targetX && path->targetY)
    {
        path->points[0] = {path->targetX, path->targetY};
        path->pointCount = 1;
        path->pointIndex = 0;
        path->recomputeCounter = 0;
        PathAimAtPoint(path, 1, 1);
        if (!RoomHoldsSubtile(path->room, path->targetX, path->targetY))
            path->flags |= PATHFLAG_LEAVES_ROOM;
        path->flags |= PATHFLAG_ACTIVE;
        return 1;
    }
    path->flags &= ~static_cast<std::uint32_t>(PATHFLAG_ACTIVE);
    return 0;
}

// Samples a spiral around the missile in 16.16 fixed point. Each step turns 16 of 512 angle units
// and widens the radius by 9600, so one turn takes 32 steps and ends 307200, about 4.7 subtiles,
// further out. Neither collision nor rooms are looked at.
std::int32_t MissileSpiral(DynamicPath* path)
{
    std::int32_t count = 0;
    std::int32_t lastX = PathGetX(path), lastY = PathGetY(path);
    const double x0 = path->x, y0 = path->y;
    for (std::int32_t i = 1; count < PATH_MAX_POINTS; ++i)
    {
        const std::int32_t a = (16 * i) & 511;
        const double r = 9600.0 * i;
        const std::int64_t px = static_cast<std::int64_t>(x0 + std::trunc(r * TableCos(a)));
        const std::int64_t py = static_cast<std::int64_t>(y0 + std::trunc(r * TableSin(a)));
        const std::int32_t sx = static_cast<std::int32_t>(px >> 16), sy = static_cast<std::int32_t>(py >> 16);
        // Neighbouring samples can fall into one subtile, so just a change of subtile becomes a
        // point. The loop ends when the point array is full, which the growing radius brings
        // about.
        if (sx != lastX || sy != lastY)
        {
            path->points[count++] = {static_cast<std::uint16_t>(sx), static_cast<std::uint16_t>(sy)};
            lastX = sx, lastY = sy;
        }
    }
    path->pointCount = count;
    path->pointIndex = 0;
    path->flags |= PATHFLAG_ACTIVE;
    return count;
}

// Makes n / 2 legs of two subtiles. Each heading is at most 45 degrees off the fixed direction to
// the target, so deviations don't add up. A limit of 7 gives 3 legs and 4 points, the first being
// the missile's own subtile; a limit below 2 or a missing unit gives that subtile alone.
std::int32_t MissileRandomWalk(DynamicPath* path)
{
    std::int32_t x = PathGetX(path), y = PathGetY(path);
    const std::int32_t d = PathGetDirectionRow(PathGetDirectionClass(x, y, path->targetX, path->targetY))[0];
    const std::int32_t n = path->baseStepLimit;
    std::int32_t count = 0;
    if (n > 1 && path->unit)
    {
        for (std::int32_t k = 0; k < n / 2; ++k)
        {
            SeedStep(&path->unit->seed);
            path->points[count++] = {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
            const std::int32_t dir = (d + RANDOM_WALK_OFFSETS[SeedGetLow(&path->unit->seed) & 31]) & 7;
            x += 2 * PATH_DIR_DX[dir];
            y += 2 * PATH_DIR_DY[dir];
        }
    }
    path->points[count++] = {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
    path->pointCount = count;
    path->pointIndex = 0;
    path->flags |= PATHFLAG_ACTIVE;
    return count;
}

void Fail(DynamicPath* path)
{
    path->pointCount = path->pointIndex = 0;
    path->flags &= ~static_cast<std::uint32_t>(PATHFLAG_ACTIVE);
}
} // namespace

// Classes outside 0 to 24 get the middle row 12. The third entry must be compared with the padding
// before it is used as an index.
const std::int32_t* PathGetAxisDirections(std::int32_t directionClass)
{
    return AXIS_ROWS[(directionClass >= 0 && directionClass < 25) ? directionClass : 12];
}

// Equals the search cost over open ground: for offsets 5 and 2, two diagonals at 3 and three
// straight steps at 2 make 12, and so does 2 * 5 + 2.
std::int32_t PathHeuristic(std::int32_t x, std::int32_t y, std::int32_t tx, std::int32_t ty)
{
    const std::int32_t dx = std::abs(tx - x), dy = std::abs(ty - y);
    return 2 * std::max(dx, dy) + std::min(dx, dy);
}

// Changes the one table that all paths share. A type out of range is ignored; a null method is
// accepted and makes PathCompute fail for non-missile paths of that type.
void PathSetMethod(std::int32_t type, PathMethod method)
{
    if (type >= 0 && type < PATH_TYPE_COUNT)
        g_methods[type] = method;
}

// Works the flag out from scratch. A path without a room counts as leaving it, and just the stored
// points are tested, not the subtiles between them.
void PathCheckPointsInRoom(DynamicPath* path)
{
    path->flags &= ~static_cast<std::uint32_t>(PATHFLAG_LEAVES_ROOM);
    bool outside = !path->room;
    for (std::int32_t i = 0; !outside && i < path->pointCount; ++i)
        outside = !RoomHoldsSubtile(path->room, path->points[i].x, path->points[i].y);
    if (outside)
        path->flags |= PATHFLAG_LEAVES_ROOM;
}

// Angles count 512 to a turn, 8 for each facing step. An odd offset adds half a turn, an even one
// whole turns that the mask drops. With facing 0, offset 2 gives angle 0 and a shift of 2 along
// the facing; offset 3 gives angle 256 and a shift of 3 the opposite way.
void PathOffsetTargetByFacing(DynamicPath* path)
{
    MX_CHECK(path && path->targetUnit);
    const std::int32_t a = (path->targetOffset * 256 + UnitsGetDirection(path->targetUnit) * 8) & 0x1F8;
    path->targetX =
        static_cast<std::uint16_t>(path->targetX + static_cast<std::int32_t>(path->targetOffset * TableCos(a)));
    path->targetY =
        static_cast<std::uint16_t>(path->targetY + static_cast<std::int32_t>(path->targetOffset * TableSin(a)));
}

void PathExtendShortMove(PathRequest* r)
{
    const std::int32_t dx = r->targetX - r->startX, dy = r->targetY - r->startY;
    if ((dx == 0 && dy == 0) || std::abs(dx) > 4 || std::abs(dy) > 4)
        return;
    // Both axes get a step just when the offsets are equal; otherwise the longer axis alone is
    // extended. A move of (2, 1) runs k = 2, 3, 4 and becomes (5, 1), and (3, 3) becomes (5, 5),
    // unless a blocked subtile ends it sooner.
    const std::int32_t sx = std::abs(dx) >= std::abs(dy) ? (dx > 0) - (dx < 0) : 0;
    const std::int32_t sy = std::abs(dy) >= std::abs(dx) ? (dy > 0) - (dy < 0) : 0;
    for (std::int32_t k = std::max(std::abs(dx), std::abs(dy)); k < 5; ++k)
    {
        if (!Free(*r, r->targetX + sx, r->targetY + sy))
            break;
        r->targetX = static_cast<std::uint16_t>(r->targetX + sx);
        r->targetY = static_cast<std::uint16_t>(r->targetY + sy);
    }
}

// Missile types are computed in place and skip the checks below. For other paths it fills the
// request from the target, refuses what can't be walked, runs the method of the type with
// collision lifted, then puts collision back and publishes the result. The method writes straight
// into path->points and returns the count; it may change the request's target but not its start.
std::int32_t PathCompute(DynamicPath* path, Unit* unit, int allowTown)
{
    MX_CHECK(path && unit && unit->position == path);
    if (path->flags & PATHFLAG_MISSILE)
    {
        switch (path->type)
        {
        case 4:
            return MissileStraight(path);
        case 10:
            return MissileRandomWalk(path);
        case 14:
            return MissileSpiral(path);
        default:
            path->flags &= ~static_cast<std::uint32_t>(PATHFLAG_ACTIVE);
            MX_CHECK(false);
            return 0;
        }
    }
    path->collisionCache = 0;
    Unit* target = path->targetUnit;
    // A target unit with a zero coordinate ends the call with just the collision cache touched, so
    // earlier points and the active flag stay as they were.
    if (target && (UnitsGetX(target) == 0 || UnitsGetY(target) == 0))
        return 0;
    PathRequest r{};
    r.startX = static_cast<std::uint16_t>(PathGetX(path));
    r.startY = static_cast<std::uint16_t>(PathGetY(path));
    if (r.startX == 0 && r.startY == 0)
    {
        Fail(path);
        return 0;
    }
    r.reach = 1;
    if (target)
    {
        path->targetX = static_cast<std::uint16_t>(UnitsGetX(target));
        path->targetY = static_cast<std::uint16_t>(UnitsGetY(target));
        if (target->unitType == UNIT_PLAYER || target->unitType == UNIT_MONSTER)
        {
            if (path->targetOffset)
                PathOffsetTargetByFacing(path);
        }
        else if (target->unitType == UNIT_OBJECT || target->unitType == UNIT_ITEM)
        {
            r.reach = 2;
        }
        if (target->unitType == UNIT_OBJECT)
        {
            const ObjectsRecord* row = DataTblsGetObjectRecord(static_cast<std::int32_t>(target->classId));
            if (row && row->nIsDoor)
            {
                // A door is approached on the side the unit stands on, two subtiles before it.
                // With the door at y 50, a start at y 45 aims for 48, and a start at 50 or beyond
                // for 52.
                if (row->nOrientation == 1)
                    path->targetY = static_cast<std::uint16_t>(r.startY < path->targetY ? path->targetY - 2
                                                                                        : path->targetY + 2);
                else
                    path->targetX = static_cast<std::uint16_t>(r.startX < path->targetX ? path->targetX - 2
                                                                                        : path->targetX + 2);
            }
        }
    }
    r.targetX = path->targetX;
    r.targetY = path->targetY;
    const std::int32_t dx = r.targetX - r.startX, dy = r.targetY - r.startY;
    if ((r.targetX == 0 && r.targetY == 0) || (dx == 0 && dy == 0) || std::abs(dx) > 100 || std::abs(dy) > 100)
    {
        Fail(path);
        return 0;
    }
    r.startRoom = path->room;
    r.targetRoom = RoomFindForSubtile(path->room, r.targetX, r.targetY);
    if (!r.startRoom || !r.targetRoom)
    {
        Fail(path);
        return 0;
    }
    if (unit->unitType == UNIT_MONSTER && !allowTown)
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
        const bool townFolk =
            (row && (row->dwFlags & (MONSTATS_FLAG_NPC | MONSTATS_FLAG_INTOWN))) || (unit->flags & 0x80000000u);
        const RoomHooks& hooks = RoomGetHooks();
        if (!townFolk && hooks.isTownRoom && hooks.isTownRoom(r.targetRoom))
        {
            Fail(path);
            return 0;
        }
    }
    r.maxSteps = path->baseStepLimit;
    r.searchCostLimit = path->searchCostLimit;
    r.type = path->type;
    r.size = path->size;
    r.pattern = path->pattern;
    r.blockMask = path->blockMask;
    r.path = path;

    // Lifted so that the tests in the methods don't hit the unit itself or, with the flag, its
    // target. There must be no return between here and the two restoring calls, or the units would
    // stay out of the collision map.
    const int ownLifted = PathRemoveUnitCollision(unit, 0);
    int targetLifted = 0;
    if ((path->flags & PATHFLAG_LIFT_TARGET) && target && UnitsGetSizeX(target) != 0)
        targetLifted = PathRemoveUnitCollision(target, 0);

    bool run = true;
    if (path->flags & PATHFLAG_FREE_TARGET)
    {
        MX_CHECK(!(path->flags & PATHFLAG_MISSILE));
        if (!Free(r, r.targetX, r.targetY))
            run = FindFreeTarget(&r);
        // Short clicks of a player become moves of up to 5 subtiles along the same line.
        if (run && unit->unitType == UNIT_PLAYER)
            PathExtendShortMove(&r);
    }
    // Stored now so that the goal is set even when no method runs, and again afterwards because
    // methods such as PathMethodMoveAway shift the target.
    path->goalX = r.targetX;
    path->goalY = r.targetY;
    path->pointIndex = path->pointCount = 0;
    std::int32_t count = 0;
    if (run && g_methods[path->type])
    {
        const std::uint16_t sx = r.startX, sy = r.startY;
        count = g_methods[path->type](&r);
        MX_CHECK(r.startX == sx && r.startY == sy);
        path->goalX = r.targetX;
        path->goalY = r.targetY;
    }
    path->pointCount = std::min(count, PATH_MAX_POINTS);
    if (targetLifted)
        PathAddUnitCollision(target);
    if (ownLifted)
        PathAddUnitCollision(unit);
    if (path->pointCount == 0)
    {
        Fail(path);
        return 0;
    }
    PathAimAtPoint(path, 1, 1);
    // Once the index has reached the count after aiming, nothing is left to walk and the path
    // counts as failed.
    if (path->pointIndex < path->pointCount)
    {
        PathCheckPointsInRoom(path);
        path->recomputeCounter = 0;
        path->lastTargetX = r.targetX;
        path->lastTargetY = r.targetY;
        // Without a target unit the stored target becomes the last point, the place the path
        // really leads to. Client paths and paths to a unit keep theirs.
        if (!(path->flags & PATHFLAG_CLIENT) && !target)
        {
            path->targetX = path->points[path->pointCount - 1].x;
            path->targetY = path->points[path->pointCount - 1].y;
        }
        path->flags |= PATHFLAG_ACTIVE;
        return path->pointCount;
    }
    Fail(path);
    return 0;
}
