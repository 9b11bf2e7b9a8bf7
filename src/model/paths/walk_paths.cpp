// Walk path methods.
#include "model/paths/walk_paths.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_search.h"
#include "model/paths/path_types.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/fatal.h"

namespace
{
// Symmetric, and well below the formula used for longer distances. A reach of 1 therefore already
// holds at three subtiles straight or two diagonal, both 1, but not at four straight, which is 3.
constexpr std::uint8_t APPROX[8][8] = {
    {0, 0, 0, 1, 3, 5, 7, 9},  {0, 0, 1, 2, 3, 5, 7, 9},  {0, 1, 1, 3, 4, 6, 8, 9},   {1, 2, 3, 3, 5, 6, 8, 9},
    {3, 3, 4, 5, 6, 7, 8, 10}, {5, 5, 6, 6, 7, 8, 9, 10}, {7, 7, 8, 8, 8, 9, 11, 11}, {9, 9, 9, 9, 10, 10, 11, 12},
};

bool Blocked(const PathRequest& r, std::int32_t x, std::int32_t y)
{
    return CollisnTestPattern(r.startRoom, x, y, r.pattern, r.blockMask) != 0;
}

// Appends a point; false when the path is full.
bool Record(PathRequest* r, std::int32_t* count, std::int32_t x, std::int32_t y)
{
    if (*count >= PATH_MAX_POINTS)
        return false;
    r->path->points[(*count)++] = {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
    return true;
}

// The greedy walk from (x, y): prefers the direction of the target, stops on the target,
// on a reversal, when boxed in or after the step allowance. Turns are recorded (the first
// one too when recordFirstTurn), and the final subtile when it is not the last point.
void GreedyWalk(PathRequest* r, std::int32_t* count, std::int32_t x, std::int32_t y, std::int32_t rotation,
                bool recordFirstTurn)
{
    std::int32_t previous = PATH_NO_DIRECTION;
    std::int32_t steps = 0;
    const std::int32_t limit = std::max<std::int32_t>(r->maxSteps, 0);
    while (steps < limit && !(x == r->targetX && y == r->targetY))
    {
        // The direction is taken anew at each subtile. Rotation turns all three candidates by
        // eighths, and the mask wraps negative sums: (0 - 4) & 7 is 4, west when the row says
        // east.
        const std::int32_t* row = PathGetDirectionRow(PathGetDirectionClass(x, y, r->targetX, r->targetY));
        std::int32_t chosen = PATH_NO_DIRECTION;
        for (int i = 0; i < 3 && chosen == PATH_NO_DIRECTION; ++i)
        {
            const std::int32_t d = (row[i] + rotation) & 7;
            if (!Blocked(*r, x + PATH_DIR_DX[d], y + PATH_DIR_DY[d]))
                chosen = d;
        }
        if (chosen == PATH_NO_DIRECTION)
            break;
        // A step straight back would return to the subtile just left, and the walk could pace to
        // and fro until its steps run out.
        if (previous != PATH_NO_DIRECTION && chosen == ((previous + 4) & 7))
            break;
        // The step is taken further down, so x, y is still the corner itself. Without
        // recordFirstTurn the first step records nothing, as that subtile is the start or already
        // stored by the caller.
        const bool turn = previous == PATH_NO_DIRECTION ? recordFirstTurn : chosen != previous;
        if (turn && !(x == r->startX && y == r->startY && !recordFirstTurn))
            if (!Record(r, count, x, y))
                return;
        previous = chosen;
        x += PATH_DIR_DX[chosen];
        y += PATH_DIR_DY[chosen];
        ++steps;
    }
    const bool endsThere = *count > 0 && r->path->points[*count - 1].x == x && r->path->points[*count - 1].y == y;
    if (steps > 0 && !endsThere)
        Record(r, count, x, y);
}

void DropSamePointAsStart(PathRequest* r, std::int32_t* count)
{
    // A recorded start adds nothing to walk; movement skips it anyway, keep the list lean.
    if (*count > 0 && r->path->points[0].x == r->startX && r->path->points[0].y == r->startY)
    {
        std::copy(r->path->points + 1, r->path->points + *count, r->path->points);
        --*count;
    }
}
} // namespace

// A scale to compare with reach, not a true length. The value jumps from 9 at (7, 0), taken from
// the table, to 16 at (8, 0), taken from the formula.
std::int32_t PathApproxDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    const std::int32_t ax = std::abs(x2 - x1), ay = std::abs(y2 - y1);
    if (ax > 7 || ay > 7)
        return ax > ay ? ay + 2 * ax : ax + 2 * ay;
    return APPROX[ay][ax];
}

// Returns 1 with point untouched when the end is reached, or 0 with point moved to the last
// subtile before the block, which may be the start. The start itself is not tested, and equal
// start and end give 1.
int PathWalkLine(const PathRequest& r, PathCell* point, PathCell start)
{
    const std::int32_t ex = point->x, ey = point->y;
    std::int32_t dx = ex - start.x, dy = ey - start.y;
    const std::int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const std::int32_t a = std::abs(dx) + 1, b = std::abs(dy) + 1;
    std::int32_t x = start.x, y = start.y;
    // Axis and exact diagonal lines need no error term. A diagonal tests just the subtiles it
    // lands on, not the two beside each step.
    if (a == b || dx == 0 || dy == 0)
    {
        const std::int32_t stepX = dx ? sx : 0, stepY = dy ? sy : 0;
        while (x != ex || y != ey)
        {
            if (Blocked(r, x + stepX, y + stepY))
            {
                *point = {x, y};
                return 0;
            }
            x += stepX, y += stepY;
        }
        return 1;
    }
    // Major axis walk with the minor step taken when the error reaches the major count.
    const bool xMajor = b < a;
    std::int32_t* major = xMajor ? &x : &y;
    std::int32_t* minor = xMajor ? &y : &x;
    const std::int32_t majorEnd = xMajor ? ex : ey;
    const std::int32_t majorStep = xMajor ? sx : sy, minorStep = xMajor ? sy : sx;
    const std::int32_t majorCount = xMajor ? a : b, minorCount = xMajor ? b : a;
    // The counts include both ends. From (0, 0) to (4, 2) they are 5 and 3: the error starts at 3
    // and becomes 6 at x 1, so y goes to 1 and 1 remains.
    std::int32_t error = minorCount;
    for (;;)
    {
        if (*major == majorEnd)
            return 1;
        const PathCell before{x, y};
        *major += majorStep;
        if (Blocked(r, x, y))
        {
            *point = before;
            return 0;
        }
        error += minorCount;
        if (error >= majorCount)
        {
            *minor += minorStep;
            error -= majorCount;
            // With a remainder, the subtile after the minor step is tested as well as the one
            // before it. At exactly 0 it is left out. The last major step ends on 0 too, with the
            // minor axis one past the end: the line to (4, 2) finishes on the untested (4, 3).
            if (error >= 1 && Blocked(r, x, y))
            {
                *point = before;
                return 0;
            }
        }
    }
}

// Needs both target coordinates nonzero and a path type other than 4. Velocity 0 counts as blocked
// at the start, so callers see no progress on the line.
int PathTraceStraight(const PathRequest& r, PathCell* point)
{
    MX_CHECK(point->x != 0 && point->y != 0);
    const DynamicPath* path = r.path;
    MX_CHECK(path && path->type != 4);
    if (path->unit)
        MX_CHECK(path->unit->unitType == UNIT_PLAYER || path->unit->unitType == UNIT_MONSTER);
    if (path->velocity == 0)
    {
        *point = {r.startX, r.startY};
        return 0;
    }
    return PathWalkLine(r, point, {r.startX, r.startY});
}

// Tries the straight line first and, where it stops out of reach, carries on from there with the
// greedy walk. maxSteps limits just that second part. A path with a rotation skips the line and
// walks rotated from the start.
std::int32_t PathMethodWalk(PathRequest* r)
{
    if (r->path->rotation != 0)
    {
        // PathWalkRotated appends behind pointCount, so old points must be dropped first.
        r->path->pointCount = 0;
        return PathWalkRotated(r);
    }
    std::int32_t count = 0;
    r->path->pointIndex = 0;
    PathCell p{r->targetX, r->targetY};
    if (p.x == 0 || p.y == 0)
        return 0;
    if (PathTraceStraight(*r, &p))
    {
        Record(r, &count, p.x, p.y);
        return count;
    }
    // A line that stops within reach is good enough. If it stopped on the start, that point is
    // dropped and the result is 0.
    if (PathApproxDistance(p.x, p.y, r->targetX, r->targetY) <= r->reach)
    {
        Record(r, &count, p.x, p.y);
        DropSamePointAsStart(r, &count);
        return count;
    }
    if (!(p.x == r->startX && p.y == r->startY))
        Record(r, &count, p.x, p.y);
    GreedyWalk(r, &count, p.x, p.y, 0, false);
    return count;
}

// The index is reset here because the rotated branch of PathMethodWalk leaves it alone.
std::int32_t PathMethodWalkFromStart(PathRequest* r)
{
    r->path->pointIndex = 0;
    return PathMethodWalk(r);
}

// Begins at the request's start on each call but appends behind the points already counted in the
// path, and stores the new count there, which lets PathMethodFlee chain its calls.
std::int32_t PathWalkRotated(PathRequest* r)
{
    std::int32_t count = r->path->pointCount;
    GreedyWalk(r, &count, r->startX, r->startY, r->path->rotation, true);
    r->path->pointCount = count;
    return count;
}

// Walks with directions turned by half a turn, then by a quarter to one side, or to the other if
// that added no point. For a row that says east, -4 gives west, -2 north and 2 south. Rotation
// stays at -4 afterwards, so a later PathMethodWalk on this path takes its rotated branch.
std::int32_t PathMethodFlee(PathRequest* r)
{
    DynamicPath* path = r->path;
    path->pointCount = 0;
    path->rotation = -4;
    std::int32_t total = PathWalkRotated(r);
    if (total == 0)
        return 0;
    path->rotation = -2;
    std::int32_t more = PathWalkRotated(r);
    if (more == total)
    {
        path->rotation = 2;
        more = PathWalkRotated(r);
    }
    path->rotation = -4;
    path->pointCount = 0; // the caller stores the count it is given
    return more;
}

// Keeps the walk when its last point is within reach and isn't the start. Otherwise the best-first
// search runs, up to 18 subtiles away: (12, 13) with 313 is searched, while (18, 1) with 325
// exceeds 324 and keeps the walk's result.
std::int32_t PathMethodPlayer(PathRequest* r)
{
    const std::int32_t n = PathMethodWalk(r);
    if (n > 0)
    {
        const PathPoint last = r->path->points[n - 1];
        if (PathApproxDistance(last.x, last.y, r->targetX, r->targetY) <= r->reach &&
            !(last.x == r->startX && last.y == r->startY))
            return n;
    }
    const std::int32_t dx = r->targetX - r->startX, dy = r->targetY - r->startY;
    if (dx * dx + dy * dy > 324)
        return n;
    const std::int32_t m = PathSearchAStar(r);
    if (m > 0)
        return m;
    if (n == 0)
        return 0;
    // Search and walk share the points array, so the walk is run again to make the points match
    // the count returned.
    return PathMethodWalk(r);
}

std::int32_t PathMethodStraightTarget(PathRequest* r)
{
    PathCell p{r->targetX, r->targetY};
    if (p.x == 0 || p.y == 0)
        return 0;
    // The result can be ignored: p is now either the target or the last subtile before the block,
    // and both serve as the end point.
    PathTraceStraight(*r, &p);
    if (p.x == r->startX && p.y == r->startY)
        return 0;
    r->path->points[0] = {static_cast<std::uint16_t>(p.x), static_cast<std::uint16_t>(p.y)};
    return 1;
}

// Gives one point in each case, if need be the start itself, where PathMethodStraightTarget would
// return 0.
std::int32_t PathMethodStraightAlways(PathRequest* r)
{
    PathCell p{r->targetX, r->targetY};
    if (p.x != 0 && p.y != 0)
        PathTraceStraight(*r, &p);
    else
        p = {r->startX, r->startY};
    r->path->points[0] = {static_cast<std::uint16_t>(p.x), static_cast<std::uint16_t>(p.y)};
    return 1;
}

// With a target unit the path leads straight away from it. The longer offset is scaled to radius
// and the other in proportion, rounded towards zero: at (10, 10) with the target at (7, 9) and
// stepLimit 8, radius is 5 and p is (15, 11). On the same subtile there is no direction to take
// and the result is 0.
std::int32_t PathMethodMoveAway(PathRequest* r)
{
    DynamicPath* path = r->path;
    PathCell p{r->targetX, r->targetY};
    if (path->targetUnit)
    {
        const std::int32_t radius = path->stepLimit / 2 + 1;
        const std::int32_t dx = r->startX - UnitsGetX(path->targetUnit),
                           dy = r->startY - UnitsGetY(path->targetUnit);
        const std::int32_t m = std::max(std::abs(dx), std::abs(dy));
        p = {r->startX, r->startY};
        if (m != 0)
            p = {r->startX + dx * radius / m, r->startY + dy * radius / m};
    }
    PathWalkLine(*r, &p, {r->startX, r->startY});
    // The shortened end replaces the target in path and request, so the goal that PathCompute
    // stores matches what is walked.
    PathSetTarget(path, p.x, p.y);
    r->targetX = static_cast<std::uint16_t>(p.x);
    r->targetY = static_cast<std::uint16_t>(p.y);
    if (p.x == r->startX && p.y == r->startY)
        return 0;
    path->points[0] = {static_cast<std::uint16_t>(p.x), static_cast<std::uint16_t>(p.y)};
    return 1;
}

namespace
{
// The wall-following tracers number their directions from north, clockwise.
constexpr std::int32_t WF_DX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr std::int32_t WF_DY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Row 0 keeps the obstacle on the left: after a step it tries the left side first, and when
// blocked it turns clockwise by the table below. Row 1 mirrors it. All entries are even, so a
// diagonal can come just from a tracer's first direction.
constexpr std::int32_t WF_AFTER[2][8] = {{6, 6, 0, 0, 2, 2, 4, 4}, {2, 2, 4, 4, 6, 6, 0, 0}};
constexpr std::int32_t WF_BLOCKED[2][8] = {{2, 2, 4, 4, 6, 6, 0, 0}, {6, 0, 0, 2, 2, 4, 4, 6}};

bool Same(PathCell a, PathCell b) { return a.x == b.x && a.y == b.y; }

// Expects neighbouring subtiles; anything else, equal ones included, comes out as 0.
std::int32_t WfDirection(PathCell from, PathCell to)
{
    for (std::int32_t d = 0; d < 8; ++d)
        if (from.x + WF_DX[d] == to.x && from.y + WF_DY[d] == to.y)
            return d;
    return 0;
}

// One walker round the obstacle. Its cells leave out the subtile it set off from, and direction is
// the next one to try.
struct Tracer
{
    PathCell at;
    std::int32_t direction;
    std::vector<PathCell> cells;
    bool done = false;
    std::int32_t met = -1; // the other tracer's cell count when this one stepped onto it
};

std::int64_t Dist2(PathCell a, std::int32_t x, std::int32_t y)
{
    const std::int64_t dx = a.x - x, dy = a.y - y;
    return dx * dx + dy * dy;
}

enum class Detour
{
    Going,
    Rejoined,
    Failed
};

// Two tracers walk round the obstacle at line[i] from the cell before it, one on each hand,
// until one finds its way back onto the line. Returns the cells now standing in for the
// line from i (0: the line ends at i).
std::int32_t WallFollowDetour(const PathRequest& r, std::vector<PathCell>& line, std::int32_t i, PathCell prev,
                              std::int32_t budget, std::int32_t lineDirection)
{
    const std::int32_t d = WfDirection(prev, line[static_cast<std::size_t>(i)]);
    Tracer tracers[2] = {{prev, (d + 1) & 7, {}}, {prev, (d + 7) & 7, {}}};
    std::int32_t result = 0;
    auto move = [&](int which) -> Detour
    {
        Tracer& t = tracers[which];
        Tracer& other = tracers[1 - which];
        PathCell next{};
        int tries = 0;
        for (; tries < 4; ++tries)
        {
            next = {t.at.x + WF_DX[t.direction], t.at.y + WF_DY[t.direction]};
            if (!Blocked(r, next.x, next.y))
                break;
            t.direction = WF_BLOCKED[which][t.direction];
        }
        if (tries == 4)
        {
            t.done = true;
            return Detour::Going;
        }
        static constexpr std::int32_t ALONG_X[4] = {0, 1, 0, -1}, ALONG_Y[4] = {-1, 0, 1, 0};
        // k is how far next lies ahead of prev along the line's main axis. Each line cell from i
        // on advances that axis by one, so line[i + k - 1] is the only one that can equal next and
        // no scan is needed.
        const std::int32_t k =
            (next.x - prev.x) * ALONG_X[lineDirection] + (next.y - prev.y) * ALONG_Y[lineDirection];
        const std::int32_t count = static_cast<std::int32_t>(line.size());
        if (k > 0 && i + k - 1 < count && Same(line[static_cast<std::size_t>(i + k - 1)], next))
        {
            if (static_cast<std::int32_t>(t.cells.size()) >= budget)
                return Detour::Failed;
            t.cells.push_back(next);
            // The k line cells up to the meeting point make way for the tracer's cells, which end
            // on that same point. With i 3, k 4 and 6 cells, old line[3] to line[6] go and the
            // caller continues at 9, the former line[7].
            line.erase(line.begin() + i, line.begin() + i + k);
            line.insert(line.begin() + i, t.cells.begin(), t.cells.end());
            result = static_cast<std::int32_t>(t.cells.size());
            return Detour::Rejoined;
        }
        if (t.met >= 0)
        {
            // After stepping onto the other tracer, this one moves again at once. If it lands
            // where the other stood one step earlier, it is following that trail backwards, and
            // the two have met round the obstacle without finding the line.
            if (t.met >= 2 && Same(next, other.cells[static_cast<std::size_t>(t.met - 2)]))
                return Detour::Failed;
            t.met = -1;
        }
        if (other.cells.size() > 1 && Same(next, other.at))
            t.met = static_cast<std::int32_t>(other.cells.size());
        t.cells.push_back(next);
        t.at = next;
        t.direction = WF_AFTER[which][t.direction];
        // Line and detour together are held below the budget: with budget 37 and 10 line cells,
        // the tracer ends at 26 cells.
        if (budget - 1 - count <= static_cast<std::int32_t>(t.cells.size()))
            t.done = true;
        return Detour::Going;
    };
    int which = 0;
    // Each move adds a cell and the budget ends a tracer, so this ends; the cap is a guard.
    for (int moves = 0; moves < 4 * PATH_MAX_POINTS + 16; ++moves)
    {
        const Detour state = move(which);
        if (state == Detour::Rejoined)
            return result;
        if (state == Detour::Failed)
            return 0;
        if (tracers[0].done || tracers[1].done)
            break;
        if (tracers[which].met < 0)
            which = 1 - which;
    }
    // No tracer came back to the line. With a budget of up to 80, the one that ended nearer the
    // target becomes the end of the path, provided it isn't farther from the target than the start
    // is.
    if (budget > 80)
        return 0;
    const Tracer& one = tracers[0];
    const Tracer& two = tracers[1];
    const Tracer* chosen = nullptr;
    if (!one.cells.empty() && (two.cells.empty() || Dist2(one.cells.back(), r.targetX, r.targetY) <
                                                        Dist2(two.cells.back(), r.targetX, r.targetY)))
        chosen = &one;
    else if (!two.cells.empty())
        chosen = &two;
    if (!chosen ||
        Dist2({r.startX, r.startY}, r.targetX, r.targetY) < Dist2(chosen->cells.back(), r.targetX, r.targetY))
        return 0;
    line.resize(static_cast<std::size_t>(i));
    line.insert(line.end(), chosen->cells.begin(), chosen->cells.end());
    return static_cast<std::int32_t>(chosen->cells.size());
}

// Needs at least one cell. A path too long for the point array gives 0 and not a shortened path.
std::int32_t CompressCells(PathRequest* r, const std::vector<PathCell>& cells)
{
    std::int32_t count = 0;
    if (cells.size() == 1)
    {
        Record(r, &count, cells[0].x, cells[0].y);
        return count;
    }
    constexpr std::int32_t NOTHING = 1000;
    std::int32_t prevX = cells[0].x - r->startX, prevY = cells[0].y - r->startY, run = 0;
    for (std::size_t j = 1; j < cells.size(); ++j)
    {
        const std::int32_t sx = cells[j].x - cells[j - 1].x, sy = cells[j].y - cells[j - 1].y;
        if (sx == prevX && sy == prevY)
            ++run;
        else if (run > 0 || sx == prevX || sy == prevY)
        {
            if (!Record(r, &count, cells[j - 1].x, cells[j - 1].y))
                return 0;
            run = 0;
            prevX = sx, prevY = sy;
        }
        else
        {
            // Two single steps that differ on both axes, such as east then south, are merged by
            // leaving out their corner. The impossible prevX makes the next step record its point:
            // from (0, 0), cells (1, 0), (1, 1), (2, 1), (2, 2) become (1, 1) and (2, 2).
            prevX = NOTHING;
            prevY = sy;
            run = 1;
        }
    }
    if (!Record(r, &count, cells.back().x, cells.back().y))
        return 0;
    return count;
}
} // namespace

// Draws a line of cells to the target, replaces blocked stretches with detours and compresses the
// result. Where a detour fails, the line is cut before the block. Lines of one or two cells,
// whether drawn so or left by a cut, give 0.
std::int32_t PathMethodWallFollow(PathRequest* r)
{
    const DynamicPath* path = r->path;
    std::int32_t limit = path->baseStepLimit;
    if (path->targetUnit && limit < 40)
        limit = 40;
    const std::int32_t dx = r->targetX - r->startX, dy = r->targetY - r->startY;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const std::int32_t major = xMajor ? std::abs(dx) : std::abs(dy), minor = xMajor ? std::abs(dy) : std::abs(dx);
    if (major == 0 || major > limit - 1)
        return 0;
    const std::int32_t sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1, sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int32_t lineDirection = xMajor ? (sMajor > 0 ? 1 : 3) : (sMajor > 0 ? 2 : 0);
    std::vector<PathCell> line;
    line.reserve(static_cast<std::size_t>(limit) + 8);
    std::int32_t x = r->startX, y = r->startY, error = 0;
    for (std::int32_t k = 0; k < major; ++k)
    {
        (xMajor ? x : y) += sMajor;
        // With offsets 5 and 2 the error reaches 5 at the third and fifth cells; the minor axis
        // steps there and the line ends on the target.
        error += minor;
        if (error >= major)
        {
            (xMajor ? y : x) += sMinor;
            error -= major;
        }
        line.push_back({x, y});
    }
    if (line.size() <= 2)
        return 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(line.size());)
    {
        const PathCell cell = line[static_cast<std::size_t>(i)];
        if (!Blocked(*r, cell.x, cell.y))
        {
            ++i;
            continue;
        }
        const PathCell prev = i == 0 ? PathCell{r->startX, r->startY} : line[static_cast<std::size_t>(i - 1)];
        // The budget shrinks with the cells already used. The detour edits line in place, so the
        // loop must read its size anew and go on behind the inserted cells.
        const std::int32_t took = WallFollowDetour(*r, line, i, prev, limit - i, lineDirection);
        if (took == 0)
        {
            line.resize(static_cast<std::size_t>(i));
            break;
        }
        i += took;
    }
    if (line.size() <= 2)
        return 0;
    return CompressCells(r, line);
}
