// The windowed/full-screen switch: the WINDOW flag and the renderer flags of the launch settings
// follow the display, a full-screen reopening that fails falls back to the first display module
// once, and a renderer that cannot reopen resets the stored video preferences.
#pragma once

#include <cstdint>
#include <string>

#include "shell/launch_settings.h"

// The graphics front's calls the switch makes, replaceable so tests can fail any of them.
struct DisplaySwitchOps
{
    int (*videoMode)();
    int (*isWindowed)();
    int (*switchModule)(int videoMode, int windowed, int step);
    int (*rendererBusy)();  // renderer option 10: non-zero while it draws
    void (*applyOptions)(); // ApplyDisplayOptions; null does nothing
};
// Null puts back the graphics front's own; either way the switch starts afresh (the default module).
void ShellSetDisplaySwitchOps(const DisplaySwitchOps* ops);

inline constexpr int DISPLAY_MODULE_FIRST = 2;
inline constexpr int DISPLAY_MODULE_OPENGL = 5;
// The display module in use, DISPLAY_MODULE_OPENGL after a start.
int ShellCurrentDisplayModule();

// Told of a switch: after its first step (done false: the module and the display now asked
// for) and after its last (done true); the client's renderer choice and display settings follow.
using DisplaySwitchListener = void (*)(int module, int windowed, bool done, LaunchSettings* settings);
void ShellSetDisplaySwitchListener(DisplaySwitchListener listener);

// True when the display is as wished afterwards; false after the video preferences were reset
// (the caller ends the program with status 1).
bool SwitchDisplayMode(LaunchSettings* settings, bool wantWindowed);
// The switch to the other display: the pause and re-apply hook of the graphics front.
void ReapplyDisplayMode();
// Selects the emulation's video driver for the display, opens it with 800 x 600 at 8 and 32 bits and
// installs the mode, message-box and cursor hooks. False when the driver does not open.
bool SelectDisplayModule(std::uint32_t displayId);
// The display the graphics front describes, handed to the renderer's options; the module follows
// the front's display kind (1, 2, 3, 4 are modules 2, 4, 5, 7). False for a kind it does not know.
bool ApplyDisplayOptions();
int DisplayModuleForKind(int kind); // 0 for a kind without a module
// The driver's hooks, for the tests: an alert or another program taking the screen (1) and giving
// it back (0); a message box about to show; the cursor in view coordinates.
std::uint8_t ShellModeHook(std::uint8_t takingScreen);
void ShellMessageBoxHook();
std::uint8_t ShellCursorSetHook(std::int16_t* x, std::int16_t* y);
std::uint8_t ShellCursorGetHook(std::int32_t* x, std::int32_t* y);

// Deletes the nine stored video preferences, so the next start begins from defaults.
void ResetVideoPrefs();
// The alert text of a display that would not open: strings 15 and 16 of list 200.
std::string VideoResetAlertText();
// The reset, its alert, and the end of the process with status 1.
[[noreturn]] void ResetVideoPrefsAndExit();
