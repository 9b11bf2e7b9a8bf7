// The GDI store, DCs, region handles, colours and text measuring.
#include "window_fixture.h"

#include <cstring>
#include <string>

#include "platform/win32/gdi.h"

using Gdi = WindowTest;

// One object is taken through its whole life: create, lock, refused delete, unlock, delete and
// reuse of its slot. The steps build on each other, so their order matters.
TEST_F(Gdi, StoreTagsAndLocks)
{
    DWORD data = 7;
    HGDIOBJ h = GdiObjectCreate(GDI_TAG_PEN, sizeof data, &data);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GdiObjectTag(h), GDI_TAG_PEN);
    // The refused lock must not count as a lock. If it did, the single unlock below would leave
    // the object locked and the delete after it would fail.
    EXPECT_EQ(GdiObjectLock(GDI_TAG_BRUSH, h), nullptr) << "a tag mismatch is refused";
    // GDI_TAG_ANY matches whatever tag the object carries, and the pointer returned leads to the
    // payload given at creation.
    auto* p = static_cast<DWORD*>(GdiObjectLock(GDI_TAG_ANY, h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 7u);
    EXPECT_FALSE(GdiObjectDelete(GDI_TAG_PEN, h)) << "a locked object stays";
    // False here reports that no lock remains, not a failure: the delete on the next line
    // succeeds.
    EXPECT_FALSE(GdiObjectUnlock(GDI_TAG_PEN, h));
    EXPECT_TRUE(GdiObjectDelete(GDI_TAG_PEN, h));
    EXPECT_EQ(GdiObjectTag(h), 0u) << "the slot is free again";
    // A null initializer is accepted. Since the new object gets the same handle value, a stale
    // copy of a deleted handle can come to name a different object.
    EXPECT_EQ(GdiObjectCreate(GDI_TAG_PEN, 4, nullptr), h) << "the first free slot is reused";
    GdiObjectDelete(GDI_TAG_ANY, h);
    // More objects than one page holds.
    std::vector<HGDIOBJ> many;
    // Three pages' worth of regions must spill into further pages however full the first one
    // already is.
    for (DWORD i = 0; i < 3 * GDI_PAGE_SLOTS; ++i)
        many.push_back(CreateRectRgn(0, 0, 1, 1));
    for (HGDIOBJ o : many)
        EXPECT_TRUE(DeleteObject(o));
}

TEST_F(Gdi, StockObjectsAndDcs)
{
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
    EXPECT_EQ(GetObjectType(GetStockObject(NULL_PEN)), OBJ_PEN);
    EXPECT_EQ(GetObjectType(GetStockObject(SYSTEM_FONT)), OBJ_FONT);
    EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_PALETTE)), OBJ_PAL);
    // Both indices give null: one lies inside the range of the stock objects checked above, the
    // other just past DEFAULT_PALETTE, so a caller must not assume that a small index has an
    // object.
    EXPECT_EQ(GetStockObject(2), nullptr);
    EXPECT_EQ(GetStockObject(16), nullptr);
    EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));

    HWND w = MakeWindow(0, 0, 100, 100);
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    // A DC handle has no object type here, so GetObjectType cannot be used to recognise one.
    EXPECT_EQ(GetObjectType(dc), 0u);
    // The second request fails even for the same window, so each successful GetDC has to be paired
    // with a ReleaseDC before the next one. The end of this test checks that releasing makes the
    // DC available again.
    EXPECT_EQ(GetDC(w), nullptr) << "one window DC at a time";
    GdiPenBrush red{0, 13, 0, 1, 0};
    // The brush is put into the store directly, because the test needs an ordinary object that,
    // unlike a stock one, may be deleted.
    HGDIOBJ brush = GdiObjectCreate(GDI_TAG_BRUSH, sizeof red, &red);
    // SelectObject returns the brush it replaces, and a new DC has none.
    EXPECT_EQ(SelectObject(dc, brush), nullptr);
    EXPECT_FALSE(DeleteObject(brush)) << "selected into a live DC";
    // Selecting another brush hands the first one back and ends its use by the DC, which is what
    // lets the delete below succeed.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), brush);
    EXPECT_TRUE(DeleteObject(brush));

    EXPECT_EQ(SetTextColor(dc, RGB(192, 192, 192)), 0xFFFFFFFFu) << "the previous colour";
    EXPECT_EQ(SetTextColor(dc, RGB(192, 192, 193)), CLR_INVALID);
    // The result still shows 192, 192, 192, so the refused colour on the line before changed
    // nothing. The old colour comes back with 7 in its top byte, 0x07C0C0C0, not as a plain RGB
    // value.
    EXPECT_EQ(SetTextColor(dc, 0x05000001), (7u << 24) | RGB(192, 192, 192));
    EXPECT_EQ(SetBkColor(dc, RGB(255, 255, 255)), 0u);
    // White comes back with 255 in its top byte, which makes the whole value 0xFFFFFFFF.
    EXPECT_EQ(SetBkColor(dc, 0), (255u << 24) | RGB(255, 255, 255));
    EXPECT_EQ(SetBkColor(nullptr, 0), CLR_INVALID);
    // Unlike the colours returned by the DC setters, system colours have a zero top byte and
    // compare equal to plain RGB values.
    EXPECT_EQ(GetSysColor(13), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(5), RGB(255, 255, 255));

    RECT box;
    // With no clip region selected the clip box is the window's own 100 pixel wide area.
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 100);
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    EXPECT_EQ(ReleaseDC(w, nullptr), 0);
    HDC again = GetDC(w);
    EXPECT_NE(again, nullptr);
    ReleaseDC(w, again);
}

TEST_F(Gdi, RegionHandles)
{
    // The two squares overlap in (5, 5) to (10, 10), and d starts empty to serve as the
    // destination.
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
    RECT box;
    EXPECT_EQ(GetRgnBox(d, &box), NULLREGION);
    EXPECT_EQ(CombineRgn(d, a, b, RGN_XOR), RGN_ERROR);
    EXPECT_EQ(GetRgnBox(d, &box), NULLREGION) << "XOR leaves the destination alone";
    // A union of two overlapping squares is not a rectangle, yet CombineRgn answers SIMPLEREGION.
    // Its result tells empty, not empty and error apart; the real shape has to be asked of
    // GetRgnBox.
    EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), SIMPLEREGION);
    EXPECT_EQ(GetRgnBox(d, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 15);
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_OR), SIMPLEREGION) << "OR with no second source copies";
    EXPECT_EQ(GetRgnBox(d, &box), SIMPLEREGION);
    EXPECT_EQ(CombineRgn(d, d, nullptr, RGN_COPY), RGN_ERROR);
    EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
    // Unlike RGN_OR, RGN_AND has no meaning for a missing second source and is refused.
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_AND), RGN_ERROR);

    // The difference above emptied d, so the union is built again before its data is read.
    CombineRgn(d, a, b, RGN_OR);
    DWORD need = GetRegionData(d, 0, nullptr);
    // The union is stored as three horizontal bands: x 0 to 10 for y 0 to 5, x 0 to 15 for y 5 to
    // 10, and x 5 to 15 for y 10 to 15. A 32 byte header and three rectangles of 16 bytes make 80.
    EXPECT_EQ(need, 32u + 16u * 3u);
    std::vector<BYTE> buffer(need);
    // A buffer one byte short yields the needed size again, while success yields 1 and not a byte
    // count. A caller has to compare with 1 to know that the data was written.
    EXPECT_EQ(GetRegionData(d, need - 1, buffer.data()), need);
    EXPECT_EQ(GetRegionData(d, need, buffer.data()), 1u);
    RGNDATAHEADER header;
    std::memcpy(&header, buffer.data(), sizeof header);
    EXPECT_EQ(header.nCount, 3u);
    EXPECT_EQ(header.iType, RDH_RECTANGLES);
    RECT first;
    // The rectangles follow the header directly, the top band first, and that band ends at y 5.
    std::memcpy(&first, buffer.data() + 32, sizeof first);
    EXPECT_EQ(first.bottom, 5);
    // A rectangle of zero width is accepted and gives an empty region even though its height is 4.
    EXPECT_TRUE(SetRectRgn(d, 5, 5, 5, 9));
    EXPECT_EQ(GetRgnBox(d, &box), NULLREGION);

    HWND w = MakeWindow(0, 0, 100, 100);
    HDC dc = GetDC(w);
    EXPECT_EQ(SelectClipRgn(dc, a), SIMPLEREGION);
    // The new clip is combined with the one already selected, leaving the overlap from 5 to 10.
    EXPECT_EQ(ExtSelectClipRgn(dc, b, RGN_AND), SIMPLEREGION);
    // The clip region is copied into d, which must already exist; 1 says that there was a clip to
    // copy.
    EXPECT_EQ(GetClipRgn(dc, d), 1);
    EXPECT_EQ(GetRgnBox(d, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(SelectClipRgn(dc, nullptr), NULLREGION);
    EXPECT_EQ(GetClipRgn(dc, nullptr), -1);
    ReleaseDC(w, dc);
    for (HRGN r : {a, b, d})
        EXPECT_TRUE(DeleteObject(r));
}

TEST_F(Gdi, TextMeasuring)
{
    // The exact metrics below belong to this font, so the test stops here when it is absent.
    ASSERT_TRUE(GdiTextReady()) << "the bundled font was not found beside the program";
    HWND w = MakeWindow(0, 0, 100, 100);
    HDC dc = GetDC(w);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmAscent, 15);
    EXPECT_EQ(tm.tmDescent, 4);
    // The height is ascent plus descent, 15 + 4. The external leading is not part of it, and a
    // line of text below measures 19 as well.
    EXPECT_EQ(tm.tmHeight, 19);
    EXPECT_EQ(tm.tmExternalLeading, 1);
    EXPECT_EQ(tm.tmWeight, 400);

    const char* text = "Hello, world";
    SIZE whole;
    ASSERT_TRUE(GetTextExtentPoint32(dc, text, 12, &whole));
    EXPECT_EQ(whole.cy, 19);
    EXPECT_GT(whole.cx, 12 * 4);
    SIZE narrow, wide;
    GetTextExtentPoint32(dc, "iiii", 4, &narrow);
    GetTextExtentPoint32(dc, "WWWW", 4, &wide);
    EXPECT_LT(narrow.cx, wide.cx);

    // Text is Mac OS Roman: 0x8E is e with an acute accent, as wide as e; 0xA5 is a bullet.
    SIZE e, eAcute, bullet;
    GetTextExtentPoint32(dc, "e", 1, &e);
    GetTextExtentPoint32(dc, "\x8E", 1, &eAcute);
    GetTextExtentPoint32(dc, "\xA5", 1, &bullet);
    EXPECT_EQ(eAcute.cx, e.cx);
    EXPECT_GT(bullet.cx, 0);

    // The preset of -1 shows that the call really writes the count.
    INT widths[12], fit = -1;
    SIZE part;
    ASSERT_TRUE(GetTextExtentExPoint(dc, text, 12, 100000, &fit, widths, &part));
    EXPECT_EQ(fit, 12);
    EXPECT_EQ(part.cx, whole.cx) << "the prefix sum agrees with the whole run";
    EXPECT_EQ(widths[0], 0) << "each entry is where the character starts";
    for (int i = 1; i < 12; ++i)
        EXPECT_LT(widths[i - 1], widths[i]);
    // Entry 5 is the start of character 5 and therefore the total width of the five characters
    // before it. One pixel more is not enough for another character.
    ASSERT_TRUE(GetTextExtentExPoint(dc, text, 12, widths[5] + 1, &fit, nullptr, &part));
    EXPECT_EQ(fit, 5) << "character 4 ends at widths[5], character 5 past the extent";
    EXPECT_EQ(part.cx, widths[5]);
    // Fitting no character at all is still a success, with a count and a width of zero.
    ASSERT_TRUE(GetTextExtentExPoint(dc, text, 12, 1, &fit, nullptr, &part));
    EXPECT_EQ(fit, 0);
    EXPECT_EQ(part.cx, 0);
    EXPECT_FALSE(GetTextExtentPoint32(dc, nullptr, 3, &part));

    TextLine lines[4] = {};
    EXPECT_EQ(MeasureTextLines(dc, "a\r\nb", 4, 1000, lines, 4), 2u);
    EXPECT_EQ(lines[1].start, 3u);
    EXPECT_EQ(lines[0].length, 1u);
    // Empty text still occupies one line.
    EXPECT_EQ(MeasureTextLines(dc, "", 0, 1000, lines, 4), 1u);
    // Word wrap breaks after the blank and keeps it out of the visible width.
    std::string two = "alpha beta";
    SIZE alpha;
    GetTextExtentPoint32(dc, "alpha", 5, &alpha);
    // Three pixels beyond the first word leave no room for the second, so the break falls after
    // the blank at offset 5.
    ASSERT_EQ(MeasureTextLines(dc, two.c_str(), static_cast<DWORD>(two.size()), alpha.cx + 3, lines, 4), 2u);
    EXPECT_EQ(lines[0].length, 6u);
    EXPECT_EQ(lines[0].visibleLength, 5u);
    EXPECT_EQ(lines[0].visibleWidth, static_cast<DWORD>(alpha.cx));
    EXPECT_EQ(lines[1].start, 6u);
    // A word wider than the line is cut inside it, and every line advances.
    EXPECT_EQ(MeasureTextLines(dc, "abc", 3, 0, nullptr, 0), 3u);
    ReleaseDC(w, dc);
}
