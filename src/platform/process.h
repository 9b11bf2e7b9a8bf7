// The two orderly ends of the process (the fatal consistency check and
// ExitProcess), their hooks, and the Win32 emulation's own start and stop.
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

using FatalErrorHookFn = void (*)();
using ExitProcessHookFn = void (*)(UINT exitCode);

// Exit status of a process ended by a failed consistency check.
inline constexpr int FATAL_ERROR_EXIT_CODE = 1;
inline constexpr std::size_t FATAL_ERROR_TEXT_SIZE = 256;

// Formats the text, shows it (alert, debugger console or nothing), lets the
// shell's hook report, then ends the process. It never returns: code after a
// failed check is never reached.
[[noreturn]] void FatalErrorExit(const char* format, ...) __attribute__((format(printf, 1, 2)));

void SetFatalErrorHook(FatalErrorHookFn hook);
void SetFatalErrorToDebugger(BOOL on);
void SetFatalErrorSilent(BOOL on);

void SetExitProcessHook(ExitProcessHookFn hook);
// Without a hook ends the process with exitCode; with one, calls it and returns.
void ExitProcess(UINT exitCode);

void Win32EmuStartup();
void Win32EmuShutdown();
HANDLE EmuGetAppInstance();
HANDLE EmuGetProcessHandle();

using UnusedCallbackFn = void (*)();
void SetUnusedCallback(UnusedCallbackFn callback);

// The return address inside the calling function (its low 32 bits), as the fatal text shows it.
[[gnu::noinline]] std::uint32_t GetCallerAddress();

// The fatal consistency check. Only for our own bugs: outside input is refused, never checked here.
#define MX_CHECK(cond)                                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
            FatalErrorExit("Unrecoverable internal error %08x line %d", GetCallerAddress(), __LINE__);      \
    } while (0)
