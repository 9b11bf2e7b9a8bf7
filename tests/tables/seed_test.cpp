// Seed vectors: the sequence a seed gives is part of the game's behaviour.
#include <gtest/gtest.h>

#include "tables/seed.h"

// Pins the random sequence to fixed numbers: a step computes low * 0x6AC690C5 + high and splits
// the 64-bit result into the new low and high. A fresh seed is low 1, high 666, hence 0x6AC690C5 +
// 666 = 0x6AC6935F.
TEST(Seeds, StepVectors)
{
    Seed s;
    SeedInit(&s);
    EXPECT_EQ(SeedStep(&s), 0x6AC6935Fu);
    EXPECT_EQ(s.high, 0u);
    EXPECT_EQ(SeedStep(&s), 791599131u);
    EXPECT_EQ(s.high, 747178749u);
    EXPECT_EQ(SeedStep(&s), 671516612u);
    EXPECT_EQ(s.high, 330169957u);

    SeedInitLow(&s, 0);
    EXPECT_EQ(SeedStep(&s), 666u);
    EXPECT_EQ(s.high, 0u);
}

TEST(Seeds, StepMatchesWideArithmetic)
{
    // An independent 128-bit computation of the same multiply-with-carry step.
    Seed s;
    // The largest possible state; the sum still fits 64 bits.
    SeedSet(&s, 0xFFFFFFFFu, 0xFFFFFFFFu);
    unsigned __int128 v = (unsigned __int128)0xFFFFFFFFu * 0x6AC690C5u + 0xFFFFFFFFu;
    SeedStep(&s);
    EXPECT_EQ(s.low, static_cast<std::uint32_t>(v));
    EXPECT_EQ(s.high, static_cast<std::uint32_t>(v >> 32));
    std::uint32_t lo = 0, hi = 0;
    SeedGet(&s, &lo, &hi);
    EXPECT_EQ(lo, SeedGetLow(&s));
    EXPECT_EQ(hi, s.high);
}

TEST(Seeds, RandomDraws)
{
    Seed s;
    SeedInit(&s);
    EXPECT_EQ(SeedRandom(&s, 100), 51); // 1791398751 mod 100
    SeedInit(&s);
    EXPECT_EQ(SeedRandom(&s, 64), 31);

    // n below 1: no step.
    SeedInit(&s);
    EXPECT_EQ(SeedRandom(&s, 0), 0);
    EXPECT_EQ(SeedRandom(&s, -5), 0);
    EXPECT_EQ(s.low, 1u);
    // A draw from one value still steps the seed, although the result can only be 0.
    EXPECT_EQ(SeedRandom(&s, 1), 0);
    EXPECT_EQ(s.low, 0x6AC6935Fu);

    SeedInit(&s);
    EXPECT_EQ(SeedRandomRange(&s, 7, 7), 7);
    EXPECT_EQ(s.low, 0x6AC6935Fu); // one step
    SeedInit(&s);
    // A reversed range gives back its first bound.
    EXPECT_EQ(SeedRandomRange(&s, 9, 3), 9);
    EXPECT_EQ(s.low, 1u); // no step
    SeedInit(&s);
    // Both ends count: 100 values, so 10 plus the draw of 51.
    EXPECT_EQ(SeedRandomRange(&s, 10, 109), 10 + 51);
}

TEST(Seeds, TimeSeedsAre31Bit)
{
    EXPECT_EQ(SeedMixTime(0), 0x51CCF6E9u);
    for (std::uint32_t i = 0; i < 1000; ++i)
        EXPECT_EQ(SeedFromTime(i * 2) & 0x80000000u, 0u);
}
