// The typed formatter against a table of expected outputs: the string-table texts the UI
// formats, and formats with too many, too few and mismatched conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/text_format.h"

namespace
{
std::vector<UChar> sWide(const std::string& s)
{
    // One unit more than the text, because the size given to UnicodeFromAscii includes the
    // terminator. The vector must outlive each format call that uses its data.
    std::vector<UChar> w(s.size() + 1);
    UnicodeFromAscii(w.data(), s.c_str(), w.size());
    return w;
}
std::string sNarrow(const UChar* t)
{
    char out[1024] = {};
    UnicodeToAscii(out, t, sizeof out);
    return out;
}
} // namespace

TEST(TypedFormatter, TableOfFormats)
{
    const auto alia = sWide("Alia"), bram = sWide("Bram");
    struct Case
    {
        const char* format;
        // Each argument carries its type. A conversion of the wrong type prints nothing but still
        // uses up its argument, so "%d then %s" with two strings gives " then Bram".
        std::vector<TextArg> args;
        // %u shows -1 as unsigned, while %d follows the argument's own type and prints 4294967295u
        // unchanged. A conversion without an argument prints nothing, and an unknown one is copied
        // as it stands.
        const char* expected;
    } cases[] = {
        {"%s joined the game.", {alia.data()}, "Alia joined the game."},
        {"%s (%s) left the game.", {alia.data(), bram.data()}, "Alia (Bram) left the game."},
        {"You whispered to %s: %s", {alia.data(), bram.data()}, "You whispered to Alia: Bram"},
        {"Players set to %u", {8u}, "Players set to 8"},
        {"%d seals", {-3}, "-3 seals"},
        {"%u", {-1}, "4294967295"},
        {"%d", {4294967295u}, "4294967295"},
        {"50%% more", {}, "50% more"},
        {"%d%%", {25}, "25%"},
        {"no conversions", {alia.data(), 5}, "no conversions"},
        {"%s %s %s", {alia.data()}, "Alia  "},
        {"%d %d", {}, " "},
        {"%s wins", {5}, " wins"},
        {"%d wins", {alia.data()}, " wins"},
        {"%d then %s", {alia.data(), bram.data()}, " then Bram"},
        {"%x %q", {1}, "%x %q"},
        {"end %", {}, "end %"},
        {"%s", {static_cast<const UChar*>(nullptr)}, ""},
        {"", {alia.data()}, ""},
    };
    for (const Case& c : cases)
    {
        // Left uninitialised, so even the empty format must write its terminator.
        UChar out[128];
        const auto f = sWide(c.format);
        UnicodeFormatTyped(out, 128, f.data(), c.args.data(), c.args.size());
        EXPECT_EQ(sNarrow(out), c.expected) << c.format;
    }
}

TEST(TypedFormatter, OutputIsBoundedAndTerminated)
{
    const auto big = sWide(std::string(500, 'x'));
    const auto f = sWide("ab%sc%dd");
    // The full text has 2 + 500 + 1 + 6 + 1 = 510 characters, so every size here cuts it. 505
    // leaves room for one unit after the 'c', too little for the number.
    for (std::size_t size : {1u, 2u, 3u, 10u, 505u})
    {
        // Four marked units behind the size reveal a write past the end.
        std::vector<UChar> out(size + 4, 0x7777);
        UnicodeFormatTyped(out.data(), size, f.data(), {big.data(), 123456});
        EXPECT_LT(UnicodeLength(out.data()), size);
        for (std::size_t i = size; i < size + 4; ++i)
            EXPECT_EQ(out[i], 0x7777) << "written past the size " << size;
    }
    // A number that does not fit is left out whole, not cut to other digits.
    UChar small[6];
    const auto n = sWide("ab%d");
    UnicodeFormatTyped(small, 6, n.data(), {123456});
    EXPECT_EQ(sNarrow(small), "ab");
    UChar none[1] = {0x7777};
    UnicodeFormatTyped(none, 1, n.data(), {1});
    EXPECT_EQ(none[0], 0);
    // With a size of 0 there is no room even for a terminator.
    UnicodeFormatTyped(none, 0, n.data(), {1});
    // A null format gives an empty text; small still began with 'a' from the call above.
    UnicodeFormatTyped(small, 6, nullptr, {1});
    EXPECT_EQ(small[0], 0);
}
