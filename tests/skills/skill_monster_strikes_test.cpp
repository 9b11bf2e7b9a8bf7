// The monsters' strikes that stay in place: the drain strike count by the pair of units, the
// series that strikes and rewinds, the heal formed without overflow, the direct hit, the
// charge's run, strike and recovery frames, and the stacking strike.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_ids.h"
#include "model/paths/dynamic_path.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_states.h"
#include "server/unit_messages.h"
#include "skills/skills_monster_strikes.h"

namespace
{
constexpr std::int32_t kSkill = 319;

class SkillMonsterStrikesTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 2);
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        row_ = PlainRow(kSkill);
        for (int i = 0; i < 4; ++i)
            row_->nCalc[i] = Compile("0");
        row_->nMinDam = 4;
        row_->nMaxDam = 10;
        row_->nEType = 0;
    }
    // A monster with the skill in use and a player beside it as its action target.
    std::pair<Unit*, Unit*> Pair(int x = 50)
    {
        Unit* m = Spawn(0, x, 10);
        SkillsSetBaseLevel(m, kSkill, 1, 0);
        Use(m, kSkill);
        Unit* p = Caster(x + 1, 10, -1);
        StatsSetUnitStat(p, kStatLife, 5000 << 8, 0);
        StatsSetUnitStat(p, kStatMaxLife, 5000 << 8, 0);
        PathSetTargetUnit(UnitsGetPath(m), p);
        return {m, p};
    }
    std::int32_t Life(Unit* u) { return StatsGetUnitStat(u, kStatLife, 0); }
    SkillsRecord* row_ = nullptr;
};

TEST_F(SkillMonsterStrikesTest, TheStrikeCountDependsOnThePairAloneAndIsAtLeastOne)
{
    struct Case
    {
        std::int32_t lo, hi;
    };
    for (const Case& c : {Case{2, 6}, Case{3, 3}, Case{5, 1}, Case{0, 0}, Case{-4, 0}})
        for (std::uint32_t a : {1u, 7u, 90u})
        {
            const std::int32_t n = SkillsRollStrikeCount(a, a + 3, c.lo, c.hi);
            EXPECT_EQ(n, SkillsRollStrikeCount(a, a + 3, c.lo, c.hi)) << "the same pair, the same count";
            EXPECT_EQ(n, SkillsRollStrikeCount(a + 3, a, c.lo, c.hi)) << "by the sum of the ids";
            if (c.hi <= c.lo)
                EXPECT_EQ(n, std::max(c.lo, 1)) << c.lo << ".." << c.hi;
            else
            {
                EXPECT_GE(n, std::max(c.lo, 1));
                EXPECT_LT(n, std::max(c.hi, 2));
            }
        }
    auto [m, p] = Pair();
    row_->nCalc[0] = Compile("3");
    row_->nCalc[1] = Compile("3");
    ASSERT_EQ(SkillsStartRollHitCount(Game(), m, kSkill, 1), 1);
    Skill* used = UnitsGetUsedSkill(m);
    EXPECT_EQ(SkillsGetTargetUnitId(used), 3u);
    EXPECT_EQ(SkillsGetTargetUnitType(used), p->unitId);
    EXPECT_EQ(SkillsGetSecondUnitId(used), p->unitType);
}

TEST_F(SkillMonsterStrikesTest, DrainStrikesRewindUntilTheLastAndHealWithoutOverflow)
{
    row_->nParam[0] = 3; // the frame a strike rewinds to
    row_->nCalc[2] = Compile("50");
    auto [m, p] = Pair();
    Skill* used = UnitsGetUsedSkill(m);
    // One strike: it lands and nothing rewinds.
    SkillsSetTargetUnitId(used, 1);
    SkillsSetTargetUnitType(used, p->unitId);
    SkillsSetSecondUnitId(used, p->unitType);
    m->seqPos = 6 << 8;
    const std::int32_t before = Life(p);
    EXPECT_EQ(SkillsDoDrainStrikes(Game(), m, kSkill, 1), 1);
    EXPECT_LT(Life(p), before);
    EXPECT_EQ(m->seqPos >> 8, 6) << "no rewind";
    // Two strikes: the first rewinds to Param1.
    SkillsSetTargetUnitId(used, 2);
    EXPECT_EQ(SkillsDoDrainStrikes(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(m->seqPos >> 8, 3);
    EXPECT_EQ(SkillsGetTargetUnitId(used), 1u);
    // A huge heal percent is formed in 64 bits and held to the maximum life.
    row_->nCalc[2] = Compile("60000");
    StatsSetUnitStat(m, kStatMaxLife, 300 << 8, 0);
    StatsSetUnitStat(m, kStatLife, 1 << 8, 0);
    SkillsSetTargetUnitId(used, 1);
    EXPECT_EQ(SkillsDoDrainStrikes(Game(), m, kSkill, 1), 1);
    EXPECT_GT(Life(m), 1 << 8);
    EXPECT_LE(Life(m), 300 << 8);
    // Out of reach: no strike.
    SUnitRemoveUnit(Game(), p);
    EXPECT_EQ(SkillsDoDrainStrikes(Game(), m, kSkill, 1), 0);
}

TEST_F(SkillMonsterStrikesTest, ADirectHitWithoutATargetStillActs)
{
    Unit* m = Spawn(0, 50, 10);
    SkillsSetBaseLevel(m, kSkill, 1, 0);
    Use(m, kSkill);
    EXPECT_EQ(SkillsDoDirectHit(Game(), m, kSkill, 1), 1);
    EXPECT_TRUE(m->flags & SKILLS_MISSILE_FIRED);
    row_->nEType = 1; // fire
    row_->nEMin = row_->nEMax = 20;
    auto [n, p] = Pair(60);
    const std::int32_t before = Life(p);
    EXPECT_EQ(SkillsDoDirectHit(Game(), n, kSkill, 1), 1);
    EXPECT_LT(Life(p), before) << "a sure hit of the skill's damage";
}

TEST_F(SkillMonsterStrikesTest, TheChargeRunsStrikesOnItsEventAndRecovers)
{
    for (int i = 0; i < 6; ++i)
        row_->nParam[i] = 10 + i; // Param1..6: 10..15
    row_->nCalc[0] = Compile("6");
    auto [m, p] = Pair();
    StatsSetUnitStat(m, 19, 50000, 0);
    Skill* used = UnitsGetUsedSkill(m);
    ASSERT_EQ(SkillsStartCharge(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetTargetUnitId(used), p->unitId);
    m->framePos = 12 << 8; // Param3: the run starts
    EXPECT_EQ(SkillsDoCharge(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetFlags(used), 1u);
    m->framePos = 5 << 8;
    m->frameEvent = 1; // the strike's event, the target in reach
    const std::int32_t before = Life(p);
    EXPECT_EQ(SkillsDoCharge(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(m->frameEvent, 0);
    EXPECT_LE(Life(p), before);
    m->framePos = 13 << 8; // Param4: the run ends
    EXPECT_EQ(SkillsDoCharge(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(m->framePos, 14 << 8);
    EXPECT_EQ(m->seqPos >> 8, 15);
    SkillsSetFlags(used, 2); // the recovery frames asked for
    EXPECT_EQ(SkillsDoCharge(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(m->framePos, 10 << 8);
    EXPECT_EQ(m->seqPos >> 8, 11);
    EXPECT_EQ(SkillsGetFlags(used), 0u);
}

TEST_F(SkillMonsterStrikesTest, TheChargeSpeedIsItsPercentWithoutOverflow)
{
    row_->nParam[2] = 3;
    struct Case
    {
        const char* speed; // calc1, in whole units
        std::int32_t percent;
        std::int32_t velocity;
    };
    // 0x1000 << 8 is 0x100000: at 0x8000 percent the 32-bit product overflowed; in 64 bits
    // it is 0x100000 x 0x8000 / 100.
    for (const Case& c : {Case{"6", 150, (6 << 8) * 150 / 100}, Case{"0", 100, 256},
                          Case{"4096", 0x8000, 343597383}, Case{"2", 0x20000, 0x20000 / 100 * 512}})
    {
        row_->nCalc[0] = Compile(c.speed);
        auto [m, p] = Pair();
        StatsSetUnitStat(m, kStatVelocityPercent, c.percent, 0);
        ASSERT_EQ(SkillsStartCharge(Game(), m, kSkill, 1), 1);
        m->framePos = 3 << 8;
        EXPECT_EQ(SkillsDoCharge(Game(), m, kSkill, 1), 1);
        EXPECT_EQ(PathGetVelocity(UnitsGetPath(m)), c.velocity) << c.speed << " at " << c.percent;
        SUnitRemoveUnit(Game(), p);
        SUnitRemoveUnit(Game(), m);
    }
}

TEST_F(SkillMonsterStrikesTest, TheStackingStrikeOnItsLastEventFrameDoesNotStartAgain)
{
    auto [m, p] = Pair();
    StatsSetUnitStat(m, 19, 50000, 0);
    Skill* used = UnitsGetUsedSkill(m);
    EXPECT_EQ(SkillsGetNextFrameEvent(m), 0) << "no later event";
    const std::uint32_t startsBefore = SkillsGetRunRecord().startsAccepted;
    // A hit is at most 95 percent sure: a few strikes, each on its last event frame.
    for (int i = 0; i < 8 && SkillsGetTargetUnitId(used) != 1u; ++i)
        EXPECT_EQ(SkillsDoStackingStrike(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetRunRecord().startsAccepted, startsBefore) << "not started again";
    EXPECT_EQ(SkillsGetTargetUnitId(used), 1u) << "a hit is remembered";
    PathSetTargetUnit(UnitsGetPath(m), nullptr);
    EXPECT_EQ(SkillsDoStackingStrike(Game(), m, kSkill, 1), 0) << "no target";
}

TEST_F(SkillMonsterStrikesTest, AQueuedHitIsSettledAndStartedAgain)
{
    row_->wSrvstfunc = 42; // the start it runs again
    auto [m, p] = Pair();
    StatsSetUnitStat(m, 19, 50000, 0);
    ASSERT_EQ(SkillsStartQueueHit(Game(), m, kSkill, 1), 1);
    ASSERT_TRUE(SUnitDmgFindPendingHit(m, p));
    EXPECT_EQ(SkillsDoHitAndRestart(Game(), m, kSkill, 1), 1);
    EXPECT_TRUE(SUnitDmgFindPendingHit(m, p)) << "the next action frame's hit";
    ASSERT_EQ(SkillsStartQueueEmptyHit(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(SkillsStartClearTargetable(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(m->flags & SKILLS_TARGETABLE_FLAGS, 0u);
    EXPECT_EQ(SkillsStartSetTargetable(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(m->flags & SKILLS_TARGETABLE_FLAGS, SKILLS_TARGETABLE_FLAGS);
    PathSetTargetUnit(UnitsGetPath(m), nullptr);
    EXPECT_EQ(SkillsStartQueueHit(Game(), m, kSkill, 1), 0);
    EXPECT_EQ(SkillsDoHitAndRestart(Game(), m, kSkill, 1), 0);
}
} // namespace
