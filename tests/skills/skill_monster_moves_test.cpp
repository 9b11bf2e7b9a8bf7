// The monsters' moves: the leap over its target (with and without one), its landing, every
// early end of its mode giving back the landing spot and state 54, the burrows, the jump to
// the path's end (also the holder's without a victim) and the random curse.
#include <gtest/gtest.h>

#include "skill_fixture.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/monster_modes.h"
#include "server/unit_anim_events.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "skills/skills_monster_moves.h"
#include "skills/skills_monster_seize.h"
#include "tables/seed.h"
#include "tables/skills.h"

namespace
{
// Calls the skills' start and do functions directly on spawned monsters, with no game frames run
// in between, then checks return values, the used skill's record, collision masks, states and
// queued mode events. For the leap, the start comes first: it writes the landing spot and a
// prepared flag into the used skill, and successive do calls move that flag to flying and then
// clear it on landing. A mode change or a removal cuts into the same sequence from outside and has
// to undo whatever the start and the take-off had changed.
constexpr std::int32_t kSkill = 319;

class SkillMonsterMovesTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, 2);
        row_ = PlainRow(kSkill);
        row_->wSrvstfunc = 47;
        row_->wSrvdofunc = 89;
        // With all four formulas at 0, no result in these tests depends on a row calculation.
        for (int i = 0; i < 4; ++i)
            row_->nCalc[i] = Compile("0");
    }
    Unit* Leaper(int x = 50, int y = 10)
    {
        Unit* m = Spawn(0, x, y);
        SkillsSetBaseLevel(m, kSkill, 1, 0);
        // The skill has to be the used one, because the leap keeps its landing spot, struck unit
        // and progress flags in that record.
        Use(m, kSkill);
        return m;
    }
    bool Reserved(int x, int y, Unit* m)
    {
        // Tests the monster's whole collision pattern around the point, not just one subtile; any
        // bit of the spot mask counts as reserved.
        return CollisnGetMaskForPattern(RoomAt(x), x, y, PathGetCollisionPattern(UnitsGetPath(m)),
                                        SKILLS_LEAP_SPOT_MASK) != 0;
    }
    // Out of the move: no state 54, the record cleared, the masks of a landed unit (or, before
    // take-off, the ones it had).
    void ExpectOutOfMove(Unit* m, std::uint32_t footprint, std::uint32_t block, const char* what)
    {
        EXPECT_FALSE(StatesHasState(m, MONSTER_STATE_DEFER_DEATH)) << what;
        EXPECT_EQ(SkillsGetFlags(UnitsGetUsedSkill(m)), 0u) << what;
        EXPECT_EQ(PathGetFootprintMask(UnitsGetPath(m)), footprint) << what;
        EXPECT_EQ(PathGetBlockMask(UnitsGetPath(m)), block) << what;
    }
    SkillsRecord* row_ = nullptr;
};

TEST_F(SkillMonsterMovesTest, ALeapOverItsTargetFliesLandsAndStrikesOnEventTwo)
{
    Unit* m = Leaper();
    Unit* p = Caster(52, 10, -1);
    PathSetTargetUnit(UnitsGetPath(m), p);
    ASSERT_EQ(SkillsStartLeap(Game(), m, kSkill, 1), 1);
    Skill* used = UnitsGetUsedSkill(m);
    // The leap reuses the target id and type fields as the landing x and y. From 50 over a target
    // at 52 the landing is 52 + (52 - 50) = 54, and y stays 10.
    EXPECT_EQ(SkillsGetTargetUnitId(used), 54u) << "as far beyond the target as it stood before it";
    EXPECT_EQ(SkillsGetTargetUnitType(used), 10u);
    // The target fields hold coordinates, so the id of the unit to strike is kept in the step
    // value.
    EXPECT_EQ(SkillsGetStepValue(used), p->unitId);
    EXPECT_EQ(SkillsGetFlags(used), SKILLS_LEAP_PREPARED);
    EXPECT_TRUE(Reserved(54, 10, m));
    EXPECT_TRUE(StatesHasState(m, MONSTER_STATE_DEFER_DEATH));

    EXPECT_EQ(SkillsDoLeap(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetFlags(used), SKILLS_LEAP_FLYING);
    EXPECT_EQ(CountEvents(m, EVENT_MODE_END), 0) << "the flight, not the animation, ends the mode";
    EXPECT_EQ(PathGetFootprintMask(UnitsGetPath(m)), 0u) << "out of the collision map in flight";
    EXPECT_EQ(PathGetBlockMask(UnitsGetPath(m)), 0u);
    // Frame positions carry 8 fraction bits: 3.25 frames is 0x340, and the next do call brings it
    // to 0x400, frame 4 exactly.
    m->framePos = 3 << 8 | 0x40;
    EXPECT_EQ(SkillsDoLeap(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(m->framePos, 4 << 8) << "a flight frame rounds up to a whole frame";
    EXPECT_EQ(SkillsGetFlags(used), SKILLS_LEAP_FLYING) << "still flying";

    // Stands in for the flight: once the monster is on the reserved spot, the next do call takes
    // the landing branch.
    ASSERT_TRUE(SUnitTeleport(Game(), m, RoomAt(54), 54, 10, 1, 0));
    EXPECT_EQ(SkillsDoLeap(Game(), m, kSkill, 1), 1);
    ExpectOutOfMove(m, SKILLS_LEAP_LANDED_FOOTPRINT, SKILLS_LEAP_LANDED_BLOCK, "landed");
    EXPECT_EQ(CountEvents(m, EVENT_MODE_END), 1) << "down again, the mode ends with its animation";
    // The do call consumes the event, so frameEvent must read 0 afterwards and the same event
    // cannot act twice.
    m->frameEvent = 2;
    EXPECT_EQ(SkillsDoLeap(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(m->frameEvent, 0);
}

TEST_F(SkillMonsterMovesTest, ALeapWithoutATargetLandsOnThePathTargetWithNoHit)
{
    Unit* m = Leaper();
    PathSetTarget(UnitsGetPath(m), 56, 12);
    ASSERT_EQ(SkillsStartLeap(Game(), m, kSkill, 1), 1);
    Skill* used = UnitsGetUsedSkill(m);
    EXPECT_EQ(SkillsGetTargetUnitId(used), 56u);
    EXPECT_EQ(SkillsGetTargetUnitType(used), 12u);
    // All bits set in the step value means no unit is to be struck.
    EXPECT_EQ(SkillsGetStepValue(used), 0xFFFFFFFFu);
    m->frameEvent = 2;
    EXPECT_EQ(SkillsDoLeap(Game(), m, kSkill, 1), 1) << "no struck unit, still 1";

    // Refused: state 1, a landing in no room, no path target record.
    StatesSetUnitState(m, 1, 1);
    EXPECT_EQ(SkillsStartLeap(Game(), m, kSkill, 1), 0);
    // Cleared again so that the next refusal can come only from the landing point.
    StatesSetUnitState(m, 1, 0);
    PathSetTarget(UnitsGetPath(m), 5000, 12);
    EXPECT_EQ(SkillsStartLeap(Game(), m, kSkill, 1), 0) << "no room holds the landing";
    UnitsSetUsedSkill(m, nullptr);
    EXPECT_EQ(SkillsStartLeap(Game(), m, kSkill, 1), 0);
}

TEST_F(SkillMonsterMovesTest, EveryEarlyEndOfALeapGivesBackItsSpotAndState54)
{
    struct Case
    {
        const char* name;
        bool takeOff;
        bool remove;
    };
    int y = 10;
    for (const Case& c : {Case{"a hit before take-off", false, false}, Case{"a hit in flight", true, false},
                          Case{"removed before take-off", false, true}, Case{"removed in flight", true, true}})
    {
        // Each case gets its own row of the map (14, 18, 22, 26), so a spot or monster left by one
        // case cannot affect the next.
        y += 4;
        Unit* m = Leaper(50, y);
        PathSetTarget(UnitsGetPath(m), 55, y);
        // Read before the start: a hit before take-off must leave exactly these masks, while in
        // flight they are already 0 and the landed masks are expected instead.
        const std::uint32_t footprint = PathGetFootprintMask(UnitsGetPath(m));
        const std::uint32_t block = PathGetBlockMask(UnitsGetPath(m));
        ASSERT_EQ(SkillsStartLeap(Game(), m, kSkill, 1), 1) << c.name;
        if (c.takeOff)
            ASSERT_EQ(SkillsDoLeap(Game(), m, kSkill, 1), 1) << c.name;
        ASSERT_TRUE(Reserved(55, y, m)) << c.name;
        if (c.remove)
        {
            // The pattern is saved first because the unit's path must not be read after removal,
            // which also rules out calling Reserved here.
            const std::int32_t pattern = PathGetCollisionPattern(UnitsGetPath(m));
            SUnitRemoveUnit(Game(), m);
            EXPECT_EQ(CollisnGetMaskForPattern(RoomAt(55), 55, y, pattern, SKILLS_LEAP_SPOT_MASK), 0) << c.name;
            continue;
        }
        MonsterModeChange change{};
        ASSERT_TRUE(MonsterModePrepareChange(m, MONMODE_GET_HIT, &change)) << c.name;
        // Applying the get-hit mode is what ends the leap; the test does not call the end function
        // itself until the repeat below.
        MonsterModeApplyChange(Game(), &change, 1);
        EXPECT_FALSE(Reserved(55, y, m)) << c.name;
        ExpectOutOfMove(m, c.takeOff ? SKILLS_LEAP_LANDED_FOOTPRINT : footprint,
                        c.takeOff ? SKILLS_LEAP_LANDED_BLOCK : block, c.name);
        // A second end finds nothing left to give back.
        SkillsEndMonsterMove(Game(), m);
        EXPECT_FALSE(Reserved(55, y, m)) << c.name;
    }
}

TEST_F(SkillMonsterMovesTest, BurrowsChangeWhetherTheUnitIsATarget)
{
    Unit* m = Leaper();
    ASSERT_EQ(SkillsStartUnburrow(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(m->flags & 0xEu, 0xEu);
    const int x = UnitsGetX(m), y = UnitsGetY(m);
    // The unburrowed monster also marks its own subtile with 0x1000, and leaving the burrow must
    // take that mark off again.
    EXPECT_NE(CollisnGetMaskAt(RoomAt(x), x, y, 0x1000), 0);
    ASSERT_EQ(SkillsStartLeaveBurrow(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(m->flags & 0xEu, 0u);
    EXPECT_EQ(CollisnGetMaskAt(RoomAt(x), x, y, 0x1000), 0);
    // Set by hand, since the previous step cleared these bits; otherwise the check after the
    // burrow would pass even if it did nothing.
    m->flags |= 0xE;
    ASSERT_EQ(SkillsStartBurrow(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(m->flags & 0xEu, 0u);
}

TEST_F(SkillMonsterMovesTest, TheJumpToThePathEndAlsoMovesAHolderWithoutAVictim)
{
    row_->wAurastate = 1; // the holder's do step wants a valid state
    // Both functions must give the same jump, from (50, 10) to (58, 12) and from (50, 20) to (58,
    // 22).
    for (const bool holder : {false, true})
    {
        Unit* m = Leaper(50, holder ? 20 : 10);
        PathSetTarget(UnitsGetPath(m), 58, holder ? 22 : 12);
        const std::int32_t r = holder ? SkillsDoSeizeOrDrop(Game(), m, kSkill, 1)
                                      : SkillsDoTeleportToPathTarget(Game(), m, kSkill, 1);
        EXPECT_EQ(r, 1) << holder;
        // A distance of 1 is accepted, so the monster may end beside the exact point.
        EXPECT_LE(UnitsGetDistanceToPoint(m, 58, holder ? 22 : 12), 1) << holder;
        EXPECT_TRUE(m->flagsEx & 0x10000u) << holder;
    }
    Unit* m = Leaper(50, 30);
    PathSetTarget(UnitsGetPath(m), 5000, 30);
    EXPECT_EQ(SkillsDoTeleportToPathTarget(Game(), m, kSkill, 1), 0) << "no room and no leader";
}

TEST_F(SkillMonsterMovesTest, TheRandomCursePutsOneOfTheFiveCurseStatesOnTheUnitsAround)
{
    int y = 10;
    int cursed = 0;
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        y += 3;
        Unit* m = Leaper(50, y);
        Unit* p = Caster(52, y, -1);
        p->flags |= 0xE; // a target the searches find
        PathSetTargetUnit(UnitsGetPath(m), p);
        SeedSet(&m->seed, seed, 0);
        // Stepping a copy predicts the curse without using up the monster's own roll. The
        // prediction holds only while the skill's choice is the first roll it takes from this
        // seed.
        Seed copy = m->seed;
        const std::int32_t c = SKILLS_RANDOM_CURSES[SeedStep(&copy) % 5];
        const SkillsRecord* row = DataTblsGetSkillsRecord(c);
        // A curse with no row or no target state (0xFFFF) cannot be applied, so the skill must
        // return 0 for it.
        if (!row || row->wAuratargetstate == 0xFFFF)
        {
            EXPECT_EQ(SkillsDoRandomCurse(Game(), m, kSkill, 1), 0) << c;
            continue;
        }
        EXPECT_EQ(SkillsDoRandomCurse(Game(), m, kSkill, 1), 1) << c;
        EXPECT_TRUE(m->flags & 0x40u);
        EXPECT_TRUE(StatesHasState(p, row->wAuratargetstate)) << c;
        ++cursed;
    }
    // Without this check the test would pass even if all six seeds took the refused branch and no
    // curse was ever applied.
    EXPECT_GT(cursed, 0) << "the seeds reach a sample curse";
}
} // namespace
