// The key commands: binding rules, the handlers on the window with their modes, the mouse
// codes and the wheel, and the key names.
#include "gameui_fixture.h"

#include "platform/keyboard.h"
#include "platform/win32/message_queue.h"

namespace
{
class KeyCommands : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        SetKeyCommandMode(1, 0);
    }
};

TEST_F(KeyCommands, BindingAKeyTakesItFromItsOldCommand)
{
    std::uint16_t error = 1;
    ASSERT_EQ(CmdTblGetBoundKey(35, 1), 'R');
    EXPECT_TRUE(CmdTblBindKey(0, 0, 'R', &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(CmdTblGetBoundKey(0, 0), 'R');
    EXPECT_EQ(CmdTblGetBoundKey(0, 1), 'A');
    EXPECT_FALSE(CmdTblIsBound(35, 1));
    const char* why = nullptr;
    EXPECT_TRUE(KeyTableIsConsistent(CmdTblCurrent(), &why)) << why;
}

TEST_F(KeyCommands, RefusedBindingsNameTheirReason)
{
    struct Case
    {
        std::uint32_t command, slot, key;
        std::uint16_t error;
    };
    const Case cases[] = {
        {34, 0, KEY_WHEEL_FORWARD, KEY_WHEEL_HELD_ID}, // run has a release action
        {1, 0, 44, KEY_REFUSED_ID},                    // Print Screen on a press command
        {1, 0, 27, KEY_REFUSED_ID},                    // Escape is never bindable
        {1, 0, 38, KEY_REFUSED_ID},                    // nor the arrows
        {56, 0, 'K', 0},                               // the game menu's key is fixed
        {57, 0, 'K', 0},
    };
    for (const Case& c : cases)
    {
        std::uint16_t error = 1;
        EXPECT_FALSE(CmdTblBindKey(c.command, c.slot, c.key, &error)) << c.command << " " << c.key;
        EXPECT_EQ(error, c.error) << c.command << " " << c.key;
    }
    EXPECT_EQ(CmdTblGetBoundKey(42, 1), 44); // the screenshot keeps Print Screen
    EXPECT_EQ(CmdTblGetBoundKey(34, 1), 17);
}

TEST_F(KeyCommands, TheBindableKeysAreTheTables)
{
    struct Case
    {
        std::uint32_t key;
        bool bindable;
    };
    const Case cases[] = {{1, false},   {4, false},   {8, true},   {13, true},   {27, false},      {37, false},
                          {44, true},   {47, true},   {'0', true}, {'Z', true},  {91, false},      {96, true},
                          {135, true},  {144, false}, {145, true}, {186, true},  {193, false},     {219, true},
                          {223, false}, {256, true},  {260, true}, {261, false}, {KEY_NONE, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CmdTblIsKeyBindable(c.key), c.bindable) << c.key;
}

TEST_F(KeyCommands, AHeldKeyPressesOnceAndPassesItsRepeatsOn)
{
    EXPECT_TRUE(Press('I'));
    EXPECT_EQ(GetPanelState(PANEL_INVENTORY), 1u);
    EXPECT_FALSE(Send(WM_KEYDOWN, 'I', static_cast<LPARAM>(1) << 30));
    EXPECT_EQ(GetPanelState(PANEL_INVENTORY), 1u);
    EXPECT_FALSE(Press('Y')); // bound to nothing
}

TEST_F(KeyCommands, AltF4NeverRunsTheF4Hotkey)
{
    static int hotkeys;
    hotkeys = 0;
    GameUiGetParts().skillHotkey = [](int, bool) { ++hotkeys; };
    CUnit player{};
    SetPlayerUnit(&player);
    EXPECT_TRUE(Press(115));
    EXPECT_EQ(hotkeys, 1);
    // Alt held as the platform counts it: its key message taken off the queue.
    auto alt = [](bool down)
    {
        InjectKeyEvent(down ? TRUE : FALSE, MAC_KEY_OPTION, 0);
        MSG m{};
        for (int i = 0; i < 4 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i)
        {
        }
    };
    alt(true);
    ASSERT_NE(GetKeyState(18), 0);
    EXPECT_FALSE(Press(115));
    alt(false);
    EXPECT_EQ(hotkeys, 1);
}

TEST_F(KeyCommands, WithTheStashOpenOnlyTheRestrictedCommandsRun)
{
    ASSERT_EQ(SetPanelState(PANEL_STASH, PANEL_OPEN, 0), 1u);
    EXPECT_EQ(GetKeyCommandMode(), 2u);
    EXPECT_FALSE(Press('I'));
    EXPECT_EQ(GetPanelState(PANEL_INVENTORY), 0u);
    EXPECT_TRUE(Press(13)); // Enter opens the chat line
    EXPECT_EQ(GetPanelState(PANEL_CHAT), 1u);
    SetPanelState(PANEL_STASH, PANEL_CLOSE, 0);
}

TEST_F(KeyCommands, ReleasesRunWhileTheChatLineHoldsTheKeys)
{
    EXPECT_TRUE(Press(16));
    EXPECT_TRUE(KeyCmdStandStill());
    ASSERT_EQ(SetPanelState(PANEL_CHAT, PANEL_OPEN, 0), 1u);
    EXPECT_EQ(GetKeyCommandMode(), 0u);
    EXPECT_FALSE(Press('I'));
    EXPECT_TRUE(Release(16));
    EXPECT_FALSE(KeyCmdStandStill());
    SetPanelState(PANEL_CHAT, PANEL_CLOSE, 0);
    EXPECT_EQ(GetKeyCommandMode(), 1u);
    EXPECT_TRUE(Press('I'));
}

TEST_F(KeyCommands, TheWheelRunsOneCommandANotchWhateverItsSize)
{
    static int steps;
    steps = 0;
    GameUiGetParts().skillCycle = [](int step) { steps += step; };
    CmdTblAccumulateWheel(60);
    EXPECT_EQ(steps, 0);
    CmdTblAccumulateWheel(60);
    EXPECT_EQ(steps, -1); // forward is the previous skill
    CmdTblAccumulateWheel(-360);
    EXPECT_EQ(steps, 0);
}

TEST_F(KeyCommands, TheMouseButtonsRunTheirCommandsPressAndRelease)
{
    CmdTblMouseButton(KEY_MOUSE_MIDDLE, true); // the automap
    EXPECT_EQ(GetPanelState(PANEL_AUTOMAP), 1u);
    CmdTblMouseButton(KEY_MOUSE_X1, true); // item labels while held
    EXPECT_EQ(GetPanelState(PANEL_ITEM_LABELS), 1u);
    CmdTblMouseButton(KEY_MOUSE_X1, false);
    EXPECT_EQ(GetPanelState(PANEL_ITEM_LABELS), 0u);
    const bool run = KeyCmdAlwaysRun();
    CmdTblMouseButton(KEY_MOUSE_X2, true);
    EXPECT_NE(KeyCmdAlwaysRun(), run);
}

TEST_F(KeyCommands, AWheelOnAHeldCommandInAFileIsDropped)
{
    KeyTable t = KeyTableBuiltInDefaults();
    for (KeyBinding& b : t.rows)
        if (b.command == 39)
            b.key = KEY_NONE;
    for (KeyBinding& b : t.rows)
        if (b.command == 34 && b.slot == 0)
            b.key = KEY_WHEEL_FORWARD;
    CmdTblSetCurrent(t);
    EXPECT_EQ(CmdTblGetBoundKey(34, 0), KEY_NONE);
}

TEST_F(KeyCommands, KeyNamesAndShortNames)
{
    struct Case
    {
        std::uint32_t key;
        std::uint16_t name, shortName;
    };
    const Case cases[] = {{45, 3808, 3898}, {47, 3808, 0},     {KEY_NONE, 3762, 0}, {96, 3809, 3899},
                          {135, 3848, 0},   {256, 3766, 3861}, {260, 3770, 3865},   {4, 3766, 0},
                          {18, 3915, 3918}, {223, 3917, 3920}, {'K', 0, 0},         {28, 3776, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(KeyNameStringId(c.key), c.name) << c.key;
        EXPECT_EQ(KeyShortNameStringId(c.key), c.shortName) << c.key;
    }
    CmdTblBindKey(0, 0, 'K', nullptr);
    const UChar* name = CmdTblGetKeyName(0, 0);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name[0], 'K');
    EXPECT_EQ(name[1], 0);
}

TEST_F(KeyCommands, CommandsOffTakeEveryHandlerOffTheWindow)
{
    CmdTblDisable();
    EXPECT_FALSE(Press('I'));
    EXPECT_FALSE(Release(16));
    EXPECT_EQ(GetPanelState(PANEL_INVENTORY), 0u);
}
} // namespace
