// The launcher's screens on the real UI library and renderer: the screen kit's palette and
// pop-up rules, the main menu, the play start and character creation.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "shell/launcher/about_box.h"
#include "base/registry.h"
#include "lang/string_table.h"
#include "shell/launcher/char_files.h"
#include "shell/launcher/credits_text.h"
#include "shell/shell.h"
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
// Like any test of the launcher's global state, this fixture lends it settings and a save folder
// and takes them back. The edition is left as it is found, so many tests pick their rows by asking
// IsExpansionInstalled; StageClassic switches to the classic one.
class LauncherScreens : public UiWindowTest
{
  protected:
    void SetUp() override
    {
        UiWindowTest::SetUp();
        std::memset(&settings_, 0, sizeof settings_);
        Launcher().settings = &settings_;
        Launcher().playMode = PLAY_SINGLE;
        Launcher().nextState = 0;
        CharFilesSetFolder(saves_.path().string() + "/");
    }
    void TearDown() override
    {
        ClearScreen();
        LauncherFreeCels();
        CharFilesSetFolder("");
        // The free-space probe and the hardcore offer are global switches that some tests set, so
        // they return to their defaults for the next test.
        CharCreateSetFreeSpaceProbe(nullptr);
        CharCreateSetHardcoreOffered(false);
        Launcher().settings = nullptr;
        UiWindowTest::TearDown();
        // Set only where a test called StageClassic. The folder goes back after the base class has
        // finished, and the remembered answer about the expansion goes with it.
        if (folder_)
        {
            folder_.reset();
            ForgetExpansionLookup();
        }
    }
    // Sends a message straight to a handler, with the control in the window field, and hands back
    // the handler's result. The figures below answer 1 for a click taken and 0 for one refused.
    static int Call(UiControl* c, void* fn, int lParam = 0)
    {
        ZMsgParams p{};
        p.window = reinterpret_cast<HWND>(c);
        p.lParam = lParam;
        return VrWinCallInput(reinterpret_cast<UiInputFn>(fn), c, &p);
    }
    // The row must be on the screen, since its control is used directly.
    static int Press(int row) { return Call(FindControlOfRow(row), FindControlOfRow(row)->action); }
    // A classic installation, once the archives are open: a program folder without the
    // expansion's data.
    void StageClassic()
    {
        // May be called in the middle of a test. A screen already built keeps its layout until it
        // is shown again.
        folder_.emplace();
        ASSERT_TRUE(folder_->moveTo(stage_.path().string()));
        ForgetExpansionLookup();
        ASSERT_FALSE(IsExpansionInstalled());
    }
    LaunchSettings settings_;
    TempDir saves_, stage_;
    std::optional<ProgramFolderScope> folder_;
};
using ScreenKit = LauncherScreens;
using MainMenu = LauncherScreens;
using PlayStart = LauncherScreens;
using CharCreate = LauncherScreens;
} // namespace

TEST_F(ScreenKit, ClearScreenRestoresFecharOnlyAfterAChange)
{
    // The first clear brings the palette to a known state whatever ran before, so the counts below
    // are taken from there and not from zero.
    ClearScreen();
    const int before = ScreenPaletteLoads();
    ClearScreen();
    EXPECT_EQ(ScreenPaletteLoads(), before) << "an unchanged palette loads nothing";
    SetScreenPalette(PALETTE_SKY_DAT, PALETTE_SKY_PL2);
    EXPECT_FALSE(PaletteIsFechar());
    ClearScreen();
    // One load for the sky palette and one for going back.
    EXPECT_EQ(ScreenPaletteLoads(), before + 2);
    EXPECT_TRUE(PaletteIsFechar());
    EXPECT_FALSE(PaletteWasChanged());
    ClearScreen();
    EXPECT_EQ(ScreenPaletteLoads(), before + 2);
}

TEST_F(ScreenKit, MessageBoxesTakeTheArtOfThePalette)
{
    SetScreenPalette(PALETTE_FECHAR_DAT, PALETTE_FECHAR_PL2);
    ShowOkMessage(LauncherString(5102), nullptr);
    EXPECT_NE(FindControlOfRow(247), nullptr);
    EXPECT_NE(FindControlOfRow(248), nullptr);
    EXPECT_EQ(VrWinGetModalRoot(), FindControlOfRow(247));
    SetScreenPalette(PALETTE_SKY_DAT, PALETTE_SKY_PL2);
    // A second box replaces the first, so row 247 is gone without a call to ClearPopup, and the
    // new palette brings the rows 222 and 223.
    ShowMessageBox(LauncherString(5102), nullptr, false);
    EXPECT_EQ(FindControlOfRow(247), nullptr);
    EXPECT_NE(FindControlOfRow(222), nullptr);
    EXPECT_NE(FindControlOfRow(223), nullptr);
    EXPECT_EQ(PopupControlCount(), 3);
    ClearPopup();
    EXPECT_EQ(PopupControlCount(), 0);
    EXPECT_EQ(VrWinGetModalRoot(), nullptr);
}

TEST_F(ScreenKit, AddTextLinesSplitsAtLineFeeds)
{
    struct Case
    {
        const char* text;
        int lines;
    };
    // A line feed ends a line and does not open another: "one\ntwo\n" has two lines and "\n" has
    // one empty line. An empty text adds nothing.
    for (const Case& c : {Case{"one", 1}, Case{"one\ntwo", 2}, Case{"one\ntwo\n", 2}, Case{"\n", 1}, Case{"", 0}})
    {
        // The control is made afresh for each case, so lines do not add up between them.
        ClearScreen();
        UiControl* box = AddScreenControl(224);
        ASSERT_NE(box, nullptr);
        AddTextLines(box, U(c.text).data(), 0);
        EXPECT_EQ(VrWinTextBoxGetLineCount(reinterpret_cast<UiTextBox*>(box)), c.lines) << c.text;
    }
}

TEST_F(ScreenKit, ThePleaseWaitButtonCancels)
{
    ShowPleaseWait();
    EXPECT_FALSE(IsWaitCancelled());
    const bool fechar = PaletteIsFechar();
    EXPECT_EQ(VrWinGetModalRoot(), FindControlOfRow(fechar ? 247 : 222)) << "the wait has no dimming but is modal";
    // The button's row depends on the palette: 250 in the Fechar art, 223 otherwise.
    Press(fechar ? 250 : 223);
    EXPECT_TRUE(IsWaitCancelled());
}

TEST_F(MainMenu, DoubleClicksAndVersionLine)
{
    struct Case
    {
        std::uint32_t dt;
        int dx, dy;
        bool twice;
    };
    // A second press counts up to 300 ms after the first. The distance is the sum of both
    // directions and must stay below 5: (4, 0) passes, while (3, 2) makes 5 and fails although its
    // straight-line distance is shorter than 4.
    for (const Case& c : {Case{300, 0, 0, true}, Case{301, 0, 0, false}, Case{100, 4, 0, true},
                          Case{100, 3, 2, false}, Case{100, 0, 5, false}})
    {
        // The first press just records the time and the place.
        IsListDoubleClickAt(WM_LBUTTONDOWN, 5000, 100, 100);
        EXPECT_EQ(IsListDoubleClickAt(WM_LBUTTONDOWN, 5000 + c.dt, 100 + c.dx, 100 + c.dy), c.twice)
            << c.dt << " " << c.dx << " " << c.dy;
        // A message far away in time and place parts the cases, so the first press of the next one
        // does not pair with the last press here.
        IsListDoubleClickAt(WM_MOUSEMOVE, 900000, -100, -100);
    }
    // Ten milliseconds after the move and at the same spot, so time and distance would both allow
    // it; the kind of message decides.
    EXPECT_FALSE(IsListDoubleClickAt(WM_LBUTTONUP, 900010, -100, -100)) << "only a press counts";
    char line[64];
    FormatVersionLine(line, sizeof line, false);
    EXPECT_STREQ(line, "v 3.2b");
    FormatVersionLine(line, sizeof line, true);
    EXPECT_STREQ(line, "v 3.2b 71");
}

TEST_F(MainMenu, WithoutAnOnlineClientDisablesItsButtons)
{
    ShowMainMenu();
    // The four main buttons stand in consecutive rows from here: single player, the two online
    // ones, then other multiplayer. Only the start differs between the editions.
    const int first = IsExpansionInstalled() ? 16 : 9;
    EXPECT_TRUE(VrWinControlIsEnabled(FindControlOfRow(first)));
    EXPECT_FALSE(VrWinControlIsEnabled(FindControlOfRow(first + 1)));
    EXPECT_FALSE(VrWinControlIsEnabled(FindControlOfRow(first + 2)));
    EXPECT_TRUE(VrWinControlIsEnabled(FindControlOfRow(first + 3)))
        << "other multiplayer, with the graphics archive";
    EXPECT_TRUE(VrWinControlIsEnabled(FindControlOfRow(15)));
    UiTextBox* version = reinterpret_cast<UiTextBox*>(FindControlOfRow(277));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(VrWinTextBoxGetLineCount(version), 1);
    // Single player without a save opens creation; with one, selection.
    Press(first);
    // No character has been saved yet, so the name field of the creation screen appears.
    EXPECT_NE(FindControlOfRow(204), nullptr);
    EXPECT_TRUE(PaletteIsFechar());
    BuildNewCharHeader("Saved", 0, nullptr, 0);
    ASSERT_TRUE(WriteNewCharFile("Saved"));
    // The menu is shown again, and the choice between the two screens now finds the saved file.
    ShowMainMenu();
    Press(first);
    EXPECT_NE(FindControlOfRow(IsExpansionInstalled() ? 162 : 126), nullptr);
    // Other multiplayer: open online play waits for the online client, TCP/IP works.
    ShowMultiplayerChoice();
    EXPECT_FALSE(VrWinControlIsEnabled(FindControlOfRow(255)));
    EXPECT_TRUE(VrWinControlIsEnabled(FindControlOfRow(256)));
    Press(256);
    EXPECT_NE(FindControlOfRow(258), nullptr);
    // The button has also changed the play mode that SetUp left at single player.
    EXPECT_EQ(Launcher().playMode, PLAY_TCPIP);
    // Exit ends the launcher with state 0.
    ShowMainMenu();
    // Any value other than 0 will do; it proves that the button wrote the 0.
    Launcher().nextState = 7;
    Press(15);
    EXPECT_EQ(Launcher().nextState, 0u);
}

TEST_F(PlayStart, FillsTheSettingsByModeAndStatus)
{
    struct Case
    {
        std::uint32_t mode;
        std::uint16_t status;
        std::uint32_t flags;
        std::uint8_t entry;
    };
    // The flags start at 4. Status bit 4 adds 0x800 (together 2052) and bit 32 adds 0x100000, so
    // status 36 gives 0x100804, while bit 1 adds nothing. The entry mode depends on the play mode
    // alone: 1 for single player, 3 for TCP/IP.
    for (const Case& c :
         {Case{PLAY_SINGLE, 0, 4, 1}, Case{PLAY_SINGLE, 4, 2052, 1}, Case{PLAY_SINGLE, 32, 0x100004, 1},
          Case{PLAY_SINGLE, 36, 0x100804, 1}, Case{PLAY_TCPIP, 36, 0x100804, 3}, Case{PLAY_TCPIP, 1, 4, 3}})
    {
        // Set again for every case, because single player resets it to 0 and TCP/IP has to leave
        // it as it was.
        settings_.GAMETYPE = 9;
        Launcher().playMode = c.mode;
        Launcher().nextState = 0;
        ASSERT_TRUE(PlayCharacter("Hero", c.status, 3, ""));
        EXPECT_EQ(settings_.StartGameFlags, c.flags) << c.status;
        EXPECT_EQ(settings_.LauncherEntryMode, c.entry);
        EXPECT_EQ(Launcher().nextState, 1u);
        EXPECT_EQ(settings_.GAMETYPE, c.mode == PLAY_SINGLE ? 0 : 9);
        EXPECT_STREQ(settings_.NAME, "Hero");
        EXPECT_EQ(settings_.CharacterClass, 3);
        // One flag per class goes with the class number: class 3 raises WARDEN and leaves RANGER
        // down.
        EXPECT_EQ(settings_.WARDEN, 1);
        EXPECT_EQ(settings_.RANGER, 0);
    }
    // Online play leaves for the multiplayer module with the realm named.
    for (std::uint32_t mode : {PLAY_REALM, PLAY_OPEN})
    {
        Launcher().playMode = mode;
        Launcher().nextState = 0;
        ASSERT_TRUE(PlayCharacter("Hero", 36, 3, mode == PLAY_REALM ? "Realm" : ""));
        EXPECT_EQ(Launcher().nextState, 3u);
        EXPECT_EQ(settings_.StartGameFlags, 0x100804u);
        // The open pass comes second and finds the realm of the pass before it still in the
        // settings, so an empty string here shows that it was cleared.
        EXPECT_STREQ(settings_.REALM, mode == PLAY_REALM ? "Realm" : "");
        EXPECT_STREQ(settings_.NAME, "Hero");
    }
}

TEST_F(CharCreate, TheNameRules)
{
    struct Case
    {
        const char* name;
        bool ok;
    };
    // Two to 15 characters pass; the long names have 15 and 16. One dash may stand inside the name
    // but not at either end, and a second separator is refused even when it is the other kind, as
    // in "Ab-c_d".
    for (const Case& c : {Case{"A", false}, Case{"Ab", true}, Case{"Abcdefghijklmno", true},
                          Case{"Abcdefghijklmnop", false}, Case{"-Ab", false}, Case{"Ab-cd", true},
                          Case{"Ab-c-d", false}, Case{"Ab-c_d", false}, Case{"Abc-", false}, Case{"", false}})
        EXPECT_EQ(CharNameOffersOk(c.name), c.ok) << c.name;
    struct Typed
    {
        const char* name;
        int caret;
        int c;
        bool accepted;
    };
    // The filter judges one typed character at the caret and is milder than the rule for OK. It
    // lets a dash follow "Ab", since letters may still come, while "Abc-" as a finished name is
    // refused. Digits, blanks and the accented 0xE9 do not get in.
    for (const Typed& t : {Typed{"", 0, '-', false}, Typed{"Ab", 2, '-', true}, Typed{"Ab", 1, '_', true},
                           Typed{"A-b", 3, '-', false}, Typed{"A-b", 3, '_', false}, Typed{"Ab", 2, '1', false},
                           Typed{"Ab", 2, ' ', false}, Typed{"Ab", 2, 'z', true}, Typed{"Ab", 2, 0xE9, false}})
        EXPECT_EQ(CharNameFilterAccepts(t.name, t.caret, t.c), t.accepted) << t.name << " " << char(t.c);
}

TEST_F(CharCreate, FiguresChooseAndRelease)
{
    CharCreateBuild();
    UiControl* ranger = FindControlOfRow(IsExpansionInstalled() ? 188 : 180);
    UiControl* warden = FindControlOfRow(IsExpansionInstalled() ? 187 : 184);
    ASSERT_NE(ranger, nullptr);
    ASSERT_NE(warden, nullptr);
    auto* a = reinterpret_cast<UiAnimImage*>(ranger);
    // The animation normally moves a figure through its states; the test sets them by hand and so
    // needs no frames to pass.
    a->state = ANIM_OVER;
    EXPECT_EQ(Call(ranger, ranger->action), 1);
    EXPECT_EQ(settings_.CharacterClass, 0);
    EXPECT_EQ(settings_.RANGER, 1);
    // Row 204, the name field, comes up with the choice of a figure.
    EXPECT_TRUE(FindControlOfRow(204)->state & UI_STATE_VISIBLE);
    // While a figure walks, every click is refused.
    a->state = ANIM_PRESSING;
    // The walking figure is the ranger, but the click goes to the warden: one figure on the move
    // blocks the others too.
    EXPECT_EQ(Call(warden, warden->action), 0);
    EXPECT_EQ(settings_.CharacterClass, 0);
    // The figure in front clicked again is released.
    a->state = ANIM_PRESSED;
    EXPECT_EQ(Call(ranger, ranger->action), 1);
    // 255 stands for no class chosen, and the name field is hidden again below.
    EXPECT_EQ(settings_.CharacterClass, 255);
    EXPECT_FALSE(FindControlOfRow(204)->state & UI_STATE_VISIBLE);
}

TEST_F(CharCreate, OkWritesTheCharacterAndStartsTheGame)
{
    struct Case
    {
        int cls;
        bool hardcore;
        std::uint32_t flags;
    };
    const bool expansion = IsExpansionInstalled();
    // Has to come before the build, which decides whether the hardcore box is offered.
    CharCreateSetHardcoreOffered(true);
    int n = 0;
    // With the expansion installed a new hero is an expansion character even in class 3, hence the
    // 0x100000 in its flags; hardcore adds 0x800 in both editions.
    for (const Case& c :
         {Case{3, false, expansion ? 0x100004u : 4u}, Case{3, true, expansion ? 0x100804u : 2052u}})
    {
        CharCreateBuild();
        UiControl* warden = FindControlOfRow(expansion ? 187 : 184);
        reinterpret_cast<UiAnimImage*>(warden)->state = ANIM_OVER;
        Call(warden, warden->action);
        // Typed keys go to the focused control, so without this the name would stay empty and OK
        // disabled.
        UiFocus(FindControlOfRow(204));
        // The names become Heroa and Herob. They must differ, because a name in use is refused.
        const std::string name = std::string("Hero") + char('a' + n++);
        UiType(name.c_str());
        if (c.hardcore)
            Press(expansion ? 190 : 203);
        ASSERT_TRUE(VrWinControlIsEnabled(FindControlOfRow(176))) << name;
        Launcher().nextState = 0;
        Press(176);
        if (c.hardcore)
        {
            // A hardcore hero is not made at once: row 207 accepts the warning, and the game
            // starts from there.
            ASSERT_NE(FindControlOfRow(207), nullptr) << "the hardcore warning";
            Press(207);
        }
        EXPECT_EQ(Launcher().nextState, 1u);
        EXPECT_EQ(settings_.StartGameFlags, c.flags);
        EXPECT_EQ(settings_.LauncherEntryMode, 1);
        EXPECT_STREQ(settings_.NAME, name.c_str());
        CharHeaderInfo info{};
        // Read back from the save folder, so the file itself is checked and not just the settings.
        ASSERT_TRUE(ReadCharPreview(name.c_str(), &info));
        EXPECT_EQ(info.charClass, 3);
        EXPECT_EQ((info.status & 4) != 0, c.hardcore);
    }
}

TEST_F(CharCreate, Refusals)
{
    const bool expansion = IsExpansionInstalled();
    // Builds the screen anew and brings it to the point where OK can be pressed, with the warden
    // chosen and a name typed. Setting nextState to 0 lets the caller tell a refusal from an
    // earlier start.
    auto choose = [&](const char* name)
    {
        CharCreateBuild();
        UiControl* warden = FindControlOfRow(expansion ? 187 : 184);
        reinterpret_cast<UiAnimImage*>(warden)->state = ANIM_OVER;
        Call(warden, warden->action);
        UiFocus(FindControlOfRow(204));
        UiType(name);
        Launcher().nextState = 0;
    };
    // A name in use: message 5165, nothing written.
    BuildNewCharHeader("Taken", 0, nullptr, 0);
    ASSERT_TRUE(WriteNewCharFile("Taken"));
    choose("Taken");
    Press(176);
    // Row 249 belongs to the box in the Fechar art, so the palette is settled before the row is
    // looked for.
    ASSERT_TRUE(PaletteIsFechar());
    EXPECT_NE(FindControlOfRow(249), nullptr) << "message 5165";
    EXPECT_EQ(Launcher().nextState, 0u);
    // Too little room.
    CharCreateSetFreeSpaceProbe([](const char*) -> std::uint64_t { return 4999; });
    choose("Roomless");
    Press(176);
    EXPECT_FALSE(CharFileExists("Roomless"));
    EXPECT_EQ(Launcher().nextState, 0u);
    // A probe stays until it is replaced, so the low figure would otherwise still answer in the
    // next part.
    CharCreateSetFreeSpaceProbe([](const char*) -> std::uint64_t { return 5000; });
    // The hardcore warning's cancel rebuilds the screen with nothing chosen.
    CharCreateSetHardcoreOffered(true);
    choose("Brave");
    Press(expansion ? 190 : 203);
    Press(176);
    ASSERT_NE(FindControlOfRow(206), nullptr);
    Press(206);
    EXPECT_EQ(PopupControlCount(), 0);
    // The cancel does more than close the box: with no figure chosen the name field is hidden
    // again, so the player starts over.
    EXPECT_FALSE(FindControlOfRow(204)->state & UI_STATE_VISIBLE);
    EXPECT_FALSE(CharFileExists("Brave"));
}

TEST_F(ScreenKit, CreditsRollTheEditionsFileInThreeColumnsAndEndWithTheEnd)
{
    ShowCredits();
    // The expansion's rows and its own file, from the expansion's data archive.
    UiTextBox* centre = reinterpret_cast<UiTextBox*>(FindControlOfRow(49));
    ASSERT_NE(centre, nullptr);
    ASSERT_NE(FindControlOfRow(47), nullptr);
    ASSERT_NE(FindControlOfRow(48), nullptr);
    EXPECT_EQ(FindControlOfRow(45), nullptr) << "the classic centre column";
    const int lines = VrWinTextBoxGetLineCount(centre);
    // The text has lead lines before and after it, so the count must exceed twice that number for
    // the file to have added anything.
    EXPECT_GT(lines, 2 * CREDITS_LEAD_LINES + 3) << "the sample credits";
    EXPECT_EQ(VrWinTextBoxGetTopLine(centre), 20);
    char text[64];
    // Cell text is wide and is narrowed to ASCII for the comparison. The last line of the centre
    // column holds the closing words.
    UnicodeToAscii(text, VrWinTextBoxGetCellText(centre, lines - 1, 0), sizeof text);
    EXPECT_STREQ(text, "The End");
    UnicodeToAscii(text, VrWinTextBoxGetCellText(centre, CREDITS_LEAD_LINES + 5, 0), sizeof text);
    EXPECT_STREQ(text, "The expansion") << "the expansion's credits, headings in the centre";
    ClearScreen();
    UiControl* columns[3] = {AddScreenControl(43), AddScreenControl(44), AddScreenControl(45)};
    // The result is the number of lines. A file that cannot be found is not an error: the lead
    // lines still roll, and with them the end.
    EXPECT_EQ(CreditsLoadColumns(columns, "DATA\\LOCAL\\UI\\ENG\\NoSuchCredits.txt"), 2 * CREDITS_LEAD_LINES)
        << "only the end rolls";
}

// The list of movies by the progress the preference records; the classic list keeps the labels
// of the movies not reached, the expansion's empties them.
TEST_F(ScreenKit, TheCinematicsListOffersTheMoviesReached)
{
    struct Case
    {
        const char* value; // null: no preference
        int level;
    };
    // The fourth of the dotted numbers is a set of bits, and the furthest movie counts, not the
    // number of bits: 85 is 64 + 16 + 4 + 1 and gives 7, the level of bit 1. The levels do not
    // follow the size of the bits, since 64 gives 3 and 8 gives 4. Fewer than four numbers give
    // level 1, and a fifth is ignored.
    for (const Case& c : {Case{nullptr, 1}, Case{"0.0.0.0", 1}, Case{"0.0.0.4", 2}, Case{"0.0.0.64", 3},
                          Case{"0.0.0.8", 4}, Case{"0.0.0.16", 5}, Case{"0.0.0.128", 6}, Case{"0.0.0.1", 7},
                          Case{"0.0.0.85", 7}, Case{"0.0.0", 1}, Case{"junk", 1}, Case{"1.2.3.4.5", 2}})
        EXPECT_EQ(CinematicsProgressLevel(c.value), c.level) << (c.value ? c.value : "(none)");
    // Reads the text from the button itself; the row must exist and be a button.
    auto label = [](int row)
    {
        char text[64] = {};
        UnicodeToAscii(text, reinterpret_cast<UiButton*>(FindControlOfRow(row))->label, sizeof text);
        return std::string(text);
    };
    // Without the table the labels would have no text, and an emptied label could not be told from
    // a missing one.
    ASSERT_TRUE(StringTableLoad(0, nullptr, 1)) << "the labels' texts";
    ZRegSaveString(LAUNCHER_PREFS_KEY, LAUNCHER_PROGRESS_VALUE, 0, "0.0.0.0");
    ShowCinematics();
    ASSERT_NE(FindControlOfRow(70), nullptr);
    EXPECT_TRUE(VrWinControlIsEnabled(FindControlOfRow(63)));
    // Level 1 offers row 63 alone, so the six rows after it are disabled.
    for (int row = 64; row <= 69; ++row)
    {
        EXPECT_FALSE(VrWinControlIsEnabled(FindControlOfRow(row))) << row;
        EXPECT_EQ(label(row), "") << row;
    }
    EXPECT_NE(label(63), "");
    ZRegSaveString(LAUNCHER_PREFS_KEY, LAUNCHER_PROGRESS_VALUE, 0, "0.0.0.128");
    // The progress is read when the list is shown, so a changed preference needs a new call. 128
    // gives level 6, which reaches row 68.
    ShowCinematics();
    EXPECT_TRUE(VrWinControlIsEnabled(FindControlOfRow(68)));
    EXPECT_FALSE(VrWinControlIsEnabled(FindControlOfRow(69)));
    StageClassic();
    ZRegSaveString(LAUNCHER_PREFS_KEY, LAUNCHER_PROGRESS_VALUE, 0, "0.0.0.4");
    ShowCinematics();
    EXPECT_EQ(FindControlOfRow(63), nullptr);
    // Value 4 gives level 2, the second movie; in the classic list that is row 53.
    EXPECT_TRUE(VrWinControlIsEnabled(FindControlOfRow(53)));
    EXPECT_FALSE(VrWinControlIsEnabled(FindControlOfRow(54)));
    EXPECT_NE(label(54), "") << "the classic list keeps its labels";
    Press(57);
    EXPECT_NE(FindControlOfRow(13), nullptr) << "back at the main menu";
    StringTableUnload();
}

TEST_F(ScreenKit, TheExpansionIntroIsDueOnceAfterActFoursEnd)
{
    struct Case
    {
        const char* value;
        bool due;
        const char* seen;
    };
    // Bit 16 makes the intro due and bit 128 marks it as seen: 16 + 128 = 144, which is no longer
    // due. Marking keeps the other bits of the fourth number, so 21 becomes 149, but writes the
    // first three numbers as 0. A value with too few numbers counts as 0.
    for (const Case& c : {Case{"0.0.0.16", true, "0.0.0.144"}, Case{"0.0.0.144", false, "0.0.0.144"},
                          Case{"0.0.0.0", false, "0.0.0.128"}, Case{"9.9.9.21", true, "0.0.0.149"},
                          Case{"0.0.0", false, "0.0.0.128"}})
    {
        EXPECT_EQ(ExpansionIntroDue(c.value), c.due) << c.value;
        char seen[101];
        ExpansionIntroSeen(c.value, seen, sizeof seen);
        EXPECT_STREQ(seen, c.seen) << c.value;
    }
}

TEST_F(ScreenKit, TheAboutBoxHoldsTheShellsKeysUntilItsOk)
{
    // Starting from the enabled state makes the box's own switching visible.
    EnableShellMenus();
    ShowAboutBox();
    EXPECT_TRUE(AboutBoxIsOpen());
    EXPECT_FALSE(ShellMenusEnabled()) << "a second about or a display switch waits for the box";
    EXPECT_EQ(VrWinGetModalRoot(), FindControlOfRow(222));
    ASSERT_NE(FindControlOfRow(225), nullptr);
    // The second call finds a box open and adds no controls, so the count below stays at 3.
    ShowAboutBox();
    EXPECT_EQ(PopupControlCount(), 3) << "one box at a time";
    AboutBoxFrame(); // no logo art in the sample: nothing to step, nothing fails
    Press(225);
    EXPECT_FALSE(AboutBoxIsOpen());
    EXPECT_EQ(PopupControlCount(), 0);
    EXPECT_TRUE(ShellMenusEnabled());
    // Keys that were off before the box stay off after it.
    DisableShellMenus();
    ShowAboutBox();
    CloseAboutBox();
    EXPECT_FALSE(ShellMenusEnabled());
    // The switch is global, so it is left on for the tests that follow.
    EnableShellMenus();
}

TEST(AboutBox, TheYearLineAndTheLogosClock)
{
    EXPECT_EQ(AboutYearLine("Copyright 2000 Makers", 2026), "Copyright 2000-2026 Makers");
    EXPECT_EQ(AboutYearLine("Copyright 1999 Makers", 2026), "Copyright 1999 Makers") << "no 2000: unchanged";
    // In the year 2000 itself no range is written.
    EXPECT_EQ(AboutYearLine("Copyright 2000", 2000), "Copyright 2000");
    struct Case
    {
        int frame;
        std::uint32_t due, now;
        bool drawn;
        int frameAfter;
        std::uint32_t dueAfter;
    };
    // The 30 frames run from 0 to 29 and start over, one every 2 ticks. A little late, the clock
    // keeps its beat: due 100 drawn at 122 is next due at 102. From 23 ticks on it gives up
    // catching up and counts from now, 123. The last case passes the end of the 32-bit counter:
    // 0xFFFFFFFF is 2 ticks before 1, and adding 2 wraps to 1.
    for (const Case& c :
         {Case{0, 100, 99, false, 0, 100}, Case{0, 100, 100, true, 1, 102}, Case{29, 100, 100, true, 0, 102},
          Case{5, 100, 122, true, 6, 102}, Case{5, 100, 123, true, 6, 123}, Case{5, 0xFFFFFFFFu, 1, true, 6, 1}})
    {
        AboutLogoClock clock{c.frame, c.due};
        EXPECT_EQ(AboutLogoStep(&clock, c.now), c.drawn) << c.due << " " << c.now;
        EXPECT_EQ(clock.frame, c.frameAfter) << c.due << " " << c.now;
        EXPECT_EQ(clock.due, c.dueAfter) << c.due << " " << c.now;
    }
}

// The wide, large and choice boxes: their rows, the note's colour, and which button runs which
// callback.
TEST_F(ScreenKit, TheWideLargeAndChoiceBoxes)
{
    // Static, so the lambdas can write it without a capture and still serve as plain callbacks.
    static int ran = 0;
    // Kept in named vectors because the boxes below use the same buffers again and again.
    const std::vector<UChar> title = U("Title"), text = U("Body\nmore"), note = U("Note");
    // A missing row gives -1, which no text box reports, so a row that is absent cannot pass for
    // an empty one.
    auto lines = [](int row)
    {
        UiControl* c = FindControlOfRow(row);
        return c ? VrWinTextBoxGetLineCount(reinterpret_cast<UiTextBox*>(c)) : -1;
    };
    ShowWideMessage(title.data(), text.data(), [] { ran = 1; });
    EXPECT_EQ(VrWinGetModalRoot(), FindControlOfRow(231));
    EXPECT_EQ(lines(233), 1);
    EXPECT_EQ(lines(234), 2);
    Press(232);
    EXPECT_EQ(ran, 1);
    // The body's row depends on the note: without one it is 238, with one it moves to 239 and the
    // note takes 240.
    ShowLargeMessage(title.data(), text.data(), nullptr, nullptr);
    EXPECT_EQ(lines(238), 2);
    EXPECT_EQ(FindControlOfRow(240), nullptr) << "no note";
    ShowLargeMessage(title.data(), text.data(), note.data(), nullptr);
    EXPECT_EQ(FindControlOfRow(238), nullptr);
    EXPECT_EQ(lines(239), 2);
    ASSERT_EQ(lines(240), 1);
    ShowLargeMessage4(title.data(), text.data(), text.data(), note.data(), nullptr);
    // Two lines for each of the two texts and one for the note; a missing row would bring the sum
    // down.
    EXPECT_EQ(lines(244) + lines(245) + lines(246), 5);
    // Two labels: the tileable art, the first button runs the first callback, the second the
    // second; one label on the wide art, without a title in the taller text row.
    ShowChoiceDialog(
        title.data(), text.data(), 5102, 5103, [] { ran = 10; }, [] { ran = 20; }, true, false);
    EXPECT_EQ(VrWinGetModalRoot(), FindControlOfRow(281));
    EXPECT_NE(FindControlOfRow(285), nullptr);
    // The second button goes first, and the box is still there for the other one, so running a
    // callback does not by itself close it.
    Press(284);
    EXPECT_EQ(ran, 20);
    Press(283);
    EXPECT_EQ(ran, 10);
    ShowChoiceDialog(
        nullptr, text.data(), 5102, 0, [] { ran = 30; }, nullptr, false, true);
    EXPECT_EQ(FindControlOfRow(285), nullptr);
    // With no title the text sits in row 287, and the single button is 282 instead of the pair 283
    // and 284.
    EXPECT_EQ(lines(287), 2);
    EXPECT_EQ(FindControlOfRow(283), nullptr);
    Press(282);
    EXPECT_EQ(ran, 30);
    ClearPopup();
}
