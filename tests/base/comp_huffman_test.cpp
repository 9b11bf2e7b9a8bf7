// The adaptive Huffman method: round trips for every start tree, the fixed
// rows of the weight tables, and refusal of damaged streams.
#include <gtest/gtest.h>

#include <vector>

#include "base/comp/comp_huffman.h"
#include "codec_samples.h"

namespace
{
std::vector<std::uint8_t> sEncode(const std::vector<std::uint8_t>& in, std::uint32_t type)
{
    std::vector<std::uint8_t> out(in.size() * 6 + 64);
    std::uint32_t size = std::uint32_t(out.size());
    EXPECT_TRUE(ZCompCompressHuffman(out.data(), &size, in.data(), std::uint32_t(in.size()), type));
    out.resize(size);
    return out;
}
} // namespace

TEST(Huffman, FixedRowsOfTheWeightTables)
{
    auto present = [](std::uint32_t type)
    {
        int n = 0;
        for (int b = 0; b < 256; ++b)
            n += ZHuffWeightTable(type)[b] != 0;
        return n;
    };
    const std::uint8_t* t0 = ZHuffWeightTable(0);
    EXPECT_EQ(t0[0], 10);
    EXPECT_EQ(t0[255], 2);
    EXPECT_EQ(present(0), 2);
    const std::uint8_t head1[] = {84, 22, 22, 13, 12, 8, 6, 5, 6, 5, 6, 3};
    EXPECT_TRUE(std::equal(std::begin(head1), std::end(head1), ZHuffWeightTable(1)));
    EXPECT_EQ(present(1), 256);
    const std::uint8_t* t2 = ZHuffWeightTable(2);
    EXPECT_EQ(present(2), 98);
    EXPECT_EQ(t2[9], 3);
    EXPECT_EQ(t2[10], 39);
    EXPECT_EQ(t2[13], 35);
    EXPECT_EQ(t2[32], 255);
    EXPECT_EQ(present(3), 256);
    EXPECT_EQ(ZHuffWeightTable(3)[0], 255);
    const std::uint8_t nibble[] = {255, 251, 152, 154, 132, 133, 99, 100, 62, 62, 34, 34, 19, 19, 24, 23};
    EXPECT_TRUE(std::equal(std::begin(nibble), std::end(nibble), ZHuffWeightTable(4)));
    EXPECT_EQ(present(4), 16);
    const std::uint8_t head5[] = {255, 241, 157, 158};
    EXPECT_TRUE(std::equal(std::begin(head5), std::end(head5), ZHuffWeightTable(5)));
    EXPECT_EQ(present(5), 64);
    const int runs[3] = {18, 34, 66};
    for (std::uint32_t type = 6; type <= 8; ++type)
    {
        EXPECT_EQ(present(type), runs[type - 6]);
        for (int start : {0, 64, 128, 192})
            EXPECT_NE(ZHuffWeightTable(type)[start], 0) << type << " at " << start;
    }
    EXPECT_EQ(ZHuffWeightTable(ZHUFF_TYPE_COUNT), nullptr);
}

TEST(Huffman, RoundTripsEveryTypeAndSize)
{
    for (std::uint32_t type = 0; type < ZHUFF_TYPE_COUNT; ++type)
        for (std::size_t size : {0, 1, 4095, 4096, 8192})
        {
            const auto data = MixedData(size, type + 1);
            const auto packed = sEncode(data, type);
            std::vector<std::uint8_t> out(size);
            std::uint32_t produced = std::uint32_t(size);
            ASSERT_TRUE(ZCompDecompressHuffman(out.data(), &produced, packed.data(), std::uint32_t(packed.size())))
                << type << " " << size;
            EXPECT_EQ(produced, size);
            EXPECT_TRUE(out == data) << type << " " << size;
        }
}

TEST(Huffman, AdaptiveTypeLearnsSkewedData)
{
    // Type 0 adapts per byte: a run of one value costs far below a byte each.
    std::vector<std::uint8_t> data(8192, 'x');
    for (std::size_t i = 0; i < data.size(); i += 97)
        data[i] = 'y';
    const auto packed = sEncode(data, 0);
    EXPECT_LT(packed.size(), data.size() / 4);
    std::vector<std::uint8_t> out(data.size());
    std::uint32_t produced = std::uint32_t(out.size());
    ASSERT_TRUE(ZCompDecompressHuffman(out.data(), &produced, packed.data(), std::uint32_t(packed.size())));
    EXPECT_TRUE(out == data);
}

TEST(Huffman, RefusesDamagedStreams)
{
    const auto data = MixedData(6000, 4);
    const auto packed = sEncode(data, 0);
    std::vector<std::uint8_t> out(data.size());
    std::uint32_t size = std::uint32_t(out.size());

    auto bad = packed;
    bad[0] = 9; // no such start tree
    EXPECT_FALSE(ZCompDecompressHuffman(out.data(), &size, bad.data(), std::uint32_t(bad.size())));
    EXPECT_EQ(size, 0u);

    for (std::size_t cut : {std::size_t(1), std::size_t(2), packed.size() / 2, packed.size() - 1})
    {
        size = std::uint32_t(out.size());
        EXPECT_FALSE(ZCompDecompressHuffman(out.data(), &size, packed.data(), std::uint32_t(cut))) << cut;
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + size, data.begin()));
    }
    size = std::uint32_t(out.size() - 1); // more output than room
    EXPECT_FALSE(ZCompDecompressHuffman(out.data(), &size, packed.data(), std::uint32_t(packed.size())));
    EXPECT_EQ(size, out.size() - 1);

    std::uint32_t x = 9;
    for (int round = 0; round < 300; ++round)
    {
        auto damaged = packed;
        x = x * 1664525u + 1013904223u;
        damaged[1 + (x >> 8) % (damaged.size() - 1)] ^= std::uint8_t(1 + (x >> 3) % 255);
        std::uint32_t room = std::uint32_t(out.size());
        ZCompDecompressHuffman(out.data(), &room, damaged.data(), std::uint32_t(damaged.size()));
        EXPECT_LE(room, out.size());
    }
}

TEST(Huffman, EncoderRefusesUnknownTypeAndShortRoom)
{
    const auto data = MixedData(3000);
    std::vector<std::uint8_t> out(100);
    std::uint32_t size = 100;
    EXPECT_FALSE(ZCompCompressHuffman(out.data(), &size, data.data(), 3000, ZHUFF_TYPE_COUNT));
    size = 100;
    EXPECT_FALSE(ZCompCompressHuffman(out.data(), &size, data.data(), 3000, 1));
}

TEST(Huffman, TwoNewBytesOnTheAdaptiveTreeMatchAHandDerivedStream)
{
    // Type 0 start tree: 0 = 1, 255 = 01, end = 001, new byte = 000. "AB" is
    // new byte, 0x41, new byte (now 0111, after 0x41's leaf reached weight 2),
    // 0x42, end (now 0011); bits least significant first.
    const std::vector<std::uint8_t> expected = {0x00, 0x08, 0x72, 0x21, 0x06};
    EXPECT_EQ(sEncode({'A', 'B'}, 0), expected);
    std::uint8_t out[4];
    std::uint32_t size = sizeof out;
    ASSERT_TRUE(ZCompDecompressHuffman(out, &size, expected.data(), std::uint32_t(expected.size())));
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(out[0], 'A');
    EXPECT_EQ(out[1], 'B');
}
