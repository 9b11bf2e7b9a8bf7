/*
 * Checks how collision bits are written to and read from the subtile maps of dungeon rooms.
 * TestRooms builds rooms side by side, each test stamps bits through one room, and the bits are
 * then read back through the same or a neighbouring room. Tiles, rectangles, patterns and unit
 * footprints all end in the same 16-bit masks, so a test that reuses a map must clear or account
 * for what earlier steps left. Coordinates are world subtiles, and a position in no room reads as
 * COLLISN_OUTSIDE.
 */
#include <gtest/gtest.h>

#include "model/collision_map.h"
#include "room_fixture.h"

namespace
{
TEST(CollisionMap, MapCopiesRoomCoordsAndStartsEmpty)
{
    TestRooms rooms;
    DungeonRoom* room = rooms.add(10, 20, 10, 10);
    CollisionMap* map = AsTest(room)->map;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->subX, 10);
    EXPECT_EQ(map->subW, 10);
    // A tile is five subtiles wide, so subtile 10 is tile 2.
    EXPECT_EQ(map->tileX, 2);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(map->masks[i], 0);
    EXPECT_EQ(CollisnGetMaskAt(room, 19, 29, 0xFFFF), 0);
    // The room spans x 10 to 19, so 20 is the first subtile outside. The value 0x27 has no bit in
    // common with 0x1000, which shows that the mask is not applied there.
    EXPECT_EQ(CollisnGetMaskAt(room, 20, 29, 0x1000), COLLISN_OUTSIDE) << "outside reads 0x27 whatever the mask";
}

TEST(CollisionMap, TileGraphicsRunBottomRowFirstAndWholeTileBits)
{
    TestRooms rooms;
    DungeonRoom* room = rooms.add(0, 0, 10, 10);
    CollisionMap* map = AsTest(room)->map;
    std::uint8_t flags[25] = {};
    flags[0] = 0x01;
    CollisnAddTileGraphic(map, flags, 0, 0);
    // Flag i lands at x = i % 5, y = 4 - i / 5 within its tile, so flag 0 is the bottom-left
    // subtile (0, 4).
    EXPECT_EQ(CollisnGetMaskAt(room, 0, 4, 0xFFFF), 0x01);
    EXPECT_EQ(CollisnGetMaskAt(room, 0, 0, 0xFFFF), 0);

    std::uint8_t none[25] = {};
    // Tile (1, 1) covers subtiles 5 to 9 both ways. Its graphic has no flags, so the 0x11 read
    // below comes from the 0x42 alone.
    const CollisnTileEntry entry{1, 1, 0x42, none};
    CollisnAddRoomTiles(map, room, &entry, 1);
    for (int y = 5; y < 10; ++y)
        for (int x = 5; x < 10; ++x)
            EXPECT_EQ(CollisnGetMaskAt(room, x, y, 0xFFFF), 0x11);
    const CollisnTileEntry outside{2, 0, 0x40, none};
    CollisnAddRoomTiles(map, room, &outside, 1); // origin x 10 is past the map: skipped
    EXPECT_EQ(CollisnGetMaskAt(room, 9, 0, 0xFFFF), 0);

    // Replacing a graphic takes its flags out and puts the new ones in; whole-tile bits stay.
    std::uint8_t wall[25];
    std::fill(std::begin(wall), std::end(wall), 0x04);
    const CollisnTileEntry walled{1, 1, 0x42, wall};
    CollisnAddRoomTiles(map, room, &walled, 1);
    EXPECT_EQ(CollisnGetMaskAt(room, 7, 7, 0xFFFF), 0x15);
    std::uint8_t fresh[25] = {};
    fresh[24] = 0x08; // top-right
    // The old flags are taken from walled, which still points at wall: 0x15 without 0x04 is 0x11.
    // Entry 24 falls on x 5 + 4 and y 5 + 0, where 0x11 with 0x08 gives 0x19.
    CollisnReplaceTileCollision(room, &walled, fresh);
    EXPECT_EQ(CollisnGetMaskAt(room, 7, 7, 0xFFFF), 0x11);
    EXPECT_EQ(CollisnGetMaskAt(room, 9, 5, 0xFFFF), 0x19);
}

TEST(CollisionMap, RectanglesSplitAcrossNearRooms)
{
    TestRooms rooms;
    DungeonRoom* a = rooms.add(0, 0, 10, 10);
    rooms.add(10, 0, 10, 10);
    rooms.add(0, 10, 10, 10);
    // (10, 10) lies in no room.
    CollisnSetMaskRect(a, {8, 8, 11, 11}, 0x40);
    int set = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (CollisnGetMaskAt(a, x, y, 0x40) == 0x40)
                ++set;
    EXPECT_EQ(set, 16 - 4) << "the corner block outside every room stays unset";
    EXPECT_EQ(CollisnTestRect(a, {8, 8, 9, 9}, 0x01), 0);
    EXPECT_EQ(CollisnTestRect(a, {8, 8, 10, 10}, 0x01), 1) << "a corner in no room blocks";
    EXPECT_EQ(CollisnGetMaskRect(a, {8, 8, 10, 9}, 0x40), 0x40);
    EXPECT_EQ(CollisnGetMaskRect(a, {30, 30, 31, 31}, 0x40), COLLISN_OUTSIDE);
    CollisnClearMaskRect(a, {0, 0, 19, 19}, 0xFFFF);
    EXPECT_EQ(CollisnGetMaskRect(a, {0, 0, 19, 9}, 0xFFFF), 0);

    // This call takes a centre and a size: the rectangle starts at the centre less half the size,
    // so x runs from 10 - 2 for 4 subtiles and y from 5 - 1 for 2.
    CollisnSetMaskInRect(a, 10, 10 - 5, 4, 2, 0x10); // x 8..11, y 4..5
    for (int y = 3; y <= 6; ++y)
        for (int x = 7; x <= 12; ++x)
            EXPECT_EQ(CollisnGetMaskAt(a, x, y, 0x10), (x >= 8 && x <= 11 && y >= 4 && y <= 5) ? 0x10 : 0)
                << x << "," << y;
    // A width of 0 covers nothing, so the bits set above remain.
    CollisnClearMaskInRect(a, 10, 5, 0, 2, 0x10);
    EXPECT_EQ(CollisnGetMaskAt(a, 8, 4, 0x10), 0x10);
}

TEST(CollisionMap, PatternsStampCentreBits)
{
    TestRooms rooms;
    DungeonRoom* room = rooms.add(0, 0, 20, 20);
    // Pattern 2 puts the given mask on a 3 x 3 square and adds 0x1000 on five of its subtiles.
    // Clearing with the same pattern must take out both.
    CollisnSetMaskForPattern(room, 5, 5, 2, 0x80);
    int nine = 0, cross = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            nine += CollisnGetMaskAt(room, x, y, 0x80) != 0;
            cross += CollisnGetMaskAt(room, x, y, 0x1000) != 0;
        }
    EXPECT_EQ(nine, 9);
    EXPECT_EQ(cross, 5);
    CollisnClearMaskForPattern(room, 5, 5, 2, 0x80);
    EXPECT_EQ(CollisnGetMaskRect(room, {0, 0, 19, 19}, 0xFFFF), 0);
    CollisnSetMaskForPattern(room, 5, 5, 2, 0);
    EXPECT_EQ(CollisnGetMaskRect(room, {0, 0, 19, 19}, 0xFFFF), 0) << "mask 0 stamps nothing";
    CollisnSetMaskForPattern(room, 5, 5, 3, 0x100);
    EXPECT_EQ(CollisnGetMaskAt(room, 5, 5, 0xFFFF), 0x2100);
    EXPECT_EQ(CollisnGetMaskAt(room, 4, 5, 0xFFFF), 0x0100);
    // For a pattern the map does not know, the read returns the whole mask asked for and the test
    // reports blocked even for mask 0. Size 4 is treated alike.
    EXPECT_EQ(CollisnGetMaskForPattern(room, 5, 5, 6, 0xFFFF), 0xFFFF);
    EXPECT_EQ(CollisnTestPattern(room, 10, 10, 6, 0), 1);
    EXPECT_EQ(CollisnGetMaskForSize(room, 5, 5, 4, 0xFFFF), 0xFFFF);
    // Cross tests at the level edge read the missing neighbour as 0x27.
    EXPECT_EQ(CollisnTestCross(room, 0, 10, 0x01), 1);
    EXPECT_EQ(CollisnTestCross(room, 1, 10, 0x01), 0);
}

TEST(CollisionMap, NarrowRoomCrossIsBlocked)
{
    TestRooms rooms;
    DungeonRoom* thin = rooms.add(0, 0, 1, 10);
    // A cross needs neighbours on both sides, which a room one subtile wide lacks, so the read
    // answers with the full mask.
    EXPECT_EQ(CollisnGetMaskCross(thin, 0, 5, 0x1234), 0x1234);
    EXPECT_EQ(CollisnTestCross(thin, 0, 5, 0), 1);
}

TEST(CollisionMap, FootprintMovesTestTheRightBits)
{
    TestRooms rooms;
    DungeonRoom* room = rooms.add(0, 0, 20, 20);
    CollisnSetMaskAt(room, 6, 5, 0x1000);
    // Size moves only stop on 0x05; the other unit's centre bit merely shows in the read.
    CollisnSetMaskForSize(room, 5, 5, 1, 0x40);
    // The result is what was read at the target, not a verdict: 0x1000 comes back although the
    // move went through.
    EXPECT_EQ(CollisnTryMoveSizeFootprint(room, 5, 5, 6, 5, 1, 0x40, 0x3C01), 0x1000);
    EXPECT_EQ(CollisnGetMaskAt(room, 6, 5, 0x40), 0x40);
    EXPECT_EQ(CollisnGetMaskAt(room, 5, 5, 0x40), 0);
    CollisnSetMaskAt(room, 7, 5, 0x04);
    EXPECT_EQ(CollisnTryMoveSizeFootprint(room, 6, 5, 7, 5, 1, 0x40, 0x3C05), 0x04);
    EXPECT_EQ(CollisnGetMaskAt(room, 6, 5, 0x40), 0x40) << "blocked: stamped back at the old subtile";

    CollisnClearMaskRect(room, {0, 0, 19, 19}, 0xFFFF);
    CollisnSetMaskAt(room, 12, 5, 0x1000);
    CollisnSetMaskForPattern(room, 10, 5, 1, 0x80);
    // The cross at 11 reaches x 12, where the other centre bit 0x1000 is part of the tested
    // 0x3C01.
    EXPECT_NE(CollisnTryMovePatternFootprint(room, 10, 5, 11, 5, 1, 0x80, 0x3C01), 0);
    EXPECT_EQ(CollisnGetMaskAt(room, 10, 5, 0x1080), 0x1080) << "refused: footprint stays";
    // The cross at (10, 6) covers (10, 5), where the unit's own 0x1000 stands. A result of 0
    // requires its own footprint to be lifted before the test.
    EXPECT_EQ(CollisnTryMovePatternFootprint(room, 10, 5, 10, 6, 1, 0x80, 0x3C01), 0);
    EXPECT_EQ(CollisnGetMaskAt(room, 10, 6, 0x1080), 0x1080);
    EXPECT_EQ(CollisnGetMaskAt(room, 10, 5, 0x1000), 0);
}

TEST(CollisionMap, FootprintFollowsAUnitBetweenRooms)
{
    TestRooms rooms;
    DungeonRoom* a = rooms.add(0, 0, 10, 10);
    DungeonRoom* b = rooms.add(10, 0, 10, 10);
    CollisnSetMaskForPattern(a, 9, 5, 2, 0x80);
    EXPECT_EQ(CollisnGetMaskAt(b, 10, 5, 0x1080), 0x1080) << "a square at the border reaches the next room";
    CollisnMovePatternFootprint(a, 9, 5, b, 12, 5, 2, 0x80);
    EXPECT_EQ(CollisnGetMaskRect(a, {0, 0, 9, 9}, 0xFFFF), 0);
    EXPECT_EQ(CollisnGetMaskRect(b, {11, 4, 13, 6}, 0x80), 0x80);
    CollisnMovePatternFootprint(nullptr, 12, 5, a, 5, 5, 2, 0x80);
    EXPECT_EQ(CollisnGetMaskAt(a, 5, 5, 0x80), 0) << "no old room: nothing moves";
}
} // namespace
