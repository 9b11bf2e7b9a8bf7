// The windowed/full-screen switch over a fake graphics front.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vid_driver.h"
#include "shell/display_switch.h"
#include "shell/shell.h"

namespace
{
// Stands in for the graphics front: the display state the switch reads, and a log of what it asked
// for. A step is logged as "module,windowed,step", so "5,0,1" is step 1 of taking module 5 to full
// screen.
struct FakeFront
{
    int videoMode = 5;
    int windowed = 1;
    std::vector<std::string> calls;
    std::vector<int> refuse; // modules whose first step fails
};
FakeFront sFront;

const DisplaySwitchOps kFakeOps{
    [] { return sFront.videoMode; },
    [] { return sFront.windowed; },
    [](int module, int windowed, int step)
    {
    // Logged before the refusal is decided, so a refused step still shows up in the expected
    // calls.
    sFront.calls.push_back(std::to_string(module) + "," + std::to_string(windowed) + "," + std::to_string(step));
    for (int m : sFront.refuse)
        if (m == module && step == 1)
            return 0;
    // Only the second step changes the display, so a switch refused at step 1 leaves the old state
    // in place.
    if (step == 2)
        sFront.windowed = windowed;
    return 1;
    },
    [] { return 0; },
    [] { sFront.calls.push_back("apply"); },
    };

class DisplaySwitch : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The front is global because the captureless lambdas above reach it directly; each test
        // therefore starts from a fresh one.
        sFront = FakeFront{};
        ShellSetDisplaySwitchOps(&kFakeOps);
    }
    void TearDown() override { ShellSetDisplaySwitchOps(nullptr); }
    LaunchSettings settings_{};
};
} // namespace

TEST_F(DisplaySwitch, BeforeTheRendererOpensOnlyTheFlagsChange)
{
    // Video mode 0 stands for no open renderer, so there is nothing to step through and the log
    // stays empty.
    sFront.videoMode = 0;
    settings_.USE3DFX = 1;
    EXPECT_TRUE(SwitchDisplayMode(&settings_, true));
    EXPECT_EQ(settings_.WINDOW, 1);
    EXPECT_EQ(settings_.USE3DFX, 0);
    EXPECT_TRUE(sFront.calls.empty());
}

TEST_F(DisplaySwitch, ARequestThatMatchesTheDisplayDoesNothing)
{
    EXPECT_TRUE(SwitchDisplayMode(&settings_, true));
    EXPECT_TRUE(sFront.calls.empty());
}

namespace
{
void sTold(int module, int windowed, bool done, LaunchSettings*)
{
    // Writes into the same log as the steps, so one comparison also checks where the listener's
    // calls fall between them.
    sFront.calls.push_back((done ? "done " : "told ") + std::to_string(module) + "," + std::to_string(windowed));
}
} // namespace

TEST_F(DisplaySwitch, FullScreenAndBackKeepTheFlagsInStep)
{
    // Set wrongly on purpose: after the switch the flags must name the module in use, so module 5
    // turns D3D off and OPENGL on.
    settings_.D3D = 1;
    EXPECT_TRUE(SwitchDisplayMode(&settings_, false));
    EXPECT_EQ(sFront.calls, (std::vector<std::string>{"5,0,1", "apply", "5,0,2"}));
    EXPECT_EQ(settings_.WINDOW, 0);
    EXPECT_EQ(settings_.OPENGL, 1);
    EXPECT_EQ(settings_.D3D, 0);
    // The client is told after the first step and again once the display is back.
    ShellSetDisplaySwitchListener(sTold);
    sFront.calls.clear();
    EXPECT_TRUE(SwitchDisplayMode(&settings_, true));
    ShellSetDisplaySwitchListener(nullptr);
    EXPECT_EQ(sFront.calls, (std::vector<std::string>{"5,1,1", "told 5,1", "apply", "5,1,2", "done 5,1"}));
    EXPECT_EQ(settings_.WINDOW, 1);
}

TEST_F(DisplaySwitch, AFailedFullScreenTriesTheFirstModuleOnce)
{
    // Module 5 fails at step 1, so module 2 gets its own step 1, and only then does the switch go
    // on to apply and step 2.
    sFront.refuse = {5};
    EXPECT_TRUE(SwitchDisplayMode(&settings_, false));
    EXPECT_EQ(sFront.calls, (std::vector<std::string>{"5,0,1", "2,0,1", "apply", "2,0,2"}));
    EXPECT_EQ(ShellCurrentDisplayModule(), DISPLAY_MODULE_FIRST);
    // Already on the first module, a refusal is final: nothing is tried twice.
    sFront = FakeFront{};
    // The shell still holds module 2 from the switch above, since resetting the fake does not
    // touch it. The reset does bring back the windowed state, without which the request would
    // match the display and do nothing.
    sFront.refuse = {2};
    EXPECT_FALSE(SwitchDisplayMode(&settings_, false));
    EXPECT_EQ(sFront.calls, (std::vector<std::string>{"2,0,1"}));
}

TEST_F(DisplaySwitch, TheDriversHooksAskForASwitchOnlyWhenTheDisplayMustChange)
{
    ASSERT_TRUE(SelectDisplayModule(0));
    // Taking a request also clears it, so one left by an earlier test cannot spoil the first case.
    ShellTakeDisplaySwitchRequest();
    struct Case
    {
        const char* what;
        int windowed;
        std::uint8_t taking;
        bool switches;
    };
    // The order of the rows matters, as the hook remembers between calls that an alert took the
    // full screen. Rows 2, 4 and 5 have the same input, but only row 4 follows such an alert, and
    // it uses the memory up.
    const Case cases[] = {
        {"an alert takes a windowed display", 1, 1, false},
        {"it gives it back", 1, 0, false}, // a player's own window is not sent to full screen
        {"an alert takes the full screen", 0, 1, true},
        {"the window it left gets the screen back", 1, 0, true},
        {"and again, with nothing left to undo", 1, 0, false},
    };
    for (const Case& c : cases)
    {
        // The hook only leaves a request and no switch is carried out here, so the display state
        // is set by hand for each row.
        sFront.windowed = c.windowed;
        EXPECT_EQ(ZVidDriverCallModeHook(c.taking), 1) << c.what;
        EXPECT_EQ(ShellTakeDisplaySwitchRequest(), c.switches) << c.what;
    }
    sFront.windowed = 1;
    ShellMessageBoxHook();
    EXPECT_FALSE(ShellTakeDisplaySwitchRequest());
    sFront.windowed = 0;
    ShellMessageBoxHook();
    EXPECT_TRUE(ShellTakeDisplaySwitchRequest());
    // No renderer to convert through: the cursor hooks refuse rather than move the cursor anywhere.
    std::int16_t x = 5, y = 6;
    std::int32_t gx = 0, gy = 0;
    EXPECT_EQ(ShellCursorSetHook(&x, &y), 0);
    EXPECT_EQ(ShellCursorGetHook(&gx, &gy), 0);
    EXPECT_EQ(ShellCursorGetHook(nullptr, &gy), 0);
}

TEST(DisplayModules, TheFrontsKindsAndTheirModules)
{
    // Each pair is a kind and its expected module; kinds outside 1 to 4 give 0.
    const int cases[][2] = {{1, 2}, {2, 4}, {3, DISPLAY_MODULE_OPENGL}, {4, 7}, {0, 0}, {5, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DisplayModuleForKind(c[0]), c[1]) << c[0];
}
