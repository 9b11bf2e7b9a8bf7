// The key configuration screen: its rows, the capture with its armed flag, refusals, the
// wheel, the bottom buttons and the way back to the game menu.
#include "gameui_fixture.h"

#include <vector>

#include "gameui/menus/game_menu.h"
#include "gameui/menus/game_menu_entries.h"
#include "gameui/menus/key_config.h"

namespace
{
std::vector<int> sSounds;

class KeyConfig : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        player_ = CUnit{};
        player_.type = CUNIT_PLAYER;
        player_.mode = 1;
        SetPlayerUnit(&player_);
        SetKeyCommandMode(1, 0);
        sSounds.clear();
        GameMenuForceExpansion(0);
        GameMenuResetEntries();
        KeyConfigSetMouseTablesHook([](bool) {});
        GameMenuInstall();
        KeyConfigInstall();
        GameUiGetParts().playSound = [](int id) { sSounds.push_back(id); };
        KeyConfigInit();
    }
    CUnit player_{};
    void TearDown() override
    {
        KeyConfigFree();
        GameMenuClose(false);
        GameMenuResetEntries();
        GameMenuForceExpansion(-1);
        KeyConfigSetMouseTablesHook(nullptr);
        GameUiTest::TearDown();
    }
    static void Open()
    {
        SetPanelState(PANEL_KEY_CONFIG, PANEL_OPEN, 0);
        ASSERT_EQ(GetPanelState(PANEL_KEY_CONFIG), 1u);
    }
    static int RowOf(std::uint32_t command)
    {
        for (int r = 0; r < KeyConfigRowCount(); ++r)
            if (KeyConfigRowCommand(r) == command)
                return r;
        return -1;
    }
    static LPARAM At(int x, int y) { return static_cast<LPARAM>((y << 16) | (x & 0xFFFF)); }
    static void Wheel(int delta) { Send(WM_MOUSEWHEEL, static_cast<WPARAM>((delta & 0xFFFF) << 16)); }
    static void StartCapture()
    {
        Press(13);
        ASSERT_TRUE(KeyConfigCapturing());
        Release(13); // its own release binds nothing
        ASSERT_TRUE(KeyConfigCapturing());
    }
};

TEST_F(KeyConfig, TheRowsAreTheTablesOfEitherEdition)
{
    const std::vector<std::uint32_t> classic = {
        0, 1,  2,  3,  4,  6,  57, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 39, 40, 57, 22, 23, 24, 25, 26, 57,
        5, 34, 35, 36, 37, 43, 57, 7,  8,  9,  10, 11, 57, 27, 28, 29, 30, 31, 32, 33, 55, 57, 42, 38, 41};
    const std::vector<std::uint32_t> expansion = {0,  1,  2,  54, 3,  4,  6,  57, 12, 13, 14, 15, 16, 17, 18, 19,
                                                  20, 21, 46, 47, 48, 49, 50, 51, 52, 53, 39, 40, 57, 22, 23, 24,
                                                  25, 26, 44, 57, 5,  34, 35, 36, 37, 43, 57, 7,  8,  9,  10, 11,
                                                  45, 57, 27, 28, 29, 30, 31, 32, 33, 55, 57, 42, 38, 41};
    for (int edition : {0, 1})
    {
        GameMenuForceExpansion(edition);
        KeyConfigInit();
        std::vector<std::uint32_t> rows;
        for (int r = 0; r < KeyConfigRowCount(); ++r)
            rows.push_back(KeyConfigRowCommand(r));
        EXPECT_EQ(rows, edition ? expansion : classic);
    }
    EXPECT_EQ(classic.size(), 51u);
    EXPECT_EQ(expansion.size(), 62u);
}

TEST_F(KeyConfig, OpeningTurnsTheKeyCommandsOffAndClosingOn)
{
    Open();
    EXPECT_EQ(GetKeyCommandMode(), 0u);
    EXPECT_FALSE(Press('I')); // no command runs and the screen has no row for it
    EXPECT_EQ(GetPanelState(PANEL_INVENTORY), 0u);
    SetPanelState(PANEL_KEY_CONFIG, PANEL_CLOSE, 0);
    EXPECT_EQ(GetKeyCommandMode(), 1u);
}

TEST_F(KeyConfig, TabBoundToTheFirstCommandLeavesTheAutomapsCellUnbound)
{
    Open();
    const int automap = RowOf(7);
    std::uint32_t tabSlot = CmdTblGetBoundKey(7, 0) == 9 ? 0 : 1;
    ASSERT_EQ(CmdTblGetBoundKey(7, tabSlot), 9);
    EXPECT_EQ(KeyConfigKeyColour(automap, tabSlot), 4);
    Press(39); // the second column: slot 0
    EXPECT_EQ(KeyConfigSelectedSlot(), 0u);
    StartCapture();
    Press(9);
    EXPECT_FALSE(KeyConfigCapturing());
    EXPECT_EQ(CmdTblGetBoundKey(0, 0), 9);
    EXPECT_FALSE(CmdTblIsBound(7, tabSlot));
    EXPECT_EQ(KeyConfigKeyColour(automap, tabSlot), 5);
}

TEST_F(KeyConfig, EnterStartsACaptureItsReleaseBindsNothingAndF5Binds)
{
    Open();
    Press(40);
    ASSERT_EQ(KeyConfigSelectedRow(), 1);
    const std::uint16_t before = CmdTblGetBoundKey(1, 1);
    StartCapture();
    EXPECT_EQ(CmdTblGetBoundKey(1, 1), before);
    Press(116);
    EXPECT_FALSE(KeyConfigCapturing());
    EXPECT_EQ(CmdTblGetBoundKey(1, 1), 116);
    // F5's release and the next Enter are the normal screen's again.
    Release(116);
    Press(13);
    EXPECT_TRUE(KeyConfigCapturing());
}

TEST_F(KeyConfig, EscEndsTheCaptureAndTheNextEscCancelsWithTheBackup)
{
    Open();
    Press(46); // Delete unbinds the first cell
    EXPECT_FALSE(CmdTblIsBound(0, 1));
    StartCapture();
    Press(27);
    EXPECT_FALSE(KeyConfigCapturing());
    EXPECT_EQ(GetPanelState(PANEL_KEY_CONFIG), 1u);
    Press(27);
    EXPECT_EQ(GetPanelState(PANEL_KEY_CONFIG), 0u);
    EXPECT_EQ(GetPanelState(PANEL_GAME_MENU), 1u);
    EXPECT_EQ(GameMenuCurrentPage(), MENU_PAGE_CONTROLS);
    EXPECT_EQ(CmdTblGetBoundKey(0, 1), 'A');
}

TEST_F(KeyConfig, ARefusedKeyShowsItsMessageForTwoSeconds)
{
    Open();
    Press(40); // the inventory has a press action
    StartCapture();
    Press(44);
    EXPECT_TRUE(KeyConfigCapturing());
    EXPECT_EQ(KeyConfigMessage(), KEY_REFUSED_ID);
    ClockAdvance(1999);
    EXPECT_EQ(KeyConfigMessage(), KEY_REFUSED_ID);
    ClockAdvance(1);
    EXPECT_EQ(KeyConfigMessage(), 0);
}

TEST_F(KeyConfig, TheWheelScrollsTwoRowsANotchAndInACaptureBinds)
{
    Open();
    Wheel(-240);
    EXPECT_EQ(KeyConfigFirstRow(), 4);
    Wheel(120);
    EXPECT_EQ(KeyConfigFirstRow(), 2);
    Wheel(60); // under a notch
    EXPECT_EQ(KeyConfigFirstRow(), 2);
    Wheel(1200);
    EXPECT_EQ(KeyConfigFirstRow(), 0);
    StartCapture();
    Wheel(120);
    EXPECT_FALSE(KeyConfigCapturing());
    EXPECT_EQ(CmdTblGetBoundKey(0, 1), KEY_WHEEL_FORWARD);
}

TEST_F(KeyConfig, TheSelectionScrollsTheListAndSkipsBlankRows)
{
    Open();
    for (int i = 0; i < 5; ++i)
        Press(40);
    EXPECT_EQ(KeyConfigSelectedRow(), 5);
    Press(40); // row 6 is blank
    EXPECT_EQ(KeyConfigSelectedRow(), 7);
    for (int i = 0; i < 60; ++i)
        Press(40);
    EXPECT_EQ(KeyConfigSelectedRow(), 50);
    EXPECT_EQ(KeyConfigFirstRow(), 36);
    for (int i = 0; i < 60; ++i)
        Press(38);
    EXPECT_EQ(KeyConfigSelectedRow(), 0);
    EXPECT_EQ(KeyConfigFirstRow(), 0);
}

TEST_F(KeyConfig, AReleaseOnAnotherBottomButtonDoesNothing)
{
    Open();
    auto centre = [](int i)
    {
        const KeyConfigRect r = KeyConfigButtonRect(i);
        return At((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    Send(WM_LBUTTONDOWN, 0, centre(2));
    Send(WM_LBUTTONUP, 0, centre(0));
    EXPECT_EQ(GetPanelState(PANEL_KEY_CONFIG), 1u);
    Send(WM_LBUTTONDOWN, 0, centre(0));
    Send(WM_LBUTTONUP, 0, centre(0));
    EXPECT_EQ(GetPanelState(PANEL_KEY_CONFIG), 0u);
    EXPECT_EQ(GameMenuCurrentPage(), MENU_PAGE_CONTROLS);
}

TEST_F(KeyConfig, AClickOnACellCapturesAndAcceptBringsBackTheMiniPanel)
{
    SetPanelState(PANEL_MINI, PANEL_OPEN, 0);
    GameMenuOpen(true, MENU_PAGE_MAIN);
    GameMenuSetPage(MENU_PAGE_CONTROLS);
    Press(40); // from the last entry to the first selectable one
    ASSERT_STREQ(GameMenuVisibleEntry(GameMenuSelected())->name, "KeysAndButtons");
    Press(13);
    ASSERT_EQ(GetPanelState(PANEL_KEY_CONFIG), 1u);
    // Row 1's first key cell: 640 x 480 puts the list at (10, 10), columns of 190.
    Send(WM_LBUTTONDOWN, 0, At(10 + 190 + 40, 10 + 40 + 18 + 9));
    Send(WM_LBUTTONUP, 0, At(10 + 190 + 40, 10 + 40 + 18 + 9));
    EXPECT_EQ(KeyConfigSelectedRow(), 1);
    ASSERT_TRUE(KeyConfigCapturing());
    Press('K');
    EXPECT_EQ(CmdTblGetBoundKey(1, 1), 'K');
    const KeyConfigRect accept = KeyConfigButtonRect(2);
    Send(WM_LBUTTONDOWN, 0, At(accept.left + 5, accept.top + 5));
    Send(WM_LBUTTONUP, 0, At(accept.left + 5, accept.top + 5));
    EXPECT_EQ(OpenPanels(), (std::vector<std::uint32_t>{PANEL_MINI}));
    EXPECT_EQ(CmdTblGetBoundKey(1, 1), 'K');
    EXPECT_EQ(GetKeyCommandMode(), 1u);
    EXPECT_TRUE(Press('K'));
    EXPECT_EQ(GetPanelState(PANEL_INVENTORY), 1u);
}

TEST_F(KeyConfig, ClosingThePanelInACaptureRestoresTheBackup)
{
    Open();
    Press(46);
    StartCapture();
    SetPanelState(PANEL_KEY_CONFIG, PANEL_CLOSE, 0);
    EXPECT_FALSE(KeyConfigCapturing());
    EXPECT_EQ(CmdTblGetBoundKey(0, 1), 'A');
    EXPECT_EQ(GetKeyCommandMode(), 1u);
    Press(116); // the capture table is off the window
    EXPECT_EQ(CmdTblGetBoundKey(0, 1), 'A');
}
} // namespace
