// Colour codes and the upper case of labels, on texts of any length and any capacity.
#include <gtest/gtest.h>

#include <vector>

#include "gameui/text/color_codes.h"

namespace
{
std::vector<UChar> sText(const char* ascii, std::size_t capacity)
{
    std::vector<UChar> t(capacity, 0xAAAA);
    std::size_t i = 0;
    for (; ascii[i] && i + 1 < capacity; ++i)
        t[i] = static_cast<UChar>(static_cast<unsigned char>(ascii[i]));
    t[i] = 0;
    return t;
}
std::string sAscii(const UChar* t)
{
    std::string s;
    for (; *t; ++t)
        s += *t == 0xFF ? '~' : static_cast<char>(*t);
    return s;
}

TEST(ColorCode, ColorizeAddsItsPrefixOnlyWhereItFits)
{
    struct Case
    {
        const char* text;
        std::size_t capacity;
        int colour;
        const char* expected;
    };
    const Case cases[] = {
        {"Gold", 8, 4, "~c4Gold"}, // exactly room for the prefix and the terminator
        {"Gold", 7, 4, "Gold"},    // one short: left as it is
        {"", 10, 3, ""},
        {"Sword", 64, 12, "~c<Sword"},
    };
    for (const Case& c : cases)
    {
        std::vector<UChar> t = sText(c.text, c.capacity);
        ColorizeText(t.data(), t.size(), c.colour);
        EXPECT_EQ(sAscii(t.data()), c.expected) << c.text << " " << c.capacity;
    }
    std::vector<UChar> big(1100, 'x');
    big[1021] = 0;
    ColorizeText(big.data(), big.size(), 1); // 1021 + 3 passes 1023 characters
    EXPECT_EQ(big[0], 'x');
    big[1021] = 'x';
    big[1020] = 0;
    ColorizeText(big.data(), big.size(), 1);
    EXPECT_EQ(big[0], 0xFF);
    EXPECT_EQ(big[1023], 0);
}

TEST(ColorCode, StripRemovesEveryCodeAndKeepsAFinalEscape)
{
    struct Case
    {
        std::vector<UChar> in;
        const char* expected;
    };
    const Case cases[] = {
        {{0xFF, 'c', '3', 'a', 0xFF, 'c', '1', 'b', 0}, "ab"},
        {{'a', 0xFF, 'c', 0}, "a~c"}, // an escape cut by the end stays
        {{0xFF, '3', 'a', 0}, "~3a"}, // not an escape
        {{0xFF, 'c', 0xFF, 'c', '2', 'x', 0}, "c2x"},
        {{0}, ""},
    };
    for (const Case& c : cases)
    {
        std::vector<UChar> t = c.in;
        EXPECT_EQ(sAscii(StripColorCodes(t.data())), c.expected);
    }
    // A long text from a host is walked to its end.
    std::vector<UChar> longText;
    for (int i = 0; i < 1000; ++i)
        longText.insert(longText.end(), {0xFF, 'c', '2', 'k'});
    longText.push_back(0);
    StripColorCodes(longText.data());
    EXPECT_EQ(sAscii(longText.data()), std::string(1000, 'k'));
}

TEST(ColorCode, UpperCaseFollowsWindows1252)
{
    std::vector<UChar> t = {'a', 'z', 'A', 154, 156, 224, 247, 254, 255, 0x3B1, 0};
    UnicodeToUpper1252(t.data());
    EXPECT_EQ(t, (std::vector<UChar>{'A', 'Z', 'A', 138, 140, 192, 247, 222, 159, 0x3B1, 0}));
}
} // namespace
