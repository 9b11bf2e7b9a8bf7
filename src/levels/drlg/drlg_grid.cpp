/*
 * Stores grids as flat 32-bit cells plus a table of row offsets, so owned grids, caller buffers
 * and windows into a larger layer are all read and written alike. Every write from the border,
 * segment, vertex and line painters goes through DrlgGridApply, which does no bounds check of its
 * own. The second half builds and frees closed rings of vertices around a rectangle, whose
 * segments the painters and DrlgSegmentDirection read as a vertex and its next.
 */
#include "levels/drlg/drlg_grid.h"

#include <cstdlib>
#include <cstring>

#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_room.h"
#include "platform/fatal.h"

namespace
{
// Returns the value the cell holds afterwards, so for DRLG_OP_SET_IF_ZERO on a cell that is
// already set it is the old value, not v.
std::uint32_t sApply(std::uint32_t* c, std::uint32_t v, int op)
{
    switch (op)
    {
    case DRLG_OP_OR:
        return *c |= v;
    case DRLG_OP_AND:
        return *c &= v;
    case DRLG_OP_XOR:
        return *c ^= v;
    case DRLG_OP_SET:
        return *c = v;
    case DRLG_OP_SET_IF_ZERO:
        return *c == 0 ? (*c = v) : *c;
    case DRLG_OP_CLEAR:
        return *c &= ~v;
    default:
        MX_CHECK(!"unknown grid operator");
    }
    return 0;
}

int sSign(std::int32_t v) { return (v > 0) - (v < 0); }

DrlgVertex* sInsertAfter(std::uint32_t pool, DrlgVertex* at, std::int32_t x, std::int32_t y, std::uint8_t kind)
{
    DrlgVertex* v = DrlgVertexAlloc(pool, kind);
    v->x = x;
    v->y = y;
    v->next = at->next;
    at->next = v;
    return v;
}
} // namespace

// The cells come out zeroed. Row offsets and cells are both four bytes wide, which lets them share
// one block, and the extra element keeps the request above zero for an empty grid.
void DrlgGridAlloc(std::uint32_t pool, DrlgGrid* grid, std::int32_t width, std::int32_t height)
{
    MX_CHECK(grid && width >= 0 && height >= 0);
    // One block: the row table, then the cells.
    auto* block = DRLG_ALLOC_ARRAY(pool, std::uint32_t, std::size_t(height) + std::size_t(width) * height + 1);
    grid->rowOffsets = reinterpret_cast<std::int32_t*>(block);
    grid->cells = block + height;
    for (std::int32_t y = 0; y < height; ++y)
        grid->rowOffsets[y] = y * width;
    grid->width = width;
    grid->height = height;
    grid->isView = 0;
}

// Nothing is allocated: cellBuffer needs width * height elements, rowBuffer needs height, and both
// must outlive the grid.
void DrlgGridInit(DrlgGrid* grid, std::int32_t width, std::int32_t height, std::uint32_t* cellBuffer,
                  std::int32_t* rowBuffer)
{
    MX_CHECK(grid && cellBuffer && rowBuffer);
    std::memset(cellBuffer, 0, sizeof(std::uint32_t) * width * height);
    for (std::int32_t y = 0; y < height; ++y)
        rowBuffer[y] = y * width;
    *grid = {cellBuffer, rowBuffer, width, height, 0};
}

// Leaves the layer's contents alone, and writes through the view change the layer. With stride 10
// and a rect at (2,3) the view starts at layer cell 32, so its cell (1,2) is 32 + 20 + 1 = 53,
// which is layer cell (3,5).
void DrlgGridView(DrlgGrid* view, std::uint32_t* layerData, const DrlgRect* rect, std::int32_t stride,
                  std::int32_t* rowBuffer)
{
    MX_CHECK(view && layerData && rect && rowBuffer);
    for (std::int32_t y = 0; y < rect->height; ++y)
        rowBuffer[y] = y * stride;
    *view = {layerData + std::size_t(rect->y) * stride + rect->x, rowBuffer, rect->width, rect->height, 1};
}

// The view owns its row table and nothing else; the cells still belong to the layer.
void DrlgGridViewAlloc(std::uint32_t pool, DrlgGrid* view, std::uint32_t* layerData, const DrlgRect* rect,
                       std::int32_t stride)
{
    MX_CHECK(rect);
    DrlgGridView(view, layerData, rect, stride, DRLG_ALLOC_ARRAY(pool, std::int32_t, rect->height + 1));
}

void DrlgGridFree(std::uint32_t pool, DrlgGrid* grid)
{
    // The row table is the start of the block for an owned grid and the only allocation of an
    // allocated view, so freeing it is right for both. A grid over a caller's row buffer takes
    // DrlgGridClear instead.
    if (grid && grid->rowOffsets)
        POOL_FREE(pool, grid->rowOffsets);
    DrlgGridClear(grid);
}

// Drops the pointers without freeing; the width and height stay, so test with DrlgGridIsSet rather
// than by size.
void DrlgGridClear(DrlgGrid* grid)
{
    if (!grid)
        return;
    grid->cells = nullptr;
    grid->rowOffsets = nullptr;
}

std::uint32_t DrlgGridApply(DrlgGrid* grid, std::int32_t x, std::int32_t y, std::uint32_t value, int op)
{
    return sApply(DrlgGridCellPtr(grid, x, y), value, op);
}

void DrlgGridApplyAll(DrlgGrid* grid, std::uint32_t value, int op)
{
    for (std::int32_t y = 0; y < grid->height; ++y)
        for (std::int32_t x = 0; x < grid->width; ++x)
            DrlgGridApply(grid, x, y, value, op);
}

// Touches each border cell once, which matters for DRLG_OP_XOR, where a second pass would undo the
// first.
void DrlgGridApplyBorder(DrlgGrid* grid, std::uint32_t value, int op)
{
    const std::int32_t w = grid->width, h = grid->height;
    for (std::int32_t y = 0; y < h; ++y)
    {
        if (y == 0 || y == h - 1)
        {
            for (std::int32_t x = 0; x < w; ++x)
                DrlgGridApply(grid, x, y, value, op);
            continue;
        }
        DrlgGridApply(grid, 0, y, value, op);
        // In a grid one cell wide the left and right borders are the same cell.
        if (w > 1)
            DrlgGridApply(grid, w - 1, y, value, op);
    }
}

// Paints from the vertex up to its next along one axis. From (2,5) to (5,5) it paints x 2, 3 and
// 4, and 5 only with includeEnd, so chained segments need not paint their shared vertex twice. A
// segment of no length paints its one cell either way.
void DrlgGridApplySegment(DrlgGrid* grid, const DrlgVertex* vertex, std::uint32_t value, int op, int includeEnd)
{
    MX_CHECK(vertex && vertex->next);
    const DrlgVertex* end = vertex->next;
    MX_CHECK(vertex->x == end->x || vertex->y == end->y);
    const int dx = sSign(end->x - vertex->x), dy = sSign(end->y - vertex->y);
    std::int32_t x = vertex->x, y = vertex->y;
    DrlgGridApply(grid, x, y, value, op);
    if (dx == 0 && dy == 0)
        return;
    for (x += dx, y += dy; x != end->x || y != end->y; x += dx, y += dy)
        DrlgGridApply(grid, x, y, value, op);
    if (includeEnd)
        DrlgGridApply(grid, x, y, value, op);
}

// Walks until a null next, so the points must be an open list and not a closed ring. Points
// outside the grid are skipped.
void DrlgGridApplyAtVertices(DrlgGrid* grid, const DrlgVertex* points, std::uint32_t value)
{
    for (const DrlgVertex* p = points; p; p = p->next)
        if (DrlgGridInBounds(grid, p->x, p->y))
            DrlgGridApply(grid, p->x, p->y, value, DRLG_OP_OR);
}

// The vertices and clipRect share one coordinate system, and grid cell (0,0) stands for the clip
// rectangle's corner, so the grid must be at least as large as that rectangle.
void DrlgGridApplyThickLine(DrlgGrid* grid, const DrlgVertex* vertex, const DrlgRect* clipRect,
                            std::uint32_t value, int op, std::int32_t thickness)
{
    MX_CHECK(vertex && vertex->next && clipRect);
    const DrlgVertex* end = vertex->next;
    const std::int32_t ax = std::abs(end->x - vertex->x), ay = std::abs(end->y - vertex->y);
    const int sx = sSign(end->x - vertex->x), sy = sSign(end->y - vertex->y);
    // The line steps along its longer axis and is thickened across it, towards +y or +x only.
    // Equal lengths count as running along x.
    const bool alongX = ax >= ay;
    auto paint = [&](std::int32_t x, std::int32_t y)
    {
        for (std::int32_t t = 0; t < thickness; ++t)
        {
            const std::int32_t px = alongX ? x : x + t, py = alongX ? y + t : y;
            if (DrlgRectContains(clipRect, px, py))
                DrlgGridApply(grid, px - clipRect->x, py - clipRect->y, value, op);
        }
    };
    std::int32_t x = vertex->x, y = vertex->y, error = 0;
    paint(x, y);
    const std::int32_t longAxis = alongX ? ax : ay, shortAxis = alongX ? ay : ax;
    for (std::int32_t i = 0; i < longAxis; ++i)
    {
        error += shortAxis;
        // From (0,0) to (4,2) each step adds 2, and the sum first exceeds 4 on the third step, so
        // y becomes 1 at x 3.
        if (error > longAxis)
        {
            error -= longAxis;
            (alongX ? y : x) += alongX ? sy : sx;
        }
        (alongX ? x : y) += alongX ? sx : sy;
        paint(x, y);
    }
}

DrlgVertex* DrlgVertexAlloc(std::uint32_t pool, std::uint8_t kind)
{
    DrlgVertex* v = DRLG_ALLOC(pool, DrlgVertex);
    v->kind = kind;
    return v;
}

// The flags on a vertex describe the segment from it to its next. An opening splits an edge with
// up to two new vertices. Each link inserts right behind the edge's corner, so of several links on
// one edge those farther along the walk must come first in the list to keep the ring in order.
void DrlgBuildOutline(std::uint32_t pool, DrlgVertex** outline, const DrlgRect* rect, std::uint8_t kind,
                      const DrlgLevelLink* openings)
{
    MX_CHECK(outline && rect);
    // Corners lie on the last tile inside the rectangle, hence the minus one.
    const std::int32_t x = rect->x, y = rect->y, w = rect->width - 1, h = rect->height - 1;
    // Corners in ring order: up the west edge, along the north, down the east, along the south.
    DrlgVertex* corners[4];
    const std::int32_t cx[4] = {x, x, x + w, x + w}, cy[4] = {y + h, y, y, y + h};
    for (int i = 0; i < 4; ++i)
    {
        corners[i] = DrlgVertexAlloc(pool, kind);
        corners[i]->x = cx[i];
        corners[i]->y = cy[i];
    }
    for (int i = 0; i < 4; ++i)
        corners[i]->next = corners[(i + 1) % 4];
    *outline = corners[0];
    // Edge of direction d starts at corner d: west at bottom-left, north at top-left, ...
    for (const DrlgLevelLink* link = openings; link; link = link->next)
    {
        const std::uint32_t d = link->direction;
        if (d > 3)
            continue;
        // A link without a rectangle opens the whole edge, which flags the corner and adds no
        // vertices.
        const DrlgRect* r = link->rect ? link->rect : rect;
        const bool vertical = d == 0 || d == 2;
        // The walk along the edge runs towards -y on the west, +x on the north, +y on the
        // east and -x on the south; positions are measured along the walk.
        const bool forward = d == 1 || d == 2;
        const std::int32_t lo = vertical ? r->y : r->x;
        const std::int32_t hi = lo + (vertical ? r->height : r->width) - 1;
        DrlgVertex* start = corners[d];
        DrlgVertex* endCorner = corners[(d + 1) % 4];
        // Negating positions on the backward edges makes them grow along every walk, so one set of
        // comparisons serves all four. On a west edge from y 27 to 20, an opening over y 22 to 24
        // becomes -24 to -22 within -27 to -20, and vertices are added at y 24 and y 22.
        auto along = [&](std::int32_t p) { return forward ? p : -p; };
        const std::int32_t edgeStart = along(vertical ? start->y : start->x);
        const std::int32_t edgeEnd = along(vertical ? endCorner->y : endCorner->x);
        std::int32_t openStart = forward ? lo : hi, openEnd = forward ? hi : lo;
        const std::int32_t aStart = along(openStart), aEnd = along(openEnd);
        DrlgVertex* first;
        // An opening that begins at or before the corner reuses the corner; one that ends before
        // the edge or starts past it is dropped.
        if (aStart <= edgeStart)
        {
            if (aEnd < edgeStart)
                continue;
            first = start;
        }
        else
        {
            if (aStart > edgeEnd)
                continue;
            first = vertical ? sInsertAfter(pool, start, start->x, openStart, kind)
                             : sInsertAfter(pool, start, openStart, start->y, kind);
        }
        first->flags |= DRLG_VERTEX_OPENING;
        if (link->open)
            first->flags |= DRLG_VERTEX_OPEN_LINK;
        if (aEnd < edgeEnd)
        {
            if (vertical)
                sInsertAfter(pool, first, start->x, openEnd, kind);
            else
                sInsertAfter(pool, first, openEnd, start->y, kind);
        }
    }
    // Link rectangles are in the same coordinates as rect, so the ring is made relative to the
    // room only after all openings are cut.
    for (DrlgVertex* v = *outline;;)
    {
        v->x -= x;
        v->y -= y;
        v = v->next;
        if (v == *outline)
            break;
    }
}

// Takes a closed ring or a list ending in null; next is read before its vertex is freed.
void DrlgFreeVertexRing(std::uint32_t pool, DrlgVertex** outline)
{
    if (!outline || !*outline)
        return;
    DrlgVertex* first = *outline;
    DrlgVertex* v = first;
    do
    {
        DrlgVertex* next = v->next;
        POOL_FREE(pool, v);
        v = next;
    } while (v && v != first);
    *outline = nullptr;
}

void DrlgSegmentDirection(const DrlgVertex* vertex, std::int32_t* dx, std::int32_t* dy)
{
    MX_CHECK(vertex && vertex->next);
    *dx = sSign(vertex->next->x - vertex->x);
    *dy = sSign(vertex->next->y - vertex->y);
}
