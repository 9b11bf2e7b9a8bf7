// The region engine: sets of non-overlapping half-open rectangles kept in
// banded order (bands by top, spans by left), with union, intersection and
// difference. The GDI wraps these as region objects; window update regions
// and DC clipping are built from them. Main thread only.
#pragma once

#include "platform/win32/win32_types.h"

// 0 is never a region; a handle is the slot index + 1.
using RGNHANDLE = DWORD;

struct RgnRect
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
static_assert(sizeof(RgnRect) == 16);

// Slots are added this many at a time; capacities move in steps of RGN_CAPACITY_STEP.
inline constexpr DWORD RGN_TABLE_GROWTH = 32;
inline constexpr DWORD RGN_CAPACITY_STEP = 8;

RGNHANDLE RgnNew(LONG capacity);
RGNHANDLE RgnNewEmpty();
void RgnDispose(RGNHANDLE region);
void RgnSetRect(RGNHANDLE region, const RgnRect* rect);
void RgnSetEmpty(RGNHANDLE region);
void RgnCopy(RGNHANDLE destination, RGNHANDLE source);
void RgnUnion(RGNHANDLE destination, RGNHANDLE a, RGNHANDLE b);
void RgnIntersect(RGNHANDLE destination, RGNHANDLE a, RGNHANDLE b);
void RgnDiff(RGNHANDLE destination, RGNHANDLE a, RGNHANDLE b);
bool RgnIsEmpty(RGNHANDLE region);
LONG RgnGetRectCount(RGNHANDLE region);
LONG RgnGetRects(RGNHANDLE region, RgnRect* rects, LONG maximum);
void RgnGetBox(RGNHANDLE region, RgnRect* box);
// The number of rectangles the region has room for, 0 for no region (for tests of the growth rule).
LONG RgnGetCapacity(RGNHANDLE region);
void RgnShutdown();
