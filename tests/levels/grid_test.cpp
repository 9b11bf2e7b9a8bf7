// Level grids, their operators and lines, and room outlines.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "levels/drlg/drlg_grid.h"
#include "levels/dungeon.h"

namespace
{
// Grids, room outlines and coordinate conversions are run on small values and compared with
// results worked out by hand, without an act, tables or tile files. sSetCells reduces a grid to
// the positions of its nonzero cells and sRing lists a vertex ring from a given start, so a whole
// shape is checked in one comparison. Grids and rings are freed by the test that made them, and an
// outline is freed before its pointer is used for the next one.
std::set<std::pair<int, int>> sSetCells(const DrlgGrid& g)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (DrlgGridGet(&g, x, y))
                out.insert({x, y});
    return out;
}

// The ring must not be empty. Flags are appended to what the vector already holds, so a caller
// that uses it twice clears it in between.
std::vector<std::pair<int, int>> sRing(const DrlgVertex* first, std::vector<std::uint32_t>* flags = nullptr)
{
    std::vector<std::pair<int, int>> out;
    const DrlgVertex* v = first;
    // The ring closes on itself and has no null at its end; testing after the step lets the first
    // vertex be listed before it serves as the stop mark.
    do
    {
        out.push_back({v->x, v->y});
        if (flags)
            flags->push_back(v->flags);
        v = v->next;
    } while (v != first);
    return out;
}
} // namespace

TEST(Grids, OperatorsBordersAndSegments)
{
    DrlgGrid g{};
    DrlgGridAlloc(0, &g, 4, 3);
    // 0x5 and 0x3 cover the four combinations of two bits, so the plain operators give five
    // different results: 7, 1, 6, 3 and 4. DRLG_OP_SET_IF_ZERO needs two rows, one for a filled
    // cell and one for an empty cell.
    const struct
    {
        int op;
        std::uint32_t before, value, after;
    } ops[] = {{DRLG_OP_OR, 0x5, 0x3, 0x7},          {DRLG_OP_AND, 0x5, 0x3, 0x1},
               {DRLG_OP_XOR, 0x5, 0x3, 0x6},         {DRLG_OP_SET, 0x5, 0x3, 0x3},
               {DRLG_OP_SET_IF_ZERO, 0x5, 0x3, 0x5}, {DRLG_OP_SET_IF_ZERO, 0, 0x3, 0x3},
               {DRLG_OP_CLEAR, 0x5, 0x3, 0x4}};
    for (const auto& o : ops)
    {
        *DrlgGridCellPtr(&g, 1, 1) = o.before;
        EXPECT_EQ(DrlgGridApply(&g, 1, 1, o.value, o.op), o.after) << o.op;
        EXPECT_EQ(DrlgGridGet(&g, 1, 1), o.after) << o.op;
    }
    DrlgGridApplyAll(&g, 0, DRLG_OP_SET);
    DrlgGridApplyBorder(&g, 1, DRLG_OP_XOR); // each border cell once, or XOR would undo it
    // Of the 4 x 3 = 12 cells, the two in the middle of the second row are not on the border,
    // which leaves 10.
    EXPECT_EQ(sSetCells(g).size(), 10u);
    EXPECT_EQ(DrlgGridGet(&g, 1, 1), 0u);
    DrlgGridFree(0, &g);
    EXPECT_FALSE(DrlgGridIsSet(&g));

    DrlgGrid one{};
    DrlgGridAlloc(0, &one, 1, 1);
    // The single cell lies on all four sides at once; a second XOR would turn it back to 0.
    DrlgGridApplyBorder(&one, 1, DRLG_OP_XOR);
    EXPECT_EQ(DrlgGridGet(&one, 0, 0), 1u);
    DrlgGridFree(0, &one);

    DrlgGrid row{};
    DrlgGridAlloc(0, &row, 8, 8);
    DrlgVertex end{6, 5, 0, 0, nullptr};
    DrlgVertex start{2, 5, 0, 0, &end};
    // With a last argument of 0 the end vertex is left out, so adjoining segments do not touch a
    // shared corner twice; with 1, below, (6, 5) is set too.
    DrlgGridApplySegment(&row, &start, 1, DRLG_OP_OR, 0);
    EXPECT_EQ(sSetCells(row), (std::set<std::pair<int, int>>{{2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    DrlgGridApplySegment(&row, &start, 1, DRLG_OP_OR, 1);
    EXPECT_TRUE(DrlgGridGet(&row, 6, 5));
    DrlgGridFree(0, &row);
}

TEST(Grids, AViewWritesThroughToItsLayer)
{
    std::vector<std::uint32_t> layer(10 * 6, 0);
    const DrlgRect rect{3, 2, 4, 3};
    DrlgGrid view{};
    // The view only points into the layer, whose cells belong to the vector, so the vector must
    // not be resized while the view is in use.
    DrlgGridViewAlloc(0, &view, layer.data(), &rect, 10);
    EXPECT_EQ(view.isView, 1u);
    DrlgGridApply(&view, 1, 2, 7, DRLG_OP_SET);
    // Cell (1, 2) of the view is (3 + 1, 2 + 2) = (4, 4) in the layer, index 4 * 10 + 4 = 44.
    EXPECT_EQ(layer[(2 + 2) * 10 + 3 + 1], 7u);
    DrlgGridFree(0, &view);
}

TEST(Grids, AThickLineStepsOnlyWhenTheErrorExceedsTheLongAxis)
{
    DrlgGrid g{};
    DrlgGridAlloc(0, &g, 8, 8);
    DrlgVertex end{4, 2, 0, 0, nullptr};
    DrlgVertex start{0, 0, 0, 0, &end};
    const DrlgRect clip{0, 0, 8, 8};
    // The long axis is 4 and each step in x adds 2 to the error. At x = 2 the error is 4, which
    // does not exceed 4; at x = 3 it is 6, so y moves and 2 remains. The line therefore ends at
    // (4, 1), not at its end vertex.
    DrlgGridApplyThickLine(&g, &start, &clip, 1, DRLG_OP_OR, 1);
    EXPECT_EQ(sSetCells(g), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}));
    // Thickness runs down in y; the clip rectangle keeps cells out.
    DrlgGridApplyAll(&g, 0, DRLG_OP_SET);
    const DrlgRect small{0, 0, 3, 8};
    // Three columns pass the clip, each with two cells, which makes six.
    DrlgGridApplyThickLine(&g, &start, &small, 1, DRLG_OP_OR, 2);
    EXPECT_EQ(sSetCells(g), (std::set<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
    DrlgGridFree(0, &g);
}

TEST(Outlines, CornersAndOpenings)
{
    const DrlgRect room{10, 20, 9, 7};
    DrlgVertex* outline = nullptr;
    DrlgBuildOutline(0, &outline, &room, 2, nullptr);
    // Relative to the room, width and height less one: bottom-left, top-left, top-right, bottom-right.
    EXPECT_EQ(sRing(outline), (std::vector<std::pair<int, int>>{{0, 6}, {0, 0}, {8, 0}, {8, 6}}));
    EXPECT_EQ(outline->kind, 2);
    DrlgFreeVertexRing(0, &outline);
    EXPECT_EQ(outline, nullptr);

    // An opening over the whole north edge marks its start corner and adds nothing.
    const DrlgRect whole{10, 10, 9, 10};
    DrlgLevelLink north{nullptr, 1, 1, 1, &whole, nullptr};
    DrlgBuildOutline(0, &outline, &room, 0, &north);
    std::vector<std::uint32_t> flags;
    EXPECT_EQ(sRing(outline, &flags).size(), 4u);
    EXPECT_EQ(flags, (std::vector<std::uint32_t>{0, DRLG_VERTEX_OPENING | DRLG_VERTEX_OPEN_LINK, 0, 0}));
    DrlgFreeVertexRing(0, &outline);

    // A part of the east edge: a vertex where it starts and one where it ends.
    const DrlgRect part{19, 22, 5, 3};
    DrlgLevelLink east{nullptr, 2, 0, 1, &part, nullptr};
    DrlgBuildOutline(0, &outline, &room, 0, &east);
    flags.clear();
    EXPECT_EQ(sRing(outline, &flags),
              (std::vector<std::pair<int, int>>{{0, 6}, {0, 0}, {8, 0}, {8, 2}, {8, 4}, {8, 6}}));
    // The opening is marked on the vertex where it starts, (8, 2); the one at (8, 4) only ends it.
    EXPECT_EQ(flags, (std::vector<std::uint32_t>{0, 0, 0, DRLG_VERTEX_OPENING, 0, 0}));
    std::int32_t dx, dy;
    // The third vertex is (8, 0) and the next is (8, 2), so the direction is a unit step down and
    // not the length of the segment.
    DrlgSegmentDirection(outline->next->next, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 1);
    DrlgFreeVertexRing(0, &outline);
}

TEST(Coordinates, ConversionsBetweenTilesSubtilesAndTheScreen)
{
    std::int32_t x = 3, y = 1;
    // Screen x follows x - y and screen y follows x + y: (3 - 1) * 16 = 32 and (3 + 1) * 8 = 32. A
    // tile is five times as large, which gives 160 below.
    DungeonSubtileToScreen(&x, &y);
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 32);
    x = 3, y = 1;
    DungeonTileToScreen(&x, &y);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 160);
    x = -3, y = 1;
    DungeonSubtileToMapPos(&x, &y);
    EXPECT_EQ(x, -2) << "arithmetic shifts round down";
    EXPECT_EQ(y, -1);
    DungeonScreenToTile(-1, 0, &x, &y);
    EXPECT_EQ(x, 0) << "division truncates towards zero";
    EXPECT_EQ(y, 0);
    // This undoes the tile conversion above: 160 / 80 = 2 and 160 / 40 = 4, so x = (4 + 2) / 2 = 3
    // and y = (4 - 2) / 2 = 1.
    DungeonScreenToTile(160, 160, &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 1);
    x = 32, y = 32;
    DungeonScreenToSubtile(&x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 1);
    x = 2, y = -4;
    DungeonTileToSubtile(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, -20);

    DungeonRoom room{};
    room.tileRect = {10, 4, 8, 6};
    std::int32_t rect[4];
    // The room's corners run from (10, 4) to (18, 10), which gives -80, 640, 1040 and 1200. The
    // left edge comes from the corner with the smallest x - y, the top from the smallest x + y.
    DungeonGetRoomScreenRect(&room, rect);
    EXPECT_EQ(rect[0], (10 - 10) * 80 - 80); // left: corner (x, y + height)
    EXPECT_EQ(rect[1], (10 + 4) * 40 + 80);  // top: corner (x, y)
    EXPECT_EQ(rect[2], (18 - 4) * 80 - 80);  // right: corner (x + width, y)
    EXPECT_EQ(rect[3], (18 + 10) * 40 + 80); // bottom: corner (x + width, y + height)
}
