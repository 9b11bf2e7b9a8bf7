// The application shell: the program's start and shutdown, its one copy per data folder, the
// command line, the event pump every screen loop runs through, and the shell's own commands.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/win32/win32_types.h"
#include "shell/launch_settings.h"

inline constexpr const char* SHELL_PRODUCT_NAME = "Morvex II";
inline constexpr const char* SHELL_VERSION_TEXT = "v3.02";
inline constexpr const char* SHELL_LOCK_FILE_NAME = "morvex2.lock";

// The whole run, from the archives to shutdown, with the given process command line (program first);
// returns the exit status (SHELL_EXIT_... of shell/module_loop.h).
int ShellMain(const char* commandLine);

// The fatal check's hook: clears the input-to-game flag and the instance handle and flushes the log;
// the platform then ends the process with status 1 (installed by ShellMain).
void ShellInstallFatalHook();

// The one launch-settings record of the process.
LaunchSettings* ShellGetLaunchSettings();

// The start-up alerts (their numbers are the texts' own): the archives or data (2), another copy on
// this data folder (3), no space (4), a read-only data folder (5), any other error (6, errno).
enum ShellStartupAlert
{
    SHELL_ALERT_NONE = 0,
    SHELL_ALERT_DATA = 2,
    SHELL_ALERT_RUNNING = 3,
    SHELL_ALERT_DISK_FULL = 4,
    SHELL_ALERT_LOCKED = 5,
    SHELL_ALERT_OTHER = 6,
};
// The text of a start-up alert; `error` fills (6, error).
std::string ShellStartupAlertText(ShellStartupAlert alert, int error);
// Takes the exclusive lock on "<folder>/morvex2.lock" for the rest of the process (or until
// released); the alert that refuses the start when it cannot, with errno in *error.
ShellStartupAlert ShellTakeInstanceLock(const char* folder, int* error);
void ShellReleaseInstanceLock();

// The shell's commands: 4 the about box (message 930 to the active window), 7 quit (as Alt+F4),
// 9 to 13 cut, copy, paste, clear and select all to the focus window, 129 the windowed/full-screen
// switch. True when the command was handled.
BOOL DoShellCommand(int command);
// The program's own way out (a quit signal, a script's quit): command 7, with the window's close
// then taken for a quit rather than a question to the user.
void ShellQuitProgram();
// A switch asked for (command 129) and not yet taken by the display.
bool ShellTakeDisplaySwitchRequest();

// Sleeps in steps of 10 ms, at least 10 of them and at least 250 ms in all (after a display switch).
void ShellShortWait();

// While clear (outside the module loop), the pump hands nothing to the game.
void ShellSetInputToGame(bool on);
bool ShellInputToGame();
// The pump every screen loop runs (installed as the platform's pump hook): the scripted run's step,
// then each waiting SDL event through ShellHandleEvent.
void PumpPlatformEvents();
// One SDL event: the shell's keys and window events first, then the game's input. True when it
// reached the game.
bool ShellHandleEvent(const SDL_Event* event);
// Forgets the buttons held and the keys taken (a new window, and tests).
void ShellResetEventState();
// The shell's key equivalents as a whole: while disabled, their keys reach the game as keys.
void EnableShellMenus();
void DisableShellMenus();
bool ShellMenusEnabled();
