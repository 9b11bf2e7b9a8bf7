// The control panel's numbers: globe rows, the smoothing of healing and losses, the stamina
// bar, the experience line and the belt, with values a hostile host may send.
#include "gameui_fixture.h"

#include <climits>

#include "gameui/control_panel.h"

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
} // namespace
