// The runtime helpers' results for the cases callers depend on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/crt.h"

// Fixes the exact results of the string, number, random, error-title and formatting helpers at
// their edges, such as signed bytes, the smallest int, empty strings and short buffers. The
// helpers write into buffers local to each test, so no test depends on another; the random test
// seeds the generator before it draws.
TEST(Crt, CaseInsensitiveCompare)
{
    EXPECT_EQ(_stricmp("abc", "ABD"), -1);
    EXPECT_EQ(_stricmp("Hello", "hello"), 0);
    EXPECT_EQ(_stricmp("b", "A"), 1);
    EXPECT_EQ(_stricmp("ab", "abc"), -1);
    EXPECT_EQ(_strnicmp("SAVE01", "save02", 5), 0);
    EXPECT_EQ(_strnicmp("SAVE01", "save02", 6), -1);
    EXPECT_EQ(_strnicmp("x", "y", 0), 0);
    // Bytes compare as signed values: 0xE9 sorts before 'a'.
    EXPECT_EQ(_stricmp("\xE9", "a"), -1);
}

TEST(Crt, NumberTexts)
{
    // The longest text here is 64 binary digits and a terminator.
    char b[72];
    EXPECT_STREQ(_itoa(-255, b, 16), "-FF");
    EXPECT_STREQ(_itoa(0, b, 10), "0");
    EXPECT_STREQ(_itoa(-2147483647 - 1, b, 10), "-2147483648");
    EXPECT_STREQ(_itoa(35, b, 36), "Z");
    EXPECT_STREQ(_ultoa(255, b, 2), "11111111");
    EXPECT_STREQ(_ultoa(0xFFFFFFFFul, b, 16), "FFFFFFFF");
    EXPECT_STREQ(_ui64toa(4294967296ull, b, 10), "4294967296");
    EXPECT_STREQ(_ui64toa(~0ull, b, 2), std::string(64, '1').c_str());
}

TEST(Crt, InPlaceStringChanges)
{
    char s[] = "abcde";
    EXPECT_STREQ(_strrev(s), "edcba");
    char empty[] = "";
    EXPECT_STREQ(_strrev(empty), "");
    // The marker in braces keeps its letter case in both directions: 0a stays lower case here
    // while the path after it is raised, and 0A stays upper case in _strlwr below.
    char marker[] = "\\{MacPath0a}\\save\\a.bin";
    EXPECT_STREQ(_strupr(marker), "\\{MacPath0a}\\SAVE\\A.BIN");
    char upper[] = "\\{MacPath0A}\\SAVE";
    EXPECT_STREQ(_strlwr(upper), "\\{MacPath0A}\\save");
    char plain[] = "MiXeD";
    EXPECT_STREQ(_strlwr(plain), "mixed");
    char buffer[] = "ABCdef";
    EXPECT_EQ(CharLowerBuff(buffer, 3), 3u);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_EQ(CharLowerBuff(nullptr, 3), 0u);
    EXPECT_EQ(CharLowerBuff(buffer, 0), 0u);
}

TEST(Crt, RandFollowsTheCommonRuntime)
{
    EmuSrand(1);
    EXPECT_EQ(EmuRand(), 41);
    EXPECT_EQ(EmuRand(), 18467);
    EXPECT_EQ(EmuRand(), 6334);
    // Seeding with the same value starts the sequence again from 41.
    EmuSrand(1);
    EXPECT_EQ(EmuRand(), 41);
}

TEST(Crt, ErrorTitles)
{
    char b[64];
    // The code has 5 in its upper and 3 in its lower 16 bits, shown as 5:3. The result is the
    // text's length without the terminator.
    EXPECT_EQ(FormatErrorTitle(0x1000, nullptr, 5 * 65536 + 3, 0, b), std::strlen("Error: 5:3"));
    EXPECT_STREQ(b, "Error: 5:3");
    FormatErrorTitle(0, nullptr, 87, 0, b);
    EXPECT_STREQ(b, "Application Error: 87");
}

TEST(Crt, BoundedFormatterTerminatesAndReportsTheFullLength)
{
    char b[4];
    auto format = [&](const char* f, ...)
    {
        va_list args;
        va_start(args, f);
        int n = _vsnprintf(b, sizeof b, f, args);
        va_end(args);
        return n;
    };
    EXPECT_EQ(format("%d", 123456), 6);
    EXPECT_STREQ(b, "123");
}
