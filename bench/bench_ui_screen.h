// What the in-game UI benchmarks share: preferences in a fresh folder, Mesa under SDL's offscreen
// driver, and an 800 x 600 GL screen with a grey palette, the sample archives and the strings.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "base/startup.h"
#include "gameui/ui_frame.h"
#include "gfx/gfx_front.h"
#include "gfx/gl_context.h"
#include "gfx/render_options.h"
#include "lang/string_table.h"
#include "platform/process.h"
#include "platform/win32/window_paint.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

// Set up before anything reads the environment: one static of this a program.
struct BenchUiEnvironment
{
    explicit BenchUiEnvironment(const char* name)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "4", 0);
        std::string folder = std::string("/tmp/mx_bench_") + name + "_XXXXXX";
        if (mkdtemp(folder.data()))
        {
            setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
            setenv("XDG_DATA_HOME", folder.c_str(), 1);
        }
    }
};

// False when no GL screen opens; the rest is best effort (the sample art beside the program,
// when it is there).
inline bool BenchOpenUiScreen()
{
    MacStartupTouch();
    GlContextSetShellHooks([] {}, nullptr);
    if (!VrGfxInit(EmuGetAppInstance(), DefWindowProc, kVideoModeOpenGL, 1) || !VrGfxCreateWindow(1, 1))
        return false;
    std::vector<std::uint8_t> palette(1024);
    for (int i = 1; i < 256; ++i)
        palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = static_cast<std::uint8_t>(i);
    VrGfxSetPalette(palette.data());
    VrWinArchiveOpenGameData();
    StringTableLoad(0, "ENG", 1);
    UiSetScreenSize(800, 600);
    return true;
}
