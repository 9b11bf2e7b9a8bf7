// The character selection screen: its rules as tables, then the screen on the real UI library
// over save folders of the test's own, in the classic layout and in a staged expansion one.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "shell/launcher/char_files.h"
#include "shell/launcher/char_select.h"
#include "shell/launcher/launcher.h"
#include "shell/launcher/launcher_cels.h"
#include "shell/launcher/screen_kit.h"
#include "support/program_folder.h"
#include "support/temp_dir.h"
#include "ui/ui_controls.h"
#include "ui/ui_fixture.h"
#include "util/folders.h"

namespace
{
// These are bits of one status word, so they combine: a dead hardcore hero carries 4 | 8 = 12, and
// an expansion hero at progress 5 carries 0x500 | 32 = 0x520.
constexpr std::uint32_t kHardcore = 4, kDead = 8, kExpansion = 32;
// Progress sits from bit 8 upward, clear of the three flags above, so a flag can be or-ed in
// without changing the number. Progress(4) is 0x400.
constexpr std::uint32_t Progress(int p) { return static_cast<std::uint32_t>(p) << 8; }
// The Windows virtual-key codes, in the form in which the screen's key handling takes them.
constexpr int kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
} // namespace

TEST(CharSel, FiguresDifficultiesAndTheScrollMaximum)
{
    struct Look
    {
        int classId;
        std::uint32_t status;
        bool expansion;
        int charClass, mode;
    };
    // A living hero keeps the figure of its class; a dead hardcore one becomes figure 8 (classes 0
    // and 6 here) or 9 (classes 2, 5 and 11). Mode 1 appears in these rows for living hardcore
    // heroes, but class 5 gets it only with the expansion present; without it the mode falls back
    // to 5.
    for (const Look& c :
         {Look{3, 0, false, 3, 5}, Look{0, kHardcore | kDead, false, 8, 5},
          Look{2, kHardcore | kDead, false, 9, 5}, Look{6, kHardcore | kDead, true, 8, 5},
          Look{5, kHardcore | kDead, true, 9, 5}, Look{11, kHardcore | kDead, true, 9, 5},
          Look{4, kHardcore, false, 4, 1}, Look{5, kHardcore, false, 5, 5}, Look{5, kHardcore, true, 5, 1}})
    {
        const CharSelLook l = CharSelLookFor(c.classId, c.status, c.expansion);
        EXPECT_EQ(l.charClass, c.charClass) << c.classId << " " << c.status;
        EXPECT_EQ(l.mode, c.mode) << c.classId << " " << c.status;
    }
    struct Difficulty
    {
        std::uint32_t status;
        bool offered, third;
    };
    // Both sides of each limit are tried. Without the expansion bit the choice opens at progress 4
    // and its third entry at 8; with the bit the limits are 5 and 10. So Progress(4) is offered a
    // choice on its own but not with kExpansion added.
    for (const Difficulty& d :
         {Difficulty{Progress(3), false, false}, Difficulty{Progress(4), true, false},
          Difficulty{Progress(8), true, true}, Difficulty{Progress(4) | kExpansion, false, false},
          Difficulty{Progress(5) | kExpansion, true, false}, Difficulty{Progress(9) | kExpansion, true, false},
          Difficulty{Progress(10) | kExpansion, true, true}})
    {
        EXPECT_EQ(CharSelOffersDifficulty(d.status), d.offered) << d.status;
        EXPECT_EQ(CharSelOffersThirdDifficulty(d.status), d.third) << d.status;
    }
    // The maximum counts rows of two entries beyond the four that fit. Nine entries need five
    // rows, giving 1; ten still need five; eleven need six, giving 2. Up to eight entries it stays
    // 0.
    for (const auto& [count, maximum] : {std::pair{0, 0}, {8, 0}, {9, 1}, {10, 1}, {11, 2}, {12, 2}})
        EXPECT_EQ(CharSelScrollMaximum(count), maximum) << count;
}

TEST(CharSel, TheKeysKeepTheSelectionInTheWindow)
{
    struct Case
    {
        bool expansion;
        // The initialiser runs selected, firstVisible, count, slotCount, so {6, 2, 7, 5} means
        // entry 6 selected, entries 2 to 6 on show, seven in all.
        CharSelWindow before;
        int key;
        int selected, first, step;
    };
    // In the classic list End on seven entries selects 6 and starts the window at 7 - 5 = 2, but
    // with three entries the start stays 0. In two columns Down adds 2: from 6 in a window of 0 to
    // 7 it reaches 8, so the window moves on by a whole row to 2 and the step is 1. From 7 of nine
    // entries Down would reach 9, which does not exist, and nothing moves.
    const Case cases[] = {
        {false, {0, 0, 7, 5}, kEnd, 6, 2, 0},  {false, {6, 2, 7, 5}, kHome, 0, 0, 0},
        {false, {2, 2, 7, 5}, kUp, 1, 1, 0},   {false, {0, 0, 7, 5}, kUp, 0, 0, 0},
        {false, {4, 0, 7, 5}, kDown, 5, 1, 0}, {false, {6, 2, 7, 5}, kDown, 6, 2, 0},
        {false, {1, 0, 3, 5}, kEnd, 2, 0, 0},  {true, {1, 0, 9, 8}, kLeft, 0, 0, 0},
        {true, {0, 0, 9, 8}, kLeft, 0, 0, 0},  {true, {0, 0, 9, 8}, kRight, 1, 0, 0},
        {true, {8, 2, 9, 8}, kRight, 8, 2, 0}, {true, {6, 0, 11, 8}, kDown, 8, 2, 1},
        {true, {7, 0, 9, 8}, kDown, 7, 0, 0},  {true, {2, 2, 11, 8}, kUp, 0, 0, -1},
        {true, {5, 2, 11, 8}, kUp, 3, 2, 0},   {true, {7, 0, 12, 8}, kDown, 9, 2, 1},
    };
    for (const Case& c : cases)
    {
        CharSelWindow w = c.before;
        // The classic move has no scroll step to report, so the comma expression puts a 0 in its
        // place; that is why the step column is 0 in the classic rows.
        const int step = c.expansion ? CharSelKeyExpansionMove(&w, c.key) : (CharSelKeyClassicMove(&w, c.key), 0);
        EXPECT_EQ(w.selected, c.selected) << c.expansion << " key " << c.key << " from " << c.before.selected;
        EXPECT_EQ(w.firstVisible, c.first) << c.expansion << " key " << c.key << " from " << c.before.selected;
        EXPECT_EQ(step, c.step) << c.expansion << " key " << c.key << " from " << c.before.selected;
    }
}

namespace
{
// The launcher keeps its state behind global calls, so the fixture points that state at its own
// settings and folders before a test and takes them away again afterwards. Tests write save files
// first and build the screen after, because the list is made from the folder when the screen is
// built.
class CharSelScreen : public UiWindowTest
{
  protected:
    void SetUp() override
    {
        UiWindowTest::SetUp();
        // Zeroed settings mean that a name or start byte found later was written by the screen
        // under test.
        std::memset(&settings_, 0, sizeof settings_);
        Launcher().settings = &settings_;
        Launcher().playMode = PLAY_SINGLE;
        Launcher().nextState = 0;
        CharFilesSetFolder(saves_.path().string() + "/");
        // A classic installation, once the archives are open: a program folder without the
        // expansion's data.
        folder_.emplace();
        ASSERT_TRUE(folder_->moveTo(stage_.path().string()));
        // The answer to the expansion question is remembered, so it has to be dropped after the
        // folder has moved and before it is asked again.
        ForgetExpansionLookup();
        ASSERT_FALSE(IsExpansionInstalled());
    }
    // The screen and its art go while the UI library is still up. The settings pointer is cleared
    // because the structure dies with the fixture, and the program folder returns only after the
    // base class has finished. The lookup is forgotten last, as its answer belonged to the staged
    // folder.
    void TearDown() override
    {
        ClearScreen();
        LauncherFreeCels();
        CharFilesSetFolder("");
        Launcher().settings = nullptr;
        UiWindowTest::TearDown();
        folder_.reset();
        ForgetExpansionLookup();
    }
    void StageExpansion()
    {
        // The presence of a file with this name is enough for the lookup; its content is a mere
        // word. Call this before CharSelBuild, which picks the layout.
        std::ofstream(std::filesystem::path(stage_.path()) / EXPANSION_DATA_NAME) << "staged";
        ForgetExpansionLookup();
        ASSERT_TRUE(IsExpansionInstalled());
    }
    void Save(const char* name, int charClass, std::uint32_t status)
    {
        // The builder fills one shared header and the writer saves that header, so the two calls
        // belong together and in this order.
        BuildNewCharHeader(name, charClass, nullptr, status);
        ASSERT_TRUE(WriteNewCharFile(name));
    }
    static bool Has(int row) { return FindControlOfRow(row) != nullptr; }
    // A row that is not on the screen also counts as not enabled. Where the difference matters,
    // the tests check Has first.
    static bool Enabled(int row) { return Has(row) && VrWinControlIsEnabled(FindControlOfRow(row)); }
    // Runs the control's action directly, with no mouse message and no look at the enabled state,
    // so tests check that state separately.
    static void Press(int row)
    {
        UiControl* c = FindControlOfRow(row);
        ASSERT_NE(c, nullptr) << row;
        ZMsgParams p{};
        // The control travels in the message's window field, cast to a window handle.
        p.window = reinterpret_cast<HWND>(c);
        VrWinCallInput(reinterpret_cast<UiInputFn>(c->action), c, &p);
    }
    // Selects the entry of that name (by clicks on its slot, scrolled into view).
    static void Select(const char* name)
    {
        for (int i = 0; i < CharSelGetWindow().count; ++i)
            if (std::strcmp(CharSelEntryName(i), name) == 0)
            {
                CharSelWindow w = CharSelGetWindow();
                w.selected = i;
                // Home, then Down until it is selected: the window follows.
                UiControl* frame = FindControlOfRow(150);
                // The bound of 100 key presses ends the loop if the selection stops moving short
                // of the target.
                for (int n = 0; frame && CharSelGetWindow().selected != i && n < 100; ++n)
                {
                    const int at = CharSelGetWindow().selected;
                    // Eight slots mark the two-column layout; the classic one has five.
                    const bool columns = CharSelGetWindow().slotCount == 8;
                    ZMsgParams p{};
                    if (!columns)
                        p.wParam = at < i ? kDown : kUp;
                    else
                        p.wParam = i - at >= 2 ? kDown : at - i >= 2 ? kUp : at < i ? kRight : kLeft;
                    // In two columns Down and Up move by two, Right and Left by one. Going from 0
                    // to 3 takes Down to 2 and then Right.
                    frame->keyDown(&p);
                }
                w = CharSelGetWindow();
                ASSERT_LT(i - w.firstVisible, w.slotCount) << name;
                // The slot is counted from the top of the window, and the click carries a fixed
                // time of its own instead of reading a clock.
                CharSelClickSlot(i - w.firstVisible, 10000);
                return;
            }
        FAIL() << name << " is not listed";
    }
    LaunchSettings settings_;
    TempDir saves_, stage_;
    // Optional, so that the move can start in the middle of SetUp and end in the middle of
    // TearDown, not with the fixture's construction and destruction.
    std::optional<ProgramFolderScope> folder_;
};
} // namespace

TEST_F(CharSelScreen, TheClassicListStartsWithTheCreateEntry)
{
    CharSelBuild();
    CharSelWindow w = CharSelGetWindow();
    EXPECT_EQ(w.count, 1) << "only the create entry";
    EXPECT_EQ(w.slotCount, 5);
    EXPECT_EQ(CharSelCreateIndex(), 0);
    EXPECT_FALSE(Enabled(125)) << "nothing to delete";
    // With one entry, slot 1 is on the screen but empty.
    CharSelClickSlot(1, 100);
    EXPECT_EQ(CharSelGetWindow().selected, 0) << "a click past the last entry changes nothing";
    Press(126);
    EXPECT_TRUE(Has(204)) << "OK on the create entry opens creation";

    Save("Alpha", 3, 0);
    Save("Beta", 0, 0);
    // New files show up only after a rebuild. The create entry keeps index 0, so the two saves
    // make three entries.
    CharSelBuild();
    w = CharSelGetWindow();
    EXPECT_EQ(w.count, 3);
    EXPECT_STREQ(CharSelEntryName(1), "Alpha");
    // 500 ms apart only selects; 499 ms plays.
    CharSelClickSlot(2, 1000);
    CharSelClickSlot(2, 1500);
    EXPECT_EQ(Launcher().nextState, 0u);
    EXPECT_EQ(CharSelGetWindow().selected, 2);
    EXPECT_TRUE(Enabled(125));
    // The time is measured from the latest click: 1999 - 1500 = 499 plays, although the first
    // click was 999 ms ago. The pair before it was exactly 500 apart and did not.
    CharSelClickSlot(2, 1999);
    EXPECT_EQ(Launcher().nextState, 1u);
    EXPECT_STREQ(settings_.NAME, "Beta");
}

TEST_F(CharSelScreen, WhatAnEntryPlaysDependsOnItsStatusAndTheMode)
{
    // Five statuses for five outcomes: status 12 is refused, progress 4 and 8 ask for a
    // difficulty, progress 3 starts at once, and class 5 needs the expansion.
    Save("Fallen", 4, kHardcore | kDead);
    Save("Veteran", 3, Progress(4));
    Save("Master", 3, Progress(8));
    Save("Rookie", 3, Progress(3));
    Save("Shifter", 5, 0);
    CharSelBuild();
    // A dead hardcore hero in single player: the message, no game.
    Select("Fallen");
    CharSelPlaySelected();
    EXPECT_EQ(Launcher().nextState, 0u);
    // The message box has different rows for the two palettes, so the test asks which one is
    // loaded.
    EXPECT_TRUE(Has(PaletteIsFechar() ? 247 : 222));
    // The box has to go first, since the next step works on the list behind it.
    ClearPopup();
    // An expansion character without the expansion: nothing.
    Select("Shifter");
    CharSelPlaySelected();
    EXPECT_EQ(Launcher().nextState, 0u);
    EXPECT_FALSE(Enabled(126));
    // Progress 4: the difficulty pop-up without its third button; 8: with it.
    Select("Veteran");
    CharSelPlaySelected();
    ASSERT_TRUE(Has(170));
    // The third button exists but is greyed, because progress 4 is below the limit of 8.
    EXPECT_FALSE(Enabled(170));
    Press(173);
    EXPECT_FALSE(Has(170)) << "Escape closes it";
    Select("Master");
    CharSelPlaySelected();
    ASSERT_TRUE(Has(170));
    EXPECT_TRUE(Enabled(170));
    Press(169);
    EXPECT_EQ(Launcher().nextState, 1u);
    // Row 169 is the second difficulty, stored as 1.
    EXPECT_EQ(settings_.StartGameByte528, 1);
    EXPECT_STREQ(settings_.NAME, "Master");
    // Progress 3 plays at once; so does a joining TCP/IP player at any progress.
    Launcher().nextState = 0;
    Select("Rookie");
    CharSelPlaySelected();
    EXPECT_EQ(Launcher().nextState, 1u);
    Launcher().nextState = 0;
    Launcher().playMode = PLAY_TCPIP;
    settings_.GAMETYPE = 9;
    Select("Veteran");
    CharSelPlaySelected();
    EXPECT_EQ(Launcher().nextState, 1u);
    EXPECT_FALSE(Has(170));
    // Master's start left a 1 in this byte, so the 0 shows that a later start wrote it again.
    EXPECT_EQ(settings_.StartGameByte528, 0);
}

TEST_F(CharSelScreen, DeletingTakesOnlyTheCharactersFiles)
{
    Save("Bob", 3, 0);
    // Bobby begins with Bob, so a deletion that matched by prefix would take it too.
    Save("Bobby", 3, 0);
    std::ofstream(saves_.path() / "Bob.key") << "keys";
    CharSelBuild();
    Select("Bob");
    Press(125);
    ASSERT_TRUE(Has(216));
    Press(215);
    EXPECT_FALSE(Has(216)) << "cancel keeps it";
    EXPECT_TRUE(CharFileExists("Bob"));
    // Pressed without selecting again: cancelling has left Bob selected.
    Press(125);
    Press(216);
    EXPECT_FALSE(CharFileExists("Bob"));
    EXPECT_FALSE(std::filesystem::exists(saves_.path() / "Bob.key"));
    EXPECT_TRUE(CharFileExists("Bobby"));
    EXPECT_EQ(CharSelGetWindow().count, 2) << "rebuilt: the create entry and Bobby";
}

TEST_F(CharSelScreen, TheExpansionLayoutScrollsAndConverts)
{
    StageExpansion();
    // Heroa to Heroh, eight names for eight slots; the classes run 0 to 6 and then 0 again.
    for (int i = 0; i < 8; ++i)
        Save(("Hero" + std::string(1, static_cast<char>('a' + i))).c_str(), i % 7, 0);
    CharSelBuild();
    auto* bar = reinterpret_cast<UiTextBox*>(FindControlOfRow(167));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(CharSelGetWindow().count, 8) << "no create entry in this layout";
    EXPECT_EQ(CharSelGetWindow().slotCount, 8);
    EXPECT_EQ(VrWinScrollBarGetMax(bar->bar), 0);
    for (const auto& [extra, maximum] : {std::pair{"Heroi", 1}, {"Heroj", 1}, {"Herok", 2}})
    {
        Save(extra, 3, 0);
        CharSelBuild();
        // Fetched again after each build, since the earlier pointer belonged to the screen just
        // replaced.
        bar = reinterpret_cast<UiTextBox*>(FindControlOfRow(167));
        EXPECT_EQ(VrWinScrollBarGetMax(bar->bar), maximum) << extra;
    }
    // A classic character converts once; the mark is on disk.
    Select("Herod");
    ASSERT_TRUE(Enabled(165));
    Press(165);
    ASSERT_TRUE(Has(220));
    Press(220);
    EXPECT_FALSE(Enabled(165));
    CharHeaderInfo info{};
    // Read back from the folder, so the check does not rest on what the screen holds in memory.
    ASSERT_TRUE(ReadCharPreview("Herod", &info));
    EXPECT_TRUE(info.status & kExpansion);
    // The expansion plays an expansion character at progress 5 through the difficulty pop-up.
    Save("Tamer", 5, Progress(5));
    CharSelBuild();
    Select("Tamer");
    EXPECT_TRUE(Enabled(162));
    CharSelPlaySelected();
    EXPECT_TRUE(Has(168));
    EXPECT_FALSE(Enabled(170));
}
