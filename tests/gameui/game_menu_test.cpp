// The game menu: opening and closing with the panels it hides, the layout and hit test, the
// slider drag, the arrows and Enter, the quit pages; its entries over the preferences they
// keep, through a recording renderer.
#include "gameui_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/registry.h"
#include "client/game/cursor.h"
#include "client/units/unit_store.h"
#include "client/core/client_main.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/act/roster.h"
#include "gameui/menus/game_menu.h"
#include "gameui/menus/game_menu_entries.h"
#include "gameui/menus/help_screen.h"
#include "gameui/control/hireables.h"
#include "gameui/control/level_up.h"
#include "gameui/menus/menu_panels.h"
#include "gameui/control/mini_panel.h"
#include "gameui/ui_frame.h"
#include "gfx/gfx_front_state.h"
#include "gfx/null_renderer.h"
#include "gfx/render_options.h"
#include "sound/sound_options.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "support/temp_dir.h"
#include "tables/data_tbls.h"
#include "lang/string_table.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"
#include "util/folders.h"

namespace
{
// Collects what the code under test sends to the renderer, the sound part and the close-window
// hook, and supplies the cursor position it reads back. The lambdas installed by SetUp capture
// nothing, so they reach this data through the namespace-level sRec.
struct Recorded
{
    std::vector<int> gammas;
    // Values passed to GFXSetOption with id 11, in call order. The contrast test reads the last
    // one after each click.
    std::vector<std::intptr_t> option11;
    // One GFXFillRect call: the corners and the mode. The argument between them is dropped by the
    // recording lambda.
    struct Box
    {
        int x1, y1, x2, y2, mode;
    };
    std::vector<Box> boxes;
    std::vector<int> sounds;
    // Calls of the close-window hook. The quit test counts them to see that a "No" leaves nothing
    // and each "Yes" leaves once.
    int leaves = 0;
    // The position cursorGet reports. It is separate from the coordinates in a mouse message, so a
    // test that draws with the pointer elsewhere must set it here first.
    int cursorX = 0, cursorY = 0;
};
Recorded sRec;

// Runs the menu over a private preferences folder, a recording copy of the null renderer and a
// player unit held in the fixture. All of these are globals of the program, so whatever SetUp
// replaces, TearDown has to put back or the next test starts from it.
class GameMenuTest : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        player_ = CUnit{};
        player_.type = CUNIT_PLAYER;
        player_.mode = 1;
        SetPlayerUnit(&player_);
        // The pointer from getenv may become invalid once setenv runs, so the text is copied
        // first. hadConfig_ keeps "not set" apart from "set to an empty string".
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadConfig_ = old != nullptr;
        oldConfig_ = old ? old : "";
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        // Comes after the folder switch, so that values already held in memory do not answer for
        // the test's own empty folder.
        ZRegFreeAll();
        sRec = Recorded{};
        // A copy, so the entries replaced below leave the null renderer's shared table unchanged.
        // What is not replaced keeps the null renderer's behaviour.
        table_ = *NullRendererGetFunctionTable();
        table_.GFXCanSetGamma = [] { return 1; };
        table_.GFXSetGamma = [](int g)
        {
            sRec.gammas.push_back(g);
            return 1;
        };
        // Other option ids are answered with success but not recorded, so back() on the list is
        // the last value of option 11 even if other options were set afterwards.
        table_.GFXSetOption = [](int id, std::intptr_t v)
        {
            if (id == 11)
                sRec.option11.push_back(v);
            return 1;
        };
        table_.GFXFillRect = [](int x1, int y1, int x2, int y2, int, int mode)
        {
            sRec.boxes.push_back({x1, y1, x2, y2, mode});
            return 1;
        };
        savedRenderer_ = gGfxFront.renderer;
        savedVideoMode_ = gGfxFront.videoMode;
        // The front state now points into this fixture. TearDown must restore the saved pointer
        // before the fixture is destroyed, or it would be left dangling.
        gGfxFront.renderer = &table_;
        gGfxFront.videoMode = 1;
        ClientResetScreen();
        SetQuitToDesktop(1);
        SetLeaveRequested(false);
        // Starts from the pages without the expansion. A test that needs "Resolution" or
        // "AutoMapMode" forces 1 itself, before it opens the page.
        GameMenuForceExpansion(0);
        GameMenuResetEntries();
        GameMenuSetQuitConfirmed(false);
        GameMenuSetCloseWindowHook([](void*) { ++sRec.leaves; });
        MenuPanelsInstall();
        GameUiParts& parts = GameUiGetParts();
        parts.playSound = [](int id) { sRec.sounds.push_back(id); };
        parts.cursorGet = [](int* x, int* y) { *x = sRec.cursorX, *y = sRec.cursorY; };
    }
    CUnit player_{};
    // The menu closes first, while the recording renderer and the hook are still installed. The
    // preferences held in memory are dropped before the environment variable is restored, and the
    // base class finishes last.
    void TearDown() override
    {
        GameMenuClose(false);
        GameMenuResetEntries();
        GameMenuForceExpansion(-1);
        GameMenuSetCloseWindowHook(nullptr);
        SetLeaveRequested(false);
        gGfxFront.renderer = savedRenderer_;
        gGfxFront.videoMode = savedVideoMode_;
        ClientResetScreen();
        ZRegFreeAll();
        // A variable that was missing is removed again, not set to an empty text. The casts to
        // void discard both results and give the two branches one type.
        hadConfig_ ? (void)setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1) : (void)unsetenv("XDG_CONFIG_HOME");
        GameUiTest::TearDown();
    }

    // The visible entry of the current page with this picture name.
    static int Find(const char* name)
    {
        // Searches just the visible entries, so a name the current edition leaves out gives -1, as
        // does a name from another page.
        for (int i = 0; i < GameMenuVisibleCount(); ++i)
            if (std::string(GameMenuVisibleEntry(i)->name) == name)
                return i;
        return -1;
    }
    // A name that is not on the page passes -1 on. Callers use the result without a null check, so
    // open the right page and edition first.
    static GameMenuEntry* Entry(const char* name) { return GameMenuVisibleEntry(Find(name)); }
    static std::string SelectedName()
    {
        // Without a selected entry this gives "(none)", so a failed comparison prints a readable
        // name.
        const GameMenuEntry* e = GameMenuVisibleEntry(GameMenuSelected());
        return e ? e->name : "(none)";
    }
    // The pointer on an entry's row, below the hit test's few pixels.
    static std::int32_t RowY(const char* name)
    {
        // On the mouse page, with its top at 125 and rows of 50 pixels, entry 1 gives 125 + 50 +
        // 20 = 195, well inside its row of 175 to 224.
        const GameMenuPage* p = GameMenuGetPage(GameMenuCurrentPage());
        return GameMenuTop() + static_cast<std::int32_t>(p->lineHeight) * Find(name) + 20;
    }
    // Packs y into the high half and x into the low half. The mask keeps the sign bits of a
    // negative x from spilling into y.
    static LPARAM At(int x, int y) { return static_cast<LPARAM>((y << 16) | (x & 0xFFFF)); }
    static void Click(int x, int y)
    {
        Send(WM_LBUTTONDOWN, 0, At(x, y));
        Send(WM_LBUTTONUP, 0, At(x, y));
    }
    // The value of missing comes back when the load writes nothing. The default 0xDEAD is a number
    // no test expects, so an absent preference cannot pass for a stored 0 or 1.
    static DWORD Pref(const char* name, DWORD missing = 0xDEADu)
    {
        DWORD v = missing;
        ZRegLoadValue(MENU_PREFS_KEY, name, 0, &v);
        return v;
    }
    // Selects an entry by the arrows, as a player would.
    static void Select(const char* name)
    {
        // Down wraps at the end of a page, and the longest page these tests list has eight
        // entries, so ten presses go all the way round. The limit stops the loop when the name is
        // missing or its entry is skipped.
        for (int i = 0; i < 10 && SelectedName() != name; ++i)
            Press(40);
        // A failed ASSERT leaves this helper, not the calling test, which goes on with the wrong
        // entry selected. Read the first failure in the output before the later ones.
        ASSERT_EQ(SelectedName(), name);
    }

    TempDir config_;
    std::string oldConfig_;
    bool hadConfig_ = false;
    // gGfxFront.renderer points at this member for the length of a test.
    RendererFunctionTable table_{};
    const RendererFunctionTable* savedRenderer_ = nullptr;
    std::int32_t savedVideoMode_ = 0;
};

using GameMenu = GameMenuTest;
using MenuEntries = GameMenuTest;

// Covers the two ways out of the menu. Returning to the game restores the mini panel but not the
// inventory, while going on to the key screen keeps the mini panel hidden and remembered.
TEST_F(GameMenu, OpeningHidesThePanelsAndReturnToGameBringsBackOnlyTheMiniPanel)
{
    GameMenuInit();
    SetPanelState(PANEL_MINI, PANEL_OPEN, 0);
    SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0);
    ASSERT_EQ(OpenPanels(), (std::vector<std::uint32_t>{PANEL_INVENTORY, PANEL_MINI}));
    GameMenuOpen(true, MENU_PAGE_MAIN);
    EXPECT_EQ(OpenPanels(), (std::vector<std::uint32_t>{PANEL_GAME_MENU}));
    EXPECT_EQ(SelectedName(), "ReturnToGame");
    EXPECT_TRUE(Press(13));
    EXPECT_EQ(OpenPanels(), (std::vector<std::uint32_t>{PANEL_MINI}));
    // The list was emptied in SetUp, so this also shows that opening the menu played nothing: the
    // one sound comes from activating the entry.
    EXPECT_EQ(sRec.sounds, (std::vector<int>{2}));

    // Keys and buttons: the menu goes, the key screen shows, the mini panel stays hidden.
    SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0);
    GameMenuOpen(true, MENU_PAGE_MAIN);
    GameMenuSetPage(MENU_PAGE_CONTROLS);
    Select("KeysAndButtons");
    Press(13);
    EXPECT_EQ(OpenPanels(), (std::vector<std::uint32_t>{PANEL_KEY_CONFIG}));
    // Although it is not among the open panels, the mini panel is still held by the menu. This
    // tells "hidden for now" from "closed by the player".
    EXPECT_TRUE(GameMenuHoldsMiniPanel());
}

// The window's close and its save-and-exit request ask over closed panels: "No" leaves none
// to bring back.
TEST_F(GameMenu, TheWindowsRequestsAskOnTheirPagesOverClosedPanels)
{
    GameMenuInit();
    struct Case
    {
        int page;
        std::uint32_t shown;
    };
    for (const Case& c : {Case{MENU_PAGE_QUIT, MENU_PAGE_QUIT}, Case{MENU_PAGE_SAVE_EXIT, MENU_PAGE_SAVE_EXIT}})
    {
        // Opened again each round, because the close at the end of the loop leaves it shut.
        SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0);
        GameMenuOnWindowRequest(c.page);
        EXPECT_EQ(OpenPanels(), (std::vector<std::uint32_t>{PANEL_GAME_MENU})) << c.page;
        EXPECT_EQ(GameMenuCurrentPage(), c.shown);
        // The same call brings back an open mini panel in other tests. Here the inventory alone
        // was open, and it stays closed.
        GameMenuClose(true);
        EXPECT_EQ(OpenPanels(), (std::vector<std::uint32_t>{})) << c.page;
    }
}
// Beside the open waypoint panel the mini panel sits right of the centre: clicks there are its
// own, and clicks at the centre's place go to the waypoint panel.
TEST_F(GameMenu, TheMiniPanelBesideTheWaypointPanelIsHitOnTheRight)
{
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    SetPanelState(PANEL_MINI, PANEL_OPEN, 0);
    // This point lies inside the row for seven and for eight buttons, so the miss is due to the
    // closed waypoint panel alone.
    EXPECT_FALSE(MiniPanelHitTestRight(w / 2 + 100, h - 60)) << "no waypoint panel";
    SetPanelState(PANEL_WAYPOINTS, PANEL_OPEN, 0);
    ASSERT_TRUE(GetPanelStateFast(PANEL_WAYPOINTS) && GetPanelStateFast(PANEL_MINI));
    const bool eight = MiniPanelButtonCount() == 8;
    // a is the row's offset from the centre and b its width, 20 pixels a button: 8 * 20 = 160 or 7
    // * 20 = 140.
    const int a = eight ? 35 : 56, b = eight ? 160 : 140;
    // Both side limits are exclusive. With eight buttons on a 640 wide screen, x from 356 to 514
    // hits while 355 and 515 miss. Downwards, h - 75 and h - 51 still hit and h - 50 does not.
    EXPECT_TRUE(MiniPanelHitTestRight(w / 2 + a + 1, h - 75));
    EXPECT_TRUE(MiniPanelHitTestRight(w / 2 + a + b - 1, h - 51));
    EXPECT_FALSE(MiniPanelHitTestRight(w / 2 + a, h - 60));
    EXPECT_FALSE(MiniPanelHitTestRight(w / 2 + a + b, h - 60));
    EXPECT_FALSE(MiniPanelHitTestRight(w / 2 + 100, h - 50));
    EXPECT_FALSE(MiniPanelHitTestRight(w / 2 - 20, h - 60)) << "the centre's place is the waypoint panel's";
    SetPanelState(PANEL_WAYPOINTS, PANEL_CLOSE, 0);
    SetPanelState(PANEL_MINI, PANEL_CLOSE, 0);
}

TEST_F(GameMenu, EscapeOpensTheMainPageAndCloses)
{
    // The tests here that press a key bound to a command, such as Escape or H, set this mode
    // before the first press.
    SetKeyCommandMode(1, 0);
    GameMenuInit();
    SetPanelState(PANEL_MINI, PANEL_OPEN, 0);
    EXPECT_TRUE(Press(27));
    Release(27);
    EXPECT_EQ(OpenPanels(), (std::vector<std::uint32_t>{PANEL_GAME_MENU}));
    EXPECT_EQ(GameMenuCurrentPage(), MENU_PAGE_MAIN);
    EXPECT_EQ(SelectedName(), "ReturnToGame");
    EXPECT_TRUE(Press(27));
    EXPECT_EQ(OpenPanels(), (std::vector<std::uint32_t>{PANEL_MINI}));
    // Every opening starts on the last entry again: Down wraps to Options, Up reaches Exit.
    Release(27);
    EXPECT_TRUE(Press(27));
    Release(27);
    EXPECT_EQ(SelectedName(), "ReturnToGame");
    Press(40);
    EXPECT_EQ(SelectedName(), "Options");
    // The first Up wraps from Options back to ReturnToGame and the second goes on to Exit.
    Press(38);
    Press(38);
    EXPECT_EQ(SelectedName(), "Exit");
}

TEST_F(GameMenu, WithoutSoundTheSoundPagesEntriesAreDimAndSkipped)
{
    GameMenuInit();
    GameMenuOpen(true, MENU_PAGE_MAIN);
    GameMenuSetPage(MENU_PAGE_SOUND);
    for (const char* name : {"Sound", "Music", "3DSound", "EAX", "3DBias", "NPCSpeech"})
    {
        EXPECT_FALSE(GameMenuEntryEnabled(Entry(name))) << name;
        // The pointer is placed in the middle of a visible row, so the -1 comes from the entry
        // being dim and not from a missed row.
        EXPECT_EQ(GameMenuHitTest(RowY(name)), -1) << name;
    }
    EXPECT_EQ(SelectedName(), "SPrevious");
    // With every other entry dim, each arrow press ends on the entry it started from. The search
    // for the next entry has to stop there and not run on forever.
    for (int key : {40, 38, 40})
    {
        Press(key);
        EXPECT_EQ(SelectedName(), "SPrevious");
    }
    // The options page's way to it is dim too.
    GameMenuSetPage(MENU_PAGE_OPTIONS);
    EXPECT_FALSE(GameMenuEntryEnabled(Entry("SoundOptions")));
}

// A click maps the pointer to a step through the bar's fill, which starts 11 pixels into the bar.
// While the button is held the slider follows the cursor at each draw, not the mouse messages.
TEST_F(GameMenu, TheContrastSliderFollowsTheMouseToEitherEndAndToTheNearestStep)
{
    GameMenuInit();
    GameMenuOpen(true, MENU_PAGE_VIDEO);
    GameMenuEntry* contrast = Entry("Contrast");
    const std::int32_t x0 = GameMenuBarStart(contrast), y = RowY("Contrast");
    ASSERT_EQ(x0, 640 / 2 - 59);
    // value is the entry's step and stored the number in the preferences. They differ at the top,
    // where step 99 is kept as 100.
    struct Case
    {
        int x;
        std::uint32_t value, stored;
    };
    // The fill is 265 pixels for steps 0 to 99. Offset 132 gives 132 * 99 / 265 = 49.3 and so 49,
    // and offset 133 gives 49.7 and so 50. Offsets of 277 and -10 are held to the two ends.
    const Case cases[] = {
        {x0 + 288, 99, 100}, // past the bar's fill end
        {x0 + 1, 0, 0},      // before the fill's start
        {x0 + 11 + 132, 49, 49},
        {x0 + 11 + 133, 50, 50},
    };
    for (const Case& c : cases)
    {
        Click(c.x, y);
        EXPECT_EQ(contrast->value, c.value) << c.x;
        EXPECT_EQ(Pref("Contrast"), c.stored) << c.x;
        // The renderer receives the step and not the stored number: 99 at the right end, where the
        // preference reads 100.
        EXPECT_EQ(sRec.option11.back(), static_cast<std::intptr_t>(c.value)) << c.x;
    }
    // Off the bar nothing moves; once grabbed the slider follows the pointer anywhere.
    Click(x0 - 20, y);
    EXPECT_EQ(contrast->value, 50u);
    Send(WM_LBUTTONDOWN, 0, At(x0 + 100, y));
    // The pointer goes far right of the bar and 200 pixels below its row. No mouse move is sent,
    // so the change has to come from the draw reading cursorGet.
    sRec.cursorX = x0 + 600, sRec.cursorY = y + 200;
    GameMenuDraw();
    EXPECT_EQ(contrast->value, 99u);
    Send(WM_LBUTTONUP, 0, At(sRec.cursorX, sRec.cursorY));
    // After the release the cursor moves past the left end. A slider still grabbed would drop to 0
    // at the next draw.
    sRec.cursorX = x0 - 100;
    GameMenuDraw();
    EXPECT_EQ(contrast->value, 99u);
}

// Choices run in a circle, so Right from 2 gives 0 and Left from 0 gives 2. Sliders stop at their
// last step.
TEST_F(GameMenu, TheArrowsWrapChoicesAndStopSliders)
{
    GameMenuInit();
    GameMenuOpen(true, MENU_PAGE_VIDEO);
    Select("LightQuality");
    ASSERT_EQ(Entry("LightQuality")->value, 2u);
    Press(39);
    EXPECT_EQ(Entry("LightQuality")->value, 0u);
    EXPECT_EQ(Pref("Light Quality"), 0u);
    // The renderer's number is not the entry's: choice 0 arrives there as 1.
    EXPECT_EQ(VrGfxGetLightQuality(), 1);
    EXPECT_FALSE(GameMenuHighQualityLighting());
    Press(37);
    EXPECT_EQ(Entry("LightQuality")->value, 2u);
    EXPECT_TRUE(GameMenuHighQualityLighting());

    Select("Gamma");
    // Written straight into the entry, so no gamma call and no sound is recorded for it. The
    // counts are taken after this and after the moves of Select.
    Entry("Gamma")->value = 20;
    const std::size_t gammas = sRec.gammas.size(), sounds = sRec.sounds.size();
    Press(39);
    EXPECT_EQ(Entry("Gamma")->value, 20u);
    EXPECT_EQ(sRec.gammas.size(), gammas); // no change, no call, no sound
    EXPECT_EQ(sRec.sounds.size(), sounds);
    Press(37);
    EXPECT_EQ(Entry("Gamma")->value, 19u);
    // Each gamma step is worth 10 and step 0 would be 55, so step 19 gives 55 + 190 = 245. It
    // agrees with the default, step 10 as 155.
    EXPECT_EQ(sRec.gammas.back(), 245);
}

TEST_F(GameMenu, TheQuitPageStartsOnYesAndItsNoAsksAgainNextTime)
{
    GameMenuInit();
    SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0);
    GameMenuAskQuit();
    EXPECT_EQ(OpenPanels(), (std::vector<std::uint32_t>{PANEL_GAME_MENU}));
    EXPECT_EQ(GameMenuCurrentPage(), MENU_PAGE_QUIT);
    // Unlike the pages that start on their last entry, this one starts on the first answer.
    EXPECT_EQ(SelectedName(), "BigYes");
    Press(40);
    Press(13); // BigNo
    EXPECT_FALSE(GameMenuIsQuitConfirmed());
    EXPECT_EQ(OpenPanels(), std::vector<std::uint32_t>{});
    EXPECT_EQ(sRec.leaves, 0);
    EXPECT_FALSE(IsLeaveRequested());

    // Asking again shows the page once more, because "No" left the confirmed mark unset.
    GameMenuAskQuit();
    EXPECT_EQ(SelectedName(), "BigYes");
    Press(13);
    EXPECT_TRUE(GameMenuIsQuitConfirmed());
    // SetUp had set this to 1 and quitting leaves it so. Save and exit below turns it to 0, and
    // that is how the two ways out differ.
    EXPECT_EQ(GetQuitToDesktop(), 1);
    EXPECT_EQ(sRec.leaves, 1);
    EXPECT_TRUE(IsLeaveRequested());
    EXPECT_EQ(GetPanelState(PANEL_GAME_MENU), 0u);

    // Save and exit, and the main page's exit, leave to the front end.
    SetLeaveRequested(false);
    GameMenuAskSaveAndExit();
    EXPECT_EQ(SelectedName(), "BigYes");
    Press(13);
    EXPECT_EQ(GetQuitToDesktop(), 0);
    EXPECT_EQ(sRec.leaves, 2);
}

TEST_F(GameMenu, TheLayoutCentresThePageAndTheSliderDrawsItsTwoBoxes)
{
    GameMenuInit();
    GameMenuOpen(true, MENU_PAGE_MOUSE);
    // 3 entries of 50 pixels centred on (480 - 80) / 2.
    EXPECT_EQ(GameMenuTop(), 125);
    // The page's top row is its title, which gives -1 like a point outside the page.
    EXPECT_EQ(GameMenuHitTest(125), -1);
    EXPECT_EQ(GameMenuHitTest(175 + 2), 0 - 1); // the title, never chosen
    // Hits count from 3 pixels below a row's top, so 177 still belongs to the title and 178
    // reaches entry 1. The lower end of the page is not shifted: 274 is its last pixel and 275 =
    // 125 + 3 * 50 is outside.
    EXPECT_EQ(GameMenuHitTest(175 + 3), 1);
    EXPECT_EQ(GameMenuHitTest(274), 2);
    EXPECT_EQ(GameMenuHitTest(275), -1);
    // Set directly, so that the next draw alone decides the boxes. They are cleared first because
    // earlier draws may have added their own.
    GameMenuVisibleEntry(1)->value = 128;
    sRec.boxes.clear();
    GameMenuDraw();
    // The untitled bar starts at W / 2 - 144; fill 128 * 265 / 255 = 133.
    ASSERT_EQ(sRec.boxes.size(), 2u);
    const int top = 175 + 36 - 30;
    EXPECT_EQ(sRec.boxes[0].x1, 176);
    // The filled box is the fill plus 12 pixels, here 145 wide, from 176 to 321.
    EXPECT_EQ(sRec.boxes[0].x2, 176 + 133 + 12);
    EXPECT_EQ(sRec.boxes[0].y1, top);
    EXPECT_EQ(sRec.boxes[0].mode, 2);
    EXPECT_EQ(sRec.boxes[1].x1, 176 + 133 + 12);
    // The rest takes up what the fill leaves: 277 - 133 = 144. The two boxes meet without a gap
    // and add up to 289 pixels for any fill.
    EXPECT_EQ(sRec.boxes[1].x2 - sRec.boxes[1].x1, 277 - 133);
    EXPECT_EQ(sRec.boxes[1].mode, 0);
}

TEST_F(GameMenu, ThePagesAreTheTablesOfEitherEdition)
{
    struct Case
    {
        std::uint32_t page;
        int expansion;
        std::vector<std::string> names;
    };
    // On each of the two pages tried both ways the expansion adds one entry right after the title,
    // which moves the others down by one. The slider on the mouse page has an empty name, so it is
    // reached by index and not by Find.
    const Case cases[] = {
        {MENU_PAGE_VIDEO,
         0,
         {"VideoOptions", "LightQuality", "BlendShadow", "Perspective", "Gamma", "Contrast", "SPrevious"}},
        {MENU_PAGE_VIDEO,
         1,
         {"VideoOptions", "Resolution", "LightQuality", "BlendShadow", "Perspective", "Gamma", "Contrast",
          "SPrevious"}},
        {MENU_PAGE_AUTOMAP,
         0,
         {"AutoMapOptions", "AutoMapFade", "AutoMapCenter", "AutoMapParty", "AutoMapPartyNames", "SPrevious"}},
        {MENU_PAGE_AUTOMAP,
         1,
         {"AutoMapOptions", "AutoMapMode", "AutoMapFade", "AutoMapCenter", "AutoMapParty", "AutoMapPartyNames",
          "SPrevious"}},
        {MENU_PAGE_MOUSE, 0, {"MouseSensitivity", "", "SPrevious"}},
    };
    for (const Case& c : cases)
    {
        // The edition is forced before the page opens, as it decides which entries are visible and
        // so which one is the last.
        GameMenuForceExpansion(c.expansion);
        GameMenuOpen(false, c.page);
        std::vector<std::string> names;
        for (int i = 0; i < GameMenuVisibleCount(); ++i)
            names.push_back(GameMenuVisibleEntry(i)->name);
        EXPECT_EQ(names, c.names) << c.page << " " << c.expansion;
        EXPECT_EQ(GameMenuSelected(), GameMenuVisibleCount() - 1);
    }
}

TEST_F(MenuEntries, GammaAndContrastDefaultsConvertToTheirSteps)
{
    GameMenuInit();
    GameMenuOpen(true, MENU_PAGE_VIDEO);
    EXPECT_EQ(Entry("Gamma")->value, 10u);
    // Nothing was stored beforehand and Pref would return 0xDEAD, so reading 155 shows that the
    // default is also written to the preferences.
    EXPECT_EQ(Pref("Gamma"), 155u);
    EXPECT_EQ(Entry("Contrast")->value, 99u);
    EXPECT_EQ(Pref("Contrast"), 100u);
    Select("Gamma");
    Press(39);
    EXPECT_EQ(Pref("Gamma"), 165u);
    EXPECT_EQ(sRec.gammas.back(), 165);

    // Video mode 4 starts contrast at 0.
    GameMenuResetEntries();
    // The first half of the test left 100 in the preferences. Without this delete the second start
    // would read that number and not the default of video mode 4.
    ZRegDeleteValue(MENU_PREFS_KEY, "Contrast", 0);
    gGfxFront.videoMode = 4;
    GameMenuInit();
    GameMenuOpen(false, MENU_PAGE_VIDEO);
    EXPECT_EQ(Entry("Contrast")->value, 0u);
    EXPECT_EQ(Pref("Contrast"), 0u);
}

TEST_F(MenuEntries, TheStoredResolutionIsAppliedAtStart)
{
    // The Resolution entry exists only on the expansion's video page, and Entry would find nothing
    // without it.
    GameMenuForceExpansion(1);
    struct Case
    {
        bool stored;
        DWORD value;
        int mode, width;
        std::uint32_t shown;
    };
    // A stored 0 gives the 640 wide mode 0. A missing value and a 9 beyond the range both end,
    // like a stored 1, in mode 2 at 800 with choice 1 shown.
    const Case cases[] = {{true, 0, 0, 640, 0}, {false, 0, 2, 800, 1}, {true, 1, 2, 800, 1}, {true, 9, 2, 800, 1}};
    for (const Case& c : cases)
    {
        GameMenuResetEntries();
        ClientResetScreen();
        // Begins in the other mode than the one expected, so a start that applied nothing would
        // fail.
        SetScreenResolution(c.mode == 0 ? 2 : 0);
        // Removes what the round before stored, which matters for the case without a value.
        ZRegDeleteValue(MENU_PREFS_KEY, "Resolution", 0);
        if (c.stored)
            ZRegSaveValue(MENU_PREFS_KEY, "Resolution", 0, c.value);
        GameMenuInit();
        EXPECT_EQ(ClientGetScreen().mode, c.mode) << c.stored << " " << c.value;
        EXPECT_EQ(ClientGetScreen().screenWidth, c.width);
        GameMenuOpen(false, MENU_PAGE_VIDEO);
        EXPECT_EQ(Entry("Resolution")->value, c.shown);
    }
}

TEST_F(MenuEntries, AutomapFadeSevenShowsTheFirstValue)
{
    ZRegSaveValue(MENU_PREFS_KEY, "AutoMapFade", 0, 7);
    GameMenuInit();
    GameMenuOpen(false, MENU_PAGE_AUTOMAP);
    EXPECT_EQ(Entry("AutoMapFade")->value, 0u);
    // Party names follow the party setting.
    EXPECT_TRUE(GameMenuEntryEnabled(Entry("AutoMapPartyNames")));
    // Enter changes a choice too. With the party turned off, the names entry must go dim and fall
    // to 0, so it cannot stay on without the setting it depends on.
    Select("AutoMapParty");
    Press(13);
    EXPECT_EQ(Entry("AutoMapParty")->value, 0u);
    GameMenuDraw();
    EXPECT_FALSE(GameMenuEntryEnabled(Entry("AutoMapPartyNames")));
    EXPECT_EQ(Entry("AutoMapPartyNames")->value, 0u);
}

TEST_F(MenuEntries, NpcSpeechChoicesSetSpeechAndText)
{
    GameMenuInit();
    GameMenuOpen(false, MENU_PAGE_SOUND);
    GameMenuEntry* speech = Entry("NPCSpeech");
    struct Case
    {
        std::uint32_t value;
        bool speech, text;
    };
    // 0 is speech alone, 1 is text alone and 2 is both. The sound side keeps the same number as
    // the entry.
    for (const Case& c : {Case{1, false, true}, Case{0, true, false}, Case{2, true, true}})
    {
        speech->value = c.value;
        // Called directly because without sound the page's entries are dim, and neither the arrows
        // nor a click would reach this one.
        speech->onActivate(speech, nullptr);
        EXPECT_EQ(GameMenuNpcSpeechOn(), c.speech) << c.value;
        EXPECT_EQ(GameMenuNpcTextOn(), c.text) << c.value;
        EXPECT_EQ(VrSoundGetNpcSpeech(), c.value);
    }
}

// Damaged numbers go through a real write and read, and every choice and slider on every page must
// then stay below its count. Code that indexes or scales by the value relies on that.
TEST_F(MenuEntries, EveryValueFromAPreferencesFileIsBroughtIntoItsRange)
{
    for (const char* name :
         {"Resolution", "Light Quality", "Blended Shadows", "Perspective", "Gamma", "Contrast", "AutoMapMode",
          "AutoMapFade", "Master Volume", "Music Volume", "Positional Bias", "NPC Speech"})
        ZRegSaveValue(MENU_PREFS_KEY, name, 0, 0xFFFFFFF7u);
    // Stored under a key of its own, with a value just past the slider's last step of 255.
    ZRegSaveValue(MENU_MAC_PREFS_KEY, "Mouse Sensitivity", 0, 300);
    // Written out and then dropped from memory, so the values below have to come back from the
    // file.
    ZRegWriteAll();
    ZRegFreeAll();
    VrSoundReadOptions();
    // Both editions are walked, since Resolution and AutoMapMode are visible in one of them only.
    for (int expansion : {0, 1})
    {
        GameMenuForceExpansion(expansion);
        GameMenuResetEntries();
        GameMenuInit();
        for (std::uint32_t page = 0; page < MENU_PAGE_COUNT; ++page)
        {
            GameMenuOpen(false, page);
            GameMenuDraw();
            for (int i = 0; i < GameMenuVisibleCount(); ++i)
            {
                const GameMenuEntry* e = GameMenuVisibleEntry(i);
                if (e->kind == MENU_CHOICE || e->kind == MENU_SLIDER)
                {
                    // The value is unsigned, so this one comparison also catches a negative
                    // number, which would appear as a very large one.
                    EXPECT_LT(e->value, e->count) << page << " " << e->name;
                }
            }
        }
    }
    GameMenuOpen(false, MENU_PAGE_MOUSE);
    EXPECT_EQ(GameMenuVisibleEntry(1)->value, 255u);
    GameMenuOpen(false, MENU_PAGE_VIDEO);
    // 0xFFFFFFF7 would be -9 as a signed number. It is taken as a large unsigned one and held to
    // the last step, not to 0.
    EXPECT_EQ(Entry("Gamma")->value, 20u);
    EXPECT_EQ(Entry("Contrast")->value, 99u);
}

// The answer of the cursor item source below. It is a namespace variable because that lambda
// captures nothing.
bool sHolding = false;

// Uses game type 1, where the row has eight buttons and slot numbers equal button ids, so slot 1
// is the inventory and slot 7 the menu.
class MiniPanel : public GameMenuTest
{
  protected:
    void SetUp() override
    {
        GameMenuTest::SetUp();
        sHolding = false;
        SetGameType(1);
        MiniPanelSetCursorItemSource([] { return sHolding; });
        SetPanelState(PANEL_MINI, PANEL_OPEN, 0);
    }
    void TearDown() override
    {
        MiniPanelSetCursorItemSource(nullptr);
        SetGameType(0);
        GameMenuTest::TearDown();
    }
    // A click on a slot's middle; true when the panel took it.
    static bool ClickSlot(int slot)
    {
        // Asks for the button's place at each click, because the row moves when a side panel
        // opens. Buttons are 20 pixels wide, so 10 is the middle.
        const LPARAM at = At(MiniPanelButtonX(slot) + 10, 480 - 58);
        // Both messages are sent before the results are joined. A refused press is still followed
        // by its release, and no button stays held for the next click.
        const bool down = Send(WM_LBUTTONDOWN, 0, at);
        const bool up = Send(WM_LBUTTONUP, 0, at);
        return down && up;
    }
};


TEST_F(MiniPanel, ItsStateIsKeptAfterAGameThatEndedWithoutTheMenu)
{
    struct Case
    {
        const char* how;
        bool closeIt, menuHoldsIt;
        DWORD stored;
    };
    // The stored number is 0 for open and 1 for closed. In the last case the panel is off the
    // screen when the game ends, yet 0 is kept, because the menu hid it and not the player.
    const Case cases[] = {
        {"open at the end", false, false, 0},
        {"closed by the player", true, false, 1},
        {"held closed by the menu", false, true, 0},
    };
    for (const Case& c : cases)
    {
        ZRegDeleteValue(MENU_PREFS_KEY, "Mini Panel", 1);
        // With no stored value the panel starts open, which the next line checks.
        UiStart();
        ASSERT_EQ(GetPanelState(PANEL_MINI), 1u) << c.how;
        if (c.closeIt)
            SetPanelState(PANEL_MINI, PANEL_CLOSE, 0);
        if (c.menuHoldsIt)
            GameMenuOpen(true, MENU_PAGE_MAIN);
        UiStop();
        DWORD stored = 0xDEAD;
        ZRegLoadValue(MENU_PREFS_KEY, "Mini Panel", 1, &stored);
        EXPECT_EQ(stored, c.stored) << c.how;
        UiStart();
        // The second start turns the number back into a state: 0 opens the panel and 1 leaves it
        // closed.
        EXPECT_EQ(GetPanelState(PANEL_MINI), c.stored ? 0u : 1u) << c.how;
        UiStop();
    }
}
// Button id 3 is left out in type 0, so from slot 3 on the id is one more than the slot.
TEST_F(MiniPanel, AGameOfType0HasNoPartyButton)
{
    struct Case
    {
        int type;
        std::vector<int> ids;
    };
    for (const Case& c : {Case{0, {0, 1, 2, 4, 5, 6, 7}}, Case{1, {0, 1, 2, 3, 4, 5, 6, 7}}})
    {
        SetGameType(c.type);
        std::vector<int> ids;
        for (int i = 0; i < MiniPanelButtonCount(); ++i)
            ids.push_back(MiniPanelButtonId(i));
        EXPECT_EQ(ids, c.ids) << c.type;
        // The row stays centred. One button of 20 pixels less moves its left end by half of that,
        // from 84 to 74 pixels left of the middle.
        EXPECT_EQ(MiniPanelButtonX(0), 320 - (c.type ? 84 : 74));
    }
}

TEST_F(MiniPanel, ItMovesBesideTheSidePanelsAndHidesBetweenThem)
{
    EXPECT_EQ(MiniPanelGetPosition(), MINI_CENTRE);
    SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0);
    EXPECT_EQ(MiniPanelGetPosition(), MINI_LEFT);
    // In the centre the first button is 84 pixels left of the middle, so the row has moved 118
    // pixels to the left.
    EXPECT_EQ(MiniPanelButtonX(0), 320 - 202);
    SetPanelState(PANEL_INVENTORY, PANEL_CLOSE, 0);
    SetPanelState(PANEL_CHARACTER, PANEL_OPEN, 0);
    EXPECT_EQ(MiniPanelGetPosition(), MINI_RIGHT);
    CloseAllPanels(0, 0);
    SetPanelState(PANEL_STASH, PANEL_OPEN, 0);
    ASSERT_EQ(GetPanelState(PANEL_STASH), 1u);
    EXPECT_EQ(MiniPanelGetPosition(), MINI_HIDDEN);
    EXPECT_FALSE(ClickSlot(1)); // to the world
}

TEST_F(MiniPanel, ItsButtonsOpenThePanelsUnlessTheCursorHoldsAnItem)
{
    EXPECT_TRUE(ClickSlot(1));
    EXPECT_EQ(GetPanelState(PANEL_INVENTORY), 1u);
    EXPECT_EQ(MiniPanelGetPosition(), MINI_LEFT);
    // The inventory has pushed the row to the left, and the second click finds the button at its
    // new place and closes the panel again.
    EXPECT_TRUE(ClickSlot(1));
    EXPECT_EQ(GetPanelState(PANEL_INVENTORY), 0u);
    sHolding = true;
    EXPECT_FALSE(ClickSlot(0));
    EXPECT_EQ(GetPanelState(PANEL_CHARACTER), 0u);
    sHolding = false;
    // Without a source, the client's own cursor item blocks it.
    MiniPanelSetCursorItemSource(nullptr);
    CursorSetItem(CUnitCreate(901, 0, 100, 100, CUNIT_ITEM, 0));
    EXPECT_FALSE(ClickSlot(0));
    // The item leaves the cursor before its unit is removed, so the cursor does not keep pointing
    // at a unit that is gone.
    CursorSetItem(nullptr);
    RemoveUnit(901, CUNIT_ITEM);
    EXPECT_EQ(GetPanelState(PANEL_CHARACTER), 0u);
    MiniPanelSetCursorItemSource([] { return sHolding; });
    // The menu button opens the game menu, which hides the mini panel until it closes.
    EXPECT_TRUE(ClickSlot(7));
    EXPECT_EQ(OpenPanels(), (std::vector<std::uint32_t>{PANEL_GAME_MENU}));
    GameMenuClose(true);
    EXPECT_EQ(OpenPanels(), (std::vector<std::uint32_t>{PANEL_MINI}));
}

TEST_F(MiniPanel, ADeadPlayerHasOnlyTheMenuButton)
{
    player_.mode = 17;
    ClickSlot(0);
    EXPECT_EQ(GetPanelState(PANEL_CHARACTER), 0u);
    // The click on slot 0 pressed nothing here. Below, a press without its release is enough to
    // show that the menu button still reacts.
    EXPECT_FALSE(MiniPanelPressed(7));
    const LPARAM at = At(MiniPanelButtonX(7) + 10, 480 - 58);
    Send(WM_LBUTTONDOWN, 0, at);
    EXPECT_TRUE(MiniPanelPressed(7));
}

// Points by stat number. The source indexes this without a check, so the code may ask for stats 0
// to 5 and no others. Stat 4 drives the stat button and stat 5 the skill button.
std::int32_t sPoints[6];

class LevelUpButtons : public GameMenuTest
{
  protected:
    void SetUp() override
    {
        GameMenuTest::SetUp();
        std::fill(std::begin(sPoints), std::end(sPoints), 0);
        LevelUpSetPointsSource([](std::int32_t stat) { return sPoints[stat]; });
    }
    void TearDown() override
    {
        LevelUpSetPointsSource(nullptr);
        GameMenuTest::TearDown();
    }
};

TEST_F(LevelUpButtons, TheButtonsFollowThePointsEveryFrame)
{
    sPoints[4] = 1;
    sPoints[5] = 2;
    LevelUpUpdate();
    EXPECT_EQ(GetPanelState(PANEL_STAT_BUTTON), 1u);
    EXPECT_EQ(GetPanelState(PANEL_SKILL_BUTTON), 1u);
    sPoints[4] = 0;
    LevelUpUpdate();
    EXPECT_EQ(GetPanelState(PANEL_STAT_BUTTON), 0u); // in the frame the last point went
    // A negative number counts as no points.
    sPoints[5] = -1;
    LevelUpUpdate();
    EXPECT_EQ(GetPanelState(PANEL_SKILL_BUTTON), 0u);
    // Points gained while the character panel shows wait until it closes.
    SetPanelState(PANEL_CHARACTER, PANEL_OPEN, 0);
    sPoints[4] = 5;
    LevelUpUpdate();
    EXPECT_EQ(GetPanelState(PANEL_STAT_BUTTON), 0u);
    SetPanelState(PANEL_CHARACTER, PANEL_CLOSE, 0);
    LevelUpUpdate();
    EXPECT_EQ(GetPanelState(PANEL_STAT_BUTTON), 1u);
    // Nothing changes under the key screen.
    sPoints[4] = 0;
    SetPanelState(PANEL_KEY_CONFIG, PANEL_OPEN, 0);
    LevelUpUpdate();
    // The points are already 0, but the button stays until an update runs without the key screen.
    EXPECT_EQ(GetPanelState(PANEL_STAT_BUTTON), 1u);
}

TEST_F(LevelUpButtons, AClickOpensItsPanelAndAReleaseElsewhereNothing)
{
    sPoints[4] = 1;
    LevelUpUpdate();
    Send(WM_LBUTTONDOWN, 0, At(50, 480 - 120));
    Send(WM_LBUTTONUP, 0, At(200, 200));
    EXPECT_EQ(GetPanelState(PANEL_CHARACTER), 0u);
    EXPECT_EQ(GetPanelState(PANEL_STAT_BUTTON), 1u);
    Send(WM_LBUTTONDOWN, 0, At(50, 480 - 120));
    // Released where it was pressed, the click opens the character panel. The point is still
    // unspent; the button goes because that panel now shows.
    Send(WM_LBUTTONUP, 0, At(50, 480 - 120));
    EXPECT_EQ(GetPanelState(PANEL_CHARACTER), 1u);
    EXPECT_EQ(GetPanelState(PANEL_STAT_BUTTON), 0u);
}

// Covers buttons without points at the larger size, which still have a hover text although their
// panels are closed.
TEST_F(LevelUpButtons, At800x600TheIdleButtonsShowTheirHoverTexts)
{
    UiSetScreenSize(800, 600);
    sRec.cursorX = 400 - 180, sRec.cursorY = 600 - 20;
    // Drawing the stat button also clears the text of an earlier hover, as the last lines show. It
    // therefore comes before the skill button, whose text it would otherwise erase.
    LevelUpDrawStat();
    LevelUpDrawSkill();
    EXPECT_EQ(LevelUpLastHover(), 3986);
    sRec.cursorX = 400 + 180;
    LevelUpDrawStat();
    LevelUpDrawSkill();
    EXPECT_EQ(LevelUpLastHover(), 3987);
    // Without points the panels are closed and a click reaches nothing of theirs.
    EXPECT_FALSE(Send(WM_LBUTTONDOWN, 0, At(sRec.cursorX, sRec.cursorY)));
    sRec.cursorX = 10;
    LevelUpDrawStat();
    EXPECT_EQ(LevelUpLastHover(), 0);
}

using HelpScreen = GameMenuTest;

TEST_F(HelpScreen, ItOpensTheMiniPanelForItselfAndClosesItAgain)
{
    SetKeyCommandMode(1, 0);
    // The screen needs the mini panel while it is drawn. Both starting states are tried, since
    // closing must restore the earlier one and not simply close the panel.
    for (bool miniOpen : {false, true})
    {
        SetPanelState(PANEL_MINI, miniOpen ? PANEL_OPEN : PANEL_CLOSE, 0);
        EXPECT_TRUE(Press('H'));
        Release('H');
        ASSERT_EQ(GetPanelState(PANEL_HELP), 1u);
        HelpDraw();
        EXPECT_EQ(GetPanelState(PANEL_MINI), 1u) << miniOpen;
        Press(27);
        EXPECT_EQ(GetPanelState(PANEL_HELP), 0u);
        EXPECT_EQ(GetPanelState(PANEL_MINI), miniOpen ? 1u : 0u) << miniOpen;
    }
}

TEST_F(HelpScreen, TheHintIsClickedOnceAndStaysAway)
{
    SetPanelState(PANEL_HELP_HINT, PANEL_OPEN, 0);
    // The draw reads the pointer from cursorGet and the click carries it in the message, so both
    // get the same point.
    sRec.cursorX = 640 - 60, sRec.cursorY = 480 - 170;
    const LPARAM at = At(sRec.cursorX, sRec.cursorY);
    // Under the inventory the hint is hidden and takes no click.
    SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0);
    HelpDrawHint();
    EXPECT_FALSE(Send(WM_LBUTTONDOWN, 0, at));
    Send(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(GetPanelState(PANEL_HELP), 0u);
    SetPanelState(PANEL_INVENTORY, PANEL_CLOSE, 0);
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 0, at));
    EXPECT_TRUE(Send(WM_LBUTTONUP, 0, at));
    EXPECT_EQ(GetPanelState(PANEL_HELP), 1u);
    EXPECT_EQ(GetPanelState(PANEL_HELP_HINT), 0u);
    DWORD seen = 0;
    // The click is remembered in the preferences, and that is what keeps the hint away in later
    // games.
    ZRegLoadValue(MENU_PREFS_KEY, "Help Menu", 1, &seen);
    EXPECT_EQ(seen, 1u);
    // The next game reads it and closes the hint at once.
    HelpFreeArt();
    SetPanelState(PANEL_HELP_HINT, PANEL_OPEN, 0);
    HelpDrawHint();
    EXPECT_EQ(GetPanelState(PANEL_HELP_HINT), 0u);
}

TEST_F(HelpScreen, AnUnboundKeyLeavesItsHintWithoutAKey)
{
    // Without string tables there is no format: the hint is empty rather than a crash.
    UChar text[101] = {1};
    // Command 34 loses its key. Both buffers start with a 1, so a function that wrote nothing
    // would fail the checks for an empty text.
    CmdTblUnbindKey(34, 1);
    HelpFormatKeyHint(text, 101, 4199, 34);
    EXPECT_EQ(text[0], 0);
    UChar hint[200] = {1};
    HelpHintText(hint, 200);
    EXPECT_EQ(hint[0], 0);
}

// Adds a player with id 1, which the pets and roster rows below refer to, and starts with no pets
// and the portrait mode reset. The roster and the mode outlive a test, so TearDown clears them
// again.
class HirelingIcon : public GameMenuTest
{
  protected:
    void SetUp() override
    {
        GameMenuTest::SetUp();
        player_.id = 1;
        RosterPetsClear();
        SetGameType(1);
    }
    void TearDown() override
    {
        RosterPetsClear();
        SetGameType(0);
        SetExpansion(false);
        HireablesResetPopup();
        GameMenuTest::TearDown();
    }
};

TEST_F(HirelingIcon, TheModeKeyStepsByGameType)
{
    struct Case
    {
        int type;
        std::vector<std::uint32_t> modes;
    };
    // The mode starts at 0 after the reset. Type 1 goes through 1, 2 and 0, while type 0 leaves
    // out mode 1, the one that shows pets alone.
    for (const Case& c : {Case{0, {2, 0, 2, 0}}, Case{1, {1, 2, 0, 1}}})
    {
        SetGameType(c.type);
        HireablesResetPopup();
        std::vector<std::uint32_t> modes;
        for (int i = 0; i < 4; ++i)
        {
            HireablesCyclePortraits();
            modes.push_back(HireablesGetMode());
        }
        EXPECT_EQ(modes, c.modes) << c.type;
    }
}

TEST_F(HirelingIcon, WithTheStripHiddenF11StopsAtItsRow)
{
    SetKeyCommandMode(1, 0);
    RosterPetsAddOrUpdate(50, 1, 3, 100);
    HireablesUpdatePanel();
    ASSERT_EQ(GetPanelState(PANEL_HIRELING_ICON), 1u);
    // Shown, F11 goes on to its command (the hireling inventory, absent in a classic game).
    ZMsgParams p{window(), WM_KEYDOWN, 122, 0, 0, 0, 0};
    HireablesOnHirelingKey(&p);
    EXPECT_EQ(p.handled, 0u);
    HireablesCyclePortraits();
    HireablesCyclePortraits();
    ASSERT_EQ(HireablesGetMode(), PORTRAITS_HIDDEN);
    HireablesUpdatePanel();
    // Hidden portraits are a mode inside the open panel. The panel itself depends on there being
    // someone to show, as the end of the test checks.
    EXPECT_EQ(GetPanelState(PANEL_HIRELING_ICON), 1u); // the panel stays open
    EXPECT_FALSE(HireablesArePortraitsShown());
    // Without any pet and without party mates the panel closes.
    HireablesResetPopup();
    RosterPetsClear();
    HireablesUpdatePanel();
    EXPECT_EQ(GetPanelState(PANEL_HIRELING_ICON), 0u);
}

TEST_F(HirelingIcon, LifeBarsClampTheHostsPercents)
{
    struct Case
    {
        // 64 bits wide, so that a percent far beyond 32 bits can be tried.
        std::int64_t life;
        bool drawn;
        int width, colour;
    };
    // The width is the percent of 46 pixels, rounded down: 49 * 46 / 100 = 22.5 gives 22. Colour 0
    // holds from 50 up, 1 from 25 and 2 below. Exactly 0 draws no bar, while a negative percent
    // draws one of width 0.
    const Case cases[] = {{0, false, 0, 0},  {100, true, 46, 0}, {250, true, 46, 0},
                          {50, true, 23, 0}, {49, true, 22, 1},  {25, true, 11, 1},
                          {24, true, 11, 2}, {-5, true, 0, 2},   {1LL << 40, true, 46, 0}};
    for (const Case& c : cases)
    {
        const LifeBar bar = HireablesLifeBar(c.life);
        EXPECT_EQ(bar.drawn, c.drawn) << c.life;
        EXPECT_EQ(bar.width, c.width) << c.life;
        EXPECT_EQ(bar.colour, c.colour) << c.life;
    }
}

TEST_F(HirelingIcon, GivingAnItemToTheHireling)
{
    // Builds an item from its flags and the list of types it counts as. By default it meets the
    // requirements and is not two-handed.
    auto item = [](std::uint32_t flags, std::vector<int> types, bool meets = true, bool twoHanded = false)
    {
        HirelingItemView v{};
        v.flags = flags;
        for (int t : types)
            v.typeIs[t] = true;
        v.meetsRequirements = meets;
        v.twoHanded = twoHanded;
        return v;
    };
    struct Case
    {
        const char* what;
        HirelingItemView view;
        std::uint32_t hirelingClass;
        bool accepted;
        int voice;
    };
    // Flag 0x10 marks an identified item and has to be set, while 0x100 refuses it even then.
    // Types 76, 80 and 81 suit any class and have a voice of their own. Otherwise the class
    // decides, and unmet requirements refuse without a voice. Voice 0 occurs with both results, so
    // it does not tell them apart.
    const Case cases[] = {
        {"not identified", item(0, {3}), 271, false, 86},
        {"flag 0x100", item(0x110, {3}), 271, false, 86},
        {"type 76 by any class", item(0x10, {76}), 9999, true, 84},
        {"type 80", item(0x10, {80}), 0, true, 84},
        {"type 81", item(0x10, {81}), 271, true, 84},
        {"armour suits every class", item(0x10, {3}), 9999, true, 0},
        {"a bow for the archer", item(0x10, {27}), 271, true, 0},
        {"a bow for another", item(0x10, {27}), 359, false, 85},
        {"a two-handed sword", item(0x10, {30}, true, true), 359, false, 85},
        {"requirements unmet", item(0x10, {3}, false), 271, false, 0},
    };
    for (const Case& c : cases)
    {
        const HirelingGive g = HireablesCheckItem(c.view, c.hirelingClass, true);
        EXPECT_EQ(g.accepted, c.accepted) << c.what;
        EXPECT_EQ(g.voice, c.voice) << c.what;
    }
}

// The strip over the sample's pet types and icons: party members of the tables' classes, the
// hireling, and one portrait with a count for a row of icontype 2.
class HirelingStrip : public HirelingIcon
{
  protected:
    void SetUp() override
    {
        HirelingIcon::SetUp();
        ASSERT_TRUE(VrWinArchiveOpenGameData()) << "the sample archives beside the test program";
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        // The sample tables are read from the data folder. The scope is optional so that it can
        // end halfway through SetUp, before the expansion is looked up again.
        folder_.emplace();
        ASSERT_TRUE(folder_->moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
        // Back beside the archives, where the expansion's is found.
        folder_.reset();
        ForgetExpansionLookup();
        // The hireling's inventory has popped up once already.
        ZRegSaveValue("Morvex II", "PopupHireling", 0, 1);
        // Runs once the tables and strings are loaded. TearDown goes the other way and shuts this
        // down before it frees them.
        HireablesInit();
        HireablesResetPopup();
        RosterAddPlayer(1, 0, "Alma", 10, 5, 0, 0, 0, "", "");
    }
    void TearDown() override
    {
        VrWinFontSetHoverText(nullptr, 0, 0, 0, 0);
        HireablesShutdown();
        RosterClear();
        DataTblsFreeAllTables();
        StringTableUnload();
        VrWinArchiveCloseGameData();
        ForgetExpansionLookup();
        HirelingIcon::TearDown();
    }
    // Draws the portraits once and lists their pet types from left to right; a party mate counts
    // as type 0. The boxes of earlier draws are dropped, so Bars must be called after this and
    // describes the same draw.
    static std::vector<std::int32_t> Strip()
    {
        sRec.boxes.clear();
        HireablesDrawPortraits();
        std::vector<std::int32_t> types;
        for (int i = 0; i < HireablesPortraitCount(); ++i)
            types.push_back(HireablesPortraitPetType(i));
        return types;
    }
    // The life bars drawn: the x of each bar's filled part.
    static std::vector<int> Bars()
    {
        std::vector<int> xs;
        // Portraits stand 56 pixels apart and the first bar starts at 15, so bars start at 15, 71
        // and so on. The height and the remainder pick them out from the other boxes.
        for (const Recorded::Box& b : sRec.boxes)
            if (b.y1 == 14 && b.y2 == 19 && b.x1 % 56 == 15)
                xs.push_back(b.x1);
        return xs;
    }
    std::optional<ProgramFolderScope> folder_;
};

TEST_F(HirelingStrip, PartyMatesOfTheTablesClassesAndACountedPetRow)
{
    RosterAddPlayer(2, 2, "Brannoc", 8, 5, 0, 0, 0, "", "");
    RosterSetLife(2, 80);
    RosterAddPlayer(3, 9, "Nobody", 8, 5, 0, 0, 0, "", "");   // a class past the tables
    RosterAddPlayer(4, 1, "Stranger", 8, 6, 0, 0, 0, "", ""); // another party
    RosterPetsAddOrUpdate(70, 1, 3, 291);
    RosterPetsAddOrUpdate(71, 1, 3, 291);
    // The class past the tables and the player of party 6 are left out, and the two pets share one
    // portrait of type 3.
    EXPECT_EQ(Strip(), (std::vector<std::int32_t>{0, 3}));
    // The mate's bar only: two pets of the counted row draw none.
    EXPECT_EQ(Bars(), (std::vector<int>{15}));
    RosterPetsRemove(71);
    EXPECT_EQ(Strip(), (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(Bars(), (std::vector<int>{15, 71})); // one pet of a drawhp row has its bar
    // Pets only.
    HireablesCyclePortraits();
    ASSERT_EQ(HireablesGetMode(), PORTRAITS_PETS);
    EXPECT_EQ(Strip(), (std::vector<std::int32_t>{3}));
}

// A counted pet row's number is cut from its end to the portrait's 46 pixels in font 6.
TEST_F(HirelingStrip, APetCountIsCutToThePortraitsWidth)
{
    ASSERT_EQ(VrWinFontInit(), 1);
    VrWinFontSetCurrent(FONT_6);
    UChar one[8], many[24];
    UnicodeFromAscii(one, "2", 8);
    UnicodeFromAscii(many, "12345678901234567890", 24);
    // Makes sure the number really is too wide in this font, since otherwise nothing would be cut
    // and the checks below would prove nothing.
    ASSERT_GT(VrWinFontGetTextWidth(many), 46);
    HireablesCutToWidth(one, 46);
    HireablesCutToWidth(many, 46);
    EXPECT_EQ(UnicodeLength(one), 1u);
    const std::size_t kept = UnicodeLength(many);
    EXPECT_LE(VrWinFontGetTextWidth(many), 46);
    // An empty text would also fit into 46 pixels, so something must be left.
    ASSERT_GT(kept, 0u);
    // The longest head that fits: one digit more would not.
    UChar longer[24];
    UnicodeFromAscii(longer, "12345678901234567890", 24);
    // Ends the copy one digit after the point where the other was cut.
    longer[kept + 1] = 0;
    EXPECT_GT(VrWinFontGetTextWidth(longer), 46);
    EXPECT_EQ(many[0], u'1');
    VrWinFontUnloadAll();
}

TEST_F(HirelingStrip, TheHirelingsInventoryWantsA700msRightClick)
{
    SetExpansion(true);
    RosterPetsAddOrUpdate(60, 1, PET_TYPE_HIRELING, 271);
    // The draw comes first: it lays out the portraits that the hit test below looks for.
    ASSERT_EQ(Strip(), (std::vector<std::int32_t>{PET_TYPE_HIRELING}));
    ASSERT_NE(GetPanelState(PANEL_HIRELING_POPUP), 0u);
    ASSERT_TRUE(HireablesIsOverHirelingIcon(30, 40));
    auto message = [](UINT id)
    {
        ZMsgParams p{window(), id, 0, static_cast<LPARAM>((40 << 16) | 30), 0, 0, 0};
        return p;
    };
    struct Case
    {
        std::uint32_t heldMs;
        bool opens;
    };
    // The limit itself counts as long enough: 699 ms is refused and 700 ms opens the inventory.
    for (const Case& c : {Case{0, false}, Case{699, false}, Case{700, true}})
    {
        SetPanelState(PANEL_HIRELING_INV, PANEL_CLOSE, 0);
        ZMsgParams move = message(WM_MOUSEMOVE);
        // The move starts the hover time, and the clock then runs on by hand until the press.
        HireablesOnMouseMove(&move);
        ClockAdvance(c.heldMs);
        ZMsgParams right = message(WM_RBUTTONDOWN);
        HireablesOnRightButtonDown(&right);
        EXPECT_EQ(right.handled != 0, c.opens) << c.heldMs;
        EXPECT_EQ(GetPanelState(PANEL_HIRELING_INV) != 0, c.opens) << c.heldMs;
        // The press ends the hover: a second one at once starts it again.
        ZMsgParams again = message(WM_RBUTTONDOWN);
        HireablesOnRightButtonDown(&again);
        EXPECT_EQ(again.handled, 0u) << c.heldMs;
    }
    // Pointed at for 700 ms with nothing on the cursor: the tool tip names the key and the hint.
    SetPanelState(PANEL_HIRELING_INV, PANEL_CLOSE, 0); // it covers the strip's half
    ZMsgParams move = message(WM_MOUSEMOVE);
    HireablesOnMouseMove(&move);
    ClockAdvance(HIRELING_HOVER_MS);
    // Cleared just before the draw, so the text read below can only come from it.
    VrWinFontSetHoverText(nullptr, 0, 0, 0, 0);
    Strip();
    char tip[300] = {};
    UnicodeToUtf8(tip, VrWinFontGetHoverText(), sizeof tip);
    // rfind with position 0 tests the beginning of the text. The key's name follows the bracket
    // and is left open, as it depends on the binding.
    EXPECT_EQ(std::string(tip).rfind("Hireling (", 0), 0u) << tip;
    EXPECT_NE(std::string(tip).find("\nRight-click to see its items"), std::string::npos) << tip;
}

} // namespace
