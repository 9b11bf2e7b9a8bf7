// Skill calcs and level formulas against values worked out by hand from the sample skills.
#include <gtest/gtest.h>

#include "model/skills/skill_calc.h"
#include "skill_fixture.h"

namespace
{
using SkillCalc = SampleSkills;
} // namespace

TEST_F(SkillCalc, SampleFormulasAndLevelColumns)
{
    Unit* player = make(UNIT_PLAYER, 0);
    // Code 40 reads this 17 back, and code 41 reads the base level 4 set on the next line; the
    // other rows depend on the level passed in.
    StatsSetUnitStat(player, 12, 17, 0);
    SkillsSetBaseLevel(player, skill("PowerShot"), 4, 0);
    struct Case
    {
        const char* skill;
        std::int32_t code, level, value;
    };
    // Each row names a skill, a code, a level and the result. PowerShot at level 5 shows the usual
    // scheme: ln12 is 10 + 4 x 5 = 30, and calc1 adds 25 to make 55. Divisions drop the remainder,
    // so Volley at level 7 gives 2 + 7 / 3 = 4.
    const Case cases[] = {
        {"PowerShot", 55, 1, 35},        // calc1 "25+ln12", Param1 10, Param2 5
        {"PowerShot", 55, 5, 55},        //
        {"PowerShot", 0, 5, 30},         // ln12
        {"PowerShot", 0, 0, 0},          // below level 1
        {"PowerShot", 8, 0, 10},         // Param1 at any level
        {"PowerShot", 16, 9, 9},         // the level itself
        {"PowerShot", 20, 4, 30},        // ToHit 15 + 3 x LevToHit 5
        {"PowerShot", 21, 3, 4},         // mana 4 << 8 >> 8
        {"PowerShot", 42, 3, 1024},      // not shifted
        {"PowerShot", 40, 1, 17},        // the unit's stat 12
        {"PowerShot", 41, 1, 4},         // the unit's own level
        {"Volley", 55, 7, 4},            // "2+lvl/3"
        {"Volley", 41, 1, 0},            // not known
        {"WildHeart", 66, 3, 18 * 256},  // passivecalc1 "ln12*256", 10 + 2 x 4
        {"FlameBolt", 21, 5, 8},         // mana 4, lvlmana 1
        {"FlameBolt", 22, 5, 100},       // (8 x 25 / 2 << 8) >> 8
        {"ArcTouch", 22, 1, 37},         // (3 x 25 / 2 << 8) >> 8
        {"EmberArrow", 38, 3, 7 << 8},   // (EMin 3 + 2 x EMinLev1 2) << HitShift 8
        {"EmberArrow", 39, 3, 13 << 8},  // (EMax 7 + 2 x 3) << 8
        {"EmberArrow", 38, 10, 17 << 8}, // levels 9 and 10 take EMinLev2, which is 0
        {"EmberArrow", 17, 3, 7},        // >> 8: whole points
        {"FrostSpear", 19, 4, 80},       // ELen 50 + 3 x ELevLen1 10
        {"FrostSpear", 51, 10, 120},     // 50 + 7 x 10 + 2 x ELevLen2 0
        {"FrostSpear", 19, 0, 0},        //
        {"PowerShot", SKILLS_CALC_CODE_LAST + 1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkillsGetCalcParam(player, c.code, skill(c.skill), c.level), c.value)
            << c.skill << " code " << c.code << " level " << c.level;

    EXPECT_EQ(SkillsGetCalcParam(player, 0, -1, 1), 0);
    // The count is one past the last valid skill id. Bad ids and calc offsets outside the compiled
    // code both give 0.
    EXPECT_EQ(SkillsGetCalcParam(player, 0, DataTblsGetSkillsCount(), 1), 0);
    EXPECT_EQ(SkillsEvaluateCalc(player, SKILLS_NO_CALC, 0, 1), 0);
    EXPECT_EQ(SkillsEvaluateCalc(player, 0x7FFFFFFF, 0, 1), 0);
}

TEST_F(SkillCalc, LevelCurvesBracketsDamageAndKicks)
{
    EXPECT_EQ(SkillsRisingCurve(10, 60, 14), 48); // 110 x 14 / 20 = 77; 10 + 50 x 77 / 100
    // The formula alone would pass the end here: 110 x 1000 / 1006 = 109, and 10 + 50 x 109 / 100
    // = 64. The result is held at 60.
    EXPECT_EQ(SkillsRisingCurve(10, 60, 1000), 60);
    EXPECT_EQ(SkillsRisingCurve(10, 60, -6), 10) << "the zero divisor stays at the start";
    // Level 1 adds nothing. Levels 2 to 8 count 7 x 1, 9 to 16 count 8 x 2, 17 to 22 count 6 x 3,
    // 23 to 28 count 6 x 4, and 29 and 30 count 2 x 5.
    EXPECT_EQ(SkillsSumLevelBrackets(30, 1, 2, 3, 4, 5), 7 + 16 + 18 + 24 + 10);
    EXPECT_EQ(SkillsSumLevelBrackets(1, 9, 9, 9, 9, 9), 0);
    EXPECT_EQ(SkillsSumLevelBrackets(16, 1, 2, 3, 4, 5), 7 + 16);

    Unit* player = make(UNIT_PLAYER, 0);
    const std::int32_t dagger = skill("ShadowDagger"); // 3-6 plus 2 and 3 a level
    EXPECT_EQ(SkillsGetMinDamage(player, dagger, 5, 0), 3 + 4 * 2);
    EXPECT_EQ(SkillsGetMaxDamage(player, dagger, 5, 0), 6 + 4 * 3);
    // An unknown skill gives 1 to 2 damage, not 0.
    EXPECT_EQ(SkillsGetMinDamage(player, -1, 5, 0), 1);
    EXPECT_EQ(SkillsGetMaxDamage(player, -1, 5, 0), 2);

    // Kick: strength + dexterity - 20, at least 1; minimum k / 4, maximum k / 3 (8.8).
    StatsSetUnitStat(player, 0, 10, 0);
    StatsSetUnitStat(player, 2, 10, 0);
    // 10 + 10 - 20 is 0 and is raised to 1. A quarter or a third of that is less than one whole
    // point, so both ends come out as 0.
    EXPECT_EQ(SkillsGetMinDamage(player, 1, 1, 1), 0);
    EXPECT_EQ(SkillsGetMaxDamage(player, 1, 1, 1), 0);
    StatsSetUnitStat(player, 0, 40, 0);
    StatsSetUnitStat(player, 2, 40, 0);
    // 40 + 40 - 20 is 60, so the minimum is 60 / 4 = 15 and the maximum 60 / 3 = 20. The second
    // argument selects the minimum.
    EXPECT_EQ(SkillsGetKickDamage(player, 1), 15 << 8);
    EXPECT_EQ(SkillsGetKickDamage(player, 0), 20 << 8);
    Unit* monster = make(UNIT_MONSTER, 0);
    StatsSetUnitStat(monster, 12, 4, 0);
    // For a monster the kick comes from its stat 12, here 4.
    EXPECT_EQ(SkillsGetKickDamage(monster, 0), 4 << 8);

    // Fire mastery adds its percentage to elemental damage.
    const std::int32_t ember = skill("EmberArrow");
    StatsSetUnitStat(player, 329, 50, 0);
    // The last argument decides whether mastery counts: without it the minimum stays at 7, with it
    // the maximum of 13 becomes 19.5, which the 8 fraction bits can hold.
    EXPECT_EQ(SkillsGetElemMinDamage(player, ember, 3, 0), 7 << 8);
    EXPECT_EQ(SkillsGetElemMaxDamage(player, ember, 3, 1), (13 << 8) * 3 / 2);
    EXPECT_EQ(SkillsGetElemMastery(player, 3, 100), 0) << "element 3 has no mastery";

    // At level 5 the cost is 4 + 4 x 1 = 8, first in whole points and then with 8 fraction bits.
    EXPECT_EQ(SkillsGetManaCostShifted(skill("FlameBolt"), 5), 8);
    EXPECT_EQ(SkillsGetManaCost(skill("FlameBolt"), 5), 8 << 8);
}

TEST_F(SkillCalc, RandomDrawsStepTheUnitsSeed)
{
    std::int32_t calcs[3] = {};
    // The three ranges hold one value, a power of two and neither, and each is drawn in its own
    // way below.
    DataTblsSkillCalcCompile("rand(3,3)", &calcs[0], 0, 4, 0, 0);
    DataTblsSkillCalcCompile("rand(0,7)", &calcs[1], 0, 4, 0, 0);
    DataTblsSkillCalcCompile("rand(0,9)", &calcs[2], 0, 4, 0, 0);
    for (std::int32_t calc : calcs)
        ASSERT_GE(calc, 0) << "compiled after the load";
    Unit* unit = make(UNIT_MONSTER, 0);
    SeedSet(&unit->seed, 12345, 666);
    EXPECT_EQ(SkillsEvaluateCalc(unit, calcs[0], 0, 1), 3);
    EXPECT_EQ(unit->seed.low, 12345u) << "a draw from one value takes no step";

    // A second seed with the same start is stepped once for each expected draw, so the two
    // evaluations must stay in this order. Eight values are picked with a mask, ten with a
    // remainder.
    Seed oracle{};
    SeedSet(&oracle, 12345, 666);
    EXPECT_EQ(SkillsEvaluateCalc(unit, calcs[1], 0, 1), static_cast<std::int32_t>(SeedStep(&oracle) & 7));
    EXPECT_EQ(SkillsEvaluateCalc(unit, calcs[2], 0, 1), static_cast<std::int32_t>(SeedStep(&oracle) % 10));
    // Equal seeds afterwards show that each draw took exactly one step.
    EXPECT_EQ(unit->seed.low, oracle.low);
    EXPECT_EQ(SkillsEvaluateCalc(nullptr, calcs[1], 0, 1), 0) << "no unit, no seed: the low end";
}
