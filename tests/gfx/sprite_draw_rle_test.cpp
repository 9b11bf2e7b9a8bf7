// Run-length drawing: the seven table combinations in both loop forms, and clipping
// at every edge checked against a plain per-pixel placement of the same frame.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/sprites/sprite_draw_rle.h"

namespace
{
// A 6 x 4 frame with skips, a literal that crosses most columns and an index 0 inside a run.
// Stored rows, first stored first; -1 is transparent.
const int kRows[4][6] = {
    {1, 2, 3, 4, 5, 6},
    {-1, 7, 0, 8, -1, -1},
    {-1, -1, -1, -1, -1, 9},
    {10, -1, 11, 12, 13, -1},
};
// A byte below 0x80 counts the literal pixels after it, 0x80 ends the row, and a higher byte skips
// its low seven bits in columns. Row 1 is 0x81 (skip 1), 3, then 7, 0, 8, then 0x80; its two
// trailing transparent columns are not stored. These bytes and kRows describe the same picture, so
// change both together.
const std::vector<BYTE> kData = {6,    1,    2, 3, 4,    5, 6,  0x80, 0x81, 3,  7,  0,  8,
                                 0x80, 0x85, 1, 9, 0x80, 1, 10, 0x81, 3,    11, 12, 13, 0x80};

// The frame borrows kData rather than copying it, which is fine because kData has static lifetime.
CelFrame sFrame(DWORD orientation, LONG ox, LONG oy)
{
    CelFrame f{};
    f.orientation = orientation;
    f.width = 6;
    f.height = 4;
    f.offsetX = ox;
    f.offsetY = oy;
    f.dataLength = DWORD(kData.size());
    f.data = kData.data();
    return f;
}

constexpr LONG kPitch = 10, kBufferRows = 8;
// No index in kRows equals this value, so a byte still holding it marks a pixel the drawing left
// alone. It is also the destination colour that the blend cases read.
constexpr BYTE kBackground = 0xEE;

// Each call draws into a fresh buffer, so results can be compared whole and a stray write anywhere
// shows up. Passing 0 for both cl and cr means no clip range.
std::vector<BYTE> sDraw(const CelFrame& f, LONG x, LONG y, LONG cl, LONG cr, const BYTE* map = nullptr,
                        const BYTE* blend = nullptr, const BYTE* remap = nullptr)
{
    std::vector<BYTE> buffer(kPitch * kBufferRows, kBackground);
    DrawRequest r{};
    r.frameOut = &f;
    CelCmpDrawFrame(&r, x, y, cl, cr, buffer.data(), kBufferRows, kPitch, map, blend, remap);
    return buffer;
}

// Where each pixel goes, by the rules and nothing else.
std::vector<BYTE> sReference(const CelFrame& f, LONG x, LONG y, LONG cl, LONG cr)
{
    std::vector<BYTE> buffer(kPitch * kBufferRows, kBackground);
    const LONG left = x + f.offsetX, first = y + f.offsetY;
    const bool ranged = cl || cr;
    // Without a range a frame that does not fit sideways is dropped whole: at x = 6 it would end
    // at column 12 of 10. Rows are still cut one by one below.
    if (!ranged && (left < 0 || left + LONG(f.width) > kPitch))
        return buffer;
    for (LONG i = 0; i < 4; ++i)
    {
        // Unless bit 0 is set, the first stored row is the lowest and later ones go upwards: y = 5
        // fills rows 5, 4, 3, 2.
        const LONG row = (f.orientation & 1) ? first + i : first - i;
        if (row < 0 || row >= kBufferRows)
            continue;
        for (LONG c = 0; c < 6; ++c)
        {
            // The range is half-open, so clipRight itself is not drawn. With x = 1 and range 1 to
            // 5, the first row keeps 1 to 4 and loses 5 and 6.
            const LONG col = left + c;
            // A range is kept within the row.
            if (kRows[i][c] < 0 || (ranged && (col < cl || col >= cr || col < 0 || col >= kPitch)))
                continue;
            buffer[row * kPitch + col] = BYTE(kRows[i][c]);
        }
    }
    return buffer;
}
} // namespace

TEST(SpriteDrawRle, ClippingAtEveryEdge)
{
    struct Case
    {
        const char* what;
        DWORD orientation;
        LONG x, y, cl, cr;
    };
    // In the last case the frame covers columns 5 to 10; without the cut at the pitch, column 10
    // would land in column 0 of the next buffer row.
    const Case cases[] = {
        {"inside, no range", 0, 2, 5, 0, 0},
        {"inside the range", 0, 2, 5, 1, 9},
        {"first row on bufferRows + 2 loses three rows", 0, 2, kBufferRows + 2, 0, 0},
        {"rows above row 0 are dropped", 0, 2, 1, 0, 0},
        {"negative left without a range is not drawn", 0, -2, 5, 0, 0},
        {"negative left with a range is cut", 0, -2, 5, 0, 10},
        {"past the pitch without a range is not drawn", 0, 6, 5, 0, 0},
        {"a literal straddling clipRight", 0, 1, 5, 1, 5},
        {"clipLeft inside the frame", 0, 1, 5, 4, 10},
        {"entirely right of the range", 0, 7, 5, 1, 6},
        {"entirely below the buffer", 0, 2, kBufferRows + 4, 0, 0},
        {"top-down inside", 1, 2, 2, 0, 0},
        {"top-down past the last row", 1, 2, 6, 0, 0},
        {"top-down above row 0", 1, 2, -2, 0, 0},
        {"a range wider than the pitch stays in the rows", 0, 5, 5, -5, 40},
    };
    for (const Case& c : cases)
    {
        const CelFrame f = sFrame(c.orientation, 0, 0);
        EXPECT_EQ(sDraw(f, c.x, c.y, c.cl, c.cr), sReference(f, c.x, c.y, c.cl, c.cr)) << c.what;
    }
    // Offsets move the drawing point the same way the coordinates do.
    EXPECT_EQ(sDraw(sFrame(0, 3, -1), -1, 6, 0, 0), sReference(sFrame(0, 0, 0), 2, 5, 0, 0));
}

TEST(SpriteDrawRle, EveryTableCombinationInBothLoopForms)
{
    BYTE map[256], remap[256];
    std::vector<BYTE> blend(65536);
    for (int i = 0; i < 256; ++i)
    {
        map[i] = BYTE(i * 3 + 1);
        remap[i] = BYTE(255 - i);
    }
    // The destination picks the row of 256 and the source the column. The formula is not
    // symmetric, so swapped indices show: destination 238 with source 2 gives 228, the reverse
    // 164.
    for (int d = 0; d < 256; ++d)
        for (int s = 0; s < 256; ++s)
            blend[d * 256 + s] = BYTE(d ^ (s * 5));
    struct Combo
    {
        const char* what;
        const BYTE *map, *blend, *remap;
        // Gives the expected byte for source index s over destination d. The lambdas capture
        // nothing, which lets them convert to this plain function pointer.
        int (*value)(int s, int d, const BYTE* m, const BYTE* b, const BYTE* r);
    };
    // Remap acts before map or blend, except that map and blend together leave it out. For source
    // 1 over 0xEE, map and remap give map[254] = 251, blend and remap give 24, and map and blend
    // give 250.
    const Combo combos[] = {
        {"none", nullptr, nullptr, nullptr, [](int s, int, const BYTE*, const BYTE*, const BYTE*) { return s; }},
        {"map", map, nullptr, nullptr,
         [](int s, int, const BYTE* m, const BYTE*, const BYTE*) { return int(m[s]); }},
        {"remap", nullptr, nullptr, remap,
         [](int s, int, const BYTE*, const BYTE*, const BYTE* r) { return int(r[s]); }},
        {"map and remap", map, nullptr, remap,
         [](int s, int, const BYTE* m, const BYTE*, const BYTE* r) { return int(m[r[s]]); }},
        {"blend", nullptr, blend.data(), nullptr,
         [](int s, int d, const BYTE*, const BYTE* b, const BYTE*) { return int(b[d * 256 + s]); }},
        {"blend and remap", nullptr, blend.data(), remap,
         [](int s, int d, const BYTE*, const BYTE* b, const BYTE* r) { return int(b[d * 256 + r[s]]); }},
        {"map and blend, remap ignored", map, blend.data(), remap,
         [](int s, int d, const BYTE* m, const BYTE* b, const BYTE*) { return int(b[d * 256 + m[s]]); }},
    };
    const CelFrame f = sFrame(0, 0, 0);
    for (const Combo& c : combos)
    {
        // Unclipped (no range, and a range holding the whole frame) and clipped forms agree.
        const std::vector<BYTE> plain = sDraw(f, 2, 5, 0, 0, c.map, c.blend, c.remap);
        EXPECT_EQ(sDraw(f, 2, 5, 1, 9, c.map, c.blend, c.remap), plain) << c.what;
        // The frame covers columns 2 to 7, so this range cuts one column from each side.
        const std::vector<BYTE> clipped = sDraw(f, 2, 5, 3, 7, c.map, c.blend, c.remap);
        // Holds the untranslated indices, which serve as the source values for the expected
        // result. Index 0 counts as a drawn pixel here and goes through the tables like the
        // others.
        const std::vector<BYTE> placed = sReference(f, 2, 5, 0, 0);
        for (LONG i = 0; i < kPitch * kBufferRows; ++i)
        {
            const LONG col = i % kPitch;
            const BYTE want = placed[i] == kBackground
                                  ? kBackground
                                  : BYTE(c.value(placed[i], kBackground, c.map, c.blend, c.remap));
            // Transparent pixels stay untouched, blend or not.
            ASSERT_EQ(plain[i], want) << c.what << " at " << i;
            ASSERT_EQ(clipped[i], col >= 3 && col < 7 ? want : kBackground) << c.what << " clipped at " << i;
        }
    }
}

TEST(SpriteDrawRle, LongRowsUseTheBlockLoopsAlike)
{
    // 130 pixels need two literal runs; the eight-at-a-time loops must give the same as the clipped ones.
    std::vector<BYTE> data = {127};
    for (int i = 0; i < 127; ++i)
        data.push_back(BYTE(i + 1));
    // One count byte holds at most 127, as the high bit marks skips and row ends, so the last
    // three pixels need a second literal.
    data.insert(data.end(), {3, 200, 201, 202, 0x80});
    CelFrame f{};
    f.width = 130;
    f.height = 1;
    f.data = data.data();
    f.dataLength = DWORD(data.size());
    BYTE map[256];
    for (int i = 0; i < 256; ++i)
        map[i] = BYTE(i + 7);
    // Zero works as the untouched value because no index in this row maps to 0; only 249 would.
    std::vector<BYTE> a(140, 0), b(140, 0);
    DrawRequest r{};
    r.frameOut = &f;
    CelCmpDrawFrame(&r, 0, 0, 0, 0, a.data(), 1, 140, map, nullptr, nullptr);
    // The range ends one column short of the frame's 130, which forces clipping while leaving
    // columns 0 to 128 comparable.
    CelCmpDrawFrame(&r, 0, 0, 0, 129, b.data(), 1, 140, map, nullptr, nullptr);
    for (int i = 0; i < 129; ++i)
        ASSERT_EQ(a[i], b[i]) << i;
    // Column 129 is where the two draws must differ: the first writes the last pixel, 202 mapped
    // to 209, and the second stops before it.
    EXPECT_EQ(a[129], BYTE(202 + 7));
    EXPECT_EQ(b[129], 0);
}
