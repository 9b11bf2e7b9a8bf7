// Decompression by method mask: argument rules, the stored and plain cases,
// round trips through every combination of our encoders, zlib as an outside
// decoder of the zlib stage, damaged sectors, and the shared work buffer.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <zlib.h>

#include "base/comp/comp.h"
#include "base/comp/comp_huffman.h"
#include "codec_samples.h"
#include "platform/win32/kernel_object.h"

namespace
{
constexpr std::uint8_t kLossless[] = {ZCOMP_HUFFMAN, ZCOMP_ZLIB, ZCOMP_DCL};

// All subsets of the lossless methods.
std::vector<std::uint32_t> sLosslessMasks()
{
    std::vector<std::uint32_t> masks;
    for (std::uint32_t i = 0; i < 8; ++i)
    {
        std::uint32_t m = 0;
        for (int b = 0; b < 3; ++b)
            if (i & (1u << b))
                m |= kLossless[b];
        masks.push_back(m);
    }
    return masks;
}

// Compresses; false when the encoder could not make the sector fit.
bool sCompress(const std::vector<std::uint8_t>& in, std::uint32_t mask, std::vector<std::uint8_t>& out,
               std::uint32_t huffmanType = 0)
{
    out.assign(in.size() * 2 + 64, 0);
    std::uint32_t size = std::uint32_t(out.size());
    const BOOL ok = ZCompCompress(out.data(), &size, in.data(), std::uint32_t(in.size()), mask, huffmanType);
    out.resize(ok ? size : 0);
    return ok;
}

bool sDecompress(const std::vector<std::uint8_t>& in, std::uint32_t room, std::vector<std::uint8_t>& out)
{
    out.assign(room, 0xEE);
    std::uint32_t size = room;
    const BOOL ok = ZCompDecompress(out.data(), &size, in.data(), std::uint32_t(in.size()));
    out.resize(size);
    return ok;
}
} // namespace

TEST(CompDecompress, ArgumentsStoredAndPlainSectors)
{
    std::vector<std::uint8_t> out(16);
    std::uint32_t size = 2;
    const std::uint8_t src[4] = {0xFF, 1, 2, 3};
    SetLastError(0);
    EXPECT_FALSE(ZCompDecompress(out.data(), &size, src, 4)); // source larger than the room
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    size = 16;
    EXPECT_FALSE(ZCompDecompress(out.data(), &size, src, 0));
    EXPECT_FALSE(ZCompDecompress(nullptr, &size, src, 4));
    EXPECT_FALSE(ZCompDecompress(out.data(), &size, nullptr, 4));

    // Equal sizes: stored, whatever the first byte says.
    size = 4;
    ASSERT_TRUE(ZCompDecompress(out.data(), &size, src, 4));
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 4), std::vector<std::uint8_t>(src, src + 4));

    // Mask 0: the rest is the data.
    const std::uint8_t plain[4] = {0x00, 7, 8, 9};
    size = 16;
    ASSERT_TRUE(ZCompDecompress(out.data(), &size, plain, 4));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[2], 9);

    // Unknown bits: refused with no error code and nothing written.
    for (std::uint8_t mask : {0x04, 0x10, 0x20, 0x05})
    {
        std::vector<std::uint8_t> untouched(16, 0xAB);
        const std::uint8_t bad[4] = {mask, 1, 2, 3};
        size = 16;
        SetLastError(0);
        EXPECT_FALSE(ZCompDecompress(untouched.data(), &size, bad, 4)) << int(mask);
        EXPECT_EQ(GetLastError(), 0u);
        EXPECT_EQ(untouched, std::vector<std::uint8_t>(16, 0xAB));
    }
}

TEST(CompDecompress, LosslessCombinationsRoundTrip)
{
    for (std::size_t size : {1, 4095, 4096, 8192, 3 << 20})
        for (std::uint32_t mask : sLosslessMasks())
        {
            if (size == (3 << 20) && mask != (ZCOMP_HUFFMAN | ZCOMP_ZLIB | ZCOMP_DCL) && mask != ZCOMP_DCL)
                continue;
            const auto data = MixedData(size, mask + 1);
            std::vector<std::uint8_t> packed, back;
            if (!sCompress(data, mask, packed, 0))
            {
                // Only tiny sectors may fail to fit, never mixed data of a sector's size.
                EXPECT_LT(size, 64u) << mask;
                EXPECT_EQ(GetLastError(), ZCOMP_ERROR_INSUFFICIENT_BUFFER);
                continue;
            }
            EXPECT_EQ(packed[0], mask);
            if (packed.size() >= data.size())
                continue; // a writer stores such a sector raw
            ASSERT_TRUE(sDecompress(packed, std::uint32_t(size), back)) << size << " mask " << mask;
            EXPECT_TRUE(back == data) << size << " mask " << mask;
        }
}

TEST(CompDecompress, ZlibDecodesOurZlibStage)
{
    const auto data = MixedData(8192, 5);
    std::vector<std::uint8_t> packed;
    ASSERT_TRUE(sCompress(data, ZCOMP_ZLIB, packed));
    std::vector<std::uint8_t> out(data.size());
    uLongf size = out.size();
    ASSERT_EQ(uncompress(out.data(), &size, packed.data() + 1, uLong(packed.size() - 1)), Z_OK);
    EXPECT_EQ(size, data.size());
    EXPECT_TRUE(out == data);
}

TEST(CompDecompress, AudioAfterOtherMethods)
{
    for (std::uint32_t audio : {ZCOMP_ADPCM_MONO, ZCOMP_ADPCM_STEREO})
        for (std::uint32_t lossless : sLosslessMasks())
        {
            const std::uint32_t mask = audio | lossless;
            const auto pcm = ToneSamples(2048, audio == ZCOMP_ADPCM_MONO ? 1 : 2);
            std::vector<std::uint8_t> packed, back;
            ASSERT_TRUE(sCompress(pcm, mask, packed, 8)) << mask;
            ASSERT_TRUE(sDecompress(packed, std::uint32_t(pcm.size()), back)) << mask;
            ASSERT_EQ(back.size(), pcm.size()) << mask;
            std::int32_t worst = 0;
            for (std::size_t i = 0; i < pcm.size() / 2; ++i)
                worst = std::max(worst, std::abs(Sample16(pcm, i) - Sample16(back, i)));
            EXPECT_LT(worst, 800) << mask;
        }
    // The audio methods take whole sample frames and exclude each other.
    std::vector<std::uint8_t> packed;
    EXPECT_FALSE(sCompress(MixedData(4095), ZCOMP_ADPCM_MONO, packed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(sCompress(MixedData(4094), ZCOMP_ADPCM_STEREO, packed));
    EXPECT_FALSE(sCompress(MixedData(4096), ZCOMP_ADPCM_MONO | ZCOMP_ADPCM_STEREO, packed));
    EXPECT_FALSE(sCompress(MixedData(4096), 0x04, packed));
    EXPECT_FALSE(sCompress(MixedData(4096), ZCOMP_HUFFMAN, packed, ZHUFF_TYPE_COUNT));

    // A result larger than the caller's room is refused, not cut.
    const auto data = MixedData(4096);
    std::vector<std::uint8_t> small(16, 0xAB);
    std::uint32_t size = 16;
    EXPECT_FALSE(ZCompCompress(small.data(), &size, data.data(), 4096, ZCOMP_ZLIB, 0));
    EXPECT_EQ(GetLastError(), ZCOMP_ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 16u);
}

TEST(CompDecompress, RandomDataMayNotFitButNeverLies)
{
    const auto data = RandomData(4096);
    std::vector<std::uint8_t> packed, back;
    for (std::uint32_t mask : sLosslessMasks())
    {
        if (!sCompress(data, mask, packed, 1))
        {
            EXPECT_EQ(GetLastError(), ZCOMP_ERROR_INSUFFICIENT_BUFFER);
            continue;
        }
        if (packed.size() < data.size())
        {
            ASSERT_TRUE(sDecompress(packed, 4096, back));
            EXPECT_TRUE(back == data);
        }
    }
}

TEST(CompDecompress, DecodesInPlace)
{
    const auto data = MixedData(4096, 21);
    for (std::uint32_t mask : {std::uint32_t(ZCOMP_DCL), std::uint32_t(ZCOMP_HUFFMAN | ZCOMP_DCL)})
    {
        std::vector<std::uint8_t> packed;
        ASSERT_TRUE(sCompress(data, mask, packed, 0));
        // The sector sits at the start of the destination, as a reader that decodes in place has it.
        std::vector<std::uint8_t> buffer(data.size());
        std::copy(packed.begin(), packed.end(), buffer.begin());
        std::uint32_t size = std::uint32_t(buffer.size());
        ASSERT_TRUE(ZCompDecompress(buffer.data(), &size, buffer.data(), std::uint32_t(packed.size())));
        EXPECT_EQ(size, data.size());
        EXPECT_TRUE(buffer == data) << mask;
    }
}

TEST(CompDecompress, DamagedSectorsFailOrStayInBounds)
{
    const auto data = MixedData(4096, 8);
    const auto pcm = ToneSamples(1024, 2);
    std::vector<std::uint32_t> masks = sLosslessMasks();
    masks.push_back(ZCOMP_ADPCM_MONO | ZCOMP_HUFFMAN);
    masks.push_back(ZCOMP_ADPCM_STEREO | ZCOMP_DCL);
    std::uint32_t x = 77;
    for (std::uint32_t mask : masks)
    {
        const auto& input = (mask & (ZCOMP_ADPCM_MONO | ZCOMP_ADPCM_STEREO)) ? pcm : data;
        std::vector<std::uint8_t> packed, back;
        ASSERT_TRUE(sCompress(input, mask, packed, 0));
        const auto room = std::uint32_t(input.size());
        // Truncated: every lossless stage ends itself, so a cut one is refused;
        // a cut plain sector only comes out short.
        for (std::size_t cut : {std::size_t(2), packed.size() / 2, packed.size() - 1})
        {
            std::vector<std::uint8_t> part(packed.begin(), packed.begin() + cut);
            const bool ok = sDecompress(part, room, back);
            if (mask & (ZCOMP_HUFFMAN | ZCOMP_ZLIB | ZCOMP_DCL))
            {
                EXPECT_FALSE(ok) << mask << " cut " << cut;
                EXPECT_EQ(GetLastError(), ZCOMP_ERROR_DATA_CORRUPT) << mask;
            }
            else
            {
                EXPECT_TRUE(ok);
                EXPECT_LE(back.size(), room) << mask << " cut " << cut;
            }
        }
        for (int round = 0; round < 200; ++round)
        {
            auto damaged = packed;
            x = x * 1664525u + 1013904223u;
            damaged[1 + (x >> 8) % (damaged.size() - 1)] ^= std::uint8_t(1 + (x >> 3) % 255);
            sDecompress(damaged, room, back);
            EXPECT_LE(back.size(), room);
        }
    }
}

TEST(CompDecompress, ThreadsShareTheWorkBuffer)
{
    const auto data = MixedData(4096, 31);
    std::vector<std::uint8_t> packed;
    ASSERT_TRUE(sCompress(data, ZCOMP_HUFFMAN | ZCOMP_ZLIB | ZCOMP_DCL, packed, 0));
    int failures[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
            std::vector<std::uint8_t> back;
            for (int i = 0; i < 100; ++i)
                if (!sDecompress(packed, 4096, back) || back != data)
                    ++failures[t];
        });
    for (auto& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
    EXPECT_TRUE(ZCompDestroy());
    std::vector<std::uint8_t> back;
    EXPECT_TRUE(sDecompress(packed, 4096, back)); // the buffer comes back on demand
    EXPECT_TRUE(back == data);
}
