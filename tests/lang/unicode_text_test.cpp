// 16-bit text: conversions against Python's UTF-8 codec, copies, comparisons,
// line breaks, possessives, number formats and the formatter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/language.h"
#include "lang/unicode_text.h"

namespace
{
// Callers often pass U(...).data() directly, which is valid only until the end of that statement.
// Texts whose pointers are compared or used later need a named vector.
std::vector<UChar> U(const char* ascii)
{
    std::vector<UChar> v;
    // The cast to unsigned char keeps a byte such as 0xE9 from being sign-extended to 0xFFE9.
    for (const char* p = ascii; *p; ++p)
        v.push_back(static_cast<unsigned char>(*p));
    v.push_back(0);
    return v;
}

// Expects a valid pointer and keeps only the low byte of each unit, so it suits ASCII results
// only.
std::string A(const UChar* text)
{
    std::string s;
    for (; *text; ++text)
        s += static_cast<char>(*text);
    return s;
}
} // namespace

TEST(UnicodeText, AsciiAndUtf8Conversions)
{
    UChar out[8];
    // The size counts the terminator: 4 leaves room for three characters.
    EXPECT_EQ(A(UnicodeFromAscii(out, "abcd", 4)), "abc");
    EXPECT_EQ(A(UnicodeFromAscii(out, "abcd", 5)), "abcd");
    UnicodeFromUtf8(out, "\xC3\xA9", 8);
    EXPECT_EQ(out[0], 0xE9);
    EXPECT_EQ(out[1], 0);
    // 0xC3 needs a continuation byte and 0x41 is none, so the text ends there.
    UnicodeFromUtf8(out, "\xC3\x41", 8);
    EXPECT_EQ(out[0], 0);
    UnicodeFromUtf8(out, "\xE2\x82\xAC", 8);
    EXPECT_EQ(out[0], 0x20AC);
    UnicodeFromUtf8(out, "\xC0\x80", 8); // over-long
    EXPECT_EQ(out[0], 0);
    UnicodeFromUtf8(out, "\xF0\x9F\x98\x80x", 8); // beyond 16 bits: the low 16 bits stay
    EXPECT_EQ(out[0], 0xF600);
    // All four bytes of the long sequence were consumed, so the next character follows directly.
    EXPECT_EQ(out[1], 'x');

    const UChar euro[] = {0x20AC, 0};
    char bytes[8];
    // The sign takes three bytes and the terminator a fourth. In a buffer of three it is left out
    // whole, not cut in the middle.
    UnicodeToUtf8(bytes, euro, 3);
    EXPECT_STREQ(bytes, "");
    UnicodeToUtf8(bytes, euro, 4);
    EXPECT_STREQ(bytes, "\xE2\x82\xAC");
    const UChar hangul[] = {0xD55C, 0xAE00, 0};
    UnicodeToUtf8(bytes, hangul, sizeof bytes);
    EXPECT_STREQ(bytes, "\xED\x95\x9C\xEA\xB8\x80");
    UnicodeFromSystem(out, "\xED\x95\x9C\xEA\xB8\x80", 8);
    EXPECT_EQ(out[0], 0xD55C);
    UnicodeFromSystem(out, "\xFF\xFE", 8);
    EXPECT_EQ(out[0], 0);

    EXPECT_EQ(Utf8Length("a\xC3\xA9\xFF"
                         "b",
                         10),
              3);
    EXPECT_EQ(Utf8Length("abc", 2), 2);
    // The last two bytes begin a three-byte sequence that the limit cuts off, so only the 'a'
    // counts.
    EXPECT_EQ(Utf8Length("a\xE2\x82", 3), 1);
    char narrow[4];
    // 0x141 is narrowed to its low byte 0x41, the letter 'A'. The four-byte buffer then takes 'b'
    // and 'c' and drops 'd'.
    const UChar wide[] = {0x141, 'b', 'c', 'd', 0};
    EXPECT_STREQ(UnicodeToAscii(narrow, wide, sizeof narrow), "\x41"
                                                              "bc");
}

TEST(UnicodeText, CopiesRespectTheirSizes)
{
    UChar d[6] = {9, 9, 9, 9, 9, 9};
    UnicodeCopy(d, U("hello world").data(), 6);
    EXPECT_EQ(d[5], 0); // a cut copy still ends
    EXPECT_EQ(A(d), "hello");
    UnicodeCopy(d, U("ab").data(), 6);
    // The size is that of the whole buffer, not of the room left: "ab", three more characters and
    // the terminator fill six.
    UnicodeAppend(d, U("cdefg").data(), 6);
    EXPECT_EQ(A(d), "abcde");
    UnicodeCopy(d, U("ab").data(), 6);
    // Two limits apply: at most 2 characters from the source, and 6 units in the buffer.
    UnicodeAppendAscii(d, U("xyz").data(), 2, 6);
    EXPECT_EQ(A(d), "abxy");
    UChar n[5] = {9, 9, 9, 9, 9};
    // A short source is padded with zeros up to the count, as strncpy does, and the unit behind
    // the count stays untouched.
    UnicodeCopyN(n, U("ab").data(), 4);
    EXPECT_EQ(n[2], 0);
    EXPECT_EQ(n[3], 0);
    EXPECT_EQ(n[4], 9);
    UnicodeCopyN(n, U("abcdef").data(), 4);
    EXPECT_EQ(n[3], 'd');
    EXPECT_EQ(n[4], 9); // no terminator when the source is not shorter
    EXPECT_EQ(UnicodeLength(nullptr), 0u);
    auto text = U("find the needle");
    EXPECT_EQ(UnicodeFindString(text.data(), U("needle").data()), text.data() + 9);
    // Unlike strstr, an empty search text finds nothing; likewise, unlike strchr, searching for 0
    // does not find the terminator.
    EXPECT_EQ(UnicodeFindString(text.data(), U("").data()), nullptr);
    EXPECT_EQ(UnicodeFindChar(text.data(), 'z'), nullptr);
    EXPECT_EQ(UnicodeFindChar(text.data(), 0), nullptr);
}

TEST(UnicodeText, Comparisons)
{
    // The counted comparison stops at the end of the shorter text and calls a prefix equal; the
    // uncounted one below does not.
    EXPECT_EQ(UnicodeCompareN(U("abc").data(), U("abcd").data(), 10), 0);
    EXPECT_EQ(UnicodeCompare(U("abc").data(), U("abcd").data()), -1);
    EXPECT_EQ(UnicodeCompareN(U("abd").data(), U("abc").data(), 10), 1);
    EXPECT_EQ(UnicodeCompareNoCase(U("Hello").data(), U("hELLO").data()), 0);
    // 0xFF folds to 0x9F, its capital in Windows-1252; in Unicode the capital would be 0x178.
    const UChar e1[] = {0xE9, 0}, e2[] = {0xC9, 0}, y1[] = {0xFF, 0}, y2[] = {0x9F, 0};
    EXPECT_EQ(UnicodeCompareNoCase(e1, e2), 0);
    EXPECT_EQ(UnicodeCompareNoCase(y1, y2), 0);
    // An empty text is less than "a", although a non-empty prefix compares equal in the next line.
    EXPECT_EQ(UnicodeCompareNoCaseN(U("").data(), U("a").data(), 5), -1);
    EXPECT_EQ(UnicodeCompareNoCaseN(U("AB").data(), U("abc").data(), 5), 0);
    EXPECT_EQ(UnicodeCompareNoCaseN(U("abX").data(), U("ABY").data(), 2), 0);
    EXPECT_EQ(UnicodeCompareNoCaseN(U("abX").data(), U("ABY").data(), 3), -1);
}

TEST(UnicodeText, NumberFormats)
{
    UChar d[20];
    EXPECT_EQ(A(UnicodeFormat(d, -1234567, 20)), "-1,234,567");
    // Three digits and a terminator would fill four units, yet the formatter wants one more and
    // writes "*" instead of cut digits.
    EXPECT_EQ(A(UnicodeFormat(d, 123, 4)), "*");
    EXPECT_EQ(A(UnicodeFormat(d, 123, 5)), "123");
    EXPECT_EQ(A(UnicodeFormat(d, -2147483647 - 1, 20)), "-2,147,483,648");
    EXPECT_EQ(A(UnicodeFormatV(d, 4294967295u, 20)), "4,294,967,295");
    EXPECT_EQ(A(UnicodeFormat(d, 5, 2)), ""); // too small for any number
    struct
    {
        std::uint64_t v;
        // Shortened values are cut, not rounded: 1234567 loses its last three digits and becomes
        // "1,234K", while 999999 is still written out in full.
        const char* text;
    } cases[] = {{1234567, "1,234K"},
                 {999999, "999,999"},
                 {12345678901ull, "12,345M"},
                 {0, "0"},
                 {18446744073709551615ull, "18,446,744T"}};
    // The value is passed as its low and high 32 bits; 12345678901 is 2 * 4294967296 + 3755744309.
    for (auto c : cases)
        EXPECT_EQ(A(UnicodeFormatN(d, static_cast<std::uint32_t>(c.v), static_cast<std::uint32_t>(c.v >> 32), 20)),
                  c.text);
    EXPECT_EQ(A(UnicodeFormatN(d, 1234567, 0, 6)), "*");
}

TEST(UnicodeText, PossessivesAndTheFormatter)
{
    UChar d[40];
    // The last argument selects the pattern. With 0 a name ending in s gets only the apostrophe,
    // with 2 a name ending in z does too, and with 3 a leading vowel turns "de" into "d'".
    EXPECT_EQ(A(UnicodeInflect(d, U("Charles").data(), U("sword").data(), 40, 0)), "Charles' sword");
    EXPECT_EQ(A(UnicodeInflect(d, U("Anna").data(), U("sword").data(), 40, 0)), "Anna's sword");
    EXPECT_EQ(A(UnicodeInflect(d, U("Anna").data(), U("epee").data(), 40, 1)), "epee de Anna");
    EXPECT_EQ(A(UnicodeInflect(d, U("Lutz").data(), U("Schwert").data(), 40, 2)), "Lutz' Schwert");
    EXPECT_EQ(A(UnicodeInflect(d, U("anna").data(), U("epee").data(), 40, 3)), "epee d'anna");
    EXPECT_EQ(A(UnicodeInflect(d, U("Anna").data(), U("spada").data(), 40, 5)), "spada di Anna");
    EXPECT_EQ(A(UnicodeInflect(d, U("Anna").data(), U("x").data(), 40, 10)), "x(Anna) ");
    EXPECT_EQ(A(UnicodeInflect(d, U("Anna").data(), U("x").data(), 40, 7)), "(Anna) x");
    // "Anna's x" has 8 characters, 9 with the terminator, and that already counts as too long.
    EXPECT_EQ(A(UnicodeInflect(d, U("Anna").data(), U("x").data(), 9, 0)), "x"); // too long: the owned word alone

    auto format = U("%d gold%%");
    EXPECT_EQ(A(UnicodeWordWrap(40, d, format.data(), 1500)), "1500 gold%");
    auto withString = U("[%s] %u %");
    auto name = U("Zed");
    EXPECT_EQ(A(UnicodeWordWrap(40, d, withString.data(), name.data(), 7u)), "[Zed] 7 %");
    // The text ends where the number did not fit, so " gold%" is dropped as well.
    EXPECT_EQ(A(UnicodeWordWrap(6, d, format.data(), 1500000)), ""); // the number does not fit
    auto unknown = U("ok %q never");
    // An unknown conversion ends the text here, whereas UnicodeFormatTyped copies it through.
    EXPECT_EQ(A(UnicodeWordWrap(40, d, unknown.data())), "ok ");
    auto empty = U("a%sb");
    auto none = U("");
    // An empty string argument also ends the text, so the 'b' is lost.
    EXPECT_EQ(A(UnicodeWordWrap(40, d, empty.data(), none.data())), "a");
}

TEST(UnicodeText, LineBreaks)
{
    // The language is shared by the whole process, so a test that ran earlier may have changed it.
    LanguageReset(); // no language file here: English
    auto text = U("ab cd");
    // Position 0 may break, position 1 lies inside "ab", position 2 is the space and position 3 is
    // the start of the next word.
    EXPECT_EQ(UnicodeIsBreakAllowed(text.data(), 0), 1);
    EXPECT_EQ(UnicodeIsBreakAllowed(text.data(), 1), 0);
    EXPECT_EQ(UnicodeIsBreakAllowed(text.data(), 2), 1);
    EXPECT_EQ(UnicodeIsBreakAllowed(text.data(), 3), 1);
    // The second argument is a set of single letters, not an ending: "boss" matches by its 's'
    // alone.
    EXPECT_EQ(UnicodeEndsWithAny(U("boss").data(), "sz"), 1);
    EXPECT_EQ(UnicodeEndsWithAny(U("bot").data(), "sz"), 0);
}
