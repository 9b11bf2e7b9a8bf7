// Room regions and animated tiles on hand-made rooms.
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "levels/drlg/drlg_status.h"

using namespace level_fixture;

namespace
{
// Tests set up Hand() and any tile files first, then call make(), then build rooms with
// DrlgRoomEnsureBuilt. SetUp leaves a floor in each cell with orientation 0, so a test replaces
// the cell callback only when it needs walls or other tiles.
class Regions : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(world_.open(&error)) << error;
        Hand().fullRegions = true;
        Hand().cell = [](const DrlgRoomRecord*, std::int32_t, std::int32_t, std::uint32_t* o) -> std::uint32_t
        {
            *o = 0;
            return CELL_FLOOR;
        };
    }
    void TearDown() override
    {
        // The act goes before the world is closed. It is still null when a test ends before its
        // first make().
        if (act_)
            DungeonFreeAct(act_);
        world_.close();
    }
    DrlgLevel* make(std::int32_t levelId)
    {
        // Created on the first call and reused after that, so levels made by one test share an act
        // and can be compared with each other.
        if (!act_)
            act_ = DungeonAllocAct(0, 5, 1, nullptr, 0, 0, 0, nullptr, nullptr);
        DrlgLevel* level = DrlgGetLevel(act_->drlg, levelId);
        // EXPECT rather than ASSERT, since the fatal gtest macros need a function returning void.
        EXPECT_TRUE(DrlgInitLevel(level));
        return level;
    }
    World world_;
    DungeonAct* act_ = nullptr;
};

// A wall of orientation 1 (class 0) down column 2: a fill coming east stops at it; the
// wall itself starts the region east of it.
std::uint32_t sSplitByWall(const DrlgRoomRecord*, std::int32_t x, std::int32_t, std::uint32_t* o)
{
    *o = x == 2 ? 1 : 0;
    // x counts from the room's own left edge: in the room at tile 40 the wall stands at tile 42.
    return x == 2 ? CELL_WALL : CELL_FLOOR;
}
} // namespace

TEST_F(Regions, ARoomWithoutWallsIsOneRegionOverItsSharedEdges)
{
    Hand().levels[2] = {{{4, 6, 5, 3}}};
    DrlgLevel* level = make(2);
    DrlgRoomRecord* room = level->firstRoom;
    ASSERT_NE(DrlgRoomEnsureBuilt(room), nullptr);
    const RegionRect* r = DrlgRoomRegions(room);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->next, nullptr);
    EXPECT_EQ(r->x1, 4);
    EXPECT_EQ(r->y1, 6);
    EXPECT_EQ(r->x2, 4 + 6) << "one more column: the far edge";
    EXPECT_EQ(r->y2, 6 + 4);
    // The clipped edges leave out the shared column and row: 4 + 5 = 9 against 10 for x2.
    EXPECT_EQ(r->clippedX2, 4 + 5);
    EXPECT_EQ(r->clippedY2, 6 + 3);
    // The count runs one above the number of regions: 2 for a single region here, 3 for the two of
    // a split room.
    EXPECT_EQ(room->regions->regionCount, 2u);
    // Five subtiles make a tile, so (23, 30) lies in tile (4, 6), the room's first. A subtile
    // outside the room gives -1.
    EXPECT_EQ(DrlgRegionIdAtSubtile(room, 4 * 5 + 3, 6 * 5), std::int32_t(r->id));
    EXPECT_EQ(DrlgRegionIdAtSubtile(room, 0, 0), -1);
}

TEST_F(Regions, AWallSplitsARoomAndIdsSkipOneBetweenRooms)
{
    Hand().cell = sSplitByWall;
    Hand().layFarEdge = true; // else the fill walks round the wall's end on the far row
    Hand().levels[2] = {{{0, 0, 5, 3}}, {{40, 0, 5, 3}}};
    DrlgLevel* level = make(2);
    // Ids follow the order of building, not position, so the room at 40 must be built before the
    // one at 0 for the numbers below to hold.
    DrlgRoomRecord* a = RoomAt(level, 40, 0); // built first
    DrlgRoomRecord* b = RoomAt(level, 0, 0);
    ASSERT_NE(DrlgRoomEnsureBuilt(a), nullptr);
    ASSERT_NE(DrlgRoomEnsureBuilt(b), nullptr);
    const std::int32_t left = DrlgRegionIdAtSubtile(a, 40 * 5, 5), right = DrlgRegionIdAtSubtile(a, 44 * 5, 5);
    EXPECT_NE(left, right) << "the wall passes nothing across";
    EXPECT_EQ(left, 2) << "the level counter starts at 1; ids are counter + 1, ...";
    EXPECT_EQ(a->regions->regionCount, 3u);
    EXPECT_EQ(DrlgRegionIdAtSubtile(a, 42 * 5, 5), right);
    // The next room's ids start two higher than the last id of the one before.
    std::int32_t lastOfA = 0;
    for (const RegionRect* r = DrlgRoomRegions(a); r; r = r->next)
        lastOfA = std::max(lastOfA, std::int32_t(r->id));
    // The first room takes ids 2 and 3, so this one starts at 5 and 4 stays unused.
    EXPECT_EQ(DrlgRegionIdAtSubtile(b, 0, 5), lastOfA + 2);
}

TEST_F(Regions, NeighboursOfOneLevelShareIdsAcrossTheirBorder)
{
    Hand().levels[2] = {{{0, 0, 4, 4}}, {{4, 0, 4, 4}}};
    Hand().levels[3] = {{{8, 0, 4, 4}}};
    DrlgLevel* two = make(2);
    DrlgLevel* three = make(3);
    DrlgRoomRecord* a = RoomAt(two, 0, 0);
    DrlgRoomRecord* b = RoomAt(two, 4, 0);
    DrlgRoomRecord* c = three->firstRoom;
    ASSERT_NE(DrlgRoomEnsureBuilt(a), nullptr);
    ASSERT_NE(DrlgRoomEnsureBuilt(b), nullptr);
    ASSERT_NE(DrlgRoomEnsureBuilt(c), nullptr);
    // The border is at subtile 20: x = 5 is tile 1 of the first room, x = 25 is tile 5, in the
    // second.
    EXPECT_EQ(DrlgRegionIdAtSubtile(a, 5, 5), DrlgRegionIdAtSubtile(b, 25, 5));
    EXPECT_NE(DrlgRegionIdAtSubtile(c, 45, 5), 0);
    // Level 3's room is not near level 2's rooms (no links), and keeps its own count.
    EXPECT_EQ(DrlgRegionIdAtSubtile(c, 45, 5), 2);
}

TEST_F(Regions, AnimatedTilesReserveTheirFramesAndAdvanceAtTheirSpeed)
{
    std::vector<TileSpec> frames;
    for (std::uint32_t k = 0; k < 3; ++k)
    {
        TileSpec t;
        // Weight is the frame number; k = 0, 1, 2 writes frames 2, 1, 0, so the reader has to sort
        // them.
        t.main = 5, t.weight = 2 - k, t.flags = TILE_FLAG_ANIMATED; // any order in the file
        frames.push_back(t);
    }
    world_.writeTiles(DRLG_ACT_TILE_FILES[0],
                      [&]
                      {
        // The default floors stay in the file because the other eight cells still use them.
        std::vector<TileSpec> all = DefaultFloorTiles();
        all.insert(all.end(), frames.begin(), frames.end());
        return all;
    }());
    Hand().fullRegions = false;
    Hand().cell = [](const DrlgRoomRecord*, std::int32_t x, std::int32_t y, std::uint32_t* o) -> std::uint32_t
    {
        *o = 0;
        return CELL_FLOOR | (x == 1 && y == 1 ? CellValue(5, 0) : 0);
    };
    Hand().levels[2] = {{{0, 0, 3, 3}}};
    DrlgLevel* level = make(2);
    DrlgRoomRecord* room = level->firstRoom;
    ASSERT_NE(DrlgRoomEnsureBuilt(room), nullptr) << DrlgGetActError(act_->drlg);
    EXPECT_TRUE(room->flags & DRLG_ROOM_ANIMATED);
    // Nine cells take one floor each, and the three-frame tile at (1, 1) needs two entries more.
    EXPECT_EQ(room->roomTiles->count[ROOM_TILES_FLOORS], 9u + 2) << "two extra frames reserved";
    EXPECT_EQ(room->roomTiles->used[ROOM_TILES_FLOORS], 11u);
    const AnimRecord* anim = room->roomTiles->animations;
    ASSERT_NE(anim, nullptr);
    ASSERT_EQ(anim->frameCount, 3u);
    for (std::uint32_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(anim->frames[k]->tile->weight, k);
        // Only frame 0 shows at the start; the others are laid but hidden.
        EXPECT_EQ((anim->frames[k]->flags & TILE_ENTRY_HIDDEN) != 0, k != 0) << k;
    }
    // Five steps bring the position to 400, 80 a step, where frame 1 has taken over from frame 0.
    for (int i = 0; i < 5; ++i)
        DungeonAnimateRoomTiles(room->publicRoom);
    EXPECT_EQ(anim->position, 400u);
    EXPECT_FALSE(anim->frames[1]->flags & TILE_ENTRY_HIDDEN);
    EXPECT_TRUE(anim->frames[0]->flags & TILE_ENTRY_HIDDEN);
    DungeonSyncRoomAnimations(act_, nullptr, room->publicRoom);
    EXPECT_EQ(anim->position, 0u);
}

TEST_F(Regions, AnAnimationWithAMissingFrameRefusesTheRoom)
{
    TileSpec f0, f2;
    f0.main = f2.main = 5;
    // Frames 0 and 2 exist without 1, a gap in the sequence.
    f0.weight = 0, f2.weight = 2;
    f0.flags = f2.flags = TILE_FLAG_ANIMATED;
    std::vector<TileSpec> all = DefaultFloorTiles();
    all.push_back(f0);
    all.push_back(f2);
    world_.writeTiles(DRLG_ACT_TILE_FILES[0], all);
    Hand().fullRegions = false;
    Hand().cell = [](const DrlgRoomRecord*, std::int32_t, std::int32_t, std::uint32_t* o) -> std::uint32_t
    {
        *o = 0;
        return CELL_FLOOR | CellValue(5, 0);
    };
    Hand().levels[2] = {{{0, 0, 2, 2}}};
    DrlgLevel* level = make(2);
    // The level itself initialises; the gap is found only when the room is built, which returns
    // null and leaves the reason on the act.
    EXPECT_EQ(DrlgRoomEnsureBuilt(level->firstRoom), nullptr);
    EXPECT_STREQ(DrlgGetActError(act_->drlg), "level 2: animated tile (0, 5, 0) has no frame 1");
}
