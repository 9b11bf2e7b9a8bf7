// Modular powers at the sizes the system uses: a 2048-bit signature check
// with a 32-bit public exponent, and login-sized powers with full exponents.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/big_num.h"

namespace
{
std::vector<std::uint8_t> sBytes(std::size_t n, std::uint32_t seed)
{
    std::vector<std::uint8_t> b(n);
    for (auto& c : b)
    {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<std::uint8_t>(seed >> 24);
    }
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

void BM_PowModSignature2048(benchmark::State& state) { sPowMod(state, 256, 4); }
void BM_PowModLogin256(benchmark::State& state) { sPowMod(state, 32, 32); }
void BM_PowModFull2048(benchmark::State& state) { sPowMod(state, 256, 256); }
} // namespace

BENCHMARK(BM_PowModSignature2048);
BENCHMARK(BM_PowModLogin256);
BENCHMARK(BM_PowModFull2048);
