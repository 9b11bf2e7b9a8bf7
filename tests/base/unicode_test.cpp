// UTF-8, UTF-16 and Windows-1252 conversion, checked against Python's codecs
// and against the result codes the callers act on.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/strings.h"
#include "base/unicode.h"
#include "platform/win32/kernel_object.h"
#include "support/python_oracle.h"

namespace
{
using Units = std::vector<std::uint16_t>;

// Checks the text converters in two ways: against Python's codecs over a wide sample of
// characters, and against small tables of result codes, counts and untouched memory. Bytes travel
// from Python as hex, which also keeps failure messages readable. The two conversion wrappers
// handle the terminator, so the tests compare only the text itself, and they turn a failed
// conversion into a marker that matches no expected result. Destination buffers and counts start
// with filler values, so the tests can tell what a call wrote and what it left alone.
std::string sHex(const std::string& bytes)
{
    std::string out;
    char hex[3];
    for (unsigned char c : bytes)
        std::snprintf(hex, sizeof hex, "%02x", c), out += hex;
    return out;
}

std::string sFromHex(const std::string& hex)
{
    std::string out;
    // Written as i + 1 < size so that empty input or a single leftover digit ends the loop without
    // reading past the end.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

Units sUnitsFromHex(const std::string& hex) // UTF-16LE bytes
{
    std::string bytes = sFromHex(hex);
    Units units;
    // The low byte comes first: AC 20 becomes 0x20AC. Without the unsigned casts, a byte such as
    // AC would be negative and overwrite the high half.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i]) |
                                                   (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return units;
}

// Code points spread over the ranges that matter: Latin, the 0x7FF/0x800 and
// 0x7FFF/0x8000 edges, Hangul syllables, CJK ideographs, the end of the BMP and
// characters beyond it.
std::vector<std::uint32_t> sSampleCodePoints()
{
    // Leaves out 0x7F and the control characters, because the UTF-8 reader refuses 0x7F and most
    // controls, and zero would end the text.
    std::vector<std::uint32_t> points;
    for (std::uint32_t c = 0x20; c < 0x7F; ++c)
        points.push_back(c);
    for (std::uint32_t c = 0x80; c < 0x800; c += 7)
        points.push_back(c);
    // Stops at 0xD7FF and resumes at 0xE000: the values between are surrogates, which Python will
    // not encode. The four points from 0x10000 up need two UTF-16 units each.
    for (std::uint32_t c : {0x7FFu, 0x800u, 0x20ACu, 0x2122u, 0x7FFFu, 0x8000u, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFFu,
                            0x3042u, 0x30A2u, 0x10000u, 0x1F600u, 0x20000u, 0x10FFFFu})
        points.push_back(c);
    for (std::uint32_t c = 0xAC00; c <= 0xD7A3; c += 97) // Hangul syllables
        points.push_back(c);
    for (std::uint32_t c = 0x4E00; c <= 0x9FFF; c += 113) // CJK ideographs
        points.push_back(c);
    return points;
}

struct OracleRow
{
    std::uint32_t point;
    std::string utf8;
    Units utf16;
};

// Gets the expected encodings for all points from a single Python run. An empty result means that
// the run failed, so callers compare the number of rows with the number of points.
std::vector<OracleRow> sAskPython(const std::vector<std::uint32_t>& points)
{
    std::string script = "points = [";
    for (std::uint32_t p : points)
        script += std::to_string(p) + ",";
    // Decimal numbers and hex are plain ASCII without spaces, so the encoding of the pipe does not
    // matter and >> can split the fields.
    script += "]\nfor p in points:\n    s = chr(p)\n"
              "    print(p, s.encode('utf-8').hex(), s.encode('utf-16-le').hex())\n";
    bool ok = false;
    std::istringstream out(RunPython(script, &ok));
    std::vector<OracleRow> rows;
    if (!ok)
        return rows;
    std::uint32_t point;
    std::string utf8, utf16;
    while (out >> point >> utf8 >> utf16)
        rows.push_back({point, sFromHex(utf8), sUnitsFromHex(utf16)});
    return rows;
}

std::string sToUtf8(const Units& units, int* result = nullptr)
{
    Units source = units;
    // The unbounded conversion stops at a zero unit, which the vectors do not contain.
    source.push_back(0);
    // The longest text is all samples joined, 1602 bytes in UTF-8, so it fits with its terminator.
    char buffer[4096];
    std::uint32_t written = 0, read = 0;
    int r = ZStrUtf16ToUtf8(buffer, sizeof buffer, source.data(), ZSTR_NO_LIMIT, &written, &read);
    if (result)
        *result = r;
    // On success the count includes the terminator, which is taken off here.
    return r == 0 ? std::string(buffer, written - 1) : std::string("<failed>");
}

Units sToUtf16(const std::string& text, int* result = nullptr)
{
    std::uint16_t buffer[4096];
    std::uint32_t written = 0, read = 0;
    int r = ZStrUtf8ToUtf16(buffer, 4096, text.c_str(), ZSTR_NO_LIMIT, &written, &read);
    if (result)
        *result = r;
    // 0xDEAD is a lone low surrogate. Valid UTF-8 cannot produce it, so a failure never equals an
    // expected text.
    return r == 0 ? Units(buffer, buffer + written - 1) : Units{0xDEAD};
}
} // namespace

TEST(Unicode, AgreesWithPythonCodecsBothWays)
{
    std::vector<std::uint32_t> points = sSampleCodePoints();
    std::vector<OracleRow> rows = sAskPython(points);
    ASSERT_EQ(rows.size(), points.size()) << "python3 failed";

    std::string allUtf8;
    Units allUtf16;
    for (const OracleRow& row : rows)
    {
        EXPECT_EQ(sHex(sToUtf8(row.utf16)), sHex(row.utf8)) << std::hex << "U+" << row.point;
        EXPECT_EQ(sToUtf16(row.utf8), row.utf16) << std::hex << "U+" << row.point;
        allUtf8 += row.utf8;
        allUtf16.insert(allUtf16.end(), row.utf16.begin(), row.utf16.end());
    }
    // As one text, so that each character starts where the last one ended.
    EXPECT_EQ(sToUtf8(allUtf16), allUtf8);
    EXPECT_EQ(sToUtf16(allUtf8), allUtf16);
}

TEST(Unicode, AnsiAgreesWithPythonForEveryByte)
{
    bool ok = false;
    // Some bytes have no character in Windows-1252. Python raises an error for them, and the
    // script prints 0xFFFF, the mark expected in the table.
    std::istringstream out(RunPython("for b in range(256):\n"
                                     "    try:\n        print(ord(bytes([b]).decode('cp1252')))\n"
                                     "    except UnicodeDecodeError:\n        print(0xFFFF)\n",
                                     &ok));
    ASSERT_TRUE(ok) << "python3 failed";
    std::string all;
    Units expectAll;
    for (int b = 0; b < 256; ++b)
    {
        std::uint32_t expect = 0;
        ASSERT_TRUE(out >> expect);
        EXPECT_EQ(ZStrAnsiTable[b], expect) << "byte " << b;
        char one[2] = {static_cast<char>(b), 0};
        std::uint16_t dest[2] = {0xAAAA, 0xAAAA};
        std::uint32_t count = ZStrAnsiToUtf16(dest, one, 1);
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(dest[0], expect) << "byte " << b;
        EXPECT_EQ(dest[1], 0xAAAA) << "no terminator when the count is filled";
        // Byte 0 would end the joined source string, so it is checked only on its own.
        if (b)
        {
            all += static_cast<char>(b);
            expectAll.push_back(static_cast<std::uint16_t>(expect));
        }
    }
    expectAll.push_back(0);
    Units dest(300, 0xAAAA);
    // 255 nonzero bytes and the terminator make 256, and the unit after them stays as it was.
    EXPECT_EQ(ZStrAnsiToUtf16(dest.data(), all.c_str(), 300), 256u) << "a shorter source counts its terminator";
    EXPECT_EQ(Units(dest.begin(), dest.begin() + 256), expectAll);
    EXPECT_EQ(dest[256], 0xAAAA);

    // Windows-1252 text on its way to UTF-8, through both converters.
    bool okChain = false;
    // Python replaces undefined bytes with U+FFFD, which is changed to U+FFFF here to match the
    // converter's mark.
    std::string chain = RunPython("import sys\nsys.stdout.write(bytes(range(0x80, 0x100)).decode('cp1252', "
                                  "'replace').replace('\\ufffd', '\\uffff').encode('utf-8').hex())\n",
                                  &okChain);
    ASSERT_TRUE(okChain);
    std::string high;
    for (int b = 0x80; b < 0x100; ++b)
        high += static_cast<char>(b);
    Units units(200);
    ZStrAnsiToUtf16(units.data(), high.c_str(), 200);
    // 128 bytes give 128 units. The cut removes the terminator and the unused rest, as sToUtf8
    // adds a terminator itself.
    units.resize(128);
    EXPECT_EQ(sHex(sToUtf8(units)), chain);
}

TEST(ZStrAnsiToUtf16, CountRules)
{
    std::uint16_t dest[4] = {7, 7, 7, 7};
    EXPECT_EQ(ZStrAnsiToUtf16(dest, "abc", 0), 0u);
    EXPECT_EQ(dest[0], 7);
    // The count is filled by the text, so no terminator follows and dest[3] keeps its 7.
    EXPECT_EQ(ZStrAnsiToUtf16(dest, "abcdef", 3), 3u);
    EXPECT_EQ(dest[2], 'c');
    EXPECT_EQ(dest[3], 7);
    // One character and its terminator are counted, although there was room for 4.
    EXPECT_EQ(ZStrAnsiToUtf16(dest, "\x80", 4), 2u);
    EXPECT_EQ(dest[0], 0x20AC);
    EXPECT_EQ(dest[1], 0);
    EXPECT_EQ(ZStrAnsiToUtf16(dest, "\x81", 4), 2u);
    EXPECT_EQ(dest[0], ZSTR_ANSI_UNDEFINED);
    SetLastError(0);
    EXPECT_EQ(ZStrAnsiToUtf16(nullptr, "a", 4), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ZStrUtf16ToUtf8, EncodesEveryUnitAndPairs)
{
    struct Case
    {
        Units units;
        const char* hex;
    };
    // The pair D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, encoded in four bytes. A
    // surrogate without its partner becomes U+FFFD, efbfbd, and the conversion still succeeds.
    const Case cases[] = {
        {{0x00E9}, "c3a9"},
        {{0x20AC}, "e282ac"},
        {{0xAC00}, "eab080"}, // Hangul: units of 0x8000 and above are real characters
        {{0x4E2D, 0x6587}, "e4b8ade69687"},
        {{0xFFFF}, "efbfbf"},
        {{0xD83D, 0xDE00}, "f09f9880"}, // a pair is one character
        {{0xD83D}, "efbfbd"},           // lone surrogates have no encoding
        {{0xDE00, 0x41}, "efbfbd41"},
        {{0xD83D, 0x41}, "efbfbd41"},
    };
    for (const Case& c : cases)
    {
        int result = -9;
        EXPECT_EQ(sHex(sToUtf8(c.units, &result)), c.hex);
        EXPECT_EQ(result, 0);
    }
}

TEST(ZStrUtf16ToUtf8, ResultCodesAndCounts)
{
    const std::uint16_t text[] = {'a', 0x20AC, 0xD83D, 0xDE00, 0};
    struct Case
    {
        std::uint32_t destSize, sourceCount;
        int result;
        std::uint32_t written, read;
    };
    // The text takes 1 + 3 + 4 bytes, 9 with the terminator, while the read count of 4 leaves the
    // terminator out. A positive result is the number of bytes that the next character needed and
    // did not get: with 5 bytes, 'a' and the euro sign use 4 and the pair needs four more.
    const Case cases[] = {
        {16, ZSTR_NO_LIMIT, 0, 9, 4},
        {8, ZSTR_NO_LIMIT, 1, 8, 4}, // no room for the terminator
        {3, ZSTR_NO_LIMIT, 3, 1, 1}, // the euro sign needs three bytes
        {5, ZSTR_NO_LIMIT, 4, 4, 2}, // the pair needs four
        {16, 2, -1, 4, 2},           // the source range ended first
        {16, 3, -1, 7, 3},           // a high surrogate cut by the range stands alone
        {16, 0, -1, 0, 0},
        {0, ZSTR_NO_LIMIT, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        char dest[16];
        std::memset(dest, '#', sizeof dest);
        std::uint32_t written = 99, read = 99;
        // A null destination is accepted when its size is 0.
        EXPECT_EQ(ZStrUtf16ToUtf8(c.destSize ? dest : nullptr, c.destSize, text, c.sourceCount, &written, &read),
                  c.result)
            << c.destSize << "/" << c.sourceCount;
        EXPECT_EQ(written, c.written) << c.destSize << "/" << c.sourceCount;
        EXPECT_EQ(read, c.read) << c.destSize << "/" << c.sourceCount;
        // A character that does not fit leaves no partial bytes behind.
        for (std::uint32_t i = c.written; i < sizeof dest; ++i)
            ASSERT_EQ(dest[i], '#');
    }
}

TEST(ZStrUtf8ToUtf16, ResultCodesAndCounts)
{
    const char text[] = "a\xE2\x82\xAC\xF0\x9F\x98\x80"; // a, euro, emoji
    struct Case
    {
        std::uint32_t destCount, sourceCount;
        int result;
        std::uint32_t written, read;
    };
    // A source cut inside a character gives minus that character's full length: -3 for the euro
    // sign, -4 for the emoji. The read count stops before the cut character, so a caller can
    // continue from there once more bytes arrive. A range that ends between characters gives -1. A
    // full destination gives 1, even when a pair needs two units.
    const Case cases[] = {
        {16, ZSTR_NO_LIMIT, 0, 5, 8},
        {4, ZSTR_NO_LIMIT, 1, 4, 8}, // no room for the terminator
        {3, ZSTR_NO_LIMIT, 1, 2, 4}, // one unit left for a pair
        {16, 3, -3, 1, 1},           // the euro sign cut by the range: two trailing bytes
        {16, 7, -4, 2, 4},
        {16, 4, -1, 2, 4},
        {16, 0, -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        std::uint16_t dest[16];
        std::fill(std::begin(dest), std::end(dest), 0xAAAA);
        std::uint32_t written = 99, read = 99;
        EXPECT_EQ(ZStrUtf8ToUtf16(dest, c.destCount, text, c.sourceCount, &written, &read), c.result)
            << c.destCount << "/" << c.sourceCount;
        EXPECT_EQ(written, c.written) << c.destCount << "/" << c.sourceCount;
        EXPECT_EQ(read, c.read) << c.destCount << "/" << c.sourceCount;
        for (std::uint32_t i = c.written; i < 16; ++i)
            ASSERT_EQ(dest[i], 0xAAAA);
    }
    std::uint16_t pair[3];
    // Both count pointers may be null.
    ASSERT_EQ(ZStrUtf8ToUtf16(pair, 3, "\xF0\x9F\x98\x80", ZSTR_NO_LIMIT, nullptr, nullptr), 0);
    EXPECT_EQ(pair[0], 0xD83D);
    EXPECT_EQ(pair[1], 0xDE00);
}

TEST(ZStrUtf8ToUtf16, RefusesMalformedTextAndTouchesNothing)
{
    // Covers a control character, 0x7F, a stray continuation byte, encodings longer than necessary
    // (C0 80, E0 9F), an encoded surrogate (ED A0 80), values above U+10FFFF (F4 90), lead bytes
    // that cannot occur, and characters cut off by the terminator or by an ordinary letter.
    const char* bad[] = {
        "\x07",         "\x80",         "ab\x7F",       "\xC0\x80",         "\xC1\xBF",
        "\xE0\x9F\x80", "\xED\xA0\x80", "\xF0\x8F\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
        "\xFF",         "\xC3",         "\xE2\x82",     "\xC3\x41",
    };
    for (const char* text : bad)
    {
        std::uint16_t dest[8] = {7, 7, 7, 7, 7, 7, 7, 7};
        std::uint32_t written = 99, read = 99;
        EXPECT_EQ(ZStrUtf8ToUtf16(dest, 8, text, ZSTR_NO_LIMIT, &written, &read), -1) << sHex(text);
        // "ab\x7F" starts with two good characters and still writes nothing, so the whole source
        // is checked before the first unit is stored.
        EXPECT_EQ(dest[0], 7);
        // A range that ends between characters also returns -1, but it sets the counts. Untouched
        // counts are what marks malformed text.
        EXPECT_EQ(written, 99u);
        EXPECT_EQ(read, 99u);
        EXPECT_FALSE(ZStrIsValidUtf8(text)) << sHex(text);
    }
    EXPECT_FALSE(ZStrIsValidUtf8(nullptr));
    // These sit at the edges of what is accepted: U+0080, U+D7FF, U+10FFFF and U+FFFF, with tab,
    // carriage return and line feed among the control characters.
    for (const char* good :
         {"", "plain text\t\r\n", "\xC2\x80", "\xED\x9F\xBF", "\xF4\x8F\xBF\xBF", "\xEF\xBF\xBF"})
        EXPECT_TRUE(ZStrIsValidUtf8(good)) << sHex(good);

    // Only the range is examined: bytes past a bounded source are never read or judged.
    const char buffer[4] = {'a', 'b', '\x07', '\x80'};
    std::uint16_t dest[4];
    std::uint32_t written = 0, read = 0;
    // The -1 here means that the range ended without a terminator, as the counts of 2 confirm; the
    // bytes after the range would have been refused.
    EXPECT_EQ(ZStrUtf8ToUtf16(dest, 4, buffer, 2, &written, &read), -1);
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(read, 2u);
}
