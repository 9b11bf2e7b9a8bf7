// Shared room edges: every level of an act of the sample data generated and every room built
// in list order, once with shared edges merged from the rooms' grids (the same in any build
// order) and once the former way, where the first room built lays a shared cell and later
// rooms merge into it. Both run in the same iteration; the ratio is what order-independent
// edges cost per level, by the wall clock and by the thread's processor time. Run from the
// build's bin folder: the sample archive sits there.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "bench_sample_levels.h"
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_status.h"
#include "levels/dungeon.h"
#include "levels/tiles/room_tiles.h"
#include "server/act_rooms.h"
#include "tables/data_tbls.h"

namespace
{
// The thread's processor time: on a busy machine the wall clock also counts the time the
// thread waited for a core.
double sThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct BuildTimes
{
    double wall = 0, cpu = 0;
};

void sBuildWholeAct(std::uint8_t actIndex, std::uint32_t seed, std::uint32_t* levels, BuildTimes* times)
{
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = sThreadSeconds();
    DungeonAct* act = DungeonAllocAct(actIndex, seed, 0, nullptr, 0, 0,
                                      std::uint32_t(DungeonGetTownLevelId(actIndex)), nullptr, nullptr);
    if (!act)
        std::fprintf(stderr, "shared_edges: %s\n", DungeonGetLastError()), std::exit(1);
    DrlgAct* drlg = DungeonGetActDrlg(act);
    for (std::int32_t id = 1; id < DataTblsGetLevelsCount(); ++id)
        if (DrlgGetActFromLevelId(id) == actIndex && DataTblsGetLevelDefRecord(id))
        {
            // A level may have been generated already as the neighbour of one built before.
            DrlgLevel* level = DrlgGetLevel(drlg, id);
            if (!level->firstRoom)
                DrlgInitLevel(level);
            for (DrlgRoomRecord* room = level->firstRoom; room && !drlg->error[0]; room = room->nextInLevel)
                DrlgRoomEnsureBuilt(room);
            if (drlg->error[0])
                std::fprintf(stderr, "shared_edges: %s\n", drlg->error), std::exit(1);
            ++*levels;
        }
    DungeonFreeAct(act);
    times->cpu += sThreadSeconds() - c0;
    times->wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SharedEdgesAgainstFormerMerge(benchmark::State& state)
{
    BenchOpenSampleLevels("shared_edges");
    const auto actIndex = std::uint8_t(state.range(0));
    BuildTimes mended, former;
    std::uint32_t seed = 1, levels = 0;
    for (auto _ : state)
    {
        RoomTilesSetMergeByBuildOrder(true);
        sBuildWholeAct(actIndex, seed, &levels, &former);
        RoomTilesSetMergeByBuildOrder(false);
        sBuildWholeAct(actIndex, seed, &levels, &mended);
        ++seed;
    }
    const double levelsPerRun = double(levels) / 2 / double(state.iterations());
    const double runs = double(state.iterations());
    state.counters["ms_per_level"] = mended.wall * 1000 / runs / levelsPerRun;
    state.counters["former_ms_per_level"] = former.wall * 1000 / runs / levelsPerRun;
    state.counters["ratio_to_former"] = former.wall > 0 ? mended.wall / former.wall : 0;
    state.counters["cpu_ratio_to_former"] = former.cpu > 0 ? mended.cpu / former.cpu : 0;
}
BENCHMARK(BM_SharedEdgesAgainstFormerMerge)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
} // namespace
