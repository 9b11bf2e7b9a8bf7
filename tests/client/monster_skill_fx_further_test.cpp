// The further monster functions: the side shot, the shake, the line of delayed missiles, the
// timed shower of a held cast, missiles on the corpses around, the arcing and offset shots,
// and a monster's trail by frames and by distance.
#include <cstdlib>

#include "client/draw/view.h"
#include "monster_skill_fx_fixture.h"

using namespace monster_fx_test;

namespace
{
class MonsterSkillFxFurther : public MonsterFxTest
{
};

// Start 46 makes missile 546 whatever the skill's own missiles are, but only with a valid
// charged missile (cltmissilea for a skill that is not progressive).
TEST_F(MonsterSkillFxFurther, Start46MakesMissile546OnlyWithAChargedMissile)
{
    ASSERT_TRUE(monster_fx::Valid(546));
    SkillsRecord* r = Bare();
    CUnit* u = Monster(50, 20, 20);
    AimAt(u, 26, 20);
    EXPECT_EQ(Start(46, u), 0);
    EXPECT_TRUE(gMade.empty());
    r->wCltmissilea = 3;
    EXPECT_EQ(Start(46, u), 1);
    ASSERT_EQ(gMade.size(), 1u);
    EXPECT_EQ(gMade[0]->classId, 546u);
}

// Do 75's times are frames of 40 ms: Param2 5 rises over 200 ms to the Param1 amplitude.
TEST_F(MonsterSkillFxFurther, Do75ShakesWithFrameTimes)
{
    SkillsRecord* r = Bare();
    r->nParam[0] = 12, r->nParam[1] = 5, r->nParam[2] = 2, r->nParam[3] = 3;
    CUnit* u = Monster(50, 20, 20);
    ViewStopShake();
    EXPECT_EQ(Do(75, u), 1);
    EXPECT_EQ(ViewShakeAmplitudeAt(100), 6);
    EXPECT_EQ(ViewShakeAmplitudeAt(199), 11);
    EXPECT_EQ(ViewShakeAmplitudeAt(200), 12);
    EXPECT_EQ(ViewShakeAmplitudeAt(280), 12);
    EXPECT_EQ(ViewShakeAmplitudeAt(400), 0);
    ViewStopShake();
}

// Do 76 toward a target 10 subtiles away with Param1 3: line missiles at 3, 6 and 9, each
// Param2 frames longer-lived and activated Param2 frames earlier than the one before; then
// missile a at the target, delayed past the whole line.
TEST_F(MonsterSkillFxFurther, Do76LinesDelayedMissilesToTheTarget)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = 1, r->wCltmissileb = 3;
    MissilesRecord* line = Mis(3);
    line->nParam[0] = 3, line->nParam[1] = 4;
    CUnit* u = Monster(50, 20, 20);
    AimAt(u, 30, 20);
    EXPECT_EQ(Do(76, u), 1);
    ASSERT_EQ(gMade.size(), 4u);
    const int base = Life(gMade[0]);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(At(gMade[k]), std::make_pair(20 + 3 * (k + 1), 20)) << k;
        EXPECT_EQ(Life(gMade[k]), base + 4 * k) << k;
        EXPECT_EQ(Activate(gMade[k]), base - 4 * k) << k;
        EXPECT_TRUE(gMade[k]->flags2 & CUNIT_F2_MISSILE_HIDDEN) << "delayed " << k;
    }
    EXPECT_EQ(gMade[3]->classId, 1u);
    EXPECT_TRUE(gMade[3]->flags2 & CUNIT_F2_MISSILE_HIDDEN);
    // A target beside the unit makes no line, only missile a.
    gMade.clear();
    AimAt(u, 21, 20);
    EXPECT_EQ(Do(76, u), 1);
    ASSERT_EQ(gMade.size(), 1u);
    EXPECT_EQ(gMade[0]->classId, 1u);
}

// Start 52 holds the cast for calc2 frames in state 12; do 77 showers until that frame has
// passed, asking for the next action frame each time, then clears the state and makes nothing.
TEST_F(MonsterSkillFxFurther, Do77ShowersUntilItsFrameThenEndsTheHold)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = 3;
    r->nCalc[1] = Calc("2");
    r->nCltcalc[0] = Calc("40");
    CUnit* u = Monster(50, 20, 20);
    AimAt(u, 28, 24);
    ASSERT_EQ(Start(52, u), 1);
    EXPECT_TRUE(CUnitHasState(u, 12));
    for (int i = 0; i < 3; ++i, ++gFrame)
    {
        u->flags1 |= CUNIT_F1_DO_DONE;
        EXPECT_EQ(Do(77, u), 1) << i;
        EXPECT_FALSE(u->flags1 & CUNIT_F1_DO_DONE);
    }
    ASSERT_EQ(gMade.size(), 3u);
    EXPECT_EQ(MissileGetData(gMade[0])->motion.height, 40);
    gMade.clear();
    EXPECT_EQ(Do(77, u), 0);
    EXPECT_FALSE(CUnitHasState(u, 12));
    EXPECT_TRUE(gMade.empty());
}

// Do 82 puts missile 587 on every corpse within row 285's radius, none with nobody around;
// each lives its row's life give or take 10 frames.
TEST_F(MonsterSkillFxFurther, Do82BurstsOnTheCorpsesAround)
{
    ASSERT_TRUE(monster_fx::Valid(587));
    Bare();
    SkillsRecord* radius = Row(285);
    radius->nParam[4] = 4, radius->nParam[5] = 2;
    CUnit* u = Monster(50, 40, 40);
    EXPECT_EQ(Do(82, u), 1);
    EXPECT_TRUE(gMade.empty()) << "nobody around";
    CUnit* near = Monster(60, 44, 40);
    near->mode = 12;
    CUnit* far = Monster(61, 48, 40);
    far->mode = 12;
    CUnit* alive = Monster(62, 41, 40);
    (void)alive;
    EXPECT_EQ(Do(82, u, 1), 1);
    ASSERT_EQ(gMade.size(), 1u) << "radius 4 at level 1";
    EXPECT_EQ(At(gMade[0]), std::make_pair(44, 40));
    const int life = DataTblsGetMissilesRecord(587)->nRange;
    EXPECT_LE(std::abs(Life(gMade[0]) - life), 10);
    gMade.clear();
    EXPECT_EQ(Do(82, u, 3), 1);
    EXPECT_EQ(gMade.size(), 2u) << "radius 8 at level 3";
    gMade.clear();
    EXPECT_EQ(Do(82, u, 0), 1);
    EXPECT_TRUE(gMade.empty()) << "level 0 has radius 0";
}

// Do 89 on a walking monster leaves a missile every c frames, or sooner once it is c
// subtiles from the last one.
TEST_F(MonsterSkillFxFurther, Do89TrailsEveryCFramesOrCSubtiles)
{
    SkillsRecord* r = Bare(294);
    r->wCltmissilec = 3; // and 4 on the odd draws
    r->nCltcalc[1] = Calc("4");
    CUnit* u = Monster(50, 40, 40);
    u->mode = 2;
    auto step = [&] { return ClientSkillsGetDoFn(89)(u, 0, 1); };
    EXPECT_EQ(step(), 1);
    ASSERT_EQ(gMade.size(), 1u) << "far from the record's empty point";
    EXPECT_TRUE(gMade[0]->flags1 & CUNIT_F1_INACTIVE);
    std::vector<std::size_t> counts;
    for (int i = 0; i < 8; ++i)
    {
        step();
        counts.push_back(gMade.size());
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 1, 2, 2, 2, 2, 3})) << "every 4 frames standing still";
    u->x += 4;
    step();
    EXPECT_EQ(gMade.size(), 4u) << "4 subtiles away";
    for (CUnit* m : gMade)
        EXPECT_TRUE(m->classId == 3u || m->classId == 4u);
    // Another mode leaves nothing; a unit that is no monster is refused.
    u->mode = 4;
    for (int i = 0; i < 8; ++i)
        step();
    EXPECT_EQ(gMade.size(), 4u);
    EXPECT_EQ(ClientSkillsGetDoFn(89)(player_, 0, 1), 0);
}

// Do 70 and do 81 keep the offset to the target in values 40 and 44, each its own way.
TEST_F(MonsterSkillFxFurther, Do70AndDo81KeepTheOffsetInValues40And44)
{
    SkillsRecord* r = Bare();
    CUnit* u = Monster(50, 20, 20);
    AimAt(u, 27, 16);
    EXPECT_EQ(Do(70, u), 0) << "no charged missile";
    r->wCltmissilea = 3;
    EXPECT_EQ(Do(70, u), 1);
    EXPECT_EQ(Do(81, u), 1);
    ASSERT_EQ(gMade.size(), 2u);
    EXPECT_EQ(static_cast<std::int32_t>(ClientMissileGetValue40(gMade[0])), 4);
    EXPECT_EQ(static_cast<std::int32_t>(ClientMissileGetValue44(gMade[0])), 7);
    EXPECT_EQ(static_cast<std::int32_t>(ClientMissileGetValue40(gMade[1])), 4);
    EXPECT_EQ(static_cast<std::int32_t>(ClientMissileGetValue44(gMade[1])), 7);
    EXPECT_TRUE(u->flags1 & CUNIT_F1_DO_DONE);
}

// Do 71 arcs missile a from height h = cltcalc1 for f = cltcalc2 + Param2 frames, falling
// 2h / f a frame; the seed picks the velocity within Vel +- 2.
TEST_F(MonsterSkillFxFurther, Do71ArcsFromItsHeightOverItsLife)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = 3;
    r->nCltcalc[0] = Calc("50");
    r->nCltcalc[1] = Calc("15");
    Mis(3)->nParam[1] = 5;
    CUnit* u = Monster(50, 20, 20);
    AimAt(u, 30, 25);
    EXPECT_EQ(Do(71, u), 1);
    ASSERT_EQ(gMade.size(), 1u);
    CUnit* m = gMade[0];
    EXPECT_EQ(Life(m), 20);
    EXPECT_EQ(MissileGetData(m)->motion.height, 50);
    EXPECT_EQ(MissileGetData(m)->motion.velZ, -5);
    EXPECT_EQ(Aim(m), std::make_pair(30, 25));
    // The same seed draws the same missile again.
    Seed* seed = ClientSkillsUnitSeed(u);
    const Seed saved = *seed;
    const int v = ClientMissileGetVelocity(m);
    *seed = saved;
    gMade.clear();
    Do(71, u);
    EXPECT_EQ(ClientMissileGetVelocity(gMade[0]), v);
}

// Start 49 spreads cltcalc1 missiles b from the skill target over the eight-way table, each
// with the seeded path of its index, after missile a at the unit.
TEST_F(MonsterSkillFxFurther, Start49SpreadsEightWaysFromTheTarget)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = 1, r->wCltmissileb = 3;
    r->nCltcalc[0] = Calc("10");
    CUnit* u = Monster(50, 20, 20);
    AimAt(u, 30, 30);
    EXPECT_EQ(Start(49, u), 1);
    ASSERT_EQ(gMade.size(), 11u);
    EXPECT_EQ(At(gMade[0]), std::make_pair(20, 20));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(At(gMade[1 + i]), std::make_pair(30, 30)) << i;
}
} // namespace
