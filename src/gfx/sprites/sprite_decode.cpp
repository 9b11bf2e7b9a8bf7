// The compressed-sprite decoder. Per direction: frame headers, a bounding box cut
// into cells of about 4x4 pixels, a first pass that decodes a stack of up to four
// colours per cell (reusing the cell's colours of the previous frame where the data
// says so), a second pass that decodes each pixel's index into its cell's stack, and
// run-length coding of each finished frame. The work buffers are process-wide and
// used under one lock; each stream reader is bounded by its own size.
#include "gfx/sprites/sprite_decode.h"

#include <algorithm>
#include <cstring>

#include "gfx/sprites/cel_file.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "util/folders.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
// Between directions the decoder yields when it has run this long.
constexpr DWORD kYieldMs = 11;
constexpr DWORD kCellSpan = 4;

// One bit stream within a larger buffer. The start, end and position are in bits, while byteSize
// limits which bytes may be loaded. Once set, overflow stays set until the reader is reset, so
// callers can do several reads and test it once.
struct BitReader
{
    const BYTE* data;
    std::uint64_t start; // bit positions within data
    std::uint64_t end;
    std::uint64_t pos;
    std::uint64_t byteSize;
    bool overflow;
};

void sReaderInit(BitReader* r, const BYTE* data, std::uint64_t byteSize, std::uint64_t startBit,
                 std::uint64_t endBit)
{
    *r = BitReader{data, startBit, endBit, startBit, byteSize, false};
}

// Bits are taken from the least significant bit of each byte upwards (the same order as
// little-endian 32-bit words read from bit 0 up).
inline DWORD sRead(BitReader* r, DWORD n)
{
    if (n == 0)
        return 0;
    // The second test covers a position already past the end, where the unsigned subtraction would
    // wrap to a huge number. A read that does not fit returns 0 and moves to the end.
    if (r->end - r->pos < n || r->pos > r->end)
    {
        r->overflow = true;
        r->pos = r->end;
        return 0;
    }
    const std::uint64_t byte = r->pos >> 3;
    const unsigned shift = unsigned(r->pos & 7);
    std::uint64_t word = 0;
    // Up to 32 bits after a shift of up to 7 need at most 39, so one 64-bit load is enough. Near
    // the end of the buffer the bytes are gathered singly to stay inside it. With byte 0xB4,
    // position 2 and n = 3, the shift gives 0x2D and the mask leaves 5.
    if (byte + 8 <= r->byteSize)
        std::memcpy(&word, r->data + byte, 8);
    else
        for (std::uint64_t i = 0; byte + i < r->byteSize && i < 8; ++i)
            word |= std::uint64_t{r->data[byte + i]} << (8 * i);
    r->pos += n;
    return DWORD((word >> shift) & ((std::uint64_t{1} << n) - 1));
}

// A colour step: 4-bit codes summed up to and including the first that is not 15. Eight
// codes are looked at in one read where the stream has them.
DWORD sReadCodeSum(BitReader* r)
{
    DWORD sum = 0;
    while (!r->overflow)
    {
        if (r->end - r->pos < 32 || r->pos > r->end)
        {
            const DWORD c = sRead(r, 4);
            sum += c;
            // A read past the end returns 0, which also ends the sum here.
            if (c != 15)
                break;
            continue;
        }
        const DWORD word = sRead(r, 32);
        const DWORD notFifteen = ~word;
        if (notFifteen == 0)
        {
            sum += 8 * 15;
            continue;
        }
        // The lowest zero bit of the word lies in the first code that is not 15. For codes 15, 15,
        // 3 that is bit 10, so k = 2, the sum is 30 + 3 = 33, and 20 of the 32 bits are given
        // back.
        const DWORD k = DWORD(__builtin_ctz(notFifteen)) / 4; // codes of 15 before the last one
        sum += 15 * k + ((word >> (4 * k)) & 0xF);
        r->pos -= 32 - 4 * (k + 1); // give back the codes after it
        break;
    }
    return sum;
}

LONG sReadSigned(BitReader* r, DWORD n)
{
    const DWORD v = sRead(r, n);
    // A width of 0 must leave here, since the shift by n - 1 below would be invalid. Otherwise the
    // top bit read is the sign: 13 read with n = 4 has bit 3 set and becomes -3.
    if (n == 0 || n == 32)
        return LONG(v);
    if (v & (1u << (n - 1)))
        return LONG(v | ~((1u << n) - 1));
    return LONG(v);
}

struct DccFrame
{
    DWORD variable0;
    DWORD width;
    DWORD height;
    LONG offsetX;
    LONG offsetY;
    DWORD optionalLength;
    DWORD codedLength;
    DWORD bottomUp;
    std::int64_t top;
    DWORD boxX; // place in the box
    DWORD boxY;
};

// The state of one grid cell of the box, carried from frame to frame. The first pass uses
// lastEntry alone; the second also keeps the rectangle, so that an unchanged cell can be copied
// from where it was last drawn.
struct DccCell
{
    LONG lastEntry;   // -1: none
    DWORD x, y, w, h; // last decoded frame cell, in the bitmap
};

// During the first pass these are positions in the direction's colour map; sDecodeDirection
// replaces them with the mapped values before the second pass.
struct DccEntry
{
    BYTE value[4];
};

// A frame's cells along one axis: grid-aligned spans, the last joining the one before
// when it would be one pixel wide.
struct Spans
{
    DWORD start[DCC_MAX_CELLS + 2];
    DWORD size[DCC_MAX_CELLS + 2];
    DWORD count;
};

struct CodecState
{
    // Points at the fixed text of the latest refusal. A later success does not clear it.
    const char* lastRefusal;
    LONG lockCount;
    CRITICAL_SECTION lock;
    DccFrame frames[DCC_MAX_FRAMES];
    DccCell cells[DCC_MAX_CELLS];
    DccEntry entries[DCC_MAX_ENTRIES];
    // Rows are boxW bytes apart for the current direction. Frames are drawn over one another here,
    // which lets an unchanged cell take its pixels from an earlier frame.
    BYTE bitmap[DCC_MAX_BITMAP];
    // A joined last span can be 5 pixels long on either axis, hence 5 by 5.
    BYTE scratch[5 * 5];
    Spans columns;
    Spans rows;
};
CodecState sCodecState;

// Cuts at multiples of 4 in box coordinates, so the first span may be short. From 3 with length 6
// the cuts give 3-4, 4-8 and 8-9; the last is one pixel wide and joins its neighbour, leaving
// sizes 1 and 5.
void sSpans(DWORD first, DWORD length, Spans* s)
{
    s->count = 0;
    DWORD pos = first;
    const DWORD end = first + length;
    while (pos < end)
    {
        const DWORD next = std::min<DWORD>((pos / kCellSpan + 1) * kCellSpan, end);
        s->start[s->count] = pos;
        s->size[s->count] = next - pos;
        ++s->count;
        pos = next;
    }
    if (s->count >= 2 && s->size[s->count - 1] == 1)
    {
        --s->count;
        ++s->size[s->count - 1];
    }
}

struct Direction
{
    DWORD frameCount;
    DWORD flags;
    DWORD boxW, boxH, cellsW;
    BYTE colours[256];
    DWORD colourCount;
    // The code reader serves both passes: the colour steps of all frames come first and the pixel
    // indexes follow, so its position must carry over from one pass to the next.
    BitReader equal, mask, type, raw, code;
    DWORD entryCount;
};

// Fills the shared frame table and leaves the reader at the stream sizes. CodecDecodeDcc runs it
// on each direction before allocating, and sDecodeDirection runs it again because the table holds
// only one direction at a time.
const char* sReadFrames(BitReader* r, Direction* dir, DWORD decodedSize)
{
    CodecState& s = sCodecState;
    dir->flags = sRead(r, 2);
    DWORD bits[DCC_FRAME_FIELDS];
    // Each 4-bit code selects a field width from the table, and those widths then apply to all
    // frames of the direction.
    for (DWORD& b : bits)
        b = kDccFieldBits[sRead(r, 4)];
    std::uint64_t optional = 0, decoded = 0;
    for (DWORD f = 0; f < dir->frameCount; ++f)
    {
        DccFrame& fr = s.frames[f];
        fr.variable0 = sRead(r, bits[0]);
        fr.width = sRead(r, bits[1]);
        fr.height = sRead(r, bits[2]);
        fr.offsetX = sReadSigned(r, bits[3]);
        fr.offsetY = sReadSigned(r, bits[4]);
        fr.optionalLength = sRead(r, bits[5]);
        fr.codedLength = sRead(r, bits[6]);
        fr.bottomUp = sRead(r, 1);
        if (r->overflow)
            return "frame headers run past the direction";
        if (std::uint64_t{fr.width} * fr.height > DCC_MAX_BITMAP)
            return "frame larger than the work bitmap";
        // The longest rows a frame can code: a skip and a one-pixel run for every two pixels.
        const std::uint64_t longest = std::uint64_t{fr.height} * ((3ull * fr.width + 1) / 2 + 1);
        // For a row 5 wide, three single pixels and two skips take 3 * 2 + 2 = 8 bytes, plus the
        // end mark makes 9, which is what (15 + 1) / 2 + 1 gives. An empty frame may code nothing,
        // as sWriteFrame writes no rows for it.
        if (fr.codedLength > longest || ((fr.width == 0 || fr.height == 0) && fr.codedLength != 0))
            return "coded length impossible for the frame";
        // For a frame that is not bottom-up, offsetY is the row just below the frame: with offsetY
        // 10 and height 4 it covers rows 6 to 9, so top is 6.
        fr.top = fr.bottomUp ? std::int64_t{fr.offsetY} : std::int64_t{fr.offsetY} - fr.height;
        optional += fr.optionalLength;
        decoded += CEL_FRAME_HEADER_SIZE + fr.codedLength + CEL_FRAME_FILL;
    }
    if (decoded != decodedSize)
        return "decoded size differs from its frames";
    if (optional)
    {
        // The optional bytes start on a byte boundary, so position 13 moves to 16. They are
        // skipped, not decoded.
        r->pos = (r->pos + 7) & ~std::uint64_t{7};
        if (optional * 8 > r->end - std::min(r->pos, r->end))
            return "optional bytes run past the direction";
        r->pos += optional * 8;
    }
    return nullptr;
}

const char* sReadStreams(BitReader* r, Direction* dir, const BYTE* data, std::uint64_t byteSize)
{
    const DWORD equalSize = (dir->flags & DCC_FLAG_EQUAL_CELLS) ? sRead(r, DCC_STREAM_SIZE_BITS) : 0;
    const DWORD maskSize = sRead(r, DCC_STREAM_SIZE_BITS);
    DWORD typeSize = 0, rawSize = 0;
    if (dir->flags & DCC_FLAG_RAW_STREAMS)
    {
        typeSize = sRead(r, DCC_STREAM_SIZE_BITS);
        rawSize = sRead(r, DCC_STREAM_SIZE_BITS);
    }
    dir->colourCount = 0;
    for (DWORD word = 0; word < 8; ++word)
    {
        const DWORD bits = sRead(r, 32);
        // The 256 bits say which colour values occur, and the map lists them in rising order. If
        // only 0, 35 and 40 are set, a coded colour of 2 stands for 40.
        for (DWORD b = 0; b < 32; ++b)
            if (bits & (1u << b))
                dir->colours[dir->colourCount++] = BYTE(word * 32 + b);
    }
    if (r->overflow)
        return "stream sizes run past the direction";
    std::uint64_t pos = r->pos;
    // The streams lie back to back in the order of the calls below. The end is clamped so that no
    // reader passes the direction, and pos still advances by the full size so that the test after
    // the calls can refuse it.
    auto take = [&](BitReader* s, DWORD size)
    {
        const std::uint64_t end = std::min(pos + size, r->end);
        sReaderInit(s, data, byteSize, pos, end);
        pos += size;
    };
    take(&dir->equal, equalSize);
    take(&dir->mask, maskSize);
    take(&dir->type, typeSize);
    take(&dir->raw, rawSize);
    if (pos > r->end)
        return "streams run past the direction";
    // The code stream has no size of its own and takes whatever is left of the direction.
    sReaderInit(&dir->code, data, byteSize, pos, r->end);
    return nullptr;
}

// Builds the smallest box around all frames, places each frame in it and marks the cells as having
// no colours yet. It needs the frame table from sReadFrames, and its limits keep later writes
// within the bitmap and cell arrays.
const char* sBox(Direction* dir)
{
    CodecState& s = sCodecState;
    std::int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    for (DWORD f = 0; f < dir->frameCount; ++f)
    {
        const DccFrame& fr = s.frames[f];
        minX = std::min<std::int64_t>(minX, fr.offsetX);
        maxX = std::max<std::int64_t>(maxX, std::int64_t{fr.offsetX} + fr.width);
        minY = std::min(minY, fr.top);
        maxY = std::max(maxY, fr.top + fr.height);
    }
    if (dir->frameCount == 0)
        minX = maxX = minY = maxY = 0;
    const std::int64_t w = maxX - minX, h = maxY - minY;
    if (w * h > std::int64_t{DCC_MAX_BITMAP} || w > DCC_MAX_BITMAP || h > DCC_MAX_BITMAP)
        return "bounding box larger than the work bitmap";
    const std::int64_t cellsW = (w + 3) / 4, cellsH = (h + 3) / 4;
    if (cellsW * cellsH > std::int64_t{DCC_MAX_CELLS})
        return "bounding box has too many cells";
    dir->boxW = DWORD(w);
    dir->boxH = DWORD(h);
    dir->cellsW = DWORD(cellsW);
    for (DWORD f = 0; f < dir->frameCount; ++f)
    {
        DccFrame& fr = s.frames[f];
        fr.boxX = DWORD(fr.offsetX - minX);
        fr.boxY = DWORD(fr.top - minY);
    }
    for (DWORD c = 0; c < DWORD(cellsW * cellsH); ++c)
        s.cells[c] = DccCell{-1, 0, 0, 0, 0};
    return nullptr;
}

// First pass for one frame cell: its colour stack, unless the data says the cell is unchanged.
const char* sFirstPassCell(Direction* dir, DccCell* cell)
{
    CodecState& s = sCodecState;
    const DccEntry* prev = cell->lastEntry >= 0 ? &s.entries[cell->lastEntry] : nullptr;
    // A cell met for the first time reads all four colours, so the code below never needs prev
    // when it is null.
    DWORD mask = 0xF;
    if (prev)
    {
        // A set bit keeps the previous stack and adds no entry. Without an equal-cell stream no
        // bit is read.
        if (dir->equal.end > dir->equal.start && sRead(&dir->equal, 1))
            return dir->equal.overflow ? "equal-cell stream runs out" : nullptr;
        mask = sRead(&dir->mask, 4);
        if (dir->mask.overflow)
            return "pixel-mask stream runs out";
    }
    if (dir->entryCount >= DCC_MAX_ENTRIES)
        return "too many colour stacks";
    DccEntry& e = s.entries[dir->entryCount];
    bool raw = false;
    if (mask && dir->type.end > dir->type.start)
        raw = sRead(&dir->type, 1) != 0;
    DWORD last = 0;
    int endedAt = -1;
    // Colours are read from slot 3 down. Slots outside the mask keep their previous colour, and a
    // non-raw colour is a step from the last one read, modulo 256.
    for (int p = 3; p >= 0; --p)
    {
        if (!(mask & (1u << p)))
        {
            e.value[p] = prev->value[p];
            continue;
        }
        DWORD v;
        if (raw)
            v = sRead(&dir->raw, 8);
        else
        {
            v = (last + sReadCodeSum(&dir->code)) & 0xFF;
        }
        e.value[p] = BYTE(v);
        // A repeat of the last colour ends the stack early. As last begins at 0, a first colour of
        // 0 means that none follow.
        if (v == last)
        {
            endedAt = p;
            break;
        }
        last = v;
    }
    if (dir->type.overflow || dir->raw.overflow || dir->code.overflow)
        return "colour streams run out";
    // An early end moves the colours read into the lowest masked slots, latest first, and zeroes
    // the other masked ones. With mask 0xF and colours 5, 9, 9, reading ends at slot 1 and the
    // stack becomes 9, 5, 0, 0.
    if (endedAt >= 0)
    {
        BYTE moved[4];
        int n = 0;
        for (int q = endedAt + 1; q <= 3; ++q)
            if (mask & (1u << q))
                moved[n++] = e.value[q];
        int i = 0;
        for (int q = 0; q <= 3; ++q)
            if (mask & (1u << q))
            {
                e.value[q] = i < n ? moved[i] : 0;
                ++i;
            }
        // The reading loop stopped before these slots, so those outside the mask still need their
        // previous colours.
        for (int q = 0; q < endedAt; ++q)
            if (!(mask & (1u << q)))
                e.value[q] = prev->value[q];
    }
    cell->lastEntry = LONG(dir->entryCount++);
    return nullptr;
}

// Visits a frame's cells row by row, left to right, until fn returns a reason to stop. Both passes
// go through here, because the second takes the colour stacks in exactly the order the first made
// them.
template <typename CellFn>
const char* sForEachCell(Direction* dir, DWORD f, CellFn fn)
{
    const DccFrame& fr = sCodecState.frames[f];
    sSpans(fr.boxX, fr.width, &sCodecState.columns);
    sSpans(fr.boxY, fr.height, &sCodecState.rows);
    for (DWORD ry = 0; ry < sCodecState.rows.count; ++ry)
        for (DWORD cx = 0; cx < sCodecState.columns.count; ++cx)
        {
            // Span starts are box coordinates, so dividing by 4 gives the grid cell. Start (4, 8)
            // with 10 cells per row is cell 2 * 10 + 1 = 21.
            const DWORD g =
                (sCodecState.rows.start[ry] / kCellSpan) * dir->cellsW + sCodecState.columns.start[cx] / kCellSpan;
            if (const char* why =
                    fn(&sCodecState.cells[g], sCodecState.columns.start[cx], sCodecState.rows.start[ry],
                       sCodecState.columns.size[cx], sCodecState.rows.size[ry]))
                return why;
        }
    return nullptr;
}

const char* sSecondPassCell(Direction* dir, DccCell* cell, DWORD x, DWORD y, DWORD w, DWORD h, DWORD* nextEntry)
{
    CodecState& s = sCodecState;
    const DWORD pitch = dir->boxW;
    BYTE* place = s.bitmap + std::size_t{y} * pitch + x;
    // The test matches that of the first pass, so both read the equal-cell stream in step.
    if (cell->lastEntry >= 0 && dir->equal.end > dir->equal.start && sRead(&dir->equal, 1))
    {
        // An unchanged cell is copied only if its size is the same; otherwise it is filled with 0.
        if (cell->w == w && cell->h == h)
        {
            const BYTE* from = s.bitmap + std::size_t{cell->y} * pitch + cell->x;
            if (from != place)
            {
                // Old and new places can overlap, as with columns 5-7 and 4-6 of one grid cell, so
                // the pixels go through the scratch buffer.
                for (DWORD r = 0; r < h; ++r)
                    std::memcpy(s.scratch + r * w, from + std::size_t{r} * pitch, w);
                for (DWORD r = 0; r < h; ++r)
                    std::memcpy(place + std::size_t{r} * pitch, s.scratch + r * w, w);
            }
        }
        else
            for (DWORD r = 0; r < h; ++r)
                std::memset(place + std::size_t{r} * pitch, 0, w);
    }
    else
    {
        if (*nextEntry >= dir->entryCount)
            return "more cells than colour stacks";
        cell->lastEntry = LONG(*nextEntry);
        const DccEntry& e = s.entries[(*nextEntry)++];
        // The stack decides how many bits a pixel needs: none if the first two colours match, one
        // if the second and third match, otherwise two. A stack of 9, 0, 0, 0 needs one bit to
        // choose between 9 and 0.
        const DWORD bits = e.value[1] == e.value[0] ? 0 : e.value[2] == e.value[1] ? 1 : 2;
        if (bits == 0)
            for (DWORD r = 0; r < h; ++r)
                std::memset(place + std::size_t{r} * pitch, e.value[0], w);
        else
            for (DWORD r = 0; r < h; ++r)
            {
                // A row of a cell is at most 5 pixels of 2 bits: one read, then split.
                const DWORD row = sRead(&dir->code, bits * w);
                const DWORD mask = (1u << bits) - 1;
                const BYTE v[4] = {e.value[0], e.value[1], e.value[2], e.value[3]};
                BYTE* out = place + std::size_t{r} * pitch;
                // The leftmost pixel is in the lowest bits: with one bit per pixel, a row value of
                // 6 over four pixels gives indexes 0, 1, 1, 0.
                for (DWORD c = 0; c < w; ++c)
                    out[c] = v[(row >> (c * bits)) & mask];
            }
        if (dir->code.overflow)
            return "pixel indexes run out";
    }
    if (dir->equal.overflow)
        return "equal-cell stream runs out";
    // Also updated after a copy or a clear, so the next unchanged cell copies from the latest
    // place.
    cell->x = x;
    cell->y = y;
    cell->w = w;
    cell->h = h;
    return nullptr;
}

const char* sWriteFrame(const Direction* dir, const DccFrame& fr, BYTE* out, DWORD room, DWORD* used)
{
    const DWORD need = CEL_FRAME_HEADER_SIZE + fr.codedLength + CEL_FRAME_FILL;
    if (need > room)
        return "frame records exceed the decoded size";
    CelWriteWord(out, fr.variable0);
    CelWriteWord(out + 4, fr.width);
    CelWriteWord(out + 8, fr.height);
    CelWriteWord(out + 12, DWORD(fr.offsetX));
    CelWriteWord(out + 16, DWORD(fr.offsetY));
    CelWriteWord(out + 20, 0);
    CelWriteWord(out + 24, 0);
    CelWriteWord(out + 28, fr.codedLength);
    DWORD written = 0;
    if (fr.width && fr.height)
        written =
            CodecEncodeRleRows(sCodecState.bitmap + std::size_t{fr.boxY} * dir->boxW + fr.boxX, dir->boxW,
                               fr.width, fr.height, fr.bottomUp, out + CEL_FRAME_HEADER_SIZE, fr.codedLength);
    // The rows are encoded afresh and must come to the length the frame header promised. This also
    // catches the encoder's too-long result.
    if (written != fr.codedLength)
        return "Sprite Decompression Error";
    std::memset(out + CEL_FRAME_HEADER_SIZE + fr.codedLength, 0, CEL_FRAME_FILL);
    *used = need;
    return nullptr;
}

const char* sDecodeDirection(const BYTE* data, DWORD begin, DWORD end, DWORD frameCount, BYTE* out,
                             DWORD decodedSize)
{
    CodecState& s = sCodecState;
    Direction dir{};
    dir.frameCount = frameCount;
    BitReader r;
    // The first 32 bits of a direction are its decoded size, which the caller has already read.
    sReaderInit(&r, data, end, std::uint64_t{begin} * 8 + 32, std::uint64_t{end} * 8);
    if (const char* why = sReadFrames(&r, &dir, decodedSize))
        return why;
    if (const char* why = sReadStreams(&r, &dir, data, end))
        return why;
    if (const char* why = sBox(&dir))
        return why;

    for (DWORD f = 0; f < frameCount; ++f)
    {
        if (!s.frames[f].width || !s.frames[f].height)
            continue;
        const char* why = sForEachCell(
            &dir, f, [&](DccCell* cell, DWORD, DWORD, DWORD, DWORD) { return sFirstPassCell(&dir, cell); });
        if (why)
            return why;
    }
    // Mapping waits until the first pass is over, since later stacks copy unmapped colours from
    // earlier ones and would otherwise be mapped twice.
    for (DWORD i = 0; i < dir.entryCount; ++i)
        for (BYTE& v : s.entries[i].value)
        {
            if (v >= dir.colourCount)
                return "colour index outside the colour map";
            v = dir.colours[v];
        }

    // The second pass starts with fresh cell records and the equal-cell stream from its start.
    const DWORD cellCount = dir.cellsW * ((dir.boxH + 3) / 4);
    for (DWORD c = 0; c < cellCount; ++c)
        s.cells[c] = DccCell{-1, 0, 0, 0, 0};
    // Only the equal-cell stream is rewound; the code stream goes on from where the first pass
    // left it.
    dir.equal.pos = dir.equal.start;
    dir.equal.overflow = false;
    DWORD nextEntry = 0, written = 0;
    for (DWORD f = 0; f < frameCount; ++f)
    {
        const DccFrame& fr = s.frames[f];
        if (fr.width && fr.height)
        {
            const char* why = sForEachCell(&dir, f,
                                           [&](DccCell* cell, DWORD x, DWORD y, DWORD w, DWORD h)
                                           { return sSecondPassCell(&dir, cell, x, y, w, h, &nextEntry); });
            if (why)
                return why;
        }
        DWORD used = 0;
        // A frame must be written out before the next one is drawn over it in the shared bitmap.
        if (const char* why = sWriteFrame(&dir, fr, out + written, decodedSize - written, &used))
            return why;
        written += used;
    }
    return written == decodedSize ? nullptr : "decoded size differs from its frames";
}
} // namespace

// Returns the bytes written, or 0xFFFFFFFF if they do not fit in room. Zero pixels become skips
// and trailing zeros are dropped: the row 0, 0, 7, 7, 0 gives a skip of 2, a run of 2 with its two
// pixels, and the end mark, 5 bytes in all.
DWORD CodecEncodeRleRows(const BYTE* topLeft, DWORD pitch, DWORD width, DWORD height, DWORD bottomUp, BYTE* dest,
                         DWORD room)
{
    constexpr DWORD kTooLong = 0xFFFFFFFFu;
    DWORD n = 0;
    for (DWORD i = 0; i < height; ++i)
    {
        // Rows are written from the bottom of the image upwards unless bottomUp is set.
        const DWORD y = bottomUp ? i : height - 1 - i;
        const BYTE* row = topLeft + std::size_t{y} * pitch;
        DWORD end = width;
        while (end && row[end - 1] == 0)
            --end;
        DWORD x = 0;
        while (x < end)
        {
            DWORD run = 0;
            const bool skip = row[x] == 0;
            while (x + run < end && (row[x + run] == 0) == skip && run < CEL_RLE_MAX_RUN)
                ++run;
            const DWORD bytes = skip ? 1 : run + 1;
            // n never exceeds room, so the subtraction cannot wrap.
            if (room - n < bytes)
                return kTooLong;
            dest[n++] = BYTE(skip ? (CEL_RLE_SKIP | run) : run);
            if (!skip)
            {
                std::memcpy(dest + n, row + x, run);
                n += run;
            }
            x += run;
        }
        if (n >= room)
            return kTooLong;
        dest[n++] = CEL_RLE_END_ROW;
    }
    return n;
}

// The size argument is how many bytes are in data, while fileSize is the length of the whole file,
// against which the offsets are checked. On a refusal in the offset loop some header fields have
// already been set.
BOOL CodecParseDccHeader(const BYTE* data, DWORD size, DWORD fileSize, CelDataHeader* header)
{
    if (!data || size < DCC_HEADER_SIZE || data[0] != DCC_SIGNATURE)
        return FALSE;
    const DWORD directions = data[2];
    if (directions > DCC_MAX_DIRECTIONS)
    {
        LogMessage("Compressed sprite refused: %u directions", directions);
        return FALSE;
    }
    const DWORD tableEnd = DCC_HEADER_SIZE + 4 * directions;
    if (size < tableEnd || fileSize < tableEnd)
        return FALSE;
    header->version = data[1];
    header->directionCount = directions;
    header->framesPerDirection = CelReadWord(data + 3);
    header->flags = CelReadWord(data + 7);
    header->encoding = 0;
    DWORD previous = tableEnd;
    for (DWORD d = 0; d < directions; ++d)
    {
        const DWORD offset = CelReadWord(data + DCC_HEADER_SIZE + 4 * d);
        // Offsets may repeat but never go back, so a direction's end is not before its start.
        if (offset < previous || offset > fileSize)
        {
            LogMessage("Compressed sprite refused: direction %u outside the file", d);
            return FALSE;
        }
        header->directionOffset[d] = previous = offset;
    }
    // The extra last offset lets the end of direction d be read as offset d + 1, even for the last
    // one.
    header->directionOffset[directions] = fileSize;
    header->status |= CEL_DATA_STATUS_COMPRESSED;
    return TRUE;
}

BOOL CodecReadDccHeader(const char* path, CelDataHeader* header)
{
    HZFILE file = nullptr;
    if (!UtilFileOpen(path, &file) || !file)
        return FALSE;
    BYTE bytes[DCC_HEADER_SIZE + 4 * DCC_MAX_DIRECTIONS] = {};
    DWORD got = 0;
    const DWORD fileSize = UtilFileGetSize(file, nullptr);
    // A file shorter than the largest possible header is read whole, and the parser then checks
    // that the bytes obtained cover the table.
    const DWORD want = std::min<DWORD>(sizeof bytes, fileSize);
    const BOOL read = UtilFileRead(file, bytes, want, &got, nullptr, nullptr, 0);
    UtilFileClose(file);
    if (!read || fileSize == 0xFFFFFFFFu)
        return FALSE;
    return CodecParseDccHeader(bytes, got, fileSize, header);
}

// Decodes a range of directions into one block from the pool, which passes to the caller. The data
// must begin at firstDirection, and directionOffsets is indexed by the file's direction number. On
// refusal the result is null and totalSize is 0. CodecLockInit must have been called first.
BYTE* CodecDecodeDcc(const BYTE* data, std::uint32_t pool, DWORD dataSize, const CelDataHeader* header,
                     DWORD* directionOffsets, DWORD firstDirection, DWORD directionCount, DWORD* totalSize,
                     const char* fileName)
{
    CodecState& s = sCodecState;
    MX_CHECK(s.lockCount > 0);
    MX_CHECK(header && directionOffsets && totalSize);
    *totalSize = 0;
    const char* name = fileName ? fileName : "";
    auto refuse = [&](const char* why, BYTE* buffer) -> BYTE*
    {
        LogMessage("Sprite Decompression Error -- File:%s (%s)", name, why);
        s.lastRefusal = why;
        if (buffer)
            POOL_FREE(pool, buffer);
        return nullptr;
    };
    if (!data || std::uint64_t{firstDirection} + directionCount > header->directionCount ||
        header->directionCount > DCC_MAX_DIRECTIONS)
        return refuse("directions outside the file", nullptr);
    if (header->framesPerDirection > DCC_MAX_FRAMES)
        return refuse("too many frames per direction", nullptr);

    EnterCriticalSection(&s.lock);
    // File offsets are made relative to the data: with directions at 1000, 1400 and 2000 and
    // firstDirection 1, base is 1400 and that direction covers bytes 0 to 600.
    const DWORD base = header->directionOffset[firstDirection];
    std::uint64_t total = 0;
    for (DWORD i = 0; i < directionCount; ++i)
    {
        const DWORD d = firstDirection + i;
        const DWORD begin = header->directionOffset[d] - base;
        const DWORD end = header->directionOffset[d + 1] - base;
        if (header->directionOffset[d] < base || end < begin || end > dataSize || end - begin < 4)
        {
            LeaveCriticalSection(&s.lock);
            return refuse("direction outside the data", nullptr);
        }
        // The frame headers must account for the size before it is allocated.
        Direction dir{};
        dir.frameCount = header->framesPerDirection;
        BitReader r;
        sReaderInit(&r, data, end, std::uint64_t{begin} * 8 + 32, std::uint64_t{end} * 8);
        if (const char* why = sReadFrames(&r, &dir, CelReadWord(data + begin)))
        {
            LeaveCriticalSection(&s.lock);
            return refuse(why, nullptr);
        }
        // Decoded directions lie end to end, so sizes of 300 and 500 give offsets 0 and 300 and a
        // total of 800.
        directionOffsets[d] = DWORD(total);
        total += CelReadWord(data + begin);
    }
    if (total > 0x7FFFFFFFu)
    {
        LeaveCriticalSection(&s.lock);
        return refuse("decoded size too large", nullptr);
    }
    auto* out = static_cast<BYTE*>(POOL_ALLOC(pool, total ? total : 1, 0));
    DWORD noted = GetTickCount();
    for (DWORD i = 0; i < directionCount; ++i)
    {
        if (GetTickCount() - noted >= kYieldMs)
        {
            // The codec lock stays held during the yield, so another decode still waits.
            SwitchToThread();
            noted = GetTickCount();
        }
        const DWORD d = firstDirection + i;
        const DWORD begin = header->directionOffset[d] - base;
        const DWORD end = header->directionOffset[d + 1] - base;
        const DWORD decodedSize = CelReadWord(data + begin);
        if (const char* why = sDecodeDirection(data, begin, end, header->framesPerDirection,
                                               out + directionOffsets[d], decodedSize))
        {
            LeaveCriticalSection(&s.lock);
            return refuse(why, out);
        }
    }
    LeaveCriticalSection(&s.lock);
    *totalSize = DWORD(total);
    return out;
}

const char* CodecLastRefusal() { return sCodecState.lastRefusal ? sCodecState.lastRefusal : ""; }

// Calls are counted: the first creates the lock, and the matching last CodecLockRelease deletes
// it.
void CodecLockInit()
{
    CodecState& s = sCodecState;
    if (InterlockedIncrement(&s.lockCount) == 1)
        InitializeCriticalSection(&s.lock);
}

void CodecLockRelease()
{
    CodecState& s = sCodecState;
    MX_CHECK(s.lockCount > 0);
    if (InterlockedDecrement(&s.lockCount) == 0)
        DeleteCriticalSection(&s.lock);
}
