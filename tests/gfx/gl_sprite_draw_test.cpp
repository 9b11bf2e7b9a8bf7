// The sprite draws on Mesa, from real cel files through the sprite cache's frame source,
// read back and compared with the CPU reference of render_reference.h.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <deque>
#include <tuple>

#include "gfx/gfx_fixture.h"
#include "gfx/gl/gl_perspective.h"
#include "gfx/gl/gl_primitives.h"
#include "gfx/gl_renderer.h"
#include "gfx/gl/gl_sprites.h"
#include "gfx/gl/gl_state.h"
#include "gfx/render_reference.h"
#include "gfx/sprite_fixture.h"

namespace
{
// Colours that 5-bit texels hold exactly.
const std::vector<std::uint8_t> kPalette = MakePalette({{0, 0, 0},
                                                        {255, 0, 0},
                                                        {0, 132, 255},
                                                        {66, 255, 66},
                                                        {132, 66, 0},
                                                        {16, 206, 90},
                                                        {247, 247, 8},
                                                        {99, 99, 99}});

// One sprite file of its own per frame, kept for the test's life as the cel code keeps them.
struct Sprite
{
    std::vector<std::uint8_t> file;
    CelFile cel{};
    DrawRequest req{};
    SpriteFrameSource source;
};

SpriteFrameSource Pattern(int w, int h, int ox, int oy)
{
    SpriteFrameSource f;
    f.width = static_cast<std::uint32_t>(w);
    f.height = static_cast<std::uint32_t>(h);
    f.offsetX = ox;
    f.offsetY = oy;
    f.pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.pixels[y * w + x] = static_cast<std::uint8_t>(1 + (x / 3 + y / 2) % 6);
    f.pixels[(h / 2) * w + w / 2] = 0; // a hole
    if (w > 2)
        f.pixels[0] = 0; // and a cut corner
    return f;
}

class SpriteDrawTest : public GlScreenTest
{
  protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        OpenGLSetFrameSource(nullptr); // the sprite cache
        OpenScreen(0);
        VrGfxSetPalette(kPalette.data());
        ASSERT_TRUE(VrGfxBeginScene(1));
    }
    void TearDown() override
    {
        VrGfxEndScene();
        GlScreenTest::TearDown();
        for (Sprite& s : sprites_)
            CelCmpFreeCelFile(&s.cel);
    }
    Sprite& Make(int w, int h, int ox, int oy)
    {
        Sprite& s = sprites_.emplace_back();
        s.source = Pattern(w, h, ox, oy);
        SpriteSource src;
        src.frames.push_back(s.source);
        std::string error;
        EXPECT_TRUE(Dc6Build(src, &s.file, &error)) << error;
        s.cel = CelOf(s.file);
        EXPECT_TRUE(CelCmpInitCelFile(&s.cel, nullptr, __FILE__, __LINE__, -1));
        s.req.celFile = &s.cel;
        return s;
    }
    // The frame as a texture of the renderer's size: bottom-left aligned, optionally mapped.
    static RefImage Texture(const Sprite& s, const std::uint8_t* map = nullptr)
    {
        const int w = static_cast<int>(s.source.width), h = static_cast<int>(s.source.height);
        RefImage img;
        img.width = 1;
        img.height = 1;
        while (img.width < w)
            img.width *= 2;
        while (img.height < h)
            img.height *= 2;
        img.indexes.assign(static_cast<std::size_t>(img.width) * img.height, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                std::uint8_t i = s.source.pixels[y * w + x];
                img.indexes[static_cast<std::size_t>(img.height - h + y) * img.width + x] = map ? map[i] : i;
            }
        return img;
    }
    // The plain quad of a frame: its texture with the bottom-left at (x + offsetX, y + offsetY).
    static std::array<RefVertex, 4> Box(const Sprite& s, const RefImage& t, int x, int y)
    {
        const double l = x + s.source.offsetX, b = y + s.source.offsetY;
        return {RefVertex{l, b - t.height, 0, 0},
                {l, b, 0, 1},
                {l + t.width, b, 1, 1},
                {l + t.width, b - t.height, 1, 0}};
    }
    RefScreen Ref() { return RefScreen(width_, height_, kPalette.data()); }
    std::deque<Sprite> sprites_;
};

std::array<int, 3> White() { return {255, 255, 255}; }
} // namespace

TEST_F(SpriteDrawTest, EveryDrawModeAndATintMatchTheReference)
{
    RefScreen ref = Ref();
    VrGfxFillRect(0, 0, 640, 480, 7, 5);
    ref.Fill(0, 0, 640, 480, 7, 255);
    Sprite& s = Make(37, 21, -3, 2);
    const RefImage tex = Texture(s);
    // Mode, blend, alpha of the draw.
    const std::tuple<int, int, int> modes[] = {{0, 4, 64},  {1, 4, 128}, {2, 4, 192}, {3, 2, 255},
                                               {4, 3, 255}, {5, 1, 255}, {6, 4, 255}, {9, 4, 255}};
    int x = 20;
    for (auto [mode, blend, alpha] : modes)
    {
        EXPECT_EQ(VrGfxDrawImage(&s.req, x, 100, 0xFFFFFFFFu, mode, nullptr), 1) << mode;
        ref.Quad(Box(s, tex, x, 100), &tex, White(), alpha, blend);
        x += 70;
    }
    // Tint: level 128 of (255, 64, 200).
    EXPECT_EQ(VrGfxDrawImage(&s.req, 50, 300, 0xC840FF80u, 5, nullptr), 1);
    ref.Quad(Box(s, tex, 50, 300), &tex, {128, 32, 100}, 255, 1);
    EXPECT_EQ(VrGfxDrawImage(&s.req, 5000, 300, 0xFFFFFFFFu, 5, nullptr), 0); // off screen
    EXPECT_EQ(RefCountDiffering(ReadScreen(), ref, 3), 0);
}

TEST_F(SpriteDrawTest, TexturesFollowTheColourMapAndTheFrameSize)
{
    Sprite& small = Make(3, 5, 0, 0);
    EXPECT_EQ(VrGfxDrawImage(&small.req, 10, 10, 0xFFFFFFFFu, 5, nullptr), 1);
    const RenderBlockEntry* block = reinterpret_cast<const RenderBlockEntry*>(small.req.frameOut->renderBlock);
    ASSERT_NE(block[1].textureId, 0u);
    EXPECT_EQ(block[1].sizeClass, 3u);
    EXPECT_EQ(gOgl.textureManager->Slot(block[1].textureId).width, 4); // 3 x 5 in a 4 x 8 texture
    EXPECT_EQ(gOgl.textureManager->Slot(block[1].textureId).height, 8);

    std::uint8_t a[256], b[256];
    for (int i = 0; i < 256; ++i)
        a[i] = b[i] = static_cast<std::uint8_t>(i);
    b[1] = 2;
    Sprite& s = Make(20, 20, 0, 0);
    VrGfxDrawImage(&s.req, 100, 100, 0xFFFFFFFFu, 5, a);
    auto* e = reinterpret_cast<RenderBlockEntry*>(s.req.frameOut->renderBlock);
    const std::uint32_t first = e[1].textureId;
    VrGfxDrawImage(&s.req, 100, 100, 0xFFFFFFFFu, 5, b);
    const std::uint32_t second = e[1].textureId;
    EXPECT_EQ(gOgl.textureManager->Slot(second).ownerTag, reinterpret_cast<std::uintptr_t>(b));
    EXPECT_FALSE(first != second && gOgl.textureManager->IsLive(first)); // the old texture went
    VrGfxDrawImage(&s.req, 100, 100, 0xFFFFFFFFu, 5, b);
    EXPECT_EQ(e[1].textureId, second);
    VrGfxDrawShadow(&s.req, 200, 200); // any colour map will do for a shadow
    EXPECT_EQ(e[1].textureId, second);

    Sprite& wide = Make(257, 4, 0, 0);
    EXPECT_EQ(VrGfxDrawImage(&wide.req, 0, 100, 0xFFFFFFFFu, 5, nullptr), 1); // too large: nothing
    EXPECT_EQ(reinterpret_cast<RenderBlockEntry*>(wide.req.frameOut->renderBlock)[1].textureId, 0u);

    // Freeing the cel file frees its textures through the eviction hook.
    const std::uint32_t id = e[1].textureId;
    CelCmpFreeCelFile(&s.cel);
    EXPECT_FALSE(gOgl.textureManager->IsLive(id));
}

TEST_F(SpriteDrawTest, ColouredRowsCroppedOutlineAndShadowMatchTheReference)
{
    RefScreen ref = Ref();
    VrGfxFillRect(0, 0, 640, 480, 7, 5);
    ref.Fill(0, 0, 640, 480, 7, 255);
    Sprite& s = Make(30, 24, -2, 1);
    const RefImage tex = Texture(s); // 32 x 32
    const double ox = s.source.offsetX, oy = s.source.offsetY;

    // One palette colour over the shape (no colour table: the palette's own entry).
    EXPECT_EQ(VrGfxDrawImageColored(&s.req, 40, 60, 0xFFFFFFFFu, 5, 6), 1);
    ref.Quad(Box(s, tex, 40, 60), &tex, {247, 247, 8}, 255, 1);

    // Rows 4 to 13 counted from the bottom.
    VrGfxDrawImageRows(&s.req, 100, 60, 4, 10, 5);
    {
        const double l = 100 + ox, b = 60 - 4 + oy;
        ref.Quad({RefVertex{l, b - 10, 0, 18 / 32.0},
                  {l, b, 0, 28 / 32.0},
                  {l + 32, b, 1, 28 / 32.0},
                  {l + 32, b - 10, 1, 18 / 32.0}},
                 &tex, White(), 255, 1);
    }

    // Cropped at the left and the top (top + 2 is the first row kept).
    const GfxCropRect crop{150, 600, 40, 400};
    VrGfxDrawImageCropped(&s.req, 145, 60, &crop, 5);
    {
        // The crop keeps the frame's columns from 150 and rows from 42 down to its bottom.
        const double l = 145 + ox, b = 60 + oy;
        RefImage cut = tex;
        for (int r = 0; r < cut.height; ++r)
            for (int c = 0; c < cut.width; ++c)
                if (l + c < 150 || b - cut.height + r < 42 || c >= 30)
                    cut.indexes[r * cut.width + c] = 0;
        ref.Quad(Box(s, tex, 145, 60), &cut, White(), 255, 1);
    }

    // Outline in colour 3, drawn in the first colour-table colour at alpha 64.
    VrGfxDrawImageSolidColor(&s.req, 300, 60, 3);
    {
        RefImage o;
        o.width = o.height = 32; // 32 x 26 with a pixel of room on each side
        o.indexes.assign(32 * 32, 0);
        const int top = 32 - 2 - 23;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 30; ++x)
                if (s.source.pixels[y * 30 + x])
                    for (auto [dx, dy] : {std::pair{0, -1}, {-1, 0}, {1, 0}, {0, 1}})
                        o.indexes[(top + y + dy) * 32 + 1 + x + dx] = 3;
        const double l = 300 - 1 + ox, b = 60 + 1 + oy;
        ref.Quad({RefVertex{l, b - 32, 0, 0}, {l, b, 0, 1}, {l + 32, b, 1, 1}, {l + 32, b - 32, 1, 0}}, &o,
                 {0, 0, 0}, 64, 4);
    }

    // The shadow: half height, its top edge shifted left by its own height, black, blended
    // when the options say so.
    const bool blended = gOgl.renderState->blendedShadows != 0;
    VrGfxDrawShadow(&s.req, 400, 200); // the front moves shadows 2 pixels right
    {
        const double half = 16, base = 402 + (1 >> 1) + ox, top = 200 + (1 >> 1) - half;
        ref.Quad({RefVertex{base - half, top, 0, 0},
                  {base, top + half, 0, 1},
                  {base + 32, top + half, 1, 1},
                  {base + 32 - half, top, 1, 0}},
                 &tex, {0, 0, 0}, blended ? 192 : 255, blended ? 4 : 1);
    }
    // Sheared edges may land either way on a pixel centre.
    EXPECT_LE(RefCountDiffering(ReadScreen(), ref, 3), 12);
    // The axis-aligned draws are exact.
    std::vector<std::uint8_t> px = ReadScreen();
    const RefScreen& r = ref;
    int off = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 390; ++x)
            for (int k = 0; k < 3; ++k)
                if (std::abs(px[(y * 640 + x) * 3 + k] - r.rgb[(y * 640 + x) * 3 + k]) > 3)
                {
                    ++off;
                    k = 3;
                }
    EXPECT_EQ(off, 0);
}

TEST_F(SpriteDrawTest, CropTopsClampAtRowZeroAndKeepTwoRowsOtherwise)
{
    Sprite& s = Make(10, 30, 0, 0);
    for (auto [top, firstRow] : {std::pair{-5, 0}, {10, 12}})
    {
        OpenGLClearScreen(0);
        const GfxCropRect crop{0, 640, top, 480};
        VrGfxDrawImageCropped(&s.req, 20, 25, &crop, 5);
        std::vector<std::uint8_t> px = ReadScreen();
        int first = -1;
        for (int y = 0; y < 40 && first < 0; ++y)
            for (int x = 20; x < 30; ++x)
                if (px[(y * 640 + x) * 3] || px[(y * 640 + x) * 3 + 1] || px[(y * 640 + x) * 3 + 2])
                {
                    first = y;
                    break;
                }
        EXPECT_EQ(first, firstRow) << "top " << top;
    }
}

TEST(Perspective, ProjectionAtTheCentreAndTheHeightScale)
{
    gOgl.screenWidth = 640;
    gOgl.screenHeight = 480;
    oglPerspectiveReset();
    EXPECT_EQ(oglPerspectiveDivisor(0), -512);
    EXPECT_EQ(oglPerspectiveDivisor(4096), -1024);
    EXPECT_EQ(oglPerspectiveDivisor(4096 + 2998), -1536000);
    EXPECT_EQ(oglPerspectiveDivisor(8191), -3072000);
    EXPECT_EQ(oglPerspectiveDivisor(8192 + 4096), -1024); // indexes wrap
    OpenGLSetViewCenter(5000 << 16, 7000 << 16);
    int x = 0, y = 0;
    OpenGLProjectPoint(5000 << 16, 7000 << 16, 0, &x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240 - 32);
    OpenGLProjectPointHeight(5000 << 16, 7000 << 16, 12345, &x, &y, 0);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240 - 16);
    EXPECT_EQ(oglPerspectiveHeightScale(), 254);
    OpenGLProjectPointHeight(5000 << 16, 7000 << 16, 0, &x, &y, 1);
    EXPECT_EQ(oglPerspectiveHeightScale(), 277);
    OpenGLResetHeightScale();
    EXPECT_EQ(oglPerspectiveHeightScale(), 256);
}

// An independent reading of the projection, in 64 bits and wrapped to 32 where it must.
TEST(Perspective, ProjectionMatchesAWideArithmeticReading)
{
    gOgl.screenWidth = 800;
    gOgl.screenHeight = 600;
    oglPerspectiveReset();
    auto w32 = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
    auto div = [](std::int32_t z)
    {
        const std::int64_t d = z <= -2999 ? -5999 : (z >= 2999 ? -1 : z - 3000);
        return static_cast<std::int32_t>(3072000 / d);
    };
    const std::int32_t cx = 123 << 16, cy = 456 << 16;
    OpenGLSetViewCenter(cx, cy);
    const std::int32_t pts[][3] = {{cx + (40 << 16), cy - (3 << 16), 0},
                                   {cx - (9 << 16), cy + (70 << 16), 50},
                                   {cx + 12345, cy + 999999, -200},
                                   {cx + (300 << 16), cy + (300 << 16), 0},
                                   {INT32_MAX, INT32_MIN, 4000}};
    for (const auto& p : pts)
    {
        const std::int32_t dx = w32(std::int64_t{w32(std::int64_t{p[0]} - cx)} * 24) >> 16;
        const std::int32_t dy = w32(std::int64_t{w32(std::int64_t{p[1]} - cy)} * 24) >> 16;
        const std::int32_t s = w32(std::int64_t{dy} + dx), d = w32(std::int64_t{dy} - dx);
        const std::int32_t k =
            (w32((w32(std::int64_t{s} * 641464) + std::int64_t{w32(std::int64_t{p[2]} * 628736)})) >> 20) + 4096;
        const std::int32_t f = div(((k & 8191) - 4096));
        const std::int32_t ex = 400 + (w32(std::int64_t{w32(std::int64_t{d} * f)} * 724) >> 20);
        const std::int32_t lift =
            w32(std::int64_t{w32(std::int64_t{p[2]} * 1088008)} - w32(std::int64_t{s} * 370688)) >> 10;
        const std::int32_t ey = 300 + (w32(std::int64_t{lift} * f) >> 20) - 32;
        int x = 0, y = 0;
        OpenGLProjectPoint(p[0], p[1], p[2], &x, &y);
        EXPECT_EQ(x, ex);
        EXPECT_EQ(y, ey);
    }
}

TEST_F(SpriteDrawTest, APerspectiveSpriteIsTheProjectedQuad)
{
    RenderState* rs = gOgl.renderState;
    ASSERT_NE(rs, nullptr);
    rs->perspectiveOption = 1;
    rs->perspectiveOn = 1;
    RefScreen ref = Ref();
    Sprite& s = Make(40, 30, -20, 0);
    const RefImage tex = Texture(s); // 64 x 32
    const std::int32_t cx = 1000 << 16, cy = 1000 << 16;
    OpenGLSetViewCenter(cx, cy);
    EXPECT_EQ(VrGfxDrawImagePerspective(&s.req, cx, cy, 0xFFFFFFFFu, 5, 0, nullptr), 1);
    // The corners, projected by the (separately checked) projection.
    const std::int32_t ax = cx - 20 * 2048, ay = cy + 20 * 2048;
    const std::int32_t mx[4] = {ax - 32 * 4096, ax, ax + 64 * 2048, ax + 64 * 2048 - 32 * 4096};
    const std::int32_t my[4] = {ay - 32 * 4096, ay, ay - 64 * 2048, ay - 64 * 2048 - 32 * 4096};
    std::array<RefVertex, 4> v{};
    const double st[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        int x = 0, y = 0;
        OpenGLProjectPoint(mx[i], my[i], 0, &x, &y);
        v[i] = {static_cast<double>(x), static_cast<double>(y), st[i][0], st[i][1]};
    }
    ref.Quad(v, &tex, White(), 255, 1);
    std::vector<std::uint8_t> got = ReadScreen();
    int drawn = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        drawn += ref.rgb[i] != 0;
    EXPECT_GT(drawn, 500);
    EXPECT_LE(RefCountDiffering(got, ref, 3), drawn / 30); // edges and texel seams of a sheared quad
    rs->perspectiveOn = 0;
}

TEST_F(SpriteDrawTest, InPerspectiveTheHeightScaleShrinksTheQuad)
{
    gOgl.renderState->perspectiveOption = 1;
    gOgl.renderState->perspectiveOn = 1;
    VrGfxFillRect(0, 0, 640, 480, 7, 5);
    RefScreen ref = Ref();
    ref.Fill(0, 0, 640, 480, 7, 255);
    Sprite& s = Make(60, 50, -30, 3);
    const RefImage tex = Texture(s); // 64 x 64
    OpenGLSetViewCenter(0, 0);
    int sx = 0, sy = 0;
    OpenGLProjectPointHeight(0, 0, 0, &sx, &sy, 1); // height scale 277
    ASSERT_EQ(oglPerspectiveHeightScale(), 277);
    VrGfxDrawImage(&s.req, 200, 300, 0xFFFFFFFFu, 5, nullptr);
    // Each of the quad's offsets and sides scaled by 277 / 256, truncated toward zero.
    const double l = 200 + (-30 * 277 / 256), t = 300 + ((3 - 64) * 277 / 256), side = 64 * 277 / 256;
    ref.Quad({RefVertex{l, t, 0, 0}, {l, t + side, 0, 1}, {l + side, t + side, 1, 1}, {l + side, t, 1, 0}}, &tex,
             White(), 255, 1);
    OpenGLResetHeightScale();
    VrGfxDrawImage(&s.req, 400, 300, 0xFFFFFFFFu, 5, nullptr); // full size again
    ref.Quad(Box(s, tex, 400, 300), &tex, White(), 255, 1);
    // Texel edges of a scaled quad may fall either way on a pixel centre.
    EXPECT_LE(RefCountDiffering(ReadScreen(), ref, 3), 70);
    gOgl.renderState->perspectiveOn = 0;
}

// A run of one cel's frames must leave the very pixels the frames' single draws leave: sizes
// that fill and wrap the sheet's rows, a frame too large for any texture, overlaps in both blend
// kinds, palette colours and tints, draw points off the screen, a frame the cel lacks, and a
// palette change after the sheet was made.
TEST_F(SpriteDrawTest, AGlyphRunDrawsWhatEachFrameDrawnAloneDraws)
{
    const int sizes[][2] = {{7, 11},   {5, 9},    {12, 14}, {3, 7},    {40, 20}, {30, 60}, {130, 8},
                            {100, 10}, {100, 12}, {100, 9}, {200, 10}, {300, 5}, {9, 30}};
    const int frames = static_cast<int>(std::size(sizes));
    Sprite& s = sprites_.emplace_back();
    SpriteSource src;
    src.framesPerDirection = static_cast<std::uint32_t>(frames);
    for (int i = 0; i < frames; ++i)
        src.frames.push_back(Pattern(sizes[i][0], sizes[i][1], i % 3 - 1, -(i % 2)));
    std::string error;
    ASSERT_TRUE(Dc6Build(src, &s.file, &error)) << error;
    s.cel = CelOf(s.file);
    ASSERT_TRUE(CelCmpInitCelFile(&s.cel, nullptr, __FILE__, __LINE__, -1));

    std::vector<GfxGlyph> run;
    int x = -20;
    for (int i = 0; i < 3 * frames; ++i)
    {
        const auto frame = static_cast<std::uint32_t>(i % frames);
        run.push_back(
            {frame, x, 60 + (i / frames) * 150, i % 4 == 1 ? 2 : 0, i % 5 == 2 ? 0xC840FF80u : 0xFFFFFFFFu});
        x = x > 600 ? -30 : x + sizes[frame][0] * 2 / 3; // overlapping neighbours
    }
    run.push_back({3, 5000, 100, 0, 0xFFFFFFFFu}); // off the screen
    run.push_back({2, 100, -400, 3, 0xFFFFFFFFu}); // likewise
    run.push_back({99, 100, 100, 0, 0xFFFFFFFFu}); // no such frame
    run.push_back({0, 630, 470, 5, 0xFFFFFFFFu});  // half off the corner

    auto drawn = [&](bool asRun, int mode)
    {
        VrGfxFillRect(0, 0, 640, 480, 7, 5);
        if (asRun)
            EXPECT_EQ(VrGfxDrawGlyphRun(&s.cel, run.data(), static_cast<int>(run.size()), mode), 1);
        else
            for (const GfxGlyph& g : run)
            {
                DrawRequest req{};
                req.celFile = &s.cel;
                req.frame = g.frame;
                VrGfxDrawImageColored(&req, g.x, g.y, g.tint, mode, g.colourIndex);
            }
        return ReadScreen();
    };
    auto differing = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
    {
        int n = 0;
        for (std::size_t i = 0; i < a.size(); i += 3)
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        return n;
    };
    for (int mode : {5, 2})
    {
        const std::vector<std::uint8_t> alone = drawn(false, mode);
        EXPECT_EQ(differing(drawn(true, mode), alone), 0) << mode;
    }
    std::vector<std::uint8_t> other = kPalette;
    std::swap_ranges(other.begin() + 4, other.begin() + 8, other.begin() + 12);
    VrGfxSetPalette(other.data());
    gOgl.textureManager->FreeAll(); // frame textures keep the colours they were made with
    EXPECT_EQ(differing(drawn(true, 5), drawn(false, 5)), 0);

    // Another cel in the same record: none of the old sheet's glyphs may show.
    CelCmpFreeCelFile(&s.cel);
    std::reverse(src.frames.begin(), src.frames.end());
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(Dc6Build(src, &file, &error)) << error;
    s.file = file;
    s.cel = CelOf(s.file);
    ASSERT_TRUE(CelCmpInitCelFile(&s.cel, nullptr, __FILE__, __LINE__, -1));
    EXPECT_EQ(differing(drawn(true, 5), drawn(false, 5)), 0);
}
