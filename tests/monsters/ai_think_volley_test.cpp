// The volley caster against its rolls, then what single thinks of the table cannot show: a
// volley's steps and stored phase, the skills each difficulty may pick, and the target choice.
#include "ai_think_fixture.h"

#include <set>

#include "model/stats/stat_list.h"
#include "model/units/unit_position.h"

namespace
{
class AiThinkVolleyTest : public AiThinkTest
{
  protected:
    void SetUp() override
    {
        AiThinkTest::SetUp();
        for (int k = 2; k < MONSTATS_SKILLS; ++k)
            Row(0)->nSkill[k] = -1;
    }
    void PrepareTarget(Unit* t) override
    {
        SUnitSetAlignment(t, 2, 0);
        t->flags |= UNITFLAG_TARGETABLE;
    }
};

constexpr std::int16_t kSkill = 1;

TEST_F(AiThinkVolleyTest, EveryStepAgainstItsRolls)
{
    const std::int32_t A1 = MONMODE_ATTACK1, WL = MONMODE_WALK;
    // At full life F is 0: the melee step sidesteps on 80 or more and strikes below 80, the
    // opening volleys below 50.
    const Case cases[] = {
        {"50 far closes in", 50, false, {}, {}, WL, 0, 25},
        {"50 melee volley opens with a sidestep", 50, true, {}, {{1, 100}}, WL, 0},
        {"50 melee strikes", 50, true, {{-80, 1, true}, {-80, 2, true}}, {{1, -1}}, A1, 0},
        {"50 melee casts an unset Skill3: waits 10",
         50,
         true,
         {{-80, 1, true}, {-80, 2, false}},
         {{1, -1}},
         kWait,
         10},
        {"50 melee sidesteps", 50, true, {{-80, 1, false}}, {{1, -1}}, WL, 0},
        {"50 opening volley", 50, false, {{-50, 0, true}}, {}, WL, 0, 8},
        {"50 default sidesteps", 50, false, {{-50, 0, false}, {-65, 1, true}, {-65, 2, true}}, {}, WL, 0, 8},
        {"50 default walks up", 50, false, {{-50, 0, false}, {-65, 1, true}, {-65, 2, false}}, {}, WL, 0, 2},
        {"50 default waits 10", 50, false, {{-50, 0, false}, {-65, 1, false}}, {}, kWait, 10, 8},
    };
    for (const Case& c : cases)
        RunCase(c);
}

// A volley counts its steps down and keeps phase 2 until its last; at difficulty 0 it casts
// only Skill1, Skill2 and Skill4, at 2 also Skill5 within 14 (Skill6 only where the line is
// blocked).
TEST_F(AiThinkVolleyTest, AVolleyCountsDownAndEachDifficultyPicksItsSkills)
{
    // Each skill in a mode of its own that the test class plays, to tell them apart.
    const std::uint8_t modes[6] = {MONMODE_SKILL1,  MONMODE_SKILL2,  MONMODE_WALK,
                                   MONMODE_ATTACK2, MONMODE_ATTACK1, MONMODE_CAST};
    for (int k = 0; k < 6; ++k)
    {
        Row(0)->nSkill[k] = kSkill;
        Row(0)->nSkillMode[k] = modes[k];
    }
    SetAip(2, 0);
    SetAip(3, 100);
    Row(0)->wAI = 50;
    const auto castModes = [&](int difficulty, int dx, int d)
    {
        Game()->difficulty = static_cast<std::uint8_t>(difficulty);
        std::set<std::uint32_t> seen;
        for (std::uint32_t seed = 1; seed <= 60; ++seed)
        {
            Unit* m = Spawn(0, 50, 20);
            Unit* t = Player(50 + dx, 20);
            PrepareTarget(t);
            EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
            SeedSet(&m->seed, seed, 666);
            AiControlRecord* r = AiGeneralGetRecord(m);
            r->param[0] = 2;
            r->param[1] = 1;
            r->param[2] = 2;
            const Case c{"", 50, false, {}, {}, 0, 0, d};
            AiThinkContext context = Context(m, t, c);
            AiThink50(Game(), m, &context);
            seen.insert(m->mode);
            EXPECT_EQ(r->param[0], 1);
            EXPECT_EQ(r->param[2], 2) << "not the last step";
            MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
            EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
            AiThink50(Game(), m, &context);
            EXPECT_EQ(r->param[0], 0);
            EXPECT_EQ(r->param[2], 0) << "the last step";
            EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
            SUnitRemoveUnit(Game(), m);
            SUnitRemoveUnit(Game(), t);
        }
        return seen;
    };
    EXPECT_EQ(castModes(0, 10, 8), (std::set<std::uint32_t>{MONMODE_SKILL1, MONMODE_SKILL2, MONMODE_ATTACK2}));
    const std::set<std::uint32_t> near = castModes(2, 10, 8);
    EXPECT_TRUE(near.count(MONMODE_ATTACK1)) << "Skill5 within 14";
    EXPECT_FALSE(near.count(MONMODE_CAST));
}

// The weakest unit around with chance aip2; else, with a player among them, the weakest with
// chance aip3 and the row's target otherwise; without a player, the row's target.
TEST_F(AiThinkVolleyTest, TheVolleyTargetIsOftenTheWeakestAround)
{
    Unit* m = Spawn(0, 50, 20);
    Unit* strong = Player(54, 20);
    Unit* weak = Player(56, 22);
    Unit* fallback = Player(58, 20);
    for (Unit* p : {strong, weak, fallback})
        PrepareTarget(p);
    for (Unit* p : {strong, fallback})
        StatsSetUnitStat(p, 6, 50 << 8, 0);
    StatsSetUnitStat(weak, 6, 5 << 8, 0);
    AiVolleySearch s{};
    s.nearestDistance = s.weakestLife = s.nearestPlayerDistance = 0x7FFFFFFF;
    AiSearchUnits(Game(), m, &s, AiSearchCbVolleyTargets, 1);
    EXPECT_EQ(s.weakest, weak);
    EXPECT_EQ(s.nearestPlayer, strong);
    EXPECT_EQ(s.countWithin15, 3);
    struct Choice
    {
        int aip2, aip3;
        Unit* expected;
    };
    for (const Choice& c : {Choice{100, 0, weak}, Choice{0, 100, weak}, Choice{0, 0, fallback}})
    {
        SetAip(2, c.aip2);
        SetAip(3, c.aip3);
        EXPECT_EQ(AiChooseVolleyTarget(Game(), m, Row(0), fallback), c.expected) << c.aip2 << " " << c.aip3;
    }
}
} // namespace
