// Fuzz target: any bytes as one or two rooms of walls, a footprint pattern and block mask,
// a start and a target (which may lie far off or outside every room) and a path type. The
// searches, the walks, whole path computations with movement, and line traces run over
// them; nothing may crash, and no search may write more than 77 points or lead through a
// blocked subtile.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../model/room_fixture.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/line_trace.h"
#include "model/paths/path_move.h"
#include "model/paths/path_search.h"
#include "model/paths/path_types.h"
#include "model/units/unit_position.h"
#include "model/paths/walk_paths.h"

namespace
{
struct Bytes
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint8_t next() { return at < size ? data[at++] : 0; }
    std::int32_t range(std::int32_t lo, std::int32_t hi) { return lo + next() % (hi - lo + 1); }
};

// Search results join their turning points by straight or diagonal runs of free subtiles;
// walks aim straight at their points, so only their count is checked.
void CheckPoints(const PathRequest& r, std::int32_t n, bool runs = true)
{
    if (n < 0 || n > PATH_MAX_POINTS)
        std::abort();
    if (!runs)
        return;
    std::int32_t x = r.startX, y = r.startY;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const PathPoint p = r.path->points[i];
        const std::int32_t dx = p.x - x, dy = p.y - y;
        if (dx && dy && std::abs(dx) != std::abs(dy))
            std::abort(); // turning points join straight or diagonal runs
        while (x != p.x || y != p.y)
        {
            x += (p.x > x) - (p.x < x);
            y += (p.y > y) - (p.y < y);
            if (CollisnTestPattern(r.startRoom, x, y, r.pattern, r.blockMask))
                std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in{data, size};
    TestRooms rooms;
    const std::int32_t w = in.range(4, 40), h = in.range(4, 40);
    DungeonRoom* room = rooms.add(10, 10, w, h);
    if (in.next() & 1)
        rooms.add(10 + w, 10, in.range(1, 30), h);
    const std::int32_t walls = in.next();
    for (std::int32_t i = 0; i < walls; ++i)
        CollisnSetMaskAt(room, in.range(0, 90), in.range(0, 60), 1u << (in.next() % 16));
    const std::int32_t pattern = in.range(0, 6);
    const std::uint32_t block =
        static_cast<std::uint32_t>(in.next()) | (static_cast<std::uint32_t>(in.next()) << 8);

    DynamicPath path{};
    path.velocity = 2048;
    PathRequest r{};
    r.startX = static_cast<std::uint16_t>(in.range(0, 80));
    r.startY = static_cast<std::uint16_t>(in.range(0, 80));
    r.targetX = static_cast<std::uint16_t>((in.next() & 0x80) ? in.next() * 257 : in.range(0, 80));
    r.targetY = static_cast<std::uint16_t>(in.range(0, 80));
    r.startRoom = room;
    r.targetRoom = RoomFindForSubtile(room, r.targetX, r.targetY);
    r.reach = static_cast<std::uint8_t>(in.range(1, 2));
    r.maxSteps = in.range(0, 77);
    r.searchCostLimit = in.next();
    r.type = (in.next() & 1) ? 16 : 0;
    r.pattern = pattern;
    r.blockMask = block;
    r.path = &path;
    Unit owner{};
    owner.unitType = UNIT_MONSTER;
    path.unit = &owner;

    CheckPoints(r, PathSearchIDAStar(&r));
    CheckPoints(r, PathSearchAStar(&r));
    if (r.targetX && r.targetY)
        CheckPoints(r, PathMethodWalk(&r), false);

    CollisnPoint s{r.startX, r.startY}, e{r.targetX, r.targetY};
    CollisnTraceLine(room, &s, &e, block);
    CollisnPoint spot{r.targetX, r.targetY};
    CollisnFindFreeSpotInRadius(room, &spot, in.range(0, 4), block, in.next() & 1, in.range(0, 20));

    // A whole computation and walk of a unit placed at the start.
    if (DungeonRoom* home = RoomFindForSubtile(room, r.startX, r.startY))
    {
        static constexpr std::uint32_t TYPES[] = {UNIT_PLAYER, UNIT_MONSTER, UNIT_MISSILE};
        Unit* unit = UnitsAlloc(0, TYPES[in.next() % 3]);
        unit->mode = 1;
        DynamicPath* walker = PathAlloc(0, home, r.startX, r.startY, unit, in.next() & 1);
        static constexpr std::int32_t PATH_TYPES[] = {0, 1, 3, 5, 6, 9, 11, 12, 13, 15, 16};
        if (unit->unitType != UNIT_MISSILE)
            PathSetType(walker, PATH_TYPES[in.next() % 11]);
        walker->blockMask = block;
        if (in.next() & 1)
            walker->flags |= PATHFLAG_FREE_TARGET;
        PathSetStepBudget(walker, in.next());
        walker->velocity = in.range(0, 64) * 256;
        PathSetTarget(walker, r.targetX, r.targetY);
        if (PathCompute(walker, unit, in.next() & 1) > PATH_MAX_POINTS)
            std::abort();
        for (int frame = 0; frame < 200 && PathMoveUnit(unit, in.range(0, 4096)); ++frame)
        {
        }
        if (walker->room)
            UnitsRemoveFromRoom(unit);
        PathFree(0, walker);
        unit->position = nullptr;
        UnitsFree(unit);
    }
    return 0;
}
