// The bounded string calls, the tokenizer and the two hashes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/strings.h"
#include "platform/win32/kernel_object.h"
#include "support/python_oracle.h"


// Checks the bounded string calls, the tokenizer and both hashes, mostly through tables whose rows
// give the input, the buffer size and the expected text and result. Buffers are filled with '#'
// first, so that a write beyond the stated size shows up. Tests of the last error set it to 0
// before the call, because success leaves it unchanged. The path hash is compared with fixed
// values and also with a second implementation run in Python.
TEST(ZStrCopy, CopiesAtMostSizeMinusOneAndTerminates)
{
    struct Case
    {
        const char* source;
        std::uint32_t size;
        const char* expect;
        // The number of characters copied, without the terminator: "abcdef" into size 4 leaves
        // "abc" and gives 3.
        std::uint32_t result;
    };
    const Case cases[] = {
        {"abcdef", 4, "abc", 3},     {"abcdef", 1, "", 0}, {"abcdef", 7, "abcdef", 6},
        {"abcdef", 40, "abcdef", 6}, {"", 4, "", 0},
    };
    for (const Case& c : cases)
    {
        char dest[64];
        std::memset(dest, '#', sizeof dest);
        EXPECT_EQ(ZStrCopy(dest, c.source, c.size), c.result) << c.source << " size " << c.size;
        EXPECT_STREQ(dest, c.expect);
        // Begins at the stated size, so bytes between the terminator and the size are not judged.
        for (std::uint32_t i = c.size; i < sizeof dest; ++i)
            ASSERT_EQ(dest[i], '#') << "written past size " << c.size;
    }
    char untouched[4] = {'x', 'y', 'z', 'w'};
    // Size 0 leaves no room even for a terminator, so nothing at all is written.
    EXPECT_EQ(ZStrCopy(untouched, "abc", 0), 0u);
    EXPECT_EQ(std::memcmp(untouched, "xyzw", 4), 0);
}

TEST(ZStrAppend, StaysInsideTheWholeBuffer)
{
    struct Case
    {
        const char* start;
        const char* source;
        // The size of the whole buffer, not of the space left. With "ab" in a buffer of 4, one
        // place goes to the terminator and only 'x' fits.
        std::uint32_t size;
        const char* expect;
        std::uint32_t result;
    };
    const Case cases[] = {
        {"ab", "xyz", 4, "abx", 3},    {"ab", "xyz", 6, "abxyz", 5},
        {"ab", "xyz", 40, "abxyz", 5}, {"ab", "xyz", ZSTR_NO_LIMIT, "abxyz", 5},
        {"abcdef", "z", 4, "abc", 3}, // a destination longer than the buffer is cut first
        {"abc", "z", 4, "abc", 3},     {"", "", 4, "", 0},
    };
    for (const Case& c : cases)
    {
        char dest[64];
        std::memset(dest, '#', sizeof dest);
        std::strcpy(dest, c.start);
        EXPECT_EQ(ZStrAppend(dest, c.source, c.size), c.result)
            << c.start << "+" << c.source << " size " << c.size;
        EXPECT_STREQ(dest, c.expect);
        // Sizes beyond the local buffer, such as ZSTR_NO_LIMIT, leave no bytes after them to
        // check.
        if (c.size < sizeof dest)
        {
            // The start text can be longer than the size. "abcdef" with size 4 has already filled
            // bytes 0 to 6, so the scan begins at 7.
            for (std::size_t i = std::max<std::size_t>(c.size, std::strlen(c.start) + 1); i < sizeof dest; ++i)
                ASSERT_EQ(dest[i], '#');
        }
    }
    char dest[4] = "ab";
    EXPECT_EQ(ZStrAppend(dest, "x", 0), 0u);
    EXPECT_STREQ(dest, "ab");
}

TEST(ZStrPrintf, ResultIsTheLengthInTheBuffer)
{
    char dest[16];
    std::memset(dest, '#', sizeof dest);
    // The result is 4, the length that was stored. The standard snprintf would return 10, the
    // length it wanted to write.
    EXPECT_EQ(ZStrPrintf(dest, 5, "%s", "0123456789"), 4u);
    EXPECT_STREQ(dest, "0123");
    EXPECT_EQ(dest[5], '#');
    EXPECT_EQ(ZStrPrintf(dest, sizeof dest, "%d-%s", 42, "x"), 4u);
    EXPECT_STREQ(dest, "42-x");
    EXPECT_EQ(ZStrPrintf(dest, 5, "%s", "abcd"), 4u); // exactly fits
    std::memset(dest, '#', sizeof dest);
    EXPECT_EQ(ZStrPrintf(dest, 0, "%s", "abc"), 0u);
    EXPECT_EQ(dest[0], '#');

    // Callers chain writes by the result.
    char line[10];
    // The first call gives 6 and leaves 4 bytes; the second stores "ghi" with its terminator and
    // gives 3, so the sum is 9. If the result were the untruncated length, the sum would be 12,
    // past the end of the line buffer.
    std::uint32_t at = ZStrPrintf(line, sizeof line, "%s", "abcdef");
    at += ZStrPrintf(line + at, sizeof line - at, "%s", "ghijkl");
    EXPECT_EQ(at, 9u);
    EXPECT_STREQ(line, "abcdefghi");
}

TEST(ZStr, NullPointersSetInvalidParameter)
{
    char buffer[8] = "abc";
    // Two null pointers compare as equal and a single null as different, yet both cases set the
    // error.
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"copy dest", [&] { return ZStrCopy(nullptr, "a", 4) == 0; }},
        {"copy source", [&] { return ZStrCopy(buffer, nullptr, 4) == 0; }},
        {"append", [&] { return ZStrAppend(buffer, nullptr, 8) == 0; }},
        {"len", [&] { return ZStrLen(nullptr) == 0; }},
        {"dup", [&] { return ZStrDup(nullptr) == nullptr; }},
        {"chr", [&] { return ZStrChr(nullptr, 'a') == nullptr; }},
        {"chrr", [&] { return ZStrChrR(nullptr, 'a') == nullptr; }},
        {"cmpn both", [&] { return ZStrCmpN(nullptr, nullptr, 3) == 0; }},
        {"cmpn one", [&] { return ZStrCmpN("a", nullptr, 3) != 0; }},
        {"cmpni one", [&] { return ZStrCmpNI(nullptr, "a", 3) != 0; }},
        {"printf", [&] { return ZStrPrintf(buffer, 8, nullptr) == 0; }},
        {"hash", [&] { return ZStrHash(nullptr, 0, 0) == 0; }},
    };
    for (const auto& [name, call] : calls)
    {
        SetLastError(0);
        EXPECT_TRUE(call()) << name;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << name;
    }
    SetLastError(0);
    ZStrCopy(buffer, "ok", 8);
    EXPECT_EQ(GetLastError(), 0u) << "success leaves the last error alone";
}

TEST(ZStr, SearchCompareDupAndCase)
{
    const char* text = "a/b/c";
    EXPECT_EQ(ZStrChr(text, '/'), text + 1);
    EXPECT_EQ(ZStrChrR(text, '/'), text + 3);
    EXPECT_EQ(ZStrChr(text, 'x'), nullptr);
    // Unlike strchr, a search for character 0 finds nothing instead of the terminator.
    EXPECT_EQ(ZStrChr(text, 0), nullptr);
    EXPECT_EQ(ZStrChrR(text, 0), nullptr);

    // The texts differ only in the fourth character, which a limit of 3 leaves out.
    EXPECT_EQ(ZStrCmpN("abcX", "abcY", 3), 0);
    EXPECT_LT(ZStrCmpN("abcX", "abcY", 4), 0);
    EXPECT_EQ(ZStrCmpNI("DATA\\Save", "data\\sAVE", 0xFFFFFFFF), 0);
    EXPECT_EQ(ZStrCmpNI("abd", "ABC", 10), 1);
    // When one text is the beginning of the other, the shorter one sorts first.
    EXPECT_EQ(ZStrCmpNI("ab", "ABC", 10), -1);

    char* copy = ZStrDup("copy me");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "copy me");
    // The copy belongs to the caller, who releases it through ZMemFree.
    ZMemFree(copy, "", 0, 0);

    char word[] = "MiXed";
    EXPECT_STREQ(ZStrUpper(word), "MIXED");
    EXPECT_STREQ(ZStrLower(word), "mixed");
}

namespace
{
struct Token
{
    std::string text;
    int quoted;
};

// Calls the tokenizer until the text is used up and collects each token with its quote flag. The
// size must not exceed the 32 bytes of the local buffer.
std::vector<Token> sTokens(const char* text, const char* separators, std::uint32_t size = 32)
{
    std::vector<Token> tokens;
    const char* p = text;
    // The guard ends the loop after 32 tokens, so a tokenizer that stops advancing fails the
    // comparison and does not hang the test.
    for (int guard = 0; *p && guard < 32; ++guard)
    {
        char buffer[32];
        // Starts at a value that matches no expected row, so a call that leaves the flag unset is
        // noticed.
        int quoted = -1;
        ZStrTokenize(&p, buffer, size, separators, &quoted);
        tokens.push_back({buffer, quoted});
    }
    return tokens;
}

// Puts a token list into one string, such as [a b]1[c]0, so that a table row can state the whole
// result.
std::string sJoin(const std::vector<Token>& tokens)
{
    std::ostringstream out;
    for (const Token& t : tokens)
        out << "[" << t.text << "]" << t.quoted;
    return out.str();
}
} // namespace

TEST(ZStrTokenize, SplitsWithAndWithoutQuotes)
{
    struct Case
    {
        const char* text;
        const char* separators;
        std::uint32_t size;
        const char* expect;
    };
    // Separators before a token are skipped, but only one is taken after it. In "  one   two  "
    // one trailing space is therefore left over, and the next call returns the empty token at the
    // end.
    const Case cases[] = {
        {"one two", " \"", 32, "[one]0[two]0"},
        {"  one   two  ", " ", 32, "[one]0[two]0[]0"},
        {"\"a b\" c", " \"", 32, "[a b]1[c]0"},
        {"x \"a b\"", " \"", 32, "[x]0[a b]1"},
        {"ab\"cd ef\" g", " \"", 32, "[ab]0[cd ef]1[g]0"}, // a quote after characters starts the next token
        {"\"unterminated text", " \"", 32, "[unterminated text]1"},
        {"\"a b\" c", " ", 32, "[\"a]0[b\"]0[c]0"}, // no quote among separators: quotes are text
        {"abcdefgh ij", " ", 4, "[abc]0[ij]0"},     // a long token is cut and its rest skipped
        {"a,b;c", ",;", 32, "[a]0[b]0[c]0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sJoin(sTokens(c.text, c.separators, c.size)), c.expect) << c.text;
}

TEST(ZStrTokenize, ArgumentsAndPointer)
{
    const char* text = "first second";
    const char* p = text;
    ZStrTokenize(&p, nullptr, 0, " ", nullptr); // no buffer: the token is skipped
    // The separator after the skipped token is consumed as well.
    EXPECT_STREQ(p, "second");

    char buffer[8];
    SetLastError(0);
    // A null buffer is accepted only with size 0. The refused calls leave the pointer where it
    // was, so the last call still finds "second".
    ZStrTokenize(&p, nullptr, 8, " ", nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_STREQ(p, "second");
    ZStrTokenize(&p, buffer, sizeof buffer, nullptr, nullptr);
    EXPECT_STREQ(p, "second");
    ZStrTokenize(nullptr, buffer, sizeof buffer, " ", nullptr);

    ZStrTokenize(&p, buffer, sizeof buffer, " ", nullptr);
    EXPECT_STREQ(buffer, "second");
    EXPECT_EQ(*p, 0) << "the pointer stays on the terminator";
}

TEST(ZStrHash, FoldsCaseAndSlashesUnlessExact)
{
    EXPECT_EQ(ZStrHash("data/global/x.txt", 0, 0), ZStrHash("DATA\\GLOBAL\\X.TXT", 0, 0));
    EXPECT_NE(ZStrHash("data/global", ZSTR_HASH_EXACT, 0), ZStrHash("DATA\\GLOBAL", ZSTR_HASH_EXACT, 0));
    EXPECT_NE(ZStrHash("abc", 0, 0), ZStrHash("abc", 0, 12345));
    EXPECT_EQ(ZStrHash("abc", 0, 0), ZStrHash("abc", 0, 0));
    EXPECT_NE(ZStrHash("", 0, 0), 0u);
}

TEST(ZStrHash, KnownValues)
{
    // Fixed values (from a separate Python rendering of both hashes), so that a change of a
    // constant shows even where every caller hashes with the same function.
    struct Case
    {
        const char* text;
        std::uint32_t flags, seed, hash;
    };
    const Case cases[] = {
        {"", 0, 0, 0x7FED7FEDu},
        {"abc", 0, 0, 0xA2B78C8Eu},
        {"abc", ZSTR_HASH_EXACT, 0, 0x96966582u},
        {"abc", 0, 12345, 0x2CE6A402u},
        {"data/global/x.txt", 0, 0, 0x2FFF79EDu},
        {"data/global/x.txt", ZSTR_HASH_EXACT, 0, 0x4E06B1C3u},
        {"", 0, 12345, 12345u},
        {"save 10 @P", 0, 0, 0x4E43DD65u}, // nibbles 0 and F reach both ends of the table
        {"\xff\x80\x0f", ZSTR_HASH_EXACT, 0, 0x7072BD73u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZStrHash(c.text, c.flags, c.seed), c.hash) << c.text << " " << c.flags << " " << c.seed;
    EXPECT_EQ(ZStrHashPath(""), 0xBD49D10Du);
    EXPECT_EQ(ZStrHashPath("a"), 0xA1614B4Du);
    EXPECT_EQ(ZStrHashPath("Data/Save/Hero.sav"), 0x60D78A30u);
    EXPECT_EQ(ZStrHashPath(std::string(1500, 'x').c_str()), 0xA1665F91u) << "folded up to the limit";
}

TEST(ZStrHashPath, FoldsAndStopsAfterTheLimit)
{
    EXPECT_EQ(ZStrHashPath("Data/Save/Hero.sav"), ZStrHashPath("DATA\\SAVE\\HERO.SAV"));
    EXPECT_NE(ZStrHashPath("data\\save"), ZStrHashPath("data\\savf"));
    // Both strings agree up to the limit and differ only beyond it, so their hashes are equal.
    std::string a(ZSTR_HASH_PATH_MAX, 'q'), b = a;
    a += "tail one";
    b += "other";
    EXPECT_EQ(ZStrHashPath(a.c_str()), ZStrHashPath(b.c_str()));
    // One character less, so that the added one is the last that still counts and has to change
    // the hash.
    std::string shorter(ZSTR_HASH_PATH_MAX - 1, 'q');
    EXPECT_NE(ZStrHashPath((shorter + "x").c_str()), ZStrHashPath((shorter + "y").c_str()));
}

// The lookup2 hash written again in Python, over lengths that reach every tail case and the block loop.
TEST(ZStrHashPath, AgreesWithAnIndependentLookup2)
{
    std::vector<std::string> texts;
    // Lengths 0 to 40 reach every remainder of the 12-byte block and up to three full blocks.
    for (int length = 0; length <= 40; ++length)
    {
        std::string t;
        // Gives characters from 33 to 122. As 37 shares no factor with 90, no character repeats
        // within one text, so swapped bytes change the input.
        for (int i = 0; i < length; ++i)
            t += static_cast<char>(33 + (i * 37 + length) % 90); // printable, without quotes that matter
        texts.push_back(t);
    }
    texts.push_back("data\\global\\excel\\weapons.txt");
    // Bytes above 0x7F must be added as 128 to 255. If they were widened from a signed char, the
    // sums would differ.
    texts.push_back(std::string("\xE9\xFF\x80 high bytes"));

    // Python integers have no fixed width, so M cuts each step to 32 bits. The last three tail
    // bytes are shifted up by 8 because the lowest byte of c already takes the length. fold turns
    // a-z into A-Z and '/' into '\\' before hashing, as the tested function does.
    std::string script = R"PY(
M = 0xFFFFFFFF
def mix(a, b, c):
    a = (a - b - c) & M; a ^= c >> 13
    b = (b - c - a) & M; b ^= (a << 8) & M
    c = (c - a - b) & M; c ^= b >> 13
    a = (a - b - c) & M; a ^= c >> 12
    b = (b - c - a) & M; b ^= (a << 16) & M
    c = (c - a - b) & M; c ^= b >> 5
    a = (a - b - c) & M; a ^= c >> 3
    b = (b - c - a) & M; b ^= (a << 10) & M
    c = (c - a - b) & M; c ^= b >> 15
    return a, b, c
def lookup2(k):
    a = b = 0x9E3779B9; c = 0
    n = len(k); i = 0
    while n - i >= 12:
        a = (a + int.from_bytes(k[i:i+4], 'little')) & M
        b = (b + int.from_bytes(k[i+4:i+8], 'little')) & M
        c = (c + int.from_bytes(k[i+8:i+12], 'little')) & M
        a, b, c = mix(a, b, c); i += 12
    c = (c + n) & M
    rest = k[i:]
    a = (a + int.from_bytes(rest[0:4].ljust(4, b'\0'), 'little')) & M
    b = (b + int.from_bytes(rest[4:8].ljust(4, b'\0'), 'little')) & M
    c = (c + (int.from_bytes(rest[8:11].ljust(3, b'\0'), 'little') << 8)) & M
    return mix(a, b, c)[2]
def fold(k):
    return bytes((x - 32) if 97 <= x <= 122 else (92 if x == 47 else x) for x in k)
)PY";
    script += "texts = [\n";
    for (const std::string& t : texts)
    {
        // Passing the texts as hex avoids any escaping of quotes, backslashes and high bytes in
        // the script.
        script += "bytes.fromhex('";
        // The unsigned type keeps the output at two digits; a negative char would be widened and
        // print as ffffffe9 for 0xE9.
        for (unsigned char c : t)
        {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", c);
            script += hex;
        }
        script += "'),\n";
    }
    script += "]\nfor t in texts:\n    print(lookup2(fold(t)))\n";

    bool ok = false;
    std::istringstream out(RunPython(script, &ok));
    ASSERT_TRUE(ok) << "python3 failed";
    for (const std::string& t : texts)
    {
        std::uint64_t expect = 0;
        // The script prints one decimal number per text, in the order of the list.
        ASSERT_TRUE(out >> expect);
        EXPECT_EQ(ZStrHashPath(t.c_str()), expect) << "length " << t.size();
    }
}
