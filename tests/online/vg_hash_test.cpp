// The service's 160-bit hash: its padding rules, a table made by the test service's
// own implementation, and a sweep of lengths against that implementation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "online/vg_hash.h"
#include "online_service/srp_service.h"

namespace
{
// Gives two lowercase digits per byte, high half first, so 0x3A becomes 3a.
std::string sHex(const std::uint8_t* p, std::size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += {kDigits[p[i] >> 4], kDigits[p[i] & 15]};
    return s;
}

// Returns hex text instead of bytes, so that a failed comparison prints digests that can be read.
std::string sHash(const std::vector<std::uint8_t>& data)
{
    std::uint8_t out[VG_HASH_SIZE];
    VgHash160(out, data.data(), static_cast<std::uint32_t>(data.size()));
    return sHex(out, sizeof out);
}

// Bytes i * 7 + 3: no zero byte at a block's end to hide a padding fault.
std::vector<std::uint8_t> sPattern(std::size_t length)
{
    std::vector<std::uint8_t> v(length);
    for (std::size_t i = 0; i < length; ++i)
        v[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return v;
}
} // namespace

// With no input the digest is just the five starting words, each written with its lowest byte
// first: 0x67452301 comes out as 01234567.
TEST(VgHash, EmptyInputRunsNoCompression) { EXPECT_EQ(sHash({}), "0123456789abcdeffedcba9876543210f0e1d2c3"); }

TEST(VgHash, OnlyTheLastPieceIsZeroPadded)
{
    // A 64-byte input ending in 0 is its first 63 bytes padded; a 28-byte proof is one
    // block with 36 zero bytes; a multiple of 64 gets no extra block.
    std::vector<std::uint8_t> full = sPattern(64);
    // Neither the input's length nor an end marker goes into the padding, so the 63 bytes and the
    // same bytes followed by a zero fill an identical block and must hash alike.
    full[63] = 0;
    EXPECT_EQ(sHash(full), sHash(std::vector<std::uint8_t>(full.begin(), full.begin() + 63)));
    std::vector<std::uint8_t> proof = sPattern(28);
    std::vector<std::uint8_t> block = proof;
    block.resize(64, 0);
    EXPECT_EQ(sHash(proof), sHash(block));

    // One full block is run through the compression by hand, from the same starting words. If
    // VgHash160 added a padding block after a full one, the two digests would differ.
    VgHashContext context{{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u}, {}};
    const std::vector<std::uint8_t> one = sPattern(64);
    std::memcpy(context.block, one.data(), 64);
    VgHashTransform(&context);
    std::uint8_t expected[20];
    for (int i = 0; i < 20; ++i)
        expected[i] = static_cast<std::uint8_t>(context.state[i / 4] >> (8 * (i % 4)));
    EXPECT_EQ(sHash(one), sHex(expected, 20));
}

TEST(VgHash, KnownValuesOfTheTestService)
{
    struct Case
    {
        std::size_t length;
        const char* digest;
    };
    // The lengths lie on both sides of the 64-byte block edges, where the choice between a full
    // and a padded last piece changes. 55 is the longest input that standard SHA-1 padding fits
    // into one block; here it has no special role.
    static const Case kCases[] = {
        {1, "d89369fffab43f2c2743b7cfe580830a1ec89744"},   {3, "d2afb6e2acba03cdf3a50e078fd93d758fb18fdf"},
        {28, "be4a0aab26f9c05a6de3c5d3300c275eb0edb11d"},  {55, "a8ba76bd3c21b1e6c5b94a435657935739fe38dc"},
        {63, "e0a411d81e45ea9d64a4ba342089861f60f418ec"},  {64, "73b608821ddfc8c8795832e0c68bcf18767525a2"},
        {65, "a91eacb1c5ef1ece21b39d5ef59f440c5b6cfe69"},  {127, "81d9b9f8946a91d582b535aba61b1bc6b755c998"},
        {128, "1b195d86c0adf02d88b5dc06ea4a702a855bf9f6"}, {129, "8fa92e1c7cab972d67331c3452fd5ff4a2851418"},
        {255, "fc86ce44c9ec6076ac36c87c3c28a3a06d2ea446"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(sHash(sPattern(c.length)), c.digest) << "length " << c.length;
    // Only the eight letters are hashed, without a terminating zero.
    const std::string word = "password";
    EXPECT_EQ(sHash(std::vector<std::uint8_t>(word.begin(), word.end())),
              "ecc80d1d76e758c0b9da8c25ff106aff8e242916");
}

TEST(VgHash, AgreesWithTheTestServiceAtEveryLengthUpTo300)
{
    // Lengths up to 300 cover the empty input, every size of last piece, and inputs of up to four
    // full blocks with a remainder.
    for (std::size_t length = 0; length <= 300; ++length)
    {
        std::vector<std::uint8_t> data = sPattern(length);
        for (std::size_t i = 0; i < length; ++i)
            data[i] = static_cast<std::uint8_t>(data[i] * 31 + length);
        std::uint8_t theirs[20];
        online_service::VgHash(theirs, data.data(), data.size());
        ASSERT_EQ(sHash(data), sHex(theirs, 20)) << "length " << length;
    }
}
