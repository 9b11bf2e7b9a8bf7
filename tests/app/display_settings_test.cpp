// The command line's display settings on the real OpenGL renderer (Mesa offscreen): the client
// hands them to the open renderer, and a windowed/full-screen switch, whose reopened renderer
// starts from the stored preferences, gives them again.
#include <gtest/gtest.h>

#include "app/shell_wiring.h"
#include "client/core/hosted_game.h"
#include "gfx/gfx_fixture.h"
#include "gfx/gfx_front_state.h"
#include "shell/display_switch.h"
#include "ui/ui_control.h"

namespace
{
class DisplaySettings : public GlScreenTest
{
  protected:
    void TearDown() override
    {
        ShellSetDisplaySwitchListener(nullptr);
        VrWinSetFocusHook(nullptr);
        GlScreenTest::TearDown();
    }
};
} // namespace

TEST_F(DisplaySettings, GammaVsyncAndAspectReachTheOpenRendererAndOutliveASwitch)
{
    OpenScreen(0);
    const int stored = GlContextGetInfo().gamma;
    ASSERT_NE(stored, 200);
    gRenderState.vsyncRequest = 0;
    gRenderState.fixedAspect = 1;
    LaunchSettings settings{};
    settings.GAMMA = 200;
    settings.VSYNC = 1;
    settings.ASPECT = 1;
    settings.WINDOW = 1;
    ClientDisplaySwitched(DISPLAY_MODULE_OPENGL, 1, true, &settings);
    EXPECT_EQ(GlContextGetInfo().gamma, 200);
    EXPECT_EQ(gRenderState.vsyncRequest, 1);
    EXPECT_EQ(gRenderState.fixedAspect, 0);

    // Without the listener the switch's renderer forgets the command line's gamma.
    ASSERT_TRUE(SwitchDisplayMode(&settings, false));
    EXPECT_EQ(GlContextGetInfo().gamma, stored);
    ASSERT_TRUE(SwitchDisplayMode(&settings, true));

    AppInstallShellSeams();
    gRenderState.vsyncRequest = 0;
    ASSERT_TRUE(SwitchDisplayMode(&settings, false));
    EXPECT_EQ(GlContextGetInfo().fullScreen, 1);
    EXPECT_EQ(ClientGetLaunchState().rendererChoice, std::uint32_t(DISPLAY_MODULE_OPENGL));
    EXPECT_EQ(GlContextGetInfo().gamma, 200);
    EXPECT_EQ(gRenderState.vsyncRequest, 1);
    ASSERT_TRUE(SwitchDisplayMode(&settings, true));
    EXPECT_EQ(ClientGetLaunchState().rendererChoice, RENDERER_WINDOWED);
    EXPECT_EQ(GlContextGetInfo().gamma, 200);
    int width = 0, height = 0;
    VrGfxGetScreenSize(&width, &height);
    EXPECT_EQ(width, width_) << "full screen and back keep the view's size";
    EXPECT_EQ(height, height_);
}
