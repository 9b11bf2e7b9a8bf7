// Room tiles: the weighted choice by the room's seed, the fallback tile and a level
// refused without it, corners, flags from cell bits, warps with a lit look, wall units.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "level_fixture.h"
#include "levels/drlg/drlg_status.h"

using namespace level_fixture;

namespace
{
class Tiles : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(world_.open(&error)) << error;
    }
    void TearDown() override
    {
        if (act_)
            DungeonFreeAct(act_);
        world_.close();
    }
    DrlgLevel* make(std::int32_t levelId)
    {
        act_ = DungeonAllocAct(0, 5, 1, nullptr, 0, 0, 0, nullptr, nullptr);
        EXPECT_NE(act_, nullptr) << DungeonGetLastError();
        DrlgLevel* level = DrlgGetLevel(act_->drlg, levelId);
        // The sample data keeps some fixed level ids as placeholders without a generator.
        if (level->drlgType == 0)
            level->drlgType = DRLG_TYPE_PRESET;
        EXPECT_TRUE(DrlgInitLevel(level));
        return level;
    }
    World world_;
    DungeonAct* act_ = nullptr;
};

// A room seed low word whose next step gives r modulo 4.
std::uint32_t sSeedDrawing(std::uint32_t r)
{
    for (std::uint32_t low = 1;; ++low)
    {
        Seed s;
        SeedInitLow(&s, low);
        if ((SeedStep(&s) & 3) == r)
            return low;
    }
}

std::uint32_t gCornerValue;
// The merge table's row for a new orientation 5 and column for a found orientation 7.
constexpr std::uint32_t kMergeSevenThenFive = 1;
std::uint32_t sOneCorner(const DrlgRoomRecord*, std::int32_t x, std::int32_t y, std::uint32_t* o)
{
    *o = x == 1 && y == 1 ? 3 : 0;
    return x == 1 && y == 1 ? gCornerValue : CELL_FLOOR;
}
} // namespace

TEST_F(Tiles, TheChoiceIsWeightedByRarityFromTheRoomSeed)
{
    TileSpec a, b, c;
    a.main = b.main = c.main = 2;
    a.weight = 1, b.weight = 0, c.weight = 3;
    // Within one file the newest tile of a key comes first: list c, b, a reversed.
    world_.writeTiles("DATA\\GLOBAL\\Tiles\\Rare.dt1", {c, b, a});
    Hand().levels[2] = {{{0, 0, 4, 4}}};
    DrlgLevel* level = make(2);
    DrlgRoomRecord* room = level->firstRoom;
    ASSERT_NE(TileProjectsAddTileFile(room->tileProjects, "DATA\\GLOBAL\\Tiles\\Rare.dt1"), nullptr);
    const std::uint32_t key = CellValue(2, 0);
    // Rarities 1, 0, 3 (sum 4): r = 1 takes the third, r = 0 the first; the second never.
    SeedInitLow(&room->seed, sSeedDrawing(1));
    EXPECT_EQ(RoomTilesChooseTile(room, 0, key)->weight, 3u);
    SeedInitLow(&room->seed, sSeedDrawing(0));
    EXPECT_EQ(RoomTilesChooseTile(room, 0, key)->weight, 1u);
    for (std::uint32_t r = 0; r < 4; ++r)
    {
        SeedInitLow(&room->seed, sSeedDrawing(r));
        EXPECT_NE(RoomTilesChooseTile(room, 0, key)->weight, 0u) << r;
    }
}

TEST_F(Tiles, AMissingKeyFallsBackAndAMissingFallbackRefusesTheLevel)
{
    Hand().levels[2] = {{{0, 0, 4, 4}}};
    DrlgLevel* level = make(2);
    DrlgRoomRecord* room = level->firstRoom;
    ASSERT_NE(DrlgRoomEnsureBuilt(room), nullptr) << DrlgGetActError(act_->drlg);
    const TileRecord* fallback = RoomTilesChooseTile(room, 5, CellValue(40, 3));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->keyA, TILE_FALLBACK_ORIENTATION);
    EXPECT_STREQ(DrlgGetActError(act_->drlg), "");
    DungeonFreeAct(act_);
    act_ = nullptr;
    TileProjectsFreeAll();

    // Without the fallback tile the level that needs it is refused with its reason.
    TileSpec blank;
    blank.main = TILE_BLANK_MAIN;
    world_.writeTiles(DRLG_ROOM_TILE_FILES[0], {blank});
    Hand().cell = [](const DrlgRoomRecord*, std::int32_t, std::int32_t, std::uint32_t* o) -> std::uint32_t
    {
        *o = 0;
        return CELL_FLOOR | CellValue(40, 3);
    };
    level = make(2);
    EXPECT_EQ(DrlgRoomEnsureBuilt(level->firstRoom), nullptr);
    EXPECT_STREQ(DrlgGetActError(act_->drlg),
                 "level 2: no tile (0, 40, 3) and no fallback tile (10, 0, 0) in the room's tile files");
    EXPECT_EQ(act_->firstRoom, nullptr) << "no public room for a refused room";
}

TEST_F(Tiles, ARoomLaysFloorsAndWallsWithTheirPositions)
{
    Hand().levels[2] = {{{10, 20, 4, 3}}};
    DrlgLevel* level = make(2);
    DungeonRoom* pub = DrlgRoomEnsureBuilt(level->firstRoom);
    ASSERT_NE(pub, nullptr);
    std::uint32_t floors = 0, walls = 0, shadows = 0;
    const TileEntry* f = DungeonGetRoomTileList2(pub, &floors);
    const TileEntry* w = DungeonGetRoomTileList1(pub, &walls);
    DungeonGetRoomTileList3(pub, &shadows);
    EXPECT_EQ(floors, 12u);
    EXPECT_EQ(walls, 4u) << "the north row";
    EXPECT_EQ(shadows, 0u);
    // The first floor is the room's corner cell (10, 20).
    EXPECT_EQ(f[0].tileX, 0);
    EXPECT_EQ(f[0].screenX, (10 - 20 - 1) * 80);
    EXPECT_EQ(f[0].screenY, (10 + 20 + 1) * 40 + 40);
    EXPECT_EQ(f[0].drawValue16, 0xFFFF);
    EXPECT_EQ(f[0].flags & TILE_ENTRY_LAYER_MASK, 0x4000u) << "layer 0 + 1";
    EXPECT_EQ(w[0].orientation, 1u);
    EXPECT_EQ(DungeonGetRoomTileList2(nullptr, &floors), nullptr);
    EXPECT_EQ(floors, 0u);
}

TEST_F(Tiles, ACornerCellMakesTwoPiecesAndCellBitsBecomeFlags)
{
    const struct
    {
        std::uint32_t extra;   // cell bits beside a wall piece
        std::uint32_t flags;   // entry flags expected among the first piece's
        std::uint32_t without; // and not
    } cases[] = {
        {0, 0x4000, TILE_ENTRY_HIDDEN},
        {0x80, 0x1, 0},
        {0x10000000, 0x102, 0},
        {0x20000, 0x40, 0},
        {0x10000, 0x80, 0},
        {0x8, 0x4, 0},
        {0x4000000, 0x20C, 0},
        {0x20000000, 0x800, 0},
        {0x40000, 0x8000, 0x4000}, // layer 1: flags 0x8000
    };
    for (const auto& c : cases)
    {
        gCornerValue = CELL_WALL | c.extra;
        Hand().cell = sOneCorner;
        Hand().levels[2] = {{{0, 0, 3, 3}}};
        DrlgLevel* level = make(2);
        DungeonRoom* pub = DrlgRoomEnsureBuilt(level->firstRoom);
        ASSERT_NE(pub, nullptr);
        std::uint32_t walls = 0;
        const TileEntry* w = DungeonGetRoomTileList1(pub, &walls);
        ASSERT_EQ(walls, 2u) << std::hex << c.extra;
        // The second piece is taken first so that it follows the first.
        EXPECT_EQ(w[0].orientation, 4u);
        EXPECT_EQ(w[1].orientation, 3u);
        EXPECT_EQ(w[1].next, &w[0]);
        EXPECT_EQ(w[1].flags & c.flags, c.flags) << std::hex << c.extra;
        EXPECT_EQ(w[1].flags & c.without, 0u) << std::hex << c.extra;
        DungeonFreeAct(act_);
        act_ = nullptr;
    }
}

TEST_F(Tiles, AWarpCellMakesItsUnitAndALitLookThatTheClientSwitches)
{
    // Level 8's link 1 leads to level 9 by warp 3, whose rows are "l" and "r" with a lit look.
    std::vector<TileSpec> warps;
    for (std::uint32_t s = 0; s < 8; ++s)
    {
        TileSpec t;
        t.main = 20, t.sub = s;
        warps.push_back(t);
    }
    world_.writeTiles(DRLG_ROOM_TILE_FILES[2], warps);
    Hand().cell = [](const DrlgRoomRecord*, std::int32_t x, std::int32_t y, std::uint32_t* o) -> std::uint32_t
    {
        if (x == 2 && y == 2)
        {
            *o = 11;
            return CELL_SPECIAL | CellValue(1, 20); // warp slot 1, floor look 20
        }
        *o = 0;
        return CELL_FLOOR | CellValue(20, std::uint32_t(x % 4));
    };
    Hand().levels[8] = {{{0, 0, 5, 5}, DRLG_ROOM_LINK_FLAG0 << 1}};
    Hand().levels[9] = {{{100, 100, 5, 5}, DRLG_ROOM_LINK_FLAG0}};
    DrlgLevel* level = make(8);
    DrlgRoomRecord* room = level->firstRoom;
    DungeonRoom* pub = DrlgRoomEnsureBuilt(room);
    ASSERT_NE(pub, nullptr) << DrlgGetActError(act_->drlg);
    EXPECT_TRUE(room->flags & DRLG_ROOM_NO_POPULATION);
    ASSERT_NE(room->presetUnits, nullptr);
    EXPECT_EQ(room->presetUnits->unitType, 5);
    EXPECT_EQ(room->presetUnits->classId, 3);
    EXPECT_EQ(room->presetUnits->x, 2 * 5 + 0); // the "r" row's offsets are 0, -1
    EXPECT_EQ(room->presetUnits->y, 2 * 5 - 1);
    ASSERT_NE(room->warpLinks, nullptr);
    EXPECT_EQ(room->warpLinks->warp->szDirection[0], 'r') << "turned to the cell's side";
    int lit = 0, normal = 0;
    for (const TileEntry* e = room->warpLinks->lit; e; e = e->next)
    {
        ++lit;
        EXPECT_TRUE(e->flags & TILE_ENTRY_HIDDEN);
        EXPECT_GE(e->tile->keyC, 4u);
    }
    for (const TileEntry* e = room->warpLinks->normal; e; e = e->next)
    {
        ++normal;
        EXPECT_FALSE(e->flags & TILE_ENTRY_HIDDEN);
    }
    EXPECT_EQ(lit, 4);
    EXPECT_GT(normal, 0);
    DungeonShowWarpLitTiles(pub, 3);
    for (const TileEntry* e = room->warpLinks->lit; e; e = e->next)
        EXPECT_FALSE(e->flags & TILE_ENTRY_HIDDEN);
    for (const TileEntry* e = room->warpLinks->normal; e; e = e->next)
        EXPECT_TRUE(e->flags & TILE_ENTRY_HIDDEN);
    DungeonShowWarpNormalTiles(pub, 3);
    for (const TileEntry* e = room->warpLinks->lit; e; e = e->next)
        EXPECT_TRUE(e->flags & TILE_ENTRY_HIDDEN);
}

TEST_F(Tiles, WallUnitsOfTheRandomObjectsComeTwoTimesInThreeTheSameEachBuild)
{
    // Level 55 places object 92 beside (2, 4) walls of orientation 9 (row 19).
    Hand().cell = [](const DrlgRoomRecord*, std::int32_t, std::int32_t y, std::uint32_t* o) -> std::uint32_t
    {
        *o = y == 0 ? 9 : 0;
        return y == 0 ? CELL_WALL | CellValue(2, 4) : CELL_FLOOR;
    };
    std::vector<HandRoom> rooms;
    for (int i = 0; i < 30; ++i)
        rooms.push_back({{i * 40, 0, 30, 4}});
    Hand().levels[55] = rooms;
    auto count = [&]
    {
        DrlgLevel* level = make(55);
        std::vector<int> placed;
        for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
        {
            DrlgRoomEnsureBuilt(r);
            int n = 0;
            for (const PresetUnit* u = r->presetUnits; u; u = u->next)
                n += u->classId == 92;
            placed.push_back(n);
        }
        DungeonFreeAct(act_);
        act_ = nullptr;
        return placed;
    };
    const std::vector<int> first = count();
    int total = 0;
    for (int n : first)
        total += n;
    // 900 cells at a chance of 2 in 3.
    EXPECT_GT(total, 540);
    EXPECT_LT(total, 660);
    EXPECT_EQ(count(), first);
}

namespace
{
// Every entry of the two rooms at absolute column 4, as (room, y, orientation, flags, tile).
using EdgeEntry = std::tuple<std::int32_t, std::int32_t, std::uint32_t, std::uint32_t, const TileRecord*>;
std::vector<EdgeEntry> sColumnFour(const std::vector<DrlgRoomRecord*>& rooms)
{
    std::vector<EdgeEntry> out;
    for (const DrlgRoomRecord* room : rooms)
        for (int list = 0; list < ROOM_TILE_LISTS; ++list)
            for (std::uint32_t i = 0; i < room->roomTiles->used[list]; ++i)
            {
                const TileEntry& e = room->roomTiles->entries[list][i];
                if (room->tileRect.x + e.tileX == 4)
                    out.emplace_back(room->tileRect.x, room->tileRect.y + e.tileY, e.orientation, e.flags, e.tile);
            }
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

TEST_F(Tiles, ASharedEdgeIsLaidOnceByTheRoomItLiesInWhicheverIsBuiltFirst)
{
    // Two rooms side by side share column 4; each marks its cells there as a shared edge.
    Hand().layFarEdge = true;
    Hand().cell = [](const DrlgRoomRecord* room, std::int32_t x, std::int32_t, std::uint32_t* o) -> std::uint32_t
    {
        *o = 0;
        const std::int32_t column = room->tileRect.x + x;
        return CELL_FLOOR | (column == 4 ? CELL_SHARED_EDGE : 0);
    };
    Hand().levels[2] = {{{0, 0, 4, 4}}, {{4, 0, 4, 4}}};
    std::vector<EdgeEntry> first;
    for (bool westFirst : {true, false})
    {
        DrlgLevel* level = make(2);
        DrlgRoomRecord* west = RoomAt(level, 0, 0);
        DrlgRoomRecord* east = RoomAt(level, 4, 0);
        ASSERT_NE(DrlgRoomEnsureBuilt(westFirst ? west : east), nullptr);
        ASSERT_NE(DrlgRoomEnsureBuilt(westFirst ? east : west), nullptr);
        EXPECT_EQ(west->roomTiles->used[ROOM_TILES_FLOORS], 20u) << "the west room leaves its far column";
        EXPECT_EQ(east->roomTiles->used[ROOM_TILES_FLOORS], 25u)
            << "the east room lays column 4, far row included";
        const std::vector<EdgeEntry> column = sColumnFour({west, east});
        ASSERT_EQ(column.size(), 5u);
        for (const EdgeEntry& e : column)
        {
            EXPECT_EQ(std::get<0>(e), 4) << "laid by the room it lies in";
            EXPECT_TRUE(std::get<3>(e) & 0x2000) << "a shared-edge piece";
        }
        if (westFirst)
            first = column;
        else
            EXPECT_EQ(column, first) << "the same pieces in either build order";
        DungeonFreeAct(act_);
        act_ = nullptr;
    }
}

TEST_F(Tiles, WallsMergedOnASharedEdgeDoNotDependOnTheBuildOrder)
{
    // The west room brings walls of orientation 5 to column 4, the east room walls of
    // orientation 7: merged, they take the table's orientation, whichever room is built
    // first, and a room freed and built again gets the same pieces and collision.
    Hand().layFarEdge = true;
    Hand().cell = [](const DrlgRoomRecord* room, std::int32_t x, std::int32_t, std::uint32_t* o) -> std::uint32_t
    {
        const bool west = room->tileRect.x == 0;
        if (room->tileRect.x + x != 4)
            return *o = 0, CELL_FLOOR;
        *o = west ? 5 : 7;
        return CELL_WALL | CELL_SHARED_EDGE;
    };
    Hand().levels[2] = {{{0, 0, 4, 4}}, {{4, 0, 4, 4}}};
    std::vector<EdgeEntry> want;
    for (int order = 0; order < 3; ++order)
    {
        DrlgLevel* level = make(2);
        DrlgRoomRecord* west = RoomAt(level, 0, 0);
        DrlgRoomRecord* east = RoomAt(level, 4, 0);
        DrlgRoomRecord* first = order == 1 ? east : west;
        ASSERT_NE(DrlgRoomEnsureBuilt(first), nullptr);
        ASSERT_NE(DrlgRoomEnsureBuilt(first == west ? east : west), nullptr) << DrlgGetActError(act_->drlg);
        if (order == 2)
        {
            // The room the column lies in goes and comes back after its neighbour.
            RoomTilesFreeRoom(east, 0);
            ASSERT_NE(DrlgRoomEnsureBuilt(east), nullptr);
        }
        const std::vector<EdgeEntry> column = sColumnFour({west, east});
        ASSERT_EQ(column.size(), 5u) << order;
        // In list order the east room (added last, so first in the list) lays orientation 7
        // and the west room's 5 merges into it.
        for (const EdgeEntry& e : column)
            EXPECT_EQ(std::get<2>(e), std::uint32_t(kMergeSevenThenFive)) << order;
        if (order == 0)
            want = column;
        else
            EXPECT_EQ(column, want) << order;
        DungeonFreeAct(act_);
        act_ = nullptr;
    }
}

TEST_F(Tiles, BlankCellsGetHiddenBlankFloorsOfSubIndexOneInLevelSeventyFour)
{
    Hand().fillBlank = true;
    Hand().cell = [](const DrlgRoomRecord*, std::int32_t x, std::int32_t, std::uint32_t* o) -> std::uint32_t
    {
        *o = 0;
        return x == 0 ? CELL_FLOOR : 0;
    };
    for (const std::int32_t levelId : {2, 74})
    {
        Hand().levels[levelId] = {{{0, 0, 3, 2}}};
        DrlgLevel* level = make(levelId);
        DrlgRoomRecord* room = level->firstRoom;
        ASSERT_NE(DrlgRoomEnsureBuilt(room), nullptr) << DrlgGetActError(act_->drlg);
        ASSERT_EQ(room->roomTiles->used[ROOM_TILES_FLOORS], 6u) << levelId;
        int blanks = 0;
        for (std::uint32_t i = 0; i < 6; ++i)
        {
            const TileEntry& e = room->roomTiles->entries[ROOM_TILES_FLOORS][i];
            if (e.tileX == 0)
                continue;
            ++blanks;
            EXPECT_EQ(e.tile->keyB, TILE_BLANK_MAIN);
            EXPECT_EQ(e.tile->keyC, levelId == 74 ? 1u : 0u);
            EXPECT_TRUE(e.flags & TILE_ENTRY_HIDDEN);
        }
        EXPECT_EQ(blanks, 4);
        DungeonFreeAct(act_);
        act_ = nullptr;
    }
}

TEST_F(Tiles, AStraightWallMergedIntoACornerLeavesOneCornerShowing)
{
    // Column 4 is shared: the east room lays its piece there, the west room's merges in. Where
    // the merge makes a corner out of a straight wall, the straight piece is retired hidden
    // and the cell shows one corner and its second piece, in any build order and through the
    // former merge too.
    Hand().layFarEdge = true;
    static std::uint32_t westO, eastO;
    Hand().cell = [](const DrlgRoomRecord* room, std::int32_t x, std::int32_t, std::uint32_t* o) -> std::uint32_t
    {
        if (room->tileRect.x + x != 4)
            return *o = 0, CELL_FLOOR;
        *o = room->tileRect.x == 0 ? westO : eastO;
        return CELL_WALL | CELL_SHARED_EDGE;
    };
    const struct
    {
        std::uint32_t west, east;
        std::vector<std::uint32_t> shown; // orientations of the cell's visible pieces, sorted
        int hidden;
    } cases[] = {
        {1, 2, {3, 4}, 1}, // straight into straight: a corner
        {3, 1, {3, 4}, 1}, // a corner into a straight
        {1, 3, {3, 4}, 0}, // a straight into a corner: the corner stays
        {2, 1, {1}, 0},    // the table keeps the straight wall
    };
    for (const auto& c : cases)
        for (int order = 0; order < 3; ++order)
        {
            SCOPED_TRACE(std::to_string(c.west) + " into " + std::to_string(c.east) + " order " +
                         std::to_string(order));
            westO = c.west, eastO = c.east;
            RoomTilesSetMergeByBuildOrder(order == 2);
            Hand().levels[2] = {{{0, 0, 4, 4}}, {{4, 0, 4, 4}}};
            DrlgLevel* level = make(2);
            DrlgRoomRecord* west = RoomAt(level, 0, 0);
            DrlgRoomRecord* east = RoomAt(level, 4, 0);
            ASSERT_NE(DrlgRoomEnsureBuilt(order == 1 ? west : east), nullptr);
            ASSERT_NE(DrlgRoomEnsureBuilt(order == 1 ? east : west), nullptr) << DrlgGetActError(act_->drlg);
            std::vector<std::uint32_t> shown;
            int hidden = 0;
            for (const EdgeEntry& e : sColumnFour({west, east}))
                if (std::get<1>(e) == 1)
                {
                    if (std::get<3>(e) & TILE_ENTRY_HIDDEN)
                        ++hidden;
                    else
                        shown.push_back(std::get<2>(e));
                }
            std::sort(shown.begin(), shown.end());
            EXPECT_EQ(shown, c.shown);
            EXPECT_EQ(hidden, c.hidden);
            RoomTilesSetMergeByBuildOrder(false);
            DungeonFreeAct(act_);
            act_ = nullptr;
        }
}
