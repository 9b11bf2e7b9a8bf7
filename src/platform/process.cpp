// The fatal-error exit, ExitProcess and their hooks, and the start and stop
// of the Win32 emulation. Fatal texts go to an alert, to the debugger console
// (the error output), or nowhere while the library shuts down.
#include "platform/process.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/gdi.h"
#include "platform/heap.h"
#include "platform/kernel_object.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/region.h"
#include "platform/window.h"
#include "platform/path.h"

namespace
{
struct ProcessState
{
    std::atomic<std::int16_t> toDebugger{0};
    std::atomic<std::int16_t> silent{0};
    std::atomic<FatalErrorHookFn> fatalHook{nullptr};
    std::atomic<ExitProcessHookFn> exitHook{nullptr};
    HANDLE processHandle = 0;
    UnusedCallbackFn unusedCallback = nullptr;
};
ProcessState sProcessState;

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

    if (sProcessState.toDebugger.load() > 0)
    {
        if (sProcessState.silent.load() <= 0)
            EmuDebuggerWrite(text);
    }
    else
    {
        MessageBox(0, text, "Fatal Error", MB_ICONHAND);
    }
    // The shell's hook may report and ask for a quit, but the failing caller never goes on.
    if (FatalErrorHookFn hook = sProcessState.fatalHook.load())
        hook();
    std::fflush(nullptr);
    std::_Exit(FATAL_ERROR_EXIT_CODE);
}

void SetFatalErrorHook(FatalErrorHookFn hook) { sProcessState.fatalHook.store(hook); }
void SetFatalErrorToDebugger(BOOL on) { sProcessState.toDebugger += on ? 1 : -1; }
void SetFatalErrorSilent(BOOL on) { sProcessState.silent += on ? 1 : -1; }

void SetExitProcessHook(ExitProcessHookFn hook) { sProcessState.exitHook.store(hook); }

void ExitProcess(UINT exitCode)
{
    if (ExitProcessHookFn hook = sProcessState.exitHook.load())
    {
        hook(exitCode);
        return;
    }
    std::exit(static_cast<int>(exitCode));
}

void Win32EmuStartup()
{
    HANDLE handle = ModuleObjectCreate();
    KernelObject* object = KernelObjectLookup(handle);
    if (!object)
        FatalErrorExit("no process handle");
    // The process identity: the process id stands in for the platform's serial number.
    object->processId[0] = static_cast<DWORD>(getpid());
    object->processId[1] = 0;
    char modulePath[EMU_WIN_PATH_SIZE];
    if (EmuProgramModulePath(modulePath, sizeof modulePath) == MAC_NO_ERR)
    {
        std::size_t n = std::strlen(modulePath) + 1;
        object->modulePath = static_cast<char*>(EmuMemAllocOrExit(n, false));
        std::memcpy(object->modulePath, modulePath, n);
    }
    sProcessState.processHandle = handle;
    PathCacheStart();
    GdiStartup();
    CreateDesktopWindow(handle);
}

void Win32EmuShutdown()
{
    GdiShutdown();
    EmuMessageShutdown();
    RgnShutdown();
    PathCacheStop();
    if (sProcessState.processHandle)
        CloseHandle(sProcessState.processHandle);
    sProcessState.processHandle = 0;
}

HANDLE EmuGetProcessHandle() { return sProcessState.processHandle; }

HANDLE EmuGetAppInstance()
{
    // The process handle is found by its identity; the finder's reference is not kept.
    DWORD identity[2] = {static_cast<DWORD>(getpid()), 0};
    HANDLE handle = FindModuleByProcess(identity);
    if (handle)
        KernelObjectDropRef(KernelObjectLookup(handle));
    return handle;
}

void SetUnusedCallback(UnusedCallbackFn callback) { sProcessState.unusedCallback = callback; }
