// The switch runs on the main thread between two frames; the renderer is let finish its frame.
#include "shell/display_switch.h"

#include <sched.h>
#include <unistd.h>

#include "base/log.h"
#include "base/registry.h"
#include "gfx/display_modes.h"
#include "gfx/gfx_front.h"
#include "platform/vid_driver.h"
#include "platform/win32/win32_user.h"
#include "platform/win32/message_box.h"
#include "shell/module_loop.h"
#include "shell/shell.h"
#include "shell/shell_resources.h"
#include "util/log_thread.h"

namespace
{
// Answers 0 at once, so with the front's own calls the wait in SwitchDisplayMode ends at its first
// check; a replaced table can make it wait.
int sRendererBusy() { return 0; }

// Drops the result to fit the table's void signature, so an unknown display kind does not fail the
// switch.
void sApplyOptions() { ApplyDisplayOptions(); }

constexpr DisplaySwitchOps kFrontOps{VrGfxGetVideoMode, VrGfxIsWindowed, VrGfxSwitchModule, sRendererBusy,
                                     sApplyOptions};

struct DisplaySwitchState
{
    const DisplaySwitchOps* ops = &kFrontOps;
    int module = DISPLAY_MODULE_OPENGL;
    std::uint32_t displayId = 0;
    // Set only while ShellMessageBoxHook runs its command; SwitchDisplayMode then skips the wait
    // for the renderer.
    bool messageBox = false;
    bool windowedForOthers = false; // the mode hook left full screen for an alert or another program
    DisplaySwitchListener listener = nullptr;
};
DisplaySwitchState sDisplay;

constexpr const char* kVideoPrefs[] = {"Video Mode",   "Video Engine", "Display ID",
                                       "Video Detect", "Engine Names", "32 Bit Video",
                                       "1-Resolution", "1-Expert",     "Dont Show Again"};

// The renderer flags come out the same for any module; only WINDOW follows the argument.
void sSetRendererFlags(LaunchSettings* settings, bool windowed)
{
    settings->USE3DFX = 0;
    settings->OPENGL = 1;
    settings->RAVE = 0;
    settings->D3D = 0;
    settings->WINDOW = windowed ? 1 : 0;
}
} // namespace

void ShellSetDisplaySwitchOps(const DisplaySwitchOps* ops)
{
    // Another front starts the switch afresh: the default module until the display options say.
    const DisplaySwitchListener listener = sDisplay.listener;
    // The whole state is replaced, so the listener has to be saved before and put back after.
    sDisplay = DisplaySwitchState{};
    sDisplay.ops = ops ? ops : &kFrontOps;
    sDisplay.listener = listener;
}
void ShellSetDisplaySwitchListener(DisplaySwitchListener listener) { sDisplay.listener = listener; }

int ShellCurrentDisplayModule() { return sDisplay.module; }

int DisplayModuleForKind(int kind)
{
    switch (kind)
    {
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return DISPLAY_MODULE_OPENGL;
    case 4:
        return 7;
    default:
        return 0;
    }
}

bool ApplyDisplayOptions()
{
    int kind = 0, option4 = 0, depth = 0;
    std::uint32_t display = 0;
    DisplayModeDesc mode640{}, mode800{};
    MacGetDisplayModes(&kind, &option4, &depth, &display, &mode640, &mode800);
    const int module = DisplayModuleForKind(kind);
    if (module == 0)
    {
        LogMessage("ApplyDisplayOptions: an unknown display kind %d; the display module stays %d", kind,
                   sDisplay.module);
        return false;
    }
    // Stored only once the kind is known, so a refusal leaves both the module and the renderer's
    // options as they were.
    sDisplay.module = module;
    VrGfxSetOption(5, depth);
    VrGfxSetOption(0, static_cast<std::intptr_t>(display));
    VrGfxSetOption(2, reinterpret_cast<std::intptr_t>(&mode640));
    VrGfxSetOption(3, reinterpret_cast<std::intptr_t>(&mode800));
    VrGfxSetOption(4, option4);
    return true;
}

std::uint8_t ShellModeHook(std::uint8_t takingScreen)
{
    const bool windowed = sDisplay.ops->isWindowed() != 0;
    // A full-screen game makes way for whoever takes the screen, and goes back to full screen once
    // it is given back; a player's own windowed display stays as it is.
    if (takingScreen && !windowed)
    {
        // Remembers that this hook left full screen; without it, giving the screen back would also
        // pull a player's chosen window to full screen.
        sDisplay.windowedForOthers = true;
        DoShellCommand(129);
    }
    else if (!takingScreen && windowed && sDisplay.windowedForOthers)
    {
        sDisplay.windowedForOthers = false;
        DoShellCommand(129);
    }
    return 1;
}

void ShellMessageBoxHook()
{
    // Raised around the command so that a switch made inside it does not wait for a frame. This
    // hook does not set windowedForOthers itself.
    sDisplay.messageBox = true;
    if (sDisplay.ops->isWindowed() == 0)
        DoShellCommand(129);
    sDisplay.messageBox = false;
}

std::uint8_t ShellCursorSetHook(std::int16_t* x, std::int16_t* y)
{
    if (!x || !y)
        return 0;
    // The point takes its vertical part first, hence y before x.
    GfxPoint16 point{*y, *x};
    if (!VrGfxViewToGlobal(&point))
        return 0;
    // Packs h into the high half and v into the low half. The 16-bit casts keep a negative v from
    // spilling its sign into h: h 2 and v -1 give 0x0002FFFF.
    MacWarpCursor(static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(point.h)) << 16 |
                                            static_cast<std::uint16_t>(point.v)));
    return 1;
}

std::uint8_t ShellCursorGetHook(std::int32_t* x, std::int32_t* y)
{
    if (!x || !y)
        return 0;
    POINT global{};
    MacGetGlobalMouse(&global);
    GfxPoint16 point{static_cast<std::int16_t>(global.y), static_cast<std::int16_t>(global.x)};
    // The caller's x and y are written only after the conversion succeeds.
    if (!VrGfxGlobalToView(&point))
        return 0;
    *x = point.h;
    *y = point.v;
    return 1;
}

bool SelectDisplayModule(std::uint32_t displayId)
{
    sDisplay.displayId = displayId;
    if (!ZVidDriverSelect(0))
        return false;
    VidDriver* driver = ZVidDriverCurrent();
    if (!driver || !driver->ops)
        return false;
    // The 32-bit mode is opened last and so is the one left set. Hooks are installed only after
    // both modes open; a driver without setMode passes.
    for (std::uint32_t bits : {8u, 32u})
    {
        VidRequestedMode mode{800, 600, 800, bits, 0};
        if (driver->ops->setMode && !driver->ops->setMode(&mode, nullptr, 0, nullptr))
            return false;
    }
    SetMessageBoxHook(ShellMessageBoxHook);
    ZVidDriverSetModeHook(ShellModeHook);
    ZVidDriverSetCursorSetHook(ShellCursorSetHook);
    ZVidDriverSetCursorGetHook(ShellCursorGetHook);
    return true;
}

void ResetVideoPrefs()
{
    // Results are ignored, so one value that cannot be deleted does not keep the others.
    for (const char* name : kVideoPrefs)
        ZRegDeleteValue("Morvex II Mac", name, 0);
}

bool SwitchDisplayMode(LaunchSettings* settings, bool wantWindowed)
{
    const DisplaySwitchOps& ops = *sDisplay.ops;
    // With no video mode open there is nothing to switch; only the launch flags are changed, for a
    // later start to read.
    if (ops.videoMode() == 0)
    {
        if (wantWindowed)
            settings->USE3DFX = 0;
        settings->WINDOW = wantWindowed ? 1 : 0;
        return true;
    }
    // Already as wished: neither the settings nor the listener are touched.
    if ((ops.isWindowed() != 0) == wantWindowed)
        return true;
    if (!sDisplay.messageBox)
        while (ops.rendererBusy())
            sched_yield();
    const int windowed = wantWindowed ? 1 : 0;
    // Step 1 comes before the options and step 2 after them. If module 5 refuses full screen,
    // module 2 is tried; a refused window, or a refusal by module 2 itself, fails at once.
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
    if (sDisplay.listener)
        sDisplay.listener(sDisplay.module, windowed, false, settings);
    sSetRendererFlags(settings, wantWindowed);
    // With the front's own table this may change sDisplay.module, so step 2 and the second
    // listener call read it again instead of keeping the value from step 1.
    if (ops.applyOptions)
        ops.applyOptions();
    if (!ops.switchModule(sDisplay.module, windowed, 2))
    {
        ResetVideoPrefs();
        return false;
    }
    if (sDisplay.listener)
        sDisplay.listener(sDisplay.module, windowed, true, settings);
    return true;
}

std::string VideoResetAlertText()
{
    std::string text = ShellIndString(200, 15);
    const std::string explanation = ShellIndString(200, 16);
    // The blank line goes in only when there is a first text to separate.
    if (!explanation.empty())
        text += (text.empty() ? "" : "\n\n") + explanation;
    if (text.empty())
        text = "Morvex II could not set up its display; its video settings were reset to their defaults.";
    return text;
}

// _exit runs no exit handlers and flushes no stdio buffers, so the registry and the log must be
// written out before it.
void ResetVideoPrefsAndExit()
{
    ResetVideoPrefs();
    MacMessageBox(VideoResetAlertText().c_str(), SHELL_PRODUCT_NAME, MB_OK | MB_ICONHAND);
    ZRegWriteAll();
    ZLogFlushAll();
    _exit(SHELL_EXIT_START_FAILED);
}

void ReapplyDisplayMode()
{
    // The present state is passed on as the wish: full screen now asks for a window, and a window
    // asks for full screen.
    const bool fullScreen = sDisplay.ops->isWindowed() == 0;
    // Deep inside a screen loop there is no way back to the shell: say why, keep the reset, end.
    if (!SwitchDisplayMode(ShellGetLaunchSettings(), fullScreen))
        ResetVideoPrefsAndExit();
}
