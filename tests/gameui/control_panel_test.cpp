// The control panel's numbers: globe rows, the smoothing of healing and losses, the stamina
// bar, the experience line and the belt, with values a hostile host may send.
#include "gameui_fixture.h"

#include <climits>

#include "client/act/game_act.h"
#include "gameui/text/color_codes.h"
#include "gameui/control_panel.h"
#include "gameui/control_panel_input.h"
#include "tables/layout_tables.h"
#include "platform/keyboard.h"
#include "platform/win32/message_queue.h"

namespace
{
using ControlPanel = GameUiTest;

TEST_F(ControlPanel, GlobeRowsStayOnTheGlobe)
{
    struct Case
    {
        std::int32_t shown, max;
        bool alive;
        std::int32_t rows;
    };
    const Case cases[] = {
        {1 << 8, 500 << 8, true, 2},  // one point of 500 still shows
        {1 << 8, 500 << 8, false, 0}, // a dead player's empty globe
        {0, 500 << 8, true, 0},
        {250 << 8, 500 << 8, true, 40},
        {500 << 8, 500 << 8, true, 80},
        {INT_MAX, 100 << 8, true, 80}, // a host's overflowing life
        {INT_MAX, INT_MAX, true, 80},
        {-5, 100, true, 0},
        {50, 0, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CtrlPanelLifeRows(c.shown, c.max, c.alive), c.rows) << c.shown << " / " << c.max;
    EXPECT_EQ(CtrlPanelManaRows(INT_MAX, INT_MAX), 80);
    EXPECT_EQ(CtrlPanelManaRows(INT_MAX, 7), 80);
    EXPECT_EQ(CtrlPanelManaRows(1, 500), 0);
    EXPECT_EQ(CtrlPanelSecondLevel(50), 40);
    EXPECT_EQ(CtrlPanelSecondLevel(102), 80);
    EXPECT_EQ(CtrlPanelSecondLevel(INT_MAX), 80);
    EXPECT_EQ(CtrlPanelSecondLevel(-3), 0);
}

TEST_F(ControlPanel, AHealSlidesUpAndALossShowsAtOnce)
{
    CtrlPanelResetSmoothing();
    const std::int32_t max = 1000 << 8;
    std::uint32_t frame = 0;
    EXPECT_EQ(CtrlPanelSmoothStatAt(6, 500 << 8, max, frame++), 500 << 8);
    for (; frame < 30; ++frame)
        CtrlPanelSmoothStatAt(6, 500 << 8, max, frame);
    // A heal of a tenth: below the eighth that shows at once.
    std::int32_t shown = CtrlPanelSmoothStatAt(6, 600 << 8, max, frame);
    EXPECT_GT(shown, 500 << 8);
    EXPECT_LT(shown, 600 << 8);
    int frames = 1;
    while (shown != 600 << 8 && frames < 40)
    {
        const std::int32_t next = CtrlPanelSmoothStatAt(6, 600 << 8, max, ++frame);
        EXPECT_GE(next, shown);
        shown = next;
        ++frames;
    }
    EXPECT_GE(frames, 7);
    EXPECT_LE(frames, 15);
    EXPECT_EQ(CtrlPanelSmoothStatAt(6, 300 << 8, max, ++frame), 300 << 8);
    // A jump of an eighth or more shows at once, for mana too.
    CtrlPanelSmoothStatAt(8, 100 << 8, max, frame);
    EXPECT_EQ(CtrlPanelSmoothStatAt(8, 400 << 8, max, ++frame), 400 << 8);
    EXPECT_EQ(CtrlPanelSmoothStatAt(7, 5, max, frame), 0);
    EXPECT_EQ(CtrlPanelSmoothStatAt(6, 5, 0, frame), 0);
    EXPECT_EQ(CtrlPanelSmoothStatAt(6, INT_MAX, INT_MAX, ++frame), INT_MAX);
    EXPECT_EQ(CtrlPanelSmoothStatAt(6, INT_MIN, INT_MAX, ++frame), 0);
}

TEST_F(ControlPanel, TheStaminaBarsColourAndWidth)
{
    struct Case
    {
        std::int32_t value, max;
        bool blue;
        std::int32_t width, colour;
    };
    const Case cases[] = {
        {100, 100, false, 102, 0},     {50, 100, false, 51, 0},
        {24, 100, false, 24, 1},                                  // under a quarter: red
        {106, 100, false, 102, 2},     {105, 100, false, 102, 0}, // more than 5 over: full and blue
        {10, 100, true, 102, 2},       {0, 0, false, 0, 0},
        {INT_MAX, 100, false, 102, 2}, {INT_MAX, INT_MAX, false, 102, 0},
        {-7, 100, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        const StaminaBar bar = CtrlPanelStaminaBar(c.value, c.max, c.blue);
        EXPECT_EQ(bar.width, c.width) << c.value << " / " << c.max;
        EXPECT_EQ(bar.colour, c.colour) << c.value << " / " << c.max;
    }
}

TEST_F(ControlPanel, TheExperienceLine)
{
    EXPECT_EQ(CtrlPanelExperienceWidth(500, 0, 1000, false), 59);
    EXPECT_EQ(CtrlPanelExperienceWidth(500, 0, 1000, true), 0); // the maximum level
    EXPECT_EQ(CtrlPanelExperienceWidth(100, 200, 1000, false), 0);
    EXPECT_EQ(CtrlPanelExperienceWidth(1000, 1000, 1000, false), 0);
    // Large values are scaled down first and never overflow.
    EXPECT_EQ(CtrlPanelExperienceWidth(2000000000u, 1500000000u, 2500000000u, false), 59);
    EXPECT_EQ(CtrlPanelExperienceWidth(4000000000u, 0, 4100000000u, false), 116);
    EXPECT_EQ(CtrlPanelExperienceWidth(3000000000u, 0, 1000, false), 0); // past the next level
}

TEST_F(ControlPanel, TheBeltsRowsAndFilledMarks)
{
    const std::int32_t rows[] = {3, 2, 1, 4, 2, 3, 4, 4};
    for (std::int32_t t = 0; t < 8; ++t)
    {
        SetBeltType(t);
        EXPECT_EQ(CtrlPanelGetBeltRows(), rows[t]) << t;
    }
    SetBeltType(2);
    SetBeltSlotFilled(0, 1);
    SetBeltSlotFilled(3, 7);
    SetBeltSlotFilled(4, 1); // no such column
    SetBeltSlotFilled(-1, 1);
    EXPECT_EQ(BeltSlotFilled(0), 1);
    EXPECT_EQ(BeltSlotFilled(1), 0);
    EXPECT_EQ(BeltSlotFilled(3), 1);
    EXPECT_EQ(BeltSlotFilled(4), 0);
    SetBeltSlotFilled(0, 0);
    SetBeltSlotFilled(3, 0);
}

// A key name is cut from its end to 28 pixels: here each character is 6 pixels wide.
TEST_F(ControlPanel, TheBeltsKeyNamesItemBoxesAndLabel)
{
    auto width = [](const UChar* t) { return static_cast<int>(UnicodeLength(t)) * 6; };
    struct Case
    {
        const char* name;
        const char* shown;
    };
    for (const Case& c : {Case{"1", "1"}, Case{"Keypad 1", "Keyp"}, Case{"", ""}, Case{"ABCD", "ABCD"}})
    {
        UChar in[32], out[32];
        UnicodeFromAscii(in, c.name, 32);
        BeltFitKeyName(in, out, 32, 28, width);
        char back[32];
        UnicodeToUtf8(back, out, 32);
        EXPECT_STREQ(back, c.shown) << c.name;
    }
    BeltItemView item{};
    EXPECT_EQ(BeltItemBoxColour(item, false), -1);
    EXPECT_EQ(BeltItemBoxColour(item, true), 1);
    item.blocked = true;
    EXPECT_EQ(BeltItemBoxColour(item, true), 0);
    EXPECT_EQ(BeltCursorBoxColour({true, false}, true), 1);
    EXPECT_EQ(BeltCursorBoxColour({false, false}, true), 0);
    EXPECT_EQ(BeltCursorBoxColour({true, true}, false), 3);
    EXPECT_EQ(BeltCursorBoxColour({true, false}, false), 0);

    const UChar name[] = {'P', 'o', 't', 0}, lines[] = {'+', '5', 0};
    item.name = name;
    item.properties = lines;
    UChar label[64];
    BeltItemLabel(item, label, 64);
    const UChar e = ColorEscape();
    const UChar expected[] = {e, 'c', '3', '+', '5', e, 'c', '0', 'P', 'o', 't', 0};
    EXPECT_EQ(UnicodeCompare(label, expected), 0);
    item.plain = true; // quality 3 shows no property lines
    BeltItemLabel(item, label, 64);
    EXPECT_EQ(UnicodeCompare(label, expected + 5), 0);
    BeltItemLabel(item, label, 4); // cut, and ended
    EXPECT_LT(UnicodeLength(label), 4u);

    // Without a source the belt has no items.
    EXPECT_FALSE(CtrlPanelGetBeltItem(0, &item));
    CtrlPanelSetBeltSource([](int box, BeltItemView*) { return box == 2; }, nullptr);
    EXPECT_TRUE(CtrlPanelGetBeltItem(2, &item));
    EXPECT_FALSE(CtrlPanelGetBeltItem(99, &item));
    CtrlPanelSetBeltSource(nullptr, nullptr);
}

// The side frames at 800 x 600 follow the split; a belt's popped rows follow its type, and
// without a belt (type 2) only the four lowest boxes show.
TEST_F(ControlPanel, TheSideFramesAndTheBeltsShownRows)
{
    SideFrame f[10];
    EXPECT_EQ(CtrlPanelSideFrames(640, 3, f), 0);
    EXPECT_EQ(CtrlPanelSideFrames(800, 0, f), 0);
    ASSERT_EQ(CtrlPanelSideFrames(800, 1, f), 5); // the inventory covers the right half
    EXPECT_EQ(f[0].frame, 5);
    EXPECT_EQ(f[0].x, 400);
    EXPECT_EQ(f[2].x, 713);
    EXPECT_EQ(f[2].y, 484);
    ASSERT_EQ(CtrlPanelSideFrames(800, 2, f), 5);
    EXPECT_EQ(f[4].frame, 4);
    EXPECT_EQ(f[1].x, 256);
    EXPECT_EQ(f[1].y, 63);
    ASSERT_EQ(CtrlPanelSideFrames(800, 3, f), 10);
    EXPECT_EQ(f[9].frame, 9);
    const int rows[] = {2, 1, 0, 3, 1, 2, 3, 3};
    for (std::int32_t t = 0; t < 8; ++t)
        EXPECT_EQ(CtrlPanelPoppedRows(t), rows[t]) << t;
    EXPECT_EQ(CtrlPanelPoppedRows(-4), 3);
    EXPECT_EQ(CtrlPanelShownBoxes(16, false), 4);
    EXPECT_EQ(CtrlPanelShownBoxes(16, true), 16);
    EXPECT_EQ(CtrlPanelShownBoxes(200, true), BELT_BOXES); // a damaged belts row
    EXPECT_EQ(CtrlPanelShownBoxes(-1, true), 0);
}

// The hostile icon: only with a hostile player, under the automap when it is open, never over
// the panels it would hide behind.
TEST_F(ControlPanel, TheHostileIconsPlace)
{
    int x = 0, y = 0;
    EXPECT_FALSE(CtrlPanelHostileIconAt(false, &x, &y));
    ASSERT_TRUE(CtrlPanelHostileIconAt(true, &x, &y));
    EXPECT_EQ(x, 640 - 58);
    EXPECT_EQ(y, 45);
    SetPanelState(PANEL_AUTOMAP, PANEL_OPEN, 0);
    ASSERT_TRUE(CtrlPanelHostileIconAt(true, &x, &y));
    EXPECT_EQ(y, 115);
    SetPanelState(PANEL_AUTOMAP, PANEL_CLOSE, 0);
    SetPanelState(PANEL_INVENTORY, PANEL_OPEN, 0);
    EXPECT_FALSE(CtrlPanelHostileIconAt(true, &x, &y));
}
} // namespace

namespace
{
class ControlPanelInput : public GameUiTest
{
  protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        CtrlPanelInstallInput();
        CtrlPanelResetInput();
        player_.type = CUNIT_PLAYER;
        SetPlayerUnit(&player_);
        ASSERT_EQ(SetPanelState(PANEL_CONTROL, PANEL_OPEN, 0), 1u);
    }
    static LPARAM At(int x, int y) { return static_cast<LPARAM>((static_cast<std::uint32_t>(y) << 16) | x); }
    CUnit player_{};
};

TEST_F(ControlPanelInput, ThePanelSwallowsItsStripAndLeavesTheWorldAlone)
{
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 0, At(250, 470))); // the strip, on no element
    EXPECT_FALSE(Send(WM_LBUTTONUP, 0, At(250, 300)));  // released above: not the panel's
    EXPECT_FALSE(Send(WM_LBUTTONDOWN, 0, At(250, 300)));
    EXPECT_TRUE(OpenPanels() == std::vector<std::uint32_t>{PANEL_CONTROL});
}

TEST_F(ControlPanelInput, TheReleasePlaceDecidesWhichButtonActs)
{
    const bool run = KeyCmdAlwaysRun();
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 0, At(320 - 140, 470))); // the run button
    EXPECT_TRUE(Send(WM_LBUTTONUP, 0, At(320, 450)));         // the mini-panel button
    EXPECT_EQ(GetPanelState(PANEL_MINI), 1u);
    EXPECT_EQ(KeyCmdAlwaysRun(), run);
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 0, At(320 - 140, 470)));
    EXPECT_TRUE(Send(WM_LBUTTONUP, 0, At(320 - 140, 470)));
    EXPECT_NE(KeyCmdAlwaysRun(), run);
    // The skill buttons open the skill choice; releasing on one without a press closes it.
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 0, At(140, 470)));
    Send(WM_LBUTTONUP, 0, At(140, 470));
    EXPECT_EQ(GetPanelState(PANEL_SKILL_CHOICE), 1u);
    EXPECT_FALSE(Send(WM_LBUTTONUP, 0, At(140, 470)));
    EXPECT_EQ(GetPanelState(PANEL_SKILL_CHOICE), 0u);
}

TEST_F(ControlPanelInput, TheGlobesToggleTheirNumbers)
{
    const bool life = CtrlPanelShowsLifeText(), mana = CtrlPanelShowsManaText();
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 0, At(70, 440)));
    EXPECT_NE(CtrlPanelShowsLifeText(), life);
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 0, At(640 - 70, 440)));
    EXPECT_NE(CtrlPanelShowsManaText(), mana);
    Send(WM_LBUTTONDOWN, 0, At(70, 440));
    Send(WM_LBUTTONDOWN, 0, At(640 - 70, 440));
    EXPECT_EQ(CtrlPanelShowsLifeText(), life);
}

TEST_F(ControlPanelInput, TheBeltKeysUseOnlyFilledSlotsAndNeverAHirelingInAClassicGame)
{
    static std::vector<std::pair<int, bool>> used;
    used.clear();
    GameUiGetParts().beltUseItem = [](int slot, bool hireling) { used.push_back({slot, hireling}); };
    SetKeyCommandMode(1, 0);
    SetBeltSlotFilled(1, 1);
    EXPECT_TRUE(Press('1')); // the key is the command's, the empty slot does nothing
    EXPECT_TRUE(Press('2'));
    SetExpansion(false);
    InjectKeyEvent(TRUE, MAC_KEY_SHIFT, 0);
    MSG m{};
    for (int i = 0; i < 4 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i)
    {
    }
    Press('2');
    InjectKeyEvent(FALSE, MAC_KEY_SHIFT, 0);
    for (int i = 0; i < 4 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i)
    {
    }
    EXPECT_EQ(used, (std::vector<std::pair<int, bool>>{{1, false}, {1, false}}));
    SetBeltSlotFilled(1, 0);
}

TEST_F(ControlPanelInput, NothingIsTakenFromADeadPlayer)
{
    player_.mode = 17;
    EXPECT_FALSE(Send(WM_LBUTTONDOWN, 0, At(250, 470)));
    EXPECT_FALSE(Send(WM_RBUTTONDOWN, 0, At(250, 470)));
}
} // namespace
