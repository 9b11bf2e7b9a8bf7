// Modular powers at the sizes the system uses: a 2048-bit signature check
// with a 32-bit public exponent, and login-sized powers with full exponents.
#include <benchmark/benchmark.h>

#include <vector>

#include <openssl/bn.h>

#include "base/big_num.h"

namespace
{
// Repeatable bytes for a given seed; n must be at least 1, since the last byte is changed below.
std::vector<std::uint8_t> sBytes(std::size_t n, std::uint32_t seed)
{
    std::vector<std::uint8_t> b(n);
    for (auto& c : b)
    {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<std::uint8_t>(seed >> 24);
    }
    // The numbers are read least significant byte first, so this sets the highest bit and gives
    // the full width: 256 bytes make exactly 2048 bits.
    b.back() |= 0x80;
    return b;
}

void sPowMod(benchmark::State& state, std::size_t modulusBytes, std::size_t exponentBytes)
{
    ZBigNum *base, *exponent, *modulus, *result;
    ZBigNew(&base);
    ZBigNew(&exponent);
    ZBigNew(&modulus);
    ZBigNew(&result);
    // The base is one byte shorter than the modulus, whose top bit is set, so it is already below
    // the modulus: at 256 bytes, under 2^2040 against at least 2^2047.
    auto m = sBytes(modulusBytes, 1), b = sBytes(modulusBytes - 1, 2), e = sBytes(exponentBytes, 3);
    ZBigFromBinary(modulus, m.data(), static_cast<std::uint32_t>(m.size()));
    ZBigFromBinary(base, b.data(), static_cast<std::uint32_t>(b.size()));
    ZBigFromBinary(exponent, e.data(), static_cast<std::uint32_t>(e.size()));
    for (auto _ : state)
    {
        ZBigPowMod(result, base, exponent, modulus);
        benchmark::DoNotOptimize(result->value.digits);
    }
    ZBigDel(base);
    ZBigDel(exponent);
    ZBigDel(modulus);
    ZBigDel(result);
}

// The same power through OpenSSL directly: the reference of the ratio.
void sPowModReference(benchmark::State& state, std::size_t modulusBytes, std::size_t exponentBytes)
{
    // Sizes and seeds must stay the same as in sPowMod, or the two would time different powers.
    auto m = sBytes(modulusBytes, 1), b = sBytes(modulusBytes - 1, 2), e = sBytes(exponentBytes, 3);
    // One context serves every pass, so making it is not part of the timing.
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* bm = BN_lebin2bn(m.data(), static_cast<int>(m.size()), nullptr);
    BIGNUM* bb = BN_lebin2bn(b.data(), static_cast<int>(b.size()), nullptr);
    BIGNUM* be = BN_lebin2bn(e.data(), static_cast<int>(e.size()), nullptr);
    BIGNUM* r = BN_new();
    for (auto _ : state)
        benchmark::DoNotOptimize(BN_mod_exp(r, bb, be, bm, ctx));
    BN_free(r);
    BN_free(be);
    BN_free(bb);
    BN_free(bm);
    BN_CTX_free(ctx);
}

// Sizes are in bytes: 256 is a 2048-bit modulus and 4 a 32-bit exponent. The login case below uses
// 32 for both, 256 bits each.
void BM_PowModSignature2048(benchmark::State& state) { sPowMod(state, 256, 4); }
void BM_PowModSignature2048OpenSsl(benchmark::State& state) { sPowModReference(state, 256, 4); }
void BM_PowModFull2048OpenSsl(benchmark::State& state) { sPowModReference(state, 256, 256); }
void BM_PowModLogin256(benchmark::State& state) { sPowMod(state, 32, 32); }
void BM_PowModFull2048(benchmark::State& state) { sPowMod(state, 256, 256); }
} // namespace

BENCHMARK(BM_PowModSignature2048);
BENCHMARK(BM_PowModLogin256);
BENCHMARK(BM_PowModFull2048);
BENCHMARK(BM_PowModSignature2048OpenSsl);
BENCHMARK(BM_PowModFull2048OpenSsl);
