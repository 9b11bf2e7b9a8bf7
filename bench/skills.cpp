// The skills' radius walk: every unit within 20 subtiles that the default filter admits,
// among 300 monsters in the near rooms of the caster. Beside it as the reference: a plain
// walk of the same rooms' unit lists that only measures distances. Counter: the walk's cost
// relative to the plain one (it collects ids first and looks each unit up again, so that a
// callback may remove units).
//
// A monster's plain attack through the skill tables (start and do entries 1, the hit roll,
// the attack damage and its resolution) on a monster beside it; the reference is the same
// hit made directly (roll, damage, queue, resolve) without the skill steps.
//
// The shadowblade's finishing release of three charge states against the same charges made,
// released through the same do entries and dropped by hand.
//
// One step of a strike sequence among the 300 monsters against the search for the next unit
// in reach it makes.
//
// One area curse of the sample's resistance curse (three stats) on the 30 monsters nearest its
// point among the 300, the curses taken off outside the timing; the reference is the same
// area search with a callback that does nothing.
//
// The server frame on which the aura period of 8 players falls (four stat auras, four damage
// auras) among the 300 monsters, against the frame before it.
//
// One step of a spinning player among the 300 monsters against the search for the next unit
// within 5 it makes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>
#include <utility>

#include "bench_game.h"
#include "levels/drlg/drlg_types.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_states.h"
#include "server/combat/damage.h"
#include "skills/skills_dispatch.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "monsters/monster_data.h"
#include "monsters/monster_modes.h"
#include "monsters/monsters_install.h"
#include "server/game/game_lifecycle.h"
#include "server/game/server_frame.h"
#include "server/act_rooms.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "skills/skills_events.h"
#include "skills/skills_install.h"
#include "skills/skills_learning.h"
#include "skills/skills_missiles.h"
#include "skills/skills_monster_summons.h"
#include "monsters/monster_spawn.h"
#include "skills/skills_ranger.h"
#include "skills/skills_states.h"
#include "skills/skills_curses.h"
#include "skills/skills_berserker_moves.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "skills/skills_shadowblade.h"
#include "skills/skills_targets.h"
#include "tables/skills.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"

namespace
{
constexpr int kRooms = 3, kRoomSize = 40, kMonsters = 300, kRadius = 20;

struct Game
{
    GameTable table;
    SGAMEDATA* game = nullptr;
    ServerTestRooms rooms;
    Unit* caster = nullptr;
    DrlgLevel level{};
    DrlgRoomRecord record{};

    Game()
    {
        game = BenchOpenHostedGame(&table);
        rooms.Make(kRooms, kRoomSize);
        // A field level of the first act: monsters are set up from their room's level.
        level.levelId = 2;
        record.level = &level;
        for (auto& r : rooms.rooms)
        {
            r->drlgRoom = &record;
            CollisnAllocRoomMap(0, r.get());
        }
        game->acts[0] = rooms.act.get();
        MonstersInstall();
        SkillsInstall();
        for (int i = 0; i < kMonsters; ++i)
        {
            const int x = 2 + (i * 7) % (kRooms * kRoomSize - 4), y = 2 + (i * 13) % (kRoomSize - 4);
            if (Unit* m = SUnitCreateUnit(UNIT_MONSTER, 0, x, y, game, rooms.rooms[x / kRoomSize].get(),
                                          SUNIT_CREATE_PLACE, 1, 0))
                MonsterStartSpawnMode(game, m, x, y);
        }
        caster = SUnitCreateUnit(UNIT_MONSTER, 0, 60, 20, game, rooms.rooms[1].get(), SUNIT_CREATE_PLACE, 1, 0);
    }
    ~Game()
    {
        SUnitRemoveAllUnits(game);
        LevelFreeRoomUnitRefs(game);
        game->acts[0] = nullptr;
        for (auto& r : rooms.rooms)
        {
            CollisnFreeRoomMap(0, r.get());
            r->drlgRoom = nullptr;
        }
        GameUnlockGame(game);
        GameCloseGame(GameNumberToHandle(1));
        SkillsUninstall();
        MonstersUninstall();
        GameServerShutdown();
        ServerSetTransport(nullptr);
    }
};

std::int32_t sCount(SkillsSearchContext*, Unit*) { return 1; }

std::int32_t sPlainWalk(Unit* caster, std::int32_t radius)
{
    DungeonRoom* room = UnitsGetRoom(caster);
    const std::int32_t x = UnitsGetX(caster), y = UnitsGetY(caster);
    std::int32_t n = 0;
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
        for (Unit* u = room->nearRooms[i]->units; u; u = u->nextInRoom)
            n += u != caster && PathDistanceSquared(x, y, UnitsGetX(u), UnitsGetY(u)) <= radius * radius;
    return n;
}

template <typename One>
double sSecondsEach(int n, One one)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        one();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}
} // namespace

static void BM_SkillsRadiusWalk(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    Game g;
    if (!g.caster)
    {
        state.SkipWithError("no caster");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            SkillsCountCallbacksInRadius(g.game, g.caster, 0, 0, kRadius, 0, sCount, nullptr, 0));
    state.counters["units_found"] =
        SkillsCountCallbacksInRadius(g.game, g.caster, 0, 0, kRadius, 0, sCount, nullptr, 0);
    volatile std::int32_t sink = 0;
    const double plain = sSecondsEach(20000, [&] { sink = sPlainWalk(g.caster, kRadius); });
    const double walk = sSecondsEach(20000,
                                     [&] {
        sink = SkillsCountCallbacksInRadius(g.game, g.caster, 0, 0, kRadius, 0, sCount, nullptr, 0);
    });
    state.counters["x_plain_walk"] = plain > 0 ? walk / plain : 0;
}
BENCHMARK(BM_SkillsRadiusWalk)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_PlainAttack(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    Game g;
    Unit* target = g.caster ? SUnitCreateUnit(UNIT_MONSTER, 0, 61, 20, g.game, g.rooms.rooms[1].get(),
                                              SUNIT_CREATE_PLACE, 1, 0)
                            : nullptr;
    if (!target)
    {
        state.SkipWithError("no caster or target");
        return;
    }
    MonsterStartSpawnMode(g.game, target, 61, 20);
    PathSetTargetUnit(UnitsGetPath(g.caster), target);
    // The target never dies: its life is put back before each attack.
    const std::int32_t life = 1 << 30;
    StatsSetUnitStat(target, 7, life, 0);
    const auto attack = [&]
    {
        StatsSetUnitStat(target, 6, life, 0);
        SkillsSrvStart(g.game, g.caster, 0, 1, 1);
        return SkillsSrvDo(g.game, g.caster, 0, 1, 1, 0, 0);
    };
    const auto bare = [&]
    {
        StatsSetUnitStat(target, 6, life, 0);
        DamageRecord record{};
        record.resultFlags = SUnitDmgRollHitResult(g.game, g.caster, target, 0, 0);
        SUnitDmgComputeAttackDamage(g.game, g.caster, target, &record, 0, 128);
        SUnitDmgQueuePendingHit(g.game, g.caster, target, &record, 128);
        SUnitDmgResolvePendingHit(g.game, g.caster, target);
        return 1;
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(attack());
    volatile std::int32_t sink = 0;
    const double direct = sSecondsEach(20000, [&] { sink = bare(); });
    const double skill = sSecondsEach(20000, [&] { sink = attack(); });
    state.counters["x_direct_hit"] = direct > 0 ? skill / direct : 0;
}
BENCHMARK(BM_PlainAttack)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

namespace
{
// The first row whose do entry is the one asked for.
std::int32_t sRowWithDo(std::uint16_t doFn)
{
    for (std::int32_t id = 0; id < DataTblsGetSkillsCount(); ++id)
        if (const SkillsRecord* row = DataTblsGetSkillsRecord(id); row && row->wSrvdofunc == doFn)
            return id;
    return -1;
}

std::int32_t sRemoveMissiles(SGAMEDATA* game, ServerTestRooms& rooms)
{
    std::int32_t n = 0;
    for (auto& r : rooms.rooms)
        for (Unit* u = r->units; u;)
        {
            Unit* next = u->nextInRoom;
            if (u->unitType == UNIT_MISSILE)
            {
                SUnitRemoveUnit(game, u);
                ++n;
            }
            u = next;
        }
    return n;
}
} // namespace

// One cast of the sample's ring row (64 missiles) by a monster among 300; the missiles are
// taken away outside the timing. Reference: the same 64 missiles made by the ring helper
// without the skill's do step.
static void BM_RingCast(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    Game g;
    const std::int32_t skill = sRowWithDo(22);
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    if (!g.caster || !row)
    {
        state.SkipWithError("no caster or no ring row");
        return;
    }
    std::int32_t made = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(SkillsCallDoFunc(g.game, g.caster, 22, skill, 1));
        state.PauseTiming();
        made = sRemoveMissiles(g.game, g.rooms);
        state.ResumeTiming();
    }
    state.counters["missiles"] = made;
    double direct = 0, cast = 0;
    for (int i = 0; i < 200; ++i)
    {
        direct += sSecondsEach(
            1, [&] { SkillsFireMissileRing(g.game, g.caster, g.caster, row->wSrvmissilea, skill, 1, 0); });
        sRemoveMissiles(g.game, g.rooms);
        cast += sSecondsEach(1, [&] { SkillsCallDoFunc(g.game, g.caster, 22, skill, 1); });
        sRemoveMissiles(g.game, g.rooms);
    }
    state.counters["x_ring_helper"] = direct > 0 ? cast / direct : 0;
}
BENCHMARK(BM_RingCast)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

namespace
{
constexpr std::int32_t kChargeSkills[3] = {319, 320, 321};
constexpr std::int32_t kChargeStates[3] = {174, 175, 176}; // pgsv states of the sample
constexpr std::int32_t kChargeStat = 68;
constexpr std::int32_t kReleaseDo = 4; // a do entry that returns at once for a monster

void sMakeChargeRows()
{
    for (int i = 0; i < 3; ++i)
    {
        auto* row = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(kChargeSkills[i]));
        row->flags[SKILLS_FLAG_PROGRESSIVE / 8] |= 1u << (SKILLS_FLAG_PROGRESSIVE % 8);
        row->flags[SKILLS_FLAG_PRGSTACK / 8] |= 1u << (SKILLS_FLAG_PRGSTACK % 8);
        row->wAurastate = static_cast<std::uint16_t>(kChargeStates[i]);
        row->wAurastat[0] = kChargeStat;
        for (auto& f : row->wSrvprgfunc)
            f = kReleaseDo;
    }
}

// Charges 1, 2 and 3 of the three skills: six release functions in all.
void sGiveCharges(Unit* u)
{
    for (int i = 0; i < 3; ++i)
    {
        StatList* list = StatsAllocList(u->pool, 0x2, 0, u->unitType, u->unitId);
        StatsSetState(list, static_cast<std::uint32_t>(kChargeStates[i]));
        StatsSetStatInList(list, 350, kChargeSkills[i], 0);
        StatsSetStatInList(list, 351, 1, 0);
        StatsSetStatInList(list, kChargeStat, i + 1, 0);
        StatsAddListToUnit(u, list, 1);
        StatesSetUnitState(u, kChargeStates[i], 1);
    }
}

void sDropCharges(Unit* u)
{
    for (std::int32_t state : kChargeStates)
        if (StatList* list = StatsGetModifierList(u, static_cast<std::uint32_t>(state)))
        {
            StatsUnlinkList(list);
            StatsFreeList(list);
        }
    StatesDropPgsvStates(u);
}
} // namespace

// A finishing release of three charge states of a prgstack skill (1, 2 and 3 charges: six do
// functions) by a monster on a monster beside it, the charges made again before each. Reference:
// the same charges made and dropped by hand with the six do functions called directly.
static void BM_ChargeRelease(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    Game g;
    Unit* target = g.caster ? SUnitCreateUnit(UNIT_MONSTER, 0, 61, 20, g.game, g.rooms.rooms[1].get(),
                                              SUNIT_CREATE_PLACE, 1, 0)
                            : nullptr;
    if (!target || DataTblsGetSkillsCount() <= kChargeSkills[2])
    {
        state.SkipWithError("no caster, target or skill rows");
        return;
    }
    MonsterStartSpawnMode(g.game, target, 61, 20);
    PathSetTargetUnit(UnitsGetPath(g.caster), target);
    sMakeChargeRows();
    DamageRecord hit{};
    hit.resultFlags = 0x1;
    const auto release = [&]
    {
        sGiveCharges(g.caster);
        SkillsReleaseCharges(g.game, g.caster, &hit);
        return StatesHasPgsvState(g.caster);
    };
    const auto byHand = [&]
    {
        sGiveCharges(g.caster);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k <= i; ++k)
                SkillsCallDoFunc(g.game, g.caster, kReleaseDo, kChargeSkills[i], 1);
        sDropCharges(g.caster);
        return StatesHasPgsvState(g.caster);
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(release());
    volatile int sink = 0;
    const double direct = sSecondsEach(20000, [&] { sink = byHand(); });
    const double released = sSecondsEach(20000, [&] { sink = release(); });
    state.counters["x_by_hand"] = direct > 0 ? released / direct : 0;
}
BENCHMARK(BM_ChargeRelease)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One step of a strike sequence (do 13: the next unit by id in reach found, struck and the
// hit resolved) by a monster among 300 monsters, with strikes left for every step. Reference:
// the search for the next unit in reach alone, which the step makes once or twice.
static void BM_StrikeSequenceStep(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    Game g;
    constexpr std::int32_t kStrikeSkill = 0;
    Unit* player =
        SUnitCreateUnit(UNIT_PLAYER, 0, 64, 24, g.game, g.rooms.rooms[1].get(), SUNIT_CREATE_PLACE, 1, 0);
    Skill* used = player ? SkillsGetSkillById(player, kStrikeSkill) : nullptr;
    if (!used)
    {
        state.SkipWithError("no striker or skill");
        return;
    }
    UnitsSetUsedSkill(player, used);
    StatsSetUnitStat(player, kStatAttackRating, 50000, 0);
    // Two monsters in reach that do not die of the strikes.
    for (const auto& [x, y] : {std::pair(65, 24), std::pair(64, 25)})
        if (Unit* m =
                SUnitCreateUnit(UNIT_MONSTER, 0, x, y, g.game, g.rooms.rooms[1].get(), SUNIT_CREATE_PLACE, 1, 0))
        {
            MonsterStartSpawnMode(g.game, m, x, y);
            StatsSetUnitStat(m, kStatMaxLife, 0x7FFFFF00, 0);
            StatsSetUnitStat(m, kStatLife, 0x7FFFFF00, 0);
        }
    const std::int32_t reach = SkillsGetMeleeReach(player);
    const auto step = [&]
    {
        SkillsSetTargetUnitId(used, 1000);
        SkillsDoStrikeSequence(g.game, player, kStrikeSkill, 1);
        return static_cast<int>(SkillsGetSecondUnitId(used));
    };
    std::uint32_t last = 0xFFFFFFFFu;
    std::int32_t inReach = 0;
    const auto search = [&]
    {
        Unit* u = SkillsFindUnitInRadius(g.game, player, UnitsGetX(player), UnitsGetY(player), reach, 0x20003,
                                         last, &inReach);
        last = u ? u->unitId : 0xFFFFFFFFu;
        return inReach;
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(step());
    volatile int sink = 0;
    const double alone = sSecondsEach(20000, [&] { sink = search(); });
    const double stepped = sSecondsEach(20000, [&] { sink = step(); });
    state.counters["x_search"] = alone > 0 ? stepped / alone : 0;
    state.counters["in_reach"] = search();
}
BENCHMARK(BM_StrikeSequenceStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

namespace
{
// The sample's curse of do 30 that lowers three resistances.
std::int32_t sCurseRow()
{
    for (std::int32_t id = 0; id < DataTblsGetSkillsCount(); ++id)
        if (const SkillsRecord* row = DataTblsGetSkillsRecord(id);
            row && row->wSrvdofunc == 30 && row->wAurastat[2] != 0xFFFF)
            return id;
    return -1;
}

std::int32_t sLiftCurse(ServerTestRooms& rooms, std::int32_t state)
{
    std::int32_t n = 0;
    for (auto& r : rooms.rooms)
        for (Unit* u = r->units; u; u = u->nextInRoom)
            if (StatList* list = StatsGetModifierList(u, static_cast<std::uint32_t>(state)))
            {
                StatsUnlinkList(list);
                StatsFreeList(list);
                StatesSetUnitState(u, state, 0);
                ++n;
            }
    return n;
}

void sNothing(Unit*, void*) {}
} // namespace

static void BM_Curse(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    Game g;
    const std::int32_t skill = sCurseRow();
    auto* row = skill >= 0 ? const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(skill)) : nullptr;
    if (!g.caster || !row)
    {
        state.SkipWithError("no caster or no curse row");
        return;
    }
    // The caster on the players' side aims at the point; the radius takes in 30 monsters.
    SUnitSetAlignment(g.caster, 2, 0);
    PathSetTarget(UnitsGetPath(g.caster), 60, 20);
    std::int32_t radius = 1;
    while (radius < 40 && SkillsCountUnitsInRadius(g.game, g.caster, 60, 20, radius, 0x583) < 30)
        ++radius;
    DataTblsSkillCalcCompile(std::to_string(radius).c_str(), &row->nAurarangecalc, 0, 4, 0, 0);
    std::int32_t cursed = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(SkillsDoCurse(g.game, g.caster, skill, 1));
        state.PauseTiming();
        cursed = sLiftCurse(g.rooms, row->wAuratargetstate);
        state.ResumeTiming();
    }
    state.counters["cursed"] = cursed;
    double search = 0, cast = 0;
    for (int i = 0; i < 200; ++i)
    {
        search += sSecondsEach(1, [&]
                               { SkillsForEachUnitAtTarget(g.game, 0x583, g.caster, radius, sNothing, nullptr); });
        cast += sSecondsEach(1, [&] { SkillsDoCurse(g.game, g.caster, skill, 1); });
        sLiftCurse(g.rooms, row->wAuratargetstate);
    }
    state.counters["x_search"] = search > 0 ? cast / search : 0;
}
BENCHMARK(BM_Curse)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

namespace
{
// The first aura row of the sample whose do entry is the one asked for.
std::int32_t sAuraRow(std::uint16_t doEntry)
{
    for (std::int32_t id = 0; id < DataTblsGetSkillsCount(); ++id)
        if (const SkillsRecord* row = DataTblsGetSkillsRecord(id);
            row && row->wSrvdofunc == doEntry && DataTblsSkillHasFlag(row, SKILLS_FLAG_AURA))
            return id;
    return -1;
}

double sPercentileOf(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}
} // namespace

static void BM_AuraFrame(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    Game g;
    const std::int32_t statAura = sAuraRow(65), damageAura = sAuraRow(66);
    if (statAura < 0 || damageAura < 0)
    {
        state.SkipWithError("no stat or damage aura row");
        return;
    }
    constexpr std::int32_t kWarden = 3, kLevel = 10, kPlayers = 8;
    std::vector<Unit*> players;
    for (int i = 0; i < kPlayers; ++i)
    {
        const int x = 10 + i * 14, y = 10 + (i % 3) * 8;
        Unit* p = SUnitCreateUnit(UNIT_PLAYER, kWarden, x, y, g.game, g.rooms.rooms[x / kRoomSize].get(),
                                  SUNIT_CREATE_PLACE, 1, 0);
        if (!p)
            continue;
        const std::int32_t skill = i % 2 ? damageAura : statAura;
        StatsSetUnitStat(p, kStatMaxLife, 1 << 30, 0);
        StatsSetUnitStat(p, kStatLife, 1 << 30, 0);
        StatsSetUnitStat(p, kStatMaxMana, 1 << 30, 0);
        StatsSetUnitStat(p, kStatMana, 1 << 30, 0);
        SkillsSetBaseLevel(p, skill, kLevel, 0);
        SkillsChangeUnitSkill(p, 0, skill, 0xFFFFFFFFu);
        players.push_back(p);
    }
    // The burnt monsters live through the run.
    for (auto& r : g.rooms.rooms)
        for (Unit* u = r->units; u; u = u->nextInRoom)
            if (u->unitType == UNIT_MONSTER)
            {
                StatsSetUnitStat(u, kStatMaxLife, 0x7FFFFF00, 0);
                StatsSetUnitStat(u, kStatLife, 0x7FFFFF00, 0);
            }
    if (players.size() != kPlayers)
    {
        state.SkipWithError("players not made");
        return;
    }
    // Every frame of a period is timed by its place in the period; the auras' frame is the
    // slowest place, the others are the reference.
    const SkillsRecord* row = DataTblsGetSkillsRecord(damageAura);
    const auto period = static_cast<std::uint32_t>(
        std::max(SKILLS_MIN_PERIOD, SkillsEvaluateCalc(players[0], row->nPerdelay, damageAura, kLevel)));
    std::vector<std::vector<double>> byPlace(period);
    for (auto _ : state)
        for (std::uint32_t f = 0; f < period; ++f)
        {
            const std::uint32_t place = g.game->frameCount % period;
            const auto t0 = std::chrono::steady_clock::now();
            GameRunFrame(g.game);
            byPlace[place].push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
    std::uint32_t slowest = 0;
    for (std::uint32_t i = 1; i < period; ++i)
        if (sPercentileOf(byPlace[i], 0.5) > sPercentileOf(byPlace[slowest], 0.5))
            slowest = i;
    std::vector<double> others;
    for (std::uint32_t i = 0; i < period; ++i)
        if (i != slowest)
            others.insert(others.end(), byPlace[i].begin(), byPlace[i].end());
    const double median = sPercentileOf(byPlace[slowest], 0.5), ref = sPercentileOf(others, 0.5);
    state.counters["p99_us"] = sPercentileOf(byPlace[slowest], 0.99);
    state.counters["median_us"] = median;
    state.counters["other_frames_median_us"] = ref;
    state.counters["x_other_frames"] = ref > 0 ? median / ref : 0;
    state.counters["period"] = period;
    // What the auras reached: casters in their own state, monsters burnt below full life.
    std::int32_t casters = 0, burnt = 0;
    for (std::size_t i = 0; i < players.size(); ++i)
    {
        const SkillsRecord* own = DataTblsGetSkillsRecord(i % 2 ? damageAura : statAura);
        casters += own && StatesHasState(players[i], own->wAurastate);
    }
    for (auto& r : g.rooms.rooms)
        for (Unit* u = r->units; u; u = u->nextInRoom)
            burnt += u->unitType == UNIT_MONSTER && StatsGetUnitStat(u, kStatLife, 0) < 0x7FFFFF00;
    state.counters["casters_in_state"] = casters;
    state.counters["monsters_burnt"] = burnt;
}
BENCHMARK(BM_AuraFrame)->Iterations(200)->Unit(benchmark::kMicrosecond);

// One formation of summons (do 104: the leader class and its three) around a player among the
// 300 monsters; the reference is the same four monsters placed one by one at the target with
// the spawning core. The new monsters leave between rounds, untimed.
static void BM_SummonFormation(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    Game g;
    constexpr std::int32_t kFormationSkill = 199;
    constexpr std::int32_t kLeader = 340;
    Unit* player =
        SUnitCreateUnit(UNIT_PLAYER, 0, 66, 24, g.game, g.rooms.rooms[1].get(), SUNIT_CREATE_PLACE, 1, 0);
    const SkillsRecord* row = DataTblsGetSkillsRecord(kFormationSkill);
    if (!player || !g.caster || !row || row->wSummon != kLeader)
    {
        state.SkipWithError("no formation skill, caster or target");
        return;
    }
    PathSetTargetUnit(UnitsGetPath(g.caster), player);
    std::uint32_t firstNew = 0;
    for (Unit* head : g.game->unitHash[UNIT_MONSTER])
        for (Unit* u = head; u; u = u->nextInHash)
            firstNew = std::max(firstNew, u->unitId + 1);
    const auto removeNew = [&]
    {
        int n = 0;
        for (bool again = true; again;)
        {
            again = false;
            for (Unit* head : g.game->unitHash[UNIT_MONSTER])
                for (Unit* u = head; u && !again; u = u->nextInHash)
                    if (u->unitId >= firstNew)
                    {
                        SUnitRemoveUnit(g.game, u);
                        ++n;
                        again = true;
                    }
        }
        LevelFreeRoomUnitRefs(g.game);
        return n;
    };
    int made = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(SkillsDoSummonFormation(g.game, g.caster, kFormationSkill, 1));
        state.PauseTiming();
        made = removeNew();
        state.ResumeTiming();
    }
    DungeonRoom* room = UnitsGetRoom(player);
    const auto plain = [&]
    {
        for (std::int32_t k = 0; k < 4; ++k)
            MonsterSpawn(g.game, room, UnitsGetX(player), UnitsGetY(player), kLeader + k, 1, 4, 0);
    };
    double plainSeconds = 0, formationSeconds = 0;
    for (int i = 0; i < 200; ++i)
    {
        plainSeconds += sSecondsEach(1, plain);
        removeNew();
        formationSeconds +=
            sSecondsEach(1, [&] { SkillsDoSummonFormation(g.game, g.caster, kFormationSkill, 1); });
        removeNew();
    }
    state.counters["made"] = made;
    state.counters["x_plain"] = plainSeconds > 0 ? formationSeconds / plainSeconds : 0;
}
BENCHMARK(BM_SummonFormation)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One step of a spinning player (do 76: its mode events restarted, the next unit within 5 by
// id found, struck and the hit resolved) among the 300 monsters. Reference: the search for the
// next unit within 5 alone.
static void BM_SpinStep(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    Game g;
    const std::int32_t spin = sRowWithDo(76);
    Unit* player = spin < 0 ? nullptr
                            : SUnitCreateUnit(UNIT_PLAYER, 0, 64, 24, g.game, g.rooms.rooms[1].get(),
                                              SUNIT_CREATE_PLACE, 1, 0);
    if (player)
        SkillsSetBaseLevel(player, spin, 1, 0);
    Skill* used = player ? SkillsGetSkillById(player, spin) : nullptr;
    if (!used)
    {
        state.SkipWithError("no spinner or spin row");
        return;
    }
    UnitsSetUsedSkill(player, used);
    StatsSetUnitStat(player, kStatAttackRating, 50000, 0);
    for (const auto& [x, y] : {std::pair(65, 24), std::pair(64, 26), std::pair(62, 23)})
        if (Unit* m =
                SUnitCreateUnit(UNIT_MONSTER, 0, x, y, g.game, g.rooms.rooms[1].get(), SUNIT_CREATE_PLACE, 1, 0))
            MonsterStartSpawnMode(g.game, m, x, y);
    // Nobody the spin reaches dies of it.
    for (auto& r : g.rooms.rooms)
        for (Unit* u = r->units; u; u = u->nextInRoom)
            if (u->unitType == UNIT_MONSTER && UnitsGetDistanceToPoint(u, 64, 24) <= 6)
            {
                StatsSetUnitStat(u, kStatMaxLife, 0x7FFFFF00, 0);
                StatsSetUnitStat(u, kStatLife, 0x7FFFFF00, 0);
            }
    // The spin under way toward a far landing point; its own end never comes.
    SkillsSetFlags(used, 0x1);
    SkillsSetTargetUnitId(used, 100);
    SkillsSetTargetUnitType(used, 24);
    SkillsSetSecondUnitId(used, 0xFFFFFFFFu);
    const auto step = [&]
    {
        SkillsDoSpinMove(g.game, player, spin, 1);
        return static_cast<int>(SkillsGetSecondUnitId(used));
    };
    std::uint32_t last = 0xFFFFFFFFu;
    std::int32_t inReach = 0;
    const auto search = [&]
    {
        Unit* u =
            SkillsFindUnitInRadius(g.game, player, UnitsGetX(player), UnitsGetY(player), 5, 0x3, last, &inReach);
        last = u ? u->unitId : 0xFFFFFFFFu;
        return inReach;
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(step());
    volatile int sink = 0;
    const double alone = sSecondsEach(20000, [&] { sink = search(); });
    const double stepped = sSecondsEach(20000, [&] { sink = step(); });
    state.counters["x_search"] = alone > 0 ? stepped / alone : 0;
    state.counters["in_reach"] = search();
    state.counters["still_spinning"] = (SkillsGetFlags(used) & 0x1) != 0;
}
BENCHMARK(BM_SpinStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
