// The monsters' start and do functions: what each draws from the skill's client columns, the
// scratch words of the record in use, the summoner's held spawn point, the live bound that
// stops every creation loop, and the patterns the server draws alike.
#include <cstdlib>
#include <set>

#include "monster_skill_fx_fixture.h"
#include "skills/skills_monster_missiles.h"

using namespace monster_fx_test;

namespace
{
class MonsterSkillFx : public MonsterFxTest
{
};

// Do 56 fires on every third do step with cltcalc1 3; the counter runs 1, 2, then resets.
TEST_F(MonsterSkillFx, Do56FiresOnEveryThirdStep)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = 3;
    r->nCltcalc[0] = Calc("3");
    CUnit* u = Monster(50, 20, 20);
    AimAt(u, 30, 20);
    std::vector<int> results;
    for (int i = 0; i < 6; ++i)
        results.push_back(Do(56, u));
    EXPECT_EQ(results, (std::vector<int>{0, 0, 1, 0, 0, 1}));
    ASSERT_EQ(gMade.size(), 2u);
    EXPECT_EQ(Aim(gMade[0]), std::make_pair(30, 20));
    EXPECT_EQ(CSkillsGetUsedSkill(u)->targetId, 0);
}

// Do 60 with calc1 5 toward a target due +x: five missiles 2 apart along y, the middle one
// toward the target, each starting a sixth of its offset out; the server's fan's offsets.
TEST_F(MonsterSkillFx, Do60LinesFiveMissilesAcrossTheAim)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = 3;
    r->nCalc[0] = Calc("5");
    CUnit* u = Monster(50, 20, 20);
    AimAt(u, 32, 20);
    EXPECT_EQ(Do(60, u), 1);
    ASSERT_EQ(gMade.size(), 5u);
    std::int32_t sx = 0, sy = 0;
    SkillsGetFanStep(12, 0, &sx, &sy);
    for (int i = 0; i < 5; ++i)
    {
        // The offset is the server's; each start is a sixth of it out and aims by it.
        const int ox = 12 + (i - 2) * sx, oy = (i - 2) * sy;
        EXPECT_EQ(oy, (i - 2) * 2);
        EXPECT_EQ(At(gMade[i]), std::make_pair(20 + ox / 6, 20 + oy / 6)) << i;
        EXPECT_EQ(Aim(gMade[i]), std::make_pair(20 + ox / 6 + ox, 20 + oy / 6 + oy)) << i;
    }
    // A target on the unit's own spot gives nothing.
    gMade.clear();
    AimAt(u, 20, 20);
    EXPECT_EQ(Do(60, u), 0);
    EXPECT_TRUE(gMade.empty());
}

// Do 48 at frame 8 (f = 4) takes no sweep step: the missile goes to the ring-3 cell of its
// direction; at frame 5 the sweep moves it.
TEST_F(MonsterSkillFx, Do48AtFrame8TakesNoSweepStep)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = 3;
    CUnit* u = Monster(50, 50, 50);
    const std::pair<int, int> aims[8] = {{50, 60}, {40, 60}, {40, 50}, {40, 40},
                                         {50, 40}, {60, 40}, {60, 50}, {60, 60}};
    for (const auto& [ax, ay] : aims)
    {
        AimAt(u, ax, ay);
        gMade.clear();
        u->animPos = 8 << 8;
        ASSERT_EQ(Do(48, u), 1);
        ASSERT_EQ(gMade.size(), 1u);
        const auto [tx, ty] = Aim(gMade[0]);
        EXPECT_EQ(std::max(std::abs(tx - 50), std::abs(ty - 50)), 3) << ax << "," << ay;
        u->animPos = 5 << 8;
        gMade.clear();
        ASSERT_EQ(Do(48, u), 1);
        EXPECT_NE(Aim(gMade[0]), std::make_pair(tx, ty)) << "frame 5 sweeps " << ax << "," << ay;
    }
    // The record's stored point wins over the skill target.
    CSkillsGetUsedSkill(u)->targetId = 50, CSkillsGetUsedSkill(u)->targetType = 40;
    u->animPos = 8 << 8;
    gMade.clear();
    Do(48, u);
    EXPECT_EQ(Aim(gMade[0]).second, 47);
}

// The ranged missile's life: calc1, or level + Param2 - 1 when calc1 is below 1, clamped to
// 1-255; its velocity the row's Vel plus one of the five offsets.
TEST_F(MonsterSkillFx, RangedMissileLifetimeAndClamp)
{
    SkillsRecord* r = Bare();
    MissilesRecord* m = Mis(3);
    m->nParam[1] = 10;
    CUnit* u = Monster(50, 20, 20);
    const std::int32_t offsets[5] = {-2, -1, 0, 1, 2};
    struct Case
    {
        const char* calc;
        int level, life;
    };
    for (const Case& c : {Case{"0", 5, 14}, Case{"400", 5, 255}, Case{"30", 5, 30}, Case{"0", 0, 9}})
    {
        r->nCalc[0] = Calc(c.calc);
        CUnit* shot = ClientSkillsCreateRangedMissile(u, 3, offsets, 30, 20, kSkill, c.level);
        ASSERT_NE(shot, nullptr) << c.calc;
        EXPECT_EQ(Life(shot), c.life) << c.calc << " level " << c.level;
        EXPECT_EQ(MissileGetCurrentFrame(Body(shot)), c.life);
    }
    // Velocities stay within Vel +- 2 (the path keeps 3/4 of it in 16.16).
    for (CUnit* shot : gMade)
    {
        const int v = ClientMissileGetVelocity(shot);
        EXPECT_GE(v, (12 - 2) * 256 * 3 / 4);
        EXPECT_LE(v, (12 + 2) * 256 * 3 / 4);
    }
}

// Start 36 holds the minion's spawn point in the collision map until do 50 gives it back;
// do 50 without a stored point gives 0 and touches nothing.
TEST_F(MonsterSkillFx, Start36HoldsTheSpawnPointUntilDo50)
{
    Bare();
    auto* mon = const_cast<MonStatsRecord*>(DataTblsGetMonStatsRecord(0));
    mon->nSpawn = 1;
    mon->nSpawnX = 3;
    mon->nSpawnY = static_cast<std::uint8_t>(-2);
    CUnit* u = Monster(50, 40, 40);
    DungeonRoom* room = world_.rooms[0].get();
    ASSERT_EQ(Start(36, u), 1);
    const CSkill* used = CSkillsGetUsedSkill(u);
    EXPECT_EQ(std::make_pair(used->targetType, used->secondId), std::make_pair(43, 38));
    EXPECT_NE(CollisnGetMaskForPattern(room, 43, 38, 1, 0x100), 0);
    EXPECT_EQ(ClientSkillsSpawnPointCount(), 1);
    // A second start moves the hold: only one point is ever held.
    u->x = 50;
    ASSERT_EQ(Start(36, u), 1);
    EXPECT_EQ(CollisnGetMaskForPattern(room, 43, 38, 1, 0x100), 0);
    EXPECT_EQ(ClientSkillsSpawnPointCount(), 1);
    EXPECT_EQ(Do(50, u), 1);
    EXPECT_EQ(CollisnGetMaskForPattern(room, 53, 38, 1, 0x100), 0);
    EXPECT_EQ(ClientSkillsSpawnPointCount(), 0);
    EXPECT_EQ(Do(50, u), 0) << "the point was taken";
    // A class without a spawn refuses and holds nothing.
    mon->nSpawn = -1;
    EXPECT_EQ(Start(36, u), 0);
    EXPECT_EQ(ClientSkillsSpawnPointCount(), 0);
    // The summoner's death before do 50 gives the point back: nobody will stand there.
    mon->nSpawn = 1;
    ASSERT_EQ(Start(36, u), 1);
    EXPECT_NE(CollisnGetMaskForPattern(room, 53, 38, 1, 0x100), 0);
    CUnitSetMode(u, 0);
    EXPECT_EQ(ClientSkillsSpawnPointCount(), 0);
    EXPECT_EQ(CollisnGetMaskForPattern(room, 53, 38, 1, 0x100), 0);
}

// Every loop that creates missiles ends at the first creation the live bound refuses, however
// large the count a level gives.
TEST_F(MonsterSkillFx, CreationLoopsEndAtTheLiveBound)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = 3;
    r->nCalc[0] = Calc("65535");
    CUnit* u = Monster(50, 50, 50);
    CUnit* other = Monster(51, 60, 50);
    AimAt(u, other);
    for (int n : {58, 60, 61, 55})
    {
        CUnitFreeAllUnits();
        u = Monster(50, 50, 50);
        other = Monster(51, 60, 50);
        AimAt(u, other);
        ClientMissileResetCounts();
        MissileCreateParams p;
        p.flags = MISSILE_F_AT_XY;
        p.owner = u;
        p.classId = 3;
        p.x = 50, p.y = 50;
        while (ClientMissileCount() + 3 < CLIENT_MISSILE_MAX)
            ASSERT_NE(CreateClientMissile(p), nullptr);
        gMade.clear();
        EXPECT_EQ(Do(n, u, 65535), 1) << n;
        EXPECT_EQ(gMade.size(), 3u) << n;
        EXPECT_EQ(ClientMissileRefusedCount(), 1u) << "do " << n << " stops at its first refusal";
    }
}

// Do 61: the ring of 64 on the circle of radius 30, each starting at height 120 and falling
// at 6 a frame; do 55: the small ring's even points, then every calc2-th odd one, as the
// server's table gives them.
TEST_F(MonsterSkillFx, RingsFollowTheirTables)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = 3;
    CUnit* u = Monster(50, 50, 50);
    CUnit* other = Monster(51, 60, 50);
    EXPECT_EQ(Do(61, u), 0) << "needs a target unit";
    AimAt(u, other);
    EXPECT_EQ(Do(61, u), 1);
    ASSERT_EQ(gMade.size(), 64u);
    for (int k = 0; k < 64; ++k)
    {
        std::int32_t x = 0, y = 0;
        ClientSkillsRingOffset(k, &x, &y);
        EXPECT_EQ(Aim(gMade[k]), std::make_pair(50 + x, 50 + y)) << k;
        EXPECT_EQ(MissileGetData(gMade[k])->motion.height, 120);
        EXPECT_EQ(MissileGetData(gMade[k])->motion.velZ, -6);
    }
    EXPECT_TRUE(u->flags1 & CUNIT_F1_DO_DONE);
    for (const auto& [calc2, odd] : {std::pair{"1", 0}, {"3", 5}, {"16", 1}})
    {
        gMade.clear();
        r->nCalc[1] = Calc(calc2);
        EXPECT_EQ(Do(55, u), 1);
        ASSERT_EQ(gMade.size(), static_cast<std::size_t>(8 + odd)) << calc2;
        std::vector<int> ks{0, 2, 4, 6, 8, 10, 12, 14};
        const int n = std::atoi(calc2);
        for (int k = 1; n >= 2 && k < 16; k += n)
            ks.push_back(k);
        for (std::size_t i = 0; i < ks.size(); ++i)
        {
            std::int32_t x = 0, y = 0;
            SkillsGetSmallRingPoint(ks[i], &x, &y);
            EXPECT_EQ(Aim(gMade[i]), std::make_pair(50 + x, 50 + y)) << calc2 << " " << i;
        }
    }
}

// Start 42 counts the strikes from a seed of the two ids: the same pair gives the same count
// within calc1 to calc2 - 1, and the record keeps the target's id and type.
TEST_F(MonsterSkillFx, Start42CountsFromTheTwoIds)
{
    SkillsRecord* r = Bare();
    r->nCalc[0] = Calc("2");
    r->nCalc[1] = Calc("9");
    CUnit* u = Monster(50, 50, 50);
    CUnit* other = Monster(77, 52, 50);
    EXPECT_EQ(Start(42, u), 0) << "needs a target unit";
    AimAt(u, other);
    ASSERT_EQ(Start(42, u), 1);
    const CSkill* used = CSkillsGetUsedSkill(u);
    const int first = used->targetId;
    EXPECT_GE(first, 2);
    EXPECT_LT(first, 9);
    EXPECT_EQ(std::make_pair(used->targetType, used->secondId), std::make_pair(77, 1));
    ASSERT_EQ(Start(42, u), 1);
    EXPECT_EQ(used->targetId, first);
    // A span below 1 gives calc1, and a count below 1 becomes 1.
    r->nCalc[1] = Calc("2");
    Start(42, u);
    EXPECT_EQ(used->targetId, 2);
    r->nCalc[0] = Calc("0-5");
    Start(42, u);
    EXPECT_EQ(used->targetId, 1);
}

// Do 62 replays the strike while the count lasts and the stored unit stands in melee range.
TEST_F(MonsterSkillFx, Do62ReplaysWhileTheCountLasts)
{
    SkillsRecord* r = Bare();
    r->nParam[0] = 3;
    r->nCalc[0] = Calc("3");
    CUnit* u = Monster(50, 50, 50);
    CUnit* other = Monster(77, 51, 50);
    AimAt(u, other);
    ASSERT_EQ(Start(42, u), 1);
    CSkill* used = CSkillsGetUsedSkill(u);
    ASSERT_EQ(used->targetId, 3);
    std::vector<int> results;
    for (int i = 0; i < 3; ++i)
    {
        u->animPos = 9 << 8;
        results.push_back(Do(62, u));
        if (results.back())
        {
            EXPECT_EQ(u->animPos, 3 << 8);
        }
    }
    EXPECT_EQ(results, (std::vector<int>{1, 1, 0}));
    // A unit that is gone ends the count.
    RemoveUnit(77, CUNIT_MONSTER);
    EXPECT_EQ(Do(62, u), 0);
    EXPECT_EQ(used->targetId, 0);
}

// The flag and footprint starts: 32 sets the flags and blocks its spot, 33 gives both back.
TEST_F(MonsterSkillFx, Start32And33SetAndClearTheFootprint)
{
    SkillsRecord* r = Bare();
    CUnit* u = Monster(50, 40, 40);
    EXPECT_EQ(Start(32, u), 0) << "needs missile a";
    r->wCltmissilea = 3;
    ASSERT_EQ(Start(32, u), 1);
    EXPECT_EQ(u->flags1 & 0xE, 0xEu);
    DungeonRoom* room = world_.rooms[0].get();
    EXPECT_NE(CollisnGetMaskForPattern(room, u->x, u->y, 1, 0x1000), 0);
    u->room = room; // without an act the store finds no room for the new spot
    ASSERT_EQ(Start(33, u), 1);
    EXPECT_EQ(u->flags1 & 0xE, 0u);
    EXPECT_EQ(CollisnGetMaskForPattern(room, u->x, u->y, 5, 0x1000), 0);
}

// Do 66: a monster without ammunition shoots missile a at its target; a player whose weapon
// is not a bow gets nothing.
TEST_F(MonsterSkillFx, Do66ShootsMissileAOrRefusesAPlayerWithoutABow)
{
    SkillsRecord* r = Bare();
    r->wCltmissilea = 3;
    CUnit* u = Monster(50, 40, 40);
    AimAt(u, 48, 40);
    EXPECT_EQ(Do(66, u), 1);
    ASSERT_EQ(gMade.size(), 1u);
    EXPECT_EQ(gMade[0]->classId, 3u);
    gMade.clear();
    AimAt(player_, 20, 10);
    EXPECT_EQ(Do(66, player_), 0);
    EXPECT_TRUE(gMade.empty());
}
} // namespace
