// Level generation: creating an act (seeds, tile files, the town generated) and one
// level's rooms built with their tiles and public rooms, over the sample tables and a
// hand-made level of 8 x 8 rooms of 8 x 8 tiles. The reference is writing as many tile
// entries as the level holds, plainly; the ratio says what choosing and linking cost.
// Maze levels: a cave level of the sample data grown, converted to preset rooms and every
// room built, with the building of the hand-made level of the same room count as reference.
// Outdoor levels: each outdoor level of an act laid out and generated again from its seed
// (the slowest level is reported), and a whole act created and every level generated.
// Run from the build's bin folder: the tables come from the sample archive beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "../tests/levels/level_fixture.h"
#include "levels/drlg/drlg_status.h"
#include "levels/maze/maze.h"
#include "levels/outdoor/outdoor.h"
#include "levels/outdoor/outdoor_room.h"
#include "levels/presets/preset_area.h"
#include "levels/presets/preset_room.h"
#include "preset_writer.h"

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
// The real maze and preset generators over the sample act 1 presets, written into the
// world's folder once; the hand-made generators come back after each run.
struct MazeScope
{
    const DrlgLevelGenerator* saved[3];
    const DrlgRoomKind* savedKind;
    MazeScope()
    {
        static bool written = false;
        if (!written)
        {
            namespace fs = std::filesystem;
            const std::string folder = std::string(DRLG_ROOM_TILE_FILES[0]).substr(0, 18);
            sWorld().writeTiles(folder + "Act1\\Caves\\Stairs.dt1", DefaultFloorTiles());
            const fs::path root = fs::path(__FILE__).parent_path() / "../data/sample/presets";
            for (const auto& entry : fs::recursive_directory_iterator(root))
            {
                if (entry.path().extension() != ".txt")
                    continue;
                std::ifstream in(entry.path());
                std::stringstream text;
                text << in.rdbuf();
                PresetSource source;
                std::string error;
                if (!PresetSourceParse(text.str(), &source, &error))
                    std::fprintf(stderr, "level_gen: %s\n", error.c_str()), std::exit(1);
                const std::string rel = fs::relative(entry.path(), root).replace_extension(".ds1").string();
                sWorld().writeBytes(folder + rel, PresetSourceEncode(source));
            }
            written = true;
        }
        saved[1] = DrlgSetLevelGenerator(DRLG_TYPE_MAZE, &MAZE_LEVEL_GENERATOR);
        saved[2] = DrlgSetLevelGenerator(DRLG_TYPE_PRESET, &PRESET_LEVEL_GENERATOR);
        savedKind = DrlgSetRoomKind(DRLG_ROOM_PRESET, &PRESET_ROOM_KIND);
    }
    ~MazeScope()
    {
        DrlgSetLevelGenerator(DRLG_TYPE_MAZE, saved[1]);
        DrlgSetLevelGenerator(DRLG_TYPE_PRESET, saved[2]);
        DrlgSetRoomKind(DRLG_ROOM_PRESET, savedKind);
    }
};

// One cave level (id 8) generated and every room built; its room count.
std::uint32_t sBuildMaze(std::uint32_t seed)
{
    DungeonAct* act = DungeonAllocAct(0, seed, 0, nullptr, 0, 0, 0, nullptr, nullptr);
    DrlgLevel* level = DrlgGetLevel(act->drlg, 8);
    if (!DrlgInitLevel(level))
        std::fprintf(stderr, "level_gen: %s\n", DrlgGetActError(act->drlg)), std::exit(1);
    for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
        DrlgRoomEnsureBuilt(room);
    const std::uint32_t rooms = level->roomCount;
    DungeonFreeAct(act);
    return rooms;
}

void BM_MazeLevel(benchmark::State& state)
{
    sWorld();
    double mazeTime = 0, handTime = 0;
    std::uint32_t seed = 1, rooms = 0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        {
            MazeScope scope;
            rooms = sBuildMaze(seed);
        }
        auto t1 = std::chrono::steady_clock::now();
        // The reference: the hand-made level, cut to the same number of 8 x 8 rooms.
        std::vector<HandRoom> hand;
        for (std::uint32_t i = 0; i < rooms; ++i)
            hand.push_back({{std::int32_t(i % 8) * 8, std::int32_t(i / 8) * 8, 8, 8}});
        Hand().levels[2] = hand;
        benchmark::DoNotOptimize(sBuildLevel(seed));
        auto t2 = std::chrono::steady_clock::now();
        ++seed;
        mazeTime += std::chrono::duration<double>(t1 - t0).count();
        handTime += std::chrono::duration<double>(t2 - t1).count();
    }
    Hand().levels[2].clear();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            Hand().levels[2].push_back({{x * kRoomTiles, y * kRoomTiles, kRoomTiles, kRoomTiles}});
    state.counters["ms_per_maze"] = mazeTime * 1000 / double(state.iterations());
    state.counters["ratio_to_hand_level"] = handTime > 0 ? mazeTime / handTime : 0;
}
BENCHMARK(BM_MazeLevel)->Unit(benchmark::kMillisecond);

// The real generators for every type while it lives.
struct OutdoorScope
{
    MazeScope maze;
    const DrlgLevelGenerator* saved = DrlgSetLevelGenerator(DRLG_TYPE_OUTDOOR, &OUTDOOR_LEVEL_GENERATOR);
    const DrlgRoomKind* savedKind = DrlgSetRoomKind(DRLG_ROOM_OUTDOOR, &OUTDOOR_ROOM_KIND);
    ~OutdoorScope()
    {
        DrlgSetLevelGenerator(DRLG_TYPE_OUTDOOR, saved);
        DrlgSetRoomKind(DRLG_ROOM_OUTDOOR, savedKind);
    }
};

// Each outdoor level of an act generated again and again from its seed; the slowest level's
// time per generation is the counter.
void BM_OutdoorLevels(benchmark::State& state)
{
    sWorld();
    OutdoorScope scope;
    const auto actIndex = std::uint8_t(state.range(0));
    DungeonAct* act = DungeonAllocAct(actIndex, 7, 0, nullptr, 0, 0, 0, nullptr, nullptr);
    std::vector<DrlgLevel*> levels;
    for (std::int32_t id = 1; id < DataTblsGetLevelsCount(); ++id)
    {
        const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(id);
        if (DrlgGetActFromLevelId(id) == actIndex && defs && defs->nDrlgType == DRLG_TYPE_OUTDOOR)
            levels.push_back(DrlgGetLevel(act->drlg, id));
    }
    std::vector<double> seconds(levels.size());
    for (auto _ : state)
        for (std::size_t i = 0; i < levels.size(); ++i)
        {
            auto t0 = std::chrono::steady_clock::now();
            if (levels[i]->firstRoom)
                DrlgFreeLevelData(act->drlg->pool, levels[i], 1);
            if (!DrlgInitLevel(levels[i]))
                std::fprintf(stderr, "level_gen: %s\n", DrlgGetActError(act->drlg)), std::exit(1);
            seconds[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
    double slowest = 0;
    std::int32_t slowestId = 0;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (seconds[i] > slowest)
            slowest = seconds[i], slowestId = levels[i]->levelId;
    state.counters["levels"] = double(levels.size());
    state.counters["slowest_level_ms"] = slowest * 1000 / double(state.iterations());
    state.counters["slowest_level_id"] = slowestId;
    DungeonFreeAct(act);
}
BENCHMARK(BM_OutdoorLevels)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// A whole act: created with its layout, then every level of it generated.
void BM_WholeAct(benchmark::State& state)
{
    sWorld();
    OutdoorScope scope;
    const auto actIndex = std::uint8_t(state.range(0));
    std::uint32_t seed = 1, rooms = 0;
    for (auto _ : state)
    {
        DungeonAct* act = DungeonAllocAct(actIndex, seed++, 0, nullptr, 0, 0, 0, nullptr, nullptr);
        rooms = 0;
        for (std::int32_t id = 1; id < DataTblsGetLevelsCount(); ++id)
            if (DrlgGetActFromLevelId(id) == actIndex && DataTblsGetLevelDefRecord(id))
            {
                DrlgLevel* level = DrlgGetLevel(act->drlg, id);
                if (!DrlgInitLevel(level))
                    std::fprintf(stderr, "level_gen: %s\n", DrlgGetActError(act->drlg)), std::exit(1);
                rooms += level->roomCount;
            }
        DungeonFreeAct(act);
    }
    state.counters["rooms"] = rooms;
}
BENCHMARK(BM_WholeAct)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
} // namespace
