// The character panel: the value table's texts and colours, the resistances, the chances to
// hit with the server's classes and levels, the stat buttons' messages, the text helpers.
#include "gameui_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "client/game/select.h"
#include "gameui/char_panel.h"
#include "gameui/text/color_codes.h"
#include "lang/string_table.h"
#include "lang/unicode_text.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/data_tbls.h"
#include "tables/monsters/monsters.h"
#include "ui/ui_archive.h"

namespace
{
// Checks the panel's figures by filling a CharPanelInput by hand and comparing the texts, colours
// and chances computed from it. Some tests call the compute functions directly on the fixture's
// in_; the button test instead installs an input source and sends mouse messages through the
// window. Stat messages end up in sSent by way of the sender hook, which captures nothing and so
// needs a file-level vector. Tests that need a monster load the sample tables, change row 0 in
// place and free the tables at the end.
std::vector<std::uint16_t> sSent;

// Installs the panel with a recording sender and a fresh input for each test. The hooks outlive a
// test object, so TearDown takes them out again.
class CharPanel : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        sSent.clear();
        // A message with any id other than CHARPANEL_SPEND_MESSAGE is recorded as 0xFFFF, so a
        // wrong id fails the word comparisons instead of going unnoticed.
        CharPanelSetSender([](std::uint8_t id, std::uint16_t word)
                           { sSent.push_back(id == CHARPANEL_SPEND_MESSAGE ? word : 0xFFFF); });
        CharPanelInstall();
        in_ = CharPanelInput{};
        // Slot 12 is the player's level, as the hover test below shows; starting at 1 keeps the
        // level sum from being zero by default.
        in_.value[12] = in_.base[12] = 1;
    }
    // The hooks go before the base fixture is torn down, so nothing calls into this test's data
    // afterwards.
    void TearDown() override
    {
        CharPanelSetSender(nullptr);
        CharPanelSetInputSource(nullptr);
        GameUiTest::TearDown();
    }
    // Computes the whole value table and picks one row by its field name. A missing row gives "(no
    // row)", which differs from a row with an empty text, and leaves colour untouched.
    std::string Text(const char* field, int* colour = nullptr) const
    {
        CharPanelValue values[CHARPANEL_VALUE_ROWS];
        CharPanelComputeValues(in_, values);
        for (const CharPanelValue& v : values)
            if (std::string(v.field) == field)
            {
                if (colour)
                    *colour = v.colour;
                char utf8[64] = {};
                UnicodeToUtf8(utf8, v.text, sizeof utf8);
                return utf8;
            }
        return "(no row)";
    }
    CharPanelInput in_{};
};

TEST_F(CharPanel, ValuesShowTheirRulesAndColours)
{
    in_.value[13] = in_.base[13] = 1234567;
    // A value above its base gets colour 3 and one below it colour 1; an equal one, such as
    // maxlife here, gets 0.
    in_.value[0] = 30, in_.base[0] = 25; // raised
    in_.value[2] = 20, in_.base[2] = 25; // lowered
    // Life is held in 1/256 points: 90 << 8 is 23040 and shows as 90, while the 128 in slot 6 is
    // half a point.
    in_.value[7] = 90 << 8, in_.base[7] = 90 << 8;
    in_.value[6] = 128;
    int colour = -1;
    EXPECT_EQ(Text("experience"), "1,234,567");
    EXPECT_EQ(Text("strength", &colour), "30");
    EXPECT_EQ(colour, 3);
    EXPECT_EQ(Text("dexterity", &colour), "20");
    EXPECT_EQ(colour, 1);
    EXPECT_EQ(Text("maxlife", &colour), "90");
    EXPECT_EQ(colour, 0);
    EXPECT_EQ(Text("life"), "1"); // half a point of life shows while alive
    in_.dead = true;
    EXPECT_EQ(Text("life"), "0");
    // The blue flag alone gives colour 3. With armRed set as well, red wins and the colour turns
    // to 1.
    in_.value[31] = 15, in_.armBlue = true;
    EXPECT_EQ(Text("defence", &colour), "15");
    EXPECT_EQ(colour, 3);
    in_.armRed = true;
    Text("defence", &colour);
    EXPECT_EQ(colour, 1);
}

TEST_F(CharPanel, ResistancesTakeTheDifficultysPenaltyAndTheirCap)
{
    struct Case
    {
        std::int32_t value, maxBonus;
        std::uint32_t difficulty;
        bool blue, red;
        std::int32_t shown;
        int colour;
    };
    // Difficulty 2 takes 50 off (80 shows 30) and difficulty 1 takes 20 (10 shows -10). The cap is
    // 75 plus the bonus but at most 95, so 75 + 30 shows 95, and the floor is -100. At the cap the
    // colour is 4, which beats red but not blue; below it red beats blue. The last row would
    // overflow if value or bonus were added in 32 bits without care.
    const Case cases[] = {
        {80, 0, 2, false, false, 30, 0},  {200, 30, 0, false, false, 95, 4},
        {200, 30, 0, true, false, 95, 3}, {75, 0, 0, false, true, 75, 4},
        {10, 0, 1, false, false, -10, 1}, {-500, 0, 0, false, false, -100, 1},
        {50, 0, 0, true, true, 50, 1},    {0x7FFFFFFF, 0x7FFFFFFF, 0, false, false, 95, 4},
    };
    for (const Case& c : cases)
    {
        // Slot 39 is the resistance and slot 40 the bonus to its cap; entry 0 of the two flag
        // arrays belongs to this pair.
        in_.value[39] = c.value, in_.value[40] = c.maxBonus;
        in_.difficulty = c.difficulty;
        in_.resistBlue[0] = c.blue, in_.resistRed[0] = c.red;
        int colour = -1;
        EXPECT_EQ(CharPanelResistance(in_, 39, &colour), c.shown) << c.value << " " << c.difficulty;
        EXPECT_EQ(colour, c.colour) << c.value << " " << c.difficulty;
    }
}

TEST_F(CharPanel, AShiftClickSendsThePointsInMessagesOf32)
{
    struct Case
    {
        bool shift;
        std::int64_t unspent, base;
        std::vector<std::uint16_t> words;
    };
    // The low byte of a word is the stat and the high byte the number of points less one. With
    // shift, 70 points split into 32 + 32 + 6, giving 0x1F02 twice and then 0x0502; without shift
    // a single point goes as 0x0002.
    const Case cases[] = {
        {false, 70, 70, {0x0002}},
        {true, 70, 70, {0x1F02, 0x1F02, 0x0502}},
        {true, 70, 6, {0x0502}}, // never more than the base count
        {true, 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        sSent.clear();
        CharPanelSpendPoints(2, c.shift, c.unspent, c.base);
        EXPECT_EQ(sSent, c.words) << c.unspent;
    }
    sSent.clear();
    // The return value matches the number of messages: 1,000 points are 31 * 32 + 8, so 32
    // messages.
    EXPECT_EQ(CharPanelSpendPoints(0, true, 2000000000, 2000000000), 32u); // 1,000 points at most
    ASSERT_EQ(sSent.size(), 32u);
    EXPECT_EQ(sSent.back(), 0x0700); // 31 messages of 32 and one of 8
}

TEST_F(CharPanel, WithoutPointsTheButtonsDoNothing)
{
    // Static because the source lambda captures nothing. The panel asks the source again later, so
    // changing this object further down is enough to change what the buttons see.
    static CharPanelInput input;
    input = in_;
    CharPanelSetInputSource([](CharPanelInput* in) { return *in = input, true; });
    SetPanelState(PANEL_CHARACTER, PANEL_OPEN, 0);
    // The y coordinate sits in the high word and x in the low word, so this is the point (137, 95)
    // on the first stat's button.
    const LPARAM at = static_cast<LPARAM>(((105 - 10) << 16) | (117 + 20));
    Send(WM_LBUTTONDOWN, 0, at);
    Send(WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(sSent.empty());
    // Slot 4 holds the unspent points. With 3 of them a plain click spends one on stat 0, and one
    // point less one makes the word 0x0000.
    input.value[4] = input.base[4] = 3;
    Send(WM_LBUTTONDOWN, 0, at);
    Send(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(sSent, (std::vector<std::uint16_t>{0x0000}));
    // The close button closes the panel.
    const LPARAM close = static_cast<LPARAM>((400 << 16) | 140);
    Send(WM_LBUTTONDOWN, 0, close);
    Send(WM_LBUTTONUP, 0, close);
    EXPECT_EQ(GetPanelState(PANEL_CHARACTER), 0u);
}

TEST_F(CharPanel, AChanceNeedsAClassOfTheTablesAndALevelSum)
{
    // Without monster tables every class lies outside them.
    EXPECT_EQ(CharPanelChanceToHitFor(100, 0, 0, false, 1, 0), 0);
    EXPECT_EQ(CharPanelChanceToHitFor(100, -1, 0, false, 1, 0), 0);
    // A huge class must be refused before it is used as an index, and so must a third argument
    // outside the level columns.
    EXPECT_EQ(CharPanelChanceToHitFor(100, 0x7FFFFFFF, 5, true, 1, 0), 0);
    EXPECT_EQ(CharPanelChanceToHitFor(0, 0, 0, false, 1, 0), 0);
    EXPECT_EQ(CharPanelMonsterChanceFor(12345, 3, false, 0, 10), 0);
}

// Against the sample's monster rows: a placeholder row of level 0 with a host's level 0, and
// the ends of the clamp.
TEST_F(CharPanel, ChancesOverTheSampleMonsters)
{
    const std::string data = SampleDataFolderOfTests();
    ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
    ProgramFolderScope folder;
    ASSERT_TRUE(folder.moveTo(data));
    ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
    ASSERT_GT(DataTblsGetMonStatsCount(), 0);
    // The row is written through the const_cast, so the edits change the loaded table itself. The
    // pointer is good only until DataTblsFreeAllTables.
    auto* row = const_cast<MonStatsRecord*>(DataTblsGetMonStatsRecord(0));
    ASSERT_NE(row, nullptr);
    const std::int16_t level = row->nLevel[0];
    struct Case
    {
        std::int16_t monsterLevel;
        std::int64_t ar;
        std::int32_t playerLevel, chance;
    };
    // Chances are clamped to 5..95, but a level sum of zero gives a plain 0, not the lower bound.
    // The rating 1LL << 40 does not fit 32 bits, so the products need the wider type.
    const Case cases[] = {
        {0, 100, 0, 0},          // no level on either side
        {1, 1000000000, 99, 95}, // far above the defence
        {1, -1000000, 1, 5},     // a negative rating hits least
        {1, 1LL << 40, 1, 95},   // no overflow in the products
    };
    for (const Case& c : cases)
    {
        row->nLevel[0] = c.monsterLevel;
        EXPECT_EQ(CharPanelChanceToHitFor(c.ar, 0, 0, false, c.playerLevel, 0), c.chance)
            << c.monsterLevel << " " << c.ar;
    }
    // The loop left the row at level 1; zero on both sides is needed again to try the monster's
    // chance against the player.
    row->nLevel[0] = 0;
    EXPECT_EQ(CharPanelMonsterChanceFor(0, 0, false, 0, 10), 0);
    row->nLevel[0] = level;
    // Classes count from 0, so the record count is the first class outside the table. Player level
    // 1 keeps the level sum from being the reason for the 0.
    EXPECT_EQ(CharPanelChanceToHitFor(100, DataTblsGetMonStatsCount(), 0, false, 1, 0), 0);
    EXPECT_EQ(CharPanelChanceToHitFor(100, 0, 3, false, 1, 0), 0);
    DataTblsFreeAllTables();
}

// The attack lines' and the defence's hovers over the sample's first monster, and what the
// pointer's classes feed them.
TEST_F(CharPanel, HoversNameTheTargetAndItsChanceOrStayOff)
{
    // The archives and the string table must be loaded before UiString can give the monster's
    // name.
    ASSERT_TRUE(VrWinArchiveOpenGameData()) << "the sample archives beside the test program";
    ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
    const std::string data = SampleDataFolderOfTests();
    ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
    ProgramFolderScope folder;
    ASSERT_TRUE(folder.moveTo(data));
    ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
    auto* row = const_cast<MonStatsRecord*>(DataTblsGetMonStatsRecord(0));
    ASSERT_NE(row, nullptr);
    const std::int16_t level = row->nLevel[0];
    // A known level of 3, with the player's 4 below, keeps the level sum above zero whatever the
    // sample row holds.
    row->nLevel[0] = 3;
    char name[64] = {};
    UnicodeToUtf8(name, UiString(row->wNameStr), sizeof name);
    // With an empty name the expected texts could not show that the hover names its target.
    ASSERT_NE(name[0], 0);
    in_.value[12] = 4;
    // The hover adds slots 31 and 33 into the defence: 20 + 5 is the 25 passed to
    // CharPanelMonsterChanceFor below.
    in_.value[31] = 20, in_.value[33] = 5;
    const std::int32_t hit = CharPanelChanceToHitFor(150, 0, 0, false, 4, 0);
    // The hover shows this chance within 5..95, so the expected figure is clamped the same way.
    const std::int32_t beHit = std::clamp(CharPanelMonsterChanceFor(0, 0, false, 4, 25), 5, 95);
    ASSERT_GT(hit, 0);
    struct Case
    {
        const char* what;
        int x, y;
        std::int32_t attackClass, defenceClass, block;
        int kind;
        std::string text;
    };
    const std::string n = name;
    // At x 200 the right attack line lies at y 150, the left at 180 and the defence at 200; x 20
    // misses them. The ratings are 150 for the right and 0 for the left, so the left line stays
    // off. A block above zero switches the defence text to its longer form.
    const Case cases[] = {
        {"right line", 200, 150, 0, 0, 0, CHARPANEL_HOVER_RIGHT, n + ": " + std::to_string(hit) + "%"},
        {"left line without a rating", 200, 180, 0, 0, 0, CHARPANEL_HOVER_NONE, ""},
        {"a class the tables lack", 200, 150, DataTblsGetMonStatsCount(), 0, 0, CHARPANEL_HOVER_NONE, ""},
        {"a negative class", 200, 150, -7, 0, 0, CHARPANEL_HOVER_NONE, ""},
        {"defence", 200, 200, 0, 0, 0, CHARPANEL_HOVER_DEFENCE,
         "Chance to be Hit by " + n + ": " + std::to_string(beHit) + "%"},
        {"defence with a block", 200, 200, 0, 0, 25, CHARPANEL_HOVER_DEFENCE,
         "Chance to Block: 25%, to be Hit: " + std::to_string(beHit) + "% by " + n},
        {"defence against no class", 200, 200, 0, 99999, 0, CHARPANEL_HOVER_NONE, ""},
        {"beside both", 20, 150, 0, 0, 0, CHARPANEL_HOVER_NONE, ""},
    };
    for (const Case& c : cases)
    {
        CharPanelHoverFigures f{{150, 0}, c.block, c.attackClass, c.defenceClass};
        // Left unset on purpose of the check below: the text is compared for CHARPANEL_HOVER_NONE
        // too, so the call has to terminate the buffer even when it shows nothing.
        UChar text[CHARPANEL_HOVER_TEXT];
        EXPECT_EQ(CharPanelHoverAt(in_, f, c.x, c.y, text), c.kind) << c.what;
        char utf8[256] = {};
        UnicodeToUtf8(utf8, text, sizeof utf8);
        EXPECT_EQ(std::string(utf8), c.text) << c.what;
    }
    // A zero level sum turns the attack hover off too.
    row->nLevel[0] = 0;
    in_.value[12] = 0;
    UChar text[CHARPANEL_HOVER_TEXT];
    // Both ratings are 150 here, so only the level sum of 0 + 0 can turn the hover off.
    EXPECT_EQ(CharPanelHoverAt(in_, CharPanelHoverFigures{{150, 150}, 0, 0, 0}, 200, 150, text),
              CHARPANEL_HOVER_NONE);
    row->nLevel[0] = level;

    // Without a source of its own the panel takes the classes the pointer last named.
    CharPanelSetTargetSource(nullptr, nullptr);
    SelectResetLastMonsterClass();
    CharPanelHoverFigures f{};
    CharPanelReadHoverFigures(&f);
    // Compared with the select module's own getters, so the test does not depend on which class
    // the reset leaves behind.
    EXPECT_EQ(f.attackClass, SelectGetLastMonsterClass());
    EXPECT_EQ(f.defenceClass, SelectGetLastActiveMonsterClass());
    EXPECT_EQ(f.attackRating[0], 0); // no player
    CharPanelSetTargetSource([] { return 5; }, [] { return 6; });
    CharPanelReadHoverFigures(&f);
    EXPECT_EQ(f.attackClass, 5);
    EXPECT_EQ(f.defenceClass, 6);
    // TearDown does not touch the target source, so it is taken out here or later tests would read
    // 5 and 6.
    CharPanelSetTargetSource(nullptr, nullptr);
    StringTableUnload();
    VrWinArchiveCloseGameData();
    DataTblsFreeAllTables();
}

TEST_F(CharPanel, TextHelpersSplitAtTheLineFeedAndCentre)
{
    struct Case
    {
        const char* text;
        bool split;
        const char* first;
        const char* rest; // null: none
    };
    // A line feed at the very end still counts as a split and gives an empty rest; a null rest
    // means there was no line feed.
    const Case cases[] = {{"Stamina", false, "Stamina", nullptr},
                          {"Fire\nResistance", true, "Fire", "Resistance"},
                          {"End\n", true, "End", ""},
                          {"", false, "", nullptr}};
    for (const Case& c : cases)
    {
        UChar text[40];
        UnicodeFromAscii(text, c.text, 40);
        // A non-null marker: finding nullptr afterwards proves that the call wrote the pointer
        // itself. It must not be read before that.
        UChar* rest = reinterpret_cast<UChar*>(1);
        EXPECT_EQ(SplitAtLineFeed(text, &rest), c.split) << c.text;
        char first[40] = {};
        // The first part is read from the same buffer, so the split has to put a terminator where
        // the line feed was.
        UnicodeToAscii(first, text, 40);
        EXPECT_STREQ(first, c.first);
        if (!c.rest)
        {
            EXPECT_EQ(rest, nullptr);
        }
        else
        {
            char after[40] = {};
            UnicodeToAscii(after, rest, 40);
            EXPECT_STREQ(after, c.rest);
        }
    }
}
} // namespace
