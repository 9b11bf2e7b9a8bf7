// Making missiles: what the creator takes from the row and the block, what it refuses, the
// message a client gets, and the pierce roll.
#include "missile_fixture.h"

#include "model/paths/dynamic_path.h"
#include "platform/byte_order.h"

namespace
{
// A missile's life is a countdown. Total and current frame both start at nRange plus nLevRange for
// each level, and the activation point is stored as a counter value too: with a life of 40 and
// nActivate 3 it would be 37, reached after three frames.
TEST_F(MissileTest, CreationFromTheRow)
{
    Unit* player = MakePlayer(10, 20);
    Unit* m = Fire(player, "mbolt", 30, 20, MISSILE_CREATE_TARGET_POINT, 3);
    ASSERT_NE(m, nullptr);
    const MissilesRecord* row = Row("mbolt");
    const std::int32_t life = row->nRange + row->nLevRange * 3;
    EXPECT_EQ(MissileGetTotalFrames(m), life);
    EXPECT_EQ(MissileGetCurrentFrame(m), life);
    EXPECT_EQ(MissileGetActivateFrame(m), life - row->nActivate);
    EXPECT_EQ(MissileGetLevel(m), 3);
    EXPECT_EQ(m->mode, row->nCollideType);
    DynamicPath* path = UnitsGetPath(m);
    // The integer steps must keep this order: the level part is divided by 8 and truncated before
    // it joins nVel, then the sum becomes 8.8 fixed point and is cut to 75 percent. A speed of 16
    // gives 16 x 256 = 4096, then 3072.
    EXPECT_EQ(PathGetVelocity(path), (row->nVel + row->nVelLev * 3 / 8) * 256 * 75 / 100);
    EXPECT_EQ(PathGetTargetX(path), 30);
    EXPECT_EQ(SUnitGetInteractUnit(Game(), m), player);
    EXPECT_EQ(Get(m, 327), row->nDamageRate);
    EXPECT_TRUE(MissileIsLastHitUnit(m, player)) << "never hits its owner first";
    EXPECT_EQ(Game()->missileCount, 1u);
    // Removing the unit has to lower the game's counter as well, because creation compares that
    // counter with its cap and does not count the live units.
    SUnitRemoveUnit(Game(), m);
    EXPECT_EQ(Game()->missileCount, 0u);
}

TEST_F(MissileTest, RefusedRequestsCreateNothing)
{
    Unit* player = MakePlayer(10, 20);
    Unit* monster = Target(14, 20);
    Unit* object = SUnitCreateUnit(UNIT_OBJECT, 0, 12, 22, Game(), RoomAt(12), SUNIT_CREATE_PLACE, 0, 0);
    Unit* bolt = Fire(player, "mbolt", 30, 20);
    ASSERT_NE(bolt, nullptr);
    // Taken after the bolt was made, so the count already includes it; a refused request must
    // leave exactly this number.
    const std::uint32_t before = Game()->missileCount;
    struct Case
    {
        const char* what;
        Unit* owner;
        std::int32_t classId;
        std::uint32_t flags;
        int sx, sy, tx, ty;
    } cases[] = {
        {"no owner", nullptr, Class("mbolt"), MISSILE_CREATE_TARGET_POINT, 0, 0, 30, 20},
        {"object owner", object, Class("mbolt"), MISSILE_CREATE_TARGET_POINT, 0, 0, 30, 20},
        {"missile owner", bolt, Class("mbolt"), MISSILE_CREATE_TARGET_POINT, 0, 0, 30, 20},
        {"class past the table", player, DataTblsGetMissilesCount(), MISSILE_CREATE_TARGET_POINT, 0, 0, 30, 20},
        {"negative class", player, -1, MISSILE_CREATE_TARGET_POINT, 0, 0, 30, 20},
        {"start in no room", player, Class("mbolt"), MISSILE_CREATE_AT_POINT, 500, 20, 0, 0},
        {"target 100 away on x", player, Class("mbolt"), MISSILE_CREATE_TARGET_POINT, 0, 0, 110, 20},
        {"target 100 away on y", player, Class("mbolt"), MISSILE_CREATE_TARGET_OFFSET, 0, 0, 0, 100},
    };
    // Each case breaks one rule and keeps the rest valid. The player stands at (10, 20), so target
    // x 110 is exactly 100 away and refused, as is the offset of 100 on y; the shot at x 109
    // further down is 99 away and passes.
    for (const Case& c : cases)
    {
        MissileCreateParams p{};
        p.flags = c.flags;
        p.owner = c.owner;
        // The source stays the player in every case, so the first three rows are refused because
        // of the owner alone.
        p.source = player;
        p.classId = c.classId;
        p.sourceX = c.sx;
        p.sourceY = c.sy;
        p.targetX = c.tx;
        p.targetY = c.ty;
        EXPECT_EQ(MissilesCreateMissile(Game(), &p), nullptr) << c.what;
    }
    EXPECT_EQ(Game()->missileCount, before);
    // A game that holds its cap of live missiles makes no more.
    Game()->missileCount = MISSILE_MAX_PER_GAME;
    EXPECT_EQ(Fire(player, "mbolt", 30, 20), nullptr);
    // The true count has to come back before the next shots, or the cap would refuse them too and
    // the range check would not be reached.
    Game()->missileCount = before;
    EXPECT_NE(Fire(player, "mbolt", 109, 20), nullptr) << "99 subtiles is in range";
    EXPECT_NE(Fire(monster, "mbolt", 10, 20), nullptr) << "monsters fire too";
}

TEST_F(MissileTest, TargetCorrections)
{
    Unit* player = MakePlayer(10, 20);
    // Aimed at its own start: flies toward start + (1, 1).
    Unit* m = Fire(player, "mbolt", 0, 0, MISSILE_CREATE_TARGET_OFFSET);
    // An offset of (0, 0) from the player at (10, 20) gives a target equal to the start and so no
    // direction to fly in. The correction turns it into (11, 21).
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(PathGetTargetX(UnitsGetPath(m)), 11);
    EXPECT_EQ(PathGetTargetY(UnitsGetPath(m)), 21);
    // A target unit on the owner's subtile is dropped; the point moves by (1, 1).
    Unit* onOwner = Target(10, 20);
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_TARGET_POINT;
    p.owner = p.source = player;
    p.target = onOwner;
    p.classId = Class("mbolt");
    p.targetX = 25;
    p.targetY = 20;
    m = MissilesCreateMissile(Game(), &p);
    ASSERT_NE(m, nullptr);
    // Only the unit is dropped, not the request: the missile is still made and flies at the
    // block's own point, (25, 20) moved to (26, 21).
    EXPECT_EQ(PathGetTargetUnit(UnitsGetPath(m)), nullptr);
    EXPECT_EQ(PathGetTargetX(UnitsGetPath(m)), 26);
    EXPECT_EQ(PathGetTargetY(UnitsGetPath(m)), 21);
    // Any other target unit stays and gives its position.
    Unit* away = Target(20, 25);
    // The block still holds the point (25, 20) from the shot before. The path ends up with (20,
    // 25), so a target unit that is kept overrides the point.
    p.target = away;
    m = MissilesCreateMissile(Game(), &p);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(PathGetTargetUnit(UnitsGetPath(m)), away);
    EXPECT_EQ(PathGetTargetX(UnitsGetPath(m)), 20);
    EXPECT_EQ(PathGetTargetY(UnitsGetPath(m)), 25);
}

// A row with speed 0 needs no direction and covers no distance, so neither the (1, 1) correction
// nor the distance limit applies. The second shot aims 290 subtiles away, far past the 99 that a
// moving missile may have.
TEST_F(MissileTest, StandingMissileSkipsSpeedRules)
{
    Unit* player = MakePlayer(10, 20);
    Unit* m = Fire(player, "mstill", 0, 0, MISSILE_CREATE_TARGET_OFFSET);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(PathGetVelocity(UnitsGetPath(m)), 0);
    EXPECT_EQ(PathGetTargetX(UnitsGetPath(m)), 10) << "no (1, 1) correction";
    EXPECT_NE(Fire(player, "mstill", 300, 20), nullptr) << "no range check";
}

TEST_F(MissileTest, BlockFlags)
{
    Unit* player = MakePlayer(10, 20);
    MissilesRecord* row = Row("mbolt");
    // These values go into the table row itself, so every later mbolt in this test is made from
    // them until they are changed again below.
    row->nSubLoop = 1;
    row->nSubStart = 2;
    row->nSubStop = 5;
    MissileCreateParams p{};
    p.owner = p.source = player;
    p.classId = Class("mbolt");
    p.targetX = 30;
    p.targetY = 20;
    // Level 0 keeps the level part of the range at zero, so the expected totals can be built from
    // nRange alone.
    p.level = 0;

    p.flags = MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_LOOPS;
    p.loopCount = 2;
    Unit* m = MissilesCreateMissile(Game(), &p);
    // One extra loop lasts SubStop - SubStart = 5 - 2 = 3 frames, and loopCount 2 adds 6 frames to
    // the row's range.
    EXPECT_EQ(MissileGetTotalFrames(m), row->nRange + 3 * 2);

    p.flags = MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_LIFETIME | MISSILE_CREATE_START_FRAME |
              MISSILE_CREATE_ACTIVATE | MISSILE_CREATE_TO_HIT | MISSILE_CREATE_MISSILE_FLAG2;
    p.lifetime = 50;
    p.startFrame = 5;
    p.activateDelay = 7;
    p.toHit = 321;
    m = MissilesCreateMissile(Game(), &p);
    // The start frame is taken off the given lifetime, 50 - 5 = 45, and the activation delay is
    // then taken off that result, 45 - 7 = 38. The animation position is in 8.8, so frame 5 is
    // stored as 1280.
    EXPECT_EQ(MissileGetTotalFrames(m), 45);
    EXPECT_EQ(MissileGetActivateFrame(m), 38);
    EXPECT_EQ(m->framePos, 5 * 256);
    EXPECT_EQ(Get(m, 19), 321);
    EXPECT_TRUE(MissileGetFlags(m) & 0x2);

    // The lifetime, start frame and loop count of the earlier shots are still in the block. A
    // field counts only when its flag is set, which is why the total falls back to nRange here.
    p.flags = MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_VELOCITY | MISSILE_CREATE_FRAMES_TO_TARGET;
    p.velocity = 4; // 4 x 256 x 75 / 100 = 768 a frame
    m = MissilesCreateMissile(Game(), &p);
    EXPECT_EQ(PathGetVelocity(UnitsGetPath(m)), 768);
    // The counter becomes the travel time: 20 subtiles in 16.16 are 1310720, a step is 768 x 16 =
    // 12288, and the division truncates to 106 frames. Only the current frame changes, so the two
    // counters no longer start equal.
    EXPECT_EQ(MissileGetCurrentFrame(m), 20 * 65536 / (768 * 16));
    EXPECT_EQ(MissileGetTotalFrames(m), row->nRange) << "the total stays the lifetime";

    // SubLoop 0 ignores the loop flag; a loop with SubStop equal to SubStart adds nothing.
    p.flags = MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_LOOPS;
    row->nSubLoop = 0;
    // loopCount is still 2, so a loop flag that was honoured would show up as 6 extra frames.
    EXPECT_EQ(MissileGetTotalFrames(MissilesCreateMissile(Game(), &p)), row->nRange);
    row->nSubLoop = 1;
    row->nSubStop = row->nSubStart;
    EXPECT_EQ(MissileGetTotalFrames(MissilesCreateMissile(Game(), &p)), row->nRange);
}

TEST_F(MissileTest, PierceRoll)
{
    Unit* player = MakePlayer(10, 20);
    // At 100 the roll cannot fail, so the count in stat 328 reaches its top value of 4; at 0 it
    // stays 0. Stat 156 feeds the same roll further down.
    Set(player, 166, 100);
    EXPECT_EQ(Get(Fire(player, "mpierce", 30, 20), 328), 4);
    Set(player, 166, 0);
    Unit* none = Fire(player, "mpierce", 30, 20);
    EXPECT_EQ(Get(none, 328), 0);
    // A chance between: the count follows the owner's seed, the same every time.
    Set(player, 156, 50);
    const std::int32_t a = Get(Fire(player, "mpierce", 30, 20), 328);
    // Both shots come from an unchanged owner, so they must agree. A roll that moved the owner's
    // seed forward could give the second shot another count.
    EXPECT_EQ(Get(Fire(player, "mpierce", 30, 20), 328), a);
    EXPECT_LE(a, 4);
    // The chance is now certain, so the 0 below can only come from the row.
    Set(player, 156, 100);
    EXPECT_EQ(Get(Fire(player, "mbolt", 30, 20), 328), 0) << "a row without Pierce";
}

TEST_F(MissileTest, SlowedOwnerSlowsItsMissiles)
{
    Unit* player = MakePlayer(10, 20);
    // The row must allow slowing, or the owner's state would not reach the missile's speed.
    Row("mbolt")->wFlags |= MISSILES_FLAG_CAN_SLOW;
    StatList* slow = StatsAllocList(0, 0, 0, UNIT_PLAYER, player->unitId);
    StatsSetState(slow, MISSILE_STATE_SLOWED);
    StatsSetStatInList(slow, 161, 50, 0);
    StatsAddListToUnit(player, slow, 1);
    StatesSetUnitState(player, MISSILE_STATE_SLOWED, 1);
    // The slow is applied before the 75 percent cut: 4096 becomes 2048, then 1536, half of the
    // usual 3072.
    EXPECT_EQ(PathGetVelocity(UnitsGetPath(Fire(player, "mbolt", 30, 20))), 16 * 256 * 50 / 100 * 75 / 100);
}

TEST_F(MissileTest, AddMissileMessage)
{
    Unit* player = MakePlayer(10, 20);
    Set(player, 166, 100);
    Row("mbolt")->wFlags |= MISSILES_FLAG_PIERCE;
    Unit* m = Fire(player, "mbolt", 30, 24, MISSILE_CREATE_TARGET_POINT, 7);
    std::uint8_t msg[SCMD_ADD_MISSILE_SIZE];
    ASSERT_TRUE(MissilesBuildAddMissile(Game(), m, 1, msg));
    // Numbers are little-endian. After the id byte and four zeros come the class at 5, start x at
    // 7, start y at 11, target x at 15, target y at 19, the frame counter at 23, the owner's type
    // at 25 and id at 26, the level at 30 and the pierce count at 31.
    const std::uint8_t expected[SCMD_ADD_MISSILE_SIZE] = {0x73,
                                                          0,
                                                          0,
                                                          0,
                                                          0,
                                                          static_cast<std::uint8_t>(m->classId),
                                                          static_cast<std::uint8_t>(m->classId >> 8),
                                                          10,
                                                          0,
                                                          0,
                                                          0,
                                                          20,
                                                          0,
                                                          0,
                                                          0,
                                                          30,
                                                          0,
                                                          0,
                                                          0,
                                                          24,
                                                          0,
                                                          0,
                                                          0,
                                                          static_cast<std::uint8_t>(MissileGetCurrentFrame(m)),
                                                          0,
                                                          UNIT_PLAYER,
                                                          static_cast<std::uint8_t>(player->unitId),
                                                          static_cast<std::uint8_t>(player->unitId >> 8),
                                                          0,
                                                          0,
                                                          7,
                                                          4};
    EXPECT_EQ(std::vector<std::uint8_t>(msg, msg + 32), std::vector<std::uint8_t>(expected, expected + 32));
    ASSERT_TRUE(MissilesBuildAddMissile(Game(), m, 0, msg));
    // The buffer still holds 30 at this offset from the first message, so reading 0 shows that the
    // builder writes the field and does not just skip it.
    EXPECT_EQ(ReadLe32(msg + 15), 0u) << "a missile that does not move sends no target";
    EXPECT_FALSE(MissilesBuildAddMissile(Game(), Fire(player, "mpierce", 30, 20), 1, msg)) << "no ClientSend";
}
} // namespace
