/*
 * Builds, strips and upper-cases UI text in place and looks up UI strings and level names. A
 * colour code is two characters, the escape that ColorEscape() reads from the string table and 48
 * plus the colour; ColorizeText and StripColorCodes both ask for it, so they agree whichever table
 * is loaded.
 */
#include "gameui/color_codes.h"

#include "lang/string_table.h"
#include "tables/data_tbls.h"
#include "tables/levels.h"

const UChar* UiString(std::uint16_t id) { return StringTableIsLoaded() ? StringTableGet(id) : nullptr; }

UChar ColorEscape()
{
    const UChar* s = UiString(COLOR_ESCAPE_STRING);
    return s && s[0] ? s[0] : static_cast<UChar>(0xFF);
}

UChar* ColorizeText(UChar* text, std::size_t capacity, int colour)
{
    if (!text || !text[0])
        return text;
    const std::size_t n = UnicodeLength(text);
    if (n + 2 > COLOR_TEXT_MAX || n + 3 > capacity)
        return text;
    // Copies from the terminator backwards, so the shift by two never overwrites a character still
    // to be moved.
    for (std::size_t i = n + 1; i-- > 0;)
        text[i + 2] = text[i];
    text[0] = ColorEscape();
    text[1] = static_cast<UChar>(48 + colour);
    return text;
}

UChar* StripColorCodes(UChar* text)
{
    if (!text)
        return text;
    const UChar escape = ColorEscape();
    std::size_t to = 0;
    for (std::size_t from = 0; text[from];)
    {
        // An escape in last place stays as text; skipping two there would step past the
        // terminator.
        if (text[from] == escape && text[from + 1])
        {
            from += 2;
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
