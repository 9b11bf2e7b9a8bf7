// Primitives and debug text on Mesa: squares of points, lines and outlines read back.
#include <gtest/gtest.h>

#include <string>

#include "gfx/gfx_fixture.h"
#include "gfx/gl/gl_primitives.h"
#include "gfx/render_reference.h"

namespace
{
// Draws shapes through the front or straight through the renderer's table on a 640 by 480 screen
// and reads the pixels back. Filled shapes are compared with the same fills made by a reference
// screen; lines and outlines are probed at chosen pixels, on them and beside them. Entry 0 is
// black, like the untouched screen, so a pixel with any colour in it was drawn. Debug text is
// caught before it becomes pixels, by a drawer that stores the text and its position.
const std::vector<std::uint8_t> kPalette = MakePalette({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}});

class PrimitivesTest : public GlScreenTest
{
  protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        OpenScreen(0);
        VrGfxSetPalette(kPalette.data());
        ASSERT_TRUE(VrGfxBeginScene(1));
    }
    void TearDown() override
    {
        VrGfxEndScene();
        // The drawer is global to the renderer's code, so it would otherwise still be called in
        // later tests.
        OpenGLSetDebugTextDrawer(nullptr);
        GlScreenTest::TearDown();
    }
    bool Lit(const std::vector<std::uint8_t>& px, int x, int y) const
    {
        // Three bytes a pixel, top row first. The point must lie on the screen, as nothing checks
        // it here.
        const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
        return px[i] || px[i + 1] || px[i + 2];
    }
};

std::string sText;
int sTextX, sTextY;
void sDrawer(int x, int y, const std::uint16_t* text)
{
    sText.clear();
    // The text is 16-bit and ends at a zero; units from 0x80 up become one '?' each.
    for (; *text; ++text)
        sText += *text < 0x80 ? static_cast<char>(*text) : '?';
    sTextX = x;
    sTextY = y;
}
} // namespace

TEST_F(PrimitivesTest, PointsAndRectanglesAreTheReferenceSquares)
{
    RefScreen ref(width_, height_, kPalette.data());
    const POINT one{10, 10}, three{50, 40};
    VrGfxGetRenderer()->GFXDrawPoint(&one, 1, 1);
    ref.Fill(10, 10, 11, 11, 1, 255);
    VrGfxGetRenderer()->GFXDrawPoint(&three, 3, 2); // (x - 2, y - 2) to (x + 3, y + 3)
    ref.Fill(48, 38, 53, 43, 2, 255);
    VrGfxGetRenderer()->GFXDrawPoint(&three, 0, 3); // size 0: nothing
    // Right and bottom are left out: the box covers x 100 to 139 and y 100 to 129.
    const RECT box{100, 100, 140, 130};
    VrGfxGetRenderer()->GFXFillRectRecord(&box, 3);
    ref.Fill(100, 100, 140, 130, 3, 255);
    VrGfxFillRect(200, 200, 260, 230, 1, 2); // alpha 192
    ref.Fill(200, 200, 260, 230, 1, 192);
    VrGfxFillRect(5, 5, 5, 50, 2, 0); // empty
    EXPECT_EQ(RefCountDiffering(ReadScreen(), ref, 2), 0);
}

TEST_F(PrimitivesTest, LinesOutlinesAndTheDiamond)
{
    // Equal ends still light their one pixel, and the neighbour at 301 stays dark.
    VrGfxDrawLine(300, 300, 300, 300, 1, 255); // one point
    VrGfxDrawLine(-5, -5, -1, -9, 1, 255);     // both ends off screen: nothing
    const RECT tile{0, 0, 160, 80};
    VrGfxGetRenderer()->GFXDrawRectOutline(&tile, 2);
    const RECT clipped{400, -20, 700, 100};
    VrGfxGetRenderer()->GFXDrawRectOutlineClipped(&clipped, 3);
    const std::vector<std::uint8_t> px = ReadScreen();
    EXPECT_TRUE(Lit(px, 300, 300));
    EXPECT_FALSE(Lit(px, 301, 300));
    // The diamond (80, 0), (160, 40), (80, 80), (0, 40), and not the rectangle's corners.
    EXPECT_TRUE(Lit(px, 80, 0));
    EXPECT_TRUE(Lit(px, 0, 40));
    // The middle of the edge from (80, 0) to (160, 40). The centre (80, 40) is dark because the
    // shape is not filled.
    EXPECT_TRUE(Lit(px, 120, 20));
    EXPECT_FALSE(Lit(px, 80, 40));
    EXPECT_FALSE(Lit(px, 5, 5));
    // The clipped outline runs along the screen's edges: x 400 to 639, y 0 to 100.
    EXPECT_TRUE(Lit(px, 500, 0));
    EXPECT_TRUE(Lit(px, 639, 50));
    EXPECT_TRUE(Lit(px, 400, 50));
    EXPECT_TRUE(Lit(px, 500, 100));
    EXPECT_FALSE(Lit(px, 500, 50));
}

TEST_F(PrimitivesTest, DebugTextReachesTheFontDrawerCutAndConverted)
{
    EXPECT_EQ(VrGfxDrawDebugText(10, 20, "frame %d", 7), 0); // no font yet: nothing
    OpenGLSetDebugTextDrawer(sDrawer);
    EXPECT_EQ(VrGfxDrawDebugText(10, 20, "frame %d \xC3\xA9", 7), 1);
    // The two bytes C3 A9 are one character in UTF-8, hence a single '?'.
    EXPECT_EQ(sText, "frame 7 ?");
    EXPECT_EQ(sTextX, 10);
    EXPECT_EQ(sTextY, 32); // the baseline 12 below the point
    const std::string longText(900, 'x');
    VrGfxDrawDebugText(0, 0, "%s", longText.c_str());
    // The limit applies to the expanded text: the format is two characters long, and its 900
    // arrive as 511.
    EXPECT_EQ(sText.size(), 511u);
}
