// The switch runs on the main thread between two frames; the renderer is let finish its frame.
#include "shell/display_switch.h"

#include <sched.h>
#include <unistd.h>

#include "base/log.h"
#include "base/registry.h"
#include "gfx/gfx_front.h"
#include "platform/message_box.h"
#include "shell/module_loop.h"
#include "shell/shell.h"

namespace
{
int sRendererBusy() { return 0; }

constexpr DisplaySwitchOps kFrontOps{VrGfxGetVideoMode, VrGfxIsWindowed, VrGfxSwitchModule, sRendererBusy};

struct DisplaySwitchState
{
    const DisplaySwitchOps* ops = &kFrontOps;
    int module = DISPLAY_MODULE_OPENGL;
};
DisplaySwitchState sDisplay;

constexpr const char* kVideoPrefs[] = {"Video Mode",   "Video Engine", "Display ID",
                                       "Video Detect", "Engine Names", "32 Bit Video",
                                       "1-Resolution", "1-Expert",     "Dont Show Again"};

void sSetRendererFlags(LaunchSettings* settings, bool windowed)
{
    settings->USE3DFX = 0;
    settings->OPENGL = 1;
    settings->RAVE = 0;
    settings->D3D = 0;
    settings->WINDOW = windowed ? 1 : 0;
}
} // namespace

void ShellSetDisplaySwitchOps(const DisplaySwitchOps* ops) { sDisplay.ops = ops ? ops : &kFrontOps; }

int ShellCurrentDisplayModule() { return sDisplay.module; }

void ResetVideoPrefs()
{
    for (const char* name : kVideoPrefs)
        ZRegDeleteValue("Morvex II Mac", name, 0);
}

bool SwitchDisplayMode(LaunchSettings* settings, bool wantWindowed)
{
    const DisplaySwitchOps& ops = *sDisplay.ops;
    if (ops.videoMode() == 0)
    {
        if (wantWindowed)
            settings->USE3DFX = 0;
        settings->WINDOW = wantWindowed ? 1 : 0;
        return true;
    }
    if ((ops.isWindowed() != 0) == wantWindowed)
        return true;
    while (ops.rendererBusy())
        sched_yield();
    const int windowed = wantWindowed ? 1 : 0;
    if (!ops.switchModule(sDisplay.module, windowed, 1))
    {
        // Full screen may refuse the module in use; the first module is tried once.
        if (wantWindowed || sDisplay.module == DISPLAY_MODULE_FIRST ||
            !ops.switchModule(DISPLAY_MODULE_FIRST, windowed, 1))
        {
            ResetVideoPrefs();
            return false;
        }
        sDisplay.module = DISPLAY_MODULE_FIRST;
    }
    sSetRendererFlags(settings, wantWindowed);
    if (!ops.switchModule(sDisplay.module, windowed, 2))
    {
        ResetVideoPrefs();
        return false;
    }
    return true;
}

void ReapplyDisplayMode()
{
    const bool fullScreen = sDisplay.ops->isWindowed() == 0;
    if (SwitchDisplayMode(ShellGetLaunchSettings(), fullScreen))
        return;
    // Deep inside a screen loop there is no way back to the shell: say why, keep the reset, end.
    MacMessageBox("Morvex II could not set up its display. The video settings were reset to their defaults; "
                  "start the game again.",
                  SHELL_PRODUCT_NAME, MB_OK | MB_ICONHAND);
    ZRegWriteAll();
    ZLogFlushAll();
    _exit(SHELL_EXIT_START_FAILED);
}
