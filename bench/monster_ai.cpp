// One AI event (the fixed checks, the target search and the think) of a sample monster of
// each AI row, in a game of 8 players and 300 monsters of act 1 spread over a row of rooms,
// the monster 3 subtiles from a player. Beside it as the reference: the same event of a
// row-0 monster, which searches nothing and does nothing. Counters: the median and 99th
// percentile of one event, and the median relative to the reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "bench_game.h"
#include "model/collision_map.h"
#include "model/units/unit.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/monster_data.h"
#include "monsters/monster_modes.h"
#include "monsters/monsters_install.h"
#include "server/game/game_lifecycle.h"
#include "server/act_rooms.h"
#include "server/game_table.h"
#include "server/players/player_units.h"
#include "server/server_env.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr int kRooms = 8;
constexpr int kRoomSize = 40;
constexpr int kPlayers = 8;
constexpr int kMonsters = 300;
constexpr std::uint32_t kActOneClasses = 13;
constexpr int kSamples = 4000;
constexpr std::uint16_t kLeaderRow = 56;

struct World
{
    GameTable table;
    SGAMEDATA* game = nullptr;
    ServerTestRooms rooms;

    World()
    {
        game = BenchOpenHostedGame(&table);
        MonstersInstall();
        PlayerInstallUnitHooks();
        rooms.Make(kRooms, kRoomSize);
        for (auto& r : rooms.rooms)
            CollisnAllocRoomMap(0, r.get());
        game->acts[0] = rooms.act.get();
        for (int p = 0; p < kPlayers; ++p)
            Place(UNIT_PLAYER, 0, p * kRoomSize + 20, 20, 1);
        std::mt19937 rng(7);
        for (int m = 0; m < kMonsters; ++m)
            Place(UNIT_MONSTER, rng() % kActOneClasses, static_cast<int>(rng() % (kRooms * kRoomSize - 4)) + 2,
                  static_cast<int>(rng() % (kRoomSize - 4)) + 2, MONMODE_NEUTRAL);
    }
    ~World()
    {
        SUnitRemoveAllUnits(game);
        LevelFreeRoomUnitRefs(game);
        game->acts[0] = nullptr;
        for (auto& r : rooms.rooms)
            CollisnFreeRoomMap(0, r.get());
        GameUnlockGame(game);
        GameCloseGame(GameNumberToHandle(1));
        MonstersUninstall();
        GameServerShutdown();
        ServerSetTransport(nullptr);
    }
    Unit* Place(std::uint32_t type, std::uint32_t cls, int x, int y, std::uint32_t mode)
    {
        DungeonRoom* room = rooms.rooms[std::min(x / kRoomSize, kRooms - 1)].get();
        Unit* u = SUnitCreateUnit(type, cls, x, y, game, room, SUNIT_CREATE_PLACE, mode, 0);
        if (u && type == UNIT_MONSTER)
            MonsterStartSpawnMode(game, u, x, y);
        return u;
    }
};

std::int32_t sClassOfRow(int row)
{
    for (std::int32_t cls = 0; cls < DataTblsGetMonStatsCount(); ++cls)
        if (const MonStatsRecord* r = DataTblsGetMonStatsRecord(cls);
            r && (r->dwFlags & MONSTATS_FLAG_ENABLED) && r->wAI == row)
            return cls;
    return -1;
}

// Microseconds of each of n AI events of a fresh monster of the class beside player 0, put
// back in neutral (untimed) between them.
std::vector<double> sEvents(World& w, std::int32_t cls, int n)
{
    std::vector<double> us;
    Unit* m = w.Place(UNIT_MONSTER, static_cast<std::uint32_t>(cls), 23, 20, MONMODE_NEUTRAL);
    if (!m)
        return us;
    // A minion that dies without its leader is measured serving one (else every event is a kill).
    Unit* leader = nullptr;
    if (DataTblsGetMonStatsRecord(cls)->wAI == kLeaderRow)
        leader = w.Place(UNIT_MONSTER, static_cast<std::uint32_t>(sClassOfRow(0)), 26, 22, MONMODE_NEUTRAL);
    if (leader)
    {
        AiGeneralSetTarget(w.game, leader, leader->unitId, UNIT_MONSTER, 1, 1);
        AiGeneralSetTarget(w.game, m, leader->unitId, UNIT_MONSTER, 1, 0);
        AiGeneralAddMinion(w.game, leader, m);
    }
    us.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const auto t0 = std::chrono::steady_clock::now();
        AiRunMonsterAi(w.game, m, 0, 0);
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        if (m->mode != MONMODE_NEUTRAL)
            MonsterSetMode(w.game, m, MONMODE_NEUTRAL, nullptr);
        EventRemoveUnitEvents(w.game, m, 2, 0);
    }
    SUnitRemoveUnit(w.game, m);
    if (leader)
        SUnitRemoveUnit(w.game, leader);
    return us;
}

double sPercentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}
} // namespace

static void BM_ThinkRow(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    const int row = static_cast<int>(state.range(0));
    const std::int32_t cls = sClassOfRow(row);
    if (cls < 0)
    {
        state.SkipWithError("no sample class has the row");
        return;
    }
    World w;
    const std::vector<double> reference = sEvents(w, sClassOfRow(0), kSamples);
    std::vector<double> all;
    for (auto _ : state)
    {
        const std::vector<double> us = sEvents(w, cls, 200);
        all.insert(all.end(), us.begin(), us.end());
    }
    const double median = sPercentile(all, 0.5);
    const double ref = sPercentile(reference, 0.5);
    state.counters["median_us"] = median;
    state.counters["p99_us"] = sPercentile(all, 0.99);
    state.counters["x_idle_row"] = ref > 0 ? median / ref : 0;
}
BENCHMARK(BM_ThinkRow)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(7)
    ->Arg(9)
    ->Arg(10)
    ->Arg(12)
    ->Arg(18)
    ->Arg(19)
    ->Arg(21)
    ->Arg(38)
    ->Arg(47)
    ->Arg(69)
    ->Arg(72)
    ->Arg(75)
    ->Arg(146)
    ->Arg(60)
    ->Arg(61)
    ->Arg(62)
    ->Arg(67)
    ->Arg(78)
    ->Arg(79)
    ->Arg(87)
    ->Arg(89)
    ->Arg(90)
    ->Arg(93)
    ->Arg(95)
    ->Arg(97)
    ->Arg(98)
    ->Arg(114)
    ->Arg(116)
    ->Arg(117)
    ->Arg(123)
    ->Arg(124)
    ->Arg(125)
    ->Arg(33)
    ->Arg(35)
    ->Arg(37)
    ->Arg(63)
    ->Arg(64)
    ->Arg(40)
    ->Arg(43)
    ->Arg(45)
    ->Arg(46)
    ->Arg(50)
    ->Arg(15)
    ->Arg(49)
    ->Arg(4)
    ->Arg(5)
    ->Arg(11)
    ->Arg(14)
    ->Arg(24)
    ->Arg(26)
    ->Arg(27)
    ->Arg(30)
    ->Arg(48)
    ->Arg(70)
    ->Arg(16)
    ->Arg(17)
    ->Arg(34)
    ->Arg(36)
    ->Arg(39)
    ->Arg(44)
    ->Arg(73)
    ->Arg(142)
    ->Arg(28)
    ->Arg(53)
    ->Arg(55)
    ->Arg(74)
    ->Arg(144)
    ->Arg(13)
    ->Arg(22)
    ->Arg(65)
    ->Arg(6)
    ->Arg(8)
    ->Arg(20)
    ->Arg(71)
    ->Arg(76)
    ->Arg(77)
    ->Arg(80)
    ->Arg(82)
    ->Arg(83)
    ->Arg(84)
    ->Arg(92)
    ->Arg(121)
    ->Arg(129)
    ->Arg(23)
    ->Arg(29)
    ->Arg(52)
    ->Arg(56)
    ->Arg(57)
    ->Arg(66)
    ->Arg(68)
    ->Arg(25)
    ->Arg(59)
    ->Arg(85)
    ->Arg(94)
    ->Arg(96)
    ->Arg(118)
    ->Arg(119)
    ->Arg(120)
    ->Arg(113)
    ->Arg(115)
    ->Arg(122)
    ->Arg(31)
    ->Arg(32)
    ->Arg(41)
    ->Arg(54)
    ->Arg(58)
    ->Arg(81)
    ->Arg(100)
    ->Arg(135)
    ->Arg(140)
    ->Arg(145)
    ->Arg(51)
    ->Arg(147)
    ->Arg(101)
    ->Arg(102)
    ->Arg(103)
    ->Arg(104)
    ->Arg(107)
    ->Arg(128)
    ->Arg(131)
    ->Arg(132)
    ->Arg(133)
    ->Arg(134)
    ->Arg(136)
    ->Arg(137)
    ->Arg(139)
    ->Arg(141)
    ->Arg(138)
    ->Arg(42)
    ->Arg(86)
    ->Arg(88)
    ->Arg(91)
    ->Arg(99)
    ->Arg(108)
    ->Arg(109)
    ->Arg(110)
    ->Arg(111)
    ->Arg(112)
    ->Arg(126)
    ->Arg(127)
    ->Arg(130)
    ->Arg(105)
    ->Arg(106)
    ->Arg(143)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);
