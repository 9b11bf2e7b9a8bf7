// A radius search among 500 units in a 5 x 5 grid of rooms whose near rooms are their
// 3 x 3 neighbourhoods, as the level code gives them. The reference, timed in the same
// run, tests every unit of the world with the same filter; "ratio" is search time over
// scan time (below 1: the room walk pays).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "model/room_hooks.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "tables/seed.h"

namespace
{
// The world is 5 * 40 = 200 units a side. The radius must stay below the room size, or a circle
// could reach beyond the neighbouring rooms and the search would find less than the scan.
constexpr int kGrid = 5, kRoomSize = 40, kUnits = 500, kCentres = 64, kRadius = 12;

// What a DungeonRoom pointer really points to in this benchmark. The model code has to reach it
// through the hooks, as its layout is not that of a real room.
struct BenchRoom
{
    std::int32_t coords[8]{};
    std::vector<DungeonRoom*> near;
    Unit* units = nullptr;
    Unit* updated = nullptr;
};

BenchRoom* As(DungeonRoom* r) { return reinterpret_cast<BenchRoom*>(r); }

void Install()
{
    RoomHooks hooks{};
    hooks.getCoords = [](DungeonRoom* r, std::int32_t c[8])
    {
        for (int i = 0; i < 8; ++i)
            c[i] = As(r)->coords[i];
    };
    hooks.getNearRooms = [](DungeonRoom* r, DungeonRoom* const** out)
    {
        *out = As(r)->near.data();
        return static_cast<std::int32_t>(As(r)->near.size());
    };
    // Hands out the address of the head, not its value, so that the unit lists can be changed
    // through it.
    hooks.unitListHead = [](DungeonRoom* r) { return &As(r)->units; };
    hooks.updatedListHead = [](DungeonRoom* r) { return &As(r)->updated; };
    RoomSetHooks(&hooks);
}

// Rooms point at each other and units are linked to rooms by address, so a World must not be
// copied or moved once built.
struct World
{
    BenchRoom rooms[kGrid * kGrid];
    std::vector<Unit*> units;
    std::int32_t centres[kCentres][2];

    // Takes world coordinates from 0 to 199: (85, 50) is column 2, row 1, and so room 1 * 5 + 2 =
    // 7. Values outside that range would index past the grid.
    DungeonRoom* room(std::int32_t x, std::int32_t y)
    {
        return reinterpret_cast<DungeonRoom*>(&rooms[(y / kRoomSize) * kGrid + x / kRoomSize]);
    }
    World()
    {
        // The hooks must be in place before the first unit is put into a room.
        Install();
        for (int ry = 0; ry < kGrid; ++ry)
            for (int rx = 0; rx < kGrid; ++rx)
            {
                BenchRoom& r = rooms[ry * kGrid + rx];
                const std::int32_t c[8] = {rx * kRoomSize, ry * kRoomSize, kRoomSize, kRoomSize, 0, 0, 8, 8};
                for (int i = 0; i < 8; ++i)
                    r.coords[i] = c[i];
                // The room itself is among its near rooms. An inner room gets nine, one at an edge
                // six and one in a corner four.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (rx + dx >= 0 && rx + dx < kGrid && ry + dy >= 0 && ry + dy < kGrid)
                            r.near.push_back(reinterpret_cast<DungeonRoom*>(&rooms[(ry + dy) * kGrid + rx + dx]));
            }
        Seed seed;
        // The fixed seed gives each World the same units and centres, so the two benchmarks and
        // their repeated calls work on equal data.
        SeedInitLow(&seed, 500);
        for (int i = 0; i < kUnits; ++i)
        {
            Unit* u = UnitsAlloc(0, UNIT_ITEM);
            u->unitId = static_cast<std::uint32_t>(i + 1);
            UnitsAllocStaticPosition(u);
            const std::int32_t x = SeedRandom(&seed, kGrid * kRoomSize), y = SeedRandom(&seed, kGrid * kRoomSize);
            UnitsSetStaticPosition(u, room(x, y), static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            UnitsAddToRoom(u, room(x, y));
            units.push_back(u);
        }
        for (auto& c : centres)
            c[0] = SeedRandom(&seed, kGrid * kRoomSize), c[1] = SeedRandom(&seed, kGrid * kRoomSize);
    }
    ~World()
    {
        // Undoes the constructor's steps in reverse for each unit, and clears the hooks last, when
        // no unit is left in a room.
        for (Unit* u : units)
        {
            UnitsRemoveFromRoom(u);
            UnitsFreeStaticPosition(u);
            UnitsFree(u);
        }
        RoomSetHooks(nullptr);
    }
};

UnitFindFilter FilterAt(const std::int32_t c[2])
{
    UnitFindFilter f{};
    f.filterFlags = UNITFIND_ITEMS;
    f.x = c[0], f.y = c[1], f.radius = kRadius;
    return f;
}

// Adds up the filter's results over the whole world for centre i modulo 64, the same choice of
// centre that the search makes with its run count.
std::uint64_t Scan(World& w, int i)
{
    UnitFindFilter f = FilterAt(w.centres[i % kCentres]);
    std::uint64_t found = 0;
    for (Unit* u : w.units)
        found += static_cast<std::uint64_t>(UnitFindsTestUnit(u, &f));
    return found;
}

void BM_RadiusSearch500Units(benchmark::State& state)
{
    World w;
    UnitFindSearch search;
    // Set up once for the whole run; the loop changes just the room, the centre and the filter.
    // The filter is a local of the loop body, so argument is good only until that pass ends.
    UnitFindsInitSearch(0, &search, nullptr, 0, 0, kRadius, nullptr, nullptr);
    std::uint64_t found = 0, runs = 0;
    const auto searchStart = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const std::int32_t* c = w.centres[runs % kCentres];
        UnitFindFilter f = FilterAt(c);
        search.room = w.room(c[0], c[1]);
        search.x = c[0], search.y = c[1], search.argument = &f;
        found += UnitFindsRunSearch(&search);
        ++runs;
    }
    // The mean per pass, taken with the same clock as the scan below so that their ratio compares
    // like with like. With no runs the divisor is 1.
    const double searchNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - searchStart).count() /
        double(runs ? runs : 1);
    UnitFindsFreeSearch(&search);
    // The plain scan over the same centres, as many times, for the ratio.
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t scanned = 0;
    for (std::uint64_t i = 0; i < runs; ++i)
        scanned += Scan(w, static_cast<int>(i));
    const double scanNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        double(runs ? runs : 1);
    benchmark::DoNotOptimize(scanned);
    state.counters["found"] = double(found) / double(runs ? runs : 1);
    state.counters["scan_ns"] = scanNs;
    state.counters["ratio"] = scanNs > 0 ? searchNs / scanNs : 0;
    // Both loops went through the same centres in the same order with the same filter, so the
    // totals must be equal. A difference makes the timing worthless and is reported as an error.
    if (scanned != found)
        state.SkipWithError(
            ("the search and the scan disagree: " + std::to_string(found) + " " + std::to_string(scanned))
                .c_str());
}
BENCHMARK(BM_RadiusSearch500Units);

void BM_PlainScanReference(benchmark::State& state)
{
    World w;
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Scan(w, i++));
}
BENCHMARK(BM_PlainScanReference);
} // namespace
