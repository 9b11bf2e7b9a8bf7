// CRC-32 and SHA-1 over large buffers, each beside the library it should match
// (zlib's crc32, OpenSSL's one-shot SHA-1) in the same run; compare the rates.
// The short hash (64 bytes, where the per-call work shows) times both in one loop.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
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
// Rounds of each hash, taken in turns so that all see the same load: OpenSSL's one-shot
// call (which looks the digest up on every call) and its context calls (the reference that
// counts). The counters give the median nanoseconds a hash and our rate over each (1 is as fast).
void BM_Sha1Of64Bytes(benchmark::State& state)
{
    const std::uint8_t* d = sData().data();
    constexpr int kRounds = 500;
    using Clock = std::chrono::steady_clock;
    // Each turn's time a hash; the medians leave out the turns a busy machine cut into.
    std::vector<double> ours, evp, ctx;
    const auto perHash = [](Clock::time_point a, Clock::time_point b)
    { return std::chrono::duration<double, std::nano>(b - a).count() / kRounds; };
    std::uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        for (int i = 0; i < kRounds; ++i)
        {
            ZSha1Context c;
            ZSha1Init(&c);
            ZSha1Update(&c, d + i, 64);
            ZSha1Final(&c, digest);
            benchmark::DoNotOptimize(digest);
        }
        auto t1 = Clock::now();
        for (int i = 0; i < kRounds; ++i)
        {
            EVP_Digest(d + i, 64, digest, &size, EVP_sha1(), nullptr);
            benchmark::DoNotOptimize(digest);
        }
        auto t2 = Clock::now();
        for (int i = 0; i < kRounds; ++i)
        {
            SHA_CTX c;
            SHA1_Init(&c);
            SHA1_Update(&c, d + i, 64);
            SHA1_Final(digest, &c);
            benchmark::DoNotOptimize(digest);
        }
        auto t3 = Clock::now();
        ours.push_back(perHash(t0, t1));
        evp.push_back(perHash(t1, t2));
        ctx.push_back(perHash(t2, t3));
    }
    const auto median = [](std::vector<double>& v)
    {
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double o = median(ours), e = median(evp), c = median(ctx);
    state.counters["ours_ns"] = o;
    state.counters["evp_ns"] = e;
    state.counters["ctx_ns"] = c;
    state.counters["rate_vs_evp"] = e / o;
    state.counters["rate_vs_ctx"] = c / o;
}
} // namespace

BENCHMARK(BM_Sha1Of64Bytes);
BENCHMARK(BM_Crc32Ours);
BENCHMARK(BM_Crc32Zlib);
BENCHMARK(BM_Sha1Ours);
BENCHMARK(BM_Sha1OpenSsl);
