// The start and do steps: the mana test and payment, empty entries, refusals, the town rule,
// the skill's own missile, the item-effect index, item charges and the delay state.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/collision_map.h"
#include "model/items/item_props.h"
#include "model/paths/dynamic_path.h"
#include "server/timed_events.h"
#include "skills/skills_events.h"

namespace
{
// Small counting functions are placed in the start and do tables, the skill's row names them by
// index, and the tests drive SkillsSrvStart, SkillsSrvDo and the checks around them. The return
// values and these counters tell which function was reached, and the caster's mana tells if and
// when the skill was paid. A skill with a start function pays once that function has accepted;
// without one, or with the mana-on-do flag, the do step pays. Changes to the row, the tables and
// the mana carry on through a test, so the order of its steps matters. The last fixture reuses all
// this for the commands a client sends.
int sStarts = 0, sDos = 0, sEffects = 0;
// The result 7 can be told from the 1 that an empty start entry gives, which proves that
// SkillsSrvStart passes on the function's own value.
std::int32_t sStartOk(SGAMEDATA*, Unit*, std::int32_t, std::int32_t) { return ++sStarts, 7; }
std::int32_t sStartNo(SGAMEDATA*, Unit*, std::int32_t, std::int32_t) { return ++sStarts, 0; }
std::int32_t sDoOk(SGAMEDATA*, Unit*, std::int32_t, std::int32_t) { return ++sDos, 1; }
std::int32_t sDoNo(SGAMEDATA*, Unit*, std::int32_t, std::int32_t) { return ++sDos, 0; }
std::int32_t sEffect(SGAMEDATA*, Unit*, std::int32_t, std::int32_t) { return ++sEffects, 1; }

constexpr std::int32_t kSkill = 319; // a class skill row the tests reshape
// kStart is an index into the start table, kDo and kEffect into the do table. A test fills the
// entry and also names it in the row; one without the other reaches no counter.
constexpr int kStart = 60, kDo = 170, kEffect = 180;

class SkillDispatchTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        // The counters are globals that outlive a fixture, so counts from an earlier test would
        // carry over without this.
        sStarts = sDos = sEffects = 0;
        SetRoomLevel(0, 1); // the first act's town
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        row_ = PlainRow(kSkill);
    }
    // Cost 4 mana (4 << 8 in 1/256), at least minmana.
    void Costs(std::int16_t mana, std::int16_t minmana)
    {
        row_->nMana = mana;
        row_->nManashift = 8;
        // The larger of the two is charged: Costs(4, 10) takes 10 << 8 = 2560 and Costs(4, 0)
        // takes 4 << 8 = 1024.
        row_->nMinmana = minmana;
    }
    SkillsRecord* row_ = nullptr;
};

TEST_F(SkillDispatchTest, TheManaTestAsksForWhatThePaymentTakesMinmanaIncluded)
{
    Costs(4, 10); // plain cost 4 mana, charged 10
    tables_.start[kStart] = sStartOk;
    row_->wSrvstfunc = kStart;
    // 6 mana would cover the plain cost of 4 but not the 10 that are charged, so a test against
    // the plain cost would let this start through.
    Unit* p = Caster(50, 10, kSkill, 1, 6 << 8);
    Use(p, kSkill);
    // Between the plain cost and minmana: refused, nothing taken (no free cast).
    EXPECT_FALSE(SkillsHasEnoughMana(p));
    EXPECT_EQ(SkillsSrvStart(Game(), p, kSkill, 1, 0), 0);
    EXPECT_EQ(sStarts, 0);
    EXPECT_EQ(Mana(p), 6 << 8);
    // The edge: a point or a 256th short is refused, the cost itself is enough and all spent.
    for (const std::int32_t shortBy : {256, 1})
    {
        // Being 1 short leaves 2559 against 2560, which shows that the comparison is made in 1/256
        // points and not in whole mana.
        StatsSetUnitStat(p, SKILLS_STAT_MANA, (10 << 8) - shortBy, 0);
        EXPECT_FALSE(SkillsHasEnoughMana(p)) << shortBy;
        EXPECT_EQ(SkillsSrvStart(Game(), p, kSkill, 1, 0), 0) << shortBy;
    }
    StatsSetUnitStat(p, SKILLS_STAT_MANA, 10 << 8, 0);
    EXPECT_EQ(SkillsSrvStart(Game(), p, kSkill, 1, 0), 7);
    EXPECT_EQ(Mana(p), 0);
    StatsSetUnitStat(p, SKILLS_STAT_MANA, 12 << 8, 0);
    EXPECT_EQ(SkillsSrvStart(Game(), p, kSkill, 1, 0), 7);
    EXPECT_EQ(Mana(p), 2 << 8) << "paid minmana after the start function";
    // The do step of a skill with a start function pays nothing more.
    tables_.doFn[kDo] = sDoOk;
    row_->wSrvdofunc = kDo;
    EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 1, 1, 0, 0), 1);
    EXPECT_EQ(Mana(p), 2 << 8);
    // A free start neither tests nor pays.
    StatsSetUnitStat(p, SKILLS_STAT_MANA, 0, 0);
    // The last argument makes the start free: with no mana left, the start function is still
    // reached and its 7 comes back.
    EXPECT_EQ(SkillsSrvStart(Game(), p, kSkill, 1, 1), 7);
    EXPECT_EQ(Mana(p), 0);
}

TEST_F(SkillDispatchTest, WithoutAStartFunctionManaIsPaidOnceAfterADoStepThatActed)
{
    Costs(4, 0);
    Unit* p = Caster(50, 10, kSkill);
    Use(p, kSkill);
    EXPECT_EQ(SkillsSrvStart(Game(), p, kSkill, 1, 0), 1) << "an empty start entry starts";
    // The default caster has 100 mana. Without a start function the start step takes nothing and
    // leaves the payment to the do step.
    EXPECT_EQ(Mana(p), 100 << 8);
    EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 1, 1, 0, 0), 0) << "an empty do entry does nothing";
    EXPECT_EQ(Mana(p), 100 << 8);
    tables_.doFn[kDo] = sDoOk;
    row_->wSrvdofunc = kDo;
    EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 1, 1, 0, 0), 1);
    EXPECT_EQ(Mana(p), 96 << 8);
    // The fifth argument is 0 here and 1 in the call above. The function acts both times, but only
    // the step marked complete is charged, which keeps a use of several steps from being paid more
    // than once.
    EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 1, 0, 0, 0), 1) << "an incomplete step pays nothing";
    EXPECT_EQ(Mana(p), 96 << 8);
}

TEST_F(SkillDispatchTest, ManaOnDoIsTestedAtBothStepsAndPaidAtTheDoStep)
{
    Costs(4, 0);
    SetFlag(row_, SKILLS_FLAG_USE_MANA_ON_DO, true);
    tables_.start[kStart] = sStartOk;
    tables_.doFn[kDo] = sDoOk;
    row_->wSrvstfunc = kStart;
    row_->wSrvdofunc = kDo;
    // 5 mana cover one cost of 4 but not two. The first do step leaves 1, and the second is
    // refused before its function runs, so sDos stays at 1.
    Unit* p = Caster(50, 10, kSkill, 1, 5 << 8);
    Use(p, kSkill);
    EXPECT_EQ(SkillsSrvStart(Game(), p, kSkill, 1, 0), 7);
    EXPECT_EQ(Mana(p), 5 << 8);
    EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 1, 1, 0, 0), 1);
    EXPECT_EQ(Mana(p), 1 << 8);
    EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 1, 1, 0, 0), 0) << "the second use finds too little mana";
    EXPECT_EQ(sDos, 1);
}

TEST_F(SkillDispatchTest, ARefusedStartLeavesAPlayerNeutralAndAMonsterInItsMode)
{
    Costs(4, 0);
    tables_.start[kStart] = sStartNo;
    row_->wSrvstfunc = kStart;
    Unit* p = Caster(50, 10, kSkill);
    Skill* s = SkillsGetSkillById(p, kSkill);
    ASSERT_TRUE(s);
    PlrModesStartModeXY(Game(), p, s, PLRMODE_CAST, 60, 12, 1);
    // The function was reached, so it is its result 0 that refuses the start and not an earlier
    // check of mana or town.
    EXPECT_EQ(sStarts, 1);
    EXPECT_EQ(p->mode, PLRMODE_STAND);
    EXPECT_EQ(Mana(p), 100 << 8) << "a refused start pays nothing";

    Unit* m = Spawn(0, 70, 10);
    ASSERT_TRUE(m);
    SkillsSetBaseLevel(m, kSkill, 1, 0);
    Use(m, kSkill);
    // The mode is noted and not assumed, because the rule is that a refused monster stays in
    // whatever mode it had.
    const std::uint32_t mode = m->mode;
    EXPECT_EQ(SkillsCheckSkillTarget(Game(), m), 0);
    EXPECT_EQ(m->mode, mode);
}

TEST_F(SkillDispatchTest, TheTownRuleRefusesInTownUnlessTheSkillMayBeUsedThere)
{
    tables_.start[kStart] = sStartOk;
    row_->wSrvstfunc = kStart;
    // x 10 lies in room 0, which SetUp put on level 1, the town.
    Unit* p = Caster(10, 10, kSkill);
    Skill* s = SkillsGetSkillById(p, kSkill);
    PlrModesStartModeXY(Game(), p, s, PLRMODE_CAST, 12, 12, 1);
    EXPECT_EQ(sStarts, 0);
    EXPECT_EQ(p->mode, PLRMODE_TOWN_STAND);
    EXPECT_EQ(UnitsGetUsedSkill(p), nullptr) << "the town rule clears the used skill";
    // With the flag set, the same call with the same skill record goes through, so nothing but the
    // town rule stopped the first one.
    SetFlag(row_, SKILLS_FLAG_IN_TOWN, true);
    PlrModesStartModeXY(Game(), p, s, PLRMODE_CAST, 12, 12, 1);
    EXPECT_EQ(sStarts, 1);
    EXPECT_EQ(p->mode, PLRMODE_CAST);
}

TEST_F(SkillDispatchTest, TheSkillsOwnMissileFliesEvenWhenTheDoEntryDidNothing)
{
    const std::int32_t missile = AnyMissile();
    ASSERT_GE(missile, 0);
    Costs(4, 0);
    tables_.doFn[kDo] = sDoNo;
    row_->wSrvdofunc = kDo;
    row_->wSrvmissile = static_cast<std::uint16_t>(missile);
    Unit* p = Caster(50, 10, kSkill);
    Use(p, kSkill);
    // The missile flies towards the target of the caster's path, so the target has to be set
    // before the do step.
    PathSetTarget(UnitsGetPath(p), 60, 12);
    p->flags &= ~UNITFLAG_SKILL_ACTED;
    const std::int32_t before = MissileCount();
    // The do function returns 0, yet the missile that was made turns the result into 1. That also
    // makes the step count as acted, and the 4 mana are paid.
    EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 1, 1, 0, 0), 1);
    EXPECT_EQ(MissileCount(), before + 1);
    EXPECT_TRUE(p->flags & SKILLS_MISSILE_FIRED);
    EXPECT_EQ(Mana(p), 96 << 8);
    // A lobbed one lands on its point; neither uses ammunition here.
    SetFlag(row_, SKILLS_FLAG_LOB, true);
    EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 1, 1, 0, 0), 1);
    EXPECT_EQ(MissileCount(), before + 2);
}

TEST_F(SkillDispatchTest, ItemEffectModeTakesTheItemEffectIndexFromTwoUp)
{
    tables_.doFn[kDo] = sDoOk;
    tables_.doFn[kEffect] = sEffect;
    row_->wSrvdofunc = kDo;
    Unit* p = Caster(50, 10, -1);
    // Effects 0 and 1 leave the row's own do function in charge, while 180 picks that entry of the
    // same table in its place.
    for (const std::uint16_t effect : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{kEffect}})
    {
        sDos = sEffects = 0;
        row_->wItemEffect = effect;
        EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 3, 0, 1, 1), 1);
        EXPECT_EQ(sEffects, effect == kEffect ? 1 : 0) << effect;
        EXPECT_EQ(sDos, effect == kEffect ? 0 : 1) << effect;
    }
    // Owned mode checks that the unit has the skill.
    EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 3, 0, 0, 0), 0);
}

TEST_F(SkillDispatchTest, AnUnknownIndexOrSkillRefusesWithoutStopping)
{
    Unit* p = Caster(50, 10, kSkill);
    Use(p, kSkill);
    // An index outside the table has to be refused before the lookup, or the call would go through
    // whatever lies beyond the table.
    row_->wSrvstfunc = 91;
    EXPECT_EQ(SkillsSrvStart(Game(), p, kSkill, 1, 0), 0);
    row_->wSrvstfunc = 0xFFFF; // -1
    EXPECT_EQ(SkillsSrvStart(Game(), p, kSkill, 1, 0), 0);
    row_->wSrvdofunc = 191;
    EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 1, 1, 0, 0), 0);
    // Skill ids are checked at both ends: neither -1 nor 1048576 has a row to read.
    EXPECT_EQ(SkillsSrvDo(Game(), p, -1, 1, 1, 0, 0), 0);
    EXPECT_EQ(SkillsSrvDo(Game(), p, 1 << 20, 1, 1, 0, 0), 0);
    EXPECT_EQ(SkillsCallDoFunc(Game(), p, 191, kSkill, 1), 0);
    EXPECT_EQ(SkillsCallDoFunc(Game(), p, -5, kSkill, 1), 0);
}

TEST_F(SkillDispatchTest, ThePeriodicStartClearsKindEightEvents)
{
    SetFlag(row_, SKILLS_FLAG_PERIODIC, true);
    Unit* p = Caster(50, 10, kSkill);
    Use(p, kSkill);
    // The two events differ in frame and in parameters, so clearing by anything narrower than the
    // kind would leave one behind.
    EventAddUnitEvent(Game(), p, SKILLS_EVENT_PERIODIC, Now() + 20, 0xFFFFFFFF, 0);
    EventAddUnitEvent(Game(), p, SKILLS_EVENT_PERIODIC, Now() + 30, 5, 1);
    EXPECT_EQ(SkillsSrvStart(Game(), p, kSkill, 1, 0), 1);
    EXPECT_EQ(CountEvents(p, SKILLS_EVENT_PERIODIC), 0);
}

TEST_F(SkillDispatchTest, TheTargetRulesRefuseWhatMayNotBeTargetedAndDropCorpsesTheSkillDoesNotTake)
{
    tables_.start[kStart] = sStartOk;
    row_->wSrvstfunc = kStart;
    Unit* p = Caster(50, 10, kSkill);
    Unit* friendly = Caster(54, 10, -1);
    Unit* monster = Spawn(0, 56, 10);
    Unit* corpse = Spawn(0, 58, 10);
    ASSERT_TRUE(monster && corpse);
    // The mode alone is enough for the target check to take the monster for a corpse.
    corpse->mode = 12;
    // The used skill and the target are set anew on every call, because a check can drop the
    // target from the path and the next one would then test nothing.
    const auto check = [&](Unit* target)
    {
        Use(p, kSkill);
        PathSetTargetUnit(UnitsGetPath(p), target);
        return SkillsCheckSkillTarget(Game(), p);
    };
    SetFlag(row_, SKILLS_FLAG_TARGETABLE_ONLY, true);
    EXPECT_EQ(check(friendly), 0) << "a player it may not attack";
    EXPECT_EQ(sStarts, 0);
    EXPECT_EQ(check(monster), 7);
    SetFlag(row_, SKILLS_FLAG_TARGETABLE_ONLY, false);
    // A corpse for a skill that takes none, or a living unit for one that does: the target is
    // dropped from the path and the check goes on.
    EXPECT_EQ(check(corpse), 7);
    EXPECT_EQ(PathGetTargetUnit(UnitsGetPath(p)), nullptr);
    SetFlag(row_, SKILLS_FLAG_TARGET_CORPSE, true);
    EXPECT_EQ(check(corpse), 7);
    // The flag turns the rule round: the corpse now stays the target, and the living monster is
    // the one dropped below.
    EXPECT_EQ(PathGetTargetUnit(UnitsGetPath(p)), corpse);
    EXPECT_EQ(check(monster), 7);
    EXPECT_EQ(PathGetTargetUnit(UnitsGetPath(p)), nullptr);
}

TEST_F(SkillDispatchTest, EachLineOfSightKindTestsItsOwnCollisionBits)
{
    tables_.start[kStart] = sStartOk;
    row_->wSrvstfunc = kStart;
    Unit* p = Caster(50, 10, kSkill);
    Use(p, kSkill);
    DungeonRoom* room = UnitsGetRoom(p);
    ASSERT_TRUE(room);
    struct Case
    {
        std::uint32_t wall;
        std::uint8_t kind;
        bool blocked;
    };
    // Wall 0x4 stops kinds 1, 4 and 5 but lets 2 and 3 pass, and 0x80 stops kind 3 but not 1 and
    // 5. Kind 0 passes even with a wall, and kind 6 is blocked even without one.
    const Case cases[] = {
        {0x4, 1, true},   {0x4, 2, false},  {0x4, 3, false}, {0x4, 4, true},  {0x4, 5, true}, {0x80, 1, false},
        {0x80, 3, true},  {0x80, 5, false}, {0x1, 2, true},  {0x1, 4, false}, {0x1, 5, true}, {0x800, 4, true},
        {0x4, 0, false},  {0x0, 6, true},   {0x0, 3, false}, // the caster's own footprint lies on the line's end
        {0x100, 3, true},
    };
    for (const Case& c : cases)
    {
        // The strip crosses the line from the caster at (50, 10) to the target at (60, 10). It is
        // cleared first because bits left by the last case would block kinds that should pass.
        CollisnClearMaskInRect(room, 54, 8, 2, 5, 0xFFFF);
        if (c.wall)
            CollisnSetMaskInRect(room, 54, 8, 2, 5, c.wall);
        row_->nLineofsight = c.kind;
        PathSetTarget(UnitsGetPath(p), 60, 10);
        // The start is free, so mana plays no part, and a result of 0 means that the line was
        // blocked.
        EXPECT_EQ(SkillsSrvStart(Game(), p, kSkill, 1, 1) == 0, c.blocked)
            << "wall 0x" << std::hex << c.wall << " kind " << std::dec << int(c.kind);
    }
    CollisnClearMaskInRect(room, 54, 8, 2, 5, 0xFFFF);
}

TEST_F(SkillDispatchTest, TheDoStepNeedsTheSkillUnlessTheUseIsUnowned)
{
    tables_.doFn[kDo] = sDoOk;
    row_->wSrvdofunc = kDo;
    Unit* p = Caster(50, 10, -1);
    EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 1, 1, 0, 0), 0) << "a skill it does not hold";
    EXPECT_EQ(sDos, 0);
    // The sixth argument marks a use that is not the unit's own, which skips the test for holding
    // the skill.
    EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 1, 1, 1, 0), 1) << "an item's use";
    SkillsSetBaseLevel(p, kSkill, 1, 0);
    EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 1, 1, 0, 0), 1);
    EXPECT_EQ(sDos, 2);
    row_->wSrvdofunc = 191;
    EXPECT_EQ(SkillsSrvDo(Game(), p, kSkill, 1, 1, 0, 0), 0) << "past the do table";
}

TEST_F(SkillDispatchTest, TheDelayStateRunsItsFramesAndIsMovedEitherWay)
{
    Unit* p = Caster(50, 10, kSkill);
    SkillsSetDelayState(Game(), p, 30);
    ASSERT_TRUE(StatesHasState(p, SKILLS_STATE_DELAY));
    StatList* list = StatsGetModifierList(p, SKILLS_STATE_DELAY);
    EXPECT_EQ(StatsGetExpireFrame(list), static_cast<std::int32_t>(Now() + 30));
    // The new end is earlier than the old one: a delay is set to the frames asked, not kept at the
    // longer of the two.
    SkillsSetDelayState(Game(), p, 10);
    EXPECT_EQ(StatsGetModifierList(p, SKILLS_STATE_DELAY), list) << "one list, reused";
    EXPECT_EQ(StatsGetExpireFrame(list), static_cast<std::int32_t>(Now() + 10));
    // 12 frames lead past the end at 10, after which the state has to be gone without any call to
    // remove it.
    Frames(12);
    EXPECT_FALSE(StatesHasState(p, SKILLS_STATE_DELAY));
    Unit* m = Spawn(0, 70, 10);
    SkillsSetDelayState(Game(), m, 30);
    EXPECT_FALSE(StatesHasState(m, SKILLS_STATE_DELAY)) << "players only";
}
} // namespace

#include "skills/skills_input.h"

namespace
{
// The room levels of the base fixture matter here: room 0 is on level 1 and rooms 1 and 2 on level
// 2, which is what makes a point at x 10 another level for a caster at x 50.
class SkillCommandCheckTest : public SkillDispatchTest
{
};

TEST_F(SkillCommandCheckTest, WhatAClientNamesIsCheckedBeforeAnyModeStarts)
{
    Unit* p = Caster(50, 10, kSkill);
    Skill* s = SkillsGetSkillById(p, kSkill);
    Unit* m = Spawn(0, 56, 10);
    // With a unit as the target the point is not looked at, so 0, 0 passes here, while a zero
    // coordinate without a unit is refused below.
    EXPECT_EQ(SkillsCheckCommand(Game(), p, s, m, 0, 0), SKILLS_COMMAND_OK);
    EXPECT_EQ(SkillsCheckCommand(Game(), p, s, nullptr, 60, 12), SKILLS_COMMAND_OK);
    EXPECT_EQ(SkillsCheckCommand(Game(), p, s, nullptr, 0, 12), SKILLS_COMMAND_BAD_POINT);
    EXPECT_EQ(SkillsCheckCommand(Game(), p, s, nullptr, 60, 0), SKILLS_COMMAND_BAD_POINT);
    EXPECT_EQ(SkillsCheckCommand(Game(), p, s, nullptr, 500, 12), SKILLS_COMMAND_BAD_POINT) << "in no room";
    EXPECT_EQ(SkillsCheckCommand(Game(), p, s, nullptr, 10, 12), SKILLS_COMMAND_BAD_POINT) << "another level";
    EXPECT_EQ(SkillsCheckCommand(Game(), p, nullptr, m, 0, 0), SKILLS_COMMAND_BAD_SKILL);
    Unit* far = Spawn(0, 10, 10); // room 0 is not near room 1's neighbour 2
    Unit* q = Caster(110, 10, kSkill);
    EXPECT_EQ(SkillsCheckCommand(Game(), q, SkillsGetSkillById(q, kSkill), far, 0, 0), SKILLS_COMMAND_BAD_TARGET);
    // A record of another unit, or a level the player does not hold, is refused.
    EXPECT_EQ(SkillsCheckCommand(Game(), q, s, m, 0, 0), SKILLS_COMMAND_NOT_HELD);
    SkillsSetBaseLevel(p, kSkill, 0, 0);
    // Setting the level to 0 may remove the record or keep it, so the check runs only when one is
    // still found.
    if (Skill* zero = SkillsGetSkillById(p, kSkill))
    {
        EXPECT_EQ(SkillsCheckCommand(Game(), p, zero, m, 0, 0), SKILLS_COMMAND_NOT_HELD);
    }
}

TEST_F(SkillCommandCheckTest, ARefusedCommandStartsNoMode)
{
    SetFlag(SkillRow(kSkill), SKILLS_FLAG_IN_GAME, true); // the equipment check asks for a row of the game
    Unit* p = Caster(50, 10, kSkill);
    SkillsSetRightSkill(p, kSkill, SKILLS_OWN);
    const std::uint32_t before = p->mode;
    // The zero coordinate is a bad point, and the command itself comes back as refused. The hands
    // and mana refusals of the equipment check differ: there the command still reports done.
    EXPECT_EQ(Run(p, Point(CCMD_RIGHT_SKILL_AT_XY, 60, 0)), CCMD_REFUSED);
    EXPECT_EQ(p->mode, before);
    EXPECT_EQ(Run(p, Point(CCMD_RIGHT_SKILL_AT_XY, 60, 12)), CCMD_DONE);
    EXPECT_NE(p->mode, before) << "outside town its skill mode starts";
}
} // namespace
