// Sub-missile patterns: each placement makes its missiles at the expected starts and aims,
// and counts from the data stay bounded.
#include "missile_fixture.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "model/paths/dynamic_path.h"

namespace
{
using Points = std::set<std::pair<int, int>>;

// Each test starts with a motionless missile on the player's spot, and the patterns under test
// spawn around it. Starts and Aims return sets, so order does not matter but duplicates merge; a
// test that cares about duplicates must also check the size of MissilesOf.
class MissilePatternTest : public MissileTest
{
  protected:
    void SetUp() override
    {
        MissileTest::SetUp();
        player_ = MakePlayer(50, 20);
        centre_ = Fire(player_, "mstill", 0, 0, MISSILE_CREATE_TARGET_OFFSET);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use centre_
        // without a null check.
        ASSERT_NE(centre_, nullptr);
        sub_ = Class("msub");
        // Ring members fly at their row's Param1 and Param2 (in halves).
        Row("msub")->nParam[0] = 8;
        Row("msub")->nParam[1] = 4;
    }
    // Where the new sub-missiles start and where they aim, relative to the centre.
    Points Starts()
    {
        // The 50 and 20 here and in Aims are the player's position from SetUp and must change with
        // it.
        Points out;
        for (Unit* u : MissilesOf("msub"))
            out.insert({UnitsGetX(u) - 50, UnitsGetY(u) - 20});
        return out;
    }
    Points Aims()
    {
        Points out;
        for (Unit* u : MissilesOf("msub"))
            out.insert({PathGetTargetX(UnitsGetPath(u)) - 50, PathGetTargetY(UnitsGetPath(u)) - 20});
        return out;
    }
    void Clear()
    {
        // Cases share one game, so missiles left over would be counted in the next case. The
        // centre is of another class and survives.
        for (Unit* u : MissilesOf("msub"))
            SUnitRemoveUnit(Game(), u);
    }
    Unit* player_ = nullptr;
    Unit* centre_ = nullptr;
    std::int32_t sub_ = -1;
};

TEST(MissileOffsets, TablesMatchTheirDefinitions)
{
    // Circle of 64 from its formula, computed here on its own.
    for (int k = 0; k < 64; ++k)
    {
        // The cast truncates toward zero: for k = 1 the exact point is about (29.86, 2.94), which
        // becomes (29, 2).
        const double a = 2 * 3.14159265358979323846 * k / 64;
        EXPECT_EQ(MissileCircle64(k).x, static_cast<int>(30 * std::cos(a))) << k;
        EXPECT_EQ(MissileCircle64(k).y, static_cast<int>(30 * std::sin(a))) << k;
    }
    EXPECT_EQ(MissileCircle64(1).x, 29);
    EXPECT_EQ(MissileCircle64(1).y, 2);
    EXPECT_EQ(MissileCircle64(16).x, 0);
    EXPECT_EQ(MissileCircle64(16).y, 30);
    // The ring of 16 walks the square of radius 2 once, every step one subtile.
    for (int i = 0; i < 16; ++i)
    {
        // The modulo pairs entry 15 with entry 0, so the closing step is checked too.
        const MissileOffset a = MissileRing16[i], b = MissileRing16[(i + 1) % 16];
        EXPECT_EQ(std::max(std::abs(a.x), std::abs(a.y)), 2);
        EXPECT_EQ(std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)), 1) << i;
    }
}

TEST_F(MissilePatternTest, Rings)
{
    struct Case
    {
        const char* what;
        // The second step stands first, as in the call. Zero differs between the two: as the first
        // step it counts as 1, as the second it adds no entries. A positive second step starts at
        // entry 1, so 2 gives 1, 3, 5 up to 15.
        int second, first;
        std::vector<int> indexes;
    } cases[] = {
        {"first ring every 4", 0, 4, {0, 4, 8, 12}},
        {"and the second every 2", 2, 4, {0, 4, 8, 12, 1, 3, 5, 7, 9, 11, 13, 15}},
        {"a step of 0 counts as 1", 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"a negative second step makes entry 1 alone", -3, 8, {0, 8, 1}},
    };
    for (const Case& c : cases)
    {
        MissModeCreateRing16(Game(), player_, centre_, sub_, 0, 1, c.second, c.first, 0);
        Points aims;
        for (int i : c.indexes)
            aims.insert({MissileRing16[i].x, MissileRing16[i].y});
        // The size catches two missiles with the same aim, which the set comparison would hide.
        EXPECT_EQ(MissilesOf("msub").size(), c.indexes.size()) << c.what;
        EXPECT_EQ(Aims(), aims) << c.what;
        EXPECT_EQ(Starts(), (Points{{0, 0}})) << c.what;
        Clear();
    }
    MissModeCreateRing8(Game(), player_, centre_, sub_, 0, 3, 2);
    EXPECT_EQ(Aims(), (Points{{0, 2}, {2, 0}, {0, -2}, {-2, 0}}));
    for (Unit* u : MissilesOf("msub"))
        EXPECT_EQ(PathGetVelocity(UnitsGetPath(u)), 8 * 128 * 75 / 100);
    Clear();
    MissModeCreateRing16(Game(), nullptr, centre_, sub_, 0, 1, 1, 1, 0);
    MissModeCreateRing16(Game(), player_, centre_, 99999, 0, 1, 1, 1, 0);
    EXPECT_TRUE(MissilesOf("msub").empty()) << "no owner or no class: nothing";
}

TEST_F(MissilePatternTest, ScatterAndCircle)
{
    // The 9 is the lifetime in frames and the 3 the step through the table: entries 0, 3, 6, 9, 12
    // and 15.
    MissModeCreateScatter18(Game(), centre_, sub_, 9, 3);
    Points starts;
    for (int i = 0; i < 18; i += 3)
        starts.insert({MissileScatter18[i].x, MissileScatter18[i].y});
    EXPECT_EQ(Starts(), starts);
    for (Unit* u : MissilesOf("msub"))
        EXPECT_EQ(MissileGetTotalFrames(u), 9);
    Clear();
    struct Case
    {
        int radius;
        // The counts are the grid points with dx * dx + dy * dy <= r * r, such as 5 for radius 1.
        // For 1000 the count is worked out in the loop.
        std::size_t count;
    } cases[] = {{0, 1}, {1, 5}, {2, 13}, {3, 29}, {1000, 0}};
    for (const Case& c : cases)
    {
        MissModeFillCircle(Game(), centre_, c.radius, sub_, 0);
        std::size_t expected = c.count;
        if (c.radius > MISSILE_MAX_CIRCLE_RADIUS)
        {
            // An oversized radius is cut to the maximum. With the centre at y 20, only dy from -20
            // to 19 stays within the rows 0 to 39.
            const int r = MISSILE_MAX_CIRCLE_RADIUS;
            expected = 0;
            for (int dx = -r; dx <= r; ++dx)
                for (int dy = -r; dy <= r; ++dy)
                    if (dx * dx + dy * dy <= r * r && 20 + dy >= 0 && 20 + dy < 40)
                        ++expected;
        }
        EXPECT_EQ(MissilesOf("msub").size(), expected) << c.radius;
        if (c.radius == 0)
        {
            EXPECT_EQ(Starts(), (Points{{0, 0}}));
        }
        Clear();
    }
    // A wall between the centre and a point keeps that point empty.
    CollisnSetMaskAt(RoomAt(51), 51, 20, 0x4);
    // This comes after the counts because the wall would lower them. It stands one subtile right
    // of the centre, so the point two to the right is cut off while its mirror image is not.
    MissModeFillCircle(Game(), centre_, 2, sub_, 0);
    EXPECT_FALSE(Starts().count({2, 0}));
    EXPECT_TRUE(Starts().count({-2, 0}));
}

TEST_F(MissilePatternTest, SpawnAroundOffsets)
{
    struct Case
    {
        int a;
        // Above a = 1 the offsets run from -(a - 1) to a - 2, so a = 3 allows -2 to 1. Only the
        // bounds are checked, not that each offset occurs.
        int lo, hi;
    } cases[] = {{1, 0, 0}, {2, -1, 0}, {3, -2, 1}};
    for (const Case& c : cases)
        for (int frame = 0; frame < 24; ++frame)
        {
            // The current frame counts down, so total minus frame means that many frames have
            // elapsed.
            MissileSetCurrentFrame(centre_, MissileGetTotalFrames(centre_) - frame);
            MissModeSpawnAround(Game(), centre_, c.a, 1, sub_, 0x5);
            for (auto [x, y] : Starts())
            {
                EXPECT_GE(x, c.lo) << c.a;
                EXPECT_LE(x, c.hi) << c.a;
                EXPECT_GE(y, c.lo) << c.a;
                EXPECT_LE(y, c.hi) << c.a;
            }
            Clear();
        }
    // Only every b-th elapsed frame; never onto a masked subtile.
    MissileSetCurrentFrame(centre_, MissileGetTotalFrames(centre_) - 3);
    // Three elapsed frames are not a multiple of b = 2, so nothing is due; the four set next are.
    MissModeSpawnAround(Game(), centre_, 1, 2, sub_, 0x5);
    EXPECT_TRUE(MissilesOf("msub").empty());
    MissileSetCurrentFrame(centre_, MissileGetTotalFrames(centre_) - 4);
    // With a = 1 the centre's own subtile is the only candidate, and the bit 0x1 is part of the
    // mask 0x5 passed in.
    CollisnSetMaskAt(RoomAt(50), 50, 20, 0x1);
    MissModeSpawnAround(Game(), centre_, 1, 2, sub_, 0x5);
    EXPECT_TRUE(MissilesOf("msub").empty());
}

TEST_F(MissilePatternTest, CreateAtUnitLimits)
{
    Unit* a = Target(60, 20);
    Unit* b = Target(62, 24);
    // The fifth value is the limit, the only one that differs in the second record. The same
    // record goes into both calls, so the first creation uses up the limit for the second target.
    MissileAtUnitRecord r{player_, centre_, 0, 1, 1, sub_, 0};
    EXPECT_EQ(MissModeCreateAtUnit(Game(), a, &r), 1);
    EXPECT_EQ(MissModeCreateAtUnit(Game(), b, &r), 0) << "the limit is reached";
    EXPECT_EQ(Aims(), (Points{{10, 0}}));
    MissileAtUnitRecord none{player_, centre_, 0, 1, 0, sub_, 0};
    EXPECT_EQ(MissModeCreateAtUnit(Game(), a, &none), 0) << "a limit of 0 creates nothing";
    EXPECT_EQ(MissModeCreateAtUnitAny(Game(), b, &none), 1) << "for the any form it means no limit";
}
} // namespace
