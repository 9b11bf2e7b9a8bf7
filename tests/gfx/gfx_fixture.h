// Shared set-up of the graphics tests: preferences in a fresh folder, and a front opened
// on the real OpenGL renderer (Mesa under SDL's offscreen driver) in a window.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "base/registry.h"
#include "gfx/gfx_front.h"
#include "gfx/gl_context.h"
#include "gfx/render_options.h"
#include "platform/process.h"
#include "platform/win32/window_paint.h"
#include "support/temp_dir.h"

// Each test points the environment at a folder of its own; the registry is read afresh.
class GfxPrefsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_.path() / "data").c_str(), 1);
        ZRegFreeAll(); // values read before now came from elsewhere
        // The display needs no settling time offscreen.
        GlContextSetShellHooks([] {}, nullptr);
    }
    void TearDown() override { ZRegFreeAll(); }
    TempDir dir_;
};

class GlScreenTest : public GfxPrefsTest
{
  protected:
    void OpenScreen(int resolutionMode)
    {
        ASSERT_TRUE(VrGfxInit(EmuGetAppInstance(), DefWindowProc, kVideoModeOpenGL, 1));
        ASSERT_TRUE(VrGfxCreateWindow(1, resolutionMode));
        VrGfxGetScreenSize(&width_, &height_);
    }
    void TearDown() override
    {
        GfxPrefsTest::TearDown();
        if (VrGfxGetRenderer())
        {
            if (VrGfxGetWindow())
                VrGfxDestroyWindow();
            VrGfxClose();
        }
    }
    std::vector<std::uint8_t> ReadScreen()
    {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width_) * height_ * 3);
        VrGfxReadPixels(rgb.data());
        return rgb;
    }
    int width_ = 0, height_ = 0;
};

// A palette of 4-byte entries (red, green, blue, unused) from a list of colours; the rest black.
inline std::vector<std::uint8_t> MakePalette(std::initializer_list<std::array<std::uint8_t, 3>> colours)
{
    std::vector<std::uint8_t> p(1024, 0);
    int i = 0;
    for (const auto& c : colours)
    {
        p[i * 4] = c[0];
        p[i * 4 + 1] = c[1];
        p[i * 4 + 2] = c[2];
        ++i;
    }
    return p;
}
