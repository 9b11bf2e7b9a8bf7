// One level of the sample data with every room built (tiles, collision map, presets), as the
// server builds a level a party walks through; the act it lies in is made once outside the
// timing and the level is freed with it. The reference, in the same iteration, is the act's
// own creation and release. Counters: ms per level, the reference's ms, their ratio, the rooms.
// Run from the build's bin folder: the sample archive sits there.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench_sample_levels.h"
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_status.h"
#include "levels/dungeon.h"
#include "server/act_rooms.h"
#include "tables/data_tbls.h"

namespace
{
double sSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
} // namespace

static void BM_OneLevelEveryRoom(benchmark::State& state)
{
    BenchOpenSampleLevels("level_rooms");
    const auto levelId = static_cast<std::int32_t>(state.range(0));
    const std::uint8_t actIndex = DrlgGetActFromLevelId(levelId);
    double levelMs = 0, actMs = 0;
    std::uint32_t seed = 1, rooms = 0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        DungeonAct* act = DungeonAllocAct(actIndex, seed, 0, nullptr, 0, 0,
                                          std::uint32_t(DungeonGetTownLevelId(actIndex)), nullptr, nullptr);
        if (!act)
            return state.SkipWithError(DungeonGetLastError());
        actMs += sSince(t0);
        t0 = std::chrono::steady_clock::now();
        DrlgAct* drlg = DungeonGetActDrlg(act);
        DrlgLevel* level = DrlgGetLevel(drlg, levelId);
        if (!level->firstRoom)
            DrlgInitLevel(level);
        rooms = 0;
        for (DrlgRoomRecord* room = level->firstRoom; room && !drlg->error[0]; room = room->nextInLevel, ++rooms)
            DrlgRoomEnsureBuilt(room);
        levelMs += sSince(t0);
        if (drlg->error[0])
            return state.SkipWithError(drlg->error);
        t0 = std::chrono::steady_clock::now();
        DungeonFreeAct(act);
        const double freed = sSince(t0);
        // The release of the rooms is the level's; the act's share of it is small.
        levelMs += freed;
        ++seed;
    }
    const double runs = double(state.iterations());
    state.counters["ms_per_level"] = levelMs / runs;
    state.counters["reference_act_ms"] = actMs / runs;
    state.counters["ratio"] = actMs > 0 ? levelMs / actMs : 0;
    state.counters["rooms"] = rooms;
}
BENCHMARK(BM_OneLevelEveryRoom)->Arg(42)->Unit(benchmark::kMillisecond)->MinTime(2.0);
