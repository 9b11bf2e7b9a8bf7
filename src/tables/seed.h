// The game's random seeds: a multiply-with-carry generator state owned by the
// record that draws from it. The same start value gives the same draws, so the
// order of draws is part of the behaviour.
#pragma once

#include <cstdint>

struct Seed
{
    std::uint32_t low;  // current output word
    std::uint32_t high; // carry word
};
static_assert(sizeof(Seed) == 8);

inline constexpr std::uint32_t SEED_MULTIPLIER = 0x6AC690C5u;
inline constexpr std::uint32_t SEED_START_HIGH = 666;

inline void SeedInit(Seed* seed)
{
    seed->low = 1;
    seed->high = SEED_START_HIGH;
}

inline void SeedInitLow(Seed* seed, std::uint32_t value)
{
    seed->low = value;
    seed->high = SEED_START_HIGH;
}

inline std::uint32_t SeedGetLow(const Seed* seed) { return seed->low; }

inline void SeedSet(Seed* seed, std::uint32_t low, std::uint32_t high)
{
    seed->low = low;
    seed->high = high;
}

inline void SeedGet(const Seed* seed, std::uint32_t* low, std::uint32_t* high)
{
    *low = seed->low;
    *high = seed->high;
}

inline std::uint32_t SeedStep(Seed* seed)
{
    std::uint64_t v = std::uint64_t(seed->low) * SEED_MULTIPLIER + seed->high;
    seed->low = static_cast<std::uint32_t>(v);
    seed->high = static_cast<std::uint32_t>(v >> 32);
    return seed->low;
}

// A number in [0, n); n below 1 gives 0 without a step.
inline std::int32_t SeedRandom(Seed* seed, std::int32_t n)
{
    if (n < 1)
        return 0;
    std::uint32_t r = SeedStep(seed);
    std::uint32_t un = static_cast<std::uint32_t>(n);
    return static_cast<std::int32_t>((un & (un - 1)) == 0 ? r & (un - 1) : r % un);
}

// A number in [lo, hi]; hi below lo gives lo without a step.
inline std::int32_t SeedRandomRange(Seed* seed, std::int32_t lo, std::int32_t hi)
{
    std::int64_t span = std::int64_t(hi) - lo;
    if (span < 0)
        return lo;
    return static_cast<std::int32_t>(lo + SeedRandom(seed, static_cast<std::int32_t>(span + 1)));
}

// A fresh 31-bit seed value from the clocks; `extra` keeps seeds of the same millisecond apart.
std::uint32_t SeedFromTime(std::uint32_t extra);
// The mixing step of SeedFromTime, apart from the clocks so it can be checked.
inline constexpr std::uint32_t SeedMixTime(std::uint32_t sum)
{
    return (sum * 0xAF490A95u + 0x51CCF6E9u) & 0x7FFFFFFFu;
}
