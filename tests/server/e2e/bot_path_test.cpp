// The test client's path search on small grids: a wall with one gap, a wall with none, and
// starts that need no walk or cannot walk at all; monsters standing in the way.
#include <gtest/gtest.h>

#include "bot_nav_path.h"

namespace
{
constexpr int kWallX = 15, kGapY = 18, kMaxLeg = 8;

// 30 x 20 subtiles at (100, 200), a wall down x = 15 with the rows from gapY on left open.
BotNavGrid sWalled(int gapY)
{
    BotNavGrid g;
    g.x0 = 100, g.y0 = 200, g.width = 30, g.height = 20;
    g.open.assign(30 * 20, 1);
    for (int y = 0; y < std::min(gapY, g.height); ++y)
        g.open[static_cast<std::size_t>(y * g.width + kWallX)] = 0;
    return g;
}

TEST(BotPath, LegsGoThroughTheGapByAShortestWayInLegsNoLongerThanAsked)
{
    const BotNavGrid g = sWalled(kGapY);
    const BotNavPoint from{102, 202}, goal{128, 202};
    const std::vector<BotNavPoint> legs = BotNavFindLegs(g, from, goal, 0, kMaxLeg);
    ASSERT_FALSE(legs.empty());
    EXPECT_EQ(legs.back(), goal);
    int steps = 0;
    BotNavPoint at = from;
    for (const BotNavPoint& next : legs)
    {
        SCOPED_TRACE(std::to_string(next.x) + "," + std::to_string(next.y));
        EXPECT_TRUE(g.Open(next.x, next.y));
        EXPECT_LE(BotNavAxisDistance(at, next), kMaxLeg);
        // A leg that crosses the wall's column crosses it in the gap.
        const int wall = g.x0 + kWallX;
        if ((at.x - wall) * (next.x - wall) <= 0 && at.x != next.x)
        {
            const double y = at.y + (next.y - at.y) * double(wall - at.x) / double(next.x - at.x);
            EXPECT_GE(y, g.y0 + kGapY - 0.5);
        }
        steps += BotNavAxisDistance(at, next);
        at = next;
    }
    // 32 steps if the way cut the wall's corners at the gap; a walker cannot, so 34.
    EXPECT_EQ(steps, 34);
}

TEST(BotPath, NoWayGivesNoLegsAndAGoalInReachGivesTheStart)
{
    struct Case
    {
        const char* name;
        int gapY;
        BotNavPoint from, goal;
        int reach;
        std::size_t legs;
    } cases[] = {
        {"a wall with no gap", 20, {102, 202}, {128, 202}, 0, 0},
        {"a start in the wall", kGapY, {115, 202}, {128, 202}, 0, 0},
        {"a start off the grid", kGapY, {99, 202}, {128, 202}, 0, 0},
        {"a goal in the wall, reached beside it", kGapY, {102, 202}, {115, 202}, 1, 2},
        {"a goal within reach already", kGapY, {102, 202}, {105, 204}, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<BotNavPoint> legs = BotNavFindLegs(sWalled(c.gapY), c.from, c.goal, c.reach, kMaxLeg);
        EXPECT_EQ(legs.size(), c.legs);
        if (!legs.empty())
        {
            EXPECT_LE(BotNavAxisDistance(legs.back(), c.goal), c.reach);
        }
    }
}

// A monster shuts what a player's cross may not hold of its footprint's walker bit: its
// subtile and the four beside it (pattern 1), two steps along the axes (pattern 2); the
// passable patterns and the walker-free cross shut nothing.
TEST(BotPath, AMonsterShutsThePointsAPlayersStepCouldNotTake)
{
    struct Case
    {
        int pattern, shut;
    } cases[] = {{0, 0}, {1, 5}, {2, 13}, {3, 0}, {4, 0}, {5, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        BotNavGrid g = sWalled(0);
        const BotNavPoint at{110, 210};
        BotNavShutUnit(&g, at, c.pattern);
        int shut = 0;
        for (int y = g.y0; y < g.y0 + g.height; ++y)
            for (int x = g.x0; x < g.x0 + g.width; ++x)
                if (!g.Open(x, y))
                {
                    ++shut;
                    EXPECT_LE(std::abs(x - at.x) + std::abs(y - at.y), c.pattern) << x << " " << y;
                }
        EXPECT_EQ(shut, c.shut);
    }
    // At the grid's corner only what lies on the grid is shut.
    BotNavGrid g = sWalled(0);
    BotNavShutUnit(&g, {100, 200}, 2);
    EXPECT_FALSE(g.Open(100, 200));
    EXPECT_TRUE(g.Open(101, 202));
}

// In a corridor four subtiles wide a monster on its second row leaves the fourth open: the
// way bends past it; in one three wide it closes the corridor.
TEST(BotPath, AWayGoesPastAMonsterInACorridorOrFindsNone)
{
    for (int width : {4, 3})
    {
        SCOPED_TRACE(width);
        BotNavGrid g;
        g.x0 = 0, g.y0 = 0, g.width = 30, g.height = width;
        g.open.assign(std::size_t(30 * width), 1);
        const BotNavPoint monster{15, 1};
        BotNavShutUnit(&g, monster, 1);
        const std::vector<BotNavPoint> legs = BotNavFindLegs(g, {2, 1}, {28, 1}, 0, kMaxLeg);
        if (width == 3)
        {
            EXPECT_TRUE(legs.empty());
            continue;
        }
        ASSERT_FALSE(legs.empty());
        EXPECT_EQ(legs.back(), (BotNavPoint{28, 1}));
        for (const BotNavPoint& p : legs)
            EXPECT_TRUE(g.Open(p.x, p.y)) << p.x << " " << p.y;
        EXPECT_GT(legs.size(), 1u) << "a straight leg would walk through the monster";
    }
}
} // namespace
