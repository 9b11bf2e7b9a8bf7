// Packet Huffman code throughput on packet-sized messages.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <zlib.h>

#include "net/huffman.h"

namespace
{
// The generator has a fixed seed, so a given size yields the same bytes in all three benchmarks
// and their rates can be compared. Three draws in four are cut to 0..31 and the rest keep a full
// byte, which puts about 78% of the bytes below 32.
std::vector<std::uint8_t> sMessage(std::size_t size)
{
    // Game messages are dominated by small values: ids, coordinates, counts.
    std::mt19937 rng(5);
    std::vector<std::uint8_t> m(size);
    for (auto& b : m)
        b = static_cast<std::uint8_t>(rng() % 4 ? rng() % 32 : rng());
    return m;
}
} // namespace

static void BM_HuffmanCompress(benchmark::State& state)
{
    HuffmanInit();
    auto msg = sMessage(static_cast<std::size_t>(state.range(0)));
    // The output gets two bytes per input byte plus two: 34 for a 16-byte message.
    std::vector<std::uint8_t> out(msg.size() * 2 + 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(HuffmanCompress(out.data(), out.size(), msg.data(), msg.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * msg.size()));
}
BENCHMARK(BM_HuffmanCompress)->Arg(16)->Arg(128)->Arg(516);

static void BM_HuffmanDecompress(benchmark::State& state)
{
    HuffmanInit();
    auto msg = sMessage(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> packed(msg.size() * 2 + 2), out(msg.size());
    // Packing happens once, untimed. The buffer shrinks to the returned length, so the decoder is
    // handed the packed bytes without the unused tail.
    packed.resize(HuffmanCompress(packed.data(), packed.size(), msg.data(), msg.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(HuffmanDecompress(out.data(), out.size(), packed.data(), packed.size()));
    // The rate counts unpacked bytes, as the zlib reference does.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * msg.size()));
}
BENCHMARK(BM_HuffmanDecompress)->Arg(16)->Arg(128)->Arg(516);

// zlib's inflate of the same messages: the reference rate for the decoder.
static void BM_ZlibInflateReference(benchmark::State& state)
{
    auto msg = sMessage(static_cast<std::size_t>(state.range(0)));
    // compressBound gives zlib's worst case; compress2 then overwrites packedSize with the real
    // length.
    uLongf packedSize = compressBound(static_cast<uLong>(msg.size()));
    std::vector<std::uint8_t> packed(packedSize), out(msg.size());
    compress2(packed.data(), &packedSize, msg.data(), static_cast<uLong>(msg.size()), 6);
    for (auto _ : state)
    {
        // uncompress takes the capacity here and writes back the length, so it is set again each
        // pass.
        uLongf outSize = static_cast<uLongf>(out.size());
        benchmark::DoNotOptimize(uncompress(out.data(), &outSize, packed.data(), packedSize));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * msg.size()));
}
BENCHMARK(BM_ZlibInflateReference)->Arg(16)->Arg(128)->Arg(516);
