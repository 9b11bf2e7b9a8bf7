// Text input events to the handler, and the script conversions against known strings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/text_input.h"

namespace
{
struct Delivered
{
    std::u16string text;
    bool fixed;
    TextInputSelection selection;
};
std::vector<Delivered> sDelivered;

SDL_Event sEditing(const char* utf8, int start, int length)
{
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::strncpy(e.edit.text, utf8, sizeof e.edit.text - 1);
    e.edit.start = start;
    e.edit.length = length;
    return e;
}
} // namespace

TEST(TextInput, ComposedTextThenFixedTextReachTheHandlerInOrder)
{
    sDelivered.clear();
    SetTextInputHandler(
        [](const char16_t* text, bool fixed, TextInputSelection selection) {
        sDelivered.push_back({text, fixed, selection});
    });
    SDL_Event input{};
    input.type = SDL_TEXTINPUT;
    std::strcpy(input.text.text, "\xe6\x97\xa5\xe6\x9c\xac"); // 日本
    EXPECT_TRUE(TextInputHandleEvent(&input));
    EXPECT_TRUE(sDelivered.empty()) << "nothing is delivered while no text line is edited";

    BeginTextInput();
    BeginTextInput(); // a second begin makes no second document
    const SDL_Event editing = sEditing("\xe3\x81\xab\xe3\x81\xbb", 1, 1); // にほ, the second selected
    EXPECT_TRUE(TextInputHandleEvent(&editing));
    EXPECT_TRUE(TextInputHandleEvent(&input));
    EndTextInput();
    EXPECT_FALSE(TextInputActive());
    ASSERT_EQ(sDelivered.size(), 2u);
    EXPECT_EQ(sDelivered[0].text, u"にほ");
    EXPECT_FALSE(sDelivered[0].fixed);
    EXPECT_EQ(sDelivered[0].selection.start, 1);
    EXPECT_EQ(sDelivered[0].selection.end, 2);
    EXPECT_EQ(sDelivered[1].text, u"日本");
    EXPECT_TRUE(sDelivered[1].fixed);
    SetTextInputHandler(nullptr);
}

TEST(TextInput, ScriptsConvertBothWaysAgainstKnownStrings)
{
    struct Case
    {
        int script;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {0, "caf\x8e", u"café"},
        {1, "\x93\xfa\x96\x7b\x8c\xea", u"日本語"},
        {3, "\xc7\xd1\xb1\xb9\xbe\xee", u"한국어"},
        {1, "A\x82\xa0", u"Aあ"},
        {0, "", u""},
    };
    for (const Case& c : cases)
    {
        char16_t out[32];
        EXPECT_EQ(ConvertTextToUnicode(c.bytes.data(), out, c.bytes.size(), sizeof out, c.script), c.text.size());
        EXPECT_EQ(std::u16string(out), c.text) << c.script;
        char back[32];
        ConvertInputTextToUnicode(c.text.data(), back, c.text.size(), sizeof back, c.script);
        EXPECT_EQ(std::string(back), c.bytes) << c.script;
        EXPECT_EQ(CountScriptCharacters(c.bytes.data(), c.bytes.size(), c.script), c.text.size()) << c.script;
    }
}

TEST(TextInput, OutputsNeverPassTheirSizeAndBadBytesAreReplaced)
{
    char16_t out[4] = {1, 1, 1, 0x7777};
    // Room for two characters and the zero in six bytes; the fourth unit is never touched.
    EXPECT_EQ(ConvertTextToUnicode("\x93\xfa\x96\x7b\x8c\xea", out, 6, 6, 1), 2u);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0x7777);
    char16_t bad[8];
    EXPECT_EQ(ConvertTextToUnicode("a\x81", bad, 2, sizeof bad, 1), 2u); // a lead byte with nothing after
    EXPECT_EQ(bad[0], u'a');
    EXPECT_EQ(bad[1], 0xFFFD);
    char narrow[4] = {1, 1, 1, 0x55};
    // A two-byte character is not cut in half to fit.
    EXPECT_EQ(ConvertInputTextToUnicode(u"日本語", narrow, 3, 3, 1), 2u);
    EXPECT_EQ(narrow[2], '\0');
    EXPECT_EQ(narrow[3], 0x55);
    EXPECT_EQ(ConvertInputTextToUnicode(u"日", narrow, 1, sizeof narrow, 0), 1u); // not in Mac OS Roman
    EXPECT_STREQ(narrow, "?");
}

TEST(TextInput, TheBackgroundKeepsTheDocumentButTakesNoTextAndTheCandidatesKeepTheirPlace)
{
    sDelivered.clear();
    SetTextInputHandler(
        [](const char16_t* text, bool fixed, TextInputSelection selection) {
        sDelivered.push_back({text, fixed, selection});
    });
    SetTextInputRect(40, 300, 200, 16);
    SetTextInputRect(0, 0, 0, 0); // an empty line is no place for the candidates
    EXPECT_EQ(TextInputRect().x, 40);
    EXPECT_EQ(TextInputRect().w, 200);
    BeginTextInput();
    SDL_Event input{};
    input.type = SDL_TEXTINPUT;
    std::strcpy(input.text.text, "a");
    SuspendTextInput();
    EXPECT_TRUE(TextInputHandleEvent(&input));
    EXPECT_TRUE(sDelivered.empty());
    EXPECT_TRUE(TextInputActive());
    ResumeTextInput();
    EXPECT_TRUE(TextInputHandleEvent(&input));
    ASSERT_EQ(sDelivered.size(), 1u);
    EXPECT_EQ(sDelivered[0].text, u"a");
    // A document ended in the background does not come back with the program.
    SuspendTextInput();
    EndTextInput();
    ResumeTextInput();
    EXPECT_FALSE(TextInputActive());
    SetTextInputHandler(nullptr);
}
