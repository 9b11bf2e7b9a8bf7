/*
 * Tests how a unit's dynamic path is set up and how it carries the unit across rooms. PathAlloc
 * places the unit and stamps its footprint, give() writes a ready list of points, and repeated
 * PathMoveUnit calls then advance it until one returns zero. Position, room lists and collision
 * bits must change together, so the tests read all three after a walk. Other tests work on a bare
 * zeroed path, for limits, turning and direction arithmetic. Positions are 16.16 fixed point, with
 * a subtile's centre at one half.
 */
#include <gtest/gtest.h>

#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_move.h"
#include "model/units/unit_position.h"
#include "room_fixture.h"

namespace
{
struct Walker
{
    Unit* unit;
    DynamicPath* path;
};

class PathFixture : public ::testing::Test
{
  protected:
    // The destructor body runs before the members are destroyed, so the rooms still exist while
    // units are taken out of them. A unit leaves its room while it still has a path; then the path
    // is freed and the unit's position cleared, so that UnitsFree meets no pointer to freed
    // memory.
    ~PathFixture() override
    {
        for (Walker& w : walkers_)
        {
            if (w.path->room)
                UnitsRemoveFromRoom(w.unit);
            PathFree(0, w.path);
            w.unit->position = nullptr;
            UnitsFree(w.unit);
        }
    }
    Walker make(std::uint32_t type, DungeonRoom* room, std::int32_t x, std::int32_t y, int client = 0)
    {
        Unit* unit = UnitsAlloc(0, type);
        unit->unitId = static_cast<std::uint32_t>(walkers_.size() + 1);
        DynamicPath* path = PathAlloc(0, room, x, y, unit, client);
        walkers_.push_back({unit, path});
        // Returns a copy, since a reference into walkers_ could dangle once a later make() grows
        // the vector. Ids count from 1, so no two units of a test share one.
        return walkers_.back();
    }
    // A path of the given points, as a computation leaves it.
    static void give(DynamicPath* path, std::initializer_list<PathPoint> points)
    {
        path->pointCount = 0;
        for (const PathPoint& p : points)
            path->points[path->pointCount++] = p;
        path->pointIndex = 0;
        // The last point is the goal, so the list must hold at least one point.
        path->goalX = path->points[path->pointCount - 1].x;
        path->goalY = path->points[path->pointCount - 1].y;
        path->flags |= PATHFLAG_ACTIVE | PATHFLAG_LEAVES_ROOM;
        // Aiming comes last because it needs the points, the count and the index already in place.
        PathAimAtPoint(path, 1, 1);
    }
    TestRooms rooms;
    std::vector<Walker> walkers_;
};

TEST_F(PathFixture, AllocPlacesAndStampsThePlayer)
{
    DungeonRoom* room = rooms.add(0, 0, 40, 40);
    Walker w = make(UNIT_PLAYER, room, 10, 20);
    // Subtile 10 becomes 10 * 65536 plus half a subtile, 688128, the centre rather than the
    // corner.
    EXPECT_EQ(w.path->x, 10u * 65536 + 32768);
    EXPECT_EQ(w.path->y, 20u * 65536 + 32768);
    EXPECT_EQ(w.path->enteredCount, 1);
    EXPECT_EQ(w.path->entered[0].x, 10);
    EXPECT_EQ(w.path->velocity, 2048);
    EXPECT_EQ(w.path->type, 7);
    EXPECT_EQ(w.path->flags & PATHFLAG_TYPE_BITS, 0x21900u);
    EXPECT_EQ(w.path->blockMask, 0x1C09u);
    EXPECT_EQ(w.path->pattern, 1) << "player size 2 takes the cross";
    // The centre holds the footprint bit 0x80 together with 0x1000; the arms of the cross carry
    // 0x80 alone.
    EXPECT_EQ(CollisnGetMaskAt(room, 10, 20, 0xFFFF), 0x1080);
    EXPECT_EQ(CollisnGetMaskAt(room, 11, 20, 0xFFFF), 0x0080);
    EXPECT_TRUE(UnitsIsInRoomList(room, w.unit));
    EXPECT_EQ(AsTest(room)->playerCount, 1);
    EXPECT_EQ(UnitsGetX(w.unit), 10);
}

TEST_F(PathFixture, TemporaryTypesSaveAndRestore)
{
    DungeonRoom* room = rooms.add(0, 0, 40, 40);
    Walker m = make(UNIT_MONSTER, room, 5, 5);
    EXPECT_EQ(m.path->type, 2);
    EXPECT_EQ(m.path->blockMask, 0x3C01u);
    m.path->velocity = 1000;
    PathSetType(m.path, 8);
    m.path->velocity = 3000;
    // Going from one temporary type to another must not overwrite what was saved: the restore
    // brings back type 2 with velocity 1000, not type 8 with 3000.
    PathSetType(m.path, 9);
    PathRestoreType(m.path);
    EXPECT_EQ(m.path->type, 2);
    EXPECT_EQ(m.path->velocity, 1000);

    Walker p = make(UNIT_PLAYER, room, 20, 20);
    PathSetType(p.path, 11);
    PathSetType(p.path, 7);
    EXPECT_TRUE(p.path->flags & PATHFLAG_GHOST) << "ghost movement outlives the type";
}

TEST(DynamicPath, LimitsAndClamps)
{
    DynamicPath path{};
    PathSetStepLimits(&path, 200);
    EXPECT_EQ(path.stepLimit, 77);
    EXPECT_EQ(path.baseStepLimit, 77);
    // A distance of 20 is not kept and reads back as 1, while 19 is stored as given.
    PathSetStopDistance(&path, 20);
    EXPECT_EQ(PathGetStopDistance(&path), 1);
    PathSetStopDistance(&path, 19);
    EXPECT_EQ(PathGetStopDistance(&path), 19);
    EXPECT_EQ(PathSetPointCount(&path, 100), 77);
    PathSetStepBudget(&path, 250);
    // The budget saturates instead of wrapping: 250 + 10 stops at 255, and taking off 1000 stops
    // at 0.
    PathAddStepBudget(&path, 10);
    EXPECT_EQ(PathGetStepBudget(&path), 255u);
    PathAddStepBudget(&path, -1000);
    EXPECT_EQ(PathGetStepBudget(&path), 0u);
}

TEST(DynamicPath, TurningSnapsOnTheLastTick)
{
    DynamicPath path{};
    // Directions wrap at 64. From 0 to 38 is 38 steps up or 26 down, so the turn goes down by 8:
    // 56, 48, 40. The next step would reach 32 and pass the target, so it lands on 38 and stays
    // there.
    PathTurnTowards(&path, 38);
    EXPECT_EQ(path.turnStep, -8);
    const int expected[] = {56, 48, 40, 38, 38};
    for (int want : expected)
    {
        PathStepTurn(&path);
        EXPECT_EQ(path.direction, want);
    }
}

TEST(DynamicPath, VectorsAndDirections)
{
    struct Case
    {
        std::int32_t x1, y1;
        std::int32_t vx, vy, dir;
    };
    // The vector has length 4096 whatever the distance. On the diagonal each part is 4096 divided
    // by the square root of 2, cut to 2896.
    const Case cases[] = {
        {0, 10, 0, 4096, 7},    {10, 0, 4096, 0, 56},    {0, -10, 0, -4096, 40},
        {-10, 0, -4096, 0, 23}, {10, 10, 2896, 2896, 0},
    };
    // Octant changes at minor/major = 13/127, 26/127, ...; 45 degrees is still octant 7.
    for (const Case& c : cases)
    {
        std::int32_t vx, vy;
        const std::int32_t d = PathGetVectorAndDirection(PathCentre(100), PathCentre(100), PathCentre(100 + c.x1),
                                                         PathCentre(100 + c.y1), &vx, &vy);
        EXPECT_EQ(vx, c.vx) << c.x1 << "," << c.y1;
        EXPECT_EQ(vy, c.vy) << c.x1 << "," << c.y1;
        EXPECT_EQ(d, c.dir) << c.x1 << "," << c.y1;
    }
}

TEST_F(PathFixture, WalksThreeSubtilesInSixFrames)
{
    DungeonRoom* room = rooms.add(0, 0, 40, 40);
    Walker w = make(UNIT_PLAYER, room, 10, 10);
    give(w.path, {{13, 10}});
    int frames = 0;
    while (PathMoveUnit(w.unit, PATH_FRAME_SCALE))
        ASSERT_LT(++frames, 20);
    // The loop counts the calls that returned nonzero. The call that arrives returns zero, so it
    // is added here: three subtiles at half a subtile per frame make six.
    ++frames;
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(w.path->x, PathCentre(13));
    EXPECT_EQ(w.path->y, PathCentre(10));
    EXPECT_FALSE(w.path->flags & PATHFLAG_ACTIVE);
    EXPECT_EQ(CollisnGetMaskAt(room, 13, 10, 0xFFFF), 0x1080);
    EXPECT_EQ(CollisnGetMaskAt(room, 10, 10, 0xFFFF), 0) << "footprint dragged along";
    EXPECT_EQ(CollisnGetMaskRect(room, {0, 0, 39, 39}, 0x1000), 0x1000);
}

TEST_F(PathFixture, StopsBeforeAnotherUnitAndAWall)
{
    DungeonRoom* room = rooms.add(0, 0, 40, 40);
    Walker other = make(UNIT_PLAYER, room, 16, 10);
    (void)other;
    Walker w = make(UNIT_PLAYER, room, 10, 10);
    // The goal lies beyond the other player, so the path alone would lead straight through; the
    // collision test has to end the walk.
    give(w.path, {{20, 10}});
    while (PathMoveUnit(w.unit, PATH_FRAME_SCALE))
    {
    }
    // The cross at 15 would cover the other player's centre bit at 16.
    EXPECT_EQ(PathGetX(w.path), 14);
    EXPECT_EQ(w.path->x, PathCentre(14));
    EXPECT_TRUE(w.path->collisionCache & 0x1000);

    // A step of two subtiles per frame still tests the subtile it jumps over.
    Walker fast = make(UNIT_PLAYER, room, 10, 20);
    rooms.draw(room, 14, 20, {"#"});
    // Four times the player's usual 2048, which covered half a subtile per frame, gives two. The
    // first frame goes from 10 to 12 and the second would land on 14, jumping over 13.
    fast.path->velocity = 8192;
    give(fast.path, {{20, 20}});
    while (PathMoveUnit(fast.unit, PATH_FRAME_SCALE))
    {
    }
    EXPECT_EQ(PathGetX(fast.path), 12) << "the cross at 13 touches the wall at 14";
}

TEST_F(PathFixture, CrossesIntoTheNextRoom)
{
    DungeonRoom* a = rooms.add(0, 0, 20, 20);
    DungeonRoom* b = rooms.add(20, 0, 20, 20);
    Walker w = make(UNIT_PLAYER, a, 18, 5);
    UnitsClearUpdatedList(a);
    give(w.path, {{22, 5}});
    while (PathMoveUnit(w.unit, PATH_FRAME_SCALE))
    {
    }
    // Room a ends at x 19, so the goal at 22 lies in b. The change of room must move the unit
    // between the lists and player counts, note the old room, and put the unit first on b's
    // updated list.
    EXPECT_EQ(w.path->room, b);
    EXPECT_EQ(w.path->prevRoom, a);
    EXPECT_TRUE(w.path->flags & PATHFLAG_ROOM_CHANGED);
    EXPECT_FALSE(UnitsIsInRoomList(a, w.unit));
    EXPECT_TRUE(UnitsIsInRoomList(b, w.unit));
    EXPECT_EQ(AsTest(a)->playerCount, 0);
    EXPECT_EQ(AsTest(b)->playerCount, 1);
    EXPECT_EQ(AsTest(b)->updated, w.unit);
    EXPECT_EQ(CollisnGetMaskAt(b, 22, 5, 0xFFFF), 0x1080);
    // Near the border the cross lies in both rooms, so this also shows that no arm is left behind
    // in a.
    EXPECT_EQ(CollisnGetMaskRect(a, {0, 0, 19, 19}, 0xFFFF), 0);
}

TEST_F(PathFixture, AccelerationEveryFifthStepUpToTheCap)
{
    DungeonRoom* room = rooms.add(0, 0, 80, 40);
    Walker w = make(UNIT_PLAYER, room, 5, 5);
    w.path->acceleration = 10;
    w.path->maxVelocity = 2100;
    give(w.path, {{70, 5}});
    std::vector<std::int32_t> seen;
    for (int i = 0; i < 40; ++i)
    {
        PathMoveUnit(w.unit, PATH_FRAME_SCALE);
        seen.push_back(w.path->velocity);
    }
    EXPECT_EQ(seen[3], 2048);
    EXPECT_EQ(seen[4], 2058);
    // Steps of 10 from 2048 give 2098 after five raises; the sixth would be 2108 and is held at
    // 2100, after which the acceleration is cleared. Forty frames cover about 20 of the 65
    // subtiles, so the walk does not end first.
    EXPECT_EQ(seen.back(), 2100);
    EXPECT_EQ(w.path->acceleration, 0);
}

TEST_F(PathFixture, MissileBlockedOnlyByWallBits)
{
    DungeonRoom* room = rooms.add(0, 0, 40, 40);
    Walker m = make(UNIT_MISSILE, room, 5, 5);
    // Both drawn bits, 0x0400 and 0x0004, are in this mask, yet at size 1 just the second one
    // stops the missile.
    m.path->blockMask = 0x0C05;
    m.path->size = 1;
    m.path->footprintMask = 0;
    rooms.draw(room, 7, 5, {"#"}, 0x0400);
    rooms.draw(room, 10, 5, {"#"}, 0x0004);
    give(m.path, {{20, 5}});
    std::uint16_t cache = 0;
    while (PathMoveUnit(m.unit, PATH_FRAME_SCALE))
        cache |= m.path->collisionCache;
    EXPECT_TRUE(cache & 0x0400) << "an object only shows in the cache";
    EXPECT_EQ(PathGetX(m.path), 9);
}
} // namespace

TEST_F(PathFixture, OnlyAUnitInAMovingModeReportsItsStep)
{
    DungeonRoom* room = rooms.add(0, 0, 40, 40);
    Walker player = make(UNIT_PLAYER, room, 10, 10);
    Walker missile = make(UNIT_MISSILE, room, 20, 20);
    for (Walker* w : {&player, &missile})
    {
        give(w->path, {{30, 10}});
        // Both units get the same step and mode, so a difference in the result can come from the
        // unit type alone.
        w->path->stepX = 6 << 11;
        w->path->stepY = 2 << 11;
        w->unit->mode = 2; // walking
    }
    std::int32_t x = -1, y = -1;
    PathGetMoveDelta(player.unit, &x, &y);
    // The step is scaled down by 11 bits to 6 and 2, then turned from map axes to screen axes: x
    // is half the difference, 2, and y a quarter of the sum, also 2.
    EXPECT_EQ(x, (6 - 2) >> 1);
    EXPECT_EQ(y, (6 + 2) >> 2);
    player.unit->mode = 1; // standing
    PathGetMoveDelta(player.unit, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    PathGetMoveDelta(missile.unit, &x, &y);
    EXPECT_EQ(x, 0) << "a missile has no walking mode";
    EXPECT_EQ(y, 0);
}
