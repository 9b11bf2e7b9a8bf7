// The light grid's rebuild with 16 plain, 8 shadowed (moving, radius 12) and 8 cached lights
// among walls, against the rebuild without lights timed in the same run; and the hover scan
// over 500 units against a bare walk of the same store. Bounds: 1 ms a rebuild, 0.1 ms a scan.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "client/looks/light_map.h"
#include "client/game/select.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_store.h"
#include "platform/clock.h"

namespace
{
bool sPlayer(std::int32_t* x, std::int32_t* y)
{
    *x = 100, *y = 100;
    return true;
}
// Writes at most cap entries and returns how many it wrote: one room, or none when there is no
// space for it.
int sRooms(LightRoomInfo* out, int cap)
{
    if (cap < 1)
        return 0;
    out[0] = {60, 60, 80, 80, 40, 200, 200, 255};
    return 1;
}
// Pillars every 6 subtiles and a wall line through the middle with gaps.
bool sBlocks(std::int32_t x, std::int32_t y) { return (x % 6 == 0 && y % 6 == 0) || (y == 103 && x % 5 != 0); }
// In sBlocks, (102, 102) is a pillar since both divide by 6. On the wall line y = 103, x = 101
// blocks, while x = 100 is a gap.
const LightWorld kWorld{sPlayer, sRooms, sBlocks};

// Sets up world, clock, quality mode and lights for one benchmark, and puts the shared state back
// when it goes out of scope.
struct Scene
{
    std::vector<CUnit*> owners;
    Scene(int plain, int shadowed, int cached)
    {
        ClockSetManual(10000);
        CUnitClearTables();
        LightMapSetWorld(&kWorld);
        LightMapResetQualityMode();
        LightMapSetFrameRateOverride(30);
        // The mode is asked for once on each side of a 2001 ms step of the manual clock, at a
        // forced rate of 30, so shadows come on without waiting in real time.
        LightMapGetQualityMode();
        ClockAdvance(2001);
        LightMapGetQualityMode(); // shadows on
        std::uint32_t id = 100;
        auto add = [&](std::uint32_t kind, std::int32_t radius)
        {
            // Spreads owners over 80 to 119 on both axes, the same way each run. Id 100 gives 700
            // % 40 = 20 and 1300 % 40 = 20, so the first light stands at (100, 100), the player's
            // own place; id 101 lands at (107, 113).
            const std::int32_t x = 80 + static_cast<std::int32_t>(id * 7 % 40);
            const std::int32_t y = 80 + static_cast<std::int32_t>(id * 13 % 40);
            CUnit* u = CUnitCreateMonsterUnit(id++, 5, x, y, 1, false);
            owners.push_back(u);
            CreateLight(u, kind, radius, 255, 255, 200, 150);
        };
        for (int i = 0; i < plain; ++i)
            add(LIGHT_PLAIN, 8);
        for (int i = 0; i < shadowed; ++i)
            add(LIGHT_MOVING, 12);
        for (int i = 0; i < cached; ++i)
            add(LIGHT_CACHED, 10);
    }
    ~Scene()
    {
        // Lights are freed before the units they were created on.
        FreeAllLights();
        CUnitFreeAllUnits();
        LightMapSetWorld(nullptr);
        LightMapSetFrameRateOverride(0);
        ClockSetReal();
    }
};

void BM_LightMapBuild32Lights(benchmark::State& state)
{
    Scene scene(16, 8, 8);
    for (auto _ : state)
        LightMapBuild();
    benchmark::DoNotOptimize(LightMapCellAt(100, 100));
}
BENCHMARK(BM_LightMapBuild32Lights)->Unit(benchmark::kMicrosecond);

void BM_LightMapBuildReferenceNoLights(benchmark::State& state)
{
    // Keeps the same room, walls, player and quality mode, so the difference to the other
    // benchmark is the lights alone.
    Scene scene(0, 0, 0);
    for (auto _ : state)
        LightMapBuild();
    benchmark::DoNotOptimize(LightMapCellAt(100, 100));
}
BENCHMARK(BM_LightMapBuildReferenceNoLights)->Unit(benchmark::kMicrosecond);

struct Crowd
{
    Crowd()
    {
        ClockSetManual(10000);
        CUnitClearTables();
        SelectReset();
        SelectSetScreenSizeOverride(800, 600);
        CUnit* p = CUnitCreateSimple(1, 0, 100, 100, "Me");
        SetPlayerUnit(p);
        DispatchUnitModeEvent(7, p, ModeEventParams{}, 1);
        // Rows of 40 units, 3 subtiles apart. The division comes first: i = 499 gives x = 80 + 19
        // = 99 and y = 80 + 12 * 3 = 116.
        for (std::uint32_t i = 0; i < 500; ++i)
            CUnitCreateMonsterUnit(10 + i, 5, 80 + static_cast<std::int32_t>(i % 40),
                                   80 + static_cast<std::int32_t>(i / 40 * 3), 1, false);
        // Comes last, once the screen size and the player unit are set.
        SelectUpdateViewOffset();
    }
    ~Crowd()
    {
        CUnitFreeAllUnits();
        SelectSetScreenSizeOverride(0, 0);
        ClockSetReal();
    }
};

void BM_HoverScan500Units(benchmark::State& state)
{
    Crowd crowd;
    for (auto _ : state)
        benchmark::DoNotOptimize(SelectFindUnitAt(420, 280));
}
BENCHMARK(BM_HoverScan500Units)->Unit(benchmark::kMicrosecond);

void BM_HoverScanReferenceStoreWalk(benchmark::State& state)
{
    Crowd crowd;
    for (auto _ : state)
    {
        // Counted afresh in each pass through the callback's context pointer; handing n to
        // DoNotOptimize keeps the walk from being dropped.
        int n = 0;
        CUnitForEachMain(
            CUNIT_TYPES, [](CUnit*, void* c) { ++*static_cast<int*>(c); }, &n);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_HoverScanReferenceStoreWalk)->Unit(benchmark::kMicrosecond);
} // namespace
