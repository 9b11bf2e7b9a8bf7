// Opening and closing the main window the way the shell does at start-up and exit: the
// display modes go to the renderer, the front opens the OpenGL renderer and the window at
// the resolution of the "Resolution" preference (800 x 600 when it is missing or unknown).
#pragma once

#include "platform/win32/win32_user.h"

inline constexpr int kDefaultResolutionMode = 1;

// The resolution mode of the preference: 0 (640 x 480) or 1 (800 x 600).
int VrGfxResolutionFromPrefs();
// False, with a log line, when the renderer or the window does not open; the front is closed again.
bool VrGfxStartMainWindow(HINSTANCE instance, WNDPROC windowProc, int windowed);
void VrGfxStopMainWindow();
