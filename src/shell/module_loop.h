// The module state loop: after the command line is read, the shell starts the libraries, opens the
// archives, the display and sound, then runs one module after another (launcher, client, lobby),
// each returning the state to run next, and shuts everything down in a fixed order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/win32_types.h"
#include "shell/launch_settings.h"

struct ModuleInterface
{
    std::uint32_t (*run)(LaunchSettings* settings); // returns the next module state
};

struct ModuleTableRow
{
    const ModuleInterface* (*create)(HMODULE instance);
    void (*destroy)();
};

inline constexpr std::uint32_t MODULE_STATE_COUNT = 6;
inline constexpr std::uint32_t MODULE_STATE_END = 0;
inline constexpr std::uint32_t MODULE_STATE_CLIENT = 1;
inline constexpr std::uint32_t MODULE_STATE_SERVER = 2;
inline constexpr std::uint32_t MODULE_STATE_MULTIPLAYER = 3;
inline constexpr std::uint32_t MODULE_STATE_LAUNCHER = 4;
inline constexpr std::uint32_t MODULE_STATE_EXPAND = 5;

// Exit statuses of the program.
inline constexpr int SHELL_EXIT_OK = 0;
inline constexpr int SHELL_EXIT_START_FAILED = 1; // a start-up alert, the system check, data or display
inline constexpr int SHELL_EXIT_NO_MODULE = 2;    // "server", or a state whose module this build lacks

// The composition root fills the table; a row without create has no module in this program.
void ShellSetModule(std::uint32_t state, const ModuleTableRow& row);
void ShellClearModules();

// The steps of the loop that belong to libraries the shell does not see from here (the UI
// library's archive sets and main window, the sound module); the composition root fills them.
// A null step is skipped, and a skipped open counts as done.
struct ModuleLoopSteps
{
    void (*startLibraries)(LaunchSettings* settings);
    void (*stopLibraries)(LaunchSettings* settings);
    bool (*openArchives)(LaunchSettings* settings); // game data and media; false when either is missing
    void (*closeArchives)();
    bool (*openDisplay)(HMODULE instance, LaunchSettings* settings); // front, renderer and window
    void (*closeDisplay)();
    void (*startSound)(LaunchSettings* settings);
    void (*stopSound)();
    // Shows a start-up alert's text (its message box); the text also goes to the error output.
    void (*alert)(const char* text);
};
void ShellSetModuleLoopSteps(const ModuleLoopSteps& steps);

// Runs the loop from the start state; returns the program's exit status (SHELL_EXIT_...).
int RunModuleLoop(HMODULE instance, LaunchSettings* settings, std::uint32_t startState);

// The locale files of the system-survey tool: "<support>System Survey\ProductData\VRCL\locale"
// (and "VREX\locale" with the expansion), 4 bytes each, most significant first. Failures are silent.
void ShellWriteSurveyLocaleFiles(const char* supportFolder, std::uint32_t localeCode, bool expansion);
// The folder the program's helper programs sit in (the program folder here).
bool GetSharedSupportPath(char* buffer, std::size_t size);
// Starts the program at the path as its own process, with the path as its only argument.
bool LaunchProgram(const char* path);
