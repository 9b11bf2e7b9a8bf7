// The text block's two modes, the scrolling text (its clock, its drawing, its end, its keys
// and its speaker), the timed text and the server's text message, and the topic table.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "client/act/ui_entries.h"
#include "client/game/select.h"
#include "gameui/gameui_fixture.h"
#include "gameui/text/overhead_text.h"
#include "gameui/text/scrolling_text.h"
#include "gameui/text/text_block.h"
#include "gameui/text/text_display.h"
#include "gfx/gfx_front_state.h"
#include "gfx/null_renderer.h"
#include "lang/string_table.h"
#include "sound/sound_options.h"
#include "tables/text_list.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
std::u16string sText(const UChar* t) { return std::u16string(reinterpret_cast<const char16_t*>(t)); }
const UChar* sU(const char16_t* s) { return reinterpret_cast<const UChar*>(s); }

// What the scrolling text drew, sent and asked of the NPC interaction.
struct Seen
{
    int boxes = 0;
    std::vector<std::string> texts;
    std::vector<std::array<std::uint32_t, 3>> sent;
    std::vector<std::uint32_t> npcEnds;
    int done = 0, lastSkipped = -1;
    int followUp = 0; // the string the done callback opens next, 0 none
} sSeen;

int sDone(void*, int skipped, int)
{
    ++sSeen.done;
    sSeen.lastSkipped = skipped;
    if (!sSeen.followUp)
        return 0;
    const std::uint16_t next = static_cast<std::uint16_t>(sSeen.followUp);
    sSeen.followUp = 0;
    TextShowScrollingTextAt(next, 0, 0);
    return 1;
}

constexpr std::uint16_t kGreeting = 64, kRoadOpen = 127, kSeals = 396; // 3, 1 and 3 lines at speed 16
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
        sSeen = Seen{};
        table_ = *NullRendererGetFunctionTable();
        table_.GFXFillRect = [](int, int, int, int, int, int)
        {
            ++sSeen.boxes;
            return 1;
        };
        saved_ = gGfxFront.renderer;
        gGfxFront.renderer = &table_;
        VrWinFontSetTextSink([](const char* utf8) { sSeen.texts.push_back(utf8); });
        player_.type = CUNIT_PLAYER, player_.id = 1, player_.mode = 1;
        SetPlayerUnit(&player_);
        TextScrollInit();
        TextScrollSetHooks({[](std::uint32_t id) { sSeen.npcEnds.push_back(id); }, nullptr,
                            [](std::uint8_t id, std::uint32_t a, std::uint32_t b) {
            sSeen.sent.push_back({id, a, b});
                            },
                            nullptr});
    }
    void TearDown() override
    {
        TextScrollShutdown();
        TextScrollSetHooks({});
        TextSetDoneCallback(nullptr, nullptr);
        CUnitFreeAllUnits();
        VrWinFontSetTextSink(nullptr);
        gGfxFront.renderer = saved_;
        TextFreeTimed();
        VrWinFontUnloadAll();
        StringTableUnload();
        VrWinArchiveCloseGameData();
        GameUiTest::TearDown();
    }
    // Frames of 20 ms until the text closes or `ms` have passed; the time it took.
    static std::uint32_t RunUntilClosed(std::uint32_t ms)
    {
        std::uint32_t t = 0;
        for (; t <= ms && TextIsScrollOpen(); t += 20)
        {
            TextDrawScroll();
            ClockAdvance(20);
        }
        return t;
    }
    RendererFunctionTable table_{};
    const RendererFunctionTable* saved_ = nullptr;
    CUnit player_{};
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

TEST_F(ScrollingText, ATextEndsWhenItsLastLineHasRisenPastTheBox)
{
    // Speed 16 moves 4/1024 pixel a millisecond: 256 ms a pixel. One line ends past 130
    // pixels, three lines past 2 x 18 + 112.
    struct Case
    {
        std::uint16_t id;
        std::uint32_t ms;
    } cases[] = {{kRoadOpen, 131 * 256}, {kSeals, 149 * 256}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        sSeen = Seen{};
        TextSetDoneCallback(sDone, nullptr);
        TextShowScrollingTextAt(c.id, 0, 0);
        ASSERT_TRUE(TextIsScrollOpen());
        TextDrawScroll(); // the first step only takes the clock
        ClockAdvance(c.ms - 1);
        TextDrawScroll();
        EXPECT_TRUE(TextIsScrollOpen());
        EXPECT_EQ(TextScrollBlock()->position / 1024, c.ms / 256 - 1);
        ClockAdvance(1);
        TextDrawScroll();
        EXPECT_FALSE(TextIsScrollOpen());
        EXPECT_EQ(sSeen.done, 1);
        EXPECT_EQ(sSeen.lastSkipped, 0);
        TextDrawScroll();
        EXPECT_EQ(sSeen.done, 1) << "once";
    }
    // A callback that opens a follow-up keeps the display open with the new text.
    sSeen = Seen{};
    sSeen.followUp = kSeals;
    TextShowScrollingTextAt(kRoadOpen, 0, 0);
    TextDrawScroll();
    ClockAdvance(131 * 256);
    TextDrawScroll();
    ASSERT_TRUE(TextIsScrollOpen());
    EXPECT_EQ(TextScrollStringId(), kSeals);
    EXPECT_EQ(TextScrollBlock()->lines.size(), 3u);
    TextDrawScroll();
    EXPECT_TRUE(TextIsScrollOpen()) << "the follow-up runs on";
}

TEST_F(ScrollingText, LinesRiseThroughTheBoxAndThePreferenceHidesOnlyAnNpcsText)
{
    TextShowScrollingTextAt(kSeals, 0, 0);
    TextDrawScroll();
    sSeen = Seen{};
    ClockAdvance(10 * 256); // 10 pixels: the first line whole, the second's top in the band below
    TextDrawScroll();
    EXPECT_EQ(sSeen.boxes, 1);
    EXPECT_EQ(sSeen.texts, (std::vector<std::string>{"The seals are broken.", "Go carefully."}));
    sSeen = Seen{};
    ClockAdvance(30 * 256); // 40 pixels: the first two whole, the third in the band
    TextDrawScroll();
    EXPECT_EQ(sSeen.texts,
              (std::vector<std::string>{"The seals are broken.", "Go carefully.", "The dark wakes."}));
    sSeen = Seen{};
    ClockAdvance(70 * 256); // 110 pixels: the first has risen out, its bottom rows in the top band
    TextDrawScroll();
    EXPECT_EQ(sSeen.texts,
              (std::vector<std::string>{"Go carefully.", "The dark wakes.", "The seals are broken."}));
    TextCancel();

    // With the preference off an NPC's text is neither boxed nor drawn, yet runs and ends.
    TextSetScrollPref(0);
    CUnit* npc = CUnitCreateMonsterUnit(40, 0, 10, 10, 1, false);
    ASSERT_NE(npc, nullptr);
    TextShowScrollingText(npc, kRoadOpen);
    sSeen = Seen{};
    TextDrawScroll();
    ClockAdvance(100 * 256);
    TextDrawScroll();
    EXPECT_EQ(sSeen.boxes, 0);
    EXPECT_TRUE(sSeen.texts.empty());
    std::int32_t r[4];
    EXPECT_FALSE(TextScrollPanelRect(r)) << "no panel for the overhead texts to avoid";
    ClockAdvance(31 * 256);
    TextDrawScroll();
    EXPECT_FALSE(TextIsScrollOpen());
    EXPECT_EQ(sSeen.npcEnds, std::vector<std::uint32_t>{40}) << "the talk ends with its text";
    // A server's or the quest log's text is drawn anyway.
    TextShowScrollingTextAt(kRoadOpen, 0, 0);
    TextDrawScroll();
    EXPECT_EQ(sSeen.boxes, 1);
    TextSetScrollPref(1);
}

TEST_F(ScrollingText, KeysWithin100MsAreSwallowedThenSkip)
{
    struct Case
    {
        UINT message;
        WPARAM key;
        bool skips;
    } cases[] = {
        {WM_KEYDOWN, 0x1B, true},  {WM_KEYDOWN, 0x20, true},
        {WM_CHAR, 'x', true},      {WM_SYSKEYDOWN, 115, false}, // F4 goes on to the window
        {WM_LBUTTONDOWN, 0, true}, {WM_RBUTTONDOWN, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message * 1000 + c.key);
        sSeen = Seen{};
        TextSetDoneCallback(sDone, nullptr);
        TextShowScrollingTextAt(kSeals, 0, 0);
        ClockAdvance(99);
        EXPECT_EQ(Send(c.message, c.key), c.skips);
        EXPECT_TRUE(TextIsScrollOpen()) << "swallowed, not skipped";
        ClockAdvance(1);
        EXPECT_EQ(Send(c.message, c.key), c.skips);
        EXPECT_EQ(TextIsScrollOpen(), !c.skips);
        EXPECT_EQ(sSeen.done, c.skips ? 1 : 0);
        if (c.skips)
            EXPECT_EQ(sSeen.lastSkipped, 1);
        TextCancel();
        TextDrawScroll();
    }
    EXPECT_TRUE(Send(WM_RBUTTONUP, 0) == false) << "closed: the table is off the window";
    // The automap key's character goes through.
    TextShowScrollingTextAt(kSeals, 0, 0);
    ClockAdvance(200);
    if (CmdTblIsBound(7, 1) && CmdTblGetBoundKey(7, 1) < 224)
    {
        EXPECT_FALSE(Send(WM_CHAR, CmdTblGetBoundKey(7, 1)));
        EXPECT_TRUE(TextIsScrollOpen());
    }
    EXPECT_TRUE(Send(WM_RBUTTONUP, 0)) << "a right release while open is taken";
}

TEST_F(ScrollingText, AQuestTextTellsTheServerItsCloseOnce)
{
    struct Case
    {
        std::uint16_t id;
        int sendDone;
        std::size_t sends;
    } cases[] = {{kSeals, 1, 1}, {kSeals, 0, 0}, {kGreeting, 1, 0}, {kRoadOpen, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id * 10 + c.sendDone);
        sSeen = Seen{};
        TextShowScrollingTextAt(c.id, 0, c.sendDone);
        ClockAdvance(200);
        EXPECT_EQ(TextSkip(), 1);
        TextCloseScroll();
        TextDrawScroll();
        ASSERT_EQ(sSeen.sent.size(), c.sends);
        if (c.sends)
            EXPECT_EQ(sSeen.sent[0], (std::array<std::uint32_t, 3>{0x31, 0xFFFFFFFFu, c.id}));
    }
    EXPECT_EQ(TextSkip(), 0) << "nothing open";
}

TEST_F(ScrollingText, ASpeakerThatLeavesOrIsReplacedEndsItsTalk)
{
    CUnit* a = CUnitCreateMonsterUnit(41, 0, 10, 10, 1, false);
    CUnit* b = CUnitCreateMonsterUnit(42, 0, 12, 10, 1, false);
    ASSERT_TRUE(a && b);
    TextShowScrollingText(a, kGreeting);
    EXPECT_EQ(TextGetSpeakerUnit(), a);
    TextCancel();
    // Another NPC takes over: the first is told its talk is over.
    TextShowScrollingText(b, kGreeting);
    ASSERT_EQ(sSeen.sent.size(), 1u);
    EXPECT_EQ(sSeen.sent[0], (std::array<std::uint32_t, 3>{0x30, 1, 41}));
    // The speaker dies: its talk ends and the text with it.
    TextDrawScroll();
    b->mode = 12;
    ClockAdvance(100);
    TextDrawScroll();
    EXPECT_EQ(sSeen.sent.back(), (std::array<std::uint32_t, 3>{0x30, 1, 42}));
    EXPECT_EQ(sSeen.npcEnds, std::vector<std::uint32_t>{42});
    EXPECT_FALSE(TextIsScrollOpen());
    EXPECT_EQ(TextGetSpeakerUnit(), nullptr);
}

TEST_F(ScrollingText, TheServersTextMessageOpensTextsAndKeepsTheDialogue)
{
    CUnit* shrine = CUnitCreateEx(77, 0, 5, 5, CUNIT_OBJECT, 0, 0, 0);
    ASSERT_NE(shrine, nullptr);
    std::uint8_t m[40] = {0x27, 2, 77};
    m[8] = 1;
    m[10] = kSeals & 0xFF, m[11] = kSeals >> 8;
    TextOnNpcTextMessage(m, sizeof m);
    ASSERT_TRUE(TextIsScrollOpen());
    EXPECT_EQ(TextGetSpeakerUnit(), shrine);
    TextCancel();
    TextDrawScroll();
    EXPECT_EQ(sSeen.sent.size(), 1u) << "opened with the close told to the server";

    // An NPC's dialogue list: packed, then sorted; a refused image leaves it empty.
    std::uint8_t d[40] = {0x27, 1, 9};
    TextList* list = TextAllocList(0);
    TextListAdd(list, 300, 0);
    TextListAdd(list, 200, 1);
    TextPackList(list, d + 6);
    TextFreeList(list);
    TextOnNpcTextMessage(d, sizeof d);
    ASSERT_NE(TextGetCurrentMessage(), nullptr);
    EXPECT_EQ(TextGetCurrentMessage()->count, 2u);
    EXPECT_EQ(TextGetCurrentMessage()->first->value, 200);
    d[6] = 9; // nine entries: refused
    TextOnNpcTextMessage(d, sizeof d);
    EXPECT_EQ(TextGetCurrentMessage()->count, 0u);
    TextOnNpcTextMessage(d, 39);
    std::uint8_t other[12] = {0x27, 3};
    TextOnNpcTextMessage(other, sizeof other);
    EXPECT_EQ(TextGetCurrentMessage(), nullptr) << "another kind frees it";
}

TEST_F(ScrollingText, ItsPanelIsTheFirstBoxTheOverheadTextsAvoid)
{
    UiSetScreenSize(800, 600);
    TextShowScrollingTextAt(kSeals, 0, 0);
    int x = 0, y = 0;
    TextScrollPanelOrigin(&x, &y);
    EXPECT_EQ(x, (800 - 325) / 2);
    EXPECT_EQ(y, 12);
    TextDraw(0);
    ASSERT_GE(TextOverheadBoxCount(), 1);
    std::int32_t box[4];
    TextOverheadBox(0, box);
    EXPECT_EQ((std::array<std::int32_t, 4>{box[0], box[1], box[2], box[3]}),
              (std::array<std::int32_t, 4>{x, 12, x + 325, 12 + 112}));
    // The quest log's place lies at its panel's offset.
    TextCancel();
    TextShowScrollingTextAt(kSeals, 1, 0);
    TextScrollPanelOrigin(&x, &y);
    EXPECT_EQ(x, UiGetOffsetX());
    EXPECT_EQ(y, 261 - UiGetOffsetY());
}

TEST_F(ScrollingText, AClickOnTheSpeakerIsTheSpeakersNotASkip)
{
    ClientUiEntries e{};
    e.textSpeaker = [] { return TextIsScrollOpen() ? TextGetSpeakerUnit() : nullptr; };
    e.textHoverSpeaker = TextSetHoverNpc;
    ClientSetUiEntries(e);
    CUnit* npc = CUnitCreateMonsterUnit(43, 0, 10, 10, 1, false);
    CUnit* other = CUnitCreateMonsterUnit(44, 0, 11, 10, 1, false);
    ASSERT_TRUE(npc && other);
    TextShowScrollingText(npc, kGreeting);
    ClockAdvance(200);
    // The hover hands the speaker to the text and hovers nothing; the click is swallowed.
    SelectSetHoverUnit(npc);
    EXPECT_EQ(SelectGetHoverUnit(), nullptr);
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 0));
    TextDrawScroll();
    EXPECT_TRUE(TextIsScrollOpen());
    EXPECT_TRUE(sSeen.npcEnds.empty());
    // Away from the speaker a click skips: the talk ends, and the text with the next frame.
    SelectSetHoverUnit(other);
    SelectClearHoverUnit();
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 0));
    EXPECT_EQ(sSeen.npcEnds, std::vector<std::uint32_t>{43});
    TextDrawScroll();
    EXPECT_FALSE(TextIsScrollOpen());
    ClientSetUiEntries(ClientUiEntries{});
    SelectClearHoverUnit();
}
