// Generator rooms, near rooms, public rooms and the room status machine on hand-made
// levels: a row of 8 x 8 rooms whose neighbours touch, so only direct neighbours are near.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "level_fixture.h"
#include "levels/drlg/drlg_status.h"

using namespace level_fixture;

namespace
{
// Nine rooms put index 4 in the middle with four rooms on either side, so one reference there can
// show each status from 0 to 4 on both sides.
constexpr int kRow = 9;

// Each test runs in a fixed order: SetUp opens the world and lays the default row as level 2, the
// test may replace entries of Hand().levels, and then make() allocates the act and generates the
// level. Changes to the hand-made rooms have to come before make(), since DrlgInitLevel builds the
// rooms from them.
class Rooms : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(world_.open(&error)) << error;
        std::vector<HandRoom> row;
        for (int i = 0; i < kRow; ++i)
            row.push_back({{i * 8, 0, 8, 8}});
        Hand().levels[2] = row;
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp fails, so act_ may still be null here. The act goes before
        // the world it was made in is closed.
        if (act_)
            DungeonFreeAct(act_);
        world_.close();
    }
    // The fixture keeps one act, so call this once per test: a second call would overwrite act_
    // and TearDown would free only the later one. The checks are EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    DrlgLevel* make(std::uint32_t isClient, std::int32_t levelId = 2)
    {
        act_ = DungeonAllocAct(0, 5, isClient, nullptr, 0, 0, 0, nullptr, nullptr);
        EXPECT_NE(act_, nullptr) << DungeonGetLastError();
        DrlgLevel* level = DrlgGetLevel(act_->drlg, levelId);
        EXPECT_TRUE(DrlgInitLevel(level));
        return level;
    }
    DrlgRoomRecord* room(DrlgLevel* level, int i) { return RoomAt(level, i * 8, 0); }
    std::vector<int> statuses(DrlgLevel* level)
    {
        std::vector<int> out;
        for (int i = 0; i < kRow; ++i)
            out.push_back(room(level, i)->status);
        return out;
    }
    World world_;
    DungeonAct* act_ = nullptr;
};

// Walks the list of the whole act, so rooms built in a linked level would count too.
int sPublicCount(const DungeonAct* act)
{
    int n = 0;
    for (const DungeonRoom* r = act->firstRoom; r; r = r->next)
        ++n;
    return n;
}
} // namespace

TEST_F(Rooms, NearRoomsAreThoseLessThanSixTilesApart)
{
    Hand().levels[3] = {{{0, 0, 8, 8}}, {{13, 0, 8, 8}}, {{8, 14, 8, 8}}, {{30, 30, 4, 4}}};
    DrlgLevel* level = make(1, 3);
    DrlgRoomRecord* a = RoomAt(level, 0, 0);
    ASSERT_TRUE(DrlgComputeNearRooms(act_->pool, a));
    // (13, 0) is 5 tiles away: near; (8, 14) is 6 below: not; the room is its own near room.
    ASSERT_EQ(a->nearCount, 2u);
    EXPECT_EQ(a->nearRooms[0], a) << "top-left first";
    EXPECT_EQ(a->nearRooms[1], RoomAt(level, 13, 0));
    // This room is at least 8 tiles from the others on one axis or the other, and its count is
    // still 1 rather than 0 because a room lists itself.
    DrlgRoomRecord* lone = RoomAt(level, 30, 30);
    ASSERT_TRUE(DrlgComputeNearRooms(act_->pool, lone));
    ASSERT_EQ(lone->nearCount, 1u);
    EXPECT_EQ(lone->nearRooms[0], lone);
}

TEST_F(Rooms, ARoomBorderingATownIsNotPopulated)
{
    // Level 2's link 0 is the town (level 1); the town's link 0 is level 2.
    Hand().levels[1] = {{{0, 0, 8, 8}, DRLG_ROOM_LINK_FLAG0}};
    // The border room touches the town room, which ends at x 8. The second room starts 24 tiles
    // past the border room's end at 16, so it stays out of the near list and remains an ordinary
    // room of the level.
    Hand().levels[2] = {{{8, 0, 8, 8}, DRLG_ROOM_LINK_FLAG0}, {{40, 0, 8, 8}}};
    DrlgLevel* level = make(0);
    DrlgRoomRecord* border = RoomAt(level, 8, 0);
    ASSERT_TRUE(DrlgComputeNearRooms(act_->pool, border));
    EXPECT_EQ(border->nearCount, 2u);
    EXPECT_TRUE(border->flags & DRLG_ROOM_NO_POPULATION);
    EXPECT_EQ(DrlgRoomGetPopulateLevelId(border), 0);
    DrlgRoomRecord* town = DrlgGetLevel(act_->drlg, 1)->firstRoom;
    ASSERT_TRUE(DrlgComputeNearRooms(act_->pool, town));
    EXPECT_FALSE(town->flags & DRLG_ROOM_NO_POPULATION) << "a town room is never excluded for its town";
    // Level 2 has two rooms, but the expected count is 1: the room that borders the town is left
    // out.
    EXPECT_EQ(DrlgCountLevelRooms(act_->drlg, 2), 1);
}

TEST_F(Rooms, AWarpGivesExactlyOneNearRoomAcrossAtAnyDistanceAndAWarpLink)
{
    // Level 8's link 1 is level 9 by warp 3; level 9's link 0 is level 8.
    Hand().levels[8] = {{{0, 0, 8, 8}, DRLG_ROOM_LINK_FLAG0 << 1}};
    // Link n of a room is the flag DRLG_ROOM_LINK_FLAG0 << n. Both rooms here carry the link back
    // to level 8, which gives the search two candidates to choose from.
    Hand().levels[9] = {{{500, 500, 8, 8}, DRLG_ROOM_LINK_FLAG0}, {{508, 500, 8, 8}, DRLG_ROOM_LINK_FLAG0}};
    DrlgLevel* level = make(0, 8);
    DrlgRoomRecord* from = level->firstRoom;
    ASSERT_TRUE(DrlgComputeNearRooms(act_->pool, from));
    // The two are the room itself and a single room of level 9, although both rooms there are
    // linked and lie some 500 tiles away.
    ASSERT_EQ(from->nearCount, 2u);
    DrlgLevel* below = DrlgGetLevel(act_->drlg, 9);
    EXPECT_EQ(below->roomCount, 2u) << "the linked level is generated";
    ASSERT_NE(from->warpLinks, nullptr);
    EXPECT_EQ(from->warpLinks->next, nullptr);
    EXPECT_EQ(from->warpLinks->target->level, below);
    EXPECT_EQ(from->warpLinks->warp->nId, 3);
    EXPECT_EQ(DrlgRoomGetWarpLevelId(from, 3), 9);
}

TEST_F(Rooms, AWarpRoomWithTwoLinksLeadsEachWarpToItsOwnLevelAndBack)
{
    // One room of level 9 holds both of its warps: 2 up to level 8 and 3 down to level 10.
    // Level 8's warp 3 and level 10's warp 2 lead to it; each way back is the link whose
    // target is the room asking, not the room's first link.
    Hand().levels[8] = {{{0, 0, 8, 8}, DRLG_ROOM_LINK_FLAG0 << 1}};
    Hand().levels[9] = {{{500, 500, 8, 8}, DRLG_ROOM_LINK_FLAG0 | DRLG_ROOM_LINK_FLAG0 << 1}};
    Hand().levels[10] = {{{900, 900, 8, 8}, DRLG_ROOM_LINK_FLAG0}};
    DrlgLevel* middle = make(0, 9);
    DrlgRoomRecord* both = middle->firstRoom;
    ASSERT_TRUE(DrlgComputeNearRooms(act_->pool, both));
    DrlgRoomRecord* up = DrlgGetLevel(act_->drlg, 8)->firstRoom;
    DrlgRoomRecord* down = DrlgGetLevel(act_->drlg, 10)->firstRoom;
    ASSERT_TRUE(up && down);
    // The cases below also start from the two outer rooms, so their near rooms are computed as
    // well as those of the middle room.
    ASSERT_TRUE(DrlgComputeNearRooms(act_->pool, up));
    ASSERT_TRUE(DrlgComputeNearRooms(act_->pool, down));
    ASSERT_NE(both->warpLinks, nullptr);
    ASSERT_NE(both->warpLinks->next, nullptr) << "two links";

    // One trip: leaving `from` by `warp` arrives in `to`, which lies in `level`, and `back` is the
    // warp in `to` that returns to `from`.
    struct Case
    {
        DrlgRoomRecord* from;
        std::int32_t warp;
        DrlgRoomRecord* to;
        std::int32_t back, level;
    };
    // The last two rows both arrive in the middle room but expect different ways back, 2 for the
    // upper room and 3 for the lower one. Taking the middle room's first link for both would fail
    // one of them.
    const Case cases[] = {{both, 2, up, 3, 8}, {both, 3, down, 2, 10}, {up, 3, both, 2, 9}, {down, 2, both, 3, 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(DrlgRoomGetLevelId(c.from)) + " by warp " + std::to_string(c.warp));
        // Starts at a value that no case expects, so a call that leaves it unset fails the check.
        std::int32_t back = DRLG_NO_WARP;
        const LvlWarpRecord* record = nullptr;
        DungeonRoom* dest = DrlgGetWarpDestination(c.from, c.warp, &back, &record);
        ASSERT_NE(dest, nullptr);
        EXPECT_EQ(dest->drlgRoom, c.to);
        EXPECT_EQ(back, c.back);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->nId, c.back);
        EXPECT_EQ(DrlgRoomGetWarpLevelId(c.from, c.warp), c.level);
        ASSERT_NE(DrlgRoomGetWarpRecord(c.from, c.warp), nullptr);
        EXPECT_EQ(DrlgRoomGetWarpRecord(c.from, c.warp)->nId, c.warp);
    }
    std::int32_t back = 0;
    EXPECT_EQ(DrlgGetWarpDestination(both, 7, &back, nullptr), nullptr) << "no link of that id";
}

TEST_F(Rooms, ALevelZeroReferenceSpreadsInRings)
{
    DrlgLevel* level = make(0);
    // A room d places from the referenced one gets status min(d, 4): room 4 gets 0, room 2 gets 2
    // and room 0 gets 4.
    DrlgRoomAddStatusRef(room(level, 4), 0);
    EXPECT_EQ(statuses(level), (std::vector<int>{4, 3, 2, 1, 0, 1, 2, 3, 4}));
    // Rings 0 and 1 are built with public rooms; 2 and 3 only have their tile files.
    EXPECT_EQ(sPublicCount(act_), 3);
    for (int i : {3, 4, 5})
        EXPECT_NE(room(level, i)->publicRoom, nullptr) << i;
    EXPECT_TRUE(room(level, 2)->flags & DRLG_ROOM_FILES_LOADED);
    EXPECT_FALSE(room(level, 2)->flags & DRLG_ROOM_TILES_BUILT);
    EXPECT_TRUE(room(level, 1)->flags & DRLG_ROOM_FILES_LOADED);
    // Room 0 is four rings out, and status 4 is what a room has without references, so nothing is
    // loaded for it.
    EXPECT_FALSE(room(level, 0)->flags & DRLG_ROOM_FILES_LOADED);

    // Releasing takes back exactly what the addition spread.
    DrlgRoomReleaseStatusRef(room(level, 4), 0);
    EXPECT_EQ(statuses(level), std::vector<int>(kRow, 4));
    // The counters are checked as well as the statuses, because a count that went below zero need
    // not show in the status.
    for (int i = 0; i < kRow; ++i)
        for (int l = 0; l < DRLG_STATUS_LEVELS; ++l)
            EXPECT_EQ(room(level, i)->statusRefs[l], 0) << i << " " << l;
    EXPECT_EQ(sPublicCount(act_), 3) << "the server keeps its rooms until the idle check";
    // Releasing what is not held changes nothing.
    DrlgRoomReleaseStatusRef(room(level, 4), 1);
    EXPECT_EQ(statuses(level), std::vector<int>(kRow, 4));
}

TEST_F(Rooms, MovingAPlayerKeepsTheSharedNeighbourhood)
{
    DrlgLevel* level = make(0);
    DrlgRoomAddStatusRef(room(level, 4), 0);
    std::vector<DungeonRoom*> before;
    for (int i : {3, 4, 5})
        before.push_back(room(level, i)->publicRoom);
    // Seen from room 5, room 3 falls from status 1 to 2, room 4 from 0 to 1, and room 6 rises to
    // 1. The pointers saved above show that the three rooms already built are kept, not made
    // again, so the total grows from 3 to 4 by room 6 alone.
    DrlgMoveRoomRef(room(level, 4), room(level, 5));
    EXPECT_EQ(statuses(level), (std::vector<int>{4, 4, 3, 2, 1, 0, 1, 2, 3}));
    EXPECT_EQ(room(level, 3)->publicRoom, before[0]);
    EXPECT_EQ(room(level, 4)->publicRoom, before[1]);
    EXPECT_EQ(room(level, 5)->publicRoom, before[2]);
    EXPECT_EQ(sPublicCount(act_), 4);
    // A room whose level-0 count falls while it keeps level-1 references becomes 1.
    EXPECT_EQ(room(level, 4)->statusRefs[0], 0);
    EXPECT_EQ(room(level, 4)->status, 1);
}

TEST_F(Rooms, TheClientFreesARoomThatFallsToFour)
{
    DrlgLevel* level = make(1);
    // A reference at level 1 starts the rings one step lower: a room d places away gets min(1 + d,
    // 4), so room 3 gets 2 and room 2 gets 3.
    DrlgRoomAddStatusRef(room(level, 4), 1);
    EXPECT_EQ(statuses(level), (std::vector<int>{4, 4, 3, 2, 1, 2, 3, 4, 4}));
    EXPECT_NE(room(level, 4)->publicRoom, nullptr);
    EXPECT_TRUE(DungeonTestRoomFlag4(room(level, 4)->publicRoom));
    DrlgRoomReleaseStatusRef(room(level, 4), 1);
    // Unlike the server, which keeps its public rooms after a release, the client drops the public
    // room and its tiles within the release call.
    EXPECT_EQ(room(level, 4)->publicRoom, nullptr);
    EXPECT_EQ(room(level, 4)->roomTiles, nullptr);
    EXPECT_EQ(sPublicCount(act_), 0);
}

TEST_F(Rooms, PublicRoomsKeepTheirNearListsAsNeighboursComeAndGo)
{
    DrlgLevel* level = make(0);
    DrlgRoomEnsureBuilt(room(level, 3));
    DungeonRoom* three = room(level, 3)->publicRoom;
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->nearCount, 1u) << "alone, itself";
    DrlgRoomEnsureBuilt(room(level, 5));
    DungeonRoom* five = room(level, 5)->publicRoom;
    // Rooms 3 and 5 are 8 tiles apart, so neither is in the other's list. Building room 4 between
    // them last has to add it to both existing lists, taking each from 1 to 2, while its own list
    // holds all three.
    DrlgRoomEnsureBuilt(room(level, 4));
    DungeonRoom* four = room(level, 4)->publicRoom;
    EXPECT_EQ(four->nearCount, 3u);
    EXPECT_EQ(three->nearCount, 2u);
    EXPECT_EQ(five->nearCount, 2u);
    EXPECT_NE(std::find(three->nearRooms, three->nearRooms + 2, four), three->nearRooms + 2);
    EXPECT_TRUE(act_->roomsAdded);

    DungeonRoomCoords coords;
    DungeonGetRoomCoords(four, &coords);
    // A tile is 5 subtiles wide: room 4 starts at tile 32, which is subtile 160, and its 8 tiles
    // span 40 subtiles.
    EXPECT_EQ(coords.subtileX, 160);
    EXPECT_EQ(coords.subtileWidth, 40);
    EXPECT_EQ(coords.tileX, 32);
    EXPECT_EQ(DungeonFindRoomInAct(act_, 165, 39), four);
    // The search takes subtiles, and the far edge is exclusive: the room covers y 0 to 39, so 40
    // is already outside.
    EXPECT_EQ(DungeonFindRoomInAct(act_, 165, 40), nullptr);

    DungeonRemoveRoom(act_, four);
    EXPECT_EQ(room(level, 4)->publicRoom, nullptr);
    EXPECT_EQ(three->nearCount, 1u);
    EXPECT_EQ(five->nearCount, 1u);
    EXPECT_EQ(sPublicCount(act_), 2);
}

TEST_F(Rooms, ClientsStaySortedAndGrowByFour)
{
    DrlgLevel* level = make(0);
    DungeonRoom* pub = DrlgRoomEnsureBuilt(room(level, 0));
    ASSERT_NE(pub, nullptr);
    GameClient* clients[6];
    alignas(8) static char storage[6][8];
    const int order[6] = {3, 0, 5, 1, 4, 2};
    for (int i = 0; i < 6; ++i)
        clients[i] = reinterpret_cast<GameClient*>(storage[order[i]]);
    for (int i = 0; i < 4; ++i)
        DungeonAddRoomClient(pub, clients[i]);
    EXPECT_EQ(pub->clientCapacity, 4u);
    DungeonAddRoomClient(pub, clients[4]);
    EXPECT_EQ(pub->clientCapacity, 8u);
    // clients[1] has the lowest address, so this removes the front entry of the sorted array. The
    // next addition brings the count back to 5, within the capacity of 8.
    DungeonRemoveRoomClient(pub, clients[1]);
    DungeonAddRoomClient(pub, clients[5]);
    ASSERT_EQ(pub->clientCount, 5u);
    EXPECT_TRUE(std::is_sorted(pub->clients, pub->clients + 5, std::less<GameClient*>()));
    // A room with clients stays at 0; once the last one has left, each call returns one more,
    // starting from 1.
    EXPECT_EQ(DungeonAdvanceRoomCounter(pub), 0u);
    // Each removal changes the array and the count, so the first entry is read again every time.
    while (pub->clientCount)
        DungeonRemoveRoomClient(pub, pub->clients[0]);
    for (std::uint32_t i = 1; i <= DUNGEON_IDLE_CHECKS_TO_FREE; ++i)
        EXPECT_EQ(DungeonAdvanceRoomCounter(pub), i);
}

TEST_F(Rooms, ATownRoomWaitsWhileAnotherTownRoomIsNear)
{
    std::vector<HandRoom> town;
    for (int i = 0; i < 4; ++i)
        town.push_back({{i * 8, 0, 8, 8}});
    Hand().levels[1] = town;
    DrlgLevel* level = make(0, 1);
    // The four town rooms get statuses 1, 2, 3 and 4. The room at x 16 has status 3, yet it has to
    // wait for the room of status 1 at the other end.
    DrlgRoomAddStatusRef(RoomAt(level, 0, 0), 1);
    DrlgRoomRecord* far = RoomAt(level, 16, 0);
    EXPECT_EQ(far->status, 3);
    EXPECT_FALSE(DrlgRoomMayFree(far)) << "the town has a room of status 1";
    EXPECT_FALSE(DrlgRoomMayFree(RoomAt(level, 0, 0)));
    DrlgRoomReleaseStatusRef(RoomAt(level, 0, 0), 1);
    EXPECT_TRUE(DrlgRoomMayFree(far));
    // With 0 as its second argument this call pins the room, which then may not be freed even
    // though no reference is left in the town.
    DrlgRoomSetPinned(far, 0);
    EXPECT_FALSE(DrlgRoomMayFree(far));
}

TEST_F(Rooms, TheBackgroundBuilderBuildsOneStatusTwoRoomAtATime)
{
    DrlgLevel* level = make(1);
    DrlgRoomAddStatusRef(room(level, 4), 1);
    ASSERT_EQ(room(level, 3)->status, 2);
    ASSERT_EQ(room(level, 5)->status, 2);
    act_->drlg->roomsBuiltSinceCheck = 0;
    // With a countdown of 1 the very next update is due to build.
    act_->drlg->prebuildCountdown = 1;
    DrlgActUpdate(act_->drlg);
    // Either neighbour may be built first, so the test counts them instead of naming one.
    const int built = (room(level, 3)->publicRoom != nullptr) + (room(level, 5)->publicRoom != nullptr);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(act_->drlg->prebuildCountdown, DRLG_PREBUILD_CLIENT);
    // The countdown has just restarted, so a full run of DRLG_PREBUILD_CLIENT updates is needed
    // before the second room is built.
    for (int i = 0; i < DRLG_PREBUILD_CLIENT; ++i)
        DrlgActUpdate(act_->drlg);
    EXPECT_NE(room(level, 3)->publicRoom, nullptr);
    EXPECT_NE(room(level, 5)->publicRoom, nullptr);
}
