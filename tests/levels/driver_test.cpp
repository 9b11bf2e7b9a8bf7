// The driver's lookups on hand-made levels: start rooms, level references and freeing
// idle levels, and the fixed capacities.
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "levels/drlg/drlg_status.h"

using namespace level_fixture;

namespace
{
// Levels of a few scripted rooms are put through the start room search, reference counting, the
// freeing of idle levels and the capacity checks. The tests work on act_, a server act made in
// SetUp, and fill Hand().levels for a level before its first initialisation, when the generator
// reads the list. TearDown frees the act before closing the world whose tables and tile projects
// it uses.
class Driver : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(world_.open(&error)) << error;
        act_ = DungeonAllocAct(0, 3, 0, nullptr, 0, 0, 0, nullptr, nullptr);
        ASSERT_NE(act_, nullptr) << DungeonGetLastError();
    }
    void TearDown() override
    {
        // act_ is still null when SetUp stopped early, and gtest runs TearDown all the same.
        if (act_)
            DungeonFreeAct(act_);
        world_.close();
    }
    World world_;
    DungeonAct* act_ = nullptr;
};
} // namespace

TEST_F(Driver, TheStartRoomIsTheSpecialRoomThenALinkRoomThenTheMiddle)
{
    // Level 2 has no Position: its rooms decide.
    Hand().levels[2] = {{{0, 0, 8, 8}}, {{8, 0, 8, 8}, DRLG_ROOM_SPECIAL1}, {{16, 0, 8, 8}}};
    std::int32_t x = 0, y = 0;
    // The flagged room wins although another is listed before it. The position returned is its
    // middle in tiles: 8 + 8 / 2 = 12 and 0 + 8 / 2 = 4.
    DrlgRoomRecord* room = DrlgFindLevelStartRoom(act_->drlg, 2, 0, &x, &y);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->tileRect.x, 8);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 4);
    EXPECT_NE(room->publicRoom, nullptr) << "the start room is built";
    DrlgLevel* level = DrlgGetLevel(act_->drlg, 2);
    ASSERT_EQ(level->specialCount, 1u);
    // Special positions are kept in subtiles, five to a tile, so (12, 4) becomes (60, 20).
    EXPECT_EQ(level->specialX[0], 12 * 5);
    EXPECT_EQ(level->specialY[0], 4 * 5);

    // Without a special room, the middle of the level (less two tiles) decides.
    Hand().levels[3] = {{{0, 0, 8, 8}}, {{8, 0, 8, 8}}, {{16, 0, 8, 8}}};
    room = DrlgFindLevelStartRoom(act_->drlg, 3, 0, &x, &y);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->tileRect.x, 8); // (24 / 2 - 2, 8 / 2 - 2) = (10, 2)
    EXPECT_EQ(DungeonFindLevelStartRoom(act_, 3, 0, &x, &y), room->publicRoom);

    // Level 4 has no entry in Hand().levels; its generator succeeds without adding a room, and -1
    // in x tells the caller that no place was found.
    EXPECT_EQ(DrlgFindLevelStartRoom(act_->drlg, 4, 0, &x, &y), nullptr) << "a level without rooms";
    EXPECT_EQ(x, -1);
}

TEST_F(Driver, AReferencedLevelKeepsItsNeighboursAndAnIdleOneIsFreedAfterElevenChecks)
{
    Hand().levels[2] = {{{0, 0, 8, 8}}};
    Hand().levels[3] = {{{0, 20, 8, 8}}};
    DrlgLevel* two = DrlgGetLevel(act_->drlg, 2);
    ASSERT_TRUE(DrlgInitLevel(two));
    DrlgAddLevelRef(two, 1);
    // Level 2's neighbours are 1 and 3.
    EXPECT_EQ(two->refCount, 1);
    EXPECT_EQ(DrlgGetLevel(act_->drlg, 1)->refCount, 1);
    EXPECT_EQ(DrlgGetLevel(act_->drlg, 3)->refCount, 1);
    // Moving to level 3 (neighbours 2, 4 and 8) leaves the shared level 2 referenced.
    DrlgLevel* three = DrlgGetLevel(act_->drlg, 3);
    ASSERT_TRUE(DrlgInitLevel(three));
    // The move counts up level 3 and its neighbours and counts down level 2 and its own. Levels 2
    // and 3 are in both groups and end at 1 + 1 - 1 = 1, while level 1 is only in the old one and
    // drops to 0.
    DrlgMoveLevelRef(two->firstRoom, three->firstRoom);
    EXPECT_EQ(two->refCount, 1);
    EXPECT_EQ(three->refCount, 1);
    EXPECT_EQ(DrlgGetLevel(act_->drlg, 1)->refCount, 0);
    DrlgAddLevelRef(three, -1);
    DrlgAddLevelRef(three, -1);
    EXPECT_EQ(three->refCount, 0) << "never below 0";

    // Unreferenced, unbuilt level 2: ten countdown checks, then freed with its state kept.
    two->firstRoom->populatedOnce = 1;
    DrlgAddLevelRef(two, -1);
    // The level has to survive ten checks; the eleventh, after the loop, frees it.
    for (int i = 0; i < 10; ++i)
    {
        DrlgFreeInactiveLevels(act_->drlg);
        EXPECT_EQ(two->roomCount, 1u) << i;
    }
    DrlgFreeInactiveLevels(act_->drlg);
    EXPECT_EQ(two->roomCount, 0u);
    ASSERT_NE(two->savedRoomBits, nullptr);
    // The only room was marked as populated, so its bit is the lowest one and the word reads 1.
    EXPECT_EQ(two->savedRoomBits[0], 1u);
}

TEST_F(Driver, ALevelIsNotFreedWhileARoomOfItOrALinkedBackRoomIsActive)
{
    Hand().levels[2] = {{{0, 0, 8, 8}, DRLG_ROOM_LINK_FLAG0 << 1}};             // towards 3
    Hand().levels[3] = {{{8, 0, 8, 8}, DRLG_ROOM_LINK_FLAG0}, {{40, 0, 8, 8}}}; // back to 2
    DrlgLevel* two = DrlgGetLevel(act_->drlg, 2);
    DrlgLevel* three = DrlgGetLevel(act_->drlg, 3);
    ASSERT_TRUE(DrlgInitLevel(two));
    ASSERT_TRUE(DrlgInitLevel(three));
    // Only this room is built and neither level is given a reference, so the built room alone must
    // hold both levels through 30 checks, well past the eleven that free an idle one.
    DrlgRoomEnsureBuilt(RoomAt(three, 8, 0));
    for (int i = 0; i < 30; ++i)
        DrlgFreeInactiveLevels(act_->drlg);
    EXPECT_EQ(two->roomCount, 1u) << "level 3's border room is built";
    EXPECT_EQ(three->roomCount, 2u);
}

TEST_F(Driver, CapacitiesOfTheDesignAreRefusedNotPassed)
{
    // 31 rooms within six tiles of the first: more near rooms than a level may hold.
    std::vector<HandRoom> crowd;
    // The rooms fill columns 0 to 5 of rows 0 to 4, and the last one stands at (0, 5). A room
    // counts itself as near, so 31 rooms are one too many.
    for (int i = 0; i < 31; ++i)
        crowd.push_back({{i % 6, i / 6, 1, 1}});
    Hand().levels[2] = crowd;
    DrlgLevel* level = DrlgGetLevel(act_->drlg, 2);
    ASSERT_TRUE(DrlgInitLevel(level));
    EXPECT_FALSE(DrlgComputeNearRooms(act_->pool, level->firstRoom));
    EXPECT_STREQ(DrlgGetActError(act_->drlg), "level 2: a room has more than 30 near rooms");
    EXPECT_EQ(DrlgRoomEnsureBuilt(level->firstRoom), nullptr);

    // The refusal stays with the act, so the second capacity is tried on a new one, which TearDown
    // then frees.
    DungeonFreeAct(act_);
    act_ = DungeonAllocAct(0, 3, 0, nullptr, 0, 0, 0, nullptr, nullptr);
    std::vector<HandRoom> specials;
    for (int i = 0; i < 10; ++i)
        specials.push_back({{i * 10, 0, 8, 8}, DRLG_ROOM_SPECIAL2});
    Hand().levels[3] = specials;
    // Ten special rooms are refused while the level is being initialised, whereas the crowded
    // level above passed that step and failed only when near rooms were gathered.
    EXPECT_FALSE(DrlgInitLevel(DrlgGetLevel(act_->drlg, 3)));
    EXPECT_STREQ(DrlgGetActError(act_->drlg), "level 3: more than 9 special rooms");
}
