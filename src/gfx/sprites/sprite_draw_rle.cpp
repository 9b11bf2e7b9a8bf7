// The run-length blitter: one loop for each combination of colour tables, each in an
// unclipped form (literal runs copied as blocks) and a clipped one. All forms write the
// same pixels; the unclipped one is taken whenever the frame lies inside the range.
#include "gfx/sprites/sprite_draw_rle.h"

#include <algorithm>
#include <cstring>

#include "platform/fatal.h"
#include "platform/process.h"

namespace
{
// CelCmpDrawFrame holds both the frame's left edge, in either direction, and its width to this
// value, 1073741824. That is half the reach of a 32-bit LONG, so sBlit can keep its column in a
// plain LONG.
constexpr std::int64_t kFarColumn = 1 << 30;

// The colour tables of one draw call. A pointer may be null here: CodecDrawRleFrame picks an Op
// that reads only tables it has found to be set.
struct Tables
{
    const BYTE* map;
    const BYTE* blend;
    const BYTE* remap;
};

// Each Op turns a source index s and the index d already in the buffer into the index to write.
// kBlock marks the one Op that needs neither a table nor d, so that its runs can go through
// memcpy.
struct OpCopy
{
    static BYTE px(const Tables&, BYTE s, BYTE) { return s; }
    static constexpr bool kBlock = true;
};
struct OpMap
{
    static BYTE px(const Tables& t, BYTE s, BYTE) { return t.map[s]; }
    static constexpr bool kBlock = false;
};
struct OpRemap
{
    static BYTE px(const Tables& t, BYTE s, BYTE) { return t.remap[s]; }
    static constexpr bool kBlock = false;
};
// The order matters: the remap table is applied first, and its result is the index into the map
// table.
struct OpMapRemap
{
    static BYTE px(const Tables& t, BYTE s, BYTE) { return t.map[t.remap[s]]; }
    static constexpr bool kBlock = false;
};
struct OpBlend
{
    // The blend table is 256 rows of 256 entries, with the row chosen by the buffer's pixel. With
    // d = 2 and s = 5 the entry read is 2 * 256 + 5 = 517.
    static BYTE px(const Tables& t, BYTE s, BYTE d) { return t.blend[d * 256 + s]; }
    static constexpr bool kBlock = false;
};
struct OpRemapBlend
{
    static BYTE px(const Tables& t, BYTE s, BYTE d) { return t.blend[d * 256 + t.remap[s]]; }
    static constexpr bool kBlock = false;
};
struct OpMapBlend
{
    static BYTE px(const Tables& t, BYTE s, BYTE d) { return t.blend[d * 256 + t.map[s]]; }
    static constexpr bool kBlock = false;
};

// Rows have no stored length, so reaching row N means walking the codes of all rows before it.
// Returns the address of the first code of the next row to draw.
const BYTE* sSkipRows(const BYTE* src, DWORD rows)
{
    while (rows--)
    {
        for (;;)
        {
            const BYTE b = *src++;
            // The end mark is tested before the skip bit, so a mark that has that bit set still
            // ends the row.
            if (b == CEL_RLE_END_ROW)
                break;
            // A literal code is followed by as many pixel bytes as its value, which are stepped
            // over. A skip code has no bytes after it.
            if (!(b & CEL_RLE_SKIP))
                src += b;
        }
    }
    return src;
}

// Draws rows of codes from src. Clipped chooses at compile time whether each pixel is tested
// against the range; without it clipLeft and clipRight are ignored, and the caller must have made
// sure that the whole frame fits.
template <typename Op, bool Clipped>
void sBlit(const BYTE* src, BYTE* row, std::ptrdiff_t step, LONG left, LONG clipLeft, LONG clipRight, DWORD rows,
           const Tables& t)
{
    for (DWORD r = 0; r < rows; ++r, row += step)
    {
        LONG column = left;
        for (;;)
        {
            const BYTE b = *src++;
            if (b == CEL_RLE_END_ROW)
                break;
            const LONG n = b & 0x7F;
            if (b & CEL_RLE_SKIP)
            {
                // Skipped pixels are transparent: the column moves on and the buffer keeps what it
                // had.
                column += n;
                continue;
            }
            if constexpr (Clipped)
            {
                // The column is compared before row[column] is touched, so columns left of the
                // range, even negative ones, are counted but neither read nor written.
                for (LONG i = 0; i < n; ++i, ++column)
                    if (column >= clipLeft && column < clipRight)
                        row[column] = Op::px(t, src[i], row[column]);
            }
            else if constexpr (Op::kBlock)
            {
                std::memcpy(row + column, src, std::size_t(n));
                column += n;
            }
            else
            {
                BYTE* d = row + column;
                LONG i = 0;
                // Blocks of eight with a fixed inner count are easy for the compiler to unroll;
                // the loop after them does the rest. A run of 19 is two blocks and then 3 single
                // pixels.
                for (; i + 8 <= n; i += 8)
                    for (int k = 0; k < 8; ++k)
                        d[i + k] = Op::px(t, src[i + k], d[i + k]);
                for (; i < n; ++i)
                    d[i] = Op::px(t, src[i], d[i]);
                column += n;
            }
            src += n;
        }
    }
}

// Turns the runtime choice of clipping into the template argument, so that the test is made once
// per frame and not once per pixel.
template <typename Op>
void sDispatch(bool clipped, const BYTE* src, BYTE* row, std::ptrdiff_t step, LONG left, LONG clipLeft,
               LONG clipRight, DWORD rows, const Tables& t)
{
    if (clipped)
        sBlit<Op, true>(src, row, step, left, clipLeft, clipRight, rows, t);
    else
        sBlit<Op, false>(src, row, step, left, clipLeft, clipRight, rows, t);
}
} // namespace

void CodecDrawRleFrame(const CelFrame* frame, BYTE* rowStart, LONG left, LONG clipLeft, LONG clipRight, LONG pitch,
                       DWORD skipRows, DWORD rows, const BYTE* mapTable, const BYTE* blendTable,
                       const BYTE* remapTable)
{
    MX_CHECK(frame && rowStart);
    // The sum is made in 64 bits, since two large DWORDs could wrap round to a small number and
    // pass the check.
    MX_CHECK(std::uint64_t{skipRows} + rows <= frame->height);
    const bool ranged = clipLeft != 0 || clipRight != 0;
    // Without a range the frame must fit the row; our callers check, this keeps a slip from writing astray.
    MX_CHECK(ranged || (left >= 0 && std::int64_t{left} + frame->width <= pitch));
    // The right end must lie below clipRight for the unclipped loop. A frame that ends exactly at
    // clipRight goes through the clipped loop, with the same pixels.
    const bool clipped = ranged && !(left >= clipLeft && std::int64_t{left} + frame->width < clipRight);
    // The pitch is widened to a signed pointer-sized type before it is negated, so that bottom-up
    // frames step back through the buffer.
    const std::ptrdiff_t step = (frame->orientation & CEL_ORIENT_TOP_DOWN) ? pitch : -std::ptrdiff_t{pitch};
    const BYTE* src = sSkipRows(frame->data, skipRows);
    const Tables t{mapTable, blendTable, remapTable};
    // When blend and map are both given the remap table is not used; without blend, map and remap
    // are combined.
    if (blendTable)
    {
        if (mapTable)
            sDispatch<OpMapBlend>(clipped, src, rowStart, step, left, clipLeft, clipRight, rows, t);
        else if (remapTable)
            sDispatch<OpRemapBlend>(clipped, src, rowStart, step, left, clipLeft, clipRight, rows, t);
        else
            sDispatch<OpBlend>(clipped, src, rowStart, step, left, clipLeft, clipRight, rows, t);
    }
    else if (mapTable)
    {
        if (remapTable)
            sDispatch<OpMapRemap>(clipped, src, rowStart, step, left, clipLeft, clipRight, rows, t);
        else
            sDispatch<OpMap>(clipped, src, rowStart, step, left, clipLeft, clipRight, rows, t);
    }
    else if (remapTable)
        sDispatch<OpRemap>(clipped, src, rowStart, step, left, clipLeft, clipRight, rows, t);
    else
        sDispatch<OpCopy>(clipped, src, rowStart, step, left, clipLeft, clipRight, rows, t);
}

void CelCmpDrawFrame(const DrawRequest* request, LONG x, LONG y, LONG clipLeft, LONG clipRight, BYTE* buffer,
                     LONG bufferRows, LONG pitch, const BYTE* mapTable, const BYTE* blendTable,
                     const BYTE* remapTable)
{
    MX_CHECK(request && buffer);
    const CelFrame* frame = request->frameOut;
    MX_CHECK(frame);
    // A request may come without a file, and then only its frame is looked at. With a file, its
    // version and encoding must be the ones this blitter reads.
    if (const CelFile* cel = request->celFile)
    {
        MX_CHECK(cel->version == CEL_VERSION);
        // A file marked not to be drawn is the data's choice, not our bug.
        if (cel->image && (CelReadWord(cel->image + 4) & CEL_FLAG_NO_DRAW))
            return;
        MX_CHECK(cel->encoding == CEL_ENCODING_RLE);
    }
    if (frame->width == 0 || frame->height == 0 || bufferRows <= 0 || pitch <= 0)
        return;
    const std::int64_t height = frame->height;
    const std::int64_t first = std::int64_t{y} + frame->offsetY; // buffer row of the first stored row
    std::int64_t skip = 0, rows = 0, start = 0;
    if (frame->orientation & CEL_ORIENT_TOP_DOWN)
    {
        // Rows go down from the first; those above row 0 and below the last row are dropped.
        skip = first < 0 ? -first : 0;
        // With first = -3, 10 stored rows and 5 buffer rows, skip is 3, start is 0 and min(7, 5) =
        // 5 rows are drawn.
        start = first + skip;
        rows = std::min(height - skip, std::int64_t{bufferRows} - start);
    }
    else
    {
        // Bottom-up rows climb from first to row 0, so at most first + 1 of them fit. A first
        // above the buffer makes this 0 or less, and nothing is drawn.
        rows = std::min(height, first + 1);
        start = first;
        if (first >= bufferRows)
        {
            // With first = 12, 10 stored rows and 10 buffer rows, skip is 3, 7 rows remain, and
            // they fill buffer rows 9 up to 3.
            skip = first - bufferRows + 1;
            rows -= skip;
            start = bufferRows - 1;
        }
    }
    if (rows <= 0)
        return;
    const std::int64_t left = std::int64_t{x} + frame->offsetX;
    // Far outside any buffer: the columns would not fit our column arithmetic.
    if (left < -kFarColumn || left > kFarColumn || frame->width > DWORD(kFarColumn))
        return;
    LONG cl = clipLeft, cr = clipRight;
    if (cl == 0 && cr == 0)
    {
        if (left < 0 || left + frame->width > pitch)
            return;
    }
    else
    {
        cl = std::max<LONG>(cl, 0);
        cr = std::min<LONG>(cr, pitch);
        // This also catches a range that became empty when it was cut to the buffer. Passed on as
        // 0 and 0 it would be read as no range at all.
        if (cl >= cr || left >= cr || left + frame->width <= cl)
            return;
    }
    CodecDrawRleFrame(frame, buffer + start * pitch, LONG(left), cl, cr, pitch, DWORD(skip), DWORD(rows), mapTable,
                      blendTable, remapTable);
}
