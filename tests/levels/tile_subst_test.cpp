// Tile substitution inside a room over hand-made maps, and on a level grid over the sample
// substitution rows.
#include <gtest/gtest.h>

#include <string>

#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_room.h"
#include "levels/tiles/tile_subst.h"
#include "preset_writer.h"

namespace
{
// A room of 10 x 10 tiles with its own grids, plain floor everywhere.
struct FakeRoom
{
    DrlgRoomRecord room{};
    DrlgGrid floor{}, wall{}, orient{};
    TileSubstRoomContext context{};
    FakeRoom()
    {
        room.tileRect = {0, 0, 10, 10};
        SeedInitLow(&room.seed, 12345);
        DrlgGridAlloc(0, &floor, 11, 11);
        DrlgGridAlloc(0, &wall, 11, 11);
        DrlgGridAlloc(0, &orient, 11, 11);
        DrlgGridApplyAll(&floor, 0x2, DRLG_OP_SET);
        context.room = &room;
        context.floor = &floor;
        context.walls[0] = &wall;
        context.orientations[0] = &orient;
        context.wallCount = 1;
    }
    ~FakeRoom()
    {
        while (PresetUnit* u = room.presetUnits)
            room.presetUnits = u->next, PresetFreeUnit(0, u);
        DrlgGridFree(0, &floor), DrlgGridFree(0, &wall), DrlgGridFree(0, &orient);
    }
};

struct Map
{
    PresetMap map{};
    TileSubstRow row{};
    explicit Map(const std::string& text)
    {
        PresetSource source;
        std::string error;
        EXPECT_TRUE(PresetSourceParse(text, &source, &error)) << error;
        const std::vector<std::uint8_t> bytes = PresetSourceEncode(source);
        const char* reason = nullptr;
        EXPECT_TRUE(PresetParseMapBytes(&map, bytes.data(), bytes.size(), &reason)) << reason;
        EXPECT_TRUE(TileSubstInitRow(&row, &map));
    }
    ~Map()
    {
        TileSubstFreeRowViews(&row);
        PresetDestroyMap(&map);
    }
};

LvlSubRecord sRow(int checkAll, int prob, int trials, int max)
{
    LvlSubRecord row{};
    row.nCheckAll = checkAll;
    row.nProb[0] = prob, row.nTrials[0] = trials, row.nMax[0] = max;
    return row;
}
} // namespace

// A piece pastes only its own floor cells (marked with bit 7), never at column or row 0,
// and copies the units strictly inside its rectangle.
TEST(TileSubst, PiecesChangeOnlyTheCellsTheirMapNames)
{
    Map m("preset 18 6 3\nsubst 1\nlayers 1 1\ncell floor0 1 0 0x1302\ncell floor0 0 1 0x2402\n"
          "group 0 0 2 2 0\nunit 2 151 0 0\nunit 2 152 3 4\n");
    for (const LvlSubRecord& row : {sRow(1, 0, 0, 0), sRow(0, 0, -1, 4), sRow(0, 0, 5, 4)})
    {
        FakeRoom r;
        TileSubstApplyRoomRow(&r.context, &row, &m.row);
        int pasted = 0;
        for (std::int32_t y = 0; y < 11; ++y)
            for (std::int32_t x = 0; x < 11; ++x)
            {
                const std::uint32_t v = DrlgGridGet(&r.floor, x, y);
                if (v == 0x2)
                    continue;
                ++pasted;
                EXPECT_TRUE(v == (0x1302u | 0x80) || v == (0x2402u | 0x80)) << std::hex << v;
                EXPECT_TRUE(x > 0 && y > 0) << x << "," << y;
            }
        EXPECT_GT(pasted, 0) << row.nCheckAll;
        for (const PresetUnit* u = r.room.presetUnits; u; u = u->next)
            EXPECT_EQ(u->classId, 2) << "the unit on the corner subtile is not copied";
        EXPECT_NE(r.room.presetUnits, nullptr);
    }
}

// A pattern that matches substitutes only when the roll is above the row's chance.
TEST(TileSubst, PatternsSubstituteByTheirChance)
{
    Map m("preset 18 5 2\nsubst 2\nlayers 1 1\nrect floor0 0 0 2 2 0x2\nrect floor0 2 0 2 2 0x702\n"
          "group 0 0 2 2 1\n");
    for (const auto& [prob, pastes] : {std::pair{99, false}, {-1, true}})
    {
        FakeRoom r;
        const LvlSubRecord row = sRow(1, prob, 0, 0);
        TileSubstApplyRoomRow(&r.context, &row, &m.row);
        EXPECT_EQ(DrlgGridGet(&r.floor, 0, 0) == (0x702u | 0x80), pastes) << prob;
    }
}

// Bytes of a parsed map only ever decide what is pasted, never where memory is read.
TEST(TileSubst, GroupsLargerThanTheRoomAreSkipped)
{
    Map m("preset 18 30 14\nsubst 1\nlayers 1 1\nfill floor0 0x102\ngroup 0 0 12 12 0\n");
    FakeRoom r;
    const LvlSubRecord row = sRow(1, 0, 0, 0);
    TileSubstApplyRoomRow(&r.context, &row, &m.row);
    EXPECT_EQ(DrlgGridGet(&r.floor, 5, 5), 0x2u);
}
