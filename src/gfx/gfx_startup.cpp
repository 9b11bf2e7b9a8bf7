// Start-up and shut-down of the graphics front for the program's entry.
#include "gfx/gfx_startup.h"

#include "base/registry.h"
#include "gfx/display_modes.h"
#include "gfx/gfx_front.h"
#include "gfx/render_options.h"
#include "util/log_thread.h"

// The value is unsigned, so the one test against 1 also rejects a stored -1, which reads as
// 4294967295.
int VrGfxResolutionFromPrefs()
{
    DWORD value = kDefaultResolutionMode;
    if (!ZRegLoadValue(kGfxPrefsKey, "Resolution", 0, &value))
        return kDefaultResolutionMode;
    // The options screen stores its choice: 0 for 640 x 480, 1 for 800 x 600.
    if (value > 1)
    {
        LogMessage("Ignoring the resolution preference %u", value);
        return kDefaultResolutionMode;
    }
    return static_cast<int>(value);
}

// The order matters: VrGfxSetOption forwards to the active renderer, so the options can be set
// only once VrGfxInit has opened it, and they are set before the window is created. Either failure
// closes the front before returning.
bool VrGfxStartMainWindow(HINSTANCE instance, WNDPROC windowProc, int windowed)
{
    int module = 0, option4 = 0, depth = 0;
    std::uint32_t display = 0;
    DisplayModeDesc mode640{}, mode800{};
    MacGetDisplayModes(&module, &option4, &depth, &display, &mode640, &mode800);
    if (!VrGfxInit(instance, windowProc, kVideoModeOpenGL, windowed))
    {
        LogMessage("The graphics front does not open");
        VrGfxClose();
        return false;
    }
    VrGfxSetOption(0, static_cast<std::intptr_t>(display));
    VrGfxSetOption(2, reinterpret_cast<std::intptr_t>(&mode640));
    VrGfxSetOption(3, reinterpret_cast<std::intptr_t>(&mode800));
    VrGfxSetOption(4, option4);
    VrGfxSetOption(5, depth);
    if (!VrGfxCreateWindow(windowed, VrGfxResolutionFromPrefs()))
    {
        LogMessage("The main window does not open");
        VrGfxClose();
        return false;
    }
    return true;
}

// Does nothing while no renderer is open, so it may follow a failed start.
void VrGfxStopMainWindow()
{
    if (VrGfxGetRenderer())
    {
        // The window goes first, while its renderer is still open; it is null when none was
        // created.
        if (VrGfxGetWindow())
            VrGfxDestroyWindow();
        VrGfxClose();
    }
}
