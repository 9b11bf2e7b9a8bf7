// Skill states (the curse rules, renewal by level, group removal, the end of a state) and
// skill events (periodic frames, the right-hand aura, state-borne and item auras, unit
// events added and removed with their state).
#include <gtest/gtest.h>

#include "model/stats/stat_ids.h"
#include "skill_fixture.h"
#include "model/units/unit_states.h"
#include "server/timed_events.h"
#include "server/unit_events.h"
#include "skills/skills_events.h"
#include "skills/skills_states.h"

namespace
{
// Tests skill states and skill events on a game that advances frame by frame. The state tests put
// states on a monster through the Apply helper and read the returned list: its expiry, level and
// flags, or null for a refusal. The event tests plant a counting function in the skill function
// table, point a skill row at it, arm an event and advance frames. The run count then tells how
// often the event fired, and the count of pending events tells whether it armed itself again.
constexpr std::int32_t kCurse = 3, kOtherCurse = 4; // sample curse states
constexpr std::int32_t kPlainState = 12;
constexpr std::int32_t kSkill = 319, kAura = 414;
int sRuns = 0;
// Stands in for a skill's do function. The comma expression counts the run first and then yields
// 1, so each call reports success.
std::int32_t sCount(SGAMEDATA*, Unit*, std::int32_t, std::int32_t) { return ++sRuns, 1; }
std::int32_t sEventFn(SGAMEDATA*, std::uint8_t, Unit*, Unit*, std::int32_t, std::uint32_t, std::uint32_t)
{
    return 1;
}

class SkillStatesTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 1);
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        // The counter lives at file scope and outlasts a test, so without this reset runs from an
        // earlier test would add to the next one's count.
        sRuns = 0;
    }
    // Fills the request by position, so the values must stay in the order of the struct's fields.
    // A null result means the state was refused, which several tests rely on.
    StatList* Apply(Unit* target, std::int32_t state, std::int32_t level, std::int32_t duration,
                    std::int32_t skill = kSkill)
    {
        return SkillsApplyState({nullptr, target, skill, level, duration, 0, 5, state, nullptr});
    }
    // Frames left until the list ends, counted from the current frame. The list stores an absolute
    // frame, so the same list gives a smaller number as frames pass.
    std::int32_t Expiry(StatList* list) { return StatsGetExpireFrame(list) - static_cast<std::int32_t>(Now()); }
};

// Resistance scales the duration as a percentage: with 100 frames asked for, a resistance of 50
// leaves 50 frames, -50 stretches it to 150, and 100 leaves nothing, so no list is made.
TEST_F(SkillStatesTest, CursesFollowTheirResistanceAndTheImmunityState)
{
    ASSERT_TRUE(StatesIsCurse(kCurse) && StatesIsCurse(kOtherCurse));
    Unit* m = Spawn(0, 60, 10);
    StatsSetUnitStat(m, SKILLS_STAT_CURSE_RESIST, 100, 0);
    EXPECT_EQ(Apply(m, kCurse, 1, 100), nullptr);
    StatsSetUnitStat(m, SKILLS_STAT_CURSE_RESIST, 50, 0);
    StatList* half = Apply(m, kCurse, 1, 100);
    ASSERT_TRUE(half);
    EXPECT_EQ(Expiry(half), 50);
    EXPECT_TRUE(half->flags & SKILLS_LIST_CURSE);
    // A new curse replaces the old one whatever its state: one curse list at a time.
    StatsSetUnitStat(m, SKILLS_STAT_CURSE_RESIST, -50, 0);
    StatList* longer = Apply(m, kOtherCurse, 1, 100);
    ASSERT_TRUE(longer);
    EXPECT_EQ(Expiry(longer), 150);
    EXPECT_FALSE(StatesHasState(m, kCurse));
    // Looking the list up by flag rather than by state shows that the curse found on the unit is
    // the new one, not a leftover of the first.
    EXPECT_EQ(StatsGetModifierListByFlags(m, SKILLS_LIST_CURSE), longer);
    StatsSetUnitStat(m, SKILLS_STAT_CURSE_RESIST, 0x7FFFFFFF / 2, 0); // a huge negative product stays sane
    StatesSetUnitState(m, SKILLS_STATE_CURSE_IMMUNE, 1);
    EXPECT_EQ(Apply(m, kCurse, 1, 100), nullptr);
}

// Calls the same state on one monster at level 3, then 3, 2 and 4, so each step depends on the
// list the step before left behind.
TEST_F(SkillStatesTest, RenewalKeepsTheSameLevelRefusesALowerAndRebuildsForAHigher)
{
    Unit* m = Spawn(0, 60, 10);
    StatList* first = Apply(m, kPlainState, 3, 40);
    ASSERT_TRUE(first);
    Frames(10);
    EXPECT_EQ(Apply(m, kPlainState, 3, 40), first) << "same level: the expiry moves";
    // After 10 frames the first list had 30 left. Renewing at the same level sets it back to the
    // full 40 from now, on the same list, and does not add 40 to the remainder.
    EXPECT_EQ(Expiry(first), 40);
    EXPECT_EQ(Apply(m, kPlainState, 2, 40), nullptr) << "a lower level is refused";
    StatList* higher = Apply(m, kPlainState, 4, 40);
    ASSERT_TRUE(higher);
    EXPECT_EQ(StatsGetSkillLevel(higher), 4u);
    // A duration of 0 makes a list without the timed flag, so it has no expiry. Renewing it must
    // hand back the same list and still not mark it as timed.
    StatList* forever = Apply(m, 13, 1, 0);
    ASSERT_TRUE(forever);
    EXPECT_EQ(Apply(m, 13, 1, 0), forever);
    EXPECT_EQ(forever->flags & SKILLS_LIST_TIMED, 0u);
}

TEST_F(SkillStatesTest, AStateEndsAtItsExpiryWithItsUnitEventsUnlessItStaysOnDeath)
{
    Unit* m = Spawn(0, 60, 10);
    ASSERT_TRUE(Apply(m, kPlainState, 1, 20));
    // The entry has to be in the table before the event is added, because an index whose entry is
    // empty is refused, as index 45 shows below.
    tables_.event[7] = sEventFn;
    ASSERT_TRUE(SkillsAddEventFunc(Game(), m, 2, 1, 2, 7, SKILLS_EVENT_KEEP_STATE, kPlainState));
    EXPECT_EQ(SkillsAddEventFunc(Game(), m, 2, 1, 2, 45, 1, kPlainState), nullptr) << "an empty entry";
    EXPECT_EQ(SkillsAddEventFunc(Game(), m, 2, 1, 2, 50, 1, kPlainState), nullptr) << "past the table";
    // One frame more than the duration of 20, so the expiry has been passed when the state and its
    // event are looked up.
    Frames(21);
    EXPECT_FALSE(StatesHasState(m, kPlainState));
    EXPECT_EQ(SUnitEventFind(Game(), m, SKILLS_EVENT_KEEP_STATE, kPlainState, 1), nullptr);
    // A dead monster keeps a state that stays on death when its list ends.
    constexpr std::int32_t kStaysOnDeath = 53; // a sample state marked monstaydeath
    ASSERT_TRUE(StatesStaysOnDeath(m, kStaysOnDeath));
    ASSERT_TRUE(Apply(m, kStaysOnDeath, 1, 20));
    m->mode = 12;
    // The same call is made twice with only the mode changed: in mode 12 the state stays, in mode
    // 1 it goes. This ties the exception to the monster being dead.
    SkillsEndState(m, kStaysOnDeath, nullptr);
    EXPECT_TRUE(StatesHasState(m, kStaysOnDeath));
    m->mode = 1;
    SkillsEndState(m, kStaysOnDeath, nullptr);
    EXPECT_FALSE(StatesHasState(m, kStaysOnDeath));
}

TEST_F(SkillStatesTest, GroupRemovalClearsTheGroupWithOrWithoutTheGivenState)
{
    Unit* m = Spawn(0, 60, 10);
    for (std::int32_t s : {12, 13, 15})
    {
        // Puts all three states in one group before they are applied. Duration 0 keeps them from
        // ending on their own during the test.
        StateRow(s)->wGroup = 9;
        ASSERT_TRUE(Apply(m, s, 1, 0));
    }
    // The last argument decides the fate of the named state: 0 clears 13 and 15 but spares 12, and
    // 1 takes 12 as well. The result says whether anything was removed.
    EXPECT_TRUE(SkillsRemoveStateStats(m, 12, 0));
    EXPECT_TRUE(StatesHasState(m, 12));
    EXPECT_FALSE(StatesHasState(m, 13) || StatesHasState(m, 15));
    EXPECT_TRUE(SkillsRemoveStateStats(m, 12, 1));
    EXPECT_FALSE(StatesHasState(m, 12));
    EXPECT_FALSE(SkillsRemoveStateStats(m, 12, 1)) << "nothing left";
    // Group 0 means no group, so there is nothing to clear and the call returns false.
    StateRow(21)->wGroup = 0;
    EXPECT_FALSE(SkillsRemoveStateStats(m, 21, 1));
}

TEST_F(SkillStatesTest, NpcsTakeNoSkillState)
{
    Unit* m = Spawn(0, 60, 10);
    // The flag is set on the monster's table row, not on the unit. Apply succeeds on such a
    // monster in the tests above, so the refusal here comes from the flag.
    MonsterTest::Row(0)->dwFlags |= MONSTATS_FLAG_NPC;
    EXPECT_EQ(Apply(m, kPlainState, 1, 10), nullptr);
}

// With a period of 5, the next frame is the first one after the start that leaves 1 when divided
// by 5: 0 gives 1, 1 gives 6, 7 and 10 give 11, and 11 gives 16. A start already on such a frame
// moves a whole period on.
TEST_F(SkillStatesTest, PeriodicEventsFallOnFramesOneModuloThePeriod)
{
    SkillsRecord* row = PlainRow(kAura);
    SetFlag(row, SKILLS_FLAG_AURA, true);
    for (std::uint32_t start : {0u, 1u, 7u, 10u, 11u})
    {
        Game()->frameCount = start;
        const std::uint32_t f = SkillsGetNextPeriodicFrame(Game(), nullptr, row, kAura, 1);
        EXPECT_EQ(f % 5, 1u) << start;
        EXPECT_GT(f, start);
        EXPECT_LE(f, start + 5);
    }
}

TEST_F(SkillStatesTest, TheRightHandAuraRunsEachPeriodAndStopsWhenDeadOrDeselected)
{
    SkillsRecord* row = PlainRow(kAura);
    SetFlag(row, SKILLS_FLAG_AURA, true);
    tables_.doFn[150] = sCount;
    row->wSrvdofunc = 150;
    Unit* p = Caster(50, 10, kAura);
    SkillsSetBaseLevel(p, kSkill, 1, 0);
    SkillsSetRightSkill(p, kAura, SKILLS_OWN);
    // Fixes the clock before arming, since the run frames depend on the absolute frame: from 100
    // the first run falls on 101.
    Game()->frameCount = 100;
    ASSERT_TRUE(SkillsArmPeriodicEvent(Game(), p, kAura, 1, 1));
    Frames(11); // 101, 106, 111
    EXPECT_EQ(sRuns, 3);
    // One event remains after three runs, so a run arms a single successor and they do not pile
    // up.
    EXPECT_EQ(CountEvents(p, SKILLS_EVENT_PERIODIC), 1);
    SkillsSetRightSkill(p, kSkill, SKILLS_OWN);
    // Covers frames 112 to 117 and so the run due on 116. That event finds another skill selected,
    // does not call the function and is not armed again.
    Frames(6);
    EXPECT_EQ(sRuns, 3);
    EXPECT_EQ(CountEvents(p, SKILLS_EVENT_PERIODIC), 0) << "the aura event removes itself";
    EXPECT_FALSE(SkillsArmPeriodicEvent(Game(), p, kSkill, 1, 1)) << "not an aura";
}

TEST_F(SkillStatesTest, AStateBorneSkillRunsWhileItsStateNamesIt)
{
    SkillsRecord* row = PlainRow(kAura);
    SetFlag(row, SKILLS_FLAG_PERIODIC, true);
    row->wAurastate = kPlainState;
    tables_.doFn[150] = sCount;
    row->wSrvdofunc = 150;
    Unit* p = Caster(50, 10, kAura);
    StatList* list = Apply(p, kPlainState, 1, 0, kAura);
    ASSERT_TRUE(list);
    // The list itself names the skill and level it carries. The periodic event checks this name
    // when it fires, so both stats are set before arming.
    StatsSetStatInList(list, kStatStateSkill, kAura, 0);
    StatsSetStatInList(list, kStatStateSkillLevel, 2, 0);
    Game()->frameCount = 100;
    ASSERT_TRUE(SkillsArmPeriodicEvent(Game(), p, kAura, 2, 0));
    Frames(5); // 101
    EXPECT_EQ(sRuns, 1);
    // The state stays on the unit and only the skill it names changes, so the event due on 106
    // must stop because of the name, not because the state has gone.
    StatsSetStatInList(list, kStatStateSkill, kSkill, 0);
    Frames(6);
    EXPECT_EQ(sRuns, 1) << "a list that names another skill stops it";
    EXPECT_EQ(CountEvents(p, SKILLS_EVENT_PERIODIC), 0);
}

TEST_F(SkillStatesTest, AnItemAuraRunsWhileItsStatLastsAndStopsAtOnce)
{
    SkillsRecord* row = PlainRow(kAura);
    SetFlag(row, SKILLS_FLAG_AURA, true);
    row->wAurastate = kPlainState;
    tables_.doFn[150] = sCount;
    row->wSrvdofunc = 150;
    Unit* p = Caster(50, 10, -1);
    // The aura is a unit stat with the skill as its layer and the level as its value. This stat
    // keeps the event alive in place of a learned skill.
    StatsSetUnitStat(p, SKILLS_STAT_ITEM_AURA, 3, kAura);
    Game()->frameCount = 100;
    SkillItemStartAura(Game(), p, 77, kAura, 3);
    Frames(5);
    EXPECT_EQ(sRuns, 1) << "the unit need not own the skill";
    StatsSetUnitStat(p, SKILLS_STAT_ITEM_AURA, 0, kAura);
    // Clearing the stat does not remove the event directly; it ends when it next fires, on 106,
    // and finds no stat.
    Frames(6);
    EXPECT_EQ(sRuns, 1);
    EXPECT_EQ(CountEvents(p, SKILLS_EVENT_ITEM_AURA), 0);
    StatsSetUnitStat(p, SKILLS_STAT_ITEM_AURA, 3, kAura);
    SkillItemStartAura(Game(), p, 77, kAura, 3);
    // An explicit stop needs no frame to pass: the event is gone straight after the call, even
    // though the stat is still set.
    SkillItemStopAura(Game(), p, 77, kAura);
    EXPECT_EQ(CountEvents(p, SKILLS_EVENT_ITEM_AURA), 0);
}
} // namespace
