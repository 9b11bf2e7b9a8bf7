// The description lines of every type, with the figures worked out here from the skills' own
// calcs (the server's) and the texts from the sample strings.
#include "skill_desc_fixture.h"

#include <vector>

#include "gameui/skills/skill_desc.h"
#include "gameui/skills/skill_figures.h"
#include "model/missiles/missile_calc.h"
#include "model/missiles/missile_data.h"
#include "model/skills/skill_calc.h"
#include "lang/text_format.h"
#include "model/stats/stat_list.h"
#include "tables/general_tables.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_level.h"
#include "tables/monsters/monsters.h"

namespace
{

// Builds skill description lines one slot at a time and compares the text and the return value
// with expectations put together from the sample strings. Most cases are rows of a table that
// Check() passes through Build() to SkillDescBuildSlotLine; figures for damage, duration and
// summons are first worked out from the skill, missile and monster calcs. The game setting made by
// SkillDescSetGame lives outside the fixture, so tests that depend on it set it first.
constexpr std::uint16_t N = SKILLDESC_NO_TEXT;
constexpr std::uint16_t TA = 4060, TB = 4062; // two plain sample texts

class SkillDescText : public SkillDescFixture
{
  protected:
    // One slot and its outcome: A and B are text ids, a and b the two values. The result is
    // compared apart from the text, because an empty line can come with 1 as well as with 0.
    struct Case
    {
        int type;
        std::uint16_t A, B;
        std::int32_t a, b;
        std::string want;
        int result = 1;
        std::int32_t level = 1;
        const char* skill = "FlameBolt";
    };

    std::string Build(const Case& c, int* result, int baseColour = 0, std::int32_t charge = 0,
                      const SkillsRecord* row = nullptr)
    {
        // The id still names the loaded skill when a row is passed in, so a test can try a changed
        // copy of the row without touching the table.
        const std::int32_t id = SkillId(c.skill);
        UChar text[SKILLDESC_TEXT_SIZE] = {0};
        *result = SkillDescBuildSlotLine(player_, text, row ? row : DataTblsGetSkillsRecord(id), id, c.level,
                                         charge, SkillDescSlot{c.type, c.A, c.B, c.a, c.b}, baseColour);
        return Utf8(text);
    }
    void Check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
        {
            // Starts at -1, a value no case expects, so a result that was never written shows up
            // as a failure.
            int result = -1;
            EXPECT_EQ(Build(c, &result), c.want) << "type " << c.type << " a " << c.a << " b " << c.b;
            EXPECT_EQ(result, c.result) << "type " << c.type << " a " << c.a << " b " << c.b;
        }
    }
    // A duration as the seconds shape writes it, with its unit.
    static std::string Secs(std::int64_t f)
    {
        // Durations count 25 frames to a second and tenths are cut, not rounded: 30 frames give s
        // = 1 and t = 50 / 25 = 2, so "1.2". Text 4267 goes with a bare "1", that is 25 to 27
        // frames; 28 frames already give "1.1" and take 4268.
        const std::int64_t s = f / 25, t = ((f - 25 * s) * 10) / 25;
        return (t ? std::to_string(s) + "." + std::to_string(t) : std::to_string(s)) +
               (f >= 25 && f <= 49 && t == 0 ? S(4267) : S(4268));
    }
    static std::string Colour(int digit) { return S(3994) + std::to_string(digit); }
    void SetUp() override
    {
        SkillDescFixture::SetUp();
        // These can be read only after the base SetUp has loaded the strings. E ends a line, and
        // sA and sB are the texts of TA and TB.
        E = S(3998), sep = S(3997), bl = S(3995), pc = S(4275), sA = S(TA), sB = S(TB);
    }
    std::string E, sep, bl, pc, sA, sB;
};

TEST_F(SkillDescText, ValuesRangesTextsAndFormatsOfEveryPlainType)
{
    SkillDescSetGame(SkillDescGame{});
    // These keys name texts with places for values, unlike TA and TB, so their cases expect the
    // finished wording, such as "Level 9".
    const std::uint16_t level = Key("LevelLine"), two = Key("ExpText"), paren = Key("RunKey");
    ASSERT_NE(level, 0);
    // The rows pin down small differences between similar types. Types 17, 47, 52 and 58 shrink an
    // equal pair to one number, so 4 and 4 give "4"; type 58 then also puts sB after the number
    // instead of before it. Type 33 is empty at level 1 and shown at level 2. For a missing text
    // or value, types 2, 42, 63 to 66 and their like still return 1, while 71 to 75, 40 and 46
    // return 0. Types 0 and 76 mark the outside of the range.
    Check({
        {2, TA, TB, 5, 0, sA + "+5" + sB + E},
        {2, TA, TB, 0, 0, ""},
        {2, TA, TB, -3, 0, sA + "-3" + sB + E},
        {3, TA, TB, 5, 0, sA + "5" + sB + E},
        {4, TA, TB, 5, 0, sA + "+5" + E},
        {5, TA, TB, 5, 0, sA + "5" + E},
        {6, TA, TB, 5, 0, "+5" + sA + E},
        {7, TA, TB, 5, 0, "5" + sA + E},
        {15, TA, TB, 0, 0, sA + sep + bl + sB + E},
        {17, TA, TB, 3, 7, sB + sA + "3-7" + S(4286) + E},
        {17, TA, TB, 4, 4, sB + sA + "4" + S(4286) + E},
        {20, TA, TB, 5, 0, sA + "+5" + pc + sB + E},
        {21, TA, TB, 5, 0, sA + "5" + pc + sB + E},
        {32, TA, TB, 5, 0, sA + sB + "+5" + pc + E},
        {33, TA, TB, 5, 0, ""},
        {33, TA, TB, 5, 0, sA + sB + E, 1, 2},
        {35, TA, TB, 3, 7, sA + sep + bl + "3-7" + E},
        {36, TA, TB, 1, 0, "1" + sA + E},
        {36, TA, TB, 2, 0, "2" + sB + E},
        {36, TA, TB, 0, 0, ""},
        {38, TA, TB, 3, 7, sA + "3-7" + sB + E},
        {38, N, N, 3, 7, "3-7" + E},
        {42, TA, TB, 3, 7, sA + sep + bl + "+3.7" + bl + sB + E},
        {42, N, TB, 3, 7, ""},
        {42, TA, TB, 0, 0, ""},
        {47, TA, TB, 3, 7, sA + "3-7" + E},
        {47, TA, TB, 4, 4, sA + "4" + E},
        {51, level, N, 9, 0, "Level 9" + E},
        {51, N, N, 9, 0, S(N) + E},
        {52, TA, TB, 3, 7, sA + "+3-7" + sB + E},
        {52, TA, TB, 4, 4, sA + "+4" + sB + E},
        {58, TA, TB, 3, 7, sA + sB + "+3-7" + E},
        {58, TA, TB, 4, 4, sA + "+4" + sB + E},
        {62, TA, TB, 3, 7, sA + sB + "3-7" + E},
        {63, TA, TB, 5, 0, sA + sep + bl + "+5" + S(4001) + bl + sB + E},
        {63, N, TB, 5, 0, "+5" + S(4001) + bl + sB + E},
        {67, TA, TB, -5, 0, sA + sep + bl + "-5" + bl + sB + E},
        {64, TA, TB, 3, 7, sA + sep + bl + "+3" + S(4000) + "7" + bl + sB + E},
        {64, TA, TB, 3, 0, ""},
        {65, TA, TB, 0, 0, sA + sep + bl + sB + E},
        {65, TA, N, 0, 0, ""},
        {66, level, N, 4, 0, "Level 4" + E},
        {66, N, N, 4, 0, ""},
        {68, TA, TB, 5, 0, "5" + sA + sB + E},
        {69, TA, TB, 5, 0, sA + sep + bl + sB + bl + "5" + E},
        {70, TA, TB, 5, 0, sA + sB + "+5" + E},
        {70, TA, TB, 0, 0, sA},
        {71, TA, level, 6, 0, sA + sep + bl + "Level 6" + E},
        {71, TA, N, 6, 0, "", 0},
        {72, TA, TB, 3, 7, "+3" + S(4000) + "7" + bl + sA + E},
        {72, TA, TB, 0, 7, "", 0},
        {73, TA, TB, 3, 7, "3" + S(4000) + "7" + bl + sA + E},
        {73, TA, TB, 3, 0, "", 0},
        {74, level, N, 12, 0, "Level 12" + E},
        {74, N, N, 12, 0, "", 0},
        {75, two, N, 3, 7, "Experience: 3 / 7" + E},
        {75, N, N, 3, 7, "", 0},
        {40, paren, TB, 0, 0, "(" + sB + ")" + Colour(0) + E},
        {40, paren, TB, 2, 0, Colour(2) + "(" + sB + ")" + Colour(0) + E},
        {40, N, TB, 2, 0, "", 0},
        {46, paren, TB, 0, 1, "(" + sB + ")" + Colour(0) + E},
        {46, paren, TB, 0, 0, "", 0},
        {18, TA, TB, 4, 0, Colour(4) + sA + Colour(0) + E},
        {25, TA, TB, 0, 0, sA + sB + Colour(0) + E},
        {25, TA, N, 1, 0, Colour(1) + sA + Colour(0) + E},
        {0, TA, TB, 5, 0, "", 0},
        {76, TA, TB, 5, 0, "", 0},
    });
}

TEST_F(SkillDescText, SecondsYardsAndFixedPointAsTheirRulesRound)
{
    // Digits are cut, not rounded: type 12 turns 3 frames into "0.1", and 2 frames (0.08) leave
    // just sB without a line end. In type 16 one broken value gives both a decimal, so 30 and 75
    // read "1.2-3.0" while 50 and 75 read "2-3". Types 43 and 44 divide by 256: 276 is 1.078,
    // shown as "1.0" or "1.07". Type 43 drops the decimals when both ends are whole, but does not
    // merge equal ends.
    Check({
        {12, TA, TB, 25, 0, sB + sA + "1" + S(4267) + E},
        {12, TA, TB, 50, 0, sB + sA + "2" + S(4268) + E},
        {12, TA, TB, 30, 0, sB + sA + "1.2" + S(4268) + E},
        {12, TA, TB, 3, 0, sB + sA + "0.1" + S(4268) + E},
        {12, TA, TB, 2, 0, sB},
        {57, TA, TB, 25, 0, sA + "+1" + S(4267) + E},
        {16, TA, TB, 50, 75, S(4272) + "2-3" + S(4268) + E},
        {16, TA, TB, 30, 75, S(4272) + "1.2-3.0" + S(4268) + E},
        {16, TA, TB, 0, 10, ""},
        {19, TA, TB, 3, 0, sB + sA + "2" + S(4278) + E},
        {19, TA, TB, 4, 0, sB + sA + "2.6" + S(4278) + E},
        {19, TA, TB, 1, 0, sB + sA + "1.6" + S(4288) + E},
        {37, TA, TB, 3, 0, sA + "1" + S(4288) + E},
        {37, TA, TB, 9, 0, sA + "3" + S(4278) + E},
        {43, TA, TB, 276, 640, sA + "1.0-2.5" + sB + E},
        {44, TA, TB, 276, 640, sA + "1.07-2.50" + sB + E},
        {43, TA, TB, 128, 128, sA + "0.5-0.5" + sB + E},
        {43, TA, TB, 512, 768, sA + "2-3" + sB + E},
        {43, TA, TB, 0, 0, ""},
        {60, TA, TB, 384, 0, sA + "+1.5" + sB + E},
        {61, N, TB, 384, 0, "1.5" + sB + E},
        {60, TA, TB, 384, 100, sA + "+1.50" + sB + E},
        {60, TA, TB, 0, 0, ""},
    });
}

TEST_F(SkillDescText, TheManaCostByShiftScaleAndCharge)
{
    const std::int32_t id = SkillId("FlameBolt");
    // A copy, so the mana fields can be changed step by step while the loaded row stays as it is.
    SkillsRecord row = *DataTblsGetSkillsRecord(id);
    row.nMana = 3;
    row.nLvlmana = 1;
    row.nManashift = 6;
    row.nMinmana = 0;
    const std::string mana = S(DataTblsGetSkillDescRecord(row.wSkilldesc)->wStrMana);
    int result = -1;
    // The cost is kept in 256ths: 3 shifted left by 6 is 192, and 192 / 256 = 0.75, cut to "0.7".
    // The next case passes 100 as the first value and gets the second digit.
    EXPECT_EQ(Build({1, N, N, 0, 0, ""}, &result, 0, 0, &row), mana + "0.7" + E);
    EXPECT_EQ(Build({1, N, N, 100, 0, ""}, &result, 0, 0, &row), mana + "0.75" + E);
    EXPECT_EQ(Build({1, N, N, 0, 0, "", 1, 3}, &result, 0, 0, &row), mana + "1.2" + E); // 320 / 256
    // With a charge count of 5 the line shows the charges and no mana cost.
    EXPECT_EQ(Build({1, N, N, 0, 0, ""}, &result, 0, 5, &row), S(21252) + "5" + bl + S(21248) + S(21253) + E);
    row.nManashift = 8;
    EXPECT_EQ(Build({1, N, N, 0, 0, ""}, &result, 0, 0, &row), mana + "3" + E);
    row.nManashift = 6;
    row.nMinmana = 2;
    // nMinmana is in whole points and lifts the 0.75 to 2.
    EXPECT_EQ(Build({1, N, N, 0, 0, ""}, &result, 0, 0, &row), mana + "2" + E);
    // A host's level of any size: bounded, no overflow.
    EXPECT_EQ(Build({1, N, N, 0, 0, "", 1, 0x7FFFFFFF}, &result, 0, 0, &row), mana + "8388607" + E);
    // nMinmana is still 2 here, so this also shows that a skill with no cost gets no line instead
    // of the minimum; the result stays 1.
    row.nMana = row.nLvlmana = 0;
    EXPECT_EQ(Build({1, N, N, 0, 0, ""}, &result, 0, 0, &row), "");
    EXPECT_EQ(result, 1);
}

// The figures of the skill's own damage, missile and summon, against the skill calcs.
TEST_F(SkillDescText, SkillFiguresAreTheCalcsTheServerPlaysBy)
{
    SkillDescSetGame(SkillDescGame{});
    const std::int32_t bolt = SkillId("FlameBolt"), touch = SkillId("WitheringTouch"),
                       dagger = SkillId("ShadowDagger");
    const std::int32_t L = 3;
    // The sample's bolt has its damage in whole points: read as 8.8 it would show 0.
    const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(bolt))->nHitShift = 8;
    // The missile figures below add the same 50 percent by hand, so the two numbers must change
    // together.
    StatsSetUnitStat(player_, 329, 50, 0);
    auto range = [](std::int32_t lo, std::int32_t hi)
    { return lo == hi ? std::to_string(lo) : std::to_string(lo) + "-" + std::to_string(hi); };
    const std::int32_t emin = SkillsGetElemMinDamage(player_, bolt, L, 1);
    const std::int32_t emax = SkillsGetElemMaxDamage(player_, bolt, L, 1);
    // Guards the case table: with a damage below one whole point, the expected text would read 0
    // and prove little.
    ASSERT_GT(emin / 256, 0);
    const std::string boltElem = S(4257) + range(emin / 256, emax / 256) + E;

    const std::int32_t tlen = SkillsGetElemLength(player_, touch, L);
    // The expected texts below have this length written in, as "3" seconds (75 / 25) and as the
    // factor 75 in the poison total.
    ASSERT_EQ(tlen, 75) << "the sample's poison length";
    // The rate is per frame in 256ths and is multiplied by 75 before the shift, so the fractions
    // count; 64 bits leave room for the product.
    const std::int64_t tmin = SkillsGetElemMinDamage(player_, touch, L, 1);
    const std::int64_t tmax = SkillsGetElemMaxDamage(player_, touch, L, 1);

    // The sample's dagger has its damage in whole points: read as 8.8 it would show 0.
    const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(dagger))->nHitShift = 8;
    const std::int32_t pmin = SkillsGetMinDamage(player_, dagger, L, 0) >> 8;
    const std::int32_t pmax = SkillsGetMaxDamage(player_, dagger, L, 0) >> 8;
    ASSERT_GT(pmax, 0);
    // Mirrors type 9 with a = 50 and b = 2: the percentage applies to the base damage and not to
    // the flat 2. A base of 4 gives 4 + 2 + 2 = 8.
    const std::int32_t qmin = pmin + 2 + pmin * 50 / 100, qmax = pmax + 2 + pmax * 50 / 100;

    // The missile is taken from the description row, not from the skill row, because the lines
    // under test show that one.
    const MissilesRecord* m = DataTblsGetMissilesRecord(static_cast<std::int16_t>(
        DataTblsGetSkillDescRecord(DataTblsGetSkillsRecord(bolt)->wSkilldesc)->wDescmissile[0]));
    ASSERT_NE(m, nullptr) << "the sample's flame bolt names its missile";
    // The missile calcs take an id, so it is recovered as the row's distance from the start of the
    // table.
    const std::int32_t mid = static_cast<std::int32_t>(m - DataTblsGetMissilesRows());
    // The loaded row itself is changed, since both the calcs and the line builder look it up by
    // id; TearDown frees the tables, so the change ends with this test.
    const_cast<MissilesRecord*>(m)->nHitShift = 8; // whole points, as above
    // Multiplied by 75 while still in 256ths; dividing first would lose the fraction 75 times
    // over.
    std::int64_t mlo = static_cast<std::int64_t>(MissileGetElemMinDamage(nullptr, player_, mid, L)) * 75;
    std::int64_t mhi = static_cast<std::int64_t>(MissileGetElemMaxDamage(nullptr, player_, mid, L)) * 75;
    ASSERT_GT(mlo / 256, 0);
    mlo += mlo * 50 / 100;
    mhi += mhi * 50 / 100;
    const std::int32_t toHit = SkillsGetToHit(player_, dagger, L);
    const std::int32_t boltToHit = SkillsGetToHit(player_, bolt, L);
    // A to-hit of zero leaves its line out entirely, so the expectation is empty instead of "+0".
    const std::string boltHit = boltToHit ? S(4262) + "+" + std::to_string(boltToHit) + pc + E : "";
    const std::string hit = toHit ? S(4262) + "+" + std::to_string(toHit) + pc + E : "";

    // Types 26 and 27 show the same damage over 25 and 75 frames. Types 23 and 29 count the
    // missile's range differently: 23 adds nLevRange L times, 29 adds it L - 1 times and then
    // takes two thirds. Skills without the wanted figure differ too: type 9 on FlameBolt keeps its
    // texts and returns 1, while types 23 and 28 on WitheringTouch return 0.
    Check({
        {10, TA, N, 0, 0, sA + boltElem, 1, L},
        {24, TA, TB, 0, 0, sB + sA + range(emin / 256, emax / 256) + E, 1, L},
        {59, TA, TB, 3, 7, sB + sA + "3-7" + E, 1, L},
        {26, N, N, 0, 0, S(4322) + S(4257) + range((emin * 25) >> 8, (emax * 25) >> 8) + S(4286) + E, 1, L},
        {27, N, N, 0, 0, S(4322) + S(4257) + range((emin * 75) >> 8, (emax * 75) >> 8) + S(4286) + E, 1, L},
        {9, TA, TB, 0, 0, sA + sB, 1, L}, // no physical damage: no line end
        {9, TA, N, 50, 2, sA + S(4256) + (qmin == qmax ? "+" : "") + range(qmin, qmax) + E, 1, L, "ShadowDagger"},
        {8, TA, N, 0, 0, sA + hit, 1, L, "ShadowDagger"},
        {11, TA, N, 0, 0, sA + S(4266) + "3" + S(4268) + E, 1, L, "WitheringTouch"},
        {11, TA, N, 0, 0, sA, 1, L},
        {14, N, N, 0, 0, S(11022) + "3" + S(4268) + E + S(4260) + range((tmin * 75) >> 8, (tmax * 75) >> 8) + E, 1,
         L, "WitheringTouch"},
        {22, N, N, 0, 0, S(4322) + S(4257) + range(mlo / 256, mhi / 256) + S(4286) + E, 1, L},
        {23, TA, N, 0, 0, sA + Secs(m->nRange + L * m->nLevRange) + E, 1, L},
        {23, TA, N, 0, 0, "", 0, L, "WitheringTouch"},
        {28, N, N, 0, 0, "", 0, L, "WitheringTouch"},
        {29, N, N, 0, 0, std::to_string(2 * ((L - 1) * m->nLevRange + m->nRange) / 3) + S(4278) + E, 1, L},
        {45, N, N, 0, 0, ""},
        {48, N, N, 0, 0, boltElem + boltHit, 1, L},
    });
    // The case holds only for a missile that names no sub-missile (0xFFFF), so it is skipped if
    // the sample data gives it one.
    if (m->wSubMissile[0] == 0xFFFF)
        Check({{30, TA, N, 0, 0, "", 0, L}});

    // With 1 as the third value, type 48 takes its range from SkillFigGetSkillElemDamage, begins
    // with text 4256 instead of 4257 and has no to-hit line.
    SkillDescSetGame(SkillDescGame{0, false, 1});
    std::int32_t lo = 0, hi = 0, colour = 0;
    SkillFigGetSkillElemDamage(player_, bolt, DataTblsGetSkillsRecord(bolt), L, &lo, &hi, &colour);
    Check({{48, N, N, 0, 0, S(4256) + range(lo, hi) + E, 1, L}});
    EXPECT_EQ(colour, 1);
    // Put back to the default, because the fixture does not reset this setting for the tests that
    // follow.
    SkillDescSetGame(SkillDescGame{});
}

TEST_F(SkillDescText, SummonsCurseDurationAndHoverNotes)
{
    const std::int32_t spirit = SkillId("FlameSpirit");
    const SkillsRecord* row = DataTblsGetSkillsRecord(spirit);
    const MonStatsRecord* mon = DataTblsGetMonStatsRecord(row->wSummon);
    ASSERT_NE(mon, nullptr);
    std::int32_t st[MONSTER_STATS_VALUES] = {};
    // Only life and the first attack are asked for; the test reads life from st[0] and st[1] and
    // the damage from st[5] and st[6].
    ASSERT_EQ(
        DataTblsComputeMonsterStats(row->wSummon, 1, 0, mon->nLevel[0], MONSTER_STATS_HP | MONSTER_STATS_A1, st),
        1);
    // Type 13 shows the middle of the life range plus the flat b and a percent of that middle: for
    // an average of 40, a = 20 and b = 3 give 40 + 3 + 8 = 51.
    const std::int64_t avg = (st[0] + st[1]) / 2;
    // The difficulty shortens the 250 frames: a divisor of 2 leaves 125, shown as 5 seconds. A
    // divisor of zero or less keeps the full 250, which also avoids a division by zero.
    const std::int32_t d = DataTblsGetDifficultyLevelRecord(0)->nAiCurseDivisor;
    const std::int64_t f = d > 0 ? 250 / d : 250;
    const std::string curse = S(TA) + Secs(f) + E;
    Check({
        {13, N, N, 20, 3, S(4294) + std::to_string(avg + 3 + 20 * avg / 100) + E, 1, 1, "FlameSpirit"},
        {13, N, N, 0, 0, "", 1, 1, "FlameBolt"}, // no summon
        {34, N, N, 0, 0,
         S(4256) + (st[5] == st[6] ? std::to_string(st[5]) : std::to_string(st[5]) + "-" + std::to_string(st[6])) +
             E,
         1, 1, "FlameSpirit"},
        {31, TA, N, 250, 0, curse},
    });
    // Cleared first, so the note found afterwards must come from the type 53 slot, which adds
    // nothing to the line itself and puts its text in the note after a line end.
    SkillDescClearHoverNote();
    Check({{53, TA, N, 0, 0, ""}});
    EXPECT_NE(SkillDescGetHoverNote()[0], 0);
    EXPECT_NE(Utf8(SkillDescGetHoverNote()).find(E + sA), std::string::npos);
}

TEST_F(SkillDescText, OutsideTheTablesAndAFullTextNothingIsWrittenPastTheEnd)
{
    const std::int32_t bolt = SkillId("FlameBolt");
    UChar text[SKILLDESC_TEXT_SIZE] = {0};
    // The refused inputs are a null row, an id of -1, an id one past the last skill, and slot 17;
    // each returns 0.
    EXPECT_EQ(SkillDescBuildLine(player_, text, nullptr, bolt, 1, 0, 0, 0), 0);
    EXPECT_EQ(SkillDescBuildLine(player_, text, DataTblsGetSkillsRecord(bolt), -1, 1, 0, 0, 0), 0);
    EXPECT_EQ(
        SkillDescBuildLine(player_, text, DataTblsGetSkillsRecord(bolt), DataTblsGetSkillsCount(), 1, 0, 0, 0), 0);
    EXPECT_EQ(SkillDescBuildLine(player_, text, DataTblsGetSkillsRecord(bolt), bolt, 1, 0, 17, 0), 0);
    SkillsRecord row = *DataTblsGetSkillsRecord(bolt);
    // The count is the first index outside the table, so this row points just past the last
    // description.
    row.wSkilldesc = static_cast<std::uint16_t>(DataTblsGetSkillDescCount());
    EXPECT_EQ(SkillDescBuildSlotLine(player_, text, &row, bolt, 1, 0, SkillDescSlot{2, TA, TB, 5, 0}, 0), 0);
    // The same buffer went through every refused call above, so one look shows that none of them
    // wrote to it.
    EXPECT_EQ(text[0], 0);

    // A line is appended only when it fits whole with the terminator.
    const std::string line = sA + "+5" + sB + E;
    UChar probe[SKILLDESC_TEXT_SIZE] = {0};
    const SkillDescSlot two{2, TA, TB, 5, 0};
    SkillDescBuildSlotLine(player_, probe, DataTblsGetSkillsRecord(bolt), bolt, 1, 0, two, 0);
    // The room is counted in UChar units, so the length is taken from the built text and not from
    // its UTF-8 form.
    const std::size_t n = UnicodeLength(probe);
    ASSERT_GT(n, 0u);
    // One unit too few, then an exact fit. In the first round the text must stay as it was,
    // although the result is still 1; in the second it fills the buffer up to the terminator.
    for (const std::size_t free : {n - 1, n})
    {
        for (std::size_t i = 0; i + 1 < SKILLDESC_TEXT_SIZE; ++i)
            text[i] = 'x';
        // One place is held back for the terminator, so exactly "free" units remain after the
        // existing text.
        const std::size_t had = SKILLDESC_TEXT_SIZE - 1 - free;
        text[had] = 0;
        EXPECT_EQ(SkillDescBuildSlotLine(player_, text, DataTblsGetSkillsRecord(bolt), bolt, 1, 0, two, 0), 1);
        EXPECT_EQ(UnicodeLength(text), free == n ? SKILLDESC_TEXT_SIZE - 1 : had) << free;
        if (free == n)
        {
            EXPECT_EQ(Utf8(text + had), line);
        }
    }

    // Bad skill ids and an unknown text number give SKILLDESC_NO_TEXT; 0 selects the name and 4
    // the mana text.
    EXPECT_EQ(SkillDescGetTextId(-1, 0), N);
    EXPECT_EQ(SkillDescGetTextId(DataTblsGetSkillsCount(), 0), N);
    EXPECT_EQ(SkillDescGetTextId(bolt, 5), N);
    EXPECT_EQ(SkillDescGetTextId(bolt, 0),
              DataTblsGetSkillDescRecord(DataTblsGetSkillsRecord(bolt)->wSkilldesc)->wStrName);
    EXPECT_EQ(SkillDescGetTextId(bolt, 4),
              DataTblsGetSkillDescRecord(DataTblsGetSkillsRecord(bolt)->wSkilldesc)->wStrMana);
}

TEST(SkillDescFormat, RangesThousandsPercentAndTenths)
{
    struct R
    {
        std::int64_t lo, hi;
        bool plus, k;
        const char* want;
    };
    // Thousands are rounded to the nearest, so 15600 becomes "16K" and 20499 "20K", while values
    // up to 9999 stay in full. The two ends are shortened separately, as "9000-16K" shows, and the
    // plus sign stands once, before the lower end.
    for (const R& r : std::vector<R>{{12345, 20499, false, true, "12K-20K"},
                                     {9000, 15600, false, true, "9000-16K"},
                                     {500, 9999, false, true, "500-9999"},
                                     {12345, 20499, true, true, "+12K-20K"},
                                     {12345, 20499, false, false, "12345-20499"},
                                     {3, 7, true, false, "+3-7"}})
    {
        UChar out[SKILLDESC_NUMBER_SIZE];
        SkillDescFormatRange(out, SKILLDESC_NUMBER_SIZE, r.lo, r.hi, r.plus, r.k);
        EXPECT_EQ(Utf8(out), r.want) << r.lo << "-" << r.hi;
    }
    // The two arguments can be swapped: both orders give a million, whichever of them is the large
    // one.
    EXPECT_EQ(SkillDescPercentOf(2000000, 50), 1000000);
    EXPECT_EQ(SkillDescPercentOf(50, 2000000), 1000000);
    EXPECT_EQ(SkillDescPercentOf(1000000, 60000), 600000000);          // 32 bits would wrap
    EXPECT_EQ(SkillDescPercentOf(0x7FFFFFFF, 0x7FFFFFFF), 0x7FFFFFFF); // clamped
    EXPECT_EQ(SkillDescPercentOf(-1000, 50), -500);
    UChar out[SKILLDESC_NUMBER_SIZE];
    // Zero with no tenths writes an empty text, not "+0".
    SkillDescFormatDecimal(out, SKILLDESC_NUMBER_SIZE, 0, 0, true);
    EXPECT_EQ(Utf8(out), "");
    SkillDescFormatDecimal(out, SKILLDESC_NUMBER_SIZE, 4, 0, true);
    EXPECT_EQ(Utf8(out), "+4");
    // The sign comes from the whole part, the 5 is passed without one, and a negative value takes
    // no plus even when one is asked for.
    SkillDescFormatDecimal(out, SKILLDESC_NUMBER_SIZE, -1, 5, true);
    EXPECT_EQ(Utf8(out), "-1.5");
}

} // namespace
