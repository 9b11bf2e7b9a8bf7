// Decompression throughput per method over 4096-byte sectors of mixed data
// (audio methods over 16-bit tones), the way archive reads decode them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/comp/comp.h"

namespace
{
constexpr std::uint32_t kSectorSize = 4096;

// Builds 64 runs of 64 bytes, each run text, zeros or pseudo-random values from 0 to 15. The fixed
// start value gives the same bytes on each call, so the methods work on equal input.
std::vector<std::uint8_t> sMixedSector()
{
    std::vector<std::uint8_t> out;
    std::uint32_t x = 1;
    const char* text = "Data tables, string tables and sprites: the sectors an archive holds.\r\n";
    while (out.size() < kSectorSize)
    {
        x = x * 1664525u + 1013904223u;
        // The top byte of x picks the kind: the first step gives x = 1015568748, top byte 60, and
        // 60 % 3 = 0, so the sector begins with text.
        const std::uint32_t kind = (x >> 24) % 3;
        for (int i = 0; i < 64 && out.size() < kSectorSize; ++i)
            out.push_back(kind == 0   ? std::uint8_t(text[i % 71])
                          : kind == 1 ? 0
                                      : std::uint8_t((x = x * 1664525u + 1013904223u) >> 28));
    }
    return out;
}

std::vector<std::uint8_t> sToneSector()
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t i = 0; out.size() < kSectorSize; ++i)
    {
        // One wave takes about 203 samples (2 pi / 0.031) and peaks at 9000, well inside 16 bits.
        // The low byte goes first: -2 is stored as FE FF.
        const auto s = std::int16_t(std::lround(9000 * std::sin(i * 0.031)));
        out.push_back(std::uint8_t(s));
        out.push_back(std::uint8_t(std::uint16_t(s) >> 8));
    }
    return out;
}

void sDecompress(benchmark::State& state, std::uint32_t mask, std::uint32_t huffmanType = 0)
{
    const bool audio = mask & (ZCOMP_ADPCM_MONO | ZCOMP_ADPCM_STEREO);
    const auto plain = audio ? sToneSector() : sMixedSector();
    std::vector<std::uint8_t> packed(kSectorSize * 2);
    // Holds the buffer's capacity going in and the packed length afterwards, which the loop and
    // the ratio use.
    std::uint32_t packedSize = std::uint32_t(packed.size());
    if (!ZCompCompress(packed.data(), &packedSize, plain.data(), kSectorSize, mask, huffmanType))
    {
        state.SkipWithError("the sector did not compress");
        return;
    }
    std::vector<std::uint8_t> out(kSectorSize);
    for (auto _ : state)
    {
        // Set anew in each pass, since the call gets a pointer to it and may change it.
        std::uint32_t size = kSectorSize;
        benchmark::DoNotOptimize(ZCompDecompress(out.data(), &size, packed.data(), packedSize));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSectorSize);
    // Packed over plain, so lower is better: 1024 packed bytes give 0.25.
    state.counters["ratio"] = double(packedSize) / kSectorSize;
}
} // namespace

BENCHMARK_CAPTURE(sDecompress, huffman_adaptive, ZCOMP_HUFFMAN, 0);
BENCHMARK_CAPTURE(sDecompress, huffman_binary_tree, ZCOMP_HUFFMAN, 1);
BENCHMARK_CAPTURE(sDecompress, zlib, ZCOMP_ZLIB);
BENCHMARK_CAPTURE(sDecompress, dcl, ZCOMP_DCL);
BENCHMARK_CAPTURE(sDecompress, adpcm_mono, ZCOMP_ADPCM_MONO);
BENCHMARK_CAPTURE(sDecompress, adpcm_stereo, ZCOMP_ADPCM_STEREO);
BENCHMARK_CAPTURE(sDecompress, adpcm_mono_huffman, ZCOMP_ADPCM_MONO | ZCOMP_HUFFMAN, 7);
BENCHMARK_CAPTURE(sDecompress, huffman_zlib_dcl, ZCOMP_HUFFMAN | ZCOMP_ZLIB | ZCOMP_DCL);
