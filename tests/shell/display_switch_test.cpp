// The windowed/full-screen switch over a fake graphics front.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/display_switch.h"

namespace
{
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
    sFront.calls.push_back(std::to_string(module) + "," + std::to_string(windowed) + "," + std::to_string(step));
    for (int m : sFront.refuse)
        if (m == module && step == 1)
            return 0;
    if (step == 2)
        sFront.windowed = windowed;
    return 1;
    },
    [] { return 0; },
    };

class DisplaySwitch : public testing::Test
{
  protected:
    void SetUp() override
    {
        sFront = FakeFront{};
        ShellSetDisplaySwitchOps(&kFakeOps);
    }
    void TearDown() override { ShellSetDisplaySwitchOps(nullptr); }
    LaunchSettings settings_{};
};
} // namespace

TEST_F(DisplaySwitch, BeforeTheRendererOpensOnlyTheFlagsChange)
{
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

TEST_F(DisplaySwitch, FullScreenAndBackKeepTheFlagsInStep)
{
    settings_.D3D = 1;
    EXPECT_TRUE(SwitchDisplayMode(&settings_, false));
    EXPECT_EQ(sFront.calls, (std::vector<std::string>{"5,0,1", "5,0,2"}));
    EXPECT_EQ(settings_.WINDOW, 0);
    EXPECT_EQ(settings_.OPENGL, 1);
    EXPECT_EQ(settings_.D3D, 0);
    EXPECT_TRUE(SwitchDisplayMode(&settings_, true));
    EXPECT_EQ(settings_.WINDOW, 1);
}

TEST_F(DisplaySwitch, AFailedFullScreenTriesTheFirstModuleOnce)
{
    sFront.refuse = {5};
    EXPECT_TRUE(SwitchDisplayMode(&settings_, false));
    EXPECT_EQ(sFront.calls, (std::vector<std::string>{"5,0,1", "2,0,1", "2,0,2"}));
    EXPECT_EQ(ShellCurrentDisplayModule(), DISPLAY_MODULE_FIRST);
    // Already on the first module, a refusal is final: nothing is tried twice.
    sFront = FakeFront{};
    sFront.refuse = {2};
    EXPECT_FALSE(SwitchDisplayMode(&settings_, false));
    EXPECT_EQ(sFront.calls, (std::vector<std::string>{"2,0,1"}));
}
