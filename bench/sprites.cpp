// Sprite frames decoded per second in each format (a 128 x 128 compressed frame, the
// same frame prepared from a plain file and drawn), a cached lookup through the sprite
// cache, and a plain copy of the frame's pixels as the reference in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/sprites/cel_file.h"
#include "gfx/sprites/sprite_cache.h"
#include "gfx/sprites/sprite_decode.h"
#include "gfx/sprites/sprite_draw_rle.h"
#include "gfx/unit_gfx.h"
#include "platform/path.h"
#include "sprite_writer.h"
#include "tables/seed.h"
#include "util/library.h"
#include "util/mem.h"

namespace
{
constexpr std::uint32_t kSide = 128;

// Two kinds of 128 x 128 frame: dithered noise of four colours in every cell (the compressed
// format's most) with a quarter transparent, the worst case for both formats; and a shaded
// disc on a transparent ground, as sprites usually look.
SpriteSource sSource(bool compressed, std::uint32_t frames, bool disc = false)
{
    SpriteSource s;
    s.compressed = compressed;
    s.framesPerDirection = frames;
    Seed seed;
    SeedInitLow(&seed, 1234);
    for (std::uint32_t f = 0; f < frames; ++f)
    {
        SpriteFrameSource fr;
        fr.width = fr.height = kSide;
        fr.offsetX = -64;
        fr.offsetY = 10;
        fr.pixels.resize(kSide * kSide);
        for (std::uint32_t i = 0; i < kSide * kSide; ++i)
        {
            const std::uint32_t cell = (i / kSide / 4) * 32 + (i % kSide) / 4;
            const std::uint8_t colours[4] = {0, std::uint8_t(1 + cell % 200), std::uint8_t(2 + cell % 200),
                                             std::uint8_t(40 + (cell + f) % 200)};
            fr.pixels[i] = colours[SeedRandom(&seed, 4)];
            if (disc)
            {
                const int x = int(i % kSide) - 64, y = int(i / kSide) - 64, r2 = x * x + y * y;
                // Shades change on cell lines, so each cell holds at most two of them and the ground.
                const int shade = (int(i % kSide) / 4 + int(i / kSide) / 4 * 3 + int(f)) % 200;
                fr.pixels[i] = r2 < 60 * 60 ? std::uint8_t(1 + shade + (r2 % 2)) : 0;
            }
        }
        s.frames.push_back(std::move(fr));
    }
    return s;
}

std::vector<std::uint8_t> sFile(bool compressed, std::uint32_t frames, bool disc = false)
{
    std::vector<std::uint8_t> file;
    std::string error;
    if (!SpriteBuild(sSource(compressed, frames, disc), &file, &error))
        std::fprintf(stderr, "bench: %s\n", error.c_str());
    return file;
}

void BM_DecodeCompressedFrame128(benchmark::State& state)
{
    const std::uint32_t frames = std::uint32_t(state.range(0));
    const std::vector<std::uint8_t> file = sFile(true, frames, state.range(1) != 0);
    CelDataHeader header{};
    const DWORD size = DWORD(file.size());
    if (!CodecParseDccHeader(file.data(), size, size, &header))
    {
        state.SkipWithError("no header");
        return;
    }
    CodecLockInit();
    DWORD offsets[CEL_DATA_MAX_DIRECTIONS + 1];
    const DWORD base = header.directionOffset[0];
    for (auto _ : state)
    {
        DWORD total = 0;
        BYTE* out = CodecDecodeDcc(file.data() + base, 0, size - base, &header, offsets, 0, 1, &total, "bench");
        if (!out)
        {
            state.SkipWithError(CodecLastRefusal());
            break;
        }
        benchmark::DoNotOptimize(out);
        POOL_FREE(0, out);
    }
    CodecLockRelease();
    state.SetItemsProcessed(std::int64_t(state.iterations()) * frames);
    state.counters["file_bytes"] = double(size);
}
// Arguments: frames in the direction, and the frame kind (0 noise, 1 disc).
BENCHMARK(BM_DecodeCompressedFrame128)->Args({1, 0})->Args({16, 0})->Args({1, 1})->Args({16, 1});

void BM_PreparePlainFrame128(benchmark::State& state)
{
    std::vector<std::uint8_t> file = sFile(false, 1);
    for (auto _ : state)
    {
        CelFile cel{};
        cel.image = file.data();
        cel.size = DWORD(file.size());
        CelCmpInitCelFile(&cel, nullptr, __FILE__, __LINE__, -1);
        benchmark::DoNotOptimize(cel.frames);
        CelCmpFreeCelFile(&cel);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PreparePlainFrame128);

void BM_DrawFrame128(benchmark::State& state)
{
    std::vector<std::uint8_t> file = sFile(false, 1);
    CelFile cel{};
    cel.image = file.data();
    cel.size = DWORD(file.size());
    CelCmpInitCelFile(&cel, nullptr, __FILE__, __LINE__, -1);
    std::vector<BYTE> buffer(kSide * kSide);
    DrawRequest r{};
    r.frameOut = &cel.frames[0];
    const bool clipped = state.range(0) != 0;
    for (auto _ : state)
    {
        CelCmpDrawFrame(&r, 64, kSide - 11, clipped ? 3 : 0, clipped ? kSide - 3 : 0, buffer.data(), kSide, kSide,
                        nullptr, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
    CelCmpFreeCelFile(&cel);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawFrame128)->Arg(0)->Arg(1);

// The reference: copying the frame's pixels once, as a plain bitmap would be.
void BM_CopyFrame128Reference(benchmark::State& state)
{
    std::vector<BYTE> from(kSide * kSide, 7), to(kSide * kSide);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyFrame128Reference);

void BM_CachedLookup(benchmark::State& state)
{
    char folder[] = "/tmp/mx_bench_sprites_XXXXXX";
    if (!mkdtemp(folder))
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path missiles = std::filesystem::path(folder) / "DATA" / "GLOBAL" / "MISSILES";
    std::filesystem::create_directories(missiles);
    const std::vector<std::uint8_t> file = sFile(true, 4);
    std::ofstream(missiles / "Bench.dcc", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    EmuSetProgramFolder(folder);
    UtilLibraryInit(0, 0);
    PathCacheFlush();
    SpriteCacheSetCompressedSetting(TRUE);
    SpriteCacheInit(0, 8 << 20, 512000, 128 << 20);
    DrawRequest r{};
    r.kind = DRAW_KIND_MISSILE;
    r.name = "Bench";
    r.classId = 1;
    if (!SpriteCacheGetFrame(&r, FALSE, FALSE))
        state.SkipWithError("the missile did not load");
    DWORD frame = 0;
    for (auto _ : state)
    {
        r.frame = frame++ & 3;
        benchmark::DoNotOptimize(SpriteCacheGetFrame(&r, FALSE, FALSE));
    }
    SpriteCacheFlush(TRUE);
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CachedLookup);
} // namespace
