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

namespace
{
// The columns as rows of "left|centre|right" after the lead lines, up to "The End".
std::vector<std::string> sRows(const CreditsColumns& c)
{
    auto text = [](const std::vector<CreditsCell>& column, std::size_t i)
    {
        std::string out;
        if (i < column.size())
            for (char16_t ch : column[i].text)
                out.push_back(static_cast<char>(ch));
        if (i < column.size() && column[i].colour)
            out += "#" + std::to_string(column[i].colour);
        return out;
    };
    std::vector<std::string> rows;
    for (std::size_t i = CREDITS_LEAD_LINES; i < c.left.size() || i < c.centre.size(); ++i)
        rows.push_back(text(c.left, i) + "|" + text(c.centre, i) + "|" + text(c.right, i));
    return rows;
}
} // namespace

TEST(Credits, HeadingsCentreOneLineEntriesAndTwoLineEntriesSplitAndTheColumnsLevel)
{
    const CreditsColumns c =
        FillCreditsColumns({u"*Shell", u"Start", u"Stop", u"Menus", u"Screens", u"*Tools", u"Packer"});
    // Every column has its 50 lead lines; the sides are levelled with the centre after each
    // heading and run, and the centre ends with 50 more and "The End".
    const std::vector<std::string> expected = {
        "|Shell#1|",   "||",             // the heading, then the levelling line
        "Start||Stop", "Menus||Screens", // two two-line entries beside their centre gaps
        "||",          "|Tools#1|",
        "||", // levelled, the heading, its line
        "|Packer|",    "||",
        "||"}; // a one-line entry and its gap, levelled
    const std::vector<std::string> rows = sRows(c);
    ASSERT_GE(rows.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + expected.size()), expected);
    EXPECT_EQ(c.left.size(), c.right.size());
    EXPECT_EQ(c.centre.size(), c.left.size() + CREDITS_LEAD_LINES + 1);
    EXPECT_EQ(c.endMark, static_cast<int>(c.centre.size()) - 1);
    EXPECT_EQ(c.centre.back().text, u"The End");
}

TEST(Credits, AnEntryStartingWithADigitIsTheLastAndNothingRollsOnlyTheEnd)
{
    const CreditsColumns c = FillCreditsColumns({u"Alpha", u"*Next", u"2026 us", u"Beta", u"*Never"});
    std::size_t texts = 0;
    for (const auto* column : {&c.left, &c.centre, &c.right})
        for (const CreditsCell& cell : *column)
            texts += !cell.text.empty();
    // "Alpha", the heading, the entry of "2026 us" with its second line, and "The End".
    EXPECT_EQ(texts, 5u);
    EXPECT_EQ(c.left.back().text, u"");
    const CreditsColumns none = FillCreditsColumns({});
    EXPECT_EQ(none.endMark, 2 * CREDITS_LEAD_LINES);
    EXPECT_EQ(none.centre[none.endMark].text, u"The End");
}
