// The OpenGL renderer on Mesa: a town-sized frame (a screen of lit floor tiles, 40 walls,
// 100 sprites in mixed modes), one 800 x 600 frame of 256 textured 64 x 64 quads and 200
// blended sprites (beside an empty frame), texture uploads per second, and the palette
// conversion of a 256 x 256 image (beside a plain copy of its texels).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include <GL/gl.h>

#include "base/startup.h"
#include "gfx/gfx_front.h"
#include "gfx/gl_context.h"
#include "gfx/gl/gl_sprites.h"
#include "gfx/gl/gl_state.h"
#include "gfx/gl/gl_tiles.h"
#include "gfx/render_options.h"
#include "platform/process.h"
#include "platform/win32/window_paint.h"

namespace
{
// Headless, on at most four rasteriser threads, with preferences in a scratch folder.
struct BenchEnvironment
{
    BenchEnvironment()
    {
        // The last argument 0 keeps a value the caller has already set; the folders below use 1
        // and replace it.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "4", 0);
        // A writable array, because mkdtemp fills in the X's in place. If it fails, the caller's
        // folders stay in force.
        char folder[] = "/tmp/mx_bench_render_XXXXXX";
        if (mkdtemp(folder))
        {
            setenv("XDG_CONFIG_HOME", folder, 1);
            setenv("XDG_DATA_HOME", folder, 1);
        }
    }
};
// Built during static initialisation, so the variables are set before a benchmark opens the
// screen.
const BenchEnvironment sBenchEnvironment;

struct BenchFrame
{
    // Its pixel and block pointers stay null here; sSource fills them in on the copy it hands out.
    GfxIndexedFrame frame;
    std::vector<std::uint8_t> pixels;
    RenderBlockEntry block[kRenderBlockEntries] = {};
};

// The request is really a BenchFrame. The pointers are set per call because the block's address is
// settled only once the frame sits in its deque.
bool sSource(DrawRequest* req, GfxIndexedFrame* out)
{
    auto* f = reinterpret_cast<BenchFrame*>(req);
    *out = f->frame;
    out->pixels = f->pixels.data();
    out->renderBlock = f->block;
    return true;
}

// Repeatable indices that wrap at 256: width 64, seed 0, i = 65 gives 455 + 3 = 458, stored as
// 202. Since 13 is odd, 256 consecutive seeds give 256 different images.
std::vector<std::uint8_t> sImage(int w, int h, int seed)
{
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h);
    for (int i = 0; i < w * h; ++i)
        p[i] = static_cast<std::uint8_t>((i * 7 + seed * 13 + (i / w) * 3) & 0xFF);
    return p;
}

// The front open on the real renderer for the whole run.
struct Screen
{
    // Deques, since push_back leaves existing elements where they are and requests are addresses
    // of these elements.
    std::deque<BenchFrame> quads, sprites;
    bool open = false;
    Screen()
    {
        MacStartupTouch();
        GlContextSetShellHooks([] {}, nullptr);
        // On failure open stays false and both lists stay empty, so callers must test open before
        // they draw.
        if (!VrGfxInit(EmuGetAppInstance(), DefWindowProc, kVideoModeOpenGL, 1) || !VrGfxCreateWindow(1, 1))
            return;
        open = true;
        OpenGLSetFrameSource(sSource);
        std::vector<std::uint8_t> palette(1024);
        // Entry 0 and each fourth byte stay 0. Entry 100 becomes 100, 155, 44, the last being 300
        // wrapped to a byte.
        for (int i = 1; i < 256; ++i)
        {
            palette[i * 4] = static_cast<std::uint8_t>(i);
            palette[i * 4 + 1] = static_cast<std::uint8_t>(255 - i);
            palette[i * 4 + 2] = static_cast<std::uint8_t>(i * 3);
        }
        VrGfxSetPalette(palette.data());
        for (int i = 0; i < 256; ++i)
            quads.push_back({{64, 64, 0, 0, nullptr, nullptr, nullptr}, sImage(64, 64, i), {}});
        for (int i = 0; i < 200; ++i)
            sprites.push_back({{32, 48, -16, 0, nullptr, nullptr, nullptr}, sImage(32, 48, 1000 + i), {}});
    }
    static DrawRequest* Req(BenchFrame& f) { return reinterpret_cast<DrawRequest*>(&f); }
    void DrawFrame()
    {
        VrGfxBeginScene(1);
        // A 16 x 16 grid whose steps of 50 and 37 are smaller than the 64-texel side, so
        // neighbouring quads overlap.
        for (int i = 0; i < 256; ++i)
            VrGfxDrawImage(Req(quads[i]), (i % 16) * 50, (i / 16) * 37 + 64, 0xFFFFFFFFu, 5, nullptr);
        // The multipliers scatter the sprites without random numbers: i = 100 lands at 596, 308.
        // The draw mode cycles through 1, 2 and 3.
        for (int i = 0; i < 200; ++i)
            VrGfxDrawImage(Req(sprites[i]), (i * 37) % 780 + 16, (i * 53) % 560 + 48, 0xFFFFFFFFu, 1 + i % 3,
                           nullptr);
        // Waits until GL has carried out the commands, so the time covers the drawing and not just
        // its queueing.
        glFinish();
        VrGfxEndScene();
    }
};

Screen& sScreen()
{
    // Opened on the first call and shared from then on, so textures made by one benchmark can
    // still be there for the next. A failed opening is not tried again.
    static Screen screen;
    return screen;
}

void BM_EmptyFrame(benchmark::State& state)
{
    Screen& s = sScreen();
    if (!s.open)
    {
        state.SkipWithError("no GL screen");
        return;
    }
    for (auto _ : state)
    {
        // The same begin, finish and end as DrawFrame, so the difference between the two is the
        // cost of the images.
        VrGfxBeginScene(1);
        glFinish();
        VrGfxEndScene();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

// A town: every floor tile of an 800 x 600 screen (diamonds of 160 x 80 on a 80 x 40 step,
// each grid vertex lit), 40 wall tiles of 5 x 3 blocks with six lights each, and 100
// sprites with tints, shadows and outlines in mixed draw modes. Textures already made.
struct Town
{
    struct Tile
    {
        std::vector<std::vector<std::uint8_t>> data;
        std::vector<GfxTileBlock> blocks;
        GfxTile tile{};
        GfxFloorVertex grid[36];
        // Call once the last block is in: a later push_back could move the block array and leave
        // tile.blocks pointing at the old one.
        void Finish()
        {
            for (std::size_t i = 0; i < blocks.size(); ++i)
            {
                blocks[i].data = data[i].data();
                blocks[i].dataLength = static_cast<std::uint32_t>(data[i].size());
            }
            tile.blocks = blocks.data();
            tile.blockCount = static_cast<std::int32_t>(blocks.size());
        }
    };
    // The argument lists keep addresses of tiles, grids and the lights member, so the tiles must
    // not move and a Town must not be copied.
    std::deque<Tile> floors, walls;
    std::vector<GfxTileArgs> floorArgs, wallArgs;
    std::uint32_t lights[6] = {0xFFE0C0A0u, 0xFFFFFFC0u, 0xC0E0FFE0u, 0xFFFFFF80u, 0xA0C0FFFFu, 0xFFFFFFF0u};
    Town()
    {
        // 17 rows of 12 make 204 tiles. Starting at -1 covers the screen's top and left edges.
        for (int row = -1; row <= 15; ++row)
            for (int col = -1; col <= 10; ++col)
            {
                Tile& t = floors.emplace_back();
                for (int r = 0; r < 5; ++r)
                    for (int c = 0; c < 5; ++c)
                    {
                        std::vector<std::uint8_t> d;
                        // Rows widen by 4 up to 32 at k = 7, then narrow from 28 at k = 8 to 4 at
                        // k = 14. Values run from 1 to 200, so index 0 is not used.
                        for (int k = 0; k < kTileDiamondRows; ++k)
                            for (int n = 0; n < (k <= 7 ? 4 * (k + 1) : 4 * (15 - k)); ++n)
                                d.push_back(
                                    static_cast<std::uint8_t>(1 + (n + k * 3 + r * 17 + c * 5 + col) % 200));
                        t.data.push_back(std::move(d));
                        // Blocks step 16 across and 8 down, which spans x 0 to 128 and y 0 to 64.
                        // The null data pointer is filled in by Finish.
                        t.blocks.push_back({static_cast<std::int16_t>(64 + 16 * (c - r)),
                                            static_cast<std::int16_t>(8 * (r + c)), 0, kTileBlockFloor, nullptr,
                                            0});
                    }
                t.Finish();
                // Odd rows shift by 80, half a tile, so the diamonds interlock; row -1 counts as
                // odd too.
                const int ox = col * 160 + (row & 1) * 80 - 80, oy = row * 40 - 40;
                // Five blocks a side have six corners a side. The 80 is the first block's 64 plus
                // 16, half a block, to reach its top corner. The varying colour stays within 120
                // to 255 and so fits its byte.
                for (int r = 0; r < 6; ++r)
                    for (int c = 0; c < 6; ++c)
                        t.grid[r * 6 + c] = {static_cast<std::uint8_t>(120 + (r * 23 + c * 31) % 136),
                                             255,
                                             230,
                                             200,
                                             ox + 80 + 16 * (c - r),
                                             oy + 8 * (r + c)};
            }
        for (int i = 0; i < 40; ++i)
        {
            Tile& t = walls.emplace_back();
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 5; ++c)
                {
                    std::vector<std::uint8_t> d;
                    // Each row is a pair, 0 and the run length, then the pixels, then a closing
                    // pair of zeros. Pixels run from 1 to 250.
                    for (int k = 0; k < kTileBlockSide; ++k)
                    {
                        d.push_back(0);
                        d.push_back(kTileBlockSide);
                        for (int n = 0; n < kTileBlockSide; ++n)
                            d.push_back(static_cast<std::uint8_t>(1 + (n * 7 + k + i * 11 + r) % 250));
                        d.push_back(0);
                        d.push_back(0);
                    }
                    t.data.push_back(std::move(d));
                    // Five blocks across and three upwards, at y -32, -64 and -96, so the wall
                    // lies above the point it is drawn at.
                    t.blocks.push_back({static_cast<std::int16_t>(32 * c),
                                        static_cast<std::int16_t>(-32 * (r + 1)), 0, 0, nullptr, 0});
                }
            t.Finish();
        }
        for (Tile& t : floors)
            floorArgs.push_back({&t.tile, 0, 0, t.grid, nullptr, 0, 0, 255});
        int i = 0;
        for (Tile& t : walls)
        {
            wallArgs.push_back({&t.tile, (i * 97) % 640, 100 + (i * 61) % 500, nullptr, lights, 0, 0, 255});
            ++i;
        }
    }
    void Draw(Screen& s)
    {
        VrGfxBeginScene(1);
        for (const GfxTileArgs& a : floorArgs)
            VrGfxDrawTile(&a);
        for (const GfxTileArgs& a : wallArgs)
            VrGfxDrawLitTile(&a);
        // Shadow and solid colour go first so that the image lands over them. 25 sprites get a
        // shadow and 10 a solid colour.
        for (int i = 0; i < 100; ++i)
        {
            DrawRequest* r = Screen::Req(s.sprites[i]);
            const int x = (i * 37) % 760 + 20, y = (i * 53) % 540 + 50;
            if (i % 4 == 0)
                VrGfxDrawShadow(r, x, y);
            if (i % 10 == 0)
                VrGfxDrawImageSolidColor(r, x, y, 30);
            // The low byte runs from 128 to 227, so adding i never carries into the bytes above
            // it.
            VrGfxDrawImage(r, x, y, 0xFFFFFF00u | static_cast<std::uint32_t>(128 + i), i % 7, nullptr);
        }
        glFinish();
        VrGfxEndScene();
    }
};

void BM_TownFrame(benchmark::State& state)
{
    Screen& s = sScreen();
    if (!s.open)
    {
        state.SkipWithError("no GL screen");
        return;
    }
    static Town town; // outlives the screen's textures
    // An untimed draw first, so textures are made before the loop. The static Town is also built
    // just once, however often the benchmark is called.
    town.Draw(s);
    for (auto _ : state)
        town.Draw(s);
    state.counters["floor_tiles"] = static_cast<double>(town.floors.size());
}
BENCHMARK(BM_TownFrame)->Unit(benchmark::kMillisecond);

// Textures already made: the steady state of a frame.
void BM_Frame256Quads200Sprites(benchmark::State& state)
{
    Screen& s = sScreen();
    if (!s.open)
    {
        state.SkipWithError("no GL screen");
        return;
    }
    s.DrawFrame();
    for (auto _ : state)
        s.DrawFrame();
}
BENCHMARK(BM_Frame256Quads200Sprites)->Unit(benchmark::kMillisecond);

// Every texture converted and uploaded again each frame: the worst case after a swap.
void BM_Frame256Quads200SpritesFreshTextures(benchmark::State& state)
{
    Screen& s = sScreen();
    if (!s.open)
    {
        state.SkipWithError("no GL screen");
        return;
    }
    for (auto _ : state)
    {
        // Eviction is left out of the time; the conversions and uploads it forces fall inside
        // DrawFrame.
        state.PauseTiming();
        for (auto* list : {&s.quads, &s.sprites})
            for (BenchFrame& f : *list)
                oglSpriteEvictFrameTextures(f.block);
        state.ResumeTiming();
        s.DrawFrame();
    }
}
BENCHMARK(BM_Frame256Quads200SpritesFreshTextures)->Unit(benchmark::kMillisecond);

void BM_TextureUpload(benchmark::State& state)
{
    Screen& s = sScreen();
    if (!s.open)
    {
        state.SkipWithError("no GL screen");
        return;
    }
    const int side = static_cast<int>(state.range(0));
    std::vector<std::uint8_t> img = sImage(side, side, 5);
    RenderBlockEntry block[kRenderBlockEntries] = {};
    CVrTextures* tm = gOgl.textureManager;
    for (auto _ : state)
    {
        // The new texture's id comes back through block[1], the entry chosen by the 1 in the call.
        tm->AllocTexture(img.data(), side, side, kTextureOwnerFrame, block, 1, 0);
        glFinish();
        // Freed in each pass so that textures do not pile up; this cost is part of the measured
        // time.
        tm->FreeTexture(block[1].textureId);
    }
    state.SetItemsProcessed(state.iterations());
    // Counts source texels at one byte each: 65,536 a pass for side 256.
    state.SetBytesProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_TextureUpload)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

// The conversion alone, through a manager that lends us its protected step.
class ConvertProbe : public COGLTextures
{
  public:
    using COGLTextures::COGLTextures;
    // The size is fixed, so pixels must hold 65,536 bytes and out must have room for as many
    // 32-bit texels.
    void Convert(const std::uint8_t* pixels, void* out) { ConvertPixels(256, 256, 256, 256, pixels, out); }
};

void BM_PaletteConvert256(benchmark::State& state)
{
    Screen& s = sScreen();
    if (!s.open)
    {
        state.SkipWithError("no GL screen");
        return;
    }
    static ConvertProbe probe(1 << 20);
    std::vector<std::uint8_t> img = sImage(256, 256, 9);
    std::vector<std::uint32_t> out(256 * 256);
    for (auto _ : state)
    {
        probe.Convert(img.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        // Together with DoNotOptimize, makes the compiler treat the output as read, so the writes
        // are kept.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_PaletteConvert256)->Unit(benchmark::kMicrosecond);

// The reference: copying the converted texels, the least any conversion must move.
void BM_CopyTexels256(benchmark::State& state)
{
    // Both buffers are written here, before the loop, so first-touch page faults are not timed.
    std::vector<std::uint32_t> in(256 * 256, 0x12345678u), out(256 * 256);
    for (auto _ : state)
    {
        std::memcpy(out.data(), in.data(), in.size() * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Counts one byte per texel although the copy moves four, so the rate compares directly with
    // BM_PaletteConvert256.
    state.SetBytesProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_CopyTexels256)->Unit(benchmark::kMicrosecond);
} // namespace
