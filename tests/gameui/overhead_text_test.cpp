// Overhead texts over the sample string tables and chat font, drawn through a recording
// renderer: their lifetime, their boxes keeping out of each other's way, the string
// references, the view split, the server's messages, and the spoken lines' subtitles.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "client/game/select.h"
#include "gameui/text/chat_messages.h"
#include "gameui/text/color_codes.h"
#include "gameui/gameui_fixture.h"
#include "gameui/text/overhead_text.h"
#include "gameui/text/text_block.h"
#include "gfx/gfx_front_state.h"
#include "gfx/null_renderer.h"
#include "lang/string_table.h"
#include "platform/byte_order.h"
#include "tables/chat_text.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
struct Drawn
{
    std::vector<std::array<int, 2>> boxes; // each text box's left and top
    std::vector<std::string> texts;
} sDrawn;

// A unit standing `dx`, `dy` subtiles from the player, whose foot is at the screen's middle.
CUnit sUnit(std::uint32_t type, std::uint32_t id, std::int32_t dx = 0, std::int32_t dy = 0)
{
    CUnit u{};
    u.type = type, u.id = id, u.x = 100 + dx, u.y = 100 + dy;
    return u;
}
} // namespace

class OverheadText : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        ASSERT_TRUE(VrWinArchiveOpenGameData()) << "the sample archives beside the test program";
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
        ASSERT_EQ(VrWinFontInit(), 1);
        sDrawn = Drawn{};
        table_ = *NullRendererGetFunctionTable();
        table_.GFXFillRect = [](int x1, int y1, int, int, int, int)
        {
            sDrawn.boxes.push_back({x1, y1 - 4});
            return 1;
        };
        saved_ = gGfxFront.renderer;
        gGfxFront.renderer = &table_;
        VrWinFontSetTextSink([](const char* utf8) { sDrawn.texts.push_back(utf8); });
        UiSetScreenSize(800, 600);
        SelectSetScreenSizeOverride(800, 600);
        SelectSetPanelMode(0);
        player_ = sUnit(CUNIT_PLAYER, 1);
        SetPlayerUnit(&player_);
        SelectUpdateViewOffset();
        TextOverheadSetFrame(0);
        TextOverheadBeginFrame();
    }
    void TearDown() override
    {
        for (CUnit* u : {&player_, &other_})
        {
            TextFreeUnitOverhead(u->chatText);
            u->chatText = nullptr;
        }
        CUnitFreeAllUnits();
        SelectSetPanelMode(0);
        SelectSetScreenSizeOverride(0, 0);
        VrWinFontSetTextSink(nullptr);
        gGfxFront.renderer = saved_;
        VrWinFontUnloadAll();
        StringTableUnload();
        VrWinArchiveCloseGameData();
        GameUiTest::TearDown();
    }
    // One drawn frame of the player's text; true while it still has one.
    bool Frame(CUnit* u)
    {
        TextOverheadBeginFrame();
        TextDrawPlayerOverhead(u);
        return u->chatText != nullptr;
    }
    RendererFunctionTable table_{};
    const RendererFunctionTable* saved_ = nullptr;
    CUnit player_{}, other_{};
};

TEST_F(OverheadText, ATextLasts125FramesAnd8ACharacterAndIsDrawnOnceMorePastItsEnd)
{
    TextSetUnitOverhead(&player_, "ten chars!", 0);
    ASSERT_NE(player_.chatText, nullptr);
    int frames = 0;
    while (Frame(&player_) && frames < 1000)
        ++frames;
    EXPECT_EQ(frames, 205) << "frames drawn with the text still attached";
    EXPECT_EQ(sDrawn.boxes.size(), 206u) << "the last frame still draws it";
    EXPECT_EQ(sDrawn.texts.back(), "ten chars!");

    // A unit off the screen keeps its text past the end, shows it once when it comes back.
    TextSetUnitOverhead(&player_, "x", 0);
    player_.x += 100;
    for (int i = 0; i < 300; ++i)
        EXPECT_TRUE(Frame(&player_));
    sDrawn = Drawn{};
    player_.x -= 100;
    EXPECT_FALSE(Frame(&player_));
    EXPECT_EQ(sDrawn.boxes.size(), 1u);

    // An empty text removes the old one.
    TextSetUnitOverhead(&player_, "hello", 0);
    TextSetUnitOverhead(&player_, "", 0);
    EXPECT_EQ(player_.chatText, nullptr);
}

TEST_F(OverheadText, BoxesKeepOutOfEachOthersWay)
{
    // Two players side by side: the second box moves diagonally by 50 x 35.
    other_ = sUnit(CUNIT_PLAYER, 2);
    TextSetUnitOverhead(&player_, "first", 0);
    TextSetUnitOverhead(&other_, "second", 0);
    TextDrawPlayerOverhead(&player_);
    TextDrawPlayerOverhead(&other_);
    ASSERT_EQ(TextOverheadBoxCount(), 2);
    std::int32_t a[4], b[4];
    TextOverheadBox(0, a);
    TextOverheadBox(1, b);
    const std::int32_t width = b[2] - b[0];
    // Where the second would have hung before it was moved: centred on the same foot.
    TextOverheadBeginFrame();
    TextDrawPlayerOverhead(&other_);
    std::int32_t alone[4];
    TextOverheadBox(0, alone);
    EXPECT_EQ(b[0] - alone[0], 50);
    EXPECT_EQ(b[1] - alone[1], 35);
    EXPECT_EQ(width, alone[2] - alone[0]);
    EXPECT_FALSE(a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]) << "no overlap";

    // Seventeen on one spot: past sixteen boxes a text is drawn where it falls.
    TextOverheadBeginFrame();
    sDrawn = Drawn{};
    std::vector<CUnit> crowd(17, sUnit(CUNIT_PLAYER, 3));
    for (CUnit& u : crowd)
    {
        TextSetUnitOverhead(&u, "crowd", 0);
        TextDrawPlayerOverhead(&u);
    }
    EXPECT_EQ(TextOverheadBoxCount(), 17);
    ASSERT_FALSE(sDrawn.boxes.empty());
    EXPECT_EQ(sDrawn.boxes.back(), sDrawn.boxes.front()) << "the 17th is drawn unmoved";
    for (CUnit& u : crowd)
        TextFreeUnitOverhead(u.chatText);
}

TEST_F(OverheadText, StringReferencesAndMonsterTexts)
{
    struct Case
    {
        std::uint32_t type;
        std::string text;
        bool raw; // shown as the bytes themselves
    } cases[] = {
        {CUNIT_PLAYER,
         "\xFF\xFF"
         "5000",
         true}, // outside the ranges a player may name
        {CUNIT_PLAYER, "plain words", true},
        {CUNIT_MONSTER, "0", false},
        {CUNIT_MONSTER, "65535", false},
        {CUNIT_MONSTER, "not a number", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        sDrawn = Drawn{};
        other_ = sUnit(c.type, 9);
        TextSetUnitOverhead(&other_, c.text.c_str(), 0);
        TextOverheadBeginFrame();
        if (c.type == CUNIT_PLAYER)
            TextDrawPlayerOverhead(&other_);
        else
            TextDrawUnitOverhead(&other_);
        if (c.raw)
        {
            ASSERT_EQ(sDrawn.texts.size(), 1u);
            EXPECT_EQ(sDrawn.texts[0].size(), c.text[0] == '\xFF' ? 8u : c.text.size());
        }
        else
            EXPECT_TRUE(sDrawn.texts.empty()) << "no string to show";
        TextFreeUnitOverhead(other_.chatText);
        other_.chatText = nullptr;
    }
    // A string the table has: its text, for a player reference and for a monster.
    const UChar* known = UiString(3654);
    ASSERT_NE(known, nullptr);
    char utf8[256];
    UnicodeToUtf8(utf8, known, sizeof utf8);
    other_ = sUnit(CUNIT_MONSTER, 9);
    TextSetUnitOverhead(&other_, "3654", 0);
    sDrawn = Drawn{};
    TextDrawUnitOverhead(&other_);
    ASSERT_EQ(sDrawn.texts.size(), 1u);
    EXPECT_EQ(sDrawn.texts[0], std::string(utf8).substr(0, sDrawn.texts[0].size()));
}

TEST_F(OverheadText, TheViewSplitMovesTextsAndTheCoveredHalfHidesThem)
{
    struct Case
    {
        int split;
        std::int32_t dx; // subtiles east of the middle: 16 pixels right a subtile
        bool drawn;
    } cases[] = {
        {0, 0, true},   {3, 0, false},   {1, 0, true}, // the world moved a quarter left, with it
        {2, 0, true},   {2, -12, false},               // left of the middle: under the panels
        {1, 12, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "split " << c.split << " dx " << c.dx);
        SelectSetPanelMode(c.split);
        other_ = sUnit(CUNIT_PLAYER, 4, c.dx, -c.dx);
        TextSetUnitOverhead(&other_, "split", 0);
        sDrawn = Drawn{};
        TextOverheadBeginFrame();
        TextDrawPlayerOverhead(&other_);
        EXPECT_EQ(!sDrawn.texts.empty(), c.drawn);
        TextFreeUnitOverhead(other_.chatText);
        other_.chatText = nullptr;
    }
}

TEST_F(OverheadText, TheServersMessagesSetAndClearTexts)
{
    CUnit* guard = CUnitCreateMonsterUnit(7, 0, 100, 100, 1, false);
    CUnit* friendly = CUnitCreateSimple(8, 0, 100, 101, "Friend");
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(friendly, nullptr);
    // Chat said aloud (kind 5) hangs over the sender.
    std::vector<std::uint8_t> chat(10, 0);
    chat[0] = 0x26, chat[1] = CHAT_KIND_OVERHEAD, chat[3] = CUNIT_PLAYER;
    WriteLe32(chat.data() + 4, 8);
    for (char c : std::string("Friend\0aloud", 13))
        chat.push_back(static_cast<std::uint8_t>(c));
    ChatOnServerMessage(chat.data(), static_cast<int>(chat.size()));
    ASSERT_NE(friendly->chatText, nullptr);
    EXPECT_STREQ(friendly->chatText->text, "aloud");
    // An NPC's remark (0x27 kind 1, flag 1, sub-kind 3) is its string id in decimal.
    std::uint8_t npc[40] = {0x27, 1};
    WriteLe32(npc + 2, 7);
    npc[6] = 1, npc[8] = 3;
    WriteLe16(npc + 10, 3654);
    TextOnNpcTextMessage(npc, sizeof npc);
    ASSERT_NE(guard->chatText, nullptr);
    EXPECT_STREQ(guard->chatText->text, "3654");
    // 0x76 clears one unit's text; short messages and unknown units change nothing.
    std::uint8_t clear[6] = {0x76, CUNIT_MONSTER};
    WriteLe32(clear + 2, 7);
    TextOnOverheadClearMessage(clear, 5);
    EXPECT_NE(guard->chatText, nullptr);
    clear[1] = 4;
    TextOnOverheadClearMessage(clear, 6);
    EXPECT_NE(guard->chatText, nullptr);
    clear[1] = CUNIT_MONSTER;
    TextOnOverheadClearMessage(clear, 6);
    EXPECT_EQ(guard->chatText, nullptr);
    EXPECT_NE(friendly->chatText, nullptr) << "freed with its unit";
}

class Subtitles : public OverheadText
{
};

TEST_F(Subtitles, EachClassSpeaksItsOwnLinesInTheLanguagesThatShowThem)
{
    struct Case
    {
        std::uint32_t type, cls;
        std::int32_t speech;
        std::uint16_t string;
    } cases[] = {
        {CUNIT_PLAYER, 0, 2934 + 19, 1069},  {CUNIT_PLAYER, 3, 3168 + 25, 1091},  // pairs 1 and 22
        {CUNIT_PLAYER, 0, 2934 + 41, 1095},  {CUNIT_PLAYER, 1, 3246 + 41, 1098},  // pair 26
        {CUNIT_PLAYER, 4, 3012 + 68, 1292},  {CUNIT_PLAYER, 2, 3090 + 67, 1240},  // pairs 64, 53
        {CUNIT_PLAYER, 6, 3324 + 41, 21896}, {CUNIT_PLAYER, 5, 3402 + 41, 21895}, // pair 26
        {CUNIT_PLAYER, 6, 3324 + 35, 21897}, {CUNIT_PLAYER, 5, 3402 + 35, 21898}, // pair 27
        {CUNIT_PLAYER, 6, 3324 + 67, 21949}, {CUNIT_PLAYER, 6, 3324 + 61, 21951}, // pairs 53, 54
        {CUNIT_PLAYER, 5, 3402 + 61, 21953}, {CUNIT_PLAYER, 5, 3402 + 68, 21974}, // pairs 54, 64
        {CUNIT_PLAYER, 6, 3324 + 64, 21956}, {CUNIT_PLAYER, 6, 3324 + 68, 21972}, // pairs 56, 64
        {CUNIT_PLAYER, 1, 3246 + 17, 10916}, {CUNIT_PLAYER, 0, 2934 + 18, 21894}, // pairs 65, 66
        {CUNIT_PLAYER, 1, 3246 + 70, 21982}, {CUNIT_PLAYER, 5, 3402 + 77, 22037}, // pairs 67, 74
        {CUNIT_PLAYER, 0, 2934 + 1, 1088},   {CUNIT_PLAYER, 0, 2934 + 99, 0},     {CUNIT_MONSTER, 0, 4615, 22697},
        {CUNIT_MONSTER, 0, 4619, 1087},      {CUNIT_MONSTER, 0, 2934 + 19, 0},    {CUNIT_OBJECT, 0, 4615, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextSubtitleString(c.type, c.cls, c.speech), c.string)
            << "type " << c.type << " class " << c.cls << " speech " << c.speech;

    // Only in Japanese, Korean and Chinese, and only for the speech range.
    other_ = sUnit(CUNIT_PLAYER, 5);
    TextShowSpeechSubtitleIn(&other_, 2934 + 19, 0);
    EXPECT_EQ(other_.chatText, nullptr) << "English shows none";
    TextShowSpeechSubtitle(&other_, 2934 + 19);
    EXPECT_EQ(other_.chatText, nullptr) << "no language file: English";
    TextShowSpeechSubtitleIn(&other_, 4657, 6);
    EXPECT_EQ(other_.chatText, nullptr);
    TextShowSpeechSubtitleIn(&other_, 2934 + 19, 6);
    ASSERT_NE(other_.chatText, nullptr);
    EXPECT_STREQ(other_.chatText->text, "\xFF\xFF"
                                        "1069");
    EXPECT_EQ(ChatGetTag(other_.chatText), 6);
    TextFreeUnitOverhead(other_.chatText);
    other_ = sUnit(CUNIT_MONSTER, 6);
    TextShowSpeechSubtitleIn(&other_, 4615, 9);
    ASSERT_NE(other_.chatText, nullptr);
    EXPECT_STREQ(other_.chatText->text, "22697");
}
