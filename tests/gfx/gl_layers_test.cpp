// Offscreen layers on Mesa: draws made into a layer and shown over a picture give the pixels
// the same draws give straight onto it, at any offset; a layer lasts while its palette and
// its renderer do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gfx/gfx_fixture.h"
#include "gfx/gfx_layers.h"
#include "gfx/gl/gl_sprites.h"
#include "gfx/sprite_fixture.h"

namespace
{
// Makes the same draws twice, straight onto a striped background and into a layer shown over that
// background, and compares the two pictures byte by byte. The layer is larger than the screen by
// this margin on each side, so parts that fall off the screen are kept and can come into view when
// the layer moves. The fixture opens the screen, a palette, a cel file built in memory and a scene
// that stays open through the test. A second test follows one handle through begin, end, palette
// changes and a new window.
constexpr int kMargin = 40;

struct Draw
{
    std::uint32_t frame;
    int x, y, mode;
};

class GlLayersTest : public GlScreenTest
{
  protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        // An earlier test may have set a source of its own; with null the frames come from the
        // sprite cache.
        OpenGLSetFrameSource(nullptr);
        OpenScreen(0);
        palette_.assign(1024, 0);
        // Red equals the index, so no two entries are alike; entry 10 is (10, 245, 70). Entry 0
        // stays black.
        for (int i = 1; i < 256; ++i)
            palette_[i * 4] = static_cast<std::uint8_t>(i),
                         palette_[i * 4 + 1] = static_cast<std::uint8_t>(255 - i),
                         palette_[i * 4 + 2] = static_cast<std::uint8_t>(i * 7);
        VrGfxSetPalette(palette_.data());
        std::string error;
        ASSERT_TRUE(Dc6Build(PatternSprite(false, 1, 4, 24, 20), &file_, &error)) << error;
        cel_ = CelOf(file_);
        ASSERT_TRUE(CelCmpInitCelFile(&cel_, nullptr, __FILE__, __LINE__, -1));
        ASSERT_TRUE(VrGfxBeginScene(1));
    }
    void TearDown() override
    {
        VrGfxEndScene();
        GlScreenTest::TearDown();
        // Freed after the renderer has closed, because releasing a texture writes to the render
        // block of the frame that owns it.
        CelCmpFreeCelFile(&cel_);
    }
    // Stripes of several colours, so that every blend shows.
    void Background()
    {
        // Sixteen stripes of 40 cover the 640 columns, with colour indexes from 20 to 215.
        for (int i = 0; i < 16; ++i)
            VrGfxFillRect(i * 40, 0, i * 40 + 40, height_, 20 + i * 13, 5);
    }
    // Single draws and glyph runs alike, moved by (dx, dy).
    void DrawAll(const std::vector<Draw>& draws, int dx, int dy)
    {
        for (const Draw& d : draws)
        {
            // Frame 3 goes through the glyph path in mode 5 alone; the blended list draws it as a
            // single image.
            if (d.mode == 5 && d.frame == 3)
            {
                const GfxGlyph g{d.frame, d.x + dx, d.y + dy, 0, 0xFFFFFFFFu};
                VrGfxDrawGlyphRun(&cel_, &g, 1, d.mode);
                continue;
            }
            DrawRequest req{};
            req.celFile = &cel_;
            req.frame = d.frame;
            VrGfxDrawImage(&req, d.x + dx, d.y + dy, 0xFFFFFFFFu, d.mode, nullptr);
        }
    }
    static int MaxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
    {
        int most = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        // Two bytes differ by 255 at most, so 999 for unequal sizes fails every tolerance.
        return a.size() == b.size() ? most : 999;
    }
    std::vector<std::uint8_t> palette_, file_;
    CelFile cel_{};
};

TEST_F(GlLayersTest, ALayerShowsWhatItsDrawsGiveStraightOntoThePicture)
{
    // Overlapping frames, some reaching past the screen's edges.
    const std::vector<Draw> opaque = {{0, 30, 60, 5},  {1, 40, 70, 5},   {3, 45, 64, 5},
                                      {2, -10, 10, 5}, {3, 630, 479, 5}, {1, 300, 200, 5}};
    const std::vector<Draw> blended = {{0, 30, 60, 5}, {1, 40, 70, 0},   {2, 44, 66, 1},   {3, 50, 62, 2},
                                       {0, 52, 75, 1}, {1, 200, 100, 2}, {2, 204, 104, 2}, {3, 600, 470, 0}};
    struct Case
    {
        const char* what;
        const std::vector<Draw>* draws;
        int dx, dy;
        int tolerance; // blends are kept premultiplied in 8 bits: one rounding more
    } cases[] = {
        {"opaque, in place", &opaque, 0, 0, 0},
        {"opaque, moved within the margin", &opaque, -13, 29, 0},
        {"opaque, moved to the margin's corner", &opaque, kMargin, -kMargin, 0},
        {"blended, in place", &blended, 0, 0, 1},
        {"blended, moved", &blended, 7, -3, 1},
    };
    // 720 by 560 for the 640 by 480 screen. A move by the full margin, (40, -40), puts the layer
    // at (0, -80), where it still just covers the screen.
    const std::uint32_t layer = VrGfxLayerCreate(width_ + 2 * kMargin, height_ + 2 * kMargin);
    ASSERT_NE(layer, 0u);
    for (const Case& c : cases)
    {
        Background();
        DrawAll(*c.draws, c.dx, c.dy);
        const std::vector<std::uint8_t> straight = ReadScreen();
        // One layer serves all the cases, so beginning it must drop what the case before left;
        // otherwise opaque sprites would show under the blended ones.
        ASSERT_TRUE(VrGfxLayerBegin(layer));
        DrawAll(*c.draws, kMargin, kMargin);
        VrGfxLayerEnd();
        Background();
        // Takes the margin off again: a draw at x -10 sits at 30 in the layer, and with dx -13 the
        // layer goes to -53, which gives -23, the same as -10 - 13.
        EXPECT_EQ(VrGfxLayerDraw(layer, c.dx - kMargin, c.dy - kMargin), 1) << c.what;
        const std::vector<std::uint8_t> shown = ReadScreen();
        EXPECT_LE(MaxDifference(straight, shown), c.tolerance) << c.what;
        // Guards against an empty success: two pictures of a single value would also be equal.
        EXPECT_NE(straight, std::vector<std::uint8_t>(straight.size(), straight[0])) << c.what;
    }
    VrGfxLayerFree(layer);
}

TEST_F(GlLayersTest, ALayerLastsWhileItsPaletteAndRendererDo)
{
    // An empty or oversized layer gives handle 0, which stands for no layer.
    EXPECT_EQ(VrGfxLayerCreate(0, 10), 0u);
    EXPECT_EQ(VrGfxLayerCreate(10, 100000), 0u);
    const std::uint32_t layer = VrGfxLayerCreate(64, 64);
    ASSERT_NE(layer, 0u);
    EXPECT_FALSE(VrGfxLayerIsCurrent(layer)); // nothing drawn into it yet
    EXPECT_EQ(VrGfxLayerDraw(layer, 0, 0), 0);
    ASSERT_TRUE(VrGfxLayerBegin(layer));
    EXPECT_FALSE(VrGfxLayerBegin(layer)); // one at a time
    EXPECT_EQ(VrGfxLayerCreate(8, 8), 0u);
    DrawAll({{0, 10, 30, 5}}, 0, 0);
    VrGfxLayerEnd();
    EXPECT_TRUE(VrGfxLayerIsCurrent(layer));
    // The screen's size and drawing are its own again.
    int w = 0, h = 0;
    VrGfxGetScreenSize(&w, &h);
    EXPECT_EQ(w, width_);
    EXPECT_EQ(h, height_);

    std::vector<std::uint8_t> other = palette_;
    // One byte is enough to make the layer out of date: the red of entry 9 goes from 9 to 246.
    other[4 * 9] ^= 0xFF;
    VrGfxSetPalette(other.data());
    EXPECT_FALSE(VrGfxLayerIsCurrent(layer));
    EXPECT_EQ(VrGfxLayerDraw(layer, 0, 0), 0);
    VrGfxSetPalette(palette_.data());
    // The same colours set again make the layer current again without a redraw, so a palette
    // change must not discard its pixels.
    EXPECT_TRUE(VrGfxLayerIsCurrent(layer));

    VrGfxEndScene();
    ASSERT_TRUE(VrGfxDestroyWindow());
    ASSERT_TRUE(VrGfxCreateWindow(1, 0));
    // Opened again for the calls below and for TearDown, which ends a scene.
    ASSERT_TRUE(VrGfxBeginScene(1));
    EXPECT_FALSE(VrGfxLayerIsCurrent(layer));
    EXPECT_FALSE(VrGfxLayerBegin(layer));
    const std::uint32_t again = VrGfxLayerCreate(64, 64);
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, layer); // an old handle never names a new layer
    VrGfxLayerFree(again);
}
} // namespace
