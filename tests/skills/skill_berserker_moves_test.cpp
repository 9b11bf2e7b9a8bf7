// The berserker's spin and leaps: the landing spot each move holds, the death hold, the
// masks in flight, and that every way a move ends gives all of it back.
#include <gtest/gtest.h>

#include <functional>

#include "skill_fixture.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/players/player_modes.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "server/combat/damage.h"
#include "server/server_units.h"
#include "server/unit_anim_events.h"
#include "server/unit_warps.h"
#include "skills/skills_berserker_moves.h"

namespace
{
constexpr std::int32_t kSkill = 319;

// Each test gets a skill row with its formulas set to zero and a move range of 10, so the
// distances below can be worked out by hand. Leaper puts a player at the start of a move, and
// ExpectLetGo checks that nothing of the move is left.
class SkillBerserkerMovesTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        SetRoomLevel(0, 1); // town
        SetRoomLevel(1, 2);
        SetRoomLevel(2, 2);
        row_ = PlainRow(kSkill);
        row_->nEType = 0;
        for (int i = 0; i < 4; ++i)
            row_->nCalc[i] = Compile("0");
        row_->nAurarangecalc = Compile("10");
        row_->wAurastate = 0xFFFF;
    }
    // The do function goes into the row before the skill is used. The target unit is cleared
    // before the point is set, so the move aims at the point; a test that needs a victim sets it
    // after this returns.
    Unit* Leaper(int x, int y, int tx, int ty, std::uint16_t doFn)
    {
        row_->wSrvdofunc = doFn;
        Unit* p = Caster(x, y, kSkill, 1);
        Use(p, kSkill);
        PathSetTargetUnit(UnitsGetPath(p), nullptr);
        PathSetTarget(UnitsGetPath(p), tx, ty);
        return p;
    }
    // The test covers the unit's whole collision pattern at the spot, not one cell. Bit 0x80 is
    // also the footprint a standing unit leaves, so an occupied spot reads as reserved too.
    bool Reserved(Unit* u, int x, int y)
    {
        return CollisnGetMaskForPattern(RoomAt(x), x, y, PathGetCollisionPattern(UnitsGetPath(u)), 0x80) != 0;
    }
    // Nothing of a move left on the unit or in the map.
    void ExpectLetGo(Unit* u, int lx, int ly, const std::string& why)
    {
        // A unit standing on the spot shows its own footprint there.
        if (UnitsGetX(u) != lx || UnitsGetY(u) != ly)
            EXPECT_FALSE(Reserved(u, lx, ly)) << why;
        EXPECT_FALSE(StatesHasState(u, SUNIT_STATE_MOVE_SKILL)) << why;
        EXPECT_FALSE(StatesHasState(u, SKILLS_STATE_MOVING)) << why;
        // These are the two masks a player's path carries outside a move. A leap in flight has 0
        // for both and a spin blocks on 0x401, so a wrong value here means the move did not
        // restore them.
        EXPECT_EQ(PathGetBlockMask(UnitsGetPath(u)), 0x1C09u) << why;
        EXPECT_EQ(PathGetFootprintMask(UnitsGetPath(u)), 0x80u) << why;
        EXPECT_FALSE(SkillsIsInBerserkerMove(u)) << why;
    }
    SkillsRecord* row_ = nullptr;
};

TEST_F(SkillBerserkerMovesTest, APlayerLeapIsHeldToItsRangeAndRefusedIntoTown)
{
    struct Case
    {
        int tx, ty;
        std::int32_t result;
        int lx; // expected landing x (y stays 10); 0 when refused
    };
    // From x 50 with a range of 10, a leap to 54 lands there and one to 75 is cut back to 60. The
    // point at 20 lies in the town room, so that leap is refused.
    for (const Case& c : {Case{54, 10, 1, 54}, Case{75, 10, 1, 60}, Case{20, 10, 0, 0}})
    {
        Unit* p = Leaper(50, 10, c.tx, c.ty, 77);
        ASSERT_EQ(SkillsStartLeapToPoint(Game(), p, kSkill, 1), c.result) << c.tx;
        Skill* used = UnitsGetUsedSkill(p);
        if (c.result)
        {
            // During a move the used skill keeps the landing spot in its target fields: the unit
            // id holds x and the unit type holds y. Code that reads them as a unit in that time
            // gets coordinates.
            const auto lx = static_cast<int>(SkillsGetTargetUnitId(used));
            const auto ly = static_cast<int>(SkillsGetTargetUnitType(used));
            // The spot may shift a little from the wanted point, so 2 either way is allowed. The
            // distance check below still holds it to the range of 10.
            EXPECT_LE(std::abs(lx - c.lx), 2) << c.tx;
            EXPECT_LE(std::abs(ly - 10), 2) << c.tx;
            EXPECT_LE(UnitsGetDistanceToPoint(p, lx, ly), 10) << c.tx;
            EXPECT_TRUE(Reserved(p, lx, ly)) << c.tx;
            EXPECT_TRUE(StatesHasState(p, SUNIT_STATE_MOVE_SKILL));
            EXPECT_EQ(SkillsGetFlags(used), SKILLS_MOVE_LEAP_READY);
            SkillsEndBerserkerMove(Game(), p);
            ExpectLetGo(p, lx, ly, "ended");
        }
        else
        {
            EXPECT_FALSE(StatesHasState(p, SUNIT_STATE_MOVE_SKILL)) << "a refused leap holds nothing";
            EXPECT_EQ(SkillsGetFlags(used), 0u);
        }
        // The next case starts on the same cell, so this player is removed first to leave it free.
        SUnitRemoveUnit(Game(), p);
    }
}

TEST_F(SkillBerserkerMovesTest, ALeapTakesOffWithoutMasksAndItsLandingGivesEverythingBack)
{
    Unit* p = Leaper(50, 10, 56, 10, 77);
    ASSERT_EQ(SkillsStartLeapToPoint(Game(), p, kSkill, 1), 1);
    Skill* used = UnitsGetUsedSkill(p);
    const auto lx = static_cast<int>(SkillsGetTargetUnitId(used));
    const auto ly = static_cast<int>(SkillsGetTargetUnitType(used));
    // The first call of the flight function takes off: the flag goes from ready to flying and both
    // masks drop to 0, so nothing on the way blocks the leaper and it leaves no footprint.
    ASSERT_EQ(SkillsDoLeapFlight(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetFlags(used), SKILLS_MOVE_FLYING);
    EXPECT_EQ(PathGetBlockMask(UnitsGetPath(p)), 0u);
    EXPECT_EQ(PathGetFootprintMask(UnitsGetPath(p)), 0u);
    // Still in flight: nothing released yet.
    EXPECT_EQ(SkillsDoLeapFlight(Game(), p, kSkill, 1), 1);
    EXPECT_TRUE(Reserved(p, lx, ly));
    EXPECT_TRUE(StatesHasState(p, SUNIT_STATE_MOVE_SKILL));
    // No frames run in this test, so the teleport brings the unit to its landing spot. The next
    // call finds it there and lands it, where the call before found it still on its way.
    ASSERT_EQ(SUnitTeleport(Game(), p, RoomAt(lx), lx, ly, 1, 0), 1);
    EXPECT_EQ(SkillsDoLeapFlight(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetFlags(used), SKILLS_MOVE_LANDED);
    ExpectLetGo(p, lx, ly, "landed");
    // Landing and finishing are two calls: one sets the landed flag and releases the hold, the
    // next clears the flag. Both return 1.
    EXPECT_EQ(SkillsDoLeapFlight(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetFlags(used), 0u) << "a player's move is over";
}

TEST_F(SkillBerserkerMovesTest, EveryEarlyEndOfAMoveReleasesItsSpotItsHoldAndItsMasks)
{
    struct End
    {
        const char* name;
        std::function<void(Unit*)> end;
    };
    // All three ends go through SUnitSetMode, so the release has to happen on the mode change
    // itself and not in the skill's own step function.
    const End ends[] = {
        {"a hit", [this](Unit* u) { SUnitSetMode(Game(), u, PLRMODE_GET_HIT); }},
        {"a knock-back", [this](Unit* u) { SUnitSetMode(Game(), u, PLRMODE_KNOCKBACK); }},
        {"a new command", [this](Unit* u) { SUnitSetMode(Game(), u, PLRMODE_CAST); }},
    };
    // Before take-off there is a reserved spot and a hold to give back; in flight the masks are
    // zeroed as well. Two stages by three ends make six cases.
    for (const bool inFlight : {false, true})
        for (const End& e : ends)
        {
            const std::string why = std::string(e.name) + (inFlight ? " in flight" : " before take-off");
            Unit* p = Leaper(50, 10, 56, 10, 77);
            ASSERT_EQ(SkillsStartLeapToPoint(Game(), p, kSkill, 1), 1);
            Skill* used = UnitsGetUsedSkill(p);
            // The spot is read now because the used skill is taken off the unit before the move
            // ends, after which it could not be looked up through the unit.
            const auto lx = static_cast<int>(SkillsGetTargetUnitId(used));
            const auto ly = static_cast<int>(SkillsGetTargetUnitType(used));
            if (inFlight)
                ASSERT_EQ(SkillsDoLeapFlight(Game(), p, kSkill, 1), 1);
            // A new command names its skill before the mode changes.
            UnitsSetUsedSkill(p, nullptr);
            // With the used skill already null, the release cannot find the reserved spot through
            // UnitsGetUsedSkill and still has to free it.
            e.end(p);
            ExpectLetGo(p, lx, ly, why);
            SUnitRemoveUnit(Game(), p);
        }
}

TEST_F(SkillBerserkerMovesTest, ADeathDeferredInTheMoveSettlesWhenTheMoveEndsEarly)
{
    Unit* p = Leaper(50, 10, 56, 10, 77);
    ASSERT_EQ(SkillsStartLeapToPoint(Game(), p, kSkill, 1), 1);
    Skill* used = UnitsGetUsedSkill(p);
    const auto lx = static_cast<int>(SkillsGetTargetUnitId(used));
    const auto ly = static_cast<int>(SkillsGetTargetUnitType(used));
    // Life is at 0 and the death is marked as deferred while the move holds the unit. The hit mode
    // below ends the move, and the waiting death has to be carried out then, or the unit would
    // stay at no life without dying.
    StatsSetUnitStat(p, kStatLife, 0, 0);
    StatesSetUnitState(p, SUNIT_STATE_DEFERRED_DEATH, 1); // what a kill meanwhile leaves
    SUnitSetMode(Game(), p, PLRMODE_GET_HIT);
    EXPECT_FALSE(StatesHasState(p, SUNIT_STATE_DEFERRED_DEATH)) << "the kill was carried out";
    EXPECT_FALSE(Reserved(p, lx, ly));
    EXPECT_FALSE(StatesHasState(p, SUNIT_STATE_MOVE_SKILL));
}

TEST_F(SkillBerserkerMovesTest, ALeapAttackNeedsATargetAndWaitsFourFramesWhenItLandsWithNoUnitInReach)
{
    // Leaper leaves the target unit empty, so this attack has a point but no victim. The refusal
    // must come before anything is held.
    Unit* alone = Leaper(50, 10, 56, 10, 78);
    EXPECT_EQ(SkillsStartLeapAttack(Game(), alone, kSkill, 1), 0) << "no target";
    EXPECT_FALSE(StatesHasState(alone, SUNIT_STATE_MOVE_SKILL));

    Unit* p = Leaper(60, 20, 56, 10, 78);
    Unit* m = Spawn(0, 66, 20);
    PathSetTargetUnit(UnitsGetPath(p), m);
    ASSERT_EQ(SkillsStartLeapAttack(Game(), p, kSkill, 1), 1);
    Skill* used = UnitsGetUsedSkill(p);
    EXPECT_EQ(SkillsGetFlags(used), SKILLS_MOVE_LEAP_ATTACK_READY);
    // The target fields are taken up by the landing spot, so the victim's id is kept in the step
    // value.
    EXPECT_EQ(SkillsGetStepValue(used), m->unitId);
    const auto lx = static_cast<int>(SkillsGetTargetUnitId(used));
    const auto ly = static_cast<int>(SkillsGetTargetUnitType(used));
    EXPECT_TRUE(Reserved(p, lx, ly));
    ASSERT_EQ(SkillsDoLeapAttack(Game(), p, kSkill, 1), 1);
    // The victim is gone by the landing and no other unit is in reach.
    PathSetTargetUnit(UnitsGetPath(p), nullptr);
    // The path's target was cleared first, so the leaper does not keep a pointer to the removed
    // victim. With no other unit in reach, the landing returns 0 and puts the end of the mode 4
    // frames ahead.
    SUnitRemoveUnit(Game(), m);
    ASSERT_EQ(SUnitTeleport(Game(), p, RoomAt(lx), lx, ly, 1, 0), 1);
    EXPECT_EQ(SkillsDoLeapAttack(Game(), p, kSkill, 1), 0);
    EXPECT_EQ(FramesTo(p, EVENT_MODE_END), 4);
    EXPECT_EQ(SkillsGetSecondUnitId(used), 6u);
    ExpectLetGo(p, lx, ly, "landed alone");
}

TEST_F(SkillBerserkerMovesTest, ASpinInMeleeRangeIsAPlainAttackAndOtherwiseHitsTheUnitsItPasses)
{
    row_->wSrvdofunc = 76;
    Unit* p = Caster(50, 10, kSkill, 1);
    // So large a value of this stat makes the blows land nearly every time, which keeps chance out
    // of the checks below.
    StatsSetUnitStat(p, 19, 50000, 0);
    Use(p, kSkill);
    Unit* near = Spawn(0, 51, 10);
    PathSetTargetUnit(UnitsGetPath(p), near);
    // The victim is one step away, so the start succeeds as an ordinary attack: it returns 1 but
    // reserves no spot, sets no hold and leaves the flags at 0. A caller cannot take the 1 as
    // proof that a move began.
    EXPECT_EQ(SkillsStartSpinMove(Game(), p, kSkill, 1), 1);
    EXPECT_FALSE(StatesHasState(p, SUNIT_STATE_MOVE_SKILL)) << "a plain attack holds nothing";
    EXPECT_EQ(SkillsGetFlags(UnitsGetUsedSkill(p)), 0u);

    SUnitRemoveUnit(Game(), near);
    SUnitRemoveUnit(Game(), p);
    p = Leaper(50, 10, 58, 10, 76);
    StatsSetUnitStat(p, 19, 50000, 0);
    // The unit stands 3 across and 3 down from the start, off the straight line to (58, 10) but
    // within the reach of 5, so the first step of the spin picks it.
    Unit* passed = Spawn(0, 53, 13);
    ASSERT_EQ(SkillsStartSpinMove(Game(), p, kSkill, 1), 1);
    Skill* used = UnitsGetUsedSkill(p);
    const auto lx = static_cast<int>(SkillsGetTargetUnitId(used));
    const auto ly = static_cast<int>(SkillsGetTargetUnitType(used));
    EXPECT_TRUE(Reserved(p, lx, ly));
    EXPECT_EQ(PathGetBlockMask(UnitsGetPath(p)), 0x401u);
    ASSERT_EQ(SkillsDoSpinMove(Game(), p, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetSecondUnitId(used), passed->unitId) << "the next unit within 5";
    EXPECT_TRUE(SkillsGetFlags(used) & SKILLS_MOVE_HIT_TOGGLE);
    // The move's own end, flagged by the record.
    SkillsSetFlags(used, SkillsGetFlags(used) | 0x2);
    EXPECT_EQ(SkillsDoSpinMove(Game(), p, kSkill, 1), 1);
    ExpectLetGo(p, lx, ly, "the spin's end");
    // A spin the mode ends early lets go as well.
    ASSERT_EQ(SkillsStartSpinMove(Game(), p, kSkill, 1), 1);
    SUnitSetMode(Game(), p, PLRMODE_GET_HIT);
    // Here the spot is read after the end: the skill record is still at hand and its target fields
    // keep the coordinates once the reservation is gone.
    ExpectLetGo(p, static_cast<int>(SkillsGetTargetUnitId(used)), static_cast<int>(SkillsGetTargetUnitType(used)),
                "a spin hit");
}
} // namespace
