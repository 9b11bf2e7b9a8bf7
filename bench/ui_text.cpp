// Text costs of the UI library on a font made here (256 glyphs, advances 4 to 10): wrapping
// a 4,000-character text at 400 pixels, against the reference of trying every count from
// the longest down per line in the same run, and measuring 2,000 glyphs with colour escapes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/byte_order.h"
#include "ui/ui_font.h"

namespace
{
// Works with an offset because resize may move the bytes, which would leave an earlier pointer
// dangling.
void sPut(std::vector<std::uint8_t>* v, std::uint32_t x)
{
    const std::size_t at = v->size();
    v->resize(at + 4);
    WriteLe32(v->data() + at, x);
}

// A plain sprite file of 256 one-pixel frames and its table.
void sInstallFont()
{
    // The three benchmarks, and the library's repeated calls of them, share one font, which is
    // loaded by the first call.
    static bool done = false;
    if (done)
        return;
    done = true;
    std::vector<std::uint8_t> cel;
    for (std::uint32_t w : {6u, 1u, 0u, 0xEEEEEEEEu, 1u, 256u})
        sPut(&cel, w);
    // Room for 256 offsets is kept ahead of the frames, and each is filled in just before its
    // frame is appended. The first is 24 + 1024 = 1048; a frame takes 32 + 6 bytes, so the second
    // is 1086.
    const std::size_t table = cel.size();
    cel.resize(table + 256 * 4);
    for (int i = 0; i < 256; ++i)
    {
        WriteLe32(cel.data() + table + i * 4, static_cast<std::uint32_t>(cel.size()));
        for (std::uint32_t w : {0u, 1u, 1u, 0u, 0u, 0u, 0u, 3u})
            sPut(&cel, w);
        cel.insert(cel.end(), {1, 240, 0x80, 0xEE, 0xEE, 0xEE});
    }
    std::vector<std::uint8_t> tbl(FONT_TABLE_HEADER + FONT_GLYPH_SIZE * 256, 0);
    WriteLe16(tbl.data() + 8, 256);
    tbl[10] = 16;
    for (int i = 0; i < 256; ++i)
    {
        std::uint8_t* rec = tbl.data() + FONT_TABLE_HEADER + i * FONT_GLYPH_SIZE;
        WriteLe16(rec, static_cast<std::uint16_t>(i));
        // The advance depends on the character code: a space (32) gets 4 + 4 = 8 and 'a' (97) gets
        // 4 + 6 = 10.
        rec[3] = static_cast<std::uint8_t>(4 + i % 7);
        WriteLe16(rec + 8, static_cast<std::uint16_t>(i));
    }
    VrWinFontSetCurrent(FONT_8);
    if (!VrWinFontLoadImage(FONT_8, tbl.data(), tbl.size(), cel.data(), cel.size()))
        std::abort();
}

// Steps through the words by 7 modulo 8, so the order is the, stone, quiet and so on backwards. An
// escape of three units precedes every fifth word and counts towards the length. The final cut can
// fall inside a word or an escape; the zero comes after it, so the vector has length + 1 elements.
std::vector<UChar> sText(std::size_t length, bool escapes)
{
    const char* words[] = {"the", "harrowmere", "road", "of", "ash", "and", "quiet", "stone"};
    std::vector<UChar> text;
    for (int i = 0; text.size() < length; ++i)
    {
        if (escapes && i % 5 == 0)
            text.insert(text.end(), {0xFF, 'c', static_cast<UChar>('0' + i % 7)});
        for (const char* c = words[(i * 7) % 8]; *c; ++c)
            text.push_back(static_cast<UChar>(*c));
        text.push_back(' ');
    }
    text.resize(length);
    text.push_back(0);
    return text;
}

bool sSpace(UChar c) { return c == ' '; }

// The rule as written: per line, every count from the longest down.
int sReferenceWrap(const UChar* text, int width)
{
    const std::size_t n = UnicodeLength(text);
    int lines = 0;
    for (std::size_t s = 0; s < n; ++lines)
    {
        const std::size_t rem = n - s;
        // Counts from one past the rest, which takes in the closing zero. If c ends at rem or
        // above, the whole rest fits and becomes the last line.
        std::size_t c = rem + 1;
        while (c >= 1 && VrWinFontGetPrefixWidth(text + s, c) > width)
            --c;
        std::size_t take = c >= rem ? rem : 0;
        // Looks back for the last word start at or before c, so the spaces stay at the end of the
        // line before. For "ab cd" with c = 4, p = 3 is the 'c' after a space and the line takes
        // "ab ".
        for (std::size_t p = c; !take && p >= 2; --p)
            if (!sSpace(text[s + p]) && sSpace(text[s + p - 1]))
                take = p;
        // A word too long for the line is cut at c. When not even one character fits, one is taken
        // all the same, or the loop would never end.
        s += take ? take : (c ? c : 1);
    }
    return lines;
}

void sWrap(benchmark::State& state)
{
    sInstallFont();
    const std::vector<UChar> text = sText(4000, false);
    for (auto _ : state)
    {
        int count = 0;
        // The lines are allocated by each call and freed inside the loop, so the timing includes
        // both.
        FontLine* lines = VrWinFontWrapText(text.data(), &count, 400);
        benchmark::DoNotOptimize(count);
        VrWinFontFreeLines(lines);
    }
}
BENCHMARK(sWrap)->Unit(benchmark::kMillisecond);

void sWrapReference(benchmark::State& state)
{
    sInstallFont();
    const std::vector<UChar> text = sText(4000, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(sReferenceWrap(text.data(), 400));
}
BENCHMARK(sWrapReference)->Unit(benchmark::kMillisecond);

void sMeasure(benchmark::State& state)
{
    sInstallFont();
    const std::vector<UChar> text = sText(2000, true);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(VrWinFontGetMaxLineWidth(text.data()));
        benchmark::DoNotOptimize(VrWinFontGetPrefixWidth(text.data(), 2000));
    }
}
BENCHMARK(sMeasure)->Unit(benchmark::kMicrosecond);
} // namespace
