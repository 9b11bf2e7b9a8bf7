// The audio method: hand-made streams for the decoder's rules, and the
// encoder's error on tones, silence and full-scale jumps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/comp/comp_adpcm.h"
#include "codec_samples.h"

namespace
{
std::vector<std::uint8_t> sDecode(const std::vector<std::uint8_t>& in, std::uint32_t channels, std::uint32_t room,
                                  bool expectOk = true)
{
    std::vector<std::uint8_t> out(room);
    std::uint32_t size = room;
    EXPECT_EQ(ZCompDecompressAdpcm(out.data(), &size, in.data(), std::uint32_t(in.size()), channels), expectOk);
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> sRoundTrip(const std::vector<std::uint8_t>& pcm, std::uint32_t channels)
{
    std::vector<std::uint8_t> packed(pcm.size() * 2 + 16);
    std::uint32_t size = std::uint32_t(packed.size());
    EXPECT_TRUE(ZCompCompressAdpcm(packed.data(), &size, pcm.data(), std::uint32_t(pcm.size()), channels,
                                   ZADPCM_DEFAULT_SHIFT));
    packed.resize(size);
    return sDecode(packed, channels, std::uint32_t(pcm.size()));
}

struct ErrorStats
{
    std::int32_t maxError;
    double snrDb;
};

ErrorStats sCompare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    ErrorStats s{0, 0};
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < a.size() / 2; ++i)
    {
        const std::int32_t x = Sample16(a, i), y = Sample16(b, i);
        s.maxError = std::max(s.maxError, std::abs(x - y));
        signal += double(x) * x;
        noise += double(x - y) * (x - y);
    }
    s.snrDb = noise == 0 ? 1e9 : 10 * std::log10(signal / noise);
    return s;
}
} // namespace

TEST(Adpcm, DecoderRules)
{
    // Mono from 32752: the largest positive code stops at 32767.
    auto out = sDecode({0, 0, 0xF0, 0x7F, 0x3F}, 1, 4);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(Sample16(out, 1), 32767);
    out = sDecode({0, 0, 0x10, 0x80, 0x7F}, 1, 4);
    EXPECT_EQ(Sample16(out, 1), -32768);

    // 0x80 repeats the sample; 0x83 and above are skipped.
    out = sDecode({0, 0, 0x34, 0x12, 0x80, 0x90, 0xFF}, 1, 6);
    EXPECT_EQ(out, std::vector<std::uint8_t>({0x34, 0x12, 0x34, 0x12}));

    // Stereo: codes alternate channels starting with channel 0; a step change
    // keeps the turn, so the code after it is for the channel the change hit.
    const std::uint8_t code = 0x01; // + step
    out = sDecode({0, 0, 0, 0, 0, 0, code, code}, 2, 8);
    ASSERT_EQ(out.size(), 8u);
    const std::int32_t plain = Sample16(out, 2);
    EXPECT_EQ(plain, ZAdpcmStepTable[ZADPCM_START_INDEX] + (ZAdpcmStepTable[ZADPCM_START_INDEX] >> 0));
    EXPECT_EQ(Sample16(out, 3), plain);
    out = sDecode({0, 0, 0, 0, 0, 0, code, ZADPCM_CODE_STEP_UP, code}, 2, 8);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(Sample16(out, 2), plain);
    EXPECT_GT(Sample16(out, 3), plain); // channel 1 took the raised step

    // Shift is taken modulo 32: 38 acts as 6.
    EXPECT_EQ(sDecode({0, 38, 0, 0, 0x00}, 1, 4), sDecode({0, 6, 0, 0, 0x00}, 1, 4));
}

TEST(Adpcm, DecoderRefusesShortHeadersAndOverflow)
{
    sDecode({0, 0, 0}, 1, 16, false);
    sDecode({0, 0, 0, 0, 0}, 2, 16, false);
    sDecode({0, 0, 1, 0, 5, 5, 5}, 1, 4, false); // codes left when the room is full
    EXPECT_EQ(sDecode({0, 0, 1, 0, 5, 5, 5}, 1, 8).size(), 8u);
    std::vector<std::uint8_t> out(4);
    std::uint32_t size = 4;
    const std::uint8_t stream[] = {0, 0, 0, 0, 1};
    EXPECT_FALSE(ZCompDecompressAdpcm(out.data(), &size, stream, sizeof stream, 3));
}

TEST(Adpcm, EncoderErrorStaysWithinBound)
{
    for (std::uint32_t channels : {1u, 2u})
    {
        // Tones: the coded signal keeps at least 30 dB and no sample strays far.
        const auto tone = ToneSamples(20000, int(channels));
        const auto back = sRoundTrip(tone, channels);
        ASSERT_EQ(back.size(), tone.size());
        const ErrorStats s = sCompare(tone, back);
        EXPECT_GT(s.snrDb, 30.0) << channels;
        EXPECT_LT(s.maxError, 800) << channels;
        EXPECT_EQ(Sample16(back, 0), Sample16(tone, 0));

        // Silence comes back exactly.
        const std::vector<std::uint8_t> silence(4096 * channels, 0);
        EXPECT_EQ(sRoundTrip(silence, channels), silence);

        // Full-scale square wave: the step rises to meet each jump.
        std::vector<std::uint8_t> square;
        for (int i = 0; i < 4000; ++i)
            for (std::uint32_t c = 0; c < channels; ++c)
            {
                const std::int16_t v = (i / 50) % 2 ? 32767 : -32768;
                square.push_back(std::uint8_t(v));
                square.push_back(std::uint8_t(std::uint16_t(v) >> 8));
            }
        const ErrorStats q = sCompare(square, sRoundTrip(square, channels));
        EXPECT_GT(q.snrDb, 20.0);
    }
}

TEST(Adpcm, EncoderRefusesPartialFrames)
{
    std::vector<std::uint8_t> out(64);
    std::uint32_t size = 64;
    const std::uint8_t pcm[6] = {};
    EXPECT_FALSE(ZCompCompressAdpcm(out.data(), &size, pcm, 5, 1, 6));
    EXPECT_FALSE(ZCompCompressAdpcm(out.data(), &size, pcm, 6, 2, 6));
    EXPECT_FALSE(ZCompCompressAdpcm(out.data(), &size, pcm, 0, 1, 6));
    size = 64;
    EXPECT_TRUE(ZCompCompressAdpcm(out.data(), &size, pcm, 4, 2, 6));
    EXPECT_EQ(size, 6u);
}
