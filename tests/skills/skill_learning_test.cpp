// Raising skills for points (0x3B), the class reset's refund, selecting hands (0x3C) with
// right-hand auras, and passive skills' states.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_chains.h"
#include "platform/byte_order.h"
#include "proto/server_messages.h"
#include "server/clients.h"
#include "skills/skills_events.h"
#include "skills/skills_learning.h"

namespace
{
// Raises, resets and selects skills on a player whose skill list starts empty, then checks what
// changed. Set-up lifts the level, attribute and skill requirements of three test skills, so a
// refusal comes from the condition a test puts back. Learn sends the raise command as bytes;
// Points, Base and LastSkillMessage then read the places where a raise shows: the free points, the
// skill's record and the client's queue. The aura and passive tests look instead at states,
// modifier lists and the count of periodic events, and mostly call the skill functions directly.
constexpr std::int32_t kSkill = 319, kAura = 320, kOther = 321;
// AuraRow writes this into the aura's row, so the tests know which state and which modifier list
// to look for.
constexpr std::int32_t kAuraState = 30;

// A loaded calc that rises with the skill's base level: 4 + base / 2 (a curse's range).
std::int32_t RisingCalc() { return DataTblsGetSkillsRecord(66)->nAurarangecalc; }

// Counted outside the fixture because the function table takes a plain function; SetUp sets it
// back to 0 for each test.
int sDos = 0;
std::int32_t sCountDo(SGAMEDATA*, Unit*, std::int32_t, std::int32_t) { return ++sDos, 1; }

class SkillLearningTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 2);
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        sDos = 0;
        for (std::int32_t id : {kSkill, kAura, kOther})
        {
            SkillsRecord* row = SkillRow(id);
            row->nReqlevel = 0;
            row->nReqstr = row->nReqdex = row->nReqint = row->nReqvit = 0;
            // 0xFFFF marks an empty slot. Clearing to 0 would not do, as 0 is a skill id itself.
            row->wReqskill[0] = row->wReqskill[1] = row->wReqskill[2] = 0xFFFF;
        }
        // The class is read from the skill's row and the player made to fit it, since another
        // class's skill is refused.
        playerClass_ = SkillsGetCharClass(kSkill);
        p_ = MakePlayer(10, 10, Client(1), static_cast<std::uint32_t>(playerClass_));
        SUnitSetAlignment(p_, 2, 0);
        // The list comes from the player's own pool and has to exist before a skill can be put in
        // it.
        p_->skills = SkillsAllocList(p_->pool);
        // The player's level: the refusal test asks for 31, just one above it.
        StatsSetUnitStat(p_, 12, 30, 0);
    }
    int Learn(std::int32_t id)
    {
        std::vector<std::uint8_t> m(3, 0);
        m[0] = 0x3B;
        // The id takes two bytes after the command byte, so 0xFFFF is the largest a client can
        // name.
        Put16(m, 1, static_cast<std::uint32_t>(id));
        return Run(p_, m);
    }
    std::int32_t Points() { return StatsGetUnitBaseStat(p_, SKILLS_STAT_FREE_SKILL_POINTS, 0); }
    std::int32_t Base(std::int32_t id)
    {
        Skill* s = SkillsGetSkillByIdAndOwner(p_, id, SKILLS_OWN_SKILL);
        // -1 means no record at all, which the tests tell apart from a record that a reset left at
        // level 0.
        return s ? SkillsGetSkillLevel(p_, s, 0) : -1;
    }
    // The last skill message to the client: {skill, base level}; {-1, -1} for none.
    std::pair<int, int> LastSkillMessage()
    {
        std::pair<int, int> last{-1, -1};
        for (const auto& m : Queued(Client(1)))
            if (m[0] == SCMD_SET_UNIT_SKILL)
                last = {ReadLe16(m.data() + 7), m[9]};
        return last;
    }
    SkillsRecord* AuraRow()
    {
        SkillsRecord* row = SkillRow(kAura);
        SetFlag(row, SKILLS_FLAG_AURA, true);
        // Cleared so that the aura is kept up by a list and a periodic event; the test of
        // immediate auras sets it again.
        SetFlag(row, SKILLS_FLAG_IMMEDIATE, false);
        row->wAurastate = kAuraState;
        return row;
    }
    std::int32_t playerClass_ = 0;
    Unit* p_ = nullptr;
};

TEST_F(SkillLearningTest, ARaiseCostsTheSkpointsCalcAtTheCurrentLevelUpToTheMaximum)
{
    SkillRow(kSkill)->nSkpoints = RisingCalc();
    SkillRow(kSkill)->nMaxlvl = 3;
    StatsSetUnitStat(p_, SKILLS_STAT_FREE_SKILL_POINTS, 20, 0);
    // Each price is worked out at the level before the raise: 4 + 0 / 2 = 4, 4 + 1 / 2 = 4 and 4 +
    // 2 / 2 = 5, which leaves 7 of the 20 points.
    const std::int32_t costs[] = {4, 4, 5};
    std::int32_t left = 20;
    for (int level = 1; level <= 3; ++level)
    {
        ASSERT_EQ(Learn(kSkill), CCMD_DONE) << level;
        left -= costs[level - 1];
        EXPECT_EQ(Points(), left) << level;
        EXPECT_EQ(Base(kSkill), level);
        EXPECT_EQ(LastSkillMessage(), std::make_pair(kSkill, level));
    }
    // At its maximum: refused, the client told skill 0, nothing spent.
    EXPECT_EQ(Learn(kSkill), CCMD_OUT_OF_RANGE);
    EXPECT_EQ(LastSkillMessage(), std::make_pair(0, 1));
    // The 7 points left would pay for another raise at 4 + 3 / 2 = 5, so only the maximum stood in
    // its way.
    EXPECT_EQ(Points(), left);
    EXPECT_EQ(Base(kSkill), 3);
}

TEST_F(SkillLearningTest, RefusedRaisesSpendNothing)
{
    StatsSetUnitStat(p_, SKILLS_STAT_FREE_SKILL_POINTS, 2, 0);
    SkillRow(kSkill)->nSkpoints = Compile("5");
    EXPECT_EQ(Learn(kSkill), CCMD_OUT_OF_RANGE) << "five points asked, two free";
    EXPECT_EQ(Points(), 2);
    // A refused raise must not even create the skill's record.
    EXPECT_EQ(Base(kSkill), -1);
    // Outside the table: refused with skill 0.
    EXPECT_EQ(Learn(DataTblsGetSkillsCount()), CCMD_OUT_OF_RANGE);
    EXPECT_EQ(LastSkillMessage(), std::make_pair(0, 1));
    EXPECT_EQ(Learn(0xFFFF), CCMD_OUT_OF_RANGE);
    // Another class's skill, and a skill no class learns.
    const std::int32_t foreign = SkillsGetClassSkillId((playerClass_ + 1) % 7, 0);
    // The remainder wraps the class after the last back to 0, so the skill belongs to another
    // class whichever one the player has.
    EXPECT_EQ(Learn(foreign), CCMD_REFUSED);
    EXPECT_EQ(Learn(0), CCMD_REFUSED);
    // Not learnable yet: its required level is above the player's.
    SkillRow(kOther)->nReqlevel = 31;
    EXPECT_EQ(Learn(kOther), CCMD_REFUSED);
    EXPECT_EQ(Points(), 2);
}

TEST_F(SkillLearningTest, AResetRefundsWhatTheRaisesCost)
{
    SkillRow(kSkill)->nSkpoints = RisingCalc();
    StatsSetUnitStat(p_, SKILLS_STAT_FREE_SKILL_POINTS, 20, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Learn(kSkill), CCMD_DONE);
    ASSERT_EQ(Learn(kOther), CCMD_DONE); // a one-point skill
    ASSERT_EQ(Points(), 20 - (4 + 4 + 5) - 1);
    // The refund has to price each raise at the level it was made from. Three raises at the price
    // of level 3 would give back 15 points instead of 13.
    SkillsResetClassSkills(Game(), p_);
    EXPECT_EQ(Points(), 20);
    EXPECT_EQ(Base(kSkill), 0) << "the record stays at level 0";
    EXPECT_EQ(Base(kOther), 0);
}

TEST_F(SkillLearningTest, ARightHandAuraStartsIsRebuiltAndStopsWithANonAura)
{
    AuraRow();
    SkillsSetBaseLevel(p_, kAura, 2, 0);
    SkillsSetBaseLevel(p_, kSkill, 1, 0);
    // The second round selects the aura while it is already running: it has to be rebuilt with one
    // list and one periodic event, not doubled.
    for (int round = 0; round < 2; ++round)
    {
        // 0 is the right hand and 1 the left.
        SkillsChangeUnitSkill(p_, 0, kAura, SKILLS_OWN_SKILL);
        EXPECT_TRUE(StatesHasState(p_, kAuraState)) << round;
        StatList* list = StatsGetModifierList(p_, kAuraState);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(StatsGetListBaseStat(list, SKILLS_STAT_AURA_SKILL, 0), kAura);
        EXPECT_EQ(StatsGetListBaseStat(list, SKILLS_STAT_AURA_LEVEL, 0), 2);
        EXPECT_EQ(CountEvents(p_, SKILLS_EVENT_PERIODIC), 1) << round;
    }
    SkillsChangeUnitSkill(p_, 0, kSkill, SKILLS_OWN_SKILL);
    EXPECT_FALSE(StatesHasState(p_, kAuraState));
    EXPECT_EQ(StatsGetModifierList(p_, kAuraState), nullptr);
    EXPECT_EQ(CountEvents(p_, SKILLS_EVENT_PERIODIC), 0);
    EXPECT_EQ(SkillsGetSkillId(UnitsGetRightSkill(p_)), kSkill);
}

TEST_F(SkillLearningTest, SelectionRefusalsLevelZeroAndImmediateAuras)
{
    SkillsRecord* row = AuraRow();
    SkillsSetBaseLevel(p_, kAura, 1, 0);
    // The skill gets a level first, so a missing skill cannot be why the hand stays empty.
    SkillsSetBaseLevel(p_, 5, 1, 0);
    SkillsChangeUnitSkill(p_, 1, 5, SKILLS_OWN_SKILL);
    EXPECT_EQ(UnitsGetLeftSkill(p_), nullptr) << "skill 5 is never on a hand";
    // Through the command: an item the player does not hold refuses.
    EXPECT_EQ(Run(p_, Target(0x3C, kAura, 12345)), CCMD_REFUSED);
    ASSERT_EQ(Run(p_, Target(0x3C, kAura, SKILLS_OWN_SKILL)), CCMD_DONE);
    EXPECT_TRUE(StatesHasState(p_, kAuraState));
    // At level 0 the aura does not start again, while the old one still stops.
    SkillsSetBaseLevel(p_, kAura, 0, 0);
    // The aura is still running from the command above, so this shows the stop without a new
    // start.
    SkillsChangeUnitSkill(p_, 0, kAura, SKILLS_OWN_SKILL);
    EXPECT_FALSE(StatesHasState(p_, kAuraState));
    EXPECT_EQ(CountEvents(p_, SKILLS_EVENT_PERIODIC), 0);
    // An immediate aura runs its do step and has no list of its own.
    SkillsSetBaseLevel(p_, kAura, 3, 0);
    SetFlag(row, SKILLS_FLAG_IMMEDIATE, true);
    row->wSrvdofunc = 150;
    tables_.doFn[150] = sCountDo;
    SkillsChangeUnitSkill(p_, 0, kAura, SKILLS_OWN_SKILL);
    // Selecting the skill ran the do step by itself, with no frame passing in between.
    EXPECT_EQ(sDos, 1);
    EXPECT_EQ(StatsGetModifierList(p_, kAuraState), nullptr);
}

TEST_F(SkillLearningTest, PassiveSkillsPutTheirStateOnWhenLearnedAndAppliedAgain)
{
    const SkillsRecord* row = SkillRow(kOther);
    // Both 0 and 0xFFFF would mean that the row has no passive state, and the checks below would
    // say nothing.
    ASSERT_GT(row->wPassivestate, 0) << "the sample's passive skill";
    ASSERT_NE(row->wPassivestate, 0xFFFF);
    StatsSetUnitStat(p_, SKILLS_STAT_FREE_SKILL_POINTS, 1, 0);
    ASSERT_EQ(Learn(kOther), CCMD_DONE);
    EXPECT_TRUE(StatesHasState(p_, row->wPassivestate));
    // Taken off by hand, so that only the next call can put it back.
    StatesSetUnitState(p_, row->wPassivestate, 0);
    SkillsApplyPassiveStates(p_);
    EXPECT_TRUE(StatesHasState(p_, row->wPassivestate));
    // A dead player's revive (0x41) puts it on again too.
    StatesSetUnitState(p_, row->wPassivestate, 0);
    // The revive command is meant for a dead player, so the mode is set before it is sent.
    p_->mode = PLRMODE_DEAD;
    Run(p_, std::vector<std::uint8_t>{0x41});
    EXPECT_TRUE(StatesHasState(p_, row->wPassivestate));
}
} // namespace
