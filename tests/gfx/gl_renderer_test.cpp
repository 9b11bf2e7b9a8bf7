// The OpenGL renderer on Mesa: what a scene draws is read back and compared with a CPU
// reference of the same operations (exact without blending, within rounding with it).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <algorithm>
#include <deque>
#include <tuple>
#include <vector>

#include "gfx/gfx_fixture.h"
#include "gfx/gl_renderer.h"
#include "gfx/gl/gl_sprites.h"
#include "gfx/gl/gl_state.h"
#include "gfx/display_modes.h"

#include <SDL.h>

namespace
{
// Feeds the renderer small generated frames, draws them and some rectangles in a scene, and
// compares the screen with the same operations done in integers on the CPU. A pointer to a test
// frame travels through the front as if it were a draw request, and the frame source installed by
// the fixture turns it back. Drawing tests open a screen, set the palette, begin a scene, draw,
// read back inside the scene and end it. Other tests look into the frames' render blocks and gOgl
// to see textures made, reused and released, or state kept across swaps, switches and suspension.
struct TestFrame
{
    GfxIndexedFrame frame;
    std::vector<std::uint8_t> pixels;
    RenderBlockEntry block[kRenderBlockEntries] = {};
};

bool sTestSource(DrawRequest* req, GfxIndexedFrame* out)
{
    // The request is really a TestFrame, so nothing on the way here may read it as a DrawRequest.
    auto* f = reinterpret_cast<TestFrame*>(req);
    *out = f->frame;
    // The two pointers are filled in at each call because test frames are copied and moved, and a
    // stored pointer would still lead to the old object.
    out->pixels = f->pixels.data();
    out->renderBlock = f->block;
    return true;
}
DrawRequest* Req(TestFrame& f) { return reinterpret_cast<DrawRequest*>(&f); }

// A frame with a pattern of indexes and a transparent (0) hole in its middle.
TestFrame MakeFrame(int w, int h, int offsetX, int offsetY)
{
    TestFrame f;
    f.frame = {w, h, offsetX, offsetY, nullptr, nullptr, nullptr};
    f.pixels.resize(static_cast<std::size_t>(w) * h);
    // Blocks 3 wide and 2 high with indexes 1 to 4: at (7, 3) it is 1 + (2 + 1) % 4 = 4. Index 0
    // is left for the hole.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.pixels[y * w + x] = static_cast<std::uint8_t>(1 + (x / 3 + y / 2) % 4);
    f.pixels[(h / 2) * w + w / 2] = 0;
    return f;
}

// Colours that 5-bit texels hold exactly.
const std::vector<std::uint8_t> kPalette = MakePalette(
    {{0, 0, 0}, {255, 0, 0}, {0, 132, 255}, {66, 255, 66}, {132, 66, 0}, {10, 200, 90}, {250, 250, 5}});

// Starts black and uses the layout ReadScreen returns, three values a pixel with the top row
// first, so the two can be compared index by index.
struct Reference
{
    int w, h;
    std::vector<int> rgb;
    Reference(int width, int height) : w(width), h(height), rgb(static_cast<std::size_t>(width) * height * 3, 0) {}
    void Blend(int x, int y, const std::uint8_t* c, int alpha)
    {
        // Clips each pixel, which lets Sprite hang over any edge without checks of its own.
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        for (int k = 0; k < 3; ++k)
        {
            int& d = rgb[(static_cast<std::size_t>(y) * w + x) * 3 + k];
            // The 127 rounds to nearest: 255 at alpha 128 over black is 32767 / 255 = 128. Alpha
            // 255 gives the new colour exactly, so opaque drawing can be compared without
            // tolerance.
            d = (c[k] * alpha + d * (255 - alpha) + 127) / 255;
        }
    }
    void Fill(int x1, int y1, int x2, int y2, int index, int alpha)
    {
        // Clamped before the loops, so a rectangle to 5000 costs no more than the screen. The
        // right and bottom edges are left out.
        x1 = std::clamp(x1, 0, w), x2 = std::clamp(x2, 0, w), y1 = std::clamp(y1, 0, h), y2 = std::clamp(y2, 0, h);
        for (int y = y1; y < y2; ++y)
            for (int x = std::min(x1, x2); x < std::max(x1, x2); ++x)
                Blend(x, y, &kPalette[index * 4], alpha);
    }
    // The point is the lower left corner and y the row below the picture: 21 rows drawn at y 200
    // cover rows 179 to 199. Index 0 leaves the background as it is.
    void Sprite(const TestFrame& f, int x, int y, int alpha)
    {
        const GfxIndexedFrame& fr = f.frame;
        for (int r = 0; r < fr.height; ++r)
            for (int c = 0; c < fr.width; ++c)
                if (std::uint8_t i = f.pixels[r * fr.width + c])
                    Blend(x + fr.offsetX + c, y + fr.offsetY - fr.height + r, &kPalette[i * 4], alpha);
    }
};

class RendererTest : public GlScreenTest
{
  protected:
    // Opens no screen, so that each test can choose its resolution, depth or window procedure.
    void SetUp() override
    {
        GlScreenTest::SetUp();
        OpenGLSetFrameSource(sTestSource);
    }
    // The frame source and the colour depth outlive the renderer: the next tests take the sprite
    // cache's frames and open at the default 16 bits.
    void TearDown() override
    {
        GlScreenTest::TearDown();
        OpenGLSetFrameSource(nullptr);
        OpenGLSetOption(5, 0);
    }
    void SetPalette() { VrGfxSetPalette(kPalette.data()); }
    // Frames outlive the renderer's textures, as the cel code's frames do.
    TestFrame& Frame(int w, int h, int offsetX, int offsetY)
    {
        return frames_.emplace_back(MakeFrame(w, h, offsetX, offsetY));
    }
    // A deque keeps references to its elements valid when more are added. In a vector, a second
    // call of Frame could move the first frame away from the test's reference and from the
    // textures that point at its block.
    std::deque<TestFrame> frames_;
    // The largest difference between the screen and the reference, and where.
    int Compare(const Reference& ref, int* where = nullptr)
    {
        std::vector<std::uint8_t> got = ReadScreen();
        int worst = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            // The reference must have the size of the current screen, since the loop runs over the
            // screen's bytes and indexes both.
            int d = std::abs(got[i] - ref.rgb[i]);
            // Strictly greater, so the place reported is the first with the worst difference.
            if (d > worst)
            {
                worst = d;
                if (where)
                    *where = static_cast<int>(i / 3);
            }
        }
        return worst;
    }
};
} // namespace

TEST_F(RendererTest, OpaqueRectanglesAndSpritesReadBackExactly)
{
    OpenScreen(1);
    SetPalette();
    ASSERT_EQ(width_, 800);
    // Sizes that are not powers of two and offsets of both signs, so that errors in texture size
    // or placing show as wrong pixels.
    TestFrame &a = Frame(37, 21, 0, 0), &b = Frame(64, 64, -10, 5), &c = Frame(3, 5, 2, -1),
              &edge = Frame(50, 40, 0, 0);
    Reference ref(width_, height_);
    ASSERT_TRUE(VrGfxBeginScene(1));
    VrGfxFillRect(-10, -10, 5000, 5000, 5, 5); // past every edge: the whole screen
    ref.Fill(-10, -10, 5000, 5000, 5, 255);
    VrGfxFillRect(100, 50, 300, 90, 1, 5);
    ref.Fill(100, 50, 300, 90, 1, 255);
    VrGfxFillRect(5, 5, 5, 50, 2, 5); // empty: nothing
    VrGfxFillRectAlpha(700, 500, 720, 599, 3, 255);
    ref.Fill(700, 500, 720, 599, 3, 255);
    // The frame at x 780 is cut after 20 of its 50 columns and loses its top 10 rows. The last one
    // lies over the red rectangle, which must show through its hole.
    for (auto [f, x, y] :
         {std::tuple{&a, 10, 200}, {&b, 400, 300}, {&c, 123, 457}, {&edge, 780, 30}, {&a, 150, 70}})
    {
        EXPECT_EQ(VrGfxDrawImage(Req(*f), x, y, 0xFFFFFFFFu, 5, nullptr), 1);
        ref.Sprite(*f, x, y, 255);
    }
    // Zero tells the caller that nothing was visible; the reference gets no sprite for it.
    EXPECT_EQ(VrGfxDrawImage(Req(a), 2000, 100, 0xFFFFFFFFu, 5, nullptr), 0); // wholly off screen
    int where = -1;
    EXPECT_EQ(Compare(ref, &where), 0) << "at " << where % width_ << "," << where / width_;
    VrGfxEndScene();
    EXPECT_NE(a.block[1].textureId, 0u);
}

TEST_F(RendererTest, BlendedDrawingIsWithinRoundingOfTheReference)
{
    OpenScreen(0);
    SetPalette();
    TestFrame& f = Frame(40, 30, 0, 0);
    Reference ref(width_, height_);
    ASSERT_TRUE(VrGfxBeginScene(1));
    VrGfxFillRect(0, 0, 640, 480, 6, 5);
    ref.Fill(0, 0, 640, 480, 6, 255);
    VrGfxFillRect(20, 20, 200, 200, 1, 1); // draw mode 1: alpha 128
    ref.Fill(20, 20, 200, 200, 1, 128);
    VrGfxFillRectAlpha(150, 100, 400, 300, 2, 200);
    ref.Fill(150, 100, 400, 300, 2, 200);
    // Draw modes 0, 1 and 2 are the alphas 64, 128 and 192, and mode 6 is opaque here.
    for (auto [mode, alpha, x] : {std::tuple{0, 64, 300}, {1, 128, 350}, {2, 192, 400}, {6, 255, 450}})
    {
        VrGfxDrawImage(Req(f), x, 150, 0xFFFFFFFFu, mode, nullptr);
        ref.Sprite(f, x, 150, alpha);
    }
    // Some pixels are blended twice, as where the two rectangles overlap, so two roundings can add
    // up.
    EXPECT_LE(Compare(ref), 2);
    VrGfxEndScene();
}

TEST_F(RendererTest, TheColourMapChoosesTheTextureAndATintDarkens)
{
    OpenScreen(0);
    SetPalette();
    TestFrame& f = Frame(16, 16, 0, 0);
    std::uint8_t swap[256];
    // Swaps indexes 1 and 2 and leaves the rest, so a red pixel must come out in the colour of
    // entry 2.
    for (int i = 0; i < 256; ++i)
        swap[i] = static_cast<std::uint8_t>(i == 1 ? 2 : i == 2 ? 1 : i);
    ASSERT_TRUE(VrGfxBeginScene(1));
    VrGfxDrawImage(Req(f), 0, 16, 0xFFFFFFFFu, 5, nullptr);
    std::uint32_t plain = f.block[1].textureId;
    VrGfxDrawImage(Req(f), 0, 16, 0xFFFFFFFFu, 5, swap);
    EXPECT_NE(f.block[1].textureId, 0u);
    std::uint32_t mapped = f.block[1].textureId;
    VrGfxDrawImage(Req(f), 0, 16, 0xFFFFFFFFu, 5, swap);
    EXPECT_EQ(f.block[1].textureId, mapped); // reused while the map stays
    // The unmapped texture is not kept beside the mapped one: either its slot is empty now or the
    // mapped texture took that same slot.
    EXPECT_EQ(gOgl.textureManager->Slot(plain).texture == 0 || plain == mapped, true);
    std::vector<std::uint8_t> px = ReadScreen();
    EXPECT_EQ(px[0], 0); // index 1 (red) drawn as index 2
    EXPECT_EQ(px[2], 255);
    // Tint level 128 on white halves the colour.
    VrGfxDrawImage(Req(f), 100, 16, 0xFFFFFF80u, 5, nullptr);
    px = ReadScreen();
    EXPECT_NEAR(px[100 * 3], 128, 1);
    VrGfxEndScene();
}

TEST_F(RendererTest, ScenesDoNotNestAndTheSurfaceOfMode2Is800By600)
{
    OpenScreen(2);
    EXPECT_EQ(width_, 800);
    EXPECT_EQ(height_, 600);
    EXPECT_EQ(VrGfxBeginScene(0), 1);
    // The refused call leaves the first scene open, and a single end closes it.
    EXPECT_EQ(VrGfxBeginScene(0), 0);
    std::int32_t open = -1;
    // Option 10 answers through the pointer: 1 while a scene is open, 0 otherwise.
    VrGfxSetOption(10, reinterpret_cast<std::intptr_t>(&open));
    EXPECT_EQ(open, 1);
    VrGfxEndScene();
    VrGfxSetOption(10, reinterpret_cast<std::intptr_t>(&open));
    EXPECT_EQ(open, 0);
    EXPECT_EQ(VrGfxBeginScene(1), 1);
    VrGfxEndScene();
}

TEST_F(RendererTest, ReadPixelsGivesTheTopRowFirst)
{
    OpenScreen(0);
    SetPalette();
    ASSERT_TRUE(VrGfxBeginScene(1));
    VrGfxFillRect(0, 0, 640, 1, 1, 5);
    std::vector<std::uint8_t> px = ReadScreen();
    // 640 * 480 * 3 bytes. Byte 1920 below is the first of the second row, which must be black.
    EXPECT_EQ(px.size(), 921600u);
    for (int x = 0; x < 640; ++x)
        ASSERT_EQ(px[x * 3], 255) << x;
    // OpenGL itself reads from the bottom row up, so without a flip the red line would be the last
    // row.
    EXPECT_EQ(px[1920], 0);
    VrGfxEndScene();
}

TEST_F(RendererTest, BlackIsTransparentAndOnlyBlack)
{
    OpenScreen(0);
    auto p = MakePalette({{0, 0, 0}, {0, 0, 1}, {8, 16, 248}});
    VrGfxSetPalette(p.data());
    EXPECT_EQ(gOgl.palette32[0], 0u);
    EXPECT_EQ(gOgl.palette16[0], 0u);
    EXPECT_EQ(gOgl.palette32[1], 0xFF010000u);
    // Blue 1 is lost in 5 bits, but the top bit still marks the entry opaque; without it this
    // near-black would turn transparent.
    EXPECT_EQ(gOgl.palette16[1], 0x8000u);
    EXPECT_EQ(gOgl.palette32[2], 0xFFF81008u);
    // Each channel loses its low 3 bits: 8, 16 and 248 become 1, 2 and 31, with blue lowest here
    // and red lowest in the 32-bit word.
    EXPECT_EQ(gOgl.palette16[2], 0x8000u | 1 << 10 | 2 << 5 | 31);
    EXPECT_EQ(OpenGLGetPaletteColor(2), 0xFFF81008u);
}

TEST_F(RendererTest, BeginSceneResetsTheStateCaches)
{
    OpenScreen(0);
    ASSERT_TRUE(VrGfxBeginScene(0));
    OglSetBlendMode(1);
    VrGfxEndScene();
    ASSERT_TRUE(VrGfxBeginScene(0));
    // Set behind the cache's back. Blend mode 1 turns blending off, so GL_BLEND shows whether the
    // next call reached OpenGL or was skipped as already set.
    glEnable(GL_BLEND);
    OglSetBlendMode(1); // the cache was reset: the call is made
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glEnable(GL_BLEND);
    OglSetBlendMode(1); // cached now
    // The repeated mode was skipped, so the flag set by hand stands. This is why drawing code has
    // to change this state through the Ogl functions.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    OglSetTextureMode(1);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    OglSetTextureMode(2);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    VrGfxEndScene();
}

TEST_F(RendererTest, AResolutionSwapRebuildsTexturesAndClearsTheirOwners)
{
    OpenScreen(1);
    SetPalette();
    TestFrame& f = Frame(20, 20, 0, 0);
    ASSERT_TRUE(VrGfxBeginScene(1));
    VrGfxDrawImage(Req(f), 10, 30, 0xFFFFFFFFu, 5, nullptr);
    VrGfxEndScene();
    ASSERT_NE(f.block[1].textureId, 0u);
    ASSERT_TRUE(VrGfxSwapResolution(0, 0));
    // The swap releases the texture and clears the id in its owner's block, so the frame cannot go
    // on using a slot that may come to hold another picture.
    EXPECT_EQ(f.block[1].textureId, 0u);
    int w = 0, h = 0;
    VrGfxGetScreenSize(&w, &h);
    EXPECT_EQ(w, 640);
    // ReadScreen sizes its buffer from these, so they must follow the new surface before anything
    // is read.
    width_ = w;
    height_ = h;
    Reference ref(w, h);
    ASSERT_TRUE(VrGfxBeginScene(1));
    VrGfxDrawImage(Req(f), 10, 30, 0xFFFFFFFFu, 5, nullptr);
    ref.Sprite(f, 10, 30, 255);
    EXPECT_EQ(Compare(ref), 0);
    VrGfxEndScene();
    EXPECT_NE(f.block[1].textureId, 0u);
}

TEST_F(RendererTest, ASwitchKeepsThePaletteShown)
{
    OpenScreen(0);
    SetPalette();
    ASSERT_TRUE(VrGfxSwitchModule(kVideoModeOpenGL, 1, 1));
    auto other = MakePalette({{0, 0, 0}, {1, 2, 3}});
    // Goes past the front straight to the renderer, so the front still keeps the first palette and
    // must send it in step 2. Red 255 and not 1 shows that it did.
    OpenGLSetPalette(other.data()); // what a fresh renderer would hold
    ASSERT_TRUE(VrGfxSwitchModule(kVideoModeOpenGL, 1, 2));
    ASSERT_TRUE(VrGfxBeginScene(1));
    VrGfxFillRect(0, 0, 10, 10, 1, 5);
    std::vector<std::uint8_t> px = ReadScreen();
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    VrGfxEndScene();
}

TEST_F(RendererTest, TheBudgetAndTheManagerFollowTheSurface)
{
    OpenScreen(1);
    // 960000 is 800 * 600 * 2, two bytes a pixel at the default 16 bits; a colour depth left at 32
    // by another test would not fit this sum.
    EXPECT_EQ(OpenGLMacGetTextureMemory(), 536870912 - 2 * 960000);
    ASSERT_NE(gOgl.textureManager, nullptr);
    EXPECT_EQ(gAGPTextures, 0); // Mesa has no client storage: one texture per slot
    VrGfxGetRenderer()->GFXReleaseTextures();
    EXPECT_EQ(gOgl.textureManager, nullptr);
    TestFrame& f = Frame(8, 8, 0, 0);
    ASSERT_TRUE(VrGfxBeginScene(1));
    // With the texture manager gone the draw still answers 1, unlike the 0 for a sprite off the
    // screen.
    EXPECT_EQ(VrGfxDrawImage(Req(f), 10, 30, 0xFFFFFFFFu, 5, nullptr), 1); // nothing to draw with
    VrGfxEndScene();
}

TEST_F(RendererTest, ASuspendedRendererDrawsNothingAndResumesWhole)
{
    OpenScreen(0);
    SetPalette();
    const RendererFunctionTable* r = VrGfxGetRenderer();
    // The last argument suspends with 1 and resumes with 0, and the answer here equals it both
    // times.
    EXPECT_EQ(r->GFXSetWindowMode(nullptr, 0, 1), 1);
    EXPECT_EQ(VrGfxBeginScene(1), 0);
    GfxPoint16 p{1, 2};
    EXPECT_EQ(VrGfxGlobalToView(&p), 0);
    EXPECT_EQ(r->GFXSetWindowMode(nullptr, 0, 0), 0);
    // The palette is not set again after resuming, so the comparison also shows that it was kept.
    TestFrame& f = Frame(20, 20, 0, 0);
    Reference ref(width_, height_);
    ASSERT_TRUE(VrGfxBeginScene(1));
    VrGfxFillRect(5, 5, 60, 60, 3, 5);
    ref.Fill(5, 5, 60, 60, 3, 255);
    VrGfxDrawImage(Req(f), 30, 40, 0xFFFFFFFFu, 5, nullptr);
    ref.Sprite(f, 30, 40, 255);
    EXPECT_EQ(Compare(ref), 0);
    VrGfxEndScene();
}

namespace
{
struct MainWindowLog
{
    int closes = 0;
    int reapplies = 0;
};
MainWindowLog sMainLog;
LRESULT sMainProc(HWND w, UINT m, WPARAM a, LPARAM b)
{
    // 16 is WM_CLOSE. Answering 0 here keeps it from DefWindowProc, which would destroy the window
    // that the test expects to find at the end.
    if (m == 16)
    {
        ++sMainLog.closes;
        return 0;
    }
    return DefWindowProc(w, m, a, b);
}
} // namespace

TEST_F(RendererTest, TheGLWindowsCloseAndZoomReachTheShell)
{
    sMainLog = {};
    // Opened by hand, because OpenScreen would pass DefWindowProc and the close would not be
    // counted.
    ASSERT_TRUE(VrGfxInit(EmuGetAppInstance(), sMainProc, kVideoModeOpenGL, 1));
    ASSERT_TRUE(VrGfxCreateWindow(1, 0));
    // Replaces the hooks from SetUp; the next fixture's SetUp sets them again, so the counter is
    // not called in later tests.
    GlContextSetShellHooks([] {}, [] { ++sMainLog.reapplies; });
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // The events must carry the id of the renderer's own window to count as its own.
    e.window.windowID = SDL_GetWindowID(GlContextWindow());
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
    e.window.event = SDL_WINDOWEVENT_MAXIMIZED;
    SDL_PushEvent(&e);
    // No event loop runs between pushing and checking, so both events have to be handled while
    // SDL_PushEvent runs.
    EXPECT_EQ(sMainLog.closes, 1);
    EXPECT_EQ(sMainLog.reapplies, 1);
    EXPECT_NE(VrGfxGetWindow(), nullptr);
}

TEST_F(RendererTest, FullScreenCentresThePictureOnTheDisplayMode)
{
    // The last argument 0 asks for full screen, so the mode records and the depth are sent as
    // options before the window is created.
    ASSERT_TRUE(VrGfxInit(EmuGetAppInstance(), DefWindowProc, kVideoModeOpenGL, 0));
    std::uint32_t display = 0;
    DisplayModeDesc m640{}, m800{};
    MacGetDisplayModes(nullptr, nullptr, nullptr, &display, &m640, &m800);
    VrGfxSetOption(2, reinterpret_cast<std::intptr_t>(&m640));
    VrGfxSetOption(3, reinterpret_cast<std::intptr_t>(&m800));
    VrGfxSetOption(5, 1);
    ASSERT_TRUE(VrGfxCreateWindow(0, 0));
    EXPECT_EQ(VrGfxIsFullScreen(), 1);
    VrGfxGetScreenSize(&width_, &height_);
    GlContextInfo info = GlContextGetInfo();
    EXPECT_EQ(info.fullScreen, 1);
    int vx = 0, vy = 0;
    // The expected corner is worked out from the display's own mode record, as its size depends on
    // the machine: for a mode of 640 by 480 it is (0, 0).
    GlContextCentredViewport(static_cast<int>(DisplayModeWidth(m640.sizeWord)),
                             static_cast<int>(DisplayModeHeight(m640.sizeWord)), 640, 480, &vx, &vy);
    EXPECT_EQ(info.viewport[0], vx);
    EXPECT_EQ(info.viewport[1], vy);
    SetPalette();
    Reference ref(width_, height_);
    ASSERT_TRUE(VrGfxBeginScene(1));
    VrGfxFillRect(0, 0, 100, 50, 1, 5);
    ref.Fill(0, 0, 100, 50, 1, 255);
    // Reaches the far corner of the picture, so drawing or reading from the display's corner
    // instead of the viewport's would show.
    VrGfxFillRect(600, 400, 640, 480, 2, 5);
    ref.Fill(600, 400, 640, 480, 2, 255);
    EXPECT_EQ(Compare(ref), 0);
    VrGfxEndScene();
}

TEST_F(RendererTest, PointsFromAnywhereInThe32BitRangeAreSafe)
{
    OpenScreen(0);
    SetPalette();
    TestFrame& f = Frame(16, 16, -8, 4);
    f.block[1] = {3, 60000}; // an id no texture of ours has: made again
    ASSERT_TRUE(VrGfxBeginScene(1));
    // The frame's offsets are -8 and 4, so adding them to INT32_MIN or INT32_MAX passes the 32-bit
    // range; a wrapped sum could look like a place on the screen.
    for (auto [x, y] : {std::pair{INT32_MAX, 10}, {INT32_MIN, 10}, {10, INT32_MAX}, {10, INT32_MIN}})
        EXPECT_EQ(VrGfxDrawImage(Req(f), x, y, 0xFFFFFFFFu, 5, nullptr), 0) << x << "," << y;
    EXPECT_EQ(f.block[1].textureId, 60000u); // untouched by draws that were rejected
    POINT corner{INT32_MAX, INT32_MIN};
    EXPECT_EQ(VrGfxGetRenderer()->GFXDrawPoint(&corner, 3, 1), 1);
    // Its width is 4294967295, which a signed 32-bit difference cannot hold.
    RECT wide{INT32_MIN, 0, INT32_MAX, 10};
    EXPECT_EQ(VrGfxGetRenderer()->GFXDrawRectOutline(&wide, 1), 1);
    EXPECT_EQ(VrGfxDrawImage(Req(f), 100, 100, 0xFFFFFFFFu, 5, nullptr), 1);
    // The invented id is replaced by a live one on the first draw that is accepted, so an id in a
    // block is checked before use.
    EXPECT_TRUE(gOgl.textureManager->IsLive(f.block[1].textureId));
    EXPECT_LT(f.block[1].textureId, 60000u);
    VrGfxEndScene();
}

namespace
{
std::uint8_t sRemap[256];
// The palette table holds 32-bit handles, not pointers, and this turns the one handle used here
// into the remap table.
const std::uint8_t* sResolve(std::uint32_t handle) { return handle == 0x70 ? sRemap : nullptr; }
} // namespace

TEST_F(RendererTest, DrawMode7DrawsTheRemappedVariantOpaque)
{
    OpenScreen(0);
    SetPalette();
    // Index 0 stays 0, so the hole stays transparent; every other index becomes 4.
    for (int i = 0; i < 256; ++i)
        sRemap[i] = static_cast<std::uint8_t>(i == 0 ? 0 : 4);
    OpenGLSetPaletteHandleResolver(sResolve);
    std::uint8_t table[kPaletteTableBytes] = {};
    // Entries are 4 bytes with the low byte first, so this one byte makes the entry read 0x70.
    table[kPaletteRemapPointer * 4] = 0x70;
    VrGfxSetPaletteTable(table);
    TestFrame& f = Frame(24, 24, 0, 0);
    Reference ref(width_, height_);
    // A copy with its pixels remapped by hand is what the reference draws, while the renderer gets
    // the unchanged frame and must do the mapping itself.
    TestFrame remapped = f;
    for (auto& p : remapped.pixels)
        p = sRemap[p];
    ASSERT_TRUE(VrGfxBeginScene(1));
    VrGfxFillRect(0, 0, 640, 480, 6, 5);
    ref.Fill(0, 0, 640, 480, 6, 255);
    VrGfxDrawImage(Req(f), 50, 60, 0xFFFFFFFFu, 7, nullptr);
    ref.Sprite(remapped, 50, 60, 255);
    VrGfxDrawImage(Req(f), 100, 60, 0xFFFFFFFFu, 5, nullptr);
    ref.Sprite(f, 100, 60, 255);
    EXPECT_EQ(Compare(ref), 0);
    VrGfxEndScene();
    // The remapped picture has block entry 2 and the plain one entry 1, so drawing both in a scene
    // does not make either replace the other.
    EXPECT_NE(f.block[2].textureId, 0u);
    EXPECT_NE(f.block[1].textureId, 0u);
    // The resolver is global and would otherwise serve this test's table to later ones.
    OpenGLSetPaletteHandleResolver(nullptr);
}
