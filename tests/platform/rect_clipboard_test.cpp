// Rectangles, the clipboard without a display, and the cursor calls.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/clipboard.h"
#include "platform/win32/rect.h"
#include "platform/vid_driver.h"

TEST(Rects, Arithmetic)
{
    // Left and top edges belong to the rectangle, right and bottom do not: x = 0 is inside and x =
    // 10 is outside.
    RECT r{0, 0, 10, 10};
    EXPECT_TRUE(PtInRect(&r, POINT{0, 0}));
    EXPECT_FALSE(PtInRect(&r, POINT{10, 5}));
    EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));

    // Each case subtracts b from r. The result must be one rectangle, so r shrinks only where b
    // spans its full width or height: {5, -1, 11, 11} covers all rows from x = 5 on and leaves 0
    // to 5. FALSE means that nothing is left.
    struct
    {
        RECT b;
        RECT expect;
        BOOL result;
    } cases[] = {
        {{5, -1, 11, 11}, {0, 0, 5, 10}, TRUE},   // covers the right part
        {{-1, -1, 4, 11}, {4, 0, 10, 10}, TRUE},  // the left part
        {{-1, 6, 11, 20}, {0, 0, 10, 6}, TRUE},   // the bottom part
        {{2, 2, 4, 4}, {0, 0, 10, 10}, TRUE},     // a hole: the rest is no rectangle
        {{20, 20, 30, 30}, {0, 0, 10, 10}, TRUE}, // no overlap
        {{-5, -5, 15, 15}, {0, 0, 0, 0}, FALSE},  // covered
    };
    for (auto c : cases)
    {
        // Left uninitialised, so the checks also rely on SubtractRect writing all four edges, even
        // when it returns FALSE.
        RECT d;
        EXPECT_EQ(SubtractRect(&d, &r, &c.b), c.result);
        EXPECT_EQ(d.left, c.expect.left);
        EXPECT_EQ(d.top, c.expect.top);
        EXPECT_EQ(d.right, c.expect.right);
        EXPECT_EQ(d.bottom, c.expect.bottom);
    }

    RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, d;
    EXPECT_TRUE(IntersectRect(&d, &a, &b));
    // The overlap is {5, 5, 10, 10}, whose edges add up to 30.
    EXPECT_EQ(d.left + d.top + d.right + d.bottom, 5 + 5 + 10 + 10);
    RECT far{30, 30, 40, 40};
    // d still holds the earlier overlap here, so the empty result shows that a failed intersection
    // overwrites it.
    EXPECT_FALSE(IntersectRect(&d, &a, &far));
    EXPECT_TRUE(IsRectEmpty(&d));
    // All edges move together: left goes from 0 to 3 and bottom from 10 to 8.
    EXPECT_TRUE(OffsetRect(&a, 3, -2));
    EXPECT_EQ(a.left, 3);
    EXPECT_EQ(a.bottom, 8);
    EXPECT_FALSE(SetRect(nullptr, 1, 2, 3, 4));
    EXPECT_FALSE(CopyRect(&a, nullptr));
    // The result says whether the point had to move: x goes from -4 to 0 while y stays at 5.
    // Unlike in PtInRect, the right edge counts as inside.
    LONG x = -4, y = 5;
    EXPECT_TRUE(ClampPointToRect(&r, &x, &y));
    EXPECT_EQ(x, 0);
    x = 10; // both ends are inside
    EXPECT_FALSE(ClampPointToRect(&r, &x, &y));
}

TEST(Clipboard, TextWithoutADisplay)
{
    EXPECT_EQ(SetClipboardText("", 5), 0);
    EXPECT_EQ(SetClipboardText("abc", 0), 0);
    ASSERT_EQ(SetClipboardText("hello world", 5), 1); // only the first five characters
    // The size includes the terminator: five characters and one zero byte.
    EXPECT_EQ(GetClipboardTextSize(), 6);
    // Five bytes would hold the characters but not the terminator. The call then reports -1
    // instead of cutting the text.
    char exact[5];
    EXPECT_EQ(GetClipboardText(exact, sizeof exact), -1);
    char room[6];
    EXPECT_EQ(GetClipboardText(room, sizeof room), 6);
    EXPECT_STREQ(room, "hello");
}

TEST(Cursor, PositionsGoThroughTheDriverHooks)
{
    POINT p{9, 9};
    ZVidDriverSetCursorGetHook(nullptr);
    EXPECT_FALSE(GetCursorPos(&p));
    EXPECT_FALSE(GetCursorPos(nullptr));
    // A nonzero return from the hook makes GetCursorPos succeed with the values it wrote.
    ZVidDriverSetCursorGetHook(
        [](std::int32_t* x, std::int32_t* y) -> std::uint8_t
        {
        *x = 12;
        *y = 34;
        return 1;
        });
    EXPECT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 34);
    ZVidDriverSetCursorGetHook(nullptr);
    // Static, so that the lambda can write to them without a capture.
    static int setX, setY;
    ZVidDriverSetCursorSetHook(
        [](std::int16_t* x, std::int16_t* y) -> std::uint8_t
        {
        setX = *x;
        setY = *y;
        return 1;
        });
    EXPECT_TRUE(SetCursorPos(-3, 70000)); // 16-bit on the way, as the hook takes it
    EXPECT_EQ(setX, -3);
    // 70000 does not fit in 16 bits and arrives as 70000 - 65536 = 4464, while -3 passes
    // unchanged.
    EXPECT_EQ(setY, static_cast<std::int16_t>(70000));
    // The hook stays set beyond this test unless it is cleared.
    ZVidDriverSetCursorSetHook(nullptr);
    EXPECT_EQ(LoadCursor(0, nullptr), 0u);
}
