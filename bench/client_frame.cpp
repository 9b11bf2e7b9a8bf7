// The client's game frame without drawing: GameUpdate over a store of 1,008 units (300
// monsters, 200 objects, 500 items, 8 players walking to and fro) and the dispatch of one frame's 500 server messages aimed
// at them (modes held on the units and replayed at their update, positions, removals that
// find nothing). The reference is the store's bare walk over the same units.
// The drawn frame in the sample town: 8 players and 100 monsters and objects around the hero,
// the view placed and its grid rebuilt with no renderer (the CPU's part), and the whole frame
// at 800 x 600 on the OpenGL renderer (on Mesa's rasteriser headless), beside an empty frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <GL/gl.h>

#include "base/archive/archive.h"
#include "base/startup.h"
#include "client/draw/game_draw.h"
#include "client/draw/view.h"
#include "client/act/game_act.h"
#include "gfx/gfx_front.h"
#include "gfx/gl_context.h"
#include "gfx/gl/gl_tiles.h"
#include "host_path.h"
#include "levels/dungeon.h"
#include "levels/presets/preset_file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/win32/window_paint.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "util/library.h"
#include "client/core/dispatch.h"
#include "client/game/game_session.h"
#include "client/units/monster.h"
#include "client/units/unit_data.h"
#include "client/units/unit_modes.h"
#include "client/effects/unit_sounds.h"
#include "tables/composit.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "client/units/unit_store.h"
#include "platform/byte_order.h"
#include "client/missiles/client_missile.h"
#include "client/skills/client_skills.h"
#include "tables/skills.h"
#include "world/world_rooms.h"

namespace
{
constexpr int kMonsters = 300, kObjects = 200, kItems = 500, kPlayers = 8;
constexpr int kMessages = 500;
constexpr int kBufferMax = 512;

void sFill()
{
    GameSessionInit();
    for (int i = 0; i < kMonsters; ++i)
        CUnitCreateMonsterUnit(static_cast<std::uint32_t>(i + 1), 5, 100 + i % 20, 100 + i / 20, 1, false);
    for (int i = 0; i < kObjects; ++i)
        CUnitCreateEx(static_cast<std::uint32_t>(i + 1), 30, 120 + i % 20, 100 + i / 20, CUNIT_OBJECT, 0, 0, 0);
    for (int i = 0; i < kItems; ++i)
        CUnitCreate(static_cast<std::uint32_t>(i + 1), 7, 140 + i % 25, 100 + i / 25, CUNIT_ITEM, 0);
    for (int i = 0; i < kPlayers; ++i)
        CUnitCreateSimple(static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(i % 7), 100, 130 + i, "P");
}

// A player that has stood still walks again, to the other end of its lane.
void sKeepPlayersWalking()
{
    for (int i = 0; i < kPlayers; ++i)
    {
        CUnit* p = FindUnit(static_cast<std::uint32_t>(i + 1), CUNIT_PLAYER);
        if (p && (p->mode == 1 || p->mode == 5))
        {
            ModeEventParams params;
            params.word[0] = p->x < 110 ? 120 : 100;
            params.word[1] = static_cast<std::uint32_t>(p->y);
            DispatchUnitModeEvent(1, p, params, 1);
        }
    }
}

std::vector<std::vector<std::uint8_t>> sFrame()
{
    std::vector<std::vector<std::uint8_t>> buffers(1);
    for (int i = 0; i < kMessages; ++i)
    {
        std::vector<std::uint8_t> m;
        const std::uint32_t id = static_cast<std::uint32_t>(i % kMonsters + 1);
        switch (i % 4)
        {
        case 0: // a monster walks (held)
            m.assign(12, 0), m[0] = 0x69, WriteLe32(&m[1], id), m[5] = 1, WriteLe16(&m[6], 130),
                             WriteLe16(&m[8], 110);
            break;
        case 1: // a monster's mode with a resync (held)
            m.assign(16, 0), m[0] = 0x6B, WriteLe32(&m[1], id), m[5] = 2, WriteLe16(&m[12], 101),
                             WriteLe16(&m[14], 102);
            break;
        case 2: // a position
            m.assign(11, 0), m[0] = 0x15, m[1] = CUNIT_MONSTER, WriteLe32(&m[2], id), WriteLe16(&m[6], 105),
                             WriteLe16(&m[8], 106);
            break;
        default: // a removal of a unit the client does not have
            m.assign(6, 0), m[0] = 0x0A, m[1] = CUNIT_ITEM, WriteLe32(&m[2], 100000 + id);
            break;
        }
        if (buffers.back().size() + m.size() > kBufferMax)
            buffers.emplace_back();
        buffers.back().insert(buffers.back().end(), m.begin(), m.end());
    }
    return buffers;
}

void BM_GameUpdateWithFrameMessages(benchmark::State& state)
{
    MacStartupTouch();
    sFill();
    const auto buffers = sFrame();
    for (auto _ : state)
    {
        for (const auto& b : buffers)
            DispatchServerMessages(b.data(), static_cast<int>(b.size()));
        sKeepPlayersWalking();
        GameUpdate();
    }
    state.counters["units"] = kMonsters + kObjects + kItems + kPlayers;
    GameSessionShutdown();
}
BENCHMARK(BM_GameUpdateWithFrameMessages)->Unit(benchmark::kMicrosecond);

void BM_StoreWalkReference(benchmark::State& state)
{
    MacStartupTouch();
    sFill();
    for (auto _ : state)
    {
        int count = 0;
        CUnitForEachMain(
            CUNIT_TYPES, [](CUnit*, void* c) { ++*static_cast<int*>(c); }, &count);
        benchmark::DoNotOptimize(count);
    }
    GameSessionShutdown();
}
BENCHMARK(BM_StoreWalkReference)->Unit(benchmark::kMicrosecond);

// The sample game data beside the program, the town of act 1 made on the client's side and
// the hero placed at its start with company in view.
struct TownWorld
{
    bool ready = false;
    HZARCHIVE archive = nullptr;
    TownWorld()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "4", 0);
        char stage[] = "/tmp/mx_bench_world_XXXXXX";
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (!mkdtemp(stage) || n <= 0)
            return;
        self[n] = 0;
        setenv("XDG_CONFIG_HOME", stage, 1);
        setenv("XDG_DATA_HOME", stage, 1);
        const std::string data = (std::filesystem::path(self).parent_path() / "Morvex II Game Data").string();
        MacStartupTouch();
        EmuSetProgramFolder(stage);
        UtilLibraryInit(0, 0);
        if (!ZFileOpenArchive(ZoqWinPath(data).c_str(), 100, 0, &archive))
        {
            std::fprintf(stderr, "client_frame: %s does not open\n", data.c_str());
            return;
        }
        DataTblsSetTextMode(1);
        PresetInitLock();
        if (!DataTblsLoadAll(archive, 0, 0))
        {
            std::fprintf(stderr, "client_frame: %s\n", DataTblsGetLastError());
            return;
        }
        ready = true;
    }
    // The act, the rooms about the start and the units; false when the town cannot be had.
    bool Enter(std::int32_t level = 1, bool fresh = true)
    {
        if (fresh)
        {
            GameSessionInit();
            if (!LoadAct(0, 1234, 0, 1))
                return false;
        }
        std::int32_t tx = 0, ty = 0;
        DungeonRoom* start = DungeonFindLevelStartRoom(ClientGetAct(), level, 0, &tx, &ty);
        if (!start)
            return false;
        // As the server does: the rooms about the start are told.
        DungeonAddRoomRefAt(ClientGetAct(), 1, tx, ty, nullptr);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                DungeonAddRoomRefAt(ClientGetAct(), 1, tx + dx * start->tileRect.width,
                                    ty + dy * start->tileRect.height, start);
        const std::int32_t x = tx * 5 + 2, y = ty * 5 + 2;
        if (!fresh)
        {
            CUnitPlaceUnit(GetPlayerUnit(), x, y, 0);
            return GetPlayerUnit()->x == x;
        }
        CUnit* hero = CUnitCreate(1, 3, x, y, CUNIT_PLAYER, 0);
        if (!hero)
            return false;
        SetPlayerUnit(hero);
        for (int i = 1; i < 8; ++i)
            CUnitCreate(static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(i % 7), x + i, y - i,
                        CUNIT_PLAYER, 0);
        for (int i = 0; i < 100; ++i)
            CUnitCreateMonsterUnit(static_cast<std::uint32_t>(100 + i), 5, x - 10 + i % 20, y - 10 + i / 5, 1,
                                   false);
        return true;
    }
};
TownWorld& sTown()
{
    static TownWorld world;
    return world;
}

// 300 monsters of the sample's first class walking to and fro beside the hero, with
// footsteps and idle sounds from their sound row: the units' update of one frame.
void BM_300MonstersWalkingWithSounds(benchmark::State& state)
{
    TownWorld& town = sTown();
    if (!town.ready)
    {
        state.SkipWithError("the sample game data does not load");
        return;
    }
    GameSessionInit();
    auto* sounds = const_cast<MonSoundsRecord*>(DataTblsFindMonStatsRow(0));
    if (sounds)
        sounds->dwFootstep = 1, sounds->dwFsCnt = 2, sounds->dwNeutral = 2, sounds->dwNeuTime = 50;
    SetPlayerUnit(CUnitCreateSimple(1, 0, 130, 130, "P"));
    for (int i = 0; i < kMonsters; ++i)
    {
        CMonsterCreateRecord r;
        r.id = static_cast<std::uint32_t>(i + 1), r.x = 100 + i % 20 * 3, r.y = 100 + i / 20 * 3;
        CUnitCreateMonster(r, nullptr, nullptr, 0, 0, false);
    }
    std::uint64_t heard = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kMonsters; ++i)
        {
            CUnit* m = FindUnit(static_cast<std::uint32_t>(i + 1), CUNIT_MONSTER);
            if (m && m->mode == 1)
            {
                ModeEventParams p;
                p.word[0] = static_cast<std::uint32_t>(100 + i % 20 * 3 + (m->x % 2 ? -6 : 6));
                p.word[1] = static_cast<std::uint32_t>(m->y);
                DispatchUnitModeEvent(1, m, p, 1);
            }
        }
        GameUpdate();
        UnitSoundRequest taken[256];
        heard += static_cast<std::uint64_t>(UnitSndTakeRequests(taken, 256));
    }
    state.counters["monsters"] = kMonsters;
    state.counters["sounds_per_frame"] =
        state.iterations() ? static_cast<double>(heard) / static_cast<double>(state.iterations()) : 0;
    state.counters["limit_us"] = 300;
    if (sounds)
        sounds->dwFootstep = sounds->dwFsCnt = sounds->dwNeutral = sounds->dwNeuTime = 0;
    GameSessionShutdown();
}
BENCHMARK(BM_300MonstersWalkingWithSounds)->Unit(benchmark::kMicrosecond);

void BM_WorldFrameCpuNoRenderer(benchmark::State& state)
{
    if (!sTown().ready || !sTown().Enter())
        return state.SkipWithError("no sample town");
    for (auto _ : state)
    {
        GameUpdate();
        GameDrawWorld();
    }
    state.counters["listed"] = GameGetView()->list.count;
    GameSessionShutdown();
}
BENCHMARK(BM_WorldFrameCpuNoRenderer)->Unit(benchmark::kMicrosecond);

// The peak memory of a client in game: 2,000 frames of a walk to and fro in the town, then in
// the cave's first floor, updated and drawn with no renderer. Peak and start are the process's
// high-water mark (VmHWM) and resident size before the walk; the limit is 128 MB.
std::int64_t sStatusKb(const char* key)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    std::int64_t kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            kb = std::atoll(line + std::strlen(key));
    std::fclose(f);
    return kb;
}

void BM_PeakMemoryWalk2000Frames(benchmark::State& state)
{
    if (!sTown().ready)
        return state.SkipWithError("no sample town");
    const std::int64_t startKb = sStatusKb("VmRSS:");
    bool cave = false;
    for (auto _ : state)
    {
        if (!sTown().Enter())
            return state.SkipWithError("no town");
        for (int part = 0; part < 2; ++part)
        {
            CUnit* hero = GetPlayerUnit();
            const std::int32_t x0 = hero->x, y0 = hero->y;
            for (int frame = 0; frame < 1000; ++frame)
            {
                // Forty subtiles out along a diagonal and back.
                const int step = frame / 4 % 80;
                const int d = step < 40 ? step : 80 - step;
                CUnitPlaceUnit(hero, x0 + d, y0 + d / 2, 0);
                GameUpdate();
                GameDrawWorld();
            }
            if (part == 0)
                cave = sTown().Enter(8, false);
        }
        GameSessionShutdown();
    }
    state.counters["start_MB"] = static_cast<double>(startKb) / 1024;
    state.counters["peak_MB"] = static_cast<double>(sStatusKb("VmHWM:")) / 1024;
    state.counters["cave"] = cave;
}
BENCHMARK(BM_PeakMemoryWalk2000Frames)->Unit(benchmark::kMillisecond)->Iterations(1);

struct GlWindow
{
    bool open = false;
    GlWindow()
    {
        GlContextSetShellHooks([] {}, nullptr);
        open = VrGfxInit(EmuGetAppInstance(), DefWindowProc, kVideoModeOpenGL, 1) && VrGfxCreateWindow(1, 2);
    }
    ~GlWindow()
    {
        if (open)
            VrGfxDestroyWindow();
        VrGfxClose();
    }
};

void BM_WorldFrame800x600(benchmark::State& state)
{
    if (!sTown().ready)
        return state.SkipWithError("no sample town");
    GlWindow window;
    if (!window.open || !sTown().Enter())
        return state.SkipWithError("no OpenGL window or no town");
    for (auto _ : state)
    {
        GameUpdate();
        GameDraw();
        glFinish();
    }
    const DrawFrameStats& d = DrawGetFrameStats();
    state.counters["floors"] = d.floors;
    state.counters["walls"] = d.walls;
    state.counters["units"] = d.units;
    GameSessionShutdown();
}
BENCHMARK(BM_WorldFrame800x600)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_EmptyFrame800x600Reference(benchmark::State& state)
{
    GlWindow window;
    if (!window.open)
        return state.SkipWithError("no OpenGL window");
    for (auto _ : state)
    {
        VrGfxBeginScene(1);
        VrGfxEndScene();
        glFinish();
    }
}
BENCHMARK(BM_EmptyFrame800x600Reference)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

// The heaviest skill effects of the sample: 8 players in act 1's field each cast once a second
// (25 frames), in turn: the elementalist's ring of 64, a scatter in a circle, a ring of 64
// with wandering paths, a spray of 40, the shapeshifter's orbiting swarm of 24 and a volley of 12,
// among 100 monsters. Timed: the casts of the frame and the units' update stepping every
// missile they made (no renderer). The reference is the same update without casts. The limit
// is 1 ms a frame.
namespace
{
constexpr int kCasters = 8, kFramesASecond = 25;

struct SkillFxRows
{
    std::int32_t ring = -1, circle = -1, paths = -1, spray = -1, swarm = -1, volley = -1;
};
constexpr int kSkillFxKinds = 6;

std::int32_t sCompileCalc(const char* text)
{
    std::int32_t calc = -1;
    DataTblsSkillCalcCompile(text, &calc, 0, 4, 0, 0);
    return calc;
}

// The sample's ring row, and three copies of its bolt rows (not the first) made into the others.
SkillFxRows sSkillFxRows()
{
    SkillFxRows rows;
    std::vector<std::int32_t> spare;
    for (std::int32_t id = 0; id < DataTblsGetSkillsCount(); ++id)
        if (const SkillsRecord* r = DataTblsGetSkillsRecord(id); r && r->nCharclass == 1)
        {
            if (r->wCltdofunc == 25 && rows.ring < 0)
                rows.ring = id;
            else if (r->wCltdofunc == 27)
                spare.push_back(id);
        }
    // The sample's own swarm row.
    for (std::int32_t id = 0; id < DataTblsGetSkillsCount() && rows.swarm < 0; ++id)
        if (const SkillsRecord* r = DataTblsGetSkillsRecord(id); r && r->wCltdofunc == 90)
            rows.swarm = id;
    if (rows.ring < 0 || rows.swarm < 0 || spare.size() < 5)
        return SkillFxRows{};
    const std::uint16_t missile = DataTblsGetSkillsRecord(rows.ring)->wCltmissilea;
    auto make = [&](std::int32_t id, std::uint16_t fn, const char* calc)
    {
        auto* r = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(id));
        r->wCltstfunc = 0, r->wCltdofunc = fn, r->wCltmissilea = missile;
        r->nPrgcalc[0] = sCompileCalc(calc);
        return id;
    };
    rows.circle = make(spare[1], 9, "9"); // 81 tries, about 64 inside the circle
    rows.paths = make(spare[2], 11, "1"); // every circle point: 64 paths
    rows.spray = make(spare[3], 15, "40");
    // The sample's swarm circles two a round; eight make the 24 of a high level.
    const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(rows.swarm))->nCltcalc[0] = sCompileCalc("8");
    // The sample names no volley: a bolt row fires one of 12.
    rows.volley = make(spare[4], 67, "0");
    auto* v = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(rows.volley));
    v->wCltmissileb = v->wCltmissilec = 0xFFFF;
    v->nCalc[0] = sCompileCalc("12");
    v->nCalc[1] = sCompileCalc("0");
    return rows;
}

void sSkillFxFrame(const SkillFxRows& rows, std::uint32_t frame, bool cast)
{
    const std::int32_t order[kSkillFxKinds] = {rows.ring,  rows.circle, rows.paths,
                                               rows.spray, rows.swarm,  rows.volley};
    for (int i = 0; cast && i < kCasters; ++i)
    {
        if (frame % kFramesASecond != static_cast<std::uint32_t>(i * 3))
            continue;
        CUnit* p = FindUnit(static_cast<std::uint32_t>(i + 1), CUNIT_PLAYER);
        CUnit* m = FindUnit(static_cast<std::uint32_t>(100 + (frame / kFramesASecond + i) % 100), CUNIT_MONSTER);
        if (!p || !m)
            continue;
        p->targetType = CUNIT_MONSTER, p->targetId = m->id;
        p->pointX = m->x, p->pointY = m->y;
        ClientSkillsDoSkill(p, order[(frame / kFramesASecond + i) % kSkillFxKinds], 20, 0);
    }
    CUnitUpdateAll();
}

void sSkillFxRun(benchmark::State& state, bool cast)
{
    if (!sTown().ready)
        return state.SkipWithError("no sample town");
    // As the program does: the rooms get their collision maps, which the missiles meet.
    LevelInstallRoomHooks();
    if (!sTown().Enter(2))
        return state.SkipWithError("no field level");
    // Made once: the benchmark's runs share the rows they patch.
    static const SkillFxRows rows = sSkillFxRows();
    if (rows.ring < 0)
        return state.SkipWithError("the sample has no ring or no swarm");
    std::uint32_t frame = 0;
    // A second of casts first, so the timed frames carry the missiles of earlier ones.
    for (; frame < 2 * kFramesASecond; ++frame)
        sSkillFxFrame(rows, frame, cast);
    std::uint64_t peak = 0;
    for (auto _ : state)
    {
        sSkillFxFrame(rows, frame++, cast);
        peak = std::max<std::uint64_t>(peak, ClientMissileCount());
    }
    state.counters["missiles_peak"] = static_cast<double>(peak);
    state.counters["limit_us"] = 1000;
    GameSessionShutdown();
}

void BM_EightPlayersHeaviestSkillFx(benchmark::State& state) { sSkillFxRun(state, true); }
BENCHMARK(BM_EightPlayersHeaviestSkillFx)->Unit(benchmark::kMicrosecond);

void BM_EightPlayersNoCastsReference(benchmark::State& state) { sSkillFxRun(state, false); }
BENCHMARK(BM_EightPlayersNoCastsReference)->Unit(benchmark::kMicrosecond);
} // namespace

// The skill code's share of a frame: 100 archers in act 1's field each start and do their
// plain attack once a second (four a frame, 25 frames a second), as the server's mode event 21
// tells the client, each do at its action frame making the arrow the units' update then
// flies. The reference, run first, is the same frames without the mode events; the cast
// benchmark reports the difference (the skill code with its missiles) and its ratio to the
// reference. The limit is 0.2 ms a frame.
namespace
{
constexpr int kArchers = 100, kArchersAFrame = 4;
constexpr std::uint32_t kFirstArcher = 300;
double gArcherReferenceUs = 0;
std::uint64_t gArrowsMade = 0;

std::uint32_t sArcherClass()
{
    for (std::int32_t c = 0; c < DataTblsGetMonStatsCount(); ++c)
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(c);
        const MonStats2Record* looks = row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
        if (looks && looks->dwBaseW == CompositCode("bow "))
            return static_cast<std::uint32_t>(c);
    }
    return 0xFFFFu;
}

bool sArchersEnter()
{
    const std::uint32_t cls = sArcherClass();
    // As the program does: the rooms get their collision maps, which the arrows meet.
    LevelInstallRoomHooks();
    if (cls == 0xFFFFu || !sTown().Enter(2))
        return false;
    const CUnit* hero = GetPlayerUnit();
    for (int i = 0; i < kArchers; ++i)
    {
        CMonsterCreateRecord r;
        r.id = kFirstArcher + static_cast<std::uint32_t>(i), r.classId = cls, r.mode = 1;
        // A square of 10 by 10, three subtiles apart, in the field's first room.
        r.x = hero->x - 16 + i % 10 * 3, r.y = hero->y - 16 + i / 10 * 3;
        CUnit* m = CUnitCreateMonster(r, nullptr, nullptr, 0, 0, false);
        if (!m)
            return false;
        m->flags1 |= CUNIT_F1_ATTACKABLE | 0x8;
        CSkillsSetBaseLevel(m, 0, 1, 0);
    }
    return true;
}

void sArcherFrame(std::uint32_t frame, bool cast)
{
    for (int k = 0; cast && k < kArchersAFrame; ++k)
    {
        const std::uint32_t i = (frame * kArchersAFrame + static_cast<std::uint32_t>(k)) % kArchers;
        CUnit* m = FindUnit(kFirstArcher + i, CUNIT_MONSTER);
        if (!m)
            continue;
        ModeEventParams p;
        p.word[0] = 0, p.word[1] = 0xFFFFFFFFu, p.word[4] = 1;
        // Outward from the square's middle, 30 subtiles.
        const std::int32_t dx = i % 10 < 5 ? -30 : 30, dy = static_cast<std::int32_t>(i / 10) * 6 - 27;
        p.word[2] = static_cast<std::uint32_t>(m->x + dx), p.word[3] = static_cast<std::uint32_t>(m->y + dy);
        DispatchUnitModeEvent(21, m, p, 1);
    }
    ClientMissilesBeginFrame();
    CUnitUpdateAll();
}

// The timed frames' mean wall time in microseconds, 0 when skipped.
double sArchersRun(benchmark::State& state, bool cast)
{
    if (!sTown().ready)
        return state.SkipWithError("no sample town"), 0;
    if (!sArchersEnter())
        return state.SkipWithError("no field level or no archer in the sample"), 0;
    gArrowsMade = 0;
    ClientMissileSetCreatedSink([](CUnit*) { ++gArrowsMade; });
    std::uint32_t frame = 0;
    // Two seconds first, so the timed frames carry the arrows of earlier ones.
    for (; frame < 50; ++frame)
        sArcherFrame(frame, cast);
    const std::uint64_t before = gArrowsMade;
    std::uint32_t peak = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        sArcherFrame(frame++, cast);
        peak = std::max(peak, ClientMissileCount());
    }
    const double frames = static_cast<double>(state.iterations());
    const double us =
        frames > 0
            ? std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / frames
            : 0;
    ClientMissileSetCreatedSink(nullptr);
    state.counters["missiles_peak"] = peak;
    state.counters["arrows_a_frame"] = frames > 0 ? static_cast<double>(gArrowsMade - before) / frames : 0;
    GameSessionShutdown();
    return us;
}

void BM_HundredArchersNoCastsReference(benchmark::State& state) { gArcherReferenceUs = sArchersRun(state, false); }
BENCHMARK(BM_HundredArchersNoCastsReference)->Unit(benchmark::kMicrosecond);

void BM_HundredArchersCastingOnceASecond(benchmark::State& state)
{
    const double us = sArchersRun(state, true);
    if (us > 0 && gArcherReferenceUs > 0)
    {
        state.counters["share_us"] = us - gArcherReferenceUs;
        state.counters["ratio"] = us / gArcherReferenceUs;
    }
    state.counters["limit_share_us"] = 200;
}
BENCHMARK(BM_HundredArchersCastingOnceASecond)->Unit(benchmark::kMicrosecond);
} // namespace
