/*
 * These tests call the two searches directly with a hand-filled request and judge the turning
 * points they write. Search ties a request to the path that receives the points, and the search
 * returns their count. Small drawn maps pin down single rules, one test repeats a search on other
 * threads, and the last one replays thousands of random results against the plain search in Grid,
 * which shares no code with the searches it checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <queue>
#include <vector>

#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_search.h"
#include "model/paths/path_types.h"
#include "platform/win32/kernel_object.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "room_fixture.h"
#include "tables/seed.h"

namespace
{
// The request points at the path member of the same object, so a copied Search would still write
// its points into the original. Keep it where it was built.
struct Search
{
    DynamicPath path{};
    PathRequest request{};
    Search(DungeonRoom* room, int sx, int sy, int tx, int ty, int pattern = 0, int type = 0)
    {
        request.startX = static_cast<std::uint16_t>(sx);
        request.startY = static_cast<std::uint16_t>(sy);
        request.targetX = static_cast<std::uint16_t>(tx);
        request.targetY = static_cast<std::uint16_t>(ty);
        request.startRoom = request.targetRoom = room;
        // With reach 1 the way ends on the target itself; a test that wants to stop beside it
        // raises this to 2.
        request.reach = 1;
        request.searchCostLimit = 70;
        request.type = type;
        request.pattern = pattern;
        // This is the bit that TestRooms::draw sets by default, so drawn cells block the search.
        request.blockMask = 0x01;
        request.path = &path;
    }
    // A negative count is taken as zero and gives an empty list rather than a reversed range.
    std::vector<PathPoint> points(std::int32_t n) const { return {path.points, path.points + std::max(n, 0)}; }
};

// Pairs can be compared with == and printed by the test library when two lists differ.
std::vector<std::pair<int, int>> sPairs(const std::vector<PathPoint>& points)
{
    std::vector<std::pair<int, int>> out;
    for (const PathPoint& p : points)
        out.emplace_back(p.x, p.y);
    return out;
}

TEST(PathSearch, StraightRunsAndCorners)
{
    TestRooms rooms;
    DungeonRoom* room = rooms.add(0, 0, 30, 30);
    {
        Search s(room, 5, 5, 12, 5);
        EXPECT_EQ(PathSearchIDAStar(&s.request), 0) << "one straight run is left to the walk methods";
        Search a(room, 5, 5, 12, 5);
        ASSERT_EQ(PathSearchAStar(&a.request), 1);
        EXPECT_EQ(a.path.points[0].x, 12);
    }
    // A wall east of the start, open to the south: the way goes down, then along.
    rooms.draw(room, 8, 0, {"#", "#", "#", "#", "#", "#", "#", "#"});
    // Both searches have the same signature, so one loop body checks them. The wall fills x 8 from
    // row 0 to row 7, which leaves no way round to the north and needs at least one turn.
    for (auto* search : {PathSearchIDAStar, PathSearchAStar})
    {
        Search s(room, 5, 5, 12, 5);
        const std::int32_t n = search(&s.request);
        ASSERT_GE(n, 2);
        EXPECT_EQ(s.path.points[n - 1].x, 12);
        EXPECT_EQ(s.path.points[n - 1].y, 5);
    }
    // An L-shaped corridor: the corner (which a diagonal may cut) and the target.
    TestRooms other;
    DungeonRoom* l = other.add(0, 0, 20, 20);
    // The rectangles include their last row and column: the whole room becomes wall, then row 5
    // from x 5 to 10 and column 10 from row 5 to 10 are opened, meeting at 10,5.
    CollisnSetMaskRect(l, {0, 0, 19, 19}, 0x01);
    CollisnClearMaskRect(l, {5, 5, 10, 5}, 0x01);
    CollisnClearMaskRect(l, {10, 5, 10, 10}, 0x01);
    for (auto* search : {PathSearchIDAStar, PathSearchAStar})
    {
        Search s(l, 5, 5, 10, 10);
        const std::int32_t n = search(&s.request);
        ASSERT_GE(n, 2);
        // Turning at 10,5 gives two points. Cutting the corner from 9,5 to 10,6 gives three, and
        // in both cases the first point is still in row 5.
        ASSERT_LE(n, 3);
        EXPECT_EQ(s.path.points[0].y, 5);
        EXPECT_EQ(s.path.points[n - 1].x, 10);
        EXPECT_EQ(s.path.points[n - 1].y, 10);
    }
}

// The searches run on the program's own threads, whose stacks are far smaller than the main
// thread's: on the default stack and on the smallest one they find what the main thread finds.
TEST(PathSearch, RunsOnTheDefaultAndTheSmallestThreadStack)
{
    TestRooms rooms;
    DungeonRoom* room = rooms.add(0, 0, 30, 30);
    rooms.draw(room, 8, 0, {"#", "#", "#", "#", "#", "#", "#", "#"});
    struct Job
    {
        DungeonRoom* room;
        std::vector<std::pair<int, int>> ida, astar;
    };

    // The lambda captures nothing, so it converts to a plain thread function; room and results
    // travel through the Job.
    auto run = [](void* p) -> DWORD
    {
        auto* job = static_cast<Job*>(p);
        Search a(job->room, 5, 5, 12, 5), b(job->room, 5, 5, 12, 5);
        job->ida = sPairs(a.points(PathSearchIDAStar(&a.request)));
        job->astar = sPairs(b.points(PathSearchAStar(&b.request)));
        return 0;
    };
    Job here{room, {}, {}};
    // The run on the main thread gives the lists the other threads have to match.
    run(&here);
    ASSERT_GE(here.ida.size(), 2u);
    ASSERT_GE(here.astar.size(), 2u);
    // Size 0 asks for the default stack, and 1 for the smallest one.
    for (std::size_t stack : {std::size_t(0), std::size_t(1)})
    {
        Job job{room, {}, {}};
        HANDLE thread = CreateNamedThread(nullptr, stack, run, &job, 0, nullptr, "PathSearchTest");
        ASSERT_NE(thread, 0u) << "stack " << stack << ": " << EmuThreadCreateFailure();
        // The thread writes its lists into job, so they may be read only once it has ended.
        ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
        CloseHandle(thread);
        EXPECT_EQ(job.ida, here.ida) << "stack " << stack;
        EXPECT_EQ(job.astar, here.astar) << "stack " << stack;
    }
}

TEST(PathSearch, ReachTwoStopsBesideTheTarget)
{
    TestRooms rooms;
    DungeonRoom* room = rooms.add(0, 0, 30, 30);
    // The wall at x 9 covers rows 3 to 6 and so stands across both the start row and the target
    // row.
    rooms.draw(room, 9, 3, {"#", "#", "#", "#"});
    Search s(room, 5, 5, 15, 4);
    s.request.reach = 2;
    const std::int32_t n = PathSearchIDAStar(&s.request);
    ASSERT_GT(n, 0);
    const PathPoint end = s.path.points[n - 1];
    // At most 1 away on each axis means the target or one of its eight neighbours; the next check
    // rules out the target.
    EXPECT_LE(std::max(std::abs(end.x - 15), std::abs(end.y - 4)), 1);
    EXPECT_FALSE(end.x == 15 && end.y == 4);
}

TEST(PathSearch, BestFirstGivesUpOnAWalledInUnit)
{
    TestRooms rooms;
    DungeonRoom* room = rooms.add(0, 0, 30, 30);
    // The ring closes off x and y 9 to 11, with the target 10,10 in the middle.
    rooms.draw(room, 8, 8, {"#####", "#...#", "#...#", "#...#", "#####"});
    Unit dummy{};
    Search s(room, 2, 2, 10, 10);
    s.path.targetUnit = &dummy;
    EXPECT_EQ(PathSearchAStar(&s.request), 0);
}

TEST(PathSearch, AreasPastTheGridAreNoPath)
{
    TestRooms rooms;
    DungeonRoom* wide = rooms.add(0, 0, 400, 200); // widened, far past the visited grid
    Search s(wide, 5, 5, 50, 50);
    EXPECT_EQ(PathSearchIDAStar(&s.request), 0);
}

// Oracle: a plain 8-neighbour shortest-path search (steps 2, diagonals 3) over the same
// random walls, with its own idea of what a pattern covers.
struct Grid
{
    // The origin is not zero and the sides differ, so swapped axes or room-relative coordinates
    // would show up as wrong results.
    static constexpr int X0 = 20, Y0 = 30, W = 24, H = 20;
    std::vector<char> wall = std::vector<char>(W * H, 0);
    // Everything outside the grid counts as wall. The bounds are tested first, so the array is
    // never read out of range.
    bool wallAt(int x, int y) const
    {
        return x < X0 || y < Y0 || x >= X0 + W || y >= Y0 + H || wall[(y - Y0) * W + (x - X0)];
    }
    // Any pattern but 0 covers a cross: the cell and its four straight neighbours. A unit with the
    // cross therefore cannot stand in the outermost row or column.
    bool blocked(int x, int y, int pattern) const
    {
        if (wallAt(x, y))
            return true;
        if (pattern == 0)
            return false;
        return wallAt(x - 1, y) || wallAt(x + 1, y) || wallAt(x, y - 1) || wallAt(x, y + 1);
    }
    // Returns the cheapest cost, or -1 if the target cannot be reached. The start is not tested
    // for walls, so the caller must pick a free one.
    int cost(int sx, int sy, int tx, int ty, int pattern) const
    {
        std::vector<int> dist(W * H, -1);
        using Item = std::pair<int, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        dist[(sy - Y0) * W + (sx - X0)] = 0;
        queue.push({0, (sy - Y0) * W + (sx - X0)});
        while (!queue.empty())
        {
            auto [d, at] = queue.top();
            queue.pop();
            // A cell is queued again whenever a cheaper way to it turns up; the older, dearer
            // entries are dropped here.
            if (d != dist[at])
                continue;
            const int x = at % W + X0, y = at / W + Y0;
            // The queue hands out cells in order of cost and every step costs something, so the
            // first arrival is the cheapest.
            if (x == tx && y == ty)
                return d;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    // Just the destination cell is tested, so a diagonal may cut a wall corner.
                    // Cells outside the grid are blocked, which keeps the index below in range.
                    if ((!dx && !dy) || blocked(x + dx, y + dy, pattern))
                        continue;
                    const int next = (y + dy - Y0) * W + (x + dx - X0);
                    // A diagonal at 3 beats the two straight steps it replaces, which cost 4.
                    const int nd = d + ((dx && dy) ? 3 : 2);
                    if (dist[next] < 0 || nd < dist[next])
                    {
                        dist[next] = nd;
                        queue.push({nd, next});
                    }
                }
        }
        return -1;
    }
};

TEST(PathSearch, RandomGridsAgainstAPlainSearch)
{
    Seed seed;
    // A fixed seed gives the same grids on every run, so a reported round number can be
    // reproduced.
    SeedInitLow(&seed, 0x5EED);
    int found[2] = {}, agreedUnreachable = 0;
    for (int round = 0; round < 3000; ++round)
    {
        TestRooms rooms;
        DungeonRoom* room = rooms.add(Grid::X0, Grid::Y0, Grid::W, Grid::H);
        Grid grid;
        const int density = 10 + SeedRandom(&seed, 30);
        for (char& c : grid.wall)
            c = SeedRandom(&seed, 100) < density;
        // Cell 25, for example, is x 20 + 1 and y 30 + 1, the same mapping that wallAt undoes.
        for (int i = 0; i < Grid::W * Grid::H; ++i)
            if (grid.wall[i])
                CollisnSetMaskAt(room, Grid::X0 + i % Grid::W, Grid::Y0 + i / Grid::W, 0x01);
        const int pattern = round % 3 == 0 ? 1 : 0;
        int sx, sy, tx, ty;
        // The start must be free under the round's pattern and differ from the target. The target
        // itself may be walled in or a wall, which supplies unreachable rounds.
        do
        {
            sx = Grid::X0 + SeedRandom(&seed, Grid::W), sy = Grid::Y0 + SeedRandom(&seed, Grid::H);
            tx = Grid::X0 + SeedRandom(&seed, Grid::W), ty = Grid::Y0 + SeedRandom(&seed, Grid::H);
        } while (grid.blocked(sx, sy, pattern) || (sx == tx && sy == ty));
        const int best = grid.cost(sx, sy, tx, ty, pattern);

        for (int which = 0; which < 2; ++which)
        {
            Search s(room, sx, sy, tx, ty, pattern, which == 0 ? 0 : 1);
            const std::int32_t n = which == 0 ? PathSearchIDAStar(&s.request) : PathSearchAStar(&s.request);
            ASSERT_LE(n, PATH_MAX_POINTS);
            int x = sx, y = sy, cost = 0;
            for (std::int32_t i = 0; i < n; ++i)
            {
                const PathPoint p = s.path.points[i];
                const int stepX = (p.x > x) - (p.x < x), stepY = (p.y > y) - (p.y < y);
                // Turning points join straight or diagonal runs.
                ASSERT_TRUE(std::abs(p.x - x) == 0 || std::abs(p.y - y) == 0 ||
                            std::abs(p.x - x) == std::abs(p.y - y))
                    << "round " << round;
                // Steps both axes together. The check above guarantees that they arrive at the
                // same time; without it this loop might never end. A diagonal run of three cells
                // costs 9.
                while (x != p.x || y != p.y)
                {
                    x += stepX, y += stepY;
                    cost += (stepX && stepY) ? 3 : 2;
                    ASSERT_FALSE(grid.blocked(x, y, pattern))
                        << "round " << round << " search " << which << " at " << x << "," << y;
                }
            }
            // A search may also return points that end short of the target; just the arrivals are
            // counted and compared. They may cost more than the best way but never less.
            if (n > 0 && x == tx && y == ty)
            {
                ++found[which];
                ASSERT_GE(best, 0) << "round " << round;
                EXPECT_GE(cost, best) << "round " << round;
            }
            if (best < 0)
            {
                EXPECT_FALSE(n > 0 && x == tx && y == ty);
            }
        }
        agreedUnreachable += best < 0;
    }
    // The grids must exercise both outcomes.
    EXPECT_GT(found[0], 300);
    EXPECT_GT(found[1], 300);
    EXPECT_GT(agreedUnreachable, 50);
}
} // namespace
