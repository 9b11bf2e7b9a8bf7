// The windowed/full-screen switch: the WINDOW flag and the renderer flags of the launch settings
// follow the display, a full-screen reopening that fails falls back to the first display module
// once, and a renderer that cannot reopen resets the stored video preferences.
#pragma once

#include "shell/launch_settings.h"

// The graphics front's calls the switch makes, replaceable so tests can fail any of them.
struct DisplaySwitchOps
{
    int (*videoMode)();
    int (*isWindowed)();
    int (*switchModule)(int videoMode, int windowed, int step);
    int (*rendererBusy)(); // renderer option 10: non-zero while it draws
};
// Null puts back the graphics front's own.
void ShellSetDisplaySwitchOps(const DisplaySwitchOps* ops);

inline constexpr int DISPLAY_MODULE_FIRST = 2;
inline constexpr int DISPLAY_MODULE_OPENGL = 5;
// The display module in use, DISPLAY_MODULE_OPENGL after a start.
int ShellCurrentDisplayModule();

// True when the display is as wished afterwards; false after the video preferences were reset
// (the caller ends the program with status 1).
bool SwitchDisplayMode(LaunchSettings* settings, bool wantWindowed);
// The switch to the other display: the pause and re-apply hook of the graphics front.
void ReapplyDisplayMode();
// Deletes the nine stored video preferences, so the next start begins from defaults.
void ResetVideoPrefs();
