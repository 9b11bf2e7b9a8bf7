/*
 * Checks line tracing and free-spot searches on rooms built by hand, with mask bits set on chosen
 * subtiles. The tests mostly share one pattern: mark subtiles through a room, run the trace or
 * search, then read the point it was given, since these calls write their answer back into that
 * point. That is why points are set again between calls. Traces are also compared with a simple
 * walk over a separate copy of the mask. The last test loads a small direction field, which stays
 * loaded until it is explicitly unloaded.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/collision_map.h"
#include "model/paths/line_trace.h"
#include "room_fixture.h"
#include "tables/expanding_field.h"
#include "tables/seed.h"
#include "util/mem.h"

namespace
{
TEST(LineTrace, PointsMasksAndLevelEdges)
{
    TestRooms rooms;
    DungeonRoom* room = rooms.add(0, 0, 20, 20);
    CollisnPoint start{5, 5}, end{5, 5};
    EXPECT_EQ(CollisnTraceLine(room, &start, &end, 0x04), 0);
    CollisnSetMaskAt(room, 8, 5, 0x04);
    // A hit overwrites end with the blocking subtile, so the full target has to be put back before
    // the next trace.
    end = {12, 5};
    EXPECT_EQ(CollisnTraceLine(room, &start, &end, 0x04), 1);
    EXPECT_EQ(end.x, 8);
    end = {12, 5};
    EXPECT_EQ(CollisnTraceLine(room, &start, &end, 0x01), 0);
    EXPECT_EQ(end.x, 12) << "unchanged without a hit";
    end = {5, 30};
    EXPECT_EQ(CollisnTraceLine(room, &start, &end, 0x01), 1);
    EXPECT_EQ(end.y, 20) << "first subtile outside every room";
    // A start outside the rooms is itself the first blocked subtile, so the trace reports a hit
    // and end moves back to 40.
    CollisnPoint outside{40, 40};
    end = {5, 5};
    EXPECT_EQ(CollisnTraceLine(room, &outside, &end, 0x01), 1);
    EXPECT_EQ(end.x, 40);
}

// Oracle: the subtiles of a line are start + (i, floor(i * minor / major)) along the major
// axis, tested in order; the first masked one (or the first outside the rooms) ends it.
TEST(LineTrace, AgreesWithAPlainBresenhamWalk)
{
    Seed seed;
    SeedInitLow(&seed, 77);
    for (int round = 0; round < 300; ++round)
    {
        TestRooms rooms;
        DungeonRoom* a = rooms.add(0, 0, 20, 30);
        rooms.add(20, 0, 20, 30);
        // The oracle reads this flat copy, indexed y * 40 + x, so it does not depend on the room
        // lookup being tested.
        std::vector<char> mask(40 * 30, 0);
        for (int i = 0; i < 40 * 30; ++i)
            if (SeedRandom(&seed, 100) < 6)
            {
                mask[i] = 1;
                // Marks go through room a even for x 20 to 39, which lie in the second room, so
                // the call has to find the neighbour itself.
                CollisnSetMaskAt(a, i % 40, i / 40, 0x04);
            }
        for (int line = 0; line < 10; ++line)
        {
            const CollisnPoint s{SeedRandom(&seed, 40), SeedRandom(&seed, 30)};
            // The offset of 5 lets lines end left of or above the rooms as well as inside them,
            // which exercises the outside-is-a-hit rule.
            const CollisnPoint e{SeedRandom(&seed, 50) - 5, SeedRandom(&seed, 40) - 5};
            const int dx = e.x - s.x, dy = e.y - s.y;
            // On an exact diagonal x counts as the major axis.
            const bool xMajor = std::abs(dx) >= std::abs(dy);
            const int major = xMajor ? std::abs(dx) : std::abs(dy), minor = xMajor ? std::abs(dy) : std::abs(dx);
            const int sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1, sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
            int wantHit = 0;
            CollisnPoint wantEnd = e;
            // Both ends are tested, so a masked start gives a hit at i = 0.
            for (int i = 0; i <= major; ++i)
            {
                // The division works on absolute values and the sign is applied afterwards, so
                // both directions round towards the start. With dx 5 and dy -2, step 3 gives 3 * 2
                // / 5 = 1 and so across = -1. A line of one point has major 0 and must skip the
                // division.
                const int along = i * sMajor, across = major ? (i * minor / major) * sMinor : 0;
                const int x = s.x + (xMajor ? along : across), y = s.y + (xMajor ? across : along);
                // The bounds checks come first because they keep the mask index inside the vector.
                if (x < 0 || y < 0 || x >= 40 || y >= 30 || mask[y * 40 + x])
                {
                    wantHit = 1;
                    wantEnd = {x, y};
                    break;
                }
            }
            CollisnPoint end = e;
            ASSERT_EQ(CollisnTraceLine(a, &s, &end, 0x04), wantHit) << round << ":" << line;
            EXPECT_EQ(end.x, wantEnd.x);
            EXPECT_EQ(end.y, wantEnd.y);
        }
    }
}

TEST(FreeSpot, RingsOrderAndFallback)
{
    TestRooms rooms;
    DungeonRoom* room = rooms.add(0, 0, 60, 60);
    CollisnPoint p{30, 30};
    EXPECT_EQ(CollisnFindFreeSpot(room, &p, 1, 0x01, 0), room);
    EXPECT_EQ(p.x, 30);

    // Rectangle corners are inclusive, so this blocks the 3 by 3 block around p. The two subtiles
    // cleared next are opposite corners, equally far from the centre.
    CollisnSetMaskRect(room, {29, 29, 31, 31}, 0x01);
    CollisnClearMaskAt(room, 31, 29, 0x01);
    CollisnClearMaskAt(room, 29, 31, 0x01);
    CollisnSetMaskRect(room, {28, 28, 32, 28}, 0x01); // keep ring 2 out of the way
    EXPECT_EQ(CollisnFindFreeSpot(room, &p, 1, 0x01, 0), room);
    EXPECT_EQ(p.x, 31);
    EXPECT_EQ(p.y, 29) << "the first of two at the same distance stays";

    // Spaced rings: radii 1, 4, 7 with candidates 3 apart.
    CollisnSetMaskRect(room, {0, 0, 59, 59}, 0x01);
    CollisnClearMaskAt(room, 37, 30, 0x01); // not on a candidate row (y 23, 26, 29, ...)
    CollisnClearMaskAt(room, 37, 29, 0x01);
    CollisnClearMaskAt(room, 35, 30, 0x01); // inside ring 7, between rings 4 and 7
    // The previous search moved p to 31,29, so the centre is restored. Ring 7 has candidate rows
    // 23, 26, 29 and so on, which makes 37,29 the one cleared subtile that the search can reach.
    p = {30, 30};
    EXPECT_EQ(CollisnFindFreeSpotSpaced(room, &p, 1, 0x01, 3), room);
    EXPECT_EQ(p.x, 37);
    EXPECT_EQ(p.y, 29);

    CollisnSetMaskRect(room, {0, 0, 59, 59}, 0x01);
    p = {30, 30};
    // Starting from true proves that the search itself writes false.
    bool found = true;
    EXPECT_EQ(CollisnFindFreeSpotEx(room, &p, nullptr, 1, 0x01, 0, 1, 50, 1, &found), room);
    EXPECT_FALSE(found) << "the fallback answer is not a free spot";
    EXPECT_EQ(p.x, 30);
    // With the same blocked room, the plain search reports failure through a null room instead of
    // falling back to the starting point.
    EXPECT_EQ(CollisnFindFreeSpot(room, &p, 1, 0x01, 0), nullptr);
}

TEST(FreeSpot, GridSearchAroundAPoint)
{
    TestRooms rooms;
    DungeonRoom* room = rooms.add(0, 0, 60, 60);
    CollisnPoint p{30, 30};
    DungeonRoom* out = nullptr;
    CollisnFindFreeSpotAround(room, &p, 1, 0x01, &out);
    EXPECT_EQ(out, room);
    // The grid starts at the upper left of the point, so 29,29 wins although 30,30 is free too.
    EXPECT_EQ(p.x, 29);
    EXPECT_EQ(p.y, 29);
    CollisnSetMaskRect(room, {0, 0, 59, 59}, 0x01);
    // out still holds the room from the first search, so a null afterwards shows that failure
    // clears it.
    CollisnFindFreeSpotAround(room, &p, 1, 0x01, &out);
    EXPECT_EQ(out, nullptr);
}
} // namespace

namespace
{
// A field of 5 rows whose walks run vertically to the middle row, then along it to the
// centre.
void LoadSmallField()
{
    const std::uint32_t rows = 5, size = FIELD_HEADER_SIZE + rows * FIELD_COLUMNS;
    auto* image = static_cast<std::uint8_t*>(MEM_ALLOC(size, 0));
    std::memset(image, 0, size);
    image[2] = static_cast<std::uint8_t>(rows);
    image[7] = 1; // 256 columns
    // Rows 0 and 1 step towards higher rows and rows 3 and 4 towards lower ones. In row 2, columns
    // below 128 step right, those above it step left, and 8 marks the centre at column 128.
    for (std::uint32_t r = 0; r < rows; ++r)
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            image[FIELD_HEADER_SIZE + r * FIELD_COLUMNS + c] = r < 2     ? 4
                                                               : r > 2   ? 0
                                                               : c < 128 ? 2
                                                               : c > 128 ? 6
                                                                         : 8;
    ASSERT_EQ(FieldReadFile(image, size), 1);
}

TEST(FreeSpot, ExpandingFieldWayToTheCentreMustBeClear)
{
    TestRooms rooms;
    DungeonRoom* room = rooms.add(0, 0, 60, 60);
    LoadSmallField();
    // The barrier uses a different bit from the one the spot search tests, so it blocks the way
    // without making the subtile itself occupied for 0x01.
    CollisnSetMaskAt(room, 31, 30, 0x04);
    const CollisnPoint centre{30, 30};
    CollisnPoint p{33, 30};
    EXPECT_EQ(CollisnFindFreeSpot(room, &p, 1, 0x01, 0), room);
    EXPECT_EQ(p.x, 33) << "free of 0x01 without the field";
    EXPECT_EQ(CollisnFindFreeSpotNear(room, &p, &centre, 1, 0x01, 0x04), room);
    EXPECT_EQ(p.x, 30) << "every way from x 31 on passes the 0x04 subtile";
    EXPECT_EQ(p.y, 30);
    // The field outlives the test's local objects, so it is unloaded here to keep it from
    // affecting later searches.
    FieldUnload();
}
} // namespace
