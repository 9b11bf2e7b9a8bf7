/*
 * The tests here plan paths for units in one open room of 150 x 60 subtiles, check the point count
 * and the target fields that come back, and in some cases walk the result frame by frame. A unit
 * comes from make, which also records it for the teardown. Type, limits and target are set on its
 * path before PathCompute, which returns the number of points and leaves them in the path for
 * PathMoveUnit. Walls drawn in a test stay for its later steps, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_move.h"
#include "model/paths/path_types.h"
#include "model/units/unit_position.h"
#include "model/paths/walk_paths.h"
#include "room_fixture.h"

namespace
{
class ComputeFixture : public ::testing::Test
{
  protected:
    // Runs before the members are destroyed, so the room and its hooks still serve the calls
    // below. The unit leaves its room while its path still exists, and position is cleared before
    // UnitsFree so that the unit does not go there with a pointer to the freed path.
    ~ComputeFixture() override
    {
        for (Unit* unit : units_)
        {
            DynamicPath* path = UnitsGetPath(unit);
            if (path->room)
                UnitsRemoveFromRoom(unit);
            PathFree(0, path);
            unit->position = nullptr;
            UnitsFree(unit);
        }
    }
    DynamicPath* make(std::uint32_t type, std::int32_t x, std::int32_t y, int client = 0)
    {
        Unit* unit = UnitsAlloc(0, type);
        // The id is taken before the push, so ids start at 1 and stay unique within a test.
        unit->unitId = static_cast<std::uint32_t>(units_.size() + 1);
        unit->mode = 1; // standing; in mode 0 (dead) a unit keeps its footprint while planning
        units_.push_back(unit);
        return PathAlloc(0, room_, x, y, unit, client);
    }
    TestRooms rooms;
    // Must be declared after rooms, which creates it. Valid subtiles are x 0 to 149 and y 0 to 59.
    DungeonRoom* room_ = rooms.add(0, 0, 150, 60);
    std::vector<Unit*> units_;
};

TEST(PathTypes, DirectionClassesAndDistances)
{
    EXPECT_EQ(PathGetDirectionClass(0, 0, 10, 2), 22);
    EXPECT_EQ(PathGetDirectionClass(0, 0, 10, -2), 21);
    EXPECT_EQ(PathGetDirectionClass(0, 0, 0, 0), 12);
    EXPECT_EQ(PathApproxDistance(0, 0, 3, 3), 3);
    EXPECT_EQ(PathApproxDistance(0, 0, 10, 1), 21);
    EXPECT_EQ(PathApproxDistance(0, 0, 1, 10), 21);
}

TEST_F(ComputeFixture, RefusedTargets)
{
    DynamicPath* m = make(UNIT_MONSTER, 20, 20);
    struct Case
    {
        std::int32_t x, y;
        bool ok;
    };
    // The unit stands at 20,20. Its own cell is refused, x 120 is exactly 100 away and accepted
    // while 121 is one too far, and row 59 is the last in the room. 0,0 is refused although it
    // lies inside the room; the last two targets lie outside it.
    const Case cases[] = {{20, 20, false}, {121, 20, false}, {120, 20, true},   {20, 59, true},
                          {0, 0, false},   {200, 20, false}, {20, 65535, false}};
    for (const Case& c : cases)
    {
        // The same path serves all cases, so the refusal of 0,0 right after the accepted 20,59
        // also shows that old points do not survive a failed attempt.
        PathSetTarget(m, c.x, c.y);
        const std::int32_t n = PathCompute(m, m->unit, 0);
        EXPECT_EQ(n > 0, c.ok) << c.x << "," << c.y;
        EXPECT_EQ(PathIsActive(m) != 0, c.ok);
        if (!c.ok)
        {
            EXPECT_EQ(m->pointCount, 0);
        }
    }
    // The footprint is back after every attempt.
    EXPECT_EQ(PathGetX(m), 20);
}

TEST_F(ComputeFixture, OpenFloorWalkAndServerTarget)
{
    DynamicPath* m = make(UNIT_MONSTER, 10, 10);
    PathSetTarget(m, 30, 18);
    // The offset of 20 by 8 is neither straight nor diagonal, yet a clear line needs just one
    // point.
    ASSERT_EQ(PathCompute(m, m->unit, 0), 1);
    EXPECT_EQ(m->points[0].x, 30);
    EXPECT_EQ(m->goalX, 30);
    // A wall across the way: the first point is where the straight trace stopped.
    rooms.draw(room_, 20, 5, {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#"});
    // The wall fills x 20 from row 5 to row 14. The line from 10,10 reaches x 20 at about row 13,
    // so it stops at 19. From 19,14 a diagonal step to 20,15 gets past the end of the wall.
    PathSetTarget(m, 30, 16);
    const std::int32_t n = PathCompute(m, m->unit, 0);
    ASSERT_GT(n, 1);
    EXPECT_EQ(m->points[0].x, 19);
    EXPECT_EQ(m->points[1].x, 19) << "down along the wall to its end";
    EXPECT_EQ(m->points[1].y, 14);
    EXPECT_EQ(m->targetX, m->points[n - 1].x) << "a server path aims its target at its last point";

    // The last argument makes this a client path. Row 40 is crossed by its own wall, rows 35 to
    // 44, so the plan cannot be one clear line.
    DynamicPath* client = make(UNIT_MONSTER, 10, 40, 1);
    rooms.draw(room_, 20, 35, {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#"});
    PathSetTarget(client, 30, 40);
    ASSERT_GT(PathCompute(client, client->unit, 0), 0);
    EXPECT_EQ(client->targetX, 30) << "a client path keeps the clicked target";
}

TEST_F(ComputeFixture, PlayerClicks)
{
    DynamicPath* p = make(UNIT_PLAYER, 10, 10);
    PathSetTarget(p, 12, 10);
    ASSERT_EQ(PathCompute(p, p->unit, 0), 1);
    EXPECT_EQ(p->goalX, 15) << "a short click walks on to 5 subtiles";

    // A click on a wall walks back towards the player to the first free subtile.
    rooms.draw(room_, 28, 5, {"###", "###", "###", "###", "###", "###", "###", "###", "###", "###"});
    // Walking back from 29: 29 and 28 are wall, and at 27 an arm of the cross still covers 28, so
    // 26 is the first fit.
    PathSetTarget(p, 29, 10);
    ASSERT_GT(PathCompute(p, p->unit, 0), 0);
    EXPECT_EQ(p->goalX, 26) << "the cross must clear the wall at 28";
    EXPECT_EQ(p->goalY, 10);

    // A wall beside the player with nothing free between: no path.
    PathSetPosition(p, p->unit, room_, 26, 10);
    // The same walk back from 28 rejects 28 and 27 and arrives at 26, where the player already
    // stands.
    PathSetTarget(p, 28, 10);
    EXPECT_EQ(PathCompute(p, p->unit, 0), 0);
}

TEST_F(ComputeFixture, MissilePaths)
{
    DynamicPath* spiral = make(UNIT_MISSILE, 70, 30);
    PathSetType(spiral, 14);
    // No target has been set, and type 14 still yields its points.
    EXPECT_EQ(PathCompute(spiral, spiral->unit, 0), 77);

    DynamicPath* walk = make(UNIT_MISSILE, 70, 30);
    PathSetType(walk, 10);
    walk->baseStepLimit = 14;
    PathSetTarget(walk, 90, 30);
    // The seven gaps between the eight points, each 2 on the longer axis, add up to the step limit
    // of 14.
    ASSERT_EQ(PathCompute(walk, walk->unit, 0), 8);
    for (int i = 1; i < 8; ++i)
    {
        const int dx = std::abs(walk->points[i].x - walk->points[i - 1].x),
                  dy = std::abs(walk->points[i].y - walk->points[i - 1].y);
        EXPECT_EQ(std::max(dx, dy), 2);
    }

    DynamicPath* straight = make(UNIT_MISSILE, 70, 30);
    PathSetTarget(straight, 80, 35);
    EXPECT_EQ(PathCompute(straight, straight->unit, 0), 1);
    // 170 lies past the room's last column, 149.
    PathSetTarget(straight, 170, 35);
    EXPECT_EQ(PathCompute(straight, straight->unit, 0), 0);
}

TEST_F(ComputeFixture, MoveAwayFromTheTargetUnit)
{
    DynamicPath* from = make(UNIT_MONSTER, 40, 30);
    DynamicPath* m = make(UNIT_MONSTER, 43, 30);
    PathSetType(m, 8);
    m->stepLimit = 10;
    PathSetTargetUnit(m, from->unit);
    // The unit stands 3 east of the unit it avoids. The plan goes on east in the same row to 49,
    // which is 6 from the start and 9 from the other unit, within the limit of 10.
    ASSERT_EQ(PathCompute(m, m->unit, 0), 1);
    EXPECT_EQ(m->points[0].x, 49);
    EXPECT_EQ(m->points[0].y, 30);
}

TEST_F(ComputeFixture, FollowsAWalkToTheEnd)
{
    DynamicPath* m = make(UNIT_MONSTER, 10, 10);
    rooms.draw(room_, 20, 5, {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#"});
    PathSetStepBudget(m, 100);
    PathSetTarget(m, 30, 16);
    ASSERT_GT(PathCompute(m, m->unit, 0), 0);
    // The frame cap keeps a walk that never finishes from hanging the test.
    for (int frame = 0; frame < 400 && PathMoveUnit(m->unit, PATH_FRAME_SCALE); ++frame)
        ASSERT_EQ(CollisnGetMaskAt(room_, PathGetX(m), PathGetY(m), 0x01), 0);
    EXPECT_GT(PathGetX(m), 20) << "walked round the wall end";
}
} // namespace

namespace
{
TEST_F(ComputeFixture, ReplanningNeedsStepBudgetAndDistance)
{
    // A server monster whose path ran out re-plans only while it has step budget.
    for (std::uint32_t budget : {0u, 50u})
    {
        // The budget also picks the row, 20 or 25, because the first monster is still in the room
        // when the second is made.
        DynamicPath* m = make(UNIT_MONSTER, 10, 20 + static_cast<std::int32_t>(budget) / 10);
        PathSetStepBudget(m, budget);
        PathSetTarget(m, 30, PathGetY(m));
        ASSERT_EQ(PathCompute(m, m->unit, 0), 1);
        m->goalX = 40; // the walk ended short of its goal
        // An index equal to the count means no points are left, so the return value of the next
        // move tells whether a new path was made.
        m->pointIndex = m->pointCount;
        EXPECT_EQ(PathMoveUnit(m->unit, PATH_FRAME_SCALE), budget ? 1 : 0) << budget;
    }

    // Following: a target 6 subtiles from the last computed target re-plans, 5 does not.
    for (std::int32_t moved : {5, 6})
    {
        // The distance doubles as a row offset, giving each pair its own row, 45 or 46. The leader
        // later moves only in x, so comparing lastTargetX is enough to notice a new plan.
        DynamicPath* leader = make(UNIT_PLAYER, 40, 40 + moved);
        DynamicPath* f = make(UNIT_MONSTER, 10, 40 + moved);
        PathSetStepBudget(f, 100);
        PathSetTargetUnit(f, leader->unit);
        ASSERT_EQ(PathCompute(f, f->unit, 0), 1);
        const std::int32_t lastX = f->lastTargetX;
        PathPlaceAtSubtile(leader, leader->unit, room_, 40 + moved, 40 + moved);
        PathMoveUnit(f->unit, PATH_FRAME_SCALE);
        EXPECT_EQ(f->lastTargetX != lastX, moved == 6) << moved;
    }
}
} // namespace

namespace
{
TEST_F(ComputeFixture, WallFollowing)
{
    DynamicPath* m = make(UNIT_MONSTER, 10, 20);
    PathSetType(m, 15);
    m->baseStepLimit = 40;
    PathSetTarget(m, 12, 20);
    EXPECT_EQ(PathCompute(m, m->unit, 0), 0) << "two cells are no path";
    PathSetTarget(m, 25, 20);
    ASSERT_EQ(PathCompute(m, m->unit, 0), 1) << "an open line is one point";
    EXPECT_EQ(m->points[0].x, 25);

    // The wall fills x 16 from row 18 to row 22, centred on the unit's row.
    rooms.draw(room_, 16, 18, {"#", "#", "#", "#", "#"});
    PathSetTarget(m, 25, 20);
    const std::int32_t n = PathCompute(m, m->unit, 0);
    ASSERT_GT(n, 1) << "round the wall";
    EXPECT_EQ(m->points[n - 1].x, 25);
    EXPECT_EQ(m->points[n - 1].y, 20);
    // Without step budget the unit cannot plan again, so it has to reach 25,20 on the points
    // computed above.
    PathSetStepBudget(m, 0);
    for (int frame = 0; frame < 400 && PathMoveUnit(m->unit, PATH_FRAME_SCALE); ++frame)
        ASSERT_EQ(CollisnGetMaskAt(room_, PathGetX(m), PathGetY(m), 0x01), 0);
    EXPECT_EQ(PathGetX(m), 25);
    EXPECT_EQ(PathGetY(m), 20);
}
} // namespace
