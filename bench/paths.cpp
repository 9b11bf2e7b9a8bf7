// Path searches and path movement on hand-made rooms. The deepening search runs random
// walls towards a walled-in target, so every pass fails and the search spends thousands of
// expansions (counted: time per expansion x 10,000 gives the figure for 10,000); the movement
// case advances 1,000 walking units one frame each. Reference beside the search: a plain
// breadth-first search over the same walls (a flat array), per visited cell.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_move.h"
#include "model/paths/path_search.h"
#include "model/paths/path_types.h"
#include "model/room_hooks.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "tables/seed.h"

namespace
{
// Times a deepening path search, a plain breadth-first search and unit movement. BenchRoom stands
// behind an opaque DungeonRoom handle: Install points the room hooks at its fields, and MakeRoom
// then sizes it and allocates its collision map. Walls yields one layout for both searches, stored
// as mask bits in the map for one and read as a flat array by the other. Cases that use a room
// free its map first and clear the hooks last.
struct BenchRoom
{
    std::int32_t coords[8];
    CollisionMap* map = nullptr;
    Unit* units = nullptr;
    Unit* updated = nullptr;
};

// Valid just for handles that MakeRoom returned, since the cast turns the same address back into
// its BenchRoom.
BenchRoom* As(DungeonRoom* r) { return reinterpret_cast<BenchRoom*>(r); }

void Install()
{
    RoomHooks hooks{};
    hooks.getMap = [](DungeonRoom* r) { return As(r)->map; };
    hooks.setMap = [](DungeonRoom* r, CollisionMap* m) { As(r)->map = m; };
    hooks.getCoords = [](DungeonRoom* r, std::int32_t c[8])
    {
        for (int i = 0; i < 8; ++i)
            c[i] = As(r)->coords[i];
    };
    // A null list and a count of 0 make the room stand alone, so a path has no neighbour to cross
    // into.
    hooks.getNearRooms = [](DungeonRoom*, DungeonRoom* const** out)
    {
        *out = nullptr;
        return 0;
    };
    // Hands out the address of the head field itself, so a BenchRoom must outlive the units linked
    // into it.
    hooks.unitListHead = [](DungeonRoom* r) { return &As(r)->units; };
    hooks.updatedListHead = [](DungeonRoom* r) { return &As(r)->updated; };
    RoomSetHooks(&hooks);
}

DungeonRoom* MakeRoom(BenchRoom* room, std::int32_t w, std::int32_t h)
{
    // Origin and size, then the same rectangle in units five times larger: 180 gives 36 and 400
    // gives 80. A size that is not a multiple of 5 would be rounded down.
    const std::int32_t c[8] = {0, 0, w, h, 0, 0, w / 5, h / 5};
    // Filled before the allocation, which receives nothing but the handle and so can learn the
    // size only from these fields.
    for (int i = 0; i < 8; ++i)
        room->coords[i] = c[i];
    auto* handle = reinterpret_cast<DungeonRoom*>(room);
    CollisnAllocRoomMap(0, handle);
    return handle;
}

// Random walls that leave the target unreachable behind a closed ring, so the search
// spends its whole allowance of expansions.
constexpr int kW = 180, kH = 180;
std::vector<char> Walls()
{
    std::vector<char> walls(kW * kH, 0);
    Seed seed;
    // The fixed seed gives both searches the same walls on every run, which keeps their figures
    // comparable.
    SeedInitLow(&seed, 1234);
    // A draw below 20 out of 100 makes a wall, so about one cell in five is blocked.
    for (char& c : walls)
        c = SeedRandom(&seed, 100) < 20;
    // Four sides at rows and columns 140 and 160, corners included, so neither a straight nor a
    // diagonal step gets through.
    for (int i = 140; i <= 160; ++i)
        walls[140 * kW + i] = walls[160 * kW + i] = walls[i * kW + 140] = walls[i * kW + 160] = 1;
    // Start and target are cleared last, because the random fill may have put a wall on either.
    walls[100 * kW + 100] = 0;
    walls[150 * kW + 150] = 0;
    return walls;
}

void BM_DeepeningSearch10kExpansions(benchmark::State& state)
{
    Install();
    BenchRoom br;
    DungeonRoom* room = MakeRoom(&br, kW, kH);
    const std::vector<char> walls = Walls();
    // Index 18100 becomes x 100, y 100. The bit set here must also be in blockMask below, or the
    // search would not be stopped by these walls.
    for (int i = 0; i < kW * kH; ++i)
        if (walls[i])
            CollisnSetMaskAt(room, i % kW, i / kW, 0x01);
    DynamicPath path{};
    PathRequest r{};
    r.startX = 100, r.startY = 100, r.targetX = 150, r.targetY = 150;
    r.startRoom = r.targetRoom = room;
    r.reach = 1;
    r.type = 0;
    r.searchCostLimit = 255;
    r.pattern = 0;
    r.blockMask = 0x01;
    r.path = &path;
    std::int64_t expansions = 0, runs = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(PathSearchIDAStar(&r));
        // Read after each search, before the next one replaces the figure.
        expansions += PathSearchLastExpansions();
        ++runs;
    }
    const double per = runs ? static_cast<double>(expansions) / static_cast<double>(runs) : 0;
    state.counters["expansions"] = per;
    // The map goes while the hooks are still in place, as they are the way from the handle to the
    // map.
    CollisnFreeRoomMap(0, room);
    RoomSetHooks(nullptr);
}
BENCHMARK(BM_DeepeningSearch10kExpansions)->Unit(benchmark::kMicrosecond);

void BM_PlainBfsReference(benchmark::State& state)
{
    const std::vector<char> walls = Walls();
    // A cell is marked seen when it is pushed, so it enters at most once and one slot per cell is
    // enough without wrapping.
    std::vector<int> queue(kW * kH);
    std::vector<char> seen(kW * kH);
    std::int64_t visited = 0;
    for (auto _ : state)
    {
        // Clearing is part of the timed work, as each pass starts afresh.
        std::fill(seen.begin(), seen.end(), 0);
        int head = 0, tail = 0;
        queue[tail++] = 100 * kW + 100;
        seen[100 * kW + 100] = 1;
        while (head < tail)
        {
            const int at = queue[head++];
            const int x = at % kW, y = at / kW;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    // Must come before the index is formed: x = -1 would otherwise land on the
                    // last cell of the row above.
                    if (nx < 0 || ny < 0 || nx >= kW || ny >= kH)
                        continue;
                    const int n = ny * kW + nx;
                    if (!seen[n] && !walls[n])
                    {
                        seen[n] = 1;
                        queue[tail++] = n;
                    }
                }
        }
        // The tail equals the number of cells reached, the start included.
        visited = tail;
        benchmark::DoNotOptimize(visited);
    }
    state.counters["cells"] = static_cast<double>(visited);
}
BENCHMARK(BM_PlainBfsReference)->Unit(benchmark::kMicrosecond);

void BM_Advance1000WalkingUnits(benchmark::State& state)
{
    Install();
    BenchRoom br;
    DungeonRoom* room = MakeRoom(&br, 400, 400);
    std::vector<Unit*> units;
    for (int i = 0; i < 1000; ++i)
    {
        Unit* u = UnitsAlloc(0, UNIT_MONSTER);
        u->unitId = static_cast<std::uint32_t>(i + 1);
        u->mode = 2;
        // 40 columns by 25 rows. The last unit, 999, stands at 361, 370 and its path ends at 365,
        // 379, still inside the 400 x 400 room.
        const int x = 10 + (i % 40) * 9, y = 10 + (i / 40) * 15;
        DynamicPath* p = PathAlloc(0, room, x, y, u, 1);
        p->pattern = 1;
        units.push_back(u);
    }
    auto plan = [&]
    {
        for (Unit* u : units)
        {
            DynamicPath* p = UnitsGetPath(u);
            p->velocity = 2048;
            const std::uint16_t x = static_cast<std::uint16_t>(PathGetX(p)),
                                y = static_cast<std::uint16_t>(PathGetY(p));
            // A slanted leg, then a straight one: a unit at 10, 10 goes to 14, 13 and on to 14,
            // 19.
            p->points[0] = {static_cast<std::uint16_t>(x + 4), static_cast<std::uint16_t>(y + 3)};
            p->points[1] = {static_cast<std::uint16_t>(x + 4), static_cast<std::uint16_t>(y + 9)};
            p->pointCount = 2;
            p->pointIndex = 0;
            p->goalX = p->points[1].x, p->goalY = p->points[1].y;
            p->flags |= PATHFLAG_ACTIVE;
            // Aiming comes last, once the points, index and velocity it may depend on are set.
            PathAimAtPoint(p, 1, 1);
        }
    };
    plan();
    int frame = 0;
    for (auto _ : state)
    {
        for (Unit* u : units)
            PathMoveUnit(u, PATH_FRAME_SCALE);
        if (++frame == 20) // they arrive after about 20 frames; send them back out
        {
            state.PauseTiming();
            // Takes back the path's whole offset of 4 and 9, which returns a unit to its start
            // only if it has arrived. plan reads the new positions, so it must follow.
            for (Unit* u : units)
                PathPlaceAtSubtile(UnitsGetPath(u), u, room, PathGetX(UnitsGetPath(u)) - 4,
                                   PathGetY(UnitsGetPath(u)) - 9);
            plan();
            frame = 0;
            state.ResumeTiming();
        }
    }
    for (Unit* u : units)
    {
        // The unit leaves the room while it still has its path; the pointer is then cleared so
        // that UnitsFree meets no freed path.
        UnitsRemoveFromRoom(u);
        PathFree(0, UnitsGetPath(u));
        u->position = nullptr;
        UnitsFree(u);
    }
    CollisnFreeRoomMap(0, room);
    RoomSetHooks(nullptr);
}
BENCHMARK(BM_Advance1000WalkingUnits)->Unit(benchmark::kMicrosecond);
} // namespace
