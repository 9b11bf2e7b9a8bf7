/*
 * Puts colour codes into 16-bit text in place, takes them out again, and supplies upper case and
 * level names. sEscape alone decides what the escape is, so ColorCode, ColorizeText and
 * StripColorCodes agree on its length and characters. It asks the string table on each call, so
 * the escape may change once a table is loaded.
 */
#include "gameui/text/color_codes.h"

#include "lang/string_table.h"
#include "tables/data_tbls.h"
#include "tables/levels.h"

const UChar* UiString(std::uint16_t id) { return StringTableIsLoaded() ? StringTableGet(id) : nullptr; }

namespace
{
// The escape: string 3994 ("\xFFc" in our tables), at most 3 characters.
std::size_t sEscape(UChar* out)
{
    static const UChar kDefault[] = {0xFF, 'c', 0};
    const UChar* s = UiString(COLOR_ESCAPE_STRING);
    // A missing or empty string falls back to the default; with a length of 0, StripColorCodes
    // would take every character for a code.
    if (!s || !s[0])
        s = kDefault;
    std::size_t n = 0;
    for (; s[n] && n < 3; ++n)
        out[n] = s[n];
    out[n] = 0;
    return n;
}
} // namespace

UChar ColorEscape()
{
    UChar e[4];
    sEscape(e);
    return e[0];
}

std::size_t ColorCode(UChar* out, int colour)
{
    const std::size_t n = sEscape(out);
    // Colour 1 gives 49 ('1') and colour 10 gives 58 (':').
    out[n] = static_cast<UChar>(48 + colour);
    out[n + 1] = 0;
    return n + 1;
}

UChar* ColorizeText(UChar* text, std::size_t capacity, int colour)
{
    if (!text || !text[0])
        return text;
    UChar escape[4];
    const std::size_t prefix = sEscape(escape) + 1;
    const std::size_t n = UnicodeLength(text);
    if (n + prefix > COLOR_TEXT_MAX || n + prefix + 1 > capacity)
        return text;
    // Moves from the end, terminator first, since the ranges overlap: with 5 characters and a
    // prefix of 4, text[5] goes to text[9] first.
    for (std::size_t i = n + 1; i-- > 0;)
        text[i + prefix] = text[i];
    for (std::size_t i = 0; i + 1 < prefix; ++i)
        text[i] = escape[i];
    text[prefix - 1] = static_cast<UChar>(48 + colour);
    return text;
}

UChar* StripColorCodes(UChar* text)
{
    if (!text)
        return text;
    UChar escape[4];
    const std::size_t length = sEscape(escape);
    std::size_t to = 0;
    for (std::size_t from = 0; text[from];)
    {
        std::size_t k = 0;
        while (k < length && text[from + k] == escape[k])
            ++k;
        // A whole escape with a colour after it goes; one cut by the end stays.
        if (k == length && text[from + k])
        {
            from += length + 1;
            continue;
        }
        text[to++] = text[from++];
    }
    text[to] = 0;
    return text;
}

UChar* UnicodeToUpper1252(UChar* text)
{
    for (UChar* c = text; c && *c; ++c)
    {
        const UChar v = *c;
        // 247 is the division sign; less 32 it would turn into the multiplication sign, 215.
        if ((v >= 'a' && v <= 'z') || (v >= 224 && v <= 254 && v != 247))
            *c = static_cast<UChar>(v - 32);
        else if (v == 154 || v == 156)
            *c = static_cast<UChar>(v - 16);
        else if (v == 255)
            *c = 159;
    }
    return text;
}

const UChar* UiGetLevelName(std::int32_t level)
{
    if (level == 8)
        return UiString(5047); // the event that renames it joins with the quests
    const LevelsRecord* row = DataTblsGetLevelRecord(level);
    return row ? row->wszLevelName : UiString(5389);
}
