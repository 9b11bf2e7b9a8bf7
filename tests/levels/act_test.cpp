// Acts and the level driver: seeds from the game seed, the town level generated with the
// act, level ids by act, refusals of missing tiles, and the same act from the same seed.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "level_fixture.h"
#include "levels/drlg/drlg_status.h"

using namespace level_fixture;

namespace
{
class Acts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(world_.open(&error)) << error;
    }
    // gtest calls this even when the assertion in SetUp failed; close then leaves the generators
    // and tables alone, as tablesLoaded_ is still false.
    void TearDown() override { world_.close(); }
    World world_;
};

// Everything a generated act holds that later units read, in one string.
std::string sFingerprint(DungeonAct* act)
{
    std::string out;
    // The longest line, a tile's seven numbers, stays under 90 characters, so snprintf cuts
    // nothing off.
    char line[256];
    for (const DrlgLevel* level = act->drlg->levels; level; level = level->next)
    {
        std::snprintf(line, sizeof line, "L%d %08x:%08x %u\n", level->levelId, level->seed.low, level->seed.high,
                      level->roomCount);
        out += line;
        for (const DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
        {
            std::snprintf(line, sizeof line, " R%d,%d %08x %u\n", room->tileRect.x, room->tileRect.y,
                          room->tileSeed, room->status);
            out += line;
            // An unbuilt room has no tile lists; testing roomTiles in the outer condition keeps
            // the inner loop from reading through null.
            for (int list = 0; room->roomTiles && list < ROOM_TILE_LISTS; ++list)
                for (std::uint32_t i = 0; i < room->roomTiles->used[list]; ++i)
                {
                    const TileEntry& e = room->roomTiles->entries[list][i];
                    // The tile's address could differ from run to run, so its weight is printed in
                    // its place, 0 for no tile. The fixture's first three floors weigh 4, 2 and 1,
                    // so the number tells them apart.
                    std::snprintf(line, sizeof line, "  %d %d %d %d %08x %u %u\n", e.tileX, e.tileY, e.screenX,
                                  e.screenY, e.flags, e.orientation, e.tile ? e.tile->weight : 0);
                    out += line;
                }
        }
    }
    return out;
}
} // namespace

TEST_F(Acts, ActAndLevelSeedsFollowTheSeedVectors)
{
    // The ground layer's vectors: from low 1, the steps give 0x6AC6935F, 791599131, 671516612.
    DungeonAct* act0 = DungeonAllocAct(0, 1, 0, nullptr, 0, 0, 1, nullptr, nullptr);
    ASSERT_NE(act0, nullptr) << DungeonGetLastError();
    EXPECT_EQ(act0->drlg->actSeed, 0x6AC6935Fu);
    EXPECT_EQ(act0->drlg->randomLevelId1, 0u);
    EXPECT_EQ(act0->drlg->actBit, 0u);
    DrlgLevel* level = DrlgGetLevel(act0->drlg, 2);
    // A level's seed is the act's seed plus the level id: 0x6AC6935F + 2 = 0x6AC69361.
    EXPECT_EQ(level->seed.low, 0x6AC6935Fu + 2);
    EXPECT_EQ(level->seed.high, SEED_START_HIGH);
    DungeonFreeAct(act0);

    // Act index 1 draws two different random levels: 791599131 % 7 = 1, 671516612 % 7 = 4.
    DungeonAct* act1 = DungeonAllocAct(1, 1, 0, nullptr, 0, 0, 40, nullptr, nullptr);
    ASSERT_NE(act1, nullptr) << DungeonGetLastError();
    // The ids start at 66, so the remainders 1 and 4 give 67 and 70. The act's seed took the first
    // step from low 1; these draws are the second and third.
    EXPECT_EQ(act1->drlg->randomLevelId1, 67u);
    EXPECT_EQ(act1->drlg->randomLevelId2, 70u);
    EXPECT_EQ(DungeonGetActRandomLevelId(act1), 67u);
    DungeonFreeAct(act1);

    // Act index 2 takes one extra step and keeps its low bit.
    DungeonAct* act2 = DungeonAllocAct(2, 1, 0, nullptr, 0, 0, 75, nullptr, nullptr);
    ASSERT_NE(act2, nullptr) << DungeonGetLastError();
    // 791599131 is odd, so the bit is 1 here, while act index 0 above left it at 0.
    EXPECT_EQ(act2->drlg->actBit, 791599131u & 1);
    // The jungle layout then draws on from the act's seed.
    EXPECT_NE(act2->drlg->seed.low, 791599131u);
    // The default floor is found by its keys, not by its place in the file: this is the fixture's
    // floor with main 29 and sub 12.
    EXPECT_EQ(act2->actTile.tile->keyB, 29u);
    EXPECT_EQ(act2->actTile.tile->keyC, 12u);
    DungeonFreeAct(act2);
}

TEST_F(Acts, ActIndexOneAlwaysDrawsTwoDifferentRandomLevels)
{
    // With seven ids to choose from, two independent draws would agree about once in seven times,
    // so 200 seeds would bring some 28 clashes if nothing kept the ids apart.
    for (std::uint32_t seed = 0; seed < 200; ++seed)
    {
        DungeonAct* act = DungeonAllocAct(1, seed, 1, nullptr, 0, 0, 0, nullptr, nullptr);
        ASSERT_NE(act, nullptr);
        const std::uint32_t a = act->drlg->randomLevelId1, b = act->drlg->randomLevelId2;
        EXPECT_NE(a, b) << seed;
        EXPECT_GE(a, 66u);
        EXPECT_LE(a, 72u);
        EXPECT_GE(b, 66u);
        EXPECT_LE(b, 72u);
        DungeonFreeAct(act);
    }
}

TEST_F(Acts, TheTownLevelIsGeneratedWithTheServerAct)
{
    Hand().levels[1] = {{{0, 0, 8, 8}}, {{8, 0, 8, 8}}};
    DungeonAct* act = DungeonAllocAct(0, 7, 0, nullptr, 0, 0, DungeonGetTownLevelId(0), nullptr, nullptr);
    ASSERT_NE(act, nullptr) << DungeonGetLastError();
    EXPECT_EQ(DungeonGetActStartLevel(act), 1u);
    DrlgLevel* town = DrlgGetLevel(act->drlg, 1);
    EXPECT_EQ(town->roomCount, 2u);
    // The hand generator replaces only how rooms are made and never sets the type, so the two
    // scripted rooms sit in a level that is still a preset one.
    EXPECT_EQ(town->drlgType, DRLG_TYPE_PRESET);
    EXPECT_EQ(act->actTile.tile->keyA, 0u);
    EXPECT_EQ(act->actTile.tile->keyB, 0u);
    EXPECT_EQ(act->actTile.tile->keyC, 0u);
    // Generated, not built: no public room until a status asks for one.
    EXPECT_EQ(DungeonGetFirstRoom(act), nullptr);
    DungeonFreeAct(act);

    // The client's act generates nothing at once.
    Hand().generated = 0;
    // The third argument, 1, makes this the client's act. The counter had to be zeroed first,
    // because the server's act above already ran the generator.
    DungeonAct* client = DungeonAllocAct(0, 7, 1, nullptr, 0, 0, 1, nullptr, nullptr);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(DungeonGetActStartLevel(client), 0u);
    EXPECT_EQ(Hand().generated, 0);
    EXPECT_EQ(DrlgGetLevel(client->drlg, 1)->flags & DRLG_LEVEL_CLIENT, DRLG_LEVEL_CLIENT);
    DungeonFreeAct(client);
}

TEST_F(Acts, OneSeedGivesOneActByteForByte)
{
    // The town's east room borders level 2 (its link 0), whose room links back (its link 0 is 1).
    Hand().levels[1] = {{{0, 0, 8, 8}}, {{8, 0, 8, 8}, DRLG_ROOM_LINK_FLAG0}, {{0, 8, 16, 8}}};
    Hand().levels[2] = {{{16, 0, 8, 16}, DRLG_ROOM_LINK_FLAG0}};
    auto build = [](std::uint32_t seed)
    {
        DungeonAct* act = DungeonAllocAct(0, seed, 0, nullptr, 0, 0, 1, nullptr, nullptr);
        EXPECT_NE(act, nullptr);
        // Allocation leaves the rooms unbuilt, so this reference is what brings tiles into the
        // print. The room's east edge at x = 16 touches level 2, which is why that level comes
        // along.
        DrlgRoomAddStatusRef(RoomAt(DrlgGetLevel(act->drlg, 1), 8, 0), 0);
        std::string print = sFingerprint(act);
        DungeonFreeAct(act);
        return print;
    };
    const std::string first = build(1234);
    EXPECT_NE(first.find("L2"), std::string::npos) << "the neighbour level is generated for near rooms";
    EXPECT_EQ(build(1234), first);
    // Another seed must change the print; otherwise the equality above would also hold for a print
    // that ignores the seed.
    EXPECT_NE(build(1235), first);
}

TEST_F(Acts, AFreedLevelComesBackWithItsRoomsAndPopulatedBits)
{
    Hand().levels[2] = {{{0, 0, 8, 8}}, {{8, 0, 8, 8}}, {{16, 0, 8, 8}}};
    DungeonAct* act = DungeonAllocAct(0, 99, 1, nullptr, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(act, nullptr);
    DrlgLevel* level = DrlgGetLevel(act->drlg, 2);
    ASSERT_TRUE(DrlgInitLevel(level));
    // The seeds are copied out as values, since the room records go when the level is freed.
    std::vector<std::uint32_t> seeds;
    for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
        seeds.push_back(r->tileSeed);
    RoomAt(level, 8, 0)->populatedOnce = 1;
    // The last argument, 1, keeps the level's state, which the checks on populatedOnce below
    // depend on.
    DrlgFreeLevelData(act->pool, level, 1);
    EXPECT_EQ(level->roomCount, 0u);
    ASSERT_TRUE(DrlgInitLevel(level));
    std::vector<std::uint32_t> again;
    for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
        again.push_back(r->tileSeed);
    // Equal seeds mean the second generation started where the first did, not from a seed the
    // first had already moved on.
    EXPECT_EQ(again, seeds);
    // The rooms are looked up again by position because the old records are gone. Marking only the
    // middle room shows that a bit returns to its own room and not to the first one.
    EXPECT_EQ(RoomAt(level, 8, 0)->populatedOnce, 1u);
    EXPECT_EQ(RoomAt(level, 0, 0)->populatedOnce, 0u);
    DungeonFreeAct(act);
}

// A level freed while idle and made again lays every room as before, built in another
// order: the merged edges its rooms shared go with the rooms that were freed.
TEST_F(Acts, AFreedLevelBuiltAgainInAnotherOrderLaysTheSameTiles)
{
    Hand().levels[2] = {{{0, 0, 8, 8}}, {{8, 0, 8, 8}}, {{16, 0, 8, 8}}, {{0, 8, 8, 8}}};
    DungeonAct* act = DungeonAllocAct(0, 99, 1, nullptr, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(act, nullptr);
    DrlgLevel* level = DrlgGetLevel(act->drlg, 2);
    ASSERT_TRUE(DrlgInitLevel(level));
    for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
        ASSERT_NE(DrlgRoomEnsureBuilt(r), nullptr) << act->drlg->error;
    const std::string first = sFingerprint(act);
    // Only tile lines begin with two spaces; room lines have one and level lines none. Without
    // tiles the comparison at the end would prove little.
    ASSERT_NE(first.find("\n  "), std::string::npos) << "no tiles laid";
    DrlgFreeLevelData(act->pool, level, 1);
    ASSERT_TRUE(DrlgInitLevel(level));
    std::vector<DrlgRoomRecord*> rooms;
    // Inserting at the front reverses the level's list, so the room built last the first time is
    // now built first.
    for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
        rooms.insert(rooms.begin(), r);
    for (DrlgRoomRecord* r : rooms)
        ASSERT_NE(DrlgRoomEnsureBuilt(r), nullptr) << act->drlg->error;
    // The print follows the level's own list and not the order of building, so a difference here
    // comes from the rooms' contents.
    EXPECT_EQ(sFingerprint(act), first);
    DungeonFreeAct(act);
}

TEST_F(Acts, AMissingDefaultTileRefusesTheAct)
{
    // The file stays readable but holds no floor with keys 0, 0, 0, so the refusal comes from the
    // search for the tile and not from loading.
    world_.writeTiles(DRLG_ACT_TILE_FILES[0], {BlankTiles()});
    EXPECT_EQ(DungeonAllocAct(0, 1, 0, nullptr, 0, 0, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(std::string(DungeonGetLastError()),
              "act 0: no default floor tile (0, 0, 0) in DATA\\GLOBAL\\Tiles\\Act1\\Town\\Floor.dt1");
}

TEST_F(Acts, AMissingOrDamagedTownTileFileRefusesTheAct)
{
    // The path must match the folder spelling the fixture wrote: removing a file that does not
    // exist reports no error, and the act would then load.
    std::filesystem::remove(std::filesystem::path(world_.root()) / "DATA/GLOBAL/Tiles/Act2/Town/Ground.dt1");
    EXPECT_EQ(DungeonAllocAct(1, 1, 0, nullptr, 0, 0, 40, nullptr, nullptr), nullptr);
    EXPECT_NE(std::string(DungeonGetLastError()).find("cannot be read"), std::string::npos)
        << DungeonGetLastError();

    // Four bytes cannot hold a header. This act index has its own floor file, so the file removed
    // above plays no part.
    world_.writeBytes(DRLG_ACT_TILE_FILES[2], {7, 0, 0, 0});
    EXPECT_EQ(DungeonAllocAct(2, 1, 0, nullptr, 0, 0, 75, nullptr, nullptr), nullptr);
    EXPECT_NE(std::string(DungeonGetLastError()).find("shorter than a tile file header"), std::string::npos);
}

// The server's and the client's acts are made on two threads: each reads its own refusal,
// whatever the other thread made meanwhile.
TEST_F(Acts, EachThreadReadsTheReasonOfItsOwnRefusal)
{
    std::filesystem::remove(std::filesystem::path(world_.root()) / "DATA/GLOBAL/Tiles/Act2/Town/Ground.dt1");
    EXPECT_EQ(DungeonAllocAct(1, 1, 0, nullptr, 0, 0, 40, nullptr, nullptr), nullptr);
    // The text is copied, so that the later comparison does not depend on the returned pointer
    // still showing the same words.
    const std::string mine = DungeonGetLastError();
    ASSERT_NE(mine.find("cannot be read"), std::string::npos) << mine;
    std::string other;
    // Joining at once makes the threads take turns: `other` and the shared fixture state are not
    // touched by both together, and only the ownership of the reason is tested.
    std::thread(
        [&]
        {
        if (DungeonAct* act = DungeonAllocAct(0, 1, 1, nullptr, 0, 0, 0, nullptr, nullptr))
            DungeonFreeAct(act);
        other = DungeonGetLastError();
    }).join();
    // The new thread had no refusal, so it reads an empty text; a reason shared between threads
    // would show up here or in the next check.
    EXPECT_EQ(other, "");
    EXPECT_EQ(std::string(DungeonGetLastError()), mine);
}

TEST_F(Acts, LevelIdsBelongToActs)
{
    // The pairs sit on both sides of each border, such as 39 and 40 or 74 and 75. Ids outside the
    // range, 1024 and -1, fall back to act 0.
    const struct
    {
        std::int32_t levelId, act;
    } cases[] = {{0, 0},   {39, 0},  {40, 1},  {74, 1},   {75, 2},   {102, 2},
                 {103, 3}, {108, 3}, {109, 4}, {1023, 4}, {1024, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DrlgGetActFromLevelId(c.levelId), c.act) << c.levelId;
    for (int a = 0; a < DRLG_ACTS; ++a)
        EXPECT_TRUE(DungeonIsTownLevel(DungeonGetTownLevelId(a)));
    // Level 2 belongs to act 0 as well, so being in an act does not make a level its town.
    EXPECT_FALSE(DungeonIsTownLevel(2));
}

TEST_F(Acts, LevelLinksComeFromTheTableUntilTheActOverridesThem)
{
    DungeonAct* act = DungeonAllocAct(0, 1, 1, nullptr, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(act, nullptr);
    std::int32_t vis[DRLG_LINK_DIRECTIONS];
    DrlgGetLevelLinks(act->drlg, 8, vis);
    EXPECT_EQ(vis[0], 3);
    EXPECT_EQ(vis[1], 9);
    // This record is the act's own: what is written to it below is what the last DrlgGetLevelLinks
    // call reads back.
    LevelLinkRecord* record = DrlgGetLevelLinkRecord(act->drlg, 8);
    DrlgSetLevelLink(record, 9, 7, -1); // an existing vis id only changes its warp
    EXPECT_EQ(record->vis[1], 9);
    EXPECT_EQ(record->warp[1], 7);
    // Entries 0 and 1 hold 3 and 9, so 20 lands in entry 2.
    DrlgSetLevelLink(record, 20, 5, -1); // else the first free entry
    EXPECT_EQ(record->vis[2], 20);
    EXPECT_EQ(record->warp[2], 5);
    DrlgGetLevelLinks(act->drlg, 8, vis);
    EXPECT_EQ(vis[2], 20);
    DungeonFreeAct(act);
}
