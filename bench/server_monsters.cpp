// Monsters in the world. BM_PopulateRoom: the first population of one room of a level of
// act 1 (its density capped high so that every cell tries), beside the reference of the same
// room's cells drawn without placing. BM_Game8Players300Monsters: one frame of a game whose
// level of 24 rooms was populated to 300 monsters, 8 players walking among them, with a boss that
// splits, two companions of the first player, a missile caster in every room, and chargers and
// leapers. Counters:
// the median and 99th percentile in microseconds. Players step by teleports of one subtile, so
// the frame holds the monsters' events and the moves' room news, not the players' own modes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <tuple>
#include <vector>

#include "bench_game.h"
#include "levels/drlg/drlg_types.h"
#include "model/collision_map.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_data.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_populate.h"
#include "monsters/monster_spawn.h"
#include "skills/skills_install.h"
#include "tables/monsters/monsters.h"
#include "monsters/monster_region.h"
#include "monsters/monsters_install.h"
#include "server/act_rooms.h"
#include "server/game/game_lifecycle.h"
#include "server/game_table.h"
#include "server/players/player_units.h"
#include "server/server_env.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "server/pets/pets.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr int kRoomSize = 40;

struct PopulatedLevel
{
    GameTable table;
    SGAMEDATA* game = nullptr;
    ServerTestRooms rooms;
    DrlgLevel level{};
    std::vector<DrlgRoomRecord> records;

    explicit PopulatedLevel(int roomCount, std::int32_t levelId = 2)
    {
        game = BenchOpenHostedGame(&table);
        MonstersInstall();
        PlayerInstallUnitHooks();
        rooms.Make(roomCount, kRoomSize);
        level.levelId = levelId;
        records.resize(static_cast<std::size_t>(roomCount));
        for (int i = 0; i < roomCount; ++i)
        {
            DungeonRoom* r = rooms.rooms[static_cast<std::size_t>(i)].get();
            CollisnAllocRoomMap(0, r);
            records[static_cast<std::size_t>(i)].level = &level;
            r->drlgRoom = &records[static_cast<std::size_t>(i)];
            SeedInitLow(&r->seed, 100 + static_cast<std::uint32_t>(i));
        }
        game->acts[0] = rooms.act.get();
        MonsterRegionCreateAll(game);
        Region()->roomCount = roomCount;
    }
    ~PopulatedLevel()
    {
        SUnitRemoveAllUnits(game);
        LevelFreeRoomUnitRefs(game);
        MonsterRegionFreeAll(game);
        game->acts[0] = nullptr;
        for (auto& r : rooms.rooms)
        {
            CollisnFreeRoomMap(0, r.get());
            r->drlgRoom = nullptr;
        }
        GameUnlockGame(game);
        GameCloseGame(GameNumberToHandle(1));
        MonstersUninstall();
        GameServerShutdown();
        ServerSetTransport(nullptr);
    }
    MonsterRegion* Region() { return MonsterRegionGet(game->monsterRegions, level.levelId); }
    int Monsters()
    {
        int n = 0;
        for (Unit* bucket : game->unitHash[UNIT_MONSTER])
            for (Unit* u = bucket; u; u = u->nextInHash)
                ++n;
        return n;
    }
};

double sPercentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

template <typename Fn>
double sMicros(Fn fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}
} // namespace

static void BM_PopulateRoom(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
        return state.SkipWithError("no sample tables beside the program");
    PopulatedLevel w(3);
    DungeonRoom* room = w.rooms.rooms[1].get();
    std::vector<double> us, reference;
    std::uint32_t run = 0, placed = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 50; ++i, ++run)
        {
            SeedInitLow(&w.game->seed, run);
            SeedInitLow(&room->seed, 1000 + run);
            w.Region()->monDen = 2000;
            us.push_back(sMicros([&] { MonsterPopulateRoom(w.game, room); }));
            placed += static_cast<std::uint32_t>(w.Monsters());
            SUnitRemoveAllUnits(w.game);
            // The reference: the same cells' density draws, nothing placed.
            SeedInitLow(&w.game->seed, run);
            reference.push_back(sMicros(
                [&]
                {
                std::uint32_t hits = 0;
                for (int c = 0; c < 13 * 13; ++c)
                    hits += SeedStep(&w.game->seed) % 100000 <= 2000;
                benchmark::DoNotOptimize(hits);
            }));
        }
    }
    state.counters["median_us"] = sPercentile(us, 0.5);
    state.counters["p99_us"] = sPercentile(us, 0.99);
    state.counters["reference_median_us"] = sPercentile(reference, 0.5);
    state.counters["monsters_a_room"] =
        us.empty() ? 0 : static_cast<double>(placed) / static_cast<double>(us.size());
}
BENCHMARK(BM_PopulateRoom)->Unit(benchmark::kMicrosecond)->Iterations(10);

static void BM_Game8Players300Monsters(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
        return state.SkipWithError("no sample tables beside the program");
    constexpr int kRooms = 24;
    // An outdoor level whose lists hold the later kinds of brain: Stoneridge (4), or Thornwood
    // (3) with the packs, chargers, scavengers, nests and spawners.
    PopulatedLevel w(kRooms, static_cast<int>(state.range(0)));
    // The monsters' skills run: among them summoners, splitters, healers and revivers.
    SkillsInstall();
    constexpr int kSkilled = 24, kCasters = 24, kMoving = 24;
    // Populate room after room, denser each pass, until the level holds 300 with the skilled,
    // the casters and the moving ones.
    for (std::uint32_t pass = 0; w.Monsters() < 300 - kSkilled - kCasters - kMoving && pass < 40; ++pass)
        for (int i = 0; i < kRooms && w.Monsters() < 300 - kSkilled - kCasters - kMoving; ++i)
        {
            w.Region()->monDen = 4000;
            MonsterPopulateRoom(w.game, w.rooms.rooms[static_cast<std::size_t>(i)].get());
        }
    // One a room: the shaman that revives and heals its kin, the brood splitter, the summoner.
    constexpr std::int32_t kSkilledClasses[] = {750, 751, 754};
    for (int i = 0; i < kSkilled; ++i)
    {
        const std::int32_t cls = kSkilledClasses[i % 3];
        if (cls < DataTblsGetMonStatsCount())
            MonsterSpawn(w.game, w.rooms.rooms[static_cast<std::size_t>(i)].get(), i * kRoomSize + 20, 24, cls, 1,
                         4, 0);
    }
    // One a room: the act's cultists and shamans that fan, hold an inferno, ring and burst.
    constexpr std::int32_t kCasterClasses[] = {830, 832, 835, 836, 831, 837};
    for (int i = 0; i < kCasters; ++i)
    {
        const std::int32_t cls = kCasterClasses[i % 6];
        if (cls < DataTblsGetMonStatsCount())
            MonsterSpawn(w.game, w.rooms.rooms[static_cast<std::size_t>(i)].get(), i * kRoomSize + 28, 16, cls, 1,
                         4, 0);
    }
    // One a room of the charging horn, the leaper and the bounder that leaps and bounces back.
    constexpr std::int32_t kMovingClasses[] = {48, 16, 78};
    for (int i = 0; i < kMoving; ++i)
    {
        const std::int32_t cls = kMovingClasses[i % 3];
        if (cls < DataTblsGetMonStatsCount())
            MonsterSpawn(w.game, w.rooms.rooms[static_cast<std::size_t>(i)].get(), i * kRoomSize + 12, 16, cls, 1,
                         4, 0);
    }
    std::vector<Unit*> players;
    for (int p = 0; p < 8; ++p)
    {
        const int x = p * 3 * kRoomSize + 20;
        if (Unit* u = SUnitCreateUnit(UNIT_PLAYER, 1, x, 20, w.game,
                                      w.rooms.rooms[static_cast<std::size_t>(x / kRoomSize)].get(),
                                      SUNIT_CREATE_PLACE, 1, 0))
            players.push_back(u);
    }
    // A boss that splits and a player's two companions that copy its skills and keep by it.
    if (!players.empty())
    {
        Unit* leader = players.front();
        const int x = UnitsGetX(leader);
        DungeonRoom* room = w.rooms.rooms[static_cast<std::size_t>(x / kRoomSize)].get();
        for (const auto& [cls, dx, led] : {std::tuple{709, 8, false}, {410, 2, true}, {420, -2, true}})
            if (cls < DataTblsGetMonStatsCount())
                if (Unit* m = SUnitCreateUnit(UNIT_MONSTER, static_cast<std::uint32_t>(cls), x + dx, 22, w.game,
                                              room, SUNIT_CREATE_PLACE, MONMODE_NEUTRAL, 0))
                {
                    MonsterStartSpawnMode(w.game, m, x + dx, 22);
                    if (led)
                        AiGeneralSetTarget(w.game, m, leader->unitId, leader->unitType, 1, 0);
                }
    }
    std::vector<double> us;
    int step = 1;
    for (auto _ : state)
    {
        for (int f = 0; f < 100; ++f)
        {
            // The players walk east and back along the rooms a subtile a frame.
            if (f % 50 == 0)
                step = -step;
            for (Unit* p : players)
            {
                const int x = std::clamp(UnitsGetX(p) + step, 2, kRooms * kRoomSize - 3);
                PlayerPetsTeleport(w.game, p, w.rooms.rooms[static_cast<std::size_t>(x / kRoomSize)].get(), x,
                                   UnitsGetY(p), 1, 0);
            }
            us.push_back(sMicros(
                [&]
                {
                ++w.game->frameCount;
                EventsRunFrame(w.game);
            }));
        }
    }
    state.counters["median_us"] = sPercentile(us, 0.5);
    state.counters["p99_us"] = sPercentile(us, 0.99);
    state.counters["monsters"] = w.Monsters();
    SkillsUninstall();
}
BENCHMARK(BM_Game8Players300Monsters)->Arg(4)->Arg(3)->Unit(benchmark::kMicrosecond)->Iterations(10);
