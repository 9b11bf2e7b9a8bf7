// Missile frames: flight at the row's speed, walls, units, one hit where the row says so,
// pierces, activation, the end of life and of the level, town rules, and numbers that
// select no function.
#include "missile_fixture.h"

#include "model/paths/dynamic_path.h"
#include "model/room_hooks.h"

namespace
{
TEST_F(MissileTest, FliesAtTheRowSpeed)
{
    Unit* player = MakePlayer(10, 20);
    Unit* m = Fire(player, "mbolt", 40, 20);
    // The precise position is 16.16 and unsigned. One frame adds 3072 x 16 = 49152, three quarters
    // of a subtile, so eight frames add 6 whole subtiles.
    const std::uint32_t x0 = UnitsGetPreciseX(m);
    // 16 x 256 x 75 / 100 = 3072 a frame in 8.8, moved 16 times that in 16.16 per frame.
    Frames(8);
    EXPECT_EQ(UnitsGetPreciseX(m) - x0, 8u * 16u * 3072u);
    EXPECT_EQ(UnitsGetY(m), 20);
    EXPECT_EQ(MissileGetCurrentFrame(m), MissileGetTotalFrames(m) - 8);
}

TEST_F(MissileTest, EndsAtAWallWithAnEndHit)
{
    Unit* player = MakePlayer(10, 20);
    Unit* m = Fire(player, "mhit37", 40, 20); // hit function 37: 0 without a target
    Row("mhit37")->nRange = 40;
    // The missile took its life from the row when it was made, so the range written afterwards
    // does not reach it and the counter is set by hand. At 40 it cannot run out in the six frames
    // below, which leaves the wall as the cause of the end.
    MissileSetCurrentFrame(m, 40);
    // The id is read while the missile exists. Alive searches the game by id and ignores the
    // pointer, which must not be followed once the unit is gone.
    const std::uint32_t id = m->unitId;
    CollisnSetMaskAt(RoomAt(14), 14, 20, 0x4);
    Frames(6);
    EXPECT_FALSE(Alive(m, id));
}

TEST_F(MissileTest, HitsAUnitOnceAndDamagesIt)
{
    Unit* player = MakePlayer(10, 20);
    Unit* monster = Target(16, 20, 100);
    Unit* m = Fire(player, "mbolt", 40, 20);
    const std::uint32_t id = m->unitId;
    const std::int32_t life = Get(monster, 6);
    // At three quarters of a subtile a frame, 12 frames are enough for 9 subtiles, and the monster
    // stands 6 away.
    Frames(12);
    EXPECT_FALSE(Alive(m, id)) << "CollideKill ends it on the hit";
    EXPECT_LT(Get(monster, 6), life);
    EXPECT_EQ(MissilesOf("mbolt").size(), 0u);
}

TEST_F(MissileTest, PierceSurvivesAsManyHits)
{
    Unit* player = MakePlayer(10, 20);
    Set(player, 166, 1);
    std::vector<Unit*> line;
    for (int x : {14, 18, 22, 26})
        line.push_back(Target(x, 20, 1000));
    Unit* m = Fire(player, "mpierce", 60, 20);
    // Overwrites whatever the creator rolled, so the outcome does not depend on the seed. Two
    // pierces let the missile go on after the first and second monster; the third hit finds none
    // left and ends it before the fourth.
    StatsSetUnitStat(m, 328, 2, 0);
    const std::uint32_t id = m->unitId;
    std::vector<std::int32_t> before;
    for (Unit* u : line)
        before.push_back(Get(u, 6));
    Frames(30);
    EXPECT_FALSE(Alive(m, id));
    EXPECT_LT(Get(line[0], 6), before[0]);
    EXPECT_LT(Get(line[1], 6), before[1]);
    EXPECT_LT(Get(line[2], 6), before[2]) << "the third hit ends it";
    EXPECT_EQ(Get(line[3], 6), before[3]);
}

TEST_F(MissileTest, NotYetActivePassesThrough)
{
    Unit* player = MakePlayer(10, 20);
    Unit* near = Target(12, 20, 1000);
    const std::int32_t life = Get(near, 6);
    // Must be set before the shot, because creation turns the delay into a counter value. In four
    // frames the missile covers 3 subtiles, from x 10 to 13, and so crosses the monster at 12
    // while it is still inactive.
    Row("mbolt")->nActivate = 10;
    Unit* m = Fire(player, "mbolt", 40, 20);
    const std::uint32_t id = m->unitId;
    Frames(4);
    EXPECT_TRUE(Alive(m, id));
    EXPECT_EQ(Get(near, 6), life);
}

TEST_F(MissileTest, RangeAndLevelEndCleanly)
{
    Unit* player = MakePlayer(10, 20);
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT; // south, out of every room
    p.owner = p.source = player;
    p.classId = Class("mbolt");
    p.sourceX = p.targetX = 10;
    // The start y of 36 is still inside a room, as creation requires, while the target y of 60
    // lies beyond the rooms, so the flight itself carries the missile out.
    p.sourceY = 36;
    p.targetY = 60;
    Unit* m = MissilesCreateMissile(Game(), &p);
    ASSERT_NE(m, nullptr);
    const std::uint32_t out = m->unitId;
    Unit* still = Fire(player, "mstill", 0, 0, MISSILE_CREATE_TARGET_OFFSET);
    const std::uint32_t standing = still->unitId;
    // One frame less than the whole life leaves the counter at 1. The frame after that brings it
    // to 0 and removes the missile, which pins the end to the exact frame.
    Frames(MissileGetTotalFrames(still) - 1);
    EXPECT_FALSE(Alive(m, out)) << "left the level";
    EXPECT_TRUE(Alive(still, standing));
    Frames(1);
    EXPECT_FALSE(Alive(still, standing)) << "its life is over";
    EXPECT_EQ(Game()->missileCount, 0u);
}

TEST_F(MissileTest, LastCollideNeverHitsTheSameUnitTwice)
{
    Unit* player = MakePlayer(10, 20);
    Unit* monster = Target(14, 20, 1000);
    // With CollideKill off the missile outlives its hit, so its last-hit unit can still be read
    // and a second hit can be tried.
    Row("mbolt")->nCollideKill = 0;
    Unit* m = Fire(player, "mbolt", 40, 20);
    // Eight frames cover 6 subtiles and the monster is 4 away. The loop stops at the first frame
    // with a hit, so the life read below is the life right after it.
    for (int i = 0; i < 8; ++i)
    {
        Frames(1);
        if (MissileIsLastHitUnit(m, monster))
            break;
    }
    ASSERT_TRUE(MissileIsLastHitUnit(m, monster));
    const std::int32_t after = Get(monster, 6);
    EXPECT_EQ(MissModeMissileHit(Game(), m, monster, 0), MISSILE_KEEP);
    EXPECT_EQ(Get(monster, 6), after);
}

TEST_F(MissileTest, NextHitStatePassesThrough)
{
    Unit* player = MakePlayer(10, 20);
    Unit* monster = Target(30, 20, 1000);
    Unit* m = Fire(player, "mnexthit", 40, 20);
    // The hit is called directly, so the missile need not fly to the monster. This first hit puts
    // the state on the monster, and the state belongs to the monster and not to one missile.
    EXPECT_EQ(MissModeMissileHit(Game(), m, monster, 0), MISSILE_KEEP);
    EXPECT_TRUE(StatsTestStateBit(monster, MISSILE_STATE_NEXT_HIT));
    const std::int32_t life = Get(monster, 6);
    Unit* again = Fire(player, "mnexthit", 40, 20);
    EXPECT_FALSE(MissModeCanCollideWith(Game(), again, player, monster, Row("mnexthit")));
    // The hit refuses on its own account as well, even when the collision test is bypassed. The
    // second missile is kept and the monster's life does not change.
    EXPECT_EQ(MissModeMissileHit(Game(), again, monster, 0), MISSILE_KEEP);
    EXPECT_EQ(Get(monster, 6), life);
}

TEST_F(MissileTest, ToHitMissEndsWithoutDamage)
{
    Unit* player = MakePlayer(10, 20);
    Unit* monster = Target(30, 20, 1000);
    Set(monster, 31, 1000000); // no attack rating gets past this defence
    const std::int32_t life = Get(monster, 6);
    int removed = 0;
    // The to-hit roll is random, so it is tried twenty times. A miss still uses up the missile:
    // every call must answer MISSILE_REMOVE although no damage is dealt.
    for (int i = 0; i < 20; ++i)
        removed += MissModeMissileHit(Game(), Fire(player, "mtohit", 40, 20), monster, 0) == MISSILE_REMOVE;
    EXPECT_EQ(removed, 20);
    EXPECT_EQ(Get(monster, 6), life);
}

TEST_F(MissileTest, TownRules)
{
    Unit* player = MakePlayer(10, 20);
    Unit* monster = Target(60, 20);
    // Static because the hook is a plain function pointer: a lambda that captures nothing can
    // convert to one, and it can still read a static variable.
    static DungeonRoom* town = nullptr;
    town = RoomAt(10);
    // Starting from the current hooks changes the town test alone. The saved copy goes back at the
    // end, since the hooks are not part of this test's game and would stay in place after it.
    RoomHooks hooks = RoomGetHooks();
    const RoomHooks saved = hooks;
    hooks.isTownRoom = [](DungeonRoom* r) { return r == town; };
    RoomSetHooks(&hooks);
    Unit* mine = Fire(player, "mbolt", 30, 20);
    Unit* monsterShot = Fire(monster, "mbolt", 90, 20);
    Unit* monsterSrcTown = Fire(monster, "mslowtown", 90, 20);
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_AT_POINT;
    p.owner = p.source = monster;
    p.classId = Class("mnotown");
    // The missile starts in the town room while its owner stands at x 60 outside it, so the room
    // the missile is in decides here, not the owner's.
    p.sourceX = 10;
    p.sourceY = 30;
    Unit* inTown = MissilesCreateMissile(Game(), &p); // its row lacks Town
    ASSERT_NE(inTown, nullptr);
    const std::uint32_t a = mine->unitId, b = monsterShot->unitId, c = monsterSrcTown->unitId, d = inTown->unitId;
    Frames(1);
    EXPECT_FALSE(Alive(mine, a)) << "a player's missile in town ends at once";
    EXPECT_TRUE(Alive(monsterShot, b));
    EXPECT_TRUE(Alive(monsterSrcTown, c)) << "the monster is not in town";
    EXPECT_FALSE(Alive(inTown, d)) << "a missile of a row without Town ends in town";
    RoomSetHooks(&saved);
}

TEST_F(MissileTest, NumbersOutsideTheTablesDoNothing)
{
    // Gaps inside the tables, such as do 4 and hit 30, give the same null as numbers beyond either
    // end, so callers need only one check.
    EXPECT_EQ(MissModeGetDoFunction(0), nullptr);
    EXPECT_EQ(MissModeGetDoFunction(4), nullptr);
    EXPECT_EQ(MissModeGetDoFunction(53), nullptr);
    EXPECT_EQ(MissModeGetDoFunction(-1), nullptr);
    EXPECT_EQ(MissModeGetHitFunction(30), nullptr);
    EXPECT_EQ(MissModeGetHitFunction(71), nullptr);
    EXPECT_EQ(MissModeGetHitFunction(65535), nullptr);
    Unit* player = MakePlayer(10, 20);
    Unit* m = Fire(player, "mnodo", 40, 20); // do 45 and hit 65: empty slots
    const std::uint32_t id = m->unitId;
    Frames(MissileGetTotalFrames(m) + 1);
    EXPECT_FALSE(Alive(m, id)) << "an empty do slot only takes the step";
    MissilesRecord* row = Row("mnodo");
    // Unlike an empty slot, which still moves and ages the missile, a number past the table skips
    // the frame's work altogether. The counter stands still, so age does not end such a missile.
    row->wSrvDoFunc = 400;
    m = Fire(player, "mnodo", 40, 20);
    const std::int32_t counter = MissileGetCurrentFrame(m);
    Frames(3);
    EXPECT_EQ(MissileGetCurrentFrame(m), counter) << "a number past the table runs nothing";
}
} // namespace
