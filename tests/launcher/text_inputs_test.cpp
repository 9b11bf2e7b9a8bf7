// What the credits screen reads from outside: the credits file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/launcher/credits_text.h"

TEST(Credits, TheThreeEncodingsRollTheSameLines)
{
    const std::string text = "Morvex II\r\n\nThe shell\nEngineer\tOne\n";
    std::vector<std::uint8_t> le{0xFF, 0xFE}, be{0xFE, 0xFF}, plain(text.begin(), text.end());
    for (char c : text)
    {
        le.push_back(std::uint8_t(c)), le.push_back(0);
        be.push_back(0), be.push_back(std::uint8_t(c));
    }
    const std::vector<CreditsLine> expected = {u"Morvex II", u"", u"The shell", u"Engineer\tOne"};
    EXPECT_EQ(DecodeCreditsText(le.data(), le.size()), expected);
    EXPECT_EQ(DecodeCreditsText(be.data(), be.size()), expected);
    EXPECT_EQ(DecodeCreditsText(plain.data(), plain.size()), expected);
    const std::uint8_t tiny[] = {'a', 'b'};
    EXPECT_TRUE(DecodeCreditsText(tiny, sizeof tiny).empty());
    const std::uint8_t odd[] = {0xFF, 0xFE, 'a', 0, 'b'};
    EXPECT_EQ(DecodeCreditsText(odd, sizeof odd), (std::vector<CreditsLine>{u"a"}))
        << "a half character is dropped";
    const std::string longLine(5000, 'x');
    const auto cut = DecodeCreditsText(reinterpret_cast<const std::uint8_t*>(longLine.data()), longLine.size());
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].size(), CREDITS_LINE_MAX);
}
