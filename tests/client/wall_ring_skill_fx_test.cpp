// Walls, rings, showers, the held cast, the trail of state 13 and return fire: what each entry
// makes from its row, and the draws that pick classes and points.
#include "charged_fx_fixture.h"
#include "client/draw/weather.h"
#include "client/skills/skill_unit_hooks.h"
#include "client/skills/wall_ring_effects.h"
#include "client/units/unit_events.h"
#include "skills/skills_elementalist.h"

using namespace charged_fx;

namespace
{
class WallRingSkillFx : public ChargedFxTest
{
};

// A low seed word whose first step gives a value with the remainder wanted.
std::uint32_t SeedGiving(std::uint32_t modulus, std::uint32_t remainder)
{
    // Each try steps a fresh local seed once, so the result fits only code whose very next draw
    // from the seed is the one being steered. The remainder must be below the modulus, because
    // otherwise no value matches and the loop never ends.
    for (std::uint32_t low = 1;; ++low)
    {
        Seed s;
        SeedInitLow(&s, low);
        if (SeedStep(&s) % modulus == remainder)
            return low;
    }
}
} // namespace

TEST_F(WallRingSkillFx, TheShowerFiresOnTheFirstCallAndEveryThirdWithinItsSquare)
{
    SkillsRecord* r = Fx();
    r->wCltmissilea = 1;
    r->nCltcalc[0] = Compile("3"), r->nCltcalc[1] = Compile("4"), r->nCltcalc[2] = Compile("2");
    Use();
    std::string calls;
    for (int i = 0; i < 10; ++i)
    {
        const std::size_t before = gMadeIds.size();
        EXPECT_EQ(Do(87, player_), 1);
        // Compares the totals before and after the call, so a firing that makes several missiles
        // still counts as one mark.
        calls += gMadeIds.size() > before ? 'x' : '.';
    }
    // Calls 0, 3, 6 and 9 fire, which is the period of 3 in cltcalc1. The silent calls return 1 as
    // well, so the return value does not tell whether missiles were made.
    EXPECT_EQ(calls, "x..x..x..x");
    for (const Made& m : All())
    {
        // The unit stands at (10, 10) and cltcalc2 is 4, so targets must lie between 6 and 14 on
        // both axes.
        EXPECT_TRUE(std::abs(m.tx - 10) <= 4 && std::abs(m.ty - 10) <= 4) << m.tx << " " << m.ty;
        EXPECT_TRUE(m.flags & MISSILE_F_ARC);
    }
    r->nCltcalc[2] = Compile("0");
    EXPECT_EQ(Do(87, player_), 0) << "a calc below 1";
    CUnit* m = Monster(7, 40, 40);
    // The calc is made valid again first, so that the monster's lack of the skill is the only
    // reason left for the 0.
    r->nCltcalc[2] = Compile("2");
    EXPECT_EQ(Do(87, m), 0) << "no record of the skill";
}

TEST_F(WallRingSkillFx, TheHeldCastRenewsItsListWithoutSoundOrOverlay)
{
    SkillsRecord* r = Fx();
    r->wPrgoverlay = static_cast<std::uint16_t>(Overlay());
    r->wPrgsound = 40;
    EXPECT_EQ(Start(15, player_), 1);
    EXPECT_TRUE(CUnitHasState(player_, 12));
    EXPECT_TRUE(GfxHasUnitOverlay(player_, Overlay()));
    EXPECT_EQ(Sounds().size(), 1u);
    // Taken off by hand, because an overlay left from the first start would hide whether the
    // renewal adds one.
    GfxRemoveUnitOverlay(player_, Overlay());

    // Animation positions are in 256ths of a frame. Starting from 0 and 20 frames makes sure that
    // the 8 and 5 frames seen below were written by the renewal.
    player_->player->animPos = 0, player_->player->animLength = 20 * 256;
    EXPECT_EQ(Start(15, player_), 1);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_FALSE(GfxHasUnitOverlay(player_, Overlay()));
    EXPECT_EQ(player_->player->animPos, 8 * 256);
    EXPECT_EQ(player_->player->animLength, 5 * 256);
    // The clock runs from 100 to 106, 112 and 113. The renewal at 100 would end at 107, so the
    // state still being there at 112 proves that the one at 106 extended it, and 106 + 7 = 113 is
    // where it goes.
    gFrame += 6;
    // The expiry is carried out in this call, so the state is looked at only after it, not
    // straight after the clock moves.
    ClientSkillsBeforeMove(player_);
    EXPECT_TRUE(CUnitHasState(player_, 12));
    EXPECT_EQ(Start(15, player_), 1) << "renewed again at frame 106";
    gFrame += 6;
    ClientSkillsBeforeMove(player_);
    EXPECT_TRUE(CUnitHasState(player_, 12)) << "7 frames from the renewal";
    gFrame += 1;
    ClientSkillsBeforeMove(player_);
    EXPECT_FALSE(CUnitHasState(player_, 12));
}

TEST_F(WallRingSkillFx, TheWallRisesAcrossTheLineFromTheUnitWithItsStandingMissile)
{
    SkillsRecord* r = Fx();
    // Cleared so that the town refusal at the end of the test can happen; the flag is switched on
    // there to lift it.
    SetFlag(r, SKILLS_FLAG_IN_TOWN, false);
    r->wCltmissilea = 1;
    // The standing missile's class comes from the sub-missile column of class 1, not from the
    // skill row.
    MissileRow(1)->wSubMissile[0] = static_cast<std::uint16_t>(Still(2));
    struct Case
    {
        // The ends are the target plus and minus the unit-to-target step turned a quarter. For
        // (13, 14) seen from (10, 10) the step is (3, 4), so the first end is (13 + 4, 14 - 3) =
        // (17, 11) and the second (13 - 4, 14 + 3) = (9, 17).
        int tx, ty;
        std::pair<int, int> first, second;
    } cases[] = {
        {16, 10, {16, 4}, {16, 16}}, // along x: d = 6
        {10, 15, {15, 15}, {5, 15}}, // along y
        {13, 14, {17, 11}, {9, 17}}, // both
    };
    for (const Case& c : cases)
    {
        gMadeIds.clear();
        Aim(nullptr, c.tx, c.ty);
        EXPECT_EQ(Do(26, player_), 1) << c.tx;
        const auto& made = All();
        ASSERT_EQ(made.size(), 3u);
        EXPECT_EQ(std::make_pair(made[0].tx, made[0].ty), c.first);
        EXPECT_EQ(std::make_pair(made[1].tx, made[1].ty), c.second);
        // Both wall missiles start at the aimed point and run outwards to the two ends. The checks
        // rely on the creation order, with the standing missile last.
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(std::make_tuple(made[i].cls, made[i].x, made[i].y), std::make_tuple(1, c.tx, c.ty));
            EXPECT_EQ(made[i].flags, 33u);
        }
        EXPECT_EQ(std::make_tuple(made[2].cls, made[2].x, made[2].y, made[2].flags),
                  std::make_tuple(2, c.tx, c.ty, 1u));
    }
    // Not in a town room unless the skill is InTown; not without the sub-missile.
    gMadeIds.clear();
    MakeTown(0);
    Aim(nullptr, 16, 10);
    EXPECT_EQ(Do(26, player_), 0);
    // The flag stays on for the last call, so the refusal there comes from the emptied sub-missile
    // column and not from the town.
    SetFlag(r, SKILLS_FLAG_IN_TOWN, true);
    EXPECT_EQ(Do(26, player_), 1);
    MissileRow(1)->wSubMissile[0] = kNone;
    EXPECT_EQ(Do(26, player_), 0);
}

TEST_F(WallRingSkillFx, TheStateTrailPicksItsClassByTheDrawAndOnlyOnANewSubtile)
{
    SkillsRecord* r = Fx();
    r->wCltmissilea = 1, r->wCltmissileb = 2, r->wCltmissilec = 3;
    // Stat 350 of the state holds the skill and stat 351 its level. The trail finds its row
    // through these two, not through a skill in use.
    ClientSkillsSetStateStat(player_, 13, 350, kSkill);
    ClientSkillsSetStateStat(player_, 13, 351, 4);
    CUnitSetStateBit(player_, 13, true);
    CPlayerPath* path = CUnitGetPath(player_);
    struct Case
    {
        // With c set the draw is taken modulo 3, where 0 gives b, 1 gives c and 2 gives a. Without
        // c it is modulo 2, where 0 gives b and 1 gives a.
        std::uint32_t modulus, remainder;
        bool withC;
        int cls;
    } cases[] = {{3, 0, true, 2}, {3, 1, true, 3}, {3, 2, true, 1}, {2, 0, false, 2}, {2, 1, false, 1}};
    for (const Case& c : cases)
    {
        r->wCltmissilec = c.withC ? 3 : kNone;
        // Seeds the unit so that its next draw has the wanted remainder. This holds only as long
        // as the class pick is the first draw the trail makes.
        SeedInitLow(ClientSkillsUnitSeed(player_), SeedGiving(c.modulus, c.remainder));
        gMadeIds.clear();
        // The move effects clear this mark, so it has to be set again before each call that should
        // leave a missile.
        path->crossed = true;
        ClientSkillsRunMoveEffects(player_);
        EXPECT_FALSE(path->crossed) << "the crossing is spent";
        ASSERT_EQ(gMadeIds.size(), 1u) << c.remainder;
        EXPECT_EQ(All()[0].cls, c.cls) << c.modulus << " " << c.remainder;
        EXPECT_EQ(std::make_pair(All()[0].x, All()[0].y), std::make_pair(10, 10));
    }
    // Without b: a, no draw.
    r->wCltmissileb = kNone;
    path->crossed = true;
    EXPECT_EQ(ClientSkillsCreateStateTrailMissile(player_)->classId, 1u);

    // Nothing without a new subtile, in town, or with a level or skill the table refuses.
    gMadeIds.clear();
    path->crossed = false;
    ClientSkillsRunMoveEffects(player_);
    // From here on the crossing is set before each call. Otherwise the missing subtile change
    // alone would explain why nothing is made.
    path->crossed = true;
    ClientSkillsSetStateStat(player_, 13, 351, 0);
    ClientSkillsRunMoveEffects(player_);
    path->crossed = true;
    // The level is valid again and the skill is the count itself, the first id past the end of the
    // table.
    ClientSkillsSetStateStat(player_, 13, 351, 2);
    ClientSkillsSetStateStat(player_, 13, 350, DataTblsGetSkillsCount());
    ClientSkillsRunMoveEffects(player_);
    path->crossed = true;
    // The skill is put back to a valid one, and the level is still 2, so only the town can stop
    // this last call.
    ClientSkillsSetStateStat(player_, 13, 350, kSkill);
    MakeTown(0);
    ClientSkillsRunMoveEffects(player_);
    EXPECT_TRUE(gMadeIds.empty());
}

TEST_F(WallRingSkillFx, TheMovingHeroLeavesTheTrailOncePerSubtile)
{
    SkillsRecord* r = Fx();
    r->wCltmissilea = static_cast<std::uint16_t>(Still(1));
    ClientSkillsSetStateStat(player_, 13, 350, kSkill);
    ClientSkillsSetStateStat(player_, 13, 351, 1);
    CUnitSetStateBit(player_, 13, true);
    CPlayerPath* path = CUnitGetPath(player_);
    // The walk goes from the centre of subtile 10 to subtile 20. At half a subtile a frame these
    // ten subtiles take 20 frames.
    path->px = PathCentre(10), path->py = PathCentre(10);
    path->targetX = 20, path->targetY = 10, path->active = true;
    path->velocity = 0x8000; // half a subtile a frame
    player_->mode = 2;
    // Four frames more than the walk needs, so a missile left while standing at the goal would
    // push the count above 10.
    for (int i = 0; i < 24; ++i)
    {
        PlayerUpdate(player_);
        // The hand-made rooms are no act of the client's: the placement finds none.
        player_->room = world_.rooms[0].get();
    }
    EXPECT_EQ(player_->x, 20);
    EXPECT_EQ(gMadeIds.size(), 10u) << "one missile for each subtile entered";
}

TEST_F(WallRingSkillFx, ReturnFireAnswersAMissileOfAReturnFireRowAtItsOwner)
{
    SkillsRecord* r = Fx();
    r->wCltmissilea = 2;
    r->wCltoverlaya = 0;
    CUnit* shooter = Monster(7, 40, 10);
    // Only row 3 gets the flag; the missile of class 4 made below serves as the counterexample.
    MissileRow(3)->wFlags |= MISSILES_FLAG_RETURN_FIRE;
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY;
    p.owner = shooter, p.classId = 3, p.x = 12, p.y = 10, p.targetX = 10, p.targetY = 10, p.level = 1;
    CUnit* hit = CreateClientMissile(p);
    ASSERT_NE(hit, nullptr);
    p.classId = 4;
    CUnit* plain = CreateClientMissile(p);
    ASSERT_NE(plain, nullptr);
    // The shooter's own two missiles were noted too, so the list is emptied before the answers are
    // counted.
    gMadeIds.clear();

    // The answer hangs on this registered event: firing the hit event on the player below reaches
    // the skill through it.
    ASSERT_NE(ClientSkillsAddStateEvent(player_, CUNIT_EVENT_MISSILE_HIT, kSkill, 3, 1, 1, 30), nullptr);
    EXPECT_EQ(CUnitFireEvents(CUNIT_EVENT_MISSILE_HIT, player_, plain, 0), 0u) << "not a return-fire row";
    EXPECT_TRUE(gMadeIds.empty());
    EXPECT_EQ(CUnitFireEvents(CUNIT_EVENT_MISSILE_HIT, player_, hit, 0), 1u);
    ASSERT_EQ(gMadeIds.size(), 1u);
    // The answer is missile a of the skill, sent from the player at (10, 10) to the shooter at
    // (40, 10), not to the place where the hitting missile was made.
    EXPECT_EQ(std::make_tuple(All()[0].cls, All()[0].x, All()[0].y, All()[0].tx, All()[0].ty),
              std::make_tuple(2, 10, 10, 40, 10));
    EXPECT_TRUE(GfxHasUnitOverlay(player_, 0));

    // Another event kind, an owner that may not be attacked, a skill without missile a.
    EXPECT_EQ(ClientSkillsReturnFire(1, player_, hit, 0, kSkill, 3), 0u);
    MakeTown(0);
    EXPECT_EQ(ClientSkillsReturnFire(0, player_, hit, 0, kSkill, 3), 1u) << "town allows it to a monster";
    r->wCltmissilea = kNone;
    EXPECT_EQ(ClientSkillsReturnFire(0, player_, hit, 0, kSkill, 3), 0u);
    // The largest 32-bit id names no skill row, and the call still returns 0.
    EXPECT_EQ(ClientSkillsReturnFire(0, player_, hit, 0, 0xFFFFFFFFu, 3), 0u);
}

TEST_F(WallRingSkillFx, EachEntryMakesItsMissilesAndReturns)
{
    SkillsRecord* r = Fx();
    r->wCltmissilea = 1, r->wCltmissileb = 2;
    // This 5 comes back in several checks below: as the number of missiles of do 23, as value 40
    // of do 27 and 96, and as the life of the missile of do 24.
    r->nCalc[0] = Compile("5");
    r->nCltcalc[0] = Compile("3");
    r->nAurarangecalc = Compile("60");
    r->wPrgoverlay = static_cast<std::uint16_t>(Overlay());
    CUnit* m = Monster(7, 60, 30);
    Aim(m);

    // Do 23: calc1 missiles to the target, each path seeded from its index.
    player_->flags1 &= ~CUNIT_F1_DO_DONE;
    EXPECT_EQ(Do(23, player_), 1);
    EXPECT_TRUE(player_->flags1 & CUNIT_F1_DO_DONE);
    {
        const auto& made = All();
        ASSERT_EQ(made.size(), 5u);
        for (std::size_t i = 0; i < made.size(); ++i)
        {
            EXPECT_EQ(std::make_tuple(made[i].x, made[i].y, made[i].flags), std::make_tuple(10, 10, 33u));
            EXPECT_GT(made[i].path.size(), 1u) << "a walk, not a point";
            // Paths seeded from different indexes have to differ. If all missiles shared one seed,
            // the volley would walk a single line.
            if (i > 0)
                EXPECT_NE(made[i].path, made[0].path);
        }
    }
    gMadeIds.clear();

    // Do 25: the ring at the unit at cltcalc1 + the class's velocity.
    EXPECT_EQ(Do(25, player_), 1);
    EXPECT_EQ(gMadeIds.size(), 64u);
    // Velocities are scaled by 256, and the missile reports 75 percent of the sum in whole
    // numbers. With a class velocity of 13, for example, v is 16 * 256 = 4096 and the reported
    // value 3072.
    const std::int32_t v = (3 + DataTblsGetMissileVelocity(1, 1)) * 256;
    EXPECT_EQ(ClientMissileGetVelocity(FindClientUnit(gMadeIds[0], CUNIT_MISSILE)), v * 75 / 100);
    gMadeIds.clear();

    // Do 27 at the target with value 40 = calc1; do 29 the same without it; do 96 from the
    // target unit to the point with value 40.
    EXPECT_EQ(Do(27, player_), 1);
    EXPECT_EQ(Do(29, player_), 1);
    ASSERT_EQ(gMadeIds.size(), 2u);
    EXPECT_EQ(All()[0].v40, 5u);
    EXPECT_EQ(std::make_pair(All()[1].tx, All()[1].ty), std::make_pair(60, 30));
    gMadeIds.clear();
    // The unit is at (60, 30) and the point now lies apart from it, so a start at the wrong one of
    // the two would show.
    Aim(m, 70, 40);
    EXPECT_EQ(Do(96, player_), 1);
    ASSERT_EQ(gMadeIds.size(), 1u);
    EXPECT_EQ(std::make_tuple(All()[0].x, All()[0].y, All()[0].v40), std::make_tuple(60, 30, 5u));
    gMadeIds.clear();

    // Do 24: the timed missile living calc1 frames, its animation over that life; held by
    // state 12 outside a sequence it steps back two frames.
    CUnitSetStateBit(player_, 12, true);
    // 100/256 of a frame is added to show that the fraction is dropped: the step back goes from
    // whole frame 5 to exactly 3 * 256.
    player_->player->animPos = 5 * 256 + 100;
    EXPECT_EQ(Do(24, player_), 1);
    ASSERT_EQ(gMadeIds.size(), 1u);
    EXPECT_EQ(All()[0].life, 5);
    EXPECT_EQ(All()[0].flags, MISSILE_F_LIFETIME | MISSILE_F_TARGET_XY);
    EXPECT_EQ(player_->player->animPos, 3 * 256);
    gMadeIds.clear();

    // Do 84: missile a falls onto the target from 280 at 40 a frame, with a flash.
    EXPECT_EQ(Do(84, player_), 1);
    ASSERT_EQ(gMadeIds.size(), 1u);
    // The aim still carries the point (70, 40), but the missile comes down on the target unit at
    // (60, 30).
    EXPECT_EQ(std::make_tuple(All()[0].x, All()[0].y, All()[0].height), std::make_tuple(60, 30, 280));
    EXPECT_EQ(MissileGetData(FindClientUnit(gMadeIds[0], CUNIT_MISSILE))->motion.velZ, -40);
    EXPECT_TRUE(GfxHasUnitOverlay(m, Overlay()));

    // Starts: 16 within aurarangecalc, 17 at a point in the unit's rooms.
    EXPECT_EQ(Start(16, player_), 1);
    r->nAurarangecalc = Compile("10");
    EXPECT_EQ(Start(16, player_), 0) << "beyond the range";
    Aim(nullptr, 150, 50);
    EXPECT_EQ(Start(17, player_), 1);
    Aim(nullptr, 250, 50);
    EXPECT_EQ(Start(17, player_), 0) << "not a near room";
    // Room 1 holds the point (150, 50) that was accepted a moment ago, so only its change into a
    // town can turn the result to 0.
    MakeTown(1);
    SetFlag(r, SKILLS_FLAG_IN_TOWN, false);
    Aim(nullptr, 150, 50);
    EXPECT_EQ(Start(17, player_), 0) << "a town room";

    // Refusals without the charged missile or the point.
    r->wCltmissilea = r->wCltmissileb = kNone;
    for (int fn : {23, 24, 25, 27, 28, 29, 84, 87, 96})
        EXPECT_EQ(Do(fn, player_), 0) << fn;
}

// The server's stream of wandering missiles (do 17 there) gives its missiles this path.
TEST_F(WallRingSkillFx, TheSeededPathLaysTheServersPointsFromTheSameIndex)
{
    for (std::uint32_t index : {0u, 1u, 4u})
    {
        // The first path comes from the client's callback and the second from the server's, both
        // for the same index. The length check keeps two trivial paths from passing as equal.
        const auto paths = TwinPaths(player_, 1, ClientSkillsSeededPathCallback, SkillsRandomPathCallback, index);
        EXPECT_GT(paths.first.size(), 1u) << index;
        EXPECT_EQ(paths.first, paths.second) << index;
    }
}

TEST_F(WallRingSkillFx, TheStreamStopsAtTheFirstCreationTheLiveBoundRefuses)
{
    SkillsRecord* r = Fx();
    r->wCltmissilea = 1;
    r->nCalc[0] = Compile("2500");
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY, p.owner = player_, p.classId = Still(2), p.level = 1, p.x = 20, p.y = 20;
    // The ASSERT also guards the loop: if a creation failed, the count would stop rising and the
    // loop would not end.
    while (ClientMissileCount() < CLIENT_MISSILE_MAX)
        ASSERT_NE(CreateClientMissile(p), nullptr);
    ClientMissileResetCounts();
    Aim(nullptr, 40, 30);
    // No room is left at all, so the stream makes no missile and still returns 1. A single refusal
    // shows that it gave up at once instead of making 2500 attempts.
    EXPECT_EQ(Do(23, player_), 1);
    EXPECT_EQ(ClientMissileRefusedCount(), 1u);
}
