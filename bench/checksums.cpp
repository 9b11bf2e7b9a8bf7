// CRC-32 and SHA-1 over large buffers, each beside the library it should match
// (zlib's crc32, OpenSSL's one-shot SHA-1) in the same run; compare the rates.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "base/crc32.h"
#include "base/sha1.h"

namespace
{
const std::vector<std::uint8_t>& sData()
{
    static const std::vector<std::uint8_t> data = []
    {
        std::vector<std::uint8_t> d(8u << 20);
        std::uint32_t x = 1;
        for (auto& b : d)
        {
            x = x * 1664525u + 1013904223u;
            b = static_cast<std::uint8_t>(x >> 24);
        }
        return d;
    }();
    return data;
}

void sBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sData().size()));
}

void BM_Crc32Ours(benchmark::State& state)
{
    const auto& d = sData();
    for (auto _ : state)
        benchmark::DoNotOptimize(ZCrc32(d.data(), static_cast<std::uint32_t>(d.size()), nullptr, ZCRC32_WHOLE));
    sBytes(state);
}

void BM_Crc32Zlib(benchmark::State& state)
{
    const auto& d = sData();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32_z(0, d.data(), d.size()));
    sBytes(state);
}

void BM_Sha1Ours(benchmark::State& state)
{
    const auto& d = sData();
    std::uint8_t digest[ZSHA1_DIGEST_SIZE];
    for (auto _ : state)
    {
        ZSha1Context c;
        ZSha1Init(&c);
        ZSha1Update(&c, d.data(), static_cast<std::uint32_t>(d.size()));
        ZSha1Final(&c, digest);
        benchmark::DoNotOptimize(digest);
    }
    sBytes(state);
}

void BM_Sha1OpenSsl(benchmark::State& state)
{
    const auto& d = sData();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state)
    {
        EVP_Digest(d.data(), d.size(), digest, &size, EVP_sha1(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    sBytes(state);
}
} // namespace

BENCHMARK(BM_Crc32Ours);
BENCHMARK(BM_Crc32Zlib);
BENCHMARK(BM_Sha1Ours);
BENCHMARK(BM_Sha1OpenSsl);
