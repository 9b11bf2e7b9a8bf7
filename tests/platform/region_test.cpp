// The region engine against a brute-force bitmap of the same rectangles, and
// the band shapes that callers rely on.
#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <vector>

#include "platform/win32/region.h"

namespace
{
// Copies the rectangles in the order the region stores them, which the band checks below depend
// on. The count is asked for first to size the buffer.
std::vector<RgnRect> Rects(RGNHANDLE r)
{
    std::vector<RgnRect> out(static_cast<std::size_t>(RgnGetRectCount(r)));
    if (!out.empty())
        RgnGetRects(r, out.data(), static_cast<LONG>(out.size()));
    return out;
}

// The caller owns the returned handle and has to pass it to RgnDispose.
RGNHANDLE Make(LONG l, LONG t, LONG r, LONG b)
{
    RGNHANDLE h = RgnNewEmpty();
    RgnRect rect{l, t, r, b};
    RgnSetRect(h, &rect);
    return h;
}

bool operator==(const RgnRect& a, const RgnRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Cells run from 0 to 23 and edges up to 24. A cell's bit is y * 24 + x, so x = 3, y = 2 is bit
// 51. Rectangles outside the grid must not reach Paint, because bitset's operator[] does not check
// its index.
constexpr int kGrid = 24;
using Bitmap = std::bitset<kGrid * kGrid>;

Bitmap Paint(RGNHANDLE r)
{
    Bitmap bits;
    for (const RgnRect& rc : Rects(r))
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
            {
                // A cell that is already set means two rectangles share it. The check is an EXPECT
                // because the ASSERT macros return without a value and so cannot be used in a
                // function that returns a bitmap.
                EXPECT_FALSE(bits[y * kGrid + x]) << "rectangles overlap at " << x << "," << y;
                bits[y * kGrid + x] = true;
            }
    return bits;
}

// The banding rules: bands ordered and disjoint, spans ordered and not touching,
// no two adjacent bands with equal spans, the box the union of the rectangles.
void ExpectCanonical(RGNHANDLE r)
{
    std::vector<RgnRect> rs = Rects(r);
    RgnRect box;
    RgnGetBox(r, &box);
    if (rs.empty())
    {
        // An empty region has no rectangle to take a box from, and its box must then be all zeros.
        EXPECT_TRUE(box == (RgnRect{0, 0, 0, 0}));
        return;
    }
    // Starts as the first rectangle and grows to the union of them all, to be compared with the
    // stored box after the loop.
    RgnRect expect = rs[0];
    for (std::size_t i = 0; i < rs.size(); ++i)
    {
        const RgnRect& a = rs[i];
        ASSERT_LT(a.left, a.right);
        ASSERT_LT(a.top, a.bottom);
        expect.left = std::min(expect.left, a.left);
        expect.top = std::min(expect.top, a.top);
        expect.right = std::max(expect.right, a.right);
        expect.bottom = std::max(expect.bottom, a.bottom);
        if (i == 0)
            continue;
        // Looking one rectangle back is enough: an equal top means the same band, and all
        // rectangles of a band have the same bottom. Spans need a real gap between them (<), while
        // bands may touch (<=).
        const RgnRect& p = rs[i - 1];
        if (p.top == a.top)
        {
            ASSERT_EQ(p.bottom, a.bottom);
            ASSERT_LT(p.right, a.left) << "spans in a band must not touch";
        }
        else
            ASSERT_LE(p.bottom, a.top) << "bands must not overlap";
    }
    EXPECT_TRUE(box == expect);
    // Adjacent bands with the same spans would have been folded.
    std::size_t i = 0;
    // Each pair is a half-open index range into rs. A square with a hole has four rectangles and
    // gives {0, 1}, {1, 3} and {3, 4}.
    std::vector<std::pair<std::size_t, std::size_t>> bands;
    while (i < rs.size())
    {
        std::size_t j = i;
        while (j < rs.size() && rs[j].top == rs[i].top)
            ++j;
        bands.push_back({i, j});
        i = j;
    }
    for (std::size_t k = 1; k < bands.size(); ++k)
    {
        auto [ps, pe] = bands[k - 1];
        auto [s, e] = bands[k];
        // Two bands can fold only if they touch vertically and have the same number of spans.
        // Equal spans with empty rows between them are legal.
        if (rs[ps].bottom != rs[s].top || pe - ps != e - s)
            continue;
        bool same = true;
        for (std::size_t m = 0; m < e - s; ++m)
            same = same && rs[ps + m].left == rs[s + m].left && rs[ps + m].right == rs[s + m].right;
        EXPECT_FALSE(same) << "unfolded equal bands";
    }
}
} // namespace

TEST(Region, BandShapes)
{
    struct Case
    {
        RgnRect a, b;
        int op; // 0 union, 1 intersect, 2 diff
        std::vector<RgnRect> expect;
    };
    // Bands are cut wherever the set of spans changes. The two overlapping squares give three:
    // rows 0 to 5 with the first square alone, 5 to 10 with both merged into 0 to 15, and 10 to 15
    // with the second alone. Squares that share only an edge have an empty intersection, as right
    // edges are exclusive.
    const std::vector<Case> cases = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, 0, {{0, 0, 20, 10}}},
        {{0, 0, 10, 10}, {0, 10, 10, 20}, 0, {{0, 0, 10, 20}}},
        {{0, 0, 10, 10}, {5, 5, 15, 15}, 0, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, 1, {}},
        {{0, 0, 30, 10}, {10, 0, 20, 10}, 2, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {{0, 0, 10, 10}, {2, 2, 8, 8}, 2, {{0, 0, 10, 2}, {0, 2, 2, 8}, {8, 2, 10, 8}, {0, 8, 10, 10}}},
    };
    for (const Case& c : cases)
    {
        RGNHANDLE a = Make(c.a.left, c.a.top, c.a.right, c.a.bottom);
        RGNHANDLE b = Make(c.b.left, c.b.top, c.b.right, c.b.bottom);
        RGNHANDLE d = RgnNewEmpty();
        (c.op == 0 ? RgnUnion : c.op == 1 ? RgnIntersect : RgnDiff)(d, a, b);
        std::vector<RgnRect> got = Rects(d);
        // Fatal, because the loop below indexes both lists by the same counter.
        ASSERT_EQ(got.size(), c.expect.size()) << "case op " << c.op;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i] == c.expect[i]) << "rect " << i;
        ExpectCanonical(d);
        // d still holds the previous result, so this also shows that an operation replaces the old
        // contents of its destination.
        RgnDiff(d, a, a);
        EXPECT_TRUE(RgnIsEmpty(d));
        RgnDispose(a);
        RgnDispose(b);
        RgnDispose(d);
    }
}

TEST(Region, SetGetAndStorage)
{
    RGNHANDLE r = Make(5, 5, 5, 9); // width 0
    EXPECT_TRUE(RgnIsEmpty(r));
    // Filled with ones so that the zeros checked below must come from RgnGetBox.
    RgnRect box{1, 1, 1, 1};
    RgnGetBox(r, &box);
    EXPECT_TRUE(box == (RgnRect{0, 0, 0, 0}));
    EXPECT_EQ(RgnGetCapacity(r), 0);

    RGNHANDLE a = Make(0, 0, 10, 10), b = Make(5, 5, 15, 15);
    RgnUnion(r, a, b);
    ASSERT_EQ(RgnGetRectCount(r), 3);
    EXPECT_EQ(RgnGetCapacity(r), 8) << "capacity moves in steps of 8";
    // The zeroed second element shows whether a call with a maximum of 1 writes beyond it.
    RgnRect one[2] = {};
    EXPECT_EQ(RgnGetRects(r, one, 1), 1);
    EXPECT_TRUE(one[0] == (RgnRect{0, 0, 10, 5}));
    EXPECT_TRUE(one[1] == (RgnRect{0, 0, 0, 0})) << "never writes past the maximum";
    EXPECT_EQ(RgnGetRects(r, one, 0), 0);
    EXPECT_EQ(RgnGetRects(0, one, 1), 0);

    // The destination may be a source.
    RgnUnion(a, a, b);
    EXPECT_EQ(RgnGetRectCount(a), 3);

    // A freed handle number is the next one given out.
    RgnDispose(b);
    // The new region takes over the number in b, so the RgnDispose(b) below frees this region and
    // not the old one a second time.
    EXPECT_EQ(RgnNewEmpty(), b);
    RgnDispose(a);
    RgnDispose(b);
    RgnDispose(r);
    // Handle 0 and freed handles are ignored.
    RgnUnion(0, 0, 0);
    RgnSetRect(a, &box);
    EXPECT_TRUE(RgnIsEmpty(a));
}

TEST(Region, AgreesWithBitmapOnRandomOperations)
{
    // A fixed linear congruential sequence keeps the run reproducible.
    std::uint64_t state = 0x5EED1234;
    // Returns 0 to n - 1. The shift takes the high bits, because the low bits of such a sequence
    // modulo a power of two repeat after short periods.
    auto draw = [&](unsigned n)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<LONG>((state >> 33) % n);
    };
    // Each region has a bitmap of the same index that receives the same operations. d, a and b are
    // drawn independently and may coincide, so regions are also used as source and destination at
    // once.
    constexpr int kRegions = 6;
    std::array<RGNHANDLE, kRegions> regions;
    std::array<Bitmap, kRegions> model;
    for (int i = 0; i < kRegions; ++i)
        regions[i] = RgnNewEmpty();

    for (int step = 0; step < 4000; ++step)
    {
        int d = draw(kRegions), a = draw(kRegions), b = draw(kRegions);
        switch (draw(5))
        {
        case 0:
        {
            LONG l = draw(kGrid), t = draw(kGrid);
            // The + 1 lets an edge reach the grid's border: with l = 20 the width is 0 to 4 and r
            // is at most 24. A width or height of 0 is possible and must leave the region empty.
            LONG r = l + draw(kGrid - l + 1), btm = t + draw(kGrid - t + 1);
            RgnRect rc{l, t, r, btm};
            RgnSetRect(regions[d], &rc);
            model[d].reset();
            if (r > l && btm > t)
                for (int y = t; y < btm; ++y)
                    for (int x = l; x < r; ++x)
                        model[d][y * kGrid + x] = true;
            break;
        }
        case 1:
            RgnUnion(regions[d], regions[a], regions[b]);
            // The right side is worked out before the assignment, so the model stays correct when
            // d equals a or b.
            model[d] = model[a] | model[b];
            break;
        case 2:
            RgnIntersect(regions[d], regions[a], regions[b]);
            model[d] = model[a] & model[b];
            break;
        case 3:
            RgnDiff(regions[d], regions[a], regions[b]);
            model[d] = model[a] & ~model[b];
            break;
        case 4:
            RgnCopy(regions[d], regions[a]);
            model[d] = model[a];
            break;
        }
        ASSERT_EQ(Paint(regions[d]), model[d]) << "step " << step;
        // An ASSERT inside the helper returns only from the helper. The wrapper turns that failure
        // into one that ends this test at the failing step.
        ASSERT_NO_FATAL_FAILURE(ExpectCanonical(regions[d])) << "step " << step;
        // Fewer than 8 slots may be spare after any operation, so storage also has to shrink when
        // a region loses rectangles.
        ASSERT_LT(RgnGetCapacity(regions[d]) - RgnGetRectCount(regions[d]), 8);
    }
    for (RGNHANDLE r : regions)
        RgnDispose(r);
}
