// The shapeshifter's skills: shapes and their group, the stacking hit, the timed target state,
// the periodic missiles' points, the channel's pace and end, the leader heal, the missile
// spreads, the conversion along a family, the corpse spawn state, minions and spawns.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "skill_fixture.h"
#include "model/collision_map.h"
#include "model/missiles/missile_data.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_states.h"
#include "server/unit_anim_events.h"
#include "server/pets/pets.h"
#include "server/unit_messages.h"
#include "skills/skills_charges.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_events.h"
#include "skills/skills_shadowblade_summons.h"
#include "skills/skills_shapeshifter.h"
#include "skills/skills_stat_lists.h"
#include "skills/skills_states.h"
#include "tables/general_tables.h"

namespace
{
// Calls the shapeshifter's start and do functions directly on units in the fixture's rooms and
// reads back states, stat lists, timed events, missiles and monsters. The tests write the row of
// kSkill and the functions read it by id, so a changed calc counts from the next call. Several
// functions keep a working value in the skill's target unit id: a hit mark, a stored random value
// or a channel's end frame. The helpers count or clear what a case left in the rooms, and the last
// test mixes the casts at random and checks that owner and leader links end.
constexpr std::int32_t kSkill = 740;
constexpr std::int32_t kOther = 741;
constexpr std::int32_t kBear = 230, kWolf = 231, kStack = 232, kAura = 233, kSwarm = 234, kTargetState = 235;
// One family of three classes whose ids are not in a row. 740 and 741 are also the numbers of the
// two skills above, but here they are class ids.
constexpr std::uint32_t kShambler = 0, kRunecaster = 453, kRunecaster2 = 740, kRunecaster3 = 741;
// What the family's members turn into: the first runecaster becomes 742 and the third 744.
constexpr std::int32_t kThrall = 742, kThrall3 = 744;

class SkillShapeshifterTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 1); // town
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        row_ = PlainRow(kSkill);
        missile_ = AnyMissile();
        ASSERT_GT(missile_, 0);
    }
    // Aims at a point and not at a unit. Tests whose function needs a target unit set one
    // themselves.
    Unit* Aiming(int x, int y, int tx, int ty, std::int32_t skill = kSkill)
    {
        Unit* p = Caster(x, y, skill, 1);
        Use(p, skill);
        PathSetTarget(UnitsGetPath(p), tx, ty);
        return p;
    }
    // A monster that holds the skill as its used skill.
    Unit* MonsterCaster(std::uint32_t cls, int x, int y, std::int32_t skill = kSkill)
    {
        Unit* m = Spawn(cls, x, y);
        // A spawned monster may come without a skill list, and the base level needs one to be
        // written to.
        if (!m->skills)
            m->skills = SkillsAllocList(m->pool);
        SkillsSetBaseLevel(m, skill, 1, 0);
        Use(m, skill);
        return m;
    }
    // The points come in the order of the rooms and their unit lists, with a point repeated for
    // each missile on it.
    std::vector<std::pair<std::int32_t, std::int32_t>> MissilePoints()
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_MISSILE)
                    out.emplace_back(UnitsGetX(u), UnitsGetY(u));
        return out;
    }
    void ClearMissiles()
    {
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u;)
            {
                // Read before the removal, because SUnitRemoveUnit takes the unit out of the list
                // being walked.
                Unit* next = u->nextInRoom;
                if (u->unitType == UNIT_MISSILE)
                    SUnitRemoveUnit(Game(), u);
                u = next;
            }
    }
    // Counts by unit type alone, so dead monsters that are still in a room count too. Tests
    // compare the number before and after a call.
    std::int32_t Monsters()
    {
        std::int32_t n = 0;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                n += u->unitType == UNIT_MONSTER;
        return n;
    }
    std::int32_t Life(Unit* u) { return StatsGetUnitStat(u, kStatLife, 0); }
    SkillsRecord* row_ = nullptr;
    std::int32_t missile_ = -1;
};

TEST_F(SkillShapeshifterTest, AShapeOfTheGroupTogglesTheOtherOffAndAGroupOfZeroNeverToggles)
{
    SkillsRecord* other = PlainRow(kOther);
    // A shared group other than zero is what makes one shape end the other.
    StateRow(kBear)->wGroup = StateRow(kWolf)->wGroup = 7;
    StateRow(kStack)->wGroup = 0;
    for (SkillsRecord* r : {row_, other})
    {
        r->nAuralencalc = Compile("100");
        r->nDelay = Compile("25");
    }
    row_->wAurastate = kBear;
    other->wAurastate = kWolf;
    row_->wAurastat[0] = kStatMaxLife;
    // Life carries eight fraction bits, so 2560 is 10 points.
    row_->nAurastatcalc[0] = Compile("2560");
    Unit* p = Caster(60, 10, kSkill, 1);
    SkillsSetBaseLevel(p, kOther, 1, 0);
    // Taken before the first cast, as the player's life has to come back down to exactly this.
    const std::int32_t ownMax = StatsGetUnitStat(p, kStatMaxLife, 0);
    EXPECT_EQ(SkillsDoToggleShapeState(Game(), p, kSkill, 1), 1);
    ASSERT_TRUE(StatesHasState(p, kBear));
    EXPECT_EQ(StatsGetUnitStat(p, kStatMaxLife, 0), ownMax + 2560);
    // Fills life up to the raised maximum, so there is extra life to lose. Left at its old value,
    // life would read ownMax at the end even if nothing had been cut.
    StatsSetUnitStat(p, kStatLife, ownMax + 2560, 0);
    StatList* bear = StatsGetModifierList(p, kBear);
    ASSERT_TRUE(bear);
    EXPECT_EQ(StatsGetListStat(bear, kStatStateSkill, 0), kSkill);
    EXPECT_EQ(SkillsGetSkillMode(SkillsGetSkillById(p, kSkill)), 10u);

    EXPECT_EQ(SkillsDoToggleShapeState(Game(), p, kOther, 1), 0) << "the other shape of the group ends the first";
    EXPECT_FALSE(StatesHasState(p, kBear));
    EXPECT_FALSE(StatesHasState(p, kWolf)) << "without giving the new one";
    EXPECT_TRUE(StatesHasState(p, SKILLS_STATE_DELAY)) << "the delay started";
    EXPECT_EQ(Life(p), ownMax) << "the shape's extra life goes with it";
    // The delay that has just begun does not stop this direct call of the do function.
    EXPECT_EQ(SkillsDoToggleShapeState(Game(), p, kOther, 1), 1) << "a second cast gives it";
    EXPECT_TRUE(StatesHasState(p, kWolf));

    // Group 0: only while the unit lacks the state; it never toggles off.
    row_->wAurastate = kStack;
    EXPECT_EQ(SkillsDoToggleShapeState(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsDoToggleShapeState(Game(), p, kSkill, 1), 0);
    EXPECT_TRUE(StatesHasState(p, kStack));
    EXPECT_TRUE(StatesHasState(p, kWolf)) << "another group is left alone";
}

TEST_F(SkillShapeshifterTest, AShapeEndsWithItsTimeAndTakesTheRestOfItsGroup)
{
    StateRow(kBear)->wGroup = StateRow(kWolf)->wGroup = 7;
    row_->wAurastate = kBear;
    // The shape lasts 5 frames, and the 6 frames run below take it past its end.
    row_->nAuralencalc = Compile("5");
    Unit* p = Caster(60, 10, kSkill, 1);
    ASSERT_EQ(SkillsDoToggleShapeState(Game(), p, kSkill, 1), 1);
    // A second shape of the group that came by other means.
    StatesSetUnitState(p, kWolf, 1);
    Frames(6);
    EXPECT_FALSE(StatesHasState(p, kBear));
    // The wolf state was set without a list or an end of its own, so only the end of the bear, as
    // a shape of the same group, can have removed it.
    EXPECT_FALSE(StatesHasState(p, kWolf));
    EXPECT_FALSE(StatsGetModifierList(p, kBear));
}

TEST_F(SkillShapeshifterTest, TenHitsWithACapOfFiveLeaveTheCounterAndStatsAtFive)
{
    // The sample's maul: a cap of 5, attack rating lvl*5 for 150 frames.
    std::int32_t maul = -1;
    // Found by do function 120 and character class 5, so the test does not depend on the skill's
    // id in the sample.
    for (std::int32_t id = 0; id < DataTblsGetSkillsCount() && maul < 0; ++id)
        if (const SkillsRecord* r = DataTblsGetSkillsRecord(id); r && r->wSrvdofunc == 120 && r->nCharclass == 5)
            maul = id;
    ASSERT_GT(maul, 0);
    const SkillsRecord* row = DataTblsGetSkillsRecord(maul);
    // Level 3 differs from the cap of 5, so the two cannot be confused: the attack rating would be
    // 15 at the skill's level and is 25 at five stacks.
    Unit* p = Caster(60, 10, maul, 3);
    Unit* m = Spawn(kShambler, 62, 10);
    PathSetTargetUnit(UnitsGetPath(p), m);
    Skill* used = Use(p, maul);
    // The used skill's target unit id carries the mark of a hit for this function: 0 for a miss
    // and 1 for a hit.
    SkillsSetTargetUnitId(used, 0);
    EXPECT_EQ(SkillsDoFunc120(Game(), p, maul, 3), 1);
    EXPECT_FALSE(StatesHasState(p, row->wAurastate)) << "a miss stacks nothing";
    for (int i = 0; i < 10; ++i)
    {
        // Set again before each call, so every one of the ten counts as a hit whatever the call
        // before left there.
        SkillsSetTargetUnitId(used, 1);
        EXPECT_EQ(SkillsDoFunc120(Game(), p, maul, 3), 1);
    }
    StatList* list = StatsGetModifierList(p, row->wAurastate);
    ASSERT_TRUE(list);
    EXPECT_EQ(StatsGetListStat(list, SKILLS_STAT_SHAPE_STACK, 0), 5);
    EXPECT_EQ(StatsGetListStat(list, SKILLS_STAT_ATTACK_RATING, 0), 25) << "the stats of level 5, not 3";
    // The list keeps the level the skill was cast at, apart from the stack count that sets the
    // strength of its stats.
    EXPECT_EQ(StatsGetListStat(list, kStatStateSkillLevel, 0), 3);
    // One frame more than the 150 that the state lasts.
    Frames(151);
    EXPECT_FALSE(StatsGetModifierList(p, row->wAurastate)) << "the counter goes with the list";
    UnitsSetUsedSkill(p, SkillsGetSkillById(p, 0));
    EXPECT_EQ(SkillsDoFunc120(Game(), p, maul, 3), 0) << "the used skill must be this one";
}

TEST_F(SkillShapeshifterTest, TheFinishingHitNeedsItsStateAndTheTimedStateTakesOnce)
{
    row_->wAurastate = kBear;
    row_->wAuratargetstate = kTargetState;
    Unit* p = Caster(60, 10, kSkill, 1);
    Unit* m = Spawn(kShambler, 61, 10);
    PathSetTargetUnit(UnitsGetPath(p), m);
    Use(p, kSkill);
    // The caster was never given kBear, the state in the skill's row, so the start refuses
    // although the target stands beside it.
    EXPECT_EQ(SkillsStartFunc57(Game(), p, kSkill, 1), 0) << "without its state";

    EXPECT_EQ(SkillsApplyTimedTargetState(Game(), p, m, 40, kSkill, 0), 0) << "level 0";
    EXPECT_FALSE(StatesHasState(m, kTargetState));
    row_->wSrvmissilea = static_cast<std::uint16_t>(missile_);
    // Makes sure the row's missile is the one the function will fire, so the single missile
    // counted below has a known source.
    ASSERT_EQ(SkillsGetChargeMissile(p, kSkill), missile_);
    EXPECT_EQ(SkillsApplyTimedTargetState(Game(), p, m, 40, kSkill, 1), 1);
    StatList* list = StatsGetModifierList(m, kTargetState);
    ASSERT_TRUE(list);
    EXPECT_EQ(StatsGetExpireFrame(list), static_cast<std::int32_t>(Now() + 40));
    const auto made = MissilePoints();
    ASSERT_EQ(made.size(), 1u) << "the missile that follows the target";
    EXPECT_EQ(made[0], std::pair(61, 10));

    // Lets the two possible ends differ: the first call's 40 frames have 35 left, while a renewed
    // state would show 90.
    Frames(5);
    EXPECT_EQ(SkillsApplyTimedTargetState(Game(), p, m, 90, kSkill, 1), 1) << "already there: still 1";
    // The same pointer as before, so the second call neither replaced the list nor put another
    // beside it.
    EXPECT_EQ(StatsGetModifierList(m, kTargetState), list);
    EXPECT_EQ(StatsGetExpireFrame(list), static_cast<std::int32_t>(Now() + 35)) << "nothing changed";
    EXPECT_EQ(MissilePoints().size(), 1u);
}

TEST_F(SkillShapeshifterTest, SwarmPointsFillTheSquareAndFollowOnlyTheStoredValue)
{
    row_->wAurastate = kSwarm;
    // A radius of 3 lets both offsets run from -3 to 3, which makes 49 points with the corners
    // included.
    row_->nAurarangecalc = Compile("3");
    row_->wSrvmissilea = static_cast<std::uint16_t>(missile_);
    row_->nParam[3] = 10;
    auto points = [&](Unit* u, std::uint32_t stored, int casts)
    {
        StatesSetUnitState(u, kSwarm, 1);
        // Overwrites the value the function draws its points from, so two units can start the same
        // sequence.
        SkillsSetTargetUnitId(SkillsGetSkillById(u, kSkill), stored);
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (int i = 0; i < casts; ++i)
        {
            EXPECT_EQ(SkillsDoFunc146(Game(), u, kSkill, 1), 1);
            // Offsets from the caster and not map points, so that casters at 60 and at 100 can be
            // compared.
            for (auto [x, y] : MissilePoints())
                out.emplace_back(x - UnitsGetX(u), y - UnitsGetY(u));
            // Cleared after every cast, so each pass collects only the missiles of its own call.
            ClearMissiles();
        }
        return out;
    };
    Unit* a = Caster(60, 20, kSkill, 1);
    const auto first = points(a, 1234, 60);
    std::set<std::pair<std::int32_t, std::int32_t>> seen(first.begin(), first.end());
    for (auto [dx, dy] : seen)
    {
        EXPECT_LE(std::max(std::abs(dx), std::abs(dy)), 3);
    }
    EXPECT_GT(seen.size(), 30u) << "most of the 7 x 7 square";
    // The function sets its own next event, 10 frames ahead by the row's fourth parameter; the 60
    // calls here are made by hand, without any frame being run.
    EXPECT_EQ(FramesTo(a, SKILLS_EVENT_STATE_ACTIVE), 10) << "re-armed Param4 ahead";
    // Has another id and place but the same stored value, so equal offsets show that nothing else
    // of the unit enters the draw.
    Unit* b = Caster(100, 20, kSkill, 1);
    EXPECT_EQ(points(b, 1234, 60), first) << "another unit with the same stored value";

    // The event left from the last cast must go too, or it would go on firing for a state the unit
    // no longer has.
    StatesSetUnitState(a, kSwarm, 0);
    EXPECT_EQ(SkillsDoFunc146(Game(), a, kSkill, 1), 0) << "the state is gone";
    EXPECT_EQ(CountEvents(a, SKILLS_EVENT_STATE_ACTIVE), 0);
}

TEST_F(SkillShapeshifterTest, TheDamageStateStopsInTownAndBelowARadiusOfOne)
{
    row_->wAurastate = kAura;
    row_->nAuralencalc = Compile("100");
    row_->nParam[3] = 7;
    row_->nAurarangecalc = Compile("3");
    Unit* p = Caster(60, 20, kSkill, 1);
    Use(p, kSkill);
    // The first function gives the state and arms its event; the second is the periodic step that
    // arms the next one.
    ASSERT_EQ(SkillsDoFunc124(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(FramesTo(p, SKILLS_EVENT_STATE_ACTIVE), 7);
    EXPECT_EQ(SkillsDoFunc145(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(FramesTo(p, SKILLS_EVENT_STATE_ACTIVE), 7);
    // With a radius of 0 the step arms no further event, yet the state stays on the unit until its
    // own time is up.
    row_->nAurarangecalc = Compile("0");
    EXPECT_EQ(SkillsDoFunc145(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(CountEvents(p, SKILLS_EVENT_STATE_ACTIVE), 0);
    EXPECT_TRUE(StatesHasState(p, kAura)) << "a radius below 1 keeps the state";

    Unit* town = Caster(10, 20, kSkill, 1);
    Use(town, kSkill);
    // The radius is put back to 3, so that the town alone is what stops the step below.
    row_->nAurarangecalc = Compile("3");
    ASSERT_EQ(SkillsDoFunc124(Game(), town, kSkill, 1), 1);
    EXPECT_EQ(SkillsDoFunc145(Game(), town, kSkill, 1), 0);
    EXPECT_FALSE(StatesHasState(town, kAura)) << "without InTown the state ends in town";
    EXPECT_FALSE(StatsGetModifierList(town, kAura));
}

TEST_F(SkillShapeshifterTest, TheChannelPacesUntilItsEndThenEndsForAPlayerAndAMonster)
{
    row_->wSrvmissilea = static_cast<std::uint16_t>(missile_);
    // The first calc is how many frames the channel lasts, and the second is the pace of its
    // steps.
    row_->nCalc[0] = Compile("10");
    row_->nCalc[1] = Compile("4");
    for (bool monster : {false, true})
    {
        Unit* u = monster ? MonsterCaster(kShambler, 60, 20) : Aiming(60, 20, 66, 20);
        // Repeats the point for the player and gives it to the monster, which MonsterCaster does
        // not aim.
        PathSetTarget(UnitsGetPath(u), 66, 20);
        Skill* used = UnitsGetUsedSkill(u);
        // Without this, the AI event checked at the end could be one the monster already had and
        // not the one the channel's end arms.
        EventRemoveUnitEvents(Game(), u, MONSTER_EVENT_AI, 0);
        ASSERT_EQ(SkillsStartFunc59(Game(), u, kSkill, 1), 1);
        // The start stores the end as an absolute frame, so later steps compare it with the clock
        // and need no countdown.
        EXPECT_EQ(SkillsGetTargetUnitId(used), Now() + 10);
        EXPECT_TRUE(StatesHasState(u, SKILLS_STATE_CHANNEL));
        EXPECT_EQ(SkillsDoFunc126(Game(), u, kSkill, 1), 1);
        // A pace of 4 puts the next step 3 frames ahead, and no end of the mode is armed while the
        // channel still has time.
        EXPECT_EQ(FramesTo(u, EVENT_MODE_STEP), 3) << monster;
        EXPECT_EQ(CountEvents(u, EVENT_MODE_END), 0) << monster;
        ASSERT_EQ(MissilePoints().size(), 1u);
        ClearMissiles();
        // A client cannot pace it past its end frame: the next step after it ends the mode.
        Game()->frameCount += 10;
        // The clock now stands on the stored end frame, and this call arms no further step.
        EXPECT_EQ(SkillsDoFunc126(Game(), u, kSkill, 1), 1);
        EXPECT_EQ(CountEvents(u, EVENT_MODE_STEP), 0) << monster;
        if (monster)
            EXPECT_EQ(FramesTo(u, MONSTER_EVENT_AI), 13);
        else
            EXPECT_EQ(FramesTo(u, EVENT_MODE_END), 1) << "a player, who has no AI event, ends its mode";
        EXPECT_FALSE(StatesHasState(u, SKILLS_STATE_CHANNEL));
        ClearMissiles();
        SUnitRemoveUnit(Game(), u);
    }
    // A channel cut short before its last step leaves no state 12 behind.
    Unit* p = Aiming(60, 20, 66, 20);
    ASSERT_EQ(SkillsStartFunc59(Game(), p, kSkill, 1), 1);
    // Two frames beyond the 10 the channel lasts, with no step called by the test, so the state
    // has to end by itself.
    Frames(12);
    EXPECT_FALSE(StatesHasState(p, SKILLS_STATE_CHANNEL));
}

TEST_F(SkillShapeshifterTest, WanderingMissilesCountTheAimedOne)
{
    row_->wSrvmissilea = static_cast<std::uint16_t>(missile_);
    struct Case
    {
        // How many missiles are wanted, the aimed one included: 3 gives three missiles from either
        // function and not four. At 0 nothing is fired and the call reports 0.
        const char* calc1;
        int aimed;
        std::int32_t result;
        std::size_t missiles;
    };
    for (const Case& c : {Case{"1", 1, 1, 1}, Case{"3", 1, 1, 3}, Case{"3", 0, 1, 3}, Case{"0", 1, 0, 0}})
    {
        row_->nCalc[0] = Compile(c.calc1);
        Unit* p = Aiming(60, 20, 66, 20);
        EXPECT_EQ(c.aimed ? SkillsDoWanderingMissilesAimed(Game(), p, kSkill, 1)
                          : SkillsDoWanderingMissiles(Game(), p, kSkill, 1),
                  c.result)
            << c.calc1;
        EXPECT_EQ(MissilePoints().size(), c.missiles) << c.calc1 << " " << c.aimed;
        ClearMissiles();
        SUnitRemoveUnit(Game(), p);
    }
}

TEST_F(SkillShapeshifterTest, TheLeaderHealTakesItsShareOfTheLifeTakenInSixtyFourBits)
{
    row_->nCalc[0] = Compile("50");
    auto pending = [&](Unit* attacker, Unit* target, std::int32_t physical)
    {
        PathSetTargetUnit(UnitsGetPath(attacker), target);
        target->flags |= 0xC; // selectable and attackable, as the player code makes players
        DamageRecord record{};
        // The figures given here are to stand as they are, with no weapon roll added, so the
        // expected heal can be worked out by hand.
        record.flags = DamageInputFlags::Computed | DamageInputFlags::NoWeaponRoll;
        record.resultFlags = HitResultFlags::Hit;
        record.physical = physical;
        SUnitDmgQueuePendingHit(Game(), attacker, target, &record, 128);
        ASSERT_TRUE(SUnitDmgFindPendingHit(attacker, target));
    };
    // A monster without an AI target heals itself: 40 points of life hit for 100 at 50 heals 20.
    Unit* m = MonsterCaster(kShambler, 60, 20);
    // Life carries eight fraction bits. The monster goes from 10 points to 10 + 20 = 30; its
    // maximum of 100 is far above that, so a heal that is too large would show and not be capped.
    StatsSetUnitStat(m, kStatMaxLife, 100 << 8, 0);
    StatsSetUnitStat(m, kStatLife, 10 << 8, 0);
    Unit* victim = Player(61, 20);
    StatsSetUnitStat(victim, kStatLife, 40 << 8, 0);
    pending(m, victim, 100 << 8);
    EXPECT_EQ(SkillsDoFunc127(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(Life(m), 30 << 8);
    EXPECT_FALSE(SUnitDmgFindPendingHit(m, victim)) << "the hit is resolved";

    // A player heals no one, and the hit still lands.
    Unit* p = Caster(60, 25, kSkill, 1);
    // Exactly this value is expected after the hit, so any heal for the player would show.
    StatsSetUnitStat(p, kStatLife, 50 << 8, 0);
    Unit* target = Spawn(kShambler, 61, 25);
    const std::int32_t before = Life(target);
    pending(p, target, 3 << 8);
    EXPECT_EQ(SkillsDoFunc127(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(Life(p), 50 << 8);
    EXPECT_LT(Life(target), before);

    // Life up to 0x100000 and a percentage up to 0x10000: the 32-bit product would wrap.
    row_->nCalc[0] = Compile("65536");
    // Above the expected heal of 687194767, so the maximum does not cut the result short.
    StatsSetUnitStat(m, kStatMaxLife, 0x30000000, 0);
    StatsSetUnitStat(m, kStatLife, 1, 0);
    Unit* big = Player(60, 21);
    StatsSetUnitStat(big, kStatMaxLife, 0x100000, 0);
    StatsSetUnitStat(big, kStatLife, 0x100000, 0);
    // Twice the victim's life, so the share is again taken from the life that was there, 0x100000,
    // and not from the damage dealt.
    pending(m, big, 0x200000);
    EXPECT_EQ(SkillsDoFunc127(Game(), m, kSkill, 1), 1);
    // The product is 2^20 * 2^16 = 2^36, which would wrap to 0 in 32 bits. Divided by 100 it is
    // 687194767, and the 1 is the life the monster started with.
    EXPECT_EQ(Life(m), 1 + static_cast<std::int32_t>(std::int64_t{0x100000} * 65536 / 100));
    EXPECT_EQ(SkillsDoFunc127(Game(), m, kSkill, 1), 0) << "no pending hit any more";
}

TEST_F(SkillShapeshifterTest, MissileLifeByDistance)
{
    struct Case
    {
        std::int32_t distance, life, expected;
    };
    // The result does not simply rise with the distance: at a life of 48, distance 9 gives 42 and
    // distance 10 gives 40. A distance of 0 still gives 26, and a life of 0 stays 0.
    for (const Case& c :
         {Case{6, 48, 36}, Case{12, 48, 48}, Case{10, 48, 40}, Case{9, 48, 42}, Case{0, 48, 26}, Case{1, 0, 0}})
        EXPECT_EQ(SkillsGetDistanceMissileLife(c.distance, c.life), c.expected) << c.distance;
}

TEST_F(SkillShapeshifterTest, SpreadsOnBlockedSpotsEmptyLinesAndDerivedRows)
{
    row_->wSrvmissilea = static_cast<std::uint16_t>(missile_);
    // Do 123 refuses a spot that is blocked for the missile's size.
    Unit* p = Aiming(60, 20, 64, 20);
    // Blocks the very point that is aimed at. The same bit is cleared before the second call, so
    // nothing else differs between the refusal and the success.
    CollisnSetMaskAt(UnitsGetRoom(p), 64, 20, 0x1);
    EXPECT_EQ(SkillsDoFunc123(Game(), p, kSkill, 1), 0);
    EXPECT_TRUE(MissilePoints().empty());
    CollisnClearMaskAt(UnitsGetRoom(p), 64, 20, 0x1);
    EXPECT_EQ(SkillsDoFunc123(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(MissilePoints(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{64, 20}}));
    ClearMissiles();

    // Do 138 with calc1 0: no missile, but the channel still repeats.
    row_->nCalc[0] = Compile("0");
    // Set by hand because the do function is called here without the start that would give the
    // channel state.
    StatesSetUnitState(p, SKILLS_STATE_CHANNEL, 1);
    // Zeroed so that the 6 << 8 found afterwards, six frames with eight fraction bits, was written
    // by this call.
    p->frameCount = 0;
    EXPECT_EQ(SkillsDoFunc138(Game(), p, kSkill, 1), 1);
    EXPECT_TRUE(MissilePoints().empty());
    EXPECT_EQ(p->frameCount, 6 << 8);
    row_->nCalc[0] = Compile("5");
    EXPECT_EQ(SkillsDoFunc138(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(MissilePoints().size(), 5u);
    ClearMissiles();

    // Do 132 fires srvmissilea plus the caster's place in its family, when that is a missile.
    Unit* first = MonsterCaster(kRunecaster, 60, 30);
    PathSetTarget(UnitsGetPath(first), 66, 30);
    Unit* second = MonsterCaster(kRunecaster2, 62, 30);
    PathSetTarget(UnitsGetPath(second), 66, 30);
    // The last row of the missile table. The first caster has place 0 in its family and still gets
    // a valid row; the second has place 1 and lands one past the end.
    row_->wSrvmissilea = static_cast<std::uint16_t>(DataTblsGetMissilesCount() - 1);
    EXPECT_EQ(SkillsDoFunc132(Game(), first, kSkill, 1), 1);
    EXPECT_EQ(MissilePoints().size(), 1u);
    ClearMissiles();
    EXPECT_EQ(SkillsDoFunc132(Game(), second, kSkill, 1), 0) << "the derived row is past the table";
    EXPECT_TRUE(MissilePoints().empty());
}

TEST_F(SkillShapeshifterTest, TheConversionFollowsTheFamilyByChanceAndState)
{
    row_->wAuratargetstate = kTargetState;
    row_->wSummon = kThrall;
    row_->nSummode = MONMODE_NEUTRAL;
    row_->nAuralencalc = Compile("100");
    struct Case
    {
        std::uint32_t cls;
        const char* calc1;
        std::uint32_t becomes;
    };
    // calc1 is the chance that the target gets the state instead of being converted: at 0 a
    // runecaster converts, at 100 it does not. The shambler is outside the family, so it takes the
    // state even at 0.
    for (const Case& c : {Case{kRunecaster, "0", kThrall}, Case{kRunecaster3, "0", kThrall3},
                          Case{kRunecaster3, "100", kRunecaster3}, Case{kShambler, "0", kShambler}})
    {
        row_->nCalc[0] = Compile(c.calc1);
        Unit* p = Caster(60, 20, kSkill, 1);
        Unit* m = Spawn(c.cls, 62, 20);
        PathSetTargetUnit(UnitsGetPath(p), m);
        EXPECT_EQ(SkillsDoFunc131(Game(), p, kSkill, 1), 1) << c.cls;
        EXPECT_EQ(m->classId, c.becomes) << c.cls << " at " << c.calc1;
        const bool converted = c.becomes != c.cls;
        EXPECT_EQ(StatesHasState(m, SKILLS_STATE_FAMILY_CONVERTED) != 0, converted) << c.cls;
        // Exactly one of the two states is expected, so a converted monster must not carry the
        // target state as well.
        EXPECT_EQ(StatesHasState(m, kTargetState) != 0, !converted) << "the state in every other case";
        if (converted)
        {
            StatList* list = StatsGetModifierList(m, SKILLS_STATE_FAMILY_CONVERTED);
            ASSERT_TRUE(list);
            // The list holds the class the monster became, not the one it was.
            EXPECT_EQ(StatsGetListStat(list, SKILLS_STAT_CONVERTED_CLASS, 0),
                      static_cast<std::int32_t>(c.becomes));
        }
        SUnitRemoveUnit(Game(), m);
        SUnitRemoveUnit(Game(), p);
    }
    // A target that already has the state is not converted.
    row_->nCalc[0] = Compile("0");
    Unit* p = Caster(60, 20, kSkill, 1);
    Unit* m = Spawn(kRunecaster, 62, 20);
    // At a calc1 of 0 this class converted in the first case, so the state given by hand is the
    // only thing that prevents it here.
    StatesSetUnitState(m, kTargetState, 1);
    PathSetTargetUnit(UnitsGetPath(p), m);
    EXPECT_EQ(SkillsDoFunc131(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(m->classId, kRunecaster);
    EXPECT_EQ(SkillsWalkClassChain(kThrall, 5), -1) << "a link that is no class ends the walk";
}

TEST_F(SkillShapeshifterTest, TheCorpseSpawnStateTakesOnlyLivingMonstersAndALivingEndSpawnsNothing)
{
    row_->wSummon = kShambler;
    Unit* p = Caster(60, 20, kSkill, 1);
    Unit* plain = Spawn(kShambler, 62, 20);
    Unit* dead = Spawn(kShambler, 64, 20);
    // Only the mode is changed; the unit stays in its room and can still be targeted.
    dead->mode = MONMODE_DEAD;
    Unit* sporeling = Spawn(SKILLS_SPAWN_DEFAULT_CLASS, 66, 20);
    Unit* ally = Spawn(kShambler, 68, 20);
    // The same class as the monster that is accepted, so its alignment is what gets it refused.
    SUnitSetAlignment(ally, 2, 1);
    struct Case
    {
        Unit* target;
        std::int32_t result;
    };
    // The order matters for the last two: the first call on the plain monster gives the state, and
    // the second is refused because the monster already has it.
    for (const Case& c :
         {Case{dead, 0}, Case{sporeling, 0}, Case{ally, 0}, Case{p, 0}, Case{plain, 1}, Case{plain, 0}})
    {
        PathSetTargetUnit(UnitsGetPath(p), c.target);
        EXPECT_EQ(SkillsDoFunc133(Game(), p, kSkill, 1), c.result) << c.target->classId;
    }
    StatList* list = StatsGetModifierList(plain, SKILLS_STATE_SPAWN_ON_DEATH);
    ASSERT_TRUE(list);
    const std::int32_t before = Monsters();
    // Calls the end function directly while the monster is alive, which is the case of a state
    // that ends before its bearer dies.
    SkillsEndState110(plain, SKILLS_STATE_SPAWN_ON_DEATH, list);
    EXPECT_FALSE(StatesHasState(plain, SKILLS_STATE_SPAWN_ON_DEATH));
    EXPECT_EQ(Monsters(), before) << "a living unit spawns nothing";
}

TEST_F(SkillShapeshifterTest, MinionsAtTheThirdDifficultyAndSpawnsAtTheStoredPlace)
{
    // Counted from zero, so 2 is the third difficulty.
    Game()->difficulty = 2;
    Unit* m = MonsterCaster(kShambler, 60, 20);
    Unit* target = Spawn(kShambler, 100, 20);
    PathSetTargetUnit(UnitsGetPath(m), target);
    // The rolls in their order: the count, then x and y of each minion around the target.
    Seed copy = m->seed;
    // Steps a copy, taken before the call, so the monster's own seed is untouched and the function
    // draws these same rolls.
    SeedStep(&copy);
    // The modulo gives 0 to 2, so the count runs from 4 to 6.
    const std::int32_t n = 2 + static_cast<std::int32_t>(SeedGetLow(&copy) % 3) + 2;
    std::set<std::pair<std::int32_t, std::int32_t>> expected;
    for (std::int32_t i = 0; i < n; ++i)
    {
        // Eighteen values starting 9 below the target: x from 91 to 108 and y from 11 to 28.
        const std::int32_t x = 100 - 9 + static_cast<std::int32_t>(SeedStep(&copy) % 18);
        const std::int32_t y = 20 - 9 + static_cast<std::int32_t>(SeedStep(&copy) % 18);
        // A roll on the target's own point is left out, but both its steps have been drawn, so the
        // rolls after it keep their places.
        if (std::pair(x, y) != std::pair(100, 20))
            expected.emplace(x, y);
    }
    EXPECT_GE(n, 4);
    EXPECT_LE(n, 6);
    EXPECT_EQ(SkillsDoFunc140(Game(), m, kSkill, 1), 1);
    std::set<std::pair<std::int32_t, std::int32_t>> made;
    for (DungeonRoom* r : rooms_)
        for (Unit* u = r->units; u; u = u->nextInRoom)
            if (u->unitType == UNIT_MONSTER && u != m && u != target)
                made.emplace(UnitsGetX(u), UnitsGetY(u));
    // Each on its own rolled spot; a spot may be taken (a minion beside it, the ground), so not
    // every roll makes one.
    EXPECT_GE(made.size(), 1u);
    // Both are sets of points, so two rolls on one point count once on either side.
    EXPECT_LE(made.size(), expected.size());
    for (const auto& at : made)
        EXPECT_TRUE(expected.count(at)) << at.first << " " << at.second;

    // The spawn keeps the class, point and mode of its start even after the caster moved.
    MonStatsRecord* spawner = Row(kRunecaster);
    spawner->nSpawn = static_cast<std::int16_t>(kShambler);
    // An offset from the caster: started at 60, 30, the spawn belongs at 63, 30.
    spawner->nSpawnX = 3;
    spawner->nSpawnY = 0;
    spawner->nSpawnMode = MONMODE_NEUTRAL;
    Unit* caster = MonsterCaster(kRunecaster, 60, 30);
    // Must run before the teleport, since this is the step that stores the class, point and mode.
    ASSERT_EQ(SkillsStartFunc62(Game(), caster, kSkill, 1), 1);
    ASSERT_TRUE(SUnitTeleport(Game(), caster, rooms_[2], 90, 30, 0, 0));
    const std::int32_t count = Monsters();
    EXPECT_EQ(SkillsDoFunc135(Game(), caster, kSkill, 1), 1);
    EXPECT_EQ(Monsters(), count + 1);
    bool atStoredPlace = false;
    // Looks in the room the caster has left. A spawn reckoned from its new place would stand at
    // 93, 30 and not be found here.
    for (Unit* u = rooms_[1]->units; u; u = u->nextInRoom)
        atStoredPlace |= u->unitType == UNIT_MONSTER && UnitsGetX(u) == 63 && UnitsGetY(u) == 30;
    EXPECT_TRUE(atStoredPlace);
}
} // namespace

namespace
{
// A random run of summons, spawns, minions and conversions by players and by the monsters they
// made; then every owner, leader and summoner walk from every unit must end.
TEST_F(SkillShapeshifterTest, EveryOwnerAndLeaderWalkEndsAfterRandomSummonsAndConversions)
{
    row_->wSummon = kThrall;
    row_->nSummode = MONMODE_NEUTRAL;
    row_->nPettype = 0;
    // High enough for several summons to stand at once, which gives the walks at the end more
    // links to follow.
    row_->nPetmax = Compile("20");
    row_->wAuratargetstate = kTargetState;
    // With 0 a runecaster that meets the family function is converted and does not merely take the
    // state.
    row_->nCalc[0] = Compile("0");
    MonStatsRecord* spawner = Row(kShambler);
    spawner->nSpawn = static_cast<std::int16_t>(kRunecaster);
    spawner->nSpawnX = 2;
    spawner->nSpawnMode = MONMODE_NEUTRAL;
    std::vector<Unit*> casters{Caster(60, 20, kSkill, 1), MonsterCaster(kShambler, 70, 25),
                               MonsterCaster(kRunecaster, 90, 20)};
    Seed seed{};
    // A fixed seed makes the same choices on every run, so a failure can be repeated.
    SeedInitLow(&seed, 93);
    for (int step = 0; step < 60; ++step)
    {
        // Built anew in each step, because casts add units and the dead are to be left out as
        // targets.
        std::vector<Unit*> units;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if ((u->unitType == UNIT_MONSTER || u->unitType == UNIT_PLAYER) && !SUnitIsDead(u))
                    units.push_back(u);
        Unit* caster =
            casters[static_cast<std::size_t>(SeedRandom(&seed, static_cast<std::int32_t>(casters.size())))];
        Unit* target = units[static_cast<std::size_t>(SeedRandom(&seed, static_cast<std::int32_t>(units.size())))];
        if (!SUnitFindUnit(Game(), caster->unitType, caster->unitId))
            continue;
        PathSetTargetUnit(UnitsGetPath(caster), target);
        PathSetTarget(UnitsGetPath(caster), UnitsGetX(target) + 1, UnitsGetY(target));
        // Monsters that joined the casters in an earlier step were given a skill list but not this
        // skill.
        if (!SkillsGetSkillById(caster, kSkill))
            SkillsSetBaseLevel(caster, kSkill, 1, 0);
        Use(caster, kSkill);
        switch (SeedRandom(&seed, 6))
        {
        case 0:
            SkillsDoSummonPet(Game(), caster, kSkill, 1);
            break;
        case 1:
            SkillsDoSummonAtTarget(Game(), caster, kSkill, 1);
            break;
        case 2:
            SkillsDoFunc140(Game(), caster, kSkill, 1);
            break;
        case 3:
            SkillsStartFunc62(Game(), caster, kSkill, 1);
            SkillsDoFunc135(Game(), caster, kSkill, 1);
            break;
        case 4:
            SkillsDoFunc131(Game(), caster, kSkill, 1);
            break;
        default:
            // A made monster becomes a caster too.
            if (target->unitType == UNIT_MONSTER && target->skills == nullptr)
                target->skills = SkillsAllocList(target->pool);
            // A unit may enter the list more than once, which only makes it more likely to be
            // picked.
            if (target->unitType == UNIT_MONSTER)
                casters.push_back(target);
            break;
        }
        // One frame between casts lets due events run, so the links are also tested while units
        // act by themselves.
        Frames(1);
    }
    std::int32_t units = 0;
    for (DungeonRoom* r : rooms_)
        for (Unit* u = r->units; u; u = u->nextInRoom)
            ++units;
    // Makes sure the random run left enough units for the walks below to mean something.
    ASSERT_GT(units, 10);
    for (DungeonRoom* r : rooms_)
        for (Unit* u = r->units; u; u = u->nextInRoom)
        {
            std::int32_t steps = 0;
            // A walk that meets no unit twice has at most as many steps as there are units, so one
            // step more proves a ring. The bound also ends the loop in that case.
            for (Unit* at = u; at && steps <= units; ++steps)
            {
                Unit* next = SUnitGetInteractUnit(Game(), at);
                // A unit that names itself is the end of the chain and not a ring.
                at = next == at ? nullptr : next;
            }
            EXPECT_LE(steps, units) << "the owner links of unit " << u->unitId << " come round";
            steps = 0;
            // Leader links are followed only through monsters, so the walk ends when it comes to a
            // unit of another type.
            for (Unit* at = u; at && at->unitType == UNIT_MONSTER && steps <= units; ++steps)
            {
                Unit* next = AiGeneralGetTargetUnit(at);
                at = next == at ? nullptr : next;
            }
            EXPECT_LE(steps, units) << "the leader links of unit " << u->unitId << " come round";
            // The result is not checked here, nor that of the attack test below: what counts is
            // that both calls return for every unit.
            SkillsFindSummonOwner(u);
            for (Unit* v = rooms_[1]->units; v; v = v->nextInRoom)
                SUnitCanAttack(Game(), u, v);
        }
    // The first caster is the player, so these are the pet lists its summons filled.
    PlayerPetsFreeLists(Game(), casters[0]);
}
} // namespace
