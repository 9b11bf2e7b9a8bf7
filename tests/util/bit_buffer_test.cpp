// Bit buffers, flag arrays, checksums and 14-bit numbers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "util/bit_buffer.h"

// Pins down the bit layout that readers and writers must share, and how both behave at the end of
// the buffer. A BitBuffer keeps a byte and a bit position over memory the caller owns, so a second
// one set up on the same bytes reads back what the first wrote. Running out of room sets the
// overflow flag instead of failing the call. The flag array, checksum and 14-bit helpers are plain
// functions tested on worked values.
TEST(BitBuffer, FieldsPackFromBitZeroLowBitsFirst)
{
    std::uint8_t data[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    BitBuffer b;
    BitBufferInit(&b, data, sizeof data);
    BitBufferWriteBits(&b, 5, 3);
    BitBufferWriteBits(&b, 0x2A, 6);
    // 5 fills bits 0 to 2 and 0x2A starts at bit 3: 5 | (0x2A << 3) = 0x155, stored as 0x55, 0x01.
    // The old 0xFF in the second byte is cleared when writing enters it.
    EXPECT_EQ(data[0], 0x55);
    EXPECT_EQ(data[1], 0x01);
    EXPECT_EQ(data[2], 0xFF); // bytes beyond the last one written are untouched
    EXPECT_EQ(BitBufferGetBytesUsed(&b), 2u);
    EXPECT_EQ(b.overflow, 0u);

    BitBuffer r;
    BitBufferInit(&r, data, sizeof data);
    EXPECT_EQ(BitBufferReadBits(&r, 3), 5u);
    EXPECT_EQ(BitBufferReadBits(&r, 6), 0x2Au);
    BitBufferInit(&r, data, sizeof data);
    // The top bit of the field is the sign: 101 is 5 unsigned, and 5 - 8 = -3.
    EXPECT_EQ(BitBufferReadSignedBits(&r, 3), -3);
}

TEST(BitBuffer, WritePastTheEndWritesNothingAndMarksFull)
{
    std::uint8_t data[5] = {0, 0, 0, 0, 0xAB};
    BitBuffer b;
    BitBufferInit(&b, data, 4);
    BitBufferWriteBits(&b, 0xDEADBEEF, 32);
    EXPECT_EQ(b.overflow, 0u);
    EXPECT_EQ(data[0], 0xEF);
    EXPECT_EQ(data[3], 0xDE);
    BitBufferWriteBits(&b, 1, 1);
    EXPECT_EQ(b.overflow, 1u);
    EXPECT_EQ(b.bytePosition, 4u);
    EXPECT_EQ(data[4], 0xAB); // never touched past the capacity

    // A write that does not fit moves to the end without writing any of its bits.
    std::uint8_t two[2] = {0x11, 0x22};
    BitBufferInit(&b, two, 2);
    BitBufferWriteBits(&b, 3, 4);
    // Only 12 bits are left for 13. The first byte keeps 0x03 from the earlier write, which had
    // also cleared its old upper bits.
    BitBufferWriteBits(&b, 0xFFFF, 13);
    EXPECT_EQ(b.overflow, 1u);
    EXPECT_EQ(b.bytePosition, 2u);
    EXPECT_EQ(b.bitPosition, 0u);
    EXPECT_EQ(two[0], 0x03);
}

TEST(BitBuffer, ReadPastTheEndReturnsWhatRemains)
{
    std::uint8_t data[2] = {0xFF, 0x0F};
    BitBuffer b;
    BitBufferInit(&b, data, 2);
    EXPECT_EQ(BitBufferReadBits(&b, 10), 0x3FFu);
    EXPECT_EQ(BitBufferReadBits(&b, 10), 0x3u); // 6 bits remain: 000011
    EXPECT_EQ(b.overflow, 1u);
    EXPECT_EQ(BitBufferReadBits(&b, 8), 0u);
    // Widths outside 1..32 from a data table do nothing harmful.
    BitBufferInit(&b, data, 2);
    EXPECT_EQ(BitBufferReadBits(&b, 0), 0u);
    EXPECT_EQ(BitBufferReadBits(&b, -4), 0u);
    EXPECT_EQ(b.overflow, 0u);
    // A width over 32 is cut to what the buffer holds, here 16 bits, and still counts as an
    // overflow.
    EXPECT_EQ(BitBufferReadBits(&b, 40), 0x0FFFu);
    EXPECT_EQ(b.overflow, 1u);
}

TEST(BitBuffer, AlignAndRandomRoundTrip)
{
    std::uint8_t data[3] = {0xFF, 0xFF, 0xFF};
    BitBuffer b;
    BitBufferInit(&b, data, 3);
    BitBufferWriteBits(&b, 1, 1);
    BitBufferAlignByte(&b);
    EXPECT_EQ(b.bytePosition, 1u);
    EXPECT_EQ(data[1], 0); // the next byte is cleared
    BitBufferAlignByte(&b);
    EXPECT_EQ(b.bytePosition, 1u); // already aligned

    std::mt19937 rng(3);
    std::vector<std::uint8_t> big(4096);
    std::vector<std::pair<std::uint32_t, int>> fields;
    BitBufferInit(&b, big.data(), static_cast<std::uint32_t>(big.size()));
    while (true)
    {
        int n = 1 + static_cast<int>(rng() % 32);
        // Width 32 gets its own mask because shifting a 32-bit value by 32 is undefined in C++.
        std::uint32_t v = rng() & (n == 32 ? 0xFFFFFFFFu : (1u << n) - 1);
        BitBufferWriteBits(&b, v, n);
        // The field that did not fit is left out of the list, so the read loop must end without an
        // overflow.
        if (b.overflow)
            break;
        fields.emplace_back(v, n);
    }
    BitBuffer r;
    BitBufferInit(&r, big.data(), static_cast<std::uint32_t>(big.size()));
    for (auto [v, n] : fields)
        ASSERT_EQ(BitBufferReadBits(&r, n), v);
    EXPECT_EQ(r.overflow, 0u);
}

TEST(BitArray, FlagsAndLowestBit)
{
    std::uint8_t flags[4] = {};
    // The result matches the byte index, not the flag's former state: both flags were clear, yet
    // 13 gives 1 (13 / 8).
    EXPECT_EQ(BitSet(flags, 0), 0);
    EXPECT_EQ(BitSet(flags, 13), 1);
    EXPECT_EQ(flags[1], 0x20);
    EXPECT_NE(BitTest(flags, 13), 0);
    EXPECT_EQ(BitTest(flags, 12), 0);
    EXPECT_EQ(BitClear(flags, 13), 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(BitGetLowestSet(0x80000000u), 31);
    EXPECT_EQ(BitGetLowestSet(0), -1);
    EXPECT_EQ(BitGetLowestSet(0x18), 3);
}

TEST(Checksums, VectorsAndNumbers)
{
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    // Rotate left by one, then add: 0x61, then 0xC2 + 0x62 = 0x124, then 0x248 + 0x63 = 0x2AB.
    EXPECT_EQ(ChecksumRotateAdd(abc, 3), 0x2ABu);
    EXPECT_EQ(ChecksumTableSum(abc, 3), 10u);
    EXPECT_EQ(ChecksumRotateAdd(abc, 0), 0u);
    EXPECT_EQ(ChecksumTableSum(abc, -1), 0u);
    // The rotation carries the top bit round.
    std::vector<std::uint8_t> ones(40, 0xFF);
    std::uint32_t expect = 0;
    for (int i = 0; i < 40; ++i)
        expect = ((expect << 1) | (expect >> 31)) + 0xFF;
    EXPECT_EQ(ChecksumRotateAdd(ones.data(), 40), expect);

    struct
    {
        std::uint32_t value;
        // Each byte carries seven bits, low half first, with its top bit set. 200 is 1 * 128 + 72,
        // giving 0x80 | 72 = 0xC8 and 0x80 | 1 = 0x81.
        std::uint8_t b0, b1;
    } cases[] = {{0, 0x80, 0x80}, {16383, 0xFF, 0xFF}, {200, 0xC8, 0x81}, {128, 0x80, 0x81}};
    for (auto c : cases)
    {
        std::uint8_t two[2];
        Encode14Bit(two, c.value);
        EXPECT_EQ(two[0], c.b0);
        EXPECT_EQ(two[1], c.b1);
        EXPECT_EQ(Decode14Bit(two), c.value);
    }
}
