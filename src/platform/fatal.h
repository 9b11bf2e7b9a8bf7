// The fatal consistency check: the lowest unit of the platform library, so
// every library can use it without reaching the window system.
#pragma once

#include <cstddef>
#include <cstdint>

using FatalErrorHookFn = void (*)();
// Shows the fatal text under its caption; the emulation's start-up installs
// the system alert. Without one the text goes to the error output.
using FatalErrorAlertFn = void (*)(const char* text, const char* caption);

// Exit status of a process ended by a failed consistency check.
inline constexpr int FATAL_ERROR_EXIT_CODE = 1;
inline constexpr std::size_t FATAL_ERROR_TEXT_SIZE = 256;

// Formats the text, shows it (alert, debugger console or nothing), lets the
// shell's hook report, then ends the process (with an abort in fuzz builds, so the
// fuzzer keeps the input). It never returns: code after a failed check is never reached.
[[noreturn]] void FatalErrorExit(const char* format, ...) __attribute__((format(printf, 1, 2)));

void SetFatalErrorHook(FatalErrorHookFn hook);
void SetFatalErrorAlert(FatalErrorAlertFn alert);
// Counted switches: each TRUE needs its FALSE.
void SetFatalErrorToDebugger(int on);
void SetFatalErrorSilent(int on);

// The return address inside the calling function (its low 32 bits), as the fatal text shows it.
[[gnu::noinline]] std::uint32_t GetCallerAddress();

// The file name of a source path, so a fatal text says which file the line is in.
constexpr const char* FatalSourceName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/')
            name = p + 1;
    return name;
}

// The fatal consistency check. Only for our own bugs: outside input is refused, never checked here.
#define MX_CHECK(cond)                                                                                            \
    do                                                                                                            \
    {                                                                                                             \
        if (!(cond))                                                                                              \
            FatalErrorExit("Unrecoverable internal error %08x line %d in %s", GetCallerAddress(), __LINE__,       \
                           FatalSourceName(__FILE__));                                                            \
    } while (0)
