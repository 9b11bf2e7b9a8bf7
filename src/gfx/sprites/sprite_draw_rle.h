// Drawing one run-length frame into an 8-bit buffer, with clipping and up to three
// colour tables (map, blend, remap). The frame's rows were checked when it was read
// (gfx/cel_file.h), so drawing never reads past them; the clipping here keeps every
// write inside the buffer.
#pragma once

#include "gfx/sprites/cel_file.h"

inline constexpr DWORD CEL_MAP_TABLE_SIZE = 256;
inline constexpr DWORD CEL_BLEND_TABLE_SIZE = 65536;

// Draws the request's frameOut with its drawing point at column x, row y. With clipLeft
// and clipRight both 0 there is no horizontal clip range, and a frame that starts left of
// column 0 or ends past the pitch is not drawn; with a range, only its columns (kept within
// 0 to pitch) are written. Rows outside 0 to bufferRows - 1 are dropped either way.
void CelCmpDrawFrame(const DrawRequest* request, LONG x, LONG y, LONG clipLeft, LONG clipRight, BYTE* buffer,
                     LONG bufferRows, LONG pitch, const BYTE* mapTable, const BYTE* blendTable,
                     const BYTE* remapTable);

// Draws `rows` stored rows after the first skipRows, the first into the row starting at
// rowStart, stepping by pitch up (bottom-up frames) or down (top-down ones). Columns
// are left + 0.., written only within clipLeft to clipRight - 1 when that range is set.
void CodecDrawRleFrame(const CelFrame* frame, BYTE* rowStart, LONG left, LONG clipLeft, LONG clipRight, LONG pitch,
                       DWORD skipRows, DWORD rows, const BYTE* mapTable, const BYTE* blendTable,
                       const BYTE* remapTable);
