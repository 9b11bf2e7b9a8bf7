// The packet Huffman code: the default code's vectors, round trips, refused
// tables, and codes built by an independent Huffman construction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <queue>
#include <random>
#include <vector>

#include "net/huffman.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes sCompress(const Bytes& in)
{
    Bytes out(in.size() * 2 + 8);
    out.resize(HuffmanCompress(out.data(), out.size(), in.data(), in.size()));
    return out;
}

Bytes sDecompress(const Bytes& in, std::size_t room)
{
    Bytes out(room);
    out.resize(HuffmanDecompress(out.data(), out.size(), in.data(), in.size()));
    return out;
}

// Code lengths by the textbook construction from symbol weights; an oracle independent of ours.
std::vector<int> sHuffmanLengths(const std::vector<std::uint64_t>& weights)
{
    struct Node
    {
        std::uint64_t weight;
        int index;
    };
    auto cmp = [](const Node& a, const Node& b) { return a.weight > b.weight; };
    std::priority_queue<Node, std::vector<Node>, decltype(cmp)> heap(cmp);
    std::vector<int> parent(2 * weights.size(), -1);
    for (std::size_t i = 0; i < weights.size(); ++i)
        heap.push({weights[i], static_cast<int>(i)});
    int next = static_cast<int>(weights.size());
    while (heap.size() > 1)
    {
        Node a = heap.top();
        heap.pop();
        Node b = heap.top();
        heap.pop();
        parent[a.index] = parent[b.index] = next;
        heap.push({a.weight + b.weight, next++});
    }
    std::vector<int> lengths(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i)
        for (int n = static_cast<int>(i); parent[n] >= 0; n = parent[n])
            ++lengths[i];
    return lengths;
}

class HuffmanTest : public testing::Test
{
  protected:
    void TearDown() override { HuffmanInit(); }
};
} // namespace

TEST_F(HuffmanTest, DefaultCodeVectors)
{
    HuffmanInit();
    struct Case
    {
        Bytes in, out;
    } cases[] = {
        {{0x00}, {0x80}},
        {{0x01}, {0x70}},
        {{0x00, 0x01}, {0xB8}},
        {{'a', 'b', 'c'}, {0x19, 0x0B, 0x05, 0x90}},
        {{0xAF, 0x01}, {0x04, 0xCE}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(sCompress(c.in), c.out);
        EXPECT_EQ(sDecompress(c.out, 64), c.in);
        // One byte too small for the output.
        Bytes small(c.in.size() - 1 + 1);
        if (c.in.size() > 1)
        {
            EXPECT_EQ(HuffmanDecompress(small.data(), c.in.size() - 1, c.out.data(), c.out.size()), 0u);
        }
    }
}

TEST_F(HuffmanTest, EmptyInputAndShortOutput)
{
    std::uint8_t out[4];
    const std::uint8_t in[] = {'a', 'b', 'c'};
    EXPECT_EQ(HuffmanCompress(out, sizeof out, in, 0), 0u);
    EXPECT_EQ(HuffmanCompress(out, 3, in, 3), 0u); // needs 4
    EXPECT_EQ(HuffmanDecompress(out, sizeof out, in, 0), 0u);
}

TEST_F(HuffmanTest, RandomMessagesRoundTripAndStayWithinTheWorstCase)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round)
    {
        Bytes msg(1 + rng() % 516);
        for (auto& b : msg)
            b = static_cast<std::uint8_t>(rng() % 4 ? rng() % 16 : rng());
        Bytes packed = sCompress(msg);
        ASSERT_FALSE(packed.empty());
        EXPECT_LE(packed.size(), (msg.size() * 15 + 7) / 8);
        EXPECT_EQ(sDecompress(packed, msg.size()), msg);
    }
    // The worst case: a 516-byte message fits the transport's 1032-byte area.
    Bytes worst(516, 0xD5);
    Bytes area(1032);
    EXPECT_GT(HuffmanCompress(area.data(), area.size(), worst.data(), worst.size()), 0u);
}

TEST_F(HuffmanTest, RefusedTablesKeepTheCurrentCode)
{
    std::uint8_t lengths[256];
    std::memcpy(lengths, HuffmanGetDefaultLengths(), 256);
    lengths[10] = 0;
    EXPECT_EQ(HuffmanBuildTree(lengths), 0);
    lengths[10] = 16;
    EXPECT_EQ(HuffmanBuildTree(lengths), 0);
    // Complete-code check: every value 8 bits long is complete, one 9 is not.
    std::memset(lengths, 8, 256);
    lengths[3] = 9;
    EXPECT_EQ(HuffmanBuildTree(lengths), 0);
    std::memset(lengths, 7, 256); // over-full
    EXPECT_EQ(HuffmanBuildTree(lengths), 0);
    EXPECT_EQ(std::memcmp(HuffmanGetLengths(), HuffmanGetDefaultLengths(), 256), 0);
    EXPECT_EQ(sCompress({0x00}), Bytes{0x80});
}

TEST_F(HuffmanTest, GroupWithMixedLongCodesDecodes)
{
    // One 8-bit prefix holds two 11-bit and three 10-bit codes (2/8 + 3/4 of the group),
    // with shorter codes after them in sorted order.
    std::uint8_t lengths[256];
    std::memset(lengths, 8, 256);
    lengths[0x40] = 11;
    lengths[0x41] = 11;
    lengths[0x42] = 10;
    lengths[0x43] = 10;
    lengths[0x44] = 10;
    // Those five fill one 8-bit slot; four 7-bit codes take the slots of the four values they replace and four more.
    for (int v = 0x10; v < 0x14; ++v)
        lengths[v] = 7;
    double sum = 0;
    for (int v = 0; v < 256; ++v)
        sum += 1.0 / (1 << lengths[v]);
    ASSERT_DOUBLE_EQ(sum, 1.0);
    ASSERT_EQ(HuffmanBuildTree(lengths), 1);
    Bytes all(256);
    for (int v = 0; v < 256; ++v)
        all[v] = static_cast<std::uint8_t>(v);
    std::reverse(all.begin(), all.end());
    EXPECT_EQ(sDecompress(sCompress(all), all.size()), all);
}

TEST_F(HuffmanTest, CodesFromAnIndependentConstructionRoundTrip)
{
    std::mt19937_64 rng(11);
    int built = 0;
    for (int round = 0; round < 200; ++round)
    {
        std::vector<std::uint64_t> weights(256);
        for (auto& w : weights)
            w = 1 + (rng() % (1ull << (rng() % 10)));
        std::vector<int> l = sHuffmanLengths(weights);
        if (*std::max_element(l.begin(), l.end()) > HUFFMAN_MAX_LENGTH)
            continue;
        std::uint8_t lengths[256];
        for (int v = 0; v < 256; ++v)
            lengths[v] = static_cast<std::uint8_t>(l[v]);
        if (HuffmanBuildTree(lengths) != 1)
            continue; // a code whose sub-tables exceed the pool is refused, never overrun
        ++built;
        Bytes msg(1 + rng() % 600);
        for (auto& b : msg)
            b = static_cast<std::uint8_t>(rng());
        Bytes packed(msg.size() * 2 + 2);
        packed.resize(HuffmanCompress(packed.data(), packed.size(), msg.data(), msg.size()));
        ASSERT_FALSE(packed.empty());
        // The compressed size is exactly the sum of the code lengths, rounded up.
        std::size_t bits = 0;
        for (auto b : msg)
            bits += lengths[b];
        EXPECT_EQ(packed.size(), (bits + 7) / 8);
        EXPECT_EQ(sDecompress(packed, msg.size()), msg);
    }
    EXPECT_GT(built, 50);
}

namespace
{
// A bit-at-a-time decoder over the canonical code rebuilt from the lengths (longest
// codes first, equal lengths by byte value): the reference for any input bytes.
struct ReferenceCode
{
    std::vector<std::pair<int, unsigned>> codes; // (length, code) by symbol
    explicit ReferenceCode(const std::uint8_t* lengths)
    {
        std::vector<int> order(HUFFMAN_SYMBOLS);
        for (int i = 0; i < HUFFMAN_SYMBOLS; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lengths[a] > lengths[b]; });
        codes.resize(HUFFMAN_SYMBOLS);
        unsigned code = 0;
        for (int i = 0; i < HUFFMAN_SYMBOLS; ++i)
        {
            if (i > 0)
                code = (code + 1) >> (lengths[order[i - 1]] - lengths[order[i]]);
            codes[order[i]] = {lengths[order[i]], code};
        }
    }
    std::size_t decode(std::uint8_t* out, std::size_t room, const Bytes& in) const
    {
        const std::size_t total = in.size() * 8;
        auto bitAt = [&](std::size_t p) { return p < total ? (in[p / 8] >> (7 - p % 8)) & 1 : 0; };
        std::size_t pos = 0, written = 0;
        while (pos < total)
        {
            unsigned acc = 0;
            int symbol = -1, len = 0;
            while (symbol < 0)
            {
                acc = acc << 1 | unsigned(bitAt(pos + len++));
                for (int s = 0; s < HUFFMAN_SYMBOLS && symbol < 0; ++s)
                    if (codes[s].first == len && codes[s].second == acc)
                        symbol = s;
            }
            if (pos + std::size_t(len) > total)
                return written;
            if (written == room)
                return 0;
            out[written++] = static_cast<std::uint8_t>(symbol);
            pos += std::size_t(len);
        }
        return written;
    }
};
} // namespace

TEST_F(HuffmanTest, AnyBytesDecodeAsABitByBitWalkOfTheCode)
{
    // The default code and one with codes longer than 12 bits (halving weights).
    std::vector<std::uint64_t> weights(HUFFMAN_SYMBOLS, 1);
    for (int i = 0; i < 9; ++i)
        weights[i] = std::uint64_t(8) << (9 - i);
    std::uint8_t longLengths[HUFFMAN_SYMBOLS];
    const std::vector<int> built = sHuffmanLengths(weights);
    for (int i = 0; i < HUFFMAN_SYMBOLS; ++i)
        longLengths[i] = static_cast<std::uint8_t>(built[i]);
    ASSERT_GT(*std::max_element(longLengths, longLengths + HUFFMAN_SYMBOLS), 12);
    const std::uint8_t* codes[] = {HuffmanGetDefaultLengths(), longLengths};
    std::mt19937 rng(11);
    for (const std::uint8_t* lengths : codes)
    {
        ASSERT_EQ(HuffmanBuildTree(lengths), 1);
        const ReferenceCode reference(lengths);
        for (int round = 0; round < 400; ++round)
        {
            Bytes in(rng() % 64 + (round % 10 == 0 ? 400 : 0));
            for (auto& b : in)
                b = static_cast<std::uint8_t>(rng() % 3 ? rng() % 256 : (rng() % 2 ? 0 : 0xFF));
            Bytes full(in.size() * 8 + 1);
            const std::size_t expect = reference.decode(full.data(), full.size(), in);
            // Room for all of it, exactly, one short and a few short.
            for (std::size_t room : {full.size(), expect, expect ? expect - 1 : 0, expect / 2})
            {
                Bytes want(room + 1), got(room + 1);
                const std::size_t n = reference.decode(want.data(), room, in);
                ASSERT_EQ(HuffmanDecompress(got.data(), room, in.data(), in.size()), n)
                    << "round " << round << " room " << room;
                EXPECT_TRUE(std::equal(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(n), got.begin()));
            }
        }
    }
}
