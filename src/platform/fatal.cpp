// The fatal-error exit and its hooks. Fatal texts go to an alert, to the
// debugger console (the error output), or nowhere while the library shuts down.
#include "platform/fatal.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#ifdef MX_FATAL_ABORTS
// Defined only in the libFuzzer programs; the weak reference is null everywhere else.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) __attribute__((weak));
#endif

namespace
{
struct FatalState
{
    std::atomic<std::int16_t> toDebugger{0};
    std::atomic<std::int16_t> silent{0};
    std::atomic<FatalErrorHookFn> hook{nullptr};
    std::atomic<FatalErrorAlertFn> alert{nullptr};
};
FatalState sFatalState;

} // namespace

std::uint32_t GetCallerAddress()
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
}

void FatalErrorExit(const char* format, ...)
{
    // vsnprintf cuts a longer text at 255 characters.
    char text[FATAL_ERROR_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    const char* caption = "Fatal Error";
    if (sFatalState.toDebugger.load() > 0)
    {
        if (sFatalState.silent.load() <= 0)
            std::fprintf(stderr, "%s\n", text);
    }
    else if (FatalErrorAlertFn alert = sFatalState.alert.load())
    {
        alert(text, caption);
    }
    else
    {
        std::fprintf(stderr, "%s: %s\n", caption, text);
    }
    // The shell's hook may report and ask for a quit, but the failing caller never goes on.
    if (FatalErrorHookFn hook = sFatalState.hook.load())
        hook();
    std::fflush(nullptr);
#ifdef MX_FATAL_ABORTS
    // A fuzzer keeps the input of a crash, not of an exit. The test programs of the same build
    // hold the exit itself to account, so only a program with a fuzz entry point aborts.
    if (&LLVMFuzzerTestOneInput != nullptr)
        std::abort();
#endif
    std::_Exit(FATAL_ERROR_EXIT_CODE);
}

void SetFatalErrorHook(FatalErrorHookFn hook) { sFatalState.hook.store(hook); }
void SetFatalErrorAlert(FatalErrorAlertFn alert) { sFatalState.alert.store(alert); }
void SetFatalErrorToDebugger(int on) { sFatalState.toDebugger += on ? 1 : -1; }
void SetFatalErrorSilent(int on) { sFatalState.silent += on ? 1 : -1; }
