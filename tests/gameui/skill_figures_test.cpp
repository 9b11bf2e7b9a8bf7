// The weapon, elemental and per-hand figures, the character panel's figure tables and its
// skill blocks, worked out here from the stats by the rules.
#include "skill_desc_fixture.h"

#include <vector>

#include "gameui/skills/char_skills.h"
#include "gameui/skills/skill_char_figures.h"
#include "gameui/skills/skill_desc.h"
#include "gameui/skills/skill_figures.h"
#include "gameui/text/color_codes.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_list.h"

namespace
{

class SkillFigures : public SkillDescFixture
{
  protected:
    Skill* Learn(Unit* unit, const char* name) { return SkillsAddSkillRecord(unit, SkillId(name)); }
    static void Set(Unit* unit, std::initializer_list<std::pair<std::int32_t, std::int32_t>> stats)
    {
        for (const auto& [stat, value] : stats)
            StatsSetUnitStat(unit, stat, value, 0);
    }
};

// The character panel's figure tables and its skill blocks, over the same fixture.
class CharPanelFigures : public SkillFigures
{
};
class ActiveSkills : public SkillFigures
{
};

TEST_F(SkillFigures, WeaponDamageWithoutAWeaponByShareAndPercent)
{
    struct Case
    {
        const char* skill;
        std::int32_t str, pct, startMin, startMax;
        std::int32_t wantMin, wantMax;
    };
    // Attack takes the whole weapon (128), Hurl Axe none: its percent still scales the range.
    for (const Case& c : std::vector<Case>{
             {"Attack", 0, 0, 0, 0, 31, 62},  // stat 21 + 1, stat 22 + 2
             {"Attack", 50, 0, 0, 0, 46, 93}, // strength counts as percent without a weapon
             {"Attack", 0, -95, 0, 0, 3, 6},  // at or below -90: 10 %
             {"Attack", 0, -90, 0, 0, 3, 6},
             {"Attack", 0, -89, 0, 0, 3, 6},     // 11 %: 31 x 11 / 100 = 3, 62 x 11 / 100 = 6
             {"HurlAxe", 0, 50, 10, 20, 15, 30}, // no weapon share; the percent scales the start
         })
    {
        Unit* p = Player(1);
        Set(p, {{21, 30}, {22, 60}, {0, c.str}, {25, c.pct}});
        std::int32_t min = c.startMin, max = c.startMax, colour = 0;
        SkillFigGetWeaponDamage(p, &min, &max, &colour, 0, 0, Learn(p, c.skill), 0, nullptr);
        EXPECT_EQ(min, c.wantMin) << c.skill << " " << c.pct;
        EXPECT_EQ(max, c.wantMax) << c.skill << " " << c.pct;
    }
}

TEST_F(SkillFigures, ProductsOfHostStatsStayInRange)
{
    Unit* p = Player(1);
    Set(p, {{21, 2000000000}, {22, 2100000000}, {25, 100000}});
    std::int32_t min = 0, max = 0, colour = 0;
    SkillFigGetWeaponDamage(p, &min, &max, &colour, 0, 0, Learn(p, "Attack"), 0, nullptr);
    EXPECT_EQ(min, INT32_MAX);
    EXPECT_EQ(max, INT32_MAX);
    Set(p, {{57, 2000000000}, {58, 2000000000}, {101, 1000}, {332, 100000}});
    min = max = 0;
    SkillFigGetElementalDamage(p, &min, &max, &colour, nullptr);
    EXPECT_GT(min, 0);
    EXPECT_GT(max, 0);
}

TEST_F(SkillFigures, ElementalDamageFromStatsWithItsColoursAndTheMinimumGap)
{
    struct Case
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> stats;
        std::int32_t min, max, colour;
    };
    for (const Case& c : std::vector<Case>{
             {{{48, 5}, {49, 10}, {329, 50}}, 7, 15, 1},                           // fire with its percent
             {{{50, 5}, {51, 5}}, 5, 6, 9},                                        // equal bounds: max one above
             {{{54, 3}, {55, 4}, {52, 1}, {53, 2}}, 4, 6, 3},                      // cold then magic
             {{{57, 256}, {58, 512}, {59, 100}, {326, 4}}, 25, 50, 2},             // length 100 / 4
             {{{57, 256}, {58, 512}, {59, 100}, {326, 4}, {101, 50}}, 50, 100, 2}, // stat 101 wins
             {{{57, 256}, {58, 512}, {59, 100}, {326, 0}}, 100, 200, 2},           // divisor at least 1
             {{}, 0, 0, 0},
         })
    {
        Unit* p = Player(1);
        for (const auto& [stat, value] : c.stats)
            StatsSetUnitStat(p, stat, value, 0);
        std::int32_t min = 0, max = 0, colour = 0;
        SkillFigGetElementalDamage(p, &min, &max, &colour, nullptr);
        EXPECT_EQ(min, c.min) << c.stats.size();
        EXPECT_EQ(max, c.max) << c.stats.size();
        EXPECT_EQ(colour, c.colour) << c.stats.size();
    }
}

TEST_F(SkillFigures, TwoWeaponsOfADualWieldClassGiveOneFigureEachAndAShieldOne)
{
    auto hands = [&](std::uint32_t classId, const char* second, std::int32_t* out)
    {
        Unit* p = Player(classId);
        Unit* a = Item("ssd", 100 + classId * 2);
        Unit* b = Item(second, 101 + classId * 2);
        Set(a, {{21, 5}, {22, 10}});
        Set(b, {{21, 7}, {22, 14}});
        Equip(p, a, 4);
        Equip(p, b, 5);
        std::int32_t c1 = 0, c2 = 0;
        out[0] = out[1] = out[2] = out[3] = 0;
        SkillFigDualWieldSplit(p, &out[0], &out[1], &c1, &out[2], &out[3], &c2, Learn(p, "Attack"),
                               SkillFigWeaponAndElemental, 0, 0);
    };
    std::int32_t r[4];
    hands(4, "scm", r);
    EXPECT_EQ((std::vector<std::int32_t>{r[0], r[1], r[2], r[3]}), (std::vector<std::int32_t>{5, 10, 7, 14}));
    hands(6, "buc", r); // a shield: one pass over both hands' stats
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[3], 0);
    EXPECT_GT(r[1], 0);
    hands(1, "scm", r); // not a dual-wield class: no split
    EXPECT_EQ((std::vector<std::int32_t>{r[0], r[1], r[2], r[3]}), (std::vector<std::int32_t>{0, 0, 0, 0}));
}

TEST_F(SkillFigures, TheSkillsOwnElementalRangeTotalsABurnOverItsLength)
{
    for (const char* name : {"FlameBolt", "WitheringTouch", "ArcTouch"})
    {
        const std::int32_t id = SkillId(name);
        const SkillsRecord* row = DataTblsGetSkillsRecord(id);
        std::int64_t a = SkillsGetElemMinDamage(player_, id, 2, 1), b = SkillsGetElemMaxDamage(player_, id, 2, 1);
        if (row->nEType == 5)
        {
            a *= SkillsGetElemLength(player_, id, 2);
            b *= SkillsGetElemLength(player_, id, 2);
        }
        std::int32_t min = 1, max = 1, colour = 0;
        SkillFigGetSkillElemDamage(player_, id, row, 2, &min, &max, &colour);
        EXPECT_EQ(min, 1 + (a >> 8)) << name;
        EXPECT_EQ(max, 1 + (b >> 8)) << name;
        EXPECT_EQ(colour, SkillFigElemColour(row->nEType)) << name;
    }
}

TEST_F(CharPanelFigures, FigureTablesRangeTextsAndTheTwoPartRule)
{
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(SkillFigDamageFunction(i) != nullptr, (i >= 1 && i <= 14) || (i >= 17 && i <= 24)) << i;
    for (int i = -1; i < 20; ++i)
        EXPECT_EQ(SkillFigAttackFunction(i) != nullptr, i >= 1 && i <= 5) << i;

    UChar t[SKILLFIG_TEXT_SIZE];
    SkillFigFormatRange(t, 12345, 20499);
    EXPECT_EQ(Utf8(t), "12K-20K");
    SkillFigFormatRange(t, 7, 7);
    EXPECT_EQ(Utf8(t), "7");
    SkillFigFormatSingle(t, 7, 7);
    EXPECT_EQ(Utf8(t), "7-8");
    EXPECT_EQ(SkillFigShare(2000000, 64), 1000000);
    EXPECT_EQ(SkillFigShare(100, 64), 50);

    // Figure 23 without a weapon: the weapon part above, the skill's own element below.
    Unit* p = Player(1);
    Set(p, {{21, 2}, {22, 4}});
    Skill* bolt = Learn(p, "FlameBolt");
    // The sample's bolt has its damage in whole points: read as 8.8 it would show 0.
    const_cast<SkillsRecord*>(SkillsGetSkillsRow(bolt))->nHitShift = 8;
    SkillDamageFigure f;
    ASSERT_GT(SkillsGetElemMinDamage(p, SkillId("FlameBolt"), 3, 1) >> 8, 0);
    SkillFigDamageFunction(23)(p, bolt, SkillsGetSkillsRow(bolt), 3, &f);
    ASSERT_EQ(f.lines, 2);
    EXPECT_EQ(f.min[0], 3);
    EXPECT_EQ(f.max[0], 6);
    EXPECT_EQ(f.min[1], SkillsGetElemMinDamage(p, SkillId("FlameBolt"), 3, 1) >> 8);
    EXPECT_EQ(f.colour[1], 1);
    // Its first part empty: the second alone.
    Set(p, {{25, -200}}); // 10 % of 3 and 6 is 0
    f = SkillDamageFigure{};
    SkillFigDamageFunction(23)(p, bolt, SkillsGetSkillsRow(bolt), 3, &f);
    EXPECT_EQ(f.lines, 1);
    EXPECT_EQ(f.colour[0], 1);

    // Figure 8 with empty ddam formulas: the elemental damage per second.
    f = SkillDamageFigure{};
    SkillFigDamageFunction(8)(p, bolt, SkillsGetSkillsRow(bolt), 2, &f);
    EXPECT_EQ(f.min[0], (SkillsGetElemMinDamage(p, SkillId("FlameBolt"), 2, 1) * 25) >> 8);
}

// Both blocks' attack lines are labelled from these: the plain attack's own label once read
// "Chance to Block", so a player saw that on both rows.
TEST_F(ActiveSkills, TheSampleAttackLabelsNameTheAttack)
{
    ASSERT_TRUE(StringTableIsLoaded());
    for (std::uint16_t id : {std::uint16_t{4063}, std::uint16_t{4065}})
    {
        EXPECT_NE(S(id).find("Attack"), std::string::npos) << id << ": " << S(id);
        EXPECT_EQ(S(id).find("Block"), std::string::npos) << id << ": " << S(id);
    }
}

TEST_F(ActiveSkills, BlocksShowTheirFiguresOnlyForUsableSkills)
{
    for (int r = 0; r <= 10; ++r)
        EXPECT_EQ(CharSkillsShowFigures(r), r == 0 || r == 1 || r == 6 || r == 8) << r;

    Unit* p = Player(1);
    Set(p, {{21, 2}, {22, 4}, {19, 50}}); // stat 19: attack rating
    Skill* attack = Learn(p, "Attack");
    Skill* bolt = Learn(p, "FlameBolt");
    CharSkillBlock b;
    ASSERT_TRUE(CharSkillsBuildBlock(p, attack, 0, &b));
    UChar name[CHARSKILL_NAME_SIZE];
    UnicodeCopy(name, StringTableGet(DataTblsGetSkillDescRecord(SkillsGetSkillsRow(attack)->wSkilldesc)->wStrAlt),
                CHARSKILL_NAME_SIZE);
    EXPECT_EQ(Utf8(b.name), Utf8(UnicodeToUpper1252(name)));
    if (b.hasAttack)
    {
        EXPECT_EQ(b.attackLabel, 4065) << "skill 0's own label";
    }
    for (int refusal : {2, 3, 4, 5, 7, 9})
    {
        ASSERT_TRUE(CharSkillsBuildBlock(p, bolt, refusal, &b));
        EXPECT_FALSE(b.hasDamage || b.hasAttack) << refusal;
        EXPECT_TRUE(b.present);
    }
    // A name longer than the block's 32 characters is cut at 31.
    auto* desc = const_cast<SkillDescRecord*>(DataTblsGetSkillDescRecord(SkillsGetSkillsRow(bolt)->wSkilldesc));
    desc->wStrAlt = Key("KeysWheelHeld");
    ASSERT_GE(UnicodeLength(StringTableGet(desc->wStrAlt)), 32u);
    ASSERT_TRUE(CharSkillsBuildBlock(p, bolt, 0, &b));
    EXPECT_EQ(UnicodeLength(b.name), 31u);
    EXPECT_FALSE(CharSkillsBuildBlock(p, nullptr, 0, &b));
    EXPECT_EQ(CharPanelGetSkillAttack(nullptr, 0), 0);
    CharPanelDrawActiveSkills(nullptr); // no unit: nothing
}

} // namespace
