// Level generation: creating an act (seeds, tile files, the town generated) and one
// level's rooms built with their tiles and public rooms, over the sample tables and a
// hand-made level of 8 x 8 rooms of 8 x 8 tiles. The reference is writing as many tile
// entries as the level holds, plainly; the ratio says what choosing and linking cost.
// Run from the build's bin folder: the tables come from the sample archive beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "../tests/levels/level_fixture.h"
#include "levels/drlg_status.h"

namespace
{
using namespace level_fixture;

constexpr int kSide = 8;
constexpr int kRoomTiles = 8;

World& sWorld()
{
    static World* world = []
    {
        auto* w = new World;
        std::string error;
        if (!w->open(&error))
        {
            std::fprintf(stderr, "level_gen: %s\n", error.c_str());
            std::exit(1);
        }
        std::vector<HandRoom> rooms;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                rooms.push_back({{x * kRoomTiles, y * kRoomTiles, kRoomTiles, kRoomTiles}});
        Hand().levels[1] = {{{0, 0, 16, 16}}, {{16, 0, 16, 16}}};
        Hand().levels[2] = rooms;
        std::atexit([] { sWorld().close(); });
        return w;
    }();
    return *world;
}

DungeonAct* sAct(std::uint32_t seed)
{
    DungeonAct* act = DungeonAllocAct(0, seed, 0, nullptr, 0, 0, 1, nullptr, nullptr);
    if (!act)
    {
        std::fprintf(stderr, "level_gen: %s\n", DungeonGetLastError());
        std::exit(1);
    }
    return act;
}

std::uint32_t sBuildLevel(std::uint32_t seed)
{
    DungeonAct* act = sAct(seed);
    DrlgLevel* level = DrlgGetLevel(act->drlg, 2);
    DrlgInitLevel(level);
    std::uint32_t entries = 0;
    for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
    {
        DrlgRoomEnsureBuilt(room);
        for (std::uint32_t used : room->roomTiles->used)
            entries += used;
    }
    DungeonFreeAct(act);
    return entries;
}

void BM_ActCreation(benchmark::State& state)
{
    sWorld();
    std::uint32_t seed = 1;
    for (auto _ : state)
    {
        DungeonAct* act = sAct(seed++);
        benchmark::DoNotOptimize(act);
        DungeonFreeAct(act);
    }
}
BENCHMARK(BM_ActCreation)->Unit(benchmark::kMicrosecond);

void BM_LevelRoomsAndTiles(benchmark::State& state)
{
    sWorld();
    std::uint32_t seed = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(sBuildLevel(seed++));
    state.counters["rooms"] = kSide * kSide;
    state.counters["entries"] = sBuildLevel(1);
}
BENCHMARK(BM_LevelRoomsAndTiles)->Unit(benchmark::kMillisecond);

// The reference: the same number of entries written one by one, and the measured ratio.
void BM_LevelAgainstPlainWrites(benchmark::State& state)
{
    sWorld();
    const std::uint32_t entries = sBuildLevel(1);
    std::vector<TileEntry> plain(entries);
    double levelTime = 0, plainTime = 0;
    std::uint32_t seed = 1;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sBuildLevel(seed++));
        auto t1 = std::chrono::steady_clock::now();
        for (std::uint32_t i = 0; i < entries; ++i)
        {
            TileEntry& e = plain[i];
            std::memset(&e, 0, sizeof e);
            e.tileX = std::int32_t(i & 7), e.tileY = std::int32_t(i >> 3), e.flags = 0x4000,
            e.drawValue16 = 0xFFFF;
        }
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        levelTime += std::chrono::duration<double>(t1 - t0).count();
        plainTime += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ms_per_level"] = levelTime * 1000 / double(state.iterations());
    state.counters["ratio_to_plain"] = plainTime > 0 ? levelTime / plainTime : 0;
}
BENCHMARK(BM_LevelAgainstPlainWrites)->Unit(benchmark::kMillisecond);
} // namespace
