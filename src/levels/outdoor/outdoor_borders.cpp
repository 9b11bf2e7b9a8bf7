// Border pieces along an outdoor level's outline: a straight piece on every cell of an
// edge, a corner piece at every vertex, an exit in the middle of each linked edge, and the
// area between the grid's corners and the outline marked outside.
#include <algorithm>
#include <cstdlib>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_grid.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/outdoor/outdoor.h"
#include "platform/fatal.h"

namespace
{
// Rows 0 to 3 are the straight pieces for an edge running left, up, right and down; rows 4 to 11
// are reached through kCorners. The column comes from OutdoorsBorderColumn, and 0 means that style
// has no piece there, so nothing is placed.
constexpr std::int32_t kBorderPieces[12][6] = {
    {0, 4, 364, 799, 881, 957},   {16, 5, 365, 800, 882, 958}, {17, 6, 366, 801, 883, 959},
    {0, 7, 367, 802, 884, 960},   {18, 8, 368, 803, 885, 961}, {19, 9, 369, 804, 886, 962},
    {22, 10, 370, 805, 887, 963}, {0, 11, 371, 806, 888, 964}, {0, 12, 372, 807, 889, 965},
    {23, 13, 373, 808, 890, 966}, {0, 14, 374, 809, 891, 967}, {0, 15, 375, 810, 892, 968},
};

// [u_out + 4][u_in + 4]: a 1-based row of kBorderPieces, -1 for no corner piece.
constexpr std::int8_t kCorners[9][9] = {
    {1, 9, 9, -1, -1, 1, 8, -1, -1},   {12, -1, -1, -1, -1, 12, 4, -1, -1},  {5, 2, 2, 10, -1, -1, -1, -1, 10},
    {1, 9, 9, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, 11, 11, 3},
    {12, -1, -1, -1, -1, 12, 4, 4, 7}, {-1, -1, 2, 10, -1, -1, -1, -1, 10},  {-1, -1, 6, 3, -1, -1, 11, 11, 3},
};

std::int32_t sSign(std::int32_t v) { return (v > 0) - (v < 0); }

// Vertical steps of 1 or 2 give codes of that size, horizontal ones 3 or 4, with the sign of the
// step; no direction gives 0. For dx = -1 the sum is -1 - 2 = -3.
std::int32_t sDirectionCode(std::int32_t dx, std::int32_t dy) { return dy + dx + 2 * sSign(dx); }

bool sColumnOk(std::int32_t column) { return column >= 0 && column < 6; }

void sOrCell(DrlgOutdoor* o, std::int32_t x, std::int32_t y, std::uint32_t bits)
{
    if (DrlgGridInBounds(&o->cellFlagGrid, x, y))
        DrlgGridApply(&o->cellFlagGrid, x, y, bits, DRLG_OP_OR);
}

void sExit(DrlgOutdoor* o, std::int32_t x, std::int32_t y, std::uint32_t bits)
{
    if (!DrlgGridInBounds(&o->cellFlagGrid, x, y))
        return;
    // The file bits are cleared first because the new ones are ORed in and would otherwise mix
    // with those already in the cell.
    DrlgGridApply(&o->cellFlagGrid, x, y, OUTDOOR_CELL_FILE_MASK, DRLG_OP_CLEAR);
    DrlgGridApply(&o->cellFlagGrid, x, y, bits, DRLG_OP_OR);
}

// Two gate pieces side by side in the middle of a linked edge of act index 1.
void sGate(DrlgLevel* level, std::int32_t dx, std::int32_t dy, std::int32_t x, std::int32_t y)
{
    std::int32_t first = 0, second = 0;
    if (dy < 0)
        first = 373, second = 372;
    else if (dx < 0)
        first = 372, second = 375;
    else if (dx > 0)
        first = 373, second = 374;
    else
        first = 374, second = 375;
    OutdoorsPlacePreset(level, x, y, first, -1, 0);
    // abs puts the second piece on the larger coordinate whichever way the edge runs; the
    // direction only picks the ids.
    OutdoorsPlacePreset(level, x + std::abs(dx), y + std::abs(dy), second, -1, 0);
}
} // namespace

std::int32_t OutdoorsBorderStyle(const DrlgLevel* level)
{
    MX_CHECK(level);
    return level->levelId == 117 ? 5 : 4;
}

std::int32_t OutdoorsBorderColumn(const DrlgLevel* level, std::uint8_t kind)
{
    switch (level->levelType)
    {
    // A non-zero kind takes column 0, where six of the twelve rows are 0, so such an edge can be
    // marked and still get no piece.
    case 2:
        return kind ? 0 : 1;
    case 16:
        return 2;
    case 27:
        return 3;
    case 31:
        return OutdoorsBorderStyle(level);
    default:
        return -1;
    }
}

std::int32_t OutdoorsBorderPieceId(std::int32_t dx, std::int32_t dy, std::int32_t column)
{
    if (!sColumnOk(column))
        return 0;
    const int row = dx < 0 ? 0 : dy < 0 ? 1 : dx > 0 ? 2 : 3;
    return kBorderPieces[row][column];
}

std::int32_t OutdoorsCornerPieceId(std::int32_t inX, std::int32_t inY, std::int32_t outX, std::int32_t outY,
                                   std::int32_t column)
{
    const std::int32_t uIn = sDirectionCode(inX, inY), uOut = sDirectionCode(outX, outY);
    if (!sColumnOk(column) || uIn < -4 || uIn > 4 || uOut < -4 || uOut > 4)
        return 0;
    // Two closed edges, right then down, give uIn 4 and uOut 2: kCorners[6][8] is 7, so row 6, id
    // 10 in column 1. Entries 1 to 4 put a straight piece on the vertex.
    const int row = kCorners[uOut + 4][uIn + 4];
    return row < 0 ? 0 : kBorderPieces[row - 1][column];
}

void OutdoorsBuildBorders(DrlgLevel* level)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    const std::int32_t act = DrlgGetActFromLevelId(level->levelId);
    DrlgVertex* v = o->outline;
    if (!v)
        return;
    do
    {
        DrlgVertex* n = v->next;
        std::int32_t dx = 0, dy = 0, dx2 = 0, dy2 = 0;
        DrlgSegmentDirection(v, &dx, &dy);
        DrlgSegmentDirection(n, &dx2, &dy2);
        const std::int32_t len = dx != 0 ? std::abs(n->x - v->x) : std::abs(n->y - v->y);
        const std::uint32_t mark = v->kind ? 3 : 1;
        const std::int32_t column = OutdoorsBorderColumn(level, v->kind);
        if (!(v->flags & DRLG_VERTEX_OPEN_LINK) && (dx || dy))
        {
            const std::int32_t id = OutdoorsBorderPieceId(dx, dy, column);
            // The run starts one cell past v and ends on n, so x from 2 to 5 fills 3, 4 and 5.
            // Cells are marked even when the style has no piece.
            for (std::int32_t x = v->x + dx, y = v->y + dy, k = 0; k < len; x += dx, y += dy, ++k)
            {
                if (id)
                    OutdoorsPlacePreset(level, x, y, id, -1, 0);
                sOrCell(o, x, y, mark);
            }
        }
        if ((v->flags & 3) == DRLG_VERTEX_OPENING)
        {
            // Counting from the smaller coordinate gives the same cell for both running
            // directions: between x 2 and 7 it is 2 + 5 / 2 = 4.
            const std::int32_t mx = std::min(v->x, n->x) + std::abs(dx) * len / 2;
            const std::int32_t my = std::min(v->y, n->y) + std::abs(dy) * len / 2;
            if (act == 0 || act == 4)
                sExit(o, mx, my, level->levelId == 17 ? 0x40400 : 0x30400);
            else if (act == 1)
                sGate(level, dx, dy, mx, my);
            else if (act == 3)
                sExit(o, mx, my, 0x30400);
        }
        const std::uint8_t k = v->kind ? v->kind : n->kind;
        const std::uint32_t cornerMark = k ? 3 : mark;
        const std::int32_t cornerColumn = OutdoorsBorderColumn(level, k);
        // An open-link edge keeps step 1 and a closed one is doubled, which is how kCorners tells
        // them apart.
        const std::int32_t inScale = (v->flags & DRLG_VERTEX_OPEN_LINK) ? 1 : 2;
        const std::int32_t outScale = (n->flags & DRLG_VERTEX_OPEN_LINK) ? 1 : 2;
        std::int32_t id =
            OutdoorsCornerPieceId(dx * inScale, dy * inScale, dx2 * outScale, dy2 * outScale, cornerColumn);
        // Id 19 stands only in column 0, so this choice concerns level type 2 with a non-zero kind
        // on either edge.
        if (id == 19)
            id = v->kind == 1 ? (n->kind == 1 ? 19 : 20) : 21;
        if (id)
        {
            OutdoorsPlacePreset(level, n->x, n->y, id, -1, 0);
            sOrCell(o, n->x, n->y, cornerMark);
        }
        v = n;
    } while (v != o->outline);
    // Has to follow the whole ring, because the edge bits set above are what stops its walks.
    OutdoorsMarkOutsideCorners(level);
}

void OutdoorsMarkOutsideCorners(DrlgLevel* level)
{
    DrlgOutdoor* o = OutdoorsGet(level);
    const std::int32_t w = o->width, h = o->height;
    // Start cell and inward step for each corner. The start column decides how many rows are
    // walked: with edge cells at (3, 0) and (0, 2), row 0 is marked for x 0 to 2, row 1 up to its
    // own first edge cell, and the walk ends.
    const std::int32_t corners[4][4] = {
        {0, 0, 1, 1}, {w - 1, 0, -1, 1}, {0, h - 1, 1, -1}, {w - 1, h - 1, -1, -1}};
    auto edge = [&](std::int32_t x, std::int32_t y) {
        return !DrlgGridInBounds(&o->cellFlagGrid, x, y) ||
               (DrlgGridGet(&o->cellFlagGrid, x, y) & OUTDOOR_CELL_EDGE);
    };
    for (const auto& c : corners)
    {
        if (edge(c[0], c[1]))
            continue;
        // The grid's bounds stop a walk whose outline leaves a row or column open.
        for (std::int32_t y = c[1]; !edge(c[0], y); y += c[3])
            for (std::int32_t x = c[0]; !edge(x, y); x += c[2])
                DrlgGridApply(&o->cellFlagGrid, x, y, OUTDOOR_CELL_OUTSIDE, DRLG_OP_OR);
    }
}
