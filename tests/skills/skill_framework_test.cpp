// The framework's own skills (the plain attack, the base-damage hit, the state attack, throws,
// unsummon) and the stat lists and summon set-up many skills share.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_chains.h"
#include "model/units/unit_states.h"
#include "server/combat/damage.h"
#include "server/unit_events.h"
#include "skills/skills_events.h"
#include "skills/skills_framework.h"
#include "skills/skills_stat_lists.h"
#include "tables/items/item_stats.h"
#include "tables/monsters/monster_level.h"

namespace
{
// The skill framework's shared functions are run here on a player and a monster standing side by
// side, and judged by the monster's life, the hit waiting between the two, and their stat lists.
// An attack has two halves: a start step may queue a damage record for the pair, and the do step
// resolves a waiting record or makes its own hit. Tests of the second half queue a record by hand
// to fix the outcome. The later tests cover how skill rows fill stat lists and how a summon takes
// its level, life and events from its owner's skill.
constexpr std::int32_t kSkill = 319;

std::int32_t sEvents = 0;
// Stands in slot 40 of the test's copy of the event table. The summon test finds the registered
// event by this function's address. The comma expression makes it return 1.
std::int32_t sCountEvent(SGAMEDATA*, std::uint8_t, Unit*, Unit*, std::int32_t, std::uint32_t, std::uint32_t)
{
    return ++sEvents, 1;
}

// All three rooms are field, so no town rule can refuse a skill in these tests.
class SkillFrameworkTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 2);
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        row_ = PlainRow(kSkill);
    }
    // A player aiming at a monster beside it.
    std::pair<Unit*, Unit*> Duel()
    {
        // The player holds skill 0 at level 1, but it is not yet the skill in use. A test whose
        // function reads the used skill calls Use itself.
        Unit* p = Caster(10, 10, 0);
        Unit* m = Spawn(0, 11, 10);
        PathSetTargetUnit(UnitsGetPath(p), m);
        return {p, m};
    }
    // Life is in 256ths of a point, so comparisons of it also see losses smaller than one point.
    std::int32_t Life(Unit* u) { return StatsGetUnitStat(u, 6, 0); }
    SkillsRecord* row_ = nullptr;
};

TEST_F(SkillFrameworkTest, ThePlainAttackLandsThroughTheSkillTables)
{
    auto [p, m] = Duel();
    ASSERT_NE(m, nullptr);
    StatsSetUnitStat(p, 19, 5000, 0); // attack rating: the hit roll lands nearly always
    StatsSetUnitStat(p, 21, 20, 0);
    StatsSetUnitStat(p, 22, 30, 0);
    const std::int32_t before = Life(m);
    Use(p, 0);
    // A miss is a completed do step too and returns 1, so the loop repeats until life has dropped,
    // twenty times at most. Testing a single swing would fail whenever the roll missed.
    for (int i = 0; i < 20 && Life(m) == before; ++i)
        EXPECT_EQ(SkillsSrvDo(Game(), p, 0, 1, 1, 0, 0), 1);
    EXPECT_LT(Life(m), before);
    // The run record was reset in SetUp, so this entry shows that the attack was reached through
    // slot 1 of the do table and not by a direct call.
    EXPECT_TRUE(SkillsGetRunRecord().doFn[1]);
    // Without a target a melee attack does nothing.
    PathSetTargetUnit(UnitsGetPath(p), nullptr);
    EXPECT_EQ(SkillsDoAttack(Game(), p, 0, 1), 0);
}

// Under a meleeonly state the plain attack's start is the state-skill attack: it needs a
// target and queues the hit itself, where a plain start queues nothing; the do step then
// resolves that hit at once.
TEST_F(SkillFrameworkTest, AMeleeOnlyStateMakesThePlainAttackQueueAtItsStartAndResolveAtOnce)
{
    constexpr std::int32_t kMeleeOnly = 30;
    // The set holds one bit per state in 32-bit words: state 30 is bit 30 of word 0. It belongs to
    // the loaded tables, hence the cast to write to it.
    auto* set = const_cast<std::uint32_t*>(DataTblsGetStatesFlagSet(STATES_FLAG_MELEEONLY));
    ASSERT_TRUE(set);
    auto [p, m] = Duel();
    ASSERT_NE(m, nullptr);
    StatsSetUnitStat(p, 19, 5000, 0);
    StatsSetUnitStat(p, 21, 20, 0);
    StatsSetUnitStat(p, 22, 30, 0);
    EXPECT_EQ(SkillsStartAttack(Game(), p, 0, 1), 1);
    EXPECT_EQ(SUnitDmgFindPendingHit(p, m), nullptr) << "a plain start queues nothing";
    set[kMeleeOnly / 32] |= 1u << (kMeleeOnly % 32);
    // Both parts are needed: the bit above makes state 30 a meleeonly state, and this puts the
    // player in it. The start then takes the other way although skill, level and target are the
    // same as before.
    StatesSetUnitState(p, kMeleeOnly, 1);
    EXPECT_EQ(SkillsStartAttack(Game(), p, 0, 1), 1);
    EXPECT_NE(SUnitDmgFindPendingHit(p, m), nullptr);
    const std::int32_t before = Life(m);
    bool landed = false;
    // The first turn resolves the hit that the start queued. If that one missed, the later turns
    // begin with none waiting, and they too must leave none behind.
    for (int i = 0; i < 20 && !landed; ++i)
    {
        EXPECT_EQ(SkillsDoAttack(Game(), p, 0, 1), 1);
        EXPECT_EQ(SUnitDmgFindPendingHit(p, m), nullptr) << "resolved in the do step";
        landed = Life(m) < before;
    }
    EXPECT_TRUE(landed);
    PathSetTargetUnit(UnitsGetPath(p), nullptr);
    EXPECT_EQ(SkillsStartAttack(Game(), p, 0, 1), 0) << "the state-skill attack needs a target";
    // The flag set outlives the test and state 30 serves as a plain sample state elsewhere, so its
    // bit is taken back.
    set[kMeleeOnly / 32] &= ~(1u << (kMeleeOnly % 32));
}

TEST_F(SkillFrameworkTest, TheBaseDamageHitQueuesTheRowsShiftedMinimum)
{
    auto [p, m] = Duel();
    // The minimum is shifted left by the row's hit shift: 3 << 8 = 768, which is three points in
    // 256ths.
    row_->nMinDam = 3;
    row_->nHitShift = 8;
    ASSERT_EQ(SkillsStartBaseDamageHit(Game(), p, kSkill, 1), 1);
    const DamageRecord* hit = SUnitDmgFindPendingHit(p, m);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->physical, 3 << 8);
    EXPECT_EQ(hit->flags, 2u);
    EXPECT_EQ(hit->resultFlags, 0x9u);
    EXPECT_EQ(hit->hitClass, 1);
    PathSetTargetUnit(UnitsGetPath(p), nullptr);
    EXPECT_EQ(SkillsStartBaseDamageHit(Game(), p, kSkill, 1), 0);
}

TEST_F(SkillFrameworkTest, TheStateAttackMarksTheTargetOnlyOnAHitButTheAttackerAlways)
{
    const std::int32_t targetState = 21, selfState = 30;
    row_->wAuratargetstate = targetState;
    row_->wAurastate = selfState;
    row_->nAuralencalc = Compile("40");
    row_->wAurastat[0] = 68;
    row_->nAurastatcalc[0] = Compile("5");
    for (bool hit : {false, true})
    {
        // A new pair for each pass, so that a state left by one outcome cannot be taken for the
        // result of the other.
        auto [p, m] = Duel();
        DamageRecord record{};
        record.resultFlags = hit ? HitResultFlags::Hit : 0;
        // The outcome is decided beforehand in the record, which frees the test from the hit roll:
        // the do step finds this waiting hit and reads its result flags.
        SUnitDmgQueuePendingHit(Game(), p, m, &record, 128);
        SkillsDoStateAttack(Game(), p, kSkill, 2);
        EXPECT_EQ(StatesHasState(m, targetState) != 0, hit) << hit;
        EXPECT_TRUE(StatesHasState(p, selfState)) << hit;
        StatList* own = StatsGetModifierList(p, selfState);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(StatsGetListBaseStat(own, 68, 0), 5);
        // The row names stat 68 alone, yet 69 is expected with the same value: filling a skill's
        // list writes the two together.
        EXPECT_EQ(StatsGetListBaseStat(own, 69, 0), 5);
        if (hit)
        {
            StatList* mark = StatsGetModifierList(m, targetState);
            ASSERT_NE(mark, nullptr);
            // The target's mark lasts for the length calc, 40 frames from now.
            EXPECT_EQ(StatsGetExpireFrame(mark), static_cast<std::int32_t>(Now() + 40));
        }
    }
}

TEST_F(SkillFrameworkTest, MissileWeaponsFireByTheBowStats)
{
    Unit* p = Caster(10, 10, 0);
    std::int32_t level = 1;
    // The return value tells which stat supplied the missile, and that stat's value comes back
    // through the pointer as the level. With neither stat set the kind is 0.
    EXPECT_EQ(SkillsGetAttackRateKind(p, &level), 0);
    StatsSetUnitStat(p, SKILLS_STAT_BOW_MISSILE_B, 4, 0);
    EXPECT_EQ(SkillsGetAttackRateKind(p, &level), SKILLS_MISSILE_BOW_STAT_B);
    EXPECT_EQ(level, 4);
    // The other bow stat is still 4 here, so the result shows that this one goes first when both
    // are set.
    StatsSetUnitStat(p, SKILLS_STAT_BOW_MISSILE, 7, 0);
    EXPECT_EQ(SkillsGetAttackRateKind(p, &level), SKILLS_MISSILE_BOW_STAT);
    EXPECT_EQ(level, 7);
}

TEST_F(SkillFrameworkTest, ThrowsAndUnsummonRefuseWithoutTheirItemOrPet)
{
    auto [p, m] = Duel();
    EXPECT_EQ(SkillsDoThrow(Game(), p, 2, 1), 0);
    EXPECT_EQ(SkillsDoThrowOther(Game(), p, 4, 1), 0);
    // A skill is in use for both starts below, so the lack of one is not what refuses them. The do
    // step is then tried without any skill in use.
    Use(p, 0);
    EXPECT_EQ(SkillsStartUnsummon(Game(), p, 3, 1), 0); // not its pet
    EXPECT_EQ(SkillsStartUnsummon(Game(), m, 3, 1), 0); // not a player
    UnitsSetUsedSkill(p, nullptr);
    EXPECT_EQ(SkillsDoUnsummon(Game(), p, 3, 1), 0);
}

TEST_F(SkillFrameworkTest, AZeroCalcLeavesAnEarlierValueOfItsStat)
{
    Unit* p = Caster(10, 10, -1);
    row_->wAurastat[0] = 0;
    // A calc that comes to 0 is skipped, not written: the 9 put in the list beforehand stays,
    // while the second stat gets its 3.
    row_->nAurastatcalc[0] = Compile("0");
    row_->wAurastat[1] = 1;
    row_->nAurastatcalc[1] = Compile("3");
    StatList* list = StatsAllocList(p->pool, 0, 0, p->unitType, p->unitId);
    StatsSetStatInList(list, 0, 9, 0);
    SkillsFillSkillStatList(p, list, nullptr, kSkill, 1);
    EXPECT_EQ(StatsGetListBaseStat(list, 0, 0), 9);
    EXPECT_EQ(StatsGetListBaseStat(list, 1, 0), 3);
    row_->wPassivestat[0] = 68;
    row_->nPassivecalc[0] = Compile("4");
    SkillsFillPassiveStatList(p, list, row_, kSkill, 1);
    // The passive fill pairs stats 68 and 69 in the same way as the aura fill.
    EXPECT_EQ(StatsGetListBaseStat(list, 69, 0), 4);
    // The list was never added to the player, so nothing else would free it.
    StatsFreeList(list);
}

TEST_F(SkillFrameworkTest, SummonLevelsAndEquipmentLevels)
{
    struct Case
    {
        std::int32_t owner, skill, level;
    };
    // The expected levels fit three quarters of the owner's level, rounded down, plus the second
    // number, held between 1 and the owner's level: 10 gives 7 + 3 = 10, 4 gives 3 + 5 = 8 and is
    // cut to 4, and 20 gives 15 - 30, raised to 1.
    for (const Case& c : {Case{10, 3, 10}, Case{4, 5, 4}, Case{1, 0, 1}, Case{20, -30, 1}})
        EXPECT_EQ(SkillsGetSummonLevel(c.owner, c.skill), c.level) << c.owner << " " << c.skill;
    Unit* p = Caster(10, 10, -1);
    StatsSetUnitStat(p, SKILLS_STAT_LEVEL, 30, 0);
    EXPECT_EQ(SkillsGetSummonEquipmentLevel(p, 4, 0), 12);
    // The owner's level of 30 is the ceiling for the equipment. A third argument other than 0, as
    // in the next call, replaces the computed level outright.
    EXPECT_EQ(SkillsGetSummonEquipmentLevel(p, 40, 0), 30);
    EXPECT_EQ(SkillsGetSummonEquipmentLevel(p, 4, 7), 7);

    Unit* m = Spawn(0, 12, 10);
    // Read before the level is set, because the level's defense is added to what the monster has.
    // The test compares the difference with the level table.
    const std::int32_t defense = StatsGetUnitStat(m, SKILLS_STAT_DEFENSE, 0);
    ASSERT_EQ(SkillsSetSummonLevel(Game(), p, m, 0, 3), 1);
    // By the same rule as above: three quarters of 30 is 22, and 22 + 3 = 25.
    EXPECT_EQ(StatsGetUnitStat(m, SKILLS_STAT_LEVEL, 0), 25);
    EXPECT_EQ(StatsGetUnitStat(m, SKILLS_STAT_DEFENSE, 0) - defense,
              DataTblsGetMonLvlRecord(25)->nPercent[MONLVL_AC][0][0]);
}

TEST_F(SkillFrameworkTest, ASummonGetsItsStateLifeBonusAndItemEventsOnce)
{
    Unit* p = Caster(10, 10, -1);
    Unit* m = Spawn(0, 12, 10);
    ASSERT_NE(m, nullptr);
    const std::int32_t state = 30, stat = 1;
    row_->wAurastate = state;
    row_->nCalc[0] = Compile("50");
    row_->wPassivestat[0] = stat;
    row_->nPassivecalc[0] = Compile("2");
    auto* cost = const_cast<ItemStatCostRecord*>(DataTblsGetItemStatCostRecord(stat));
    // The passive stat is given an item event whose function is slot 40. Setting up the summon has
    // to find this through the stat and register the handler on the monster.
    cost->wItemEvent[0] = 3;
    cost->wItemEventFunc[0] = 40;
    tables_.event[40] = sCountEvent;
    StatsSetUnitStat(m, SKILLS_STAT_MAX_LIFE, 100 << 8, 0);
    // Skill 0 is refused, and before anything changes: the life total below leaves room for two
    // increases only.
    EXPECT_EQ(SkillsInitSummon(Game(), p, m, 0, 1, 0), 0);
    ASSERT_EQ(SkillsInitSummon(Game(), p, m, kSkill, 1, 0), 1);
    // The second call is deliberate. The life bonus is applied again on the raised maximum, 100 to
    // 150 to 225, but the item event must not be registered twice.
    ASSERT_EQ(SkillsInitSummon(Game(), p, m, kSkill, 1, 0), 1);
    EXPECT_TRUE(StatesHasState(m, state));
    EXPECT_EQ(StatsGetUnitStat(m, SKILLS_STAT_MAX_LIFE, 0), 225 << 8); // 50% twice
    EXPECT_EQ(StatsGetUnitStat(m, SKILLS_STAT_LIFE, 0), 225 << 8);
    int registered = 0;
    // Both the callback and the id have to match, so other events on the monster are not counted.
    for (UnitEvent* e = m->unitEvents; e; e = e->next)
        registered += e->callback == sCountEvent && e->id == SKILLS_EVENT_KEEP_ITEM_STAT;
    EXPECT_EQ(registered, 1);
    // No aura stat values: no list of the summon carries the state.
    EXPECT_EQ(StatsGetModifierList(m, state), nullptr);
}
} // namespace
