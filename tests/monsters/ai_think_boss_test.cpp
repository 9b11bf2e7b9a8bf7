// The boss and support casters: row 53's preference flag and cooldowns, rows 55 and 144's
// pause and strikes, 144's skill for a blocked line, row 74's kin and shared cooldown, and the
// quest hooks of rows 53 and 55, once per AI state.
#include "ai_think_fixture.h"

#include "model/paths/dynamic_path.h"
#include "model/units/unit_position.h"
#include "tables/skills.h"

namespace
{
constexpr std::int16_t kSkill = 1;

class AiThinkBossTest : public AiThinkTest
{
  protected:
    void SetUp() override
    {
        AiThinkTest::SetUp();
        for (int d = 0; d < 3; ++d)
            Row(0)->nAiDel[d] = 7;
    }
    void PrepareTarget(Unit* t) override
    {
        SUnitSetAlignment(t, 2, 0);
        t->flags |= UNITFLAG_TARGETABLE;
    }
    void Make(std::uint16_t row, int dx)
    {
        for (int col = 1; col <= 8; ++col)
            SetAip(col, 0);
        Row(0)->wAI = row;
        m_ = Spawn(0, 50, 20);
        t_ = Player(50 + dx, 20);
        PrepareTarget(t_);
        r_ = AiGeneralGetRecord(m_);
    }
    void Think(std::int32_t d, bool melee)
    {
        MonsterSetMode(Game(), m_, MONMODE_NEUTRAL, nullptr);
        EventRemoveUnitEvents(Game(), m_, MONSTER_EVENT_AI, 0);
        AiThinkContext context{r_, t_, d, melee ? 1 : 0, Row(0), DataTblsGetMonStats2Record(Row(0)->wMonStatsEx)};
        AiGetMainRow(Row(0)->wAI)->thinkFunc(Game(), m_, &context);
        EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
    }
    static void SetSkill(int column, std::int16_t id, std::uint8_t mode)
    {
        Row(0)->nSkill[column - 1] = id;
        Row(0)->nSkillMode[column - 1] = mode;
    }
    Unit* m_ = nullptr;
    Unit* t_ = nullptr;
    AiControlRecord* r_ = nullptr;
};


TEST_F(AiThinkBossTest, Rows55144And74AgainstTheirColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, WL = MONMODE_WALK, S1 = MONMODE_SKILL1;
    const Case cases[] = {
        Mem({"55 waits its pause", 55, true, {}, {}, kWait, 5}, 1, 5),
        Mem({"55 strikes while strikes are due", 55, true, {{1, 0, false}}, {}, A1, 0}, 1, 0, 2),
        {"55 strikes by aip1", 55, true, {{1, 0, true}}, {}, A1, 0},
        Sk({"55 uses Skill1 in melee", 55, true, {{1, 0, false}, {4, 1, true}}, {}, S1, 0}),
        {"55 waits aidel in melee", 55, true, {{1, 0, false}}, {}, kWait, 7},
        Mem({"55 walks in while strikes are due", 55, false, {}, {}, WL, 0, 8}, 1, 0, 1),
        Sk({"55 casts Skill1 within 9", 55, false, {{3, 0, true}}, {}, S1, 0, 8}),
        {"55 walks up by aip2", 55, false, {{2, 0, true}}, {}, WL, 0, 12},
        {"55 waits aidel within 11", 55, false, {{2, 0, false}}, {}, kWait, 7, 10},
        {"55 keeps its distance", 55, false, {{2, 0, false}}, {}, WL, 0, 14},
        Mem({"144 strikes while strikes are due", 144, true, {{1, 0, false}}, {}, A1, 0}, 0, 0, 2),
        Mem({"144 waits its pause", 144, false, {}, {}, kWait, 5, 8}, 0, 5),
        {"74 without kin backs off within aip1", 74, false, {}, {{1, 10}}, WL, 0, 5},
        {"74 waits 10", 74, false, {{-70, 0, false}}, {}, kWait, 10, 8},
        {"74 sidesteps", 74, false, {{-70, 0, true}}, {}, WL, 0, 8},
        {"74 far walks near it", 74, false, {{7, 0, true}}, {{8, 5}}, WL, 0, 8},
        Sk({"74 casts Skill1 at the enemy", 74, false, {{5, 0, true}}, {{2, 20}}, S1, 0, 8}),
    };
    for (const Case& c : cases)
        RunCase(c);
}

int sQuest12 = 0;
int sQuest22 = 0;

// The preference flag is (stat 39 >= stat 43) xor (roll > aip3): with it Skill2 comes first,
// without it Skill4. The quest hears of the boss at its first think only.
TEST_F(AiThinkBossTest, Row53PicksBySkillPreferenceAndNotesItsQuestOnce)
{
    MonsterQuestHooks hooks{};
    hooks.noteBossQuest12 = [](SGAMEDATA*) { ++sQuest12; };
    MonstersSetQuestHooks(&hooks);
    SetSkill(2, kSkill, MONMODE_SKILL2);
    SetSkill(4, kSkill, MONMODE_ATTACK2);
    sQuest12 = 0;
    struct Want
    {
        std::int32_t fire, cold, aip3;
        std::uint32_t mode;
    };
    // The roll after the walk roll: aip3 100 keeps it at or below, -1 puts it above.
    for (const Want w :
         {Want{0, 0, 100, MONMODE_SKILL2}, Want{0, 0, -1, MONMODE_ATTACK2}, Want{5, 0, 100, MONMODE_SKILL2},
          Want{0, 5, 100, MONMODE_ATTACK2}, Want{0, 5, -1, MONMODE_SKILL2}})
    {
        Make(53, 10);
        SetAip(1, 100);
        SetAip(3, static_cast<std::int16_t>(w.aip3));
        SetAip(7, 100);
        r_->param[1] = r_->param[2] = -1;
        StatsSetUnitStat(t_, 39, w.fire, 0);
        StatsSetUnitStat(t_, 43, w.cold, 0);
        Think(8, false);
        EXPECT_EQ(m_->mode, w.mode) << w.fire << " " << w.cold << " " << w.aip3;
        SUnitRemoveUnit(Game(), m_);
        SUnitRemoveUnit(Game(), t_);
    }
    EXPECT_EQ(sQuest12, 5) << "once for each new monster";

    // The step away keeps the think going: the cooldowns still pick Skill4 (Skill2's is on).
    Make(53, 5);
    SetAip(1, 100);
    SetAip(5, 40);
    SetAip(6, 100);
    SetAip(7, 100);
    r_->param[1] = 1 << 30;
    r_->param[2] = -1;
    Think(3, false);
    EXPECT_EQ(m_->mode, MONMODE_ATTACK2);
    EXPECT_EQ(r_->param[2], static_cast<std::int32_t>(Now()) + 40) << "aip5 ahead";
    Think(3, false);
    EXPECT_EQ(m_->mode, MONMODE_WALK) << "both cooldowns on, no Skill5: walks randomly";
    EXPECT_EQ(sQuest12, 6);
}

// After Skill1, rows 55 and 144 wait aip5 and then strike aip6 times without a roll.
TEST_F(AiThinkBossTest, Row55PausesThenStrikesItsCountAndNotesItsQuestOnce)
{
    MonsterQuestHooks hooks{};
    hooks.noteBossQuest22 = [](SGAMEDATA*) { ++sQuest22; };
    MonstersSetQuestHooks(&hooks);
    SetSkill(1, kSkill, MONMODE_SKILL1);
    sQuest22 = 0;
    for (const std::uint16_t row : {55, 144})
    {
        Make(row, 3);
        SetAip(4, 100);
        SetAip(5, 6);
        SetAip(6, 2);
        Think(1, true);
        EXPECT_EQ(m_->mode, MONMODE_SKILL1) << row;
        Think(1, true);
        EXPECT_EQ(m_->mode, MONMODE_NEUTRAL);
        EXPECT_EQ(FramesTo(m_, MONSTER_EVENT_AI), 6);
        for (int i = 0; i < 2; ++i)
        {
            Think(1, true);
            EXPECT_EQ(m_->mode, MONMODE_ATTACK1) << row << " strike " << i;
        }
        Think(1, true);
        EXPECT_EQ(m_->mode, MONMODE_SKILL1) << "the count is spent";
        SUnitRemoveUnit(Game(), m_);
        SUnitRemoveUnit(Game(), t_);
    }
    EXPECT_EQ(sQuest22, 1) << "row 55 only, at its first think";
}

// A wall between row 144 and its target: Skill3 at the target's point, every think.
TEST_F(AiThinkBossTest, Row144CastsSkill3WheneverItsLineIsBlocked)
{
    SetSkill(3, kSkill, MONMODE_ATTACK2);
    Make(144, 6);
    r_->param[2] = 3;
    for (int y = 15; y <= 25; ++y)
        CollisnSetMaskAt(RoomAt(53), 53, y, 0x4);
    for (const bool melee : {true, false})
    {
        Think(4, melee);
        EXPECT_EQ(m_->mode, MONMODE_ATTACK2) << melee;
    }
    EXPECT_EQ(r_->param[2], 3) << "no strike was counted";
}

// Row 74 never casts a Skill4 or Skill6 of id 0; a Skill4 with a target state casts while
// the target lacks it; it walks to a kin of base 310 that stands farther from the target.
TEST_F(AiThinkBossTest, Row74SkipsSkillId0AndKeepsAmongItsKin)
{
    auto* skill = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(kSkill));
    auto* skill0 = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(0));
    skill->wAuratargetstate = skill0->wAuratargetstate = 5;
    for (const std::int16_t id : {0, 1})
    {
        SetSkill(4, id, MONMODE_ATTACK2);
        Make(74, 4);
        SetAip(1, 10);
        Think(2, false);
        EXPECT_EQ(m_->mode, id > 0 ? MONMODE_ATTACK2 : MONMODE_WALK) << id;
        SUnitRemoveUnit(Game(), m_);
        SUnitRemoveUnit(Game(), t_);
    }
    // Skill4 starts the cooldown Skill6 shares: Skill6 waits until the frame passes it.
    SetSkill(4, kSkill, MONMODE_ATTACK2);
    SetSkill(6, kSkill, MONMODE_SKILL2);
    Make(74, 12);
    SetAip(1, 12);
    SetAip(2, 30);
    SetAip(3, 50);
    SetAip(4, 100);
    Think(10, false);
    ASSERT_EQ(m_->mode, MONMODE_ATTACK2);
    EXPECT_EQ(r_->param[0], static_cast<std::int32_t>(Now()) + 50);
    SetAip(1, 0);
    Think(10, false);
    EXPECT_NE(m_->mode, MONMODE_SKILL2) << "Skill6 under the shared cooldown";
    r_->param[0] = static_cast<std::int32_t>(Now()) - 1;
    Think(10, false);
    EXPECT_EQ(m_->mode, MONMODE_SKILL2) << "and after it";
    SUnitRemoveUnit(Game(), m_);
    SUnitRemoveUnit(Game(), t_);
    SetSkill(6, -1, MONMODE_SKILL2);

    SetSkill(4, -1, MONMODE_ATTACK2);
    Row(1)->nBaseId = 310;
    Make(74, 4);
    SetAip(1, 10);
    Unit* kin = Spawn(1, 30, 20);
    SUnitSetAlignment(kin, 0, 0);
    AiKinSearch s{nullptr, 2500, 0x7FFFFFFF};
    AiSearchUnits(Game(), m_, &s, AiSearchCbKin310, 1);
    ASSERT_EQ(s.nearest, kin);
    EXPECT_EQ(s.nearestDistance, 400);
    Think(2, false);
    EXPECT_EQ(m_->mode, MONMODE_WALK);
    EXPECT_EQ(PathGetTargetUnit(UnitsGetPath(m_)), kin) << "to its kin, which stands farther from the target";
}
} // namespace
