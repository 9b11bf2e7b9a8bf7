// The automap's three costs in the sample's act 1 wilderness: the reveal of the nine near rooms
// after a 160-unit step, the full map of 5,000 cells drawn at 800 x 600 on Mesa, and the load of
// a layer of 20,000 cells from its file. References in the same run: walking the same rooms' tile lists
// without adding cells, an empty frame, and reading the file's bytes alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include <GL/gl.h>

#include "bench_ui_screen.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/units/unit_store.h"
#include "gameui/automap/automap_cells.h"
#include "gameui/automap/automap_draw.h"
#include "gameui/automap/automap_files.h"
#include "gameui/automap/automap_settings.h"
#include "levels/drlg/drlg_status.h"
#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "platform/clock.h"
#include "server/act_rooms.h"
#include "support/sample_tables.h"

namespace
{
const BenchUiEnvironment sBenchEnvironment("automap");

constexpr std::int32_t kLevel = 2;

struct World
{
    bool ready = false, screen = false;
    CUnit* player = nullptr;
    DungeonRoom* room = nullptr;
    World()
    {
        if (!SampleTablesBesideProgram())
            return;
        // A still clock: the frame limiter would otherwise wait out part of each frame.
        ClockSetManual(1000000);
        screen = BenchOpenUiScreen();
        GameSessionInit();
        LevelInstallRoomHooks();
        if (!LoadAct(0, 12, 1, 1))
            return;
        // The wilderness past the town: rooms small enough that nine are near.
        std::int32_t tx = 0, ty = 0;
        DungeonFindLevelStartRoom(ClientGetAct(), kLevel, 0, &tx, &ty);
        DungeonAddRoomRefAt(ClientGetAct(), kLevel, tx, ty, nullptr);
        room = DungeonGetRoomAtPos(ClientGetAct(), tx, ty);
        // The rooms around it built as the server's room messages would make them.
        if (room && room->drlgRoom)
            for (std::uint32_t i = 0; i < room->drlgRoom->nearCount; ++i)
                if (room->drlgRoom->nearRooms[i])
                    DrlgRoomEnsureBuilt(room->drlgRoom->nearRooms[i]);
        DungeonTileToSubtile(&tx, &ty);
        player = CUnitCreateSimple(1, 0, tx + 2, ty + 2, "Bencher");
        SetPlayerUnit(player);
        AutomapInitOverlapGroups();
        AutomapLoadArt();
        ready = room && player && GetPlayerRoom();
    }
    // Every tile of the near rooms seen and not yet on the map, as a first walk finds them.
    void freshTiles() const
    {
        DungeonRoom** near = nullptr;
        std::uint32_t count = 0;
        DungeonGetNearRooms(room, &near, &count);
        for (std::uint32_t i = 0; near && i < count; ++i)
            for (auto* list : {&DungeonGetRoomTileList1, &DungeonGetRoomTileList2})
            {
                std::uint32_t n = 0;
                TileEntry* t = (*list)(near[i], &n);
                for (std::uint32_t k = 0; t && k < n; ++k)
                    t[k].flags = (t[k].flags & ~0x40000u) | 0x20000u;
            }
    }
};

World& sWorld()
{
    static World world;
    return world;
}

void BM_WalkNearTiles(benchmark::State& state)
{
    if (!sWorld().ready)
        return state.SkipWithError("no sample act");
    std::uint64_t seen = 0;
    std::uint32_t rooms = 0;
    for (auto _ : state)
    {
        DungeonRoom** near = nullptr;
        std::uint32_t count = 0;
        DungeonGetNearRooms(sWorld().room, &near, &count);
        rooms = count;
        for (std::uint32_t i = 0; near && i < count; ++i)
        {
            std::uint32_t n = 0;
            const TileEntry* t = DungeonGetRoomTileList1(near[i], &n);
            for (std::uint32_t k = 0; t && k < n; ++k)
                seen += t[k].flags & 0x20000u;
        }
        benchmark::DoNotOptimize(seen);
    }
    state.counters["rooms"] = rooms;
}
BENCHMARK(BM_WalkNearTiles)->Unit(benchmark::kMicrosecond);

void BM_RevealNearRooms(benchmark::State& state)
{
    World& w = sWorld();
    if (!w.ready)
        return state.SkipWithError("no sample act");
    int step = 10;
    std::int64_t cells = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        AutomapFreeCells();
        w.freshTiles();
        w.player->x += step;
        step = -step;
        state.ResumeTiming();
        AutomapUpdate();
        const AutomapLayer* l = AutomapGetCurrentLayer();
        cells = l ? AutomapPoolCount() : 0;
    }
    state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_RevealNearRooms)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state)
{
    if (!sWorld().ready || !sWorld().screen)
        return state.SkipWithError("no GL screen");
    for (auto _ : state)
    {
        VrGfxBeginScene(1);
        glFinish();
        VrGfxEndScene();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

// Arg 0: the picture kept between frames (the map held still); 1: drawn again each frame, as
// after a reveal; 2: no picture, every cel drawn onto the screen (the way before); 3: kept,
// under fade 2, so the picture is blended over the world.
void BM_DrawFullMap5000(benchmark::State& state)
{
    World& w = sWorld();
    if (!w.ready || !w.screen)
        return state.SkipWithError("no GL screen");
    const int how = static_cast<int>(state.range(0));
    AutomapSetPictureKept(how != 2);
    AutomapSetFade(how == 3 ? 2 : 0);
    AutomapFreeLayers();
    AutomapLayer* layer = AutomapSelectLayer(5);
    // 5,000 cells around the player, most of them on the screen.
    std::mt19937 rng(5);
    const int px = (w.player->x - w.player->y) * 16 / 10, py = (w.player->x + w.player->y) * 8 / 10;
    while (AutomapCountCells(layer->trees[AUTOMAP_TREE_TILES_A], false) < 5000)
        AutomapAddCell(&layer->trees[AUTOMAP_TREE_TILES_A], static_cast<std::int16_t>(rng() % 60),
                       static_cast<std::int16_t>(px - 400 + static_cast<int>(rng() % 800)),
                       static_cast<std::int16_t>(py - 300 + static_cast<int>(rng() % 600)), 0);
    for (auto _ : state)
    {
        if (how == 1)
            AutomapSetPictureKept(false), AutomapSetPictureKept(true);
        VrGfxBeginScene(1);
        AutomapDraw();
        glFinish();
        VrGfxEndScene();
    }
    state.counters["drawn"] = AutomapLastDrawCount();
    AutomapFreeLayers();
    AutomapSetPictureKept(true);
    AutomapSetFade(0);
}
BENCHMARK(BM_DrawFullMap5000)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

struct MapFile
{
    std::string path;
    MapFile()
    {
        AutomapSetCharacter("Bencher", "");
        AutomapSetMapKeys(99, 1);
        const int slot = AutomapOpenFile();
        path = AutomapDataPath(slot);
        std::vector<std::uint8_t> file, lists[4];
        std::mt19937 rng(9);
        // One record of 20,000 distinct cells in tree order.
        for (int i = 0; i < 20000; ++i)
        {
            const std::int16_t c[3] = {static_cast<std::int16_t>(rng() % 60), static_cast<std::int16_t>(i % 200),
                                       static_cast<std::int16_t>(i / 200)};
            for (std::int16_t v : c)
                lists[0].push_back(static_cast<std::uint8_t>(v)),
                    lists[0].push_back(static_cast<std::uint8_t>(v >> 8));
        }
        AutomapAppendRecord(file, 1, 0, 1, lists);
        if (FILE* f = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(file.data(), 1, file.size(), f);
            std::fclose(f);
        }
    }
};

MapFile& sMapFile()
{
    static MapFile file;
    return file;
}

void BM_ReadMapFile(benchmark::State& state)
{
    const std::string& path = sMapFile().path;
    std::vector<char> buffer(1 << 20);
    for (auto _ : state)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return state.SkipWithError("no map file");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
        std::fclose(f);
    }
}
BENCHMARK(BM_ReadMapFile)->Unit(benchmark::kMillisecond);

void BM_LoadLayer20000(benchmark::State& state)
{
    sMapFile();
    for (int k = 0; k < 4; ++k)
        AutomapSetArtFrames(k, 100);
    int loaded = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        AutomapFreeLayers();
        state.ResumeTiming();
        AutomapSelectLayer(1);
        loaded = AutomapSavedCellCount();
    }
    state.counters["cells"] = loaded;
    AutomapFreeLayers();
}
BENCHMARK(BM_LoadLayer20000)->Unit(benchmark::kMillisecond);
} // namespace
