// Level grids of 32-bit cells (owned, over caller buffers, or views into a larger layer),
// the six cell operators, borders, segments and thick lines, and room outlines: rings of
// vertices around a room with the openings towards its neighbours.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_types.h"

enum DrlgGridOp : int
{
    DRLG_OP_OR = 0,
    DRLG_OP_AND = 1,
    DRLG_OP_XOR = 2,
    DRLG_OP_SET = 3,
    DRLG_OP_SET_IF_ZERO = 4,
    DRLG_OP_CLEAR = 5,
};

void DrlgGridAlloc(std::uint32_t pool, DrlgGrid* grid, std::int32_t width, std::int32_t height);
void DrlgGridInit(DrlgGrid* grid, std::int32_t width, std::int32_t height, std::uint32_t* cellBuffer,
                  std::int32_t* rowBuffer);
void DrlgGridViewAlloc(std::uint32_t pool, DrlgGrid* view, std::uint32_t* layerData, const DrlgRect* rect,
                       std::int32_t stride);
void DrlgGridView(DrlgGrid* view, std::uint32_t* layerData, const DrlgRect* rect, std::int32_t stride,
                  std::int32_t* rowBuffer);
void DrlgGridFree(std::uint32_t pool, DrlgGrid* grid);
void DrlgGridClear(DrlgGrid* grid);
// The cell accessors are inline: the generators call them for every cell they test.
inline bool DrlgGridIsSet(const DrlgGrid* grid) { return grid && grid->cells; }
inline bool DrlgGridInBounds(const DrlgGrid* grid, std::int32_t x, std::int32_t y)
{
    return x >= 0 && x < grid->width && y >= 0 && y < grid->height;
}
inline std::uint32_t DrlgGridGet(const DrlgGrid* grid, std::int32_t x, std::int32_t y)
{
    return grid->cells[grid->rowOffsets[y] + x];
}
inline std::uint32_t* DrlgGridCellPtr(const DrlgGrid* grid, std::int32_t x, std::int32_t y)
{
    return &grid->cells[grid->rowOffsets[y] + x];
}
// A cell's value, 0 outside the grid or for a grid that is not set.
inline std::uint32_t DrlgGridGetOrZero(const DrlgGrid* grid, std::int32_t x, std::int32_t y)
{
    return DrlgGridIsSet(grid) && DrlgGridInBounds(grid, x, y) ? DrlgGridGet(grid, x, y) : 0;
}
std::uint32_t DrlgGridApply(DrlgGrid* grid, std::int32_t x, std::int32_t y, std::uint32_t value, int op);
void DrlgGridApplyAll(DrlgGrid* grid, std::uint32_t value, int op);
void DrlgGridApplyBorder(DrlgGrid* grid, std::uint32_t value, int op);
void DrlgGridApplySegment(DrlgGrid* grid, const DrlgVertex* vertex, std::uint32_t value, int op, int includeEnd);
void DrlgGridApplyAtVertices(DrlgGrid* grid, const DrlgVertex* points, std::uint32_t value);
void DrlgGridApplyThickLine(DrlgGrid* grid, const DrlgVertex* vertex, const DrlgRect* clipRect,
                            std::uint32_t value, int op, std::int32_t thickness);

DrlgVertex* DrlgVertexAlloc(std::uint32_t pool, std::uint8_t kind);
void DrlgBuildOutline(std::uint32_t pool, DrlgVertex** outline, const DrlgRect* rect, std::uint8_t kind,
                      const DrlgLevelLink* openings);
void DrlgFreeVertexRing(std::uint32_t pool, DrlgVertex** outline);
void DrlgSegmentDirection(const DrlgVertex* vertex, std::int32_t* dx, std::int32_t* dy);
