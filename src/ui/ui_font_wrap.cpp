// Word wrap into line records. Each line is measured with running prefix widths from its
// start, so a text is wrapped in time linear in its length, with the same lines as trying
// every count from the longest down.
#include <cstring>

#include "lang/language.h"
#include "ui/ui_font.h"
#include "ui/ui_font_internal.h"
#include "util/mem.h"

namespace
{
bool sIsSpace(UChar c) { return c <= 255 && UnicodeIsAlpha(&c); }

bool sBreakAllowed(const UChar* line, std::size_t p)
{
    if (p == 0)
        return true;
    const int language = FontGetState().language;
    if (language == 6 || language == 8 || language == 9)
        return UnicodeIsBreakAllowed(line, p) != 0;
    // Before a character that is not white space and follows white space.
    return !sIsSpace(line[p]) && sIsSpace(line[p - 1]);
}

int sAdvance(UChar c)
{
    const std::uint8_t* rec = FontGlyphRecord(c);
    return rec ? rec[3] : 0;
}

// The largest count c in 1..limit whose prefix width from line is at most width, 0 for none.
// limit may reach one past the text (its terminator). Prefix widths skip a colour escape
// with digit 0-6 only once it lies wholly inside the count, so a count ending inside one
// measures its first characters; the committed width (without such a tail) only grows, so
// the scan stops once it passes the width.
std::size_t sLongestFit(const UChar* line, std::size_t limit, int width)
{
    std::size_t best = 0;
    int committed = 0;
    for (std::size_t c = 1; c <= limit; ++c)
    {
        const std::size_t i = c - 1; // the character this count adds
        const UChar ch = line[i];
        if (ch == FONT_ESCAPE && i + 2 < limit && line[i + 1] == 'c' && line[i + 2] >= '0' && line[i + 2] <= '6')
        {
            // Counts ending inside the escape measure more than the one that holds it whole,
            // which measures what is committed and so fits.
            best = i + 3;
            c = i + 3;
            continue;
        }
        if (ch != '\n')
            committed += sAdvance(ch);
        if (committed > width)
            break;
        best = c;
    }
    return best;
}

FontLine* sNewLine(const UChar* from, std::size_t n, bool dropSpace)
{
    if (dropSpace && n > 0 && sIsSpace(from[0]))
    {
        ++from;
        --n;
    }
    auto* line = static_cast<FontLine*>(MEM_ALLOC(sizeof(FontLine), 0));
    line->text = static_cast<UChar*>(MEM_ALLOC((n + 1) * sizeof(UChar), 0));
    std::memcpy(line->text, from, n * sizeof(UChar));
    line->text[n] = 0;
    line->next = nullptr;
    return line;
}
} // namespace

FontLine* VrWinFontWrapText(const UChar* text, int* count, int width)
{
    if (count)
        *count = 0;
    if (!text)
        return nullptr;
    const std::size_t n = UnicodeLength(text);
    if (VrWinFontGetPrefixWidth(text, n) <= width)
    {
        if (count)
            *count = 1;
        return sNewLine(text, n, false);
    }
    FontLine* first = nullptr;
    FontLine** tail = &first;
    int lines = 0;
    for (std::size_t s = 0; s < n;)
    {
        const UChar* line = text + s;
        const std::size_t remaining = n - s;
        const std::size_t fit = sLongestFit(line, remaining + 1, width);
        std::size_t take;
        if (fit >= remaining)
            take = remaining;
        else
        {
            take = 0;
            for (std::size_t p = fit; p >= 2; --p)
                if (sBreakAllowed(line, p))
                {
                    take = p;
                    break;
                }
            if (take == 0)
                take = fit > 0 ? fit : 1;
        }
        *tail = sNewLine(line, take, true);
        tail = &(*tail)->next;
        ++lines;
        s += take;
    }
    if (count)
        *count = lines;
    return first;
}

void VrWinFontFreeLines(FontLine* first)
{
    while (first)
    {
        FontLine* next = first->next;
        MEM_FREE(first->text);
        MEM_FREE(first);
        first = next;
    }
}
