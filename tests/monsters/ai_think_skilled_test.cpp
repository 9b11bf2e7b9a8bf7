// The skilled fighters against their rolls and columns; the states 90 and 91 rows 16 and 142
// hold while their skill runs, row 142's ranged strike cooldown, row 44's right skill given
// once, and row 73's S3v rule.
#include "ai_think_fixture.h"

#include "model/skills/skill_list.h"
#include "monsters/monster_data.h"
#include "monsters/monster_hooks.h"

namespace
{
// Keeps one monster and one target across several thinks, for tests where what one think leaves in
// memory or states matters to the next. Make comes first, then any number of Think calls.
class AiThinkSkilledTest : public AiThinkTest
{
  protected:
    void PrepareTarget(Unit* t) override
    {
        SUnitSetAlignment(t, 2, 0);
        t->flags |= UNITFLAG_TARGETABLE;
    }
    // A monster of row `row` and its target at distance d, no AI event queued.
    Unit* Make(std::uint16_t row, std::int32_t d)
    {
        // The row is set before the spawn and must stay set afterwards, since Think looks the
        // brain up from it at each call.
        Row(0)->wAI = row;
        m_ = Spawn(0, 50, 20);
        // The target stands two further than d, so d = 8 puts it at x = 60. Think takes its own
        // distance and melee flag, so a test can change those without moving the target.
        t_ = Player(50 + d + 2, 20);
        PrepareTarget(t_);
        EventRemoveUnitEvents(Game(), m_, MONSTER_EVENT_AI, 0);
        return m_;
    }
    // Runs one think at the given distance. The mode and the queued event are reset first, so what
    // a test reads afterwards comes from this think; the control record is not reset and carries
    // over.
    void Think(std::int32_t d, bool melee)
    {
        MonsterSetMode(Game(), m_, MONMODE_NEUTRAL, nullptr);
        EventRemoveUnitEvents(Game(), m_, MONSTER_EVENT_AI, 0);
        AiThinkContext context{AiGeneralGetRecord(m_), t_,     d,
                               melee ? 1 : 0,          Row(0), DataTblsGetMonStats2Record(Row(0)->wMonStatsEx)};
        // The brain is taken from the main table, so a row bound to the wrong function fails here
        // too.
        AiGetMainRow(Row(0)->wAI)->thinkFunc(Game(), m_, &context);
        // Checked after each think made through this helper, whether it acted or only waited.
        EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
    }
    // Columns belong to the row and not to the monster, so values from an earlier pass of a loop
    // would outlive its units.
    void ClearColumns()
    {
        for (int col = 1; col <= 8; ++col)
            SetAip(col, 0);
    }
    // Make overwrites both pointers without removing the units, so a loop must remove the pair
    // before it calls Make again.
    Unit* m_ = nullptr;
    Unit* t_ = nullptr;
};

constexpr std::int16_t kSkill = 1;


TEST_F(AiThinkSkilledTest, EveryRowAgainstItsColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, A2 = MONMODE_ATTACK2, WL = MONMODE_WALK, RN = MONMODE_RUN,
                       S1 = MONMODE_SKILL1, S2 = MONMODE_SKILL2;
    // Sk gives the case Skill1, or Skill2 alone when followed by false, true; Mem sets the first
    // memory values. In "142 charges" the ranged strike is tried first and fails its roll on aip4,
    // then the roll on aip1 passes and 8 lies within aip2, 20. In "16 too far for Skill1 walks"
    // both the distance and aip2 are 8: a distance equal to the column is already too far.
    const Case cases[] = {
        {"16 strikes", 16, true, {{3, 0, true}, {4, 1, true}}, {}, A1, 0},
        {"16 starts A2", 16, true, {{3, 0, true}, {4, 1, false}}, {}, A2, 0},
        {"16 waits aip5 in melee", 16, true, {{3, 0, false}}, {{5, 9}}, kWait, 9},
        Sk({"16 charges with Skill1", 16, false, {{1, 0, true}}, {{2, 20}}, S1, 0, 8}),
        Sk({"16 too far for Skill1 walks", 16, false, {{-50, 0, true}}, {{2, 8}}, WL, 0, 8}),
        {"16 waits aip5", 16, false, {{-50, 0, false}}, {{5, 9}}, kWait, 9, 8},

        {"142 starts A2", 142, true, {{3, 0, true}}, {}, A2, 0},
        {"142 waits aip5 in melee", 142, true, {{3, 0, false}}, {{5, 9}}, kWait, 9},
        Mem({"142 strikes from range", 142, false, {{4, 0, true}}, {{7, 20}}, A1, 0, 8}, 0, -1),
        Sk({"142 charges", 142, false, {{4, 0, false}, {1, 1, true}}, {{7, 20}, {2, 20}}, S1, 0, 8}),

        Sk({"17 uses Skill1 within 5", 17, false, {{1, 0, true}}, {}, S1, 0, 3}),
        {"17 starts A2", 17, true, {{2, 0, true}}, {}, A2, 0},
        {"17 waits 10 in melee", 17, true, {{2, 0, false}}, {}, kWait, 10},
        {"17 far walks near it", 17, false, {}, {}, WL, 0, 12},
        {"17 walks up", 17, false, {{3, 0, true}}, {}, WL, 0, 8},
        {"17 sidesteps", 17, false, {{3, 0, false}, {4, 1, true}}, {}, WL, 0, 8},
        {"17 waits 10", 17, false, {{3, 0, false}, {4, 1, false}}, {}, kWait, 10, 8},

        Sk({"34 casts in melee", 34, true, {{1, 0, true}}, {}, S1, 0}),
        {"34 strikes", 34, true, {}, {}, A1, 0},
        {"34 waits 5", 34, false, {{2, 0, true}}, {}, kWait, 5, 8},
        Sk({"34 casts Skill1 at range", 34, false, {{2, 0, false}, {3, 1, true}, {4, 2, true}}, {}, S1, 0, 8}),
        Sk({"34 casts Skill2 at range", 34, false, {{2, 0, false}, {3, 1, true}}, {}, S2, 0, 8}, false, true),
        {"34 walks up", 34, false, {{2, 0, false}, {3, 1, false}}, {}, WL, 0, 8},

        {"36 runs in from beyond aip5", 36, false, {}, {{5, 5}}, RN, 0, 8},
        {"36 waits aip3 in melee", 36, true, {{2, 0, false}}, {{3, 9}, {5, 20}}, kWait, 9},
        Mem({"36 just ran in strikes without the roll", 36, true, {{2, 0, false}}, {{3, 9}, {5, 20}}, A1, 0}, 1),
        Sk({"36 casts Skill1 by aip6", 36, true, {{2, 0, true}, {6, 1, true}}, {{5, 20}}, S1, 0}),
        {"36 walks within 3", 36, false, {{1, 0, true}, {4, 1, false}}, {{5, 20}}, WL, 0, 8},
        {"36 runs within its melee range", 36, false, {{1, 0, true}, {4, 1, true}}, {{5, 20}}, RN, 0, 8},
        {"36 waits aip3", 36, false, {{1, 0, false}}, {{3, 9}, {5, 20}}, kWait, 9, 8},

        Mem({"39 after an attack waits aip2", 39, true, {{1, 0, false}}, {{2, 9}}, kWait, 9}, 1),
        Sk({"39 casts Skill1", 39, true, {{5, 0, true}}, {}, S1, 0}),
        Sk({"39 casts Skill2", 39, true, {{6, 0, true}}, {}, S2, 0}, false, true),
        {"39 strikes", 39, true, {}, {}, A1, 0},
        {"39 walks up", 39, false, {{3, 0, true}}, {}, WL, 0, 8},
        {"39 waits aip4", 39, false, {{3, 0, false}}, {{4, 9}}, kWait, 9, 8},

        Sk({"44 casts Skill1 out of reach", 44, false, {{5, 0, true}}, {}, S1, 0, 8}),
        {"44 walks up", 44, false, {}, {}, WL, 0, 8},
        Sk({"44 casts Skill2 in melee", 44, true, {{3, 0, true}}, {}, S2, 0}, false, true),
        {"44 strikes", 44, true, {{4, 0, false}}, {}, A1, 0},
        {"44 starts A2", 44, true, {{4, 0, true}}, {}, A2, 0},

        {"73 strikes", 73, true, {{3, 0, true}}, {}, A1, 0},
        {"73 waits aip4", 73, true, {{3, 0, false}}, {{4, 9}}, kWait, 9},
        Sk({"73 casts Skill1 out of reach", 73, false, {}, {}, S1, 0, 8}),
        {"73 walks up", 73, false, {{7, 0, true}}, {}, WL, 0, 8},
        {"73 sidesteps", 73, false, {{7, 0, false}}, {{8, 20}}, WL, 0, 8},
        {"73 waits 15", 73, false, {{7, 0, false}}, {}, kWait, 15, 8},
    };
    for (const Case& c : cases)
        RunCase(c);
}

// aip6 picks the state rows 16 and 142 hold while Skill1 runs; the next think clears it.
TEST_F(AiThinkSkilledTest, Rows16And142HoldTheStateAip6PicksUntilTheNextThink)
{
    Row(0)->nSkill[0] = kSkill;
    Row(0)->nSkillMode[0] = MONMODE_SKILL1;
    // Each pair is a value of aip6 and the state it should pick. Here -1 stands for none: it
    // equals neither 90 nor 91, so both checks expect absence. The 7 shows that a value other than
    // 0, 1 and 2 falls back to 90.
    for (const std::uint16_t row : {16, 142})
        for (const auto& [aip6, state] : {std::pair{0, -1}, std::pair{1, 90}, std::pair{2, 91}, std::pair{7, 90}})
        {
            ClearColumns();
            // With aip1 at 100 and aip2 at 20, the charge passes its roll and a target at 8 is in
            // range, so Skill1 starts for certain.
            SetAip(1, 100);
            SetAip(2, 20);
            SetAip(6, static_cast<std::int16_t>(aip6));
            Make(row, 8);
            Think(8, false);
            // Without the cast there would be no state to look for, so the test stops here.
            ASSERT_EQ(m_->mode, MONMODE_SKILL1) << row;
            EXPECT_EQ(StatesHasState(m_, 90) != 0, state == 90) << row << " aip6 " << aip6;
            EXPECT_EQ(StatesHasState(m_, 91) != 0, state == 91) << row << " aip6 " << aip6;
            // This think is in melee, where neither row charges, so it cannot set the state again
            // after clearing it.
            Think(2, true);
            EXPECT_FALSE(StatesHasState(m_, 90) || StatesHasState(m_, 91)) << "cleared";
            SUnitRemoveUnit(Game(), m_);
            SUnitRemoveUnit(Game(), t_);
        }
}

// The ranged strike waits while its cooldown frame is now or later.
TEST_F(AiThinkSkilledTest, Row142StrikesFromRangeOnlyAfterItsCooldownFrame)
{
    // The other columns stay 0, which leaves the ranged strike as the one action with a chance.
    ClearColumns();
    SetAip(4, 100);
    SetAip(5, 9);
    SetAip(7, 20);
    SetAip(8, 30);
    Make(142, 8);
    AiControlRecord* r = AiGeneralGetRecord(m_);
    // No frame is run between the thinks, so one reading of the clock serves for all three and for
    // the last check.
    const auto now = static_cast<std::int32_t>(Now());
    // The passing value comes last on purpose: the strike writes a new cooldown into param[1],
    // which is read after the loop. The middle one, now itself, pins the bound: the strike needs a
    // frame strictly past the cooldown.
    for (const auto& [until, strikes] :
         {std::pair{now + 5, false}, std::pair{now, false}, std::pair{now - 1, true}})
    {
        r->param[1] = until;
        Think(8, false);
        EXPECT_EQ(m_->mode == MONMODE_ATTACK1, strikes) << until - now;
    }
    EXPECT_EQ(r->param[1], now + 30) << "aip8 ahead";
}

// The hook lambdas capture nothing, so what they count is kept outside the test.
int sAdded = 0;
int sSelected = 0;
std::int32_t sLevel = 0;

// Row 44 grants and selects its Skill4 while it has no right skill, and only then.
TEST_F(AiThinkSkilledTest, Row44GivesItselfItsRightSkillOnce)
{
    MonsterSkillHooks hooks{};
    hooks.addSkill = [](Unit* u, std::int32_t id, std::int32_t level)
    {
        ++sAdded;
        sLevel = level;
        // The record has to be really added, because selectSkill looks it up by id; a hook that
        // only counted would leave it nothing to select.
        SkillsAddSkillRecord(u, id);
    };
    hooks.selectSkill = [](Unit* u, std::int32_t id)
    {
        ++sSelected;
        // Setting the right skill is what the second think must notice. If it stayed null, the row
        // would grant the skill again and the counts would reach 2.
        u->skills->right = SkillsGetSkillByIdAndOwner(u, id, SKILLS_OWN);
    };
    MonstersSetSkillHooks(&hooks);
    ClearColumns();
    SetAip(1, 3);
    Row(0)->nSkill[3] = kSkill;
    Make(44, 2);
    sAdded = sSelected = 0; // the spawn adds its class's skills too
    // The grant depends on there being no right skill, so a spawn that had already selected one
    // would make the test meaningless.
    ASSERT_EQ(UnitsGetRightSkill(m_), nullptr);
    // The first think grants and selects; the second runs under the same conditions except for the
    // right skill, and must do neither.
    Think(2, true);
    Think(2, true);
    EXPECT_EQ(sAdded, 1);
    EXPECT_EQ(sSelected, 1);
    EXPECT_EQ(sLevel, 3) << "aip1 is the level";
    EXPECT_NE(UnitsGetRightSkill(m_), nullptr);
    Row(0)->nSkill[3] = -1;
}

// With its S3v variant 4 or more row 73 never casts Skill1; its rest count runs down to 0
// and stays there.
TEST_F(AiThinkSkilledTest, Row73WithS3vFourOrMoreNeverCastsSkill1)
{
    Row(0)->nSkill[0] = kSkill;
    Row(0)->nSkillMode[0] = MONMODE_SKILL1;
    ClearColumns();
    SetAip(5, 4);
    SetAip(6, 2);
    // Variant 0 is the control: it must cast with the same columns, which shows that the variant
    // is what stops the casts at 4.
    for (const std::uint8_t variant : {0, 4})
    {
        Make(73, 8);
        // The variant is part of the spawned monster's own data, so it is set after each Make.
        MonsterGetData(m_)->base.components[10] = variant;
        AiControlRecord* r = AiGeneralGetRecord(m_);
        r->param[0] = 2;
        int casts = 0;
        // Six thinks are more than a count of 2 needs to run out, so a count that went on below 0
        // would show in the check for 0.
        for (int i = 0; i < 6; ++i)
        {
            Think(8, false);
            // Think puts the monster back to neutral first, so each Skill1 mode seen here is a new
            // cast.
            casts += m_->mode == MONMODE_SKILL1;
        }
        // The variant is widened to int because a std::uint8_t would be printed as a character.
        EXPECT_EQ(casts > 0, variant == 0) << int{variant};
        if (variant == 4)
        {
            EXPECT_EQ(r->param[0], 0);
        }
        SUnitRemoveUnit(Game(), m_);
        SUnitRemoveUnit(Game(), t_);
    }
}
} // namespace
