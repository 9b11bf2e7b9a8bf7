// Deterministic inputs for the codec tests: mixed data (text, runs, small
// values, noise) that compresses the way archive files do, and 16-bit audio.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::uint8_t> MixedData(std::size_t size, std::uint32_t seed = 1)
{
    static const std::string kText =
        "The quick brown fox jumps over the lazy dog.\r\nPack my box with five dozen liquor jugs!\tZ 0123456789\n";
    std::vector<std::uint8_t> out;
    out.reserve(size);
    std::uint32_t x = seed * 2654435761u + 12345;
    auto next = [&] { return x = x * 1664525u + 1013904223u; };
    while (out.size() < size)
    {
        const std::uint32_t kind = (next() >> 24) % 4;
        const std::size_t run = 16 + (next() >> 20) % 300;
        for (std::size_t i = 0; i < run && out.size() < size; ++i)
        {
            switch (kind)
            {
            case 0:
                out.push_back(std::uint8_t(kText[(i + (x >> 8)) % kText.size()]));
                break;
            case 1:
                out.push_back(std::uint8_t(kind * 7));
                break;
            case 2:
                out.push_back(std::uint8_t((next() >> 28) & 0x0F));
                break;
            default:
                out.push_back(std::uint8_t(next() >> 24));
                break;
            }
        }
    }
    return out;
}

inline std::vector<std::uint8_t> RandomData(std::size_t size, std::uint32_t seed = 7)
{
    std::vector<std::uint8_t> out(size);
    std::uint32_t x = seed;
    for (auto& b : out)
        b = std::uint8_t((x = x * 1664525u + 1013904223u) >> 24);
    return out;
}

// Interleaved 16-bit little-endian samples: a sum of two tones with a little noise per channel.
inline std::vector<std::uint8_t> ToneSamples(std::size_t frames, int channels, double amplitude = 9000)
{
    std::vector<std::uint8_t> out;
    std::uint32_t x = 99;
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
        {
            const double t = double(i);
            const double v = amplitude * std::sin(t * (0.031 + 0.01 * c)) + amplitude * 0.3 * std::sin(t * 0.17) +
                             double(int((x = x * 1664525u + 1013904223u) >> 27) - 16);
            const auto s = std::int16_t(std::lround(v));
            out.push_back(std::uint8_t(s));
            out.push_back(std::uint8_t(std::uint16_t(s) >> 8));
        }
    return out;
}

inline std::int32_t Sample16(const std::vector<std::uint8_t>& v, std::size_t i)
{
    return std::int16_t(std::uint16_t(v[2 * i] | (v[2 * i + 1] << 8)));
}

// Builds bit streams by hand, least significant bit first, for decoder edge cases.
struct BitString
{
    std::vector<std::uint8_t> bytes;
    int used = 8;
    void Bit(int b)
    {
        if (used == 8)
            bytes.push_back(0), used = 0;
        bytes.back() |= std::uint8_t((b & 1) << used++);
    }
    void Bits(std::uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            Bit(int(v >> i) & 1);
    }
    // A code given most significant bit first, as the written string of 0 and 1.
    void Code(const char* msbFirst)
    {
        for (const char* p = msbFirst; *p; ++p)
            Bit(*p == '1');
    }
};
