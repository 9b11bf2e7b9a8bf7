// The text block's two modes, the timed text and its server message, and the topic table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameui/gameui_fixture.h"
#include "gameui/text_block.h"
#include "lang/string_table.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
std::u16string sText(const UChar* t) { return std::u16string(reinterpret_cast<const char16_t*>(t)); }
const UChar* sU(const char16_t* s) { return reinterpret_cast<const UChar*>(s); }
} // namespace

class ScrollingText : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        ASSERT_TRUE(VrWinArchiveOpenGameData());
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
        ASSERT_EQ(VrWinFontInit(), 1);
    }
    void TearDown() override
    {
        TextFreeTimed();
        VrWinFontUnloadAll();
        StringTableUnload();
        VrWinArchiveCloseGameData();
        GameUiTest::TearDown();
    }
};

TEST_F(ScrollingText, BlocksOfBothModes)
{
    struct Case
    {
        const char16_t* text;
        std::uint16_t speed;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"12\nfirst line\nsecond", 12, {u"first line", u"second"}},
        {u"\nonly", 0, {u"only"}},
        {u"x\u00E9\nline", 8, {u"line"}},
        {u"7", 7, {}},
        {u"", 0, {}},
        {u"3\n\n\nafter blanks", 3, {u"", u"", u"after blanks"}},
    };
    for (const Case& c : cases)
    {
        auto b = TextBuildBlock(sU(c.text), 2);
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)).size());
        EXPECT_EQ(b->speedValue, c.speed);
        EXPECT_EQ(b->speed, c.speed);
        ASSERT_EQ(b->lines.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(sText(b->lines[i].data()), c.lines[i]);
        EXPECT_EQ(b->height, c.lines.size() * 15 + 6);
        EXPECT_EQ(b->state, 0u);
    }
    // A run of more than 100 characters is cut into lines of 100.
    std::u16string longLine = u"1\n" + std::u16string(250, u'a');
    auto cut = TextBuildBlock(sU(longLine.c_str()), 2);
    ASSERT_EQ(cut->lines.size(), 3u);
    EXPECT_EQ(sText(cut->lines[0].data()).size(), TEXT_BLOCK_LINE_MAX);
    EXPECT_EQ(sText(cut->lines[2].data()).size(), 50u);
    // Mode 3 wraps at 180 pixels.
    VrWinFontSetCurrent(FONT_INGAME_CHAT);
    auto wrapped = TextBuildBlock(sU(u"words that go on and on well past the width of one short line"), 3);
    EXPECT_GT(wrapped->lines.size(), 1u);
    for (const auto& l : wrapped->lines)
        EXPECT_LE(VrWinFontGetTextWidth(l.data()), TEXT_BLOCK_WRAP);
    EXPECT_LE(TextBuildBlock(nullptr, 3)->lines.size(), 1u) << "no text: at most an empty line";
}

TEST_F(ScrollingText, TopicTable)
{
    EXPECT_EQ(TextTopicRowCount(), 527);
    struct Case
    {
        std::uint16_t id, topic;
    } cases[] = {{64, 3714},   {80, 3714},     {81, 3715},    {163, 3716},    {164, 3716}, {165, 3716},
                 {184, 3719},  {185, 3724},    {396, 3724},   {397, 926},     {636, 3724}, {685, 938},
                 {20000, 938}, {20002, 22641}, {20138, 3724}, {20180, 22641}, {0, 3724},   {65535, 3724}};
    for (const Case& c : cases)
        EXPECT_EQ(TextGetTopicString(c.id), c.topic) << c.id;
}

class TimedText : public ScrollingText
{
};

TEST_F(TimedText, TwentyCharactersLastNineSeconds)
{
    // Server message 0x27 of an object, sub-kind 3: string 3724 has 20 characters.
    std::uint8_t m[40] = {0x27, 2};
    m[8] = 3;
    m[10] = 3724 & 0xFF, m[11] = 3724 >> 8;
    TextOnNpcTextMessage(m, 11);
    EXPECT_FALSE(TextIsTimedOpen()) << "too short for its fields";
    const std::uint32_t start = GetTickCount();
    TextOnNpcTextMessage(m, sizeof m);
    ASSERT_TRUE(TextIsTimedOpen());
    EXPECT_EQ(TextTimedEndTick() - start, 9000u);
    ASSERT_NE(TextTimedBlock(), nullptr);
    EXPECT_EQ(TextTimedBlock()->state, 1u);
    ClockAdvance(8999);
    TextDrawTimed();
    EXPECT_TRUE(TextIsTimedOpen());
    ClockAdvance(1);
    TextDrawTimed();
    EXPECT_FALSE(TextIsTimedOpen());
    EXPECT_EQ(TextTimedBlock(), nullptr);
    // Other kinds and sub-kinds show no timed text.
    m[8] = 2;
    TextOnNpcTextMessage(m, sizeof m);
    m[1] = 1, m[8] = 3;
    TextOnNpcTextMessage(m, sizeof m);
    EXPECT_FALSE(TextIsTimedOpen());
}
