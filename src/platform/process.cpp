// ExitProcess and its hook, and the start and stop of the Win32 emulation.
#include "platform/process.h"

#include "platform/fatal.h"
#include "platform/process_quit.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/win32/gdi.h"
#include "platform/heap.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/message_box.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/region.h"
#include "platform/win32/window.h"
#include "platform/path.h"

namespace
{
// Starts and stops the Win32 emulation and keeps what belongs to the process as a whole: its
// handle, its exit hook and its quitting flag. Win32EmuStartup creates the module object and fills
// in its identity and path before starting the path cache, drawing and the desktop window;
// Win32EmuShutdown stops the services and closes the handle last. The hook and the flag are
// atomic, while the handle and the callback are plain fields.
struct ProcessState
{
    std::atomic<ExitProcessHookFn> exitHook{nullptr};
    HANDLE processHandle = 0;
    UnusedCallbackFn unusedCallback = nullptr;
    std::atomic<bool> quitting{false};
};
ProcessState sProcessState;

// Fatal texts shown by the system alert once the emulation runs.
void sFatalAlert(const char* text, const char* caption) { MessageBox(0, text, caption, MB_ICONHAND); }

} // namespace

void SetExitProcessHook(ExitProcessHookFn hook) { sProcessState.exitHook.store(hook); }

void ExitProcess(UINT exitCode)
{
    // Loaded once, so clearing the hook meanwhile cannot leave a null call. When the hook returns,
    // ExitProcess returns too, and the caller carries on.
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
    // EmuGetAppInstance searches for this same pair, process id and zero, so both places must
    // change together.
    object->processId[1] = 0;
    char modulePath[EMU_WIN_PATH_SIZE];
    // A path that cannot be built is not fatal; the object just gets no path here.
    if (EmuProgramModulePath(modulePath, sizeof modulePath) == MAC_NO_ERR)
    {
        std::size_t n = std::strlen(modulePath) + 1;
        object->modulePath = static_cast<char*>(EmuMemAllocOrExit(n, false));
        std::memcpy(object->modulePath, modulePath, n);
    }
    sProcessState.processHandle = handle;
    SetFatalErrorAlert(sFatalAlert);
    PathCacheStart();
    GdiStartup();
    CreateDesktopWindow(handle);
}

void Win32EmuShutdown()
{
    // Removed first, so a fatal error during the teardown does not open a message box on services
    // already stopped.
    SetFatalErrorAlert(nullptr);
    GdiShutdown();
    EmuMessageShutdown();
    RgnShutdown();
    PathCacheStop();
    // The test and the reset below let a second shutdown pass without closing the handle twice.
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
    // Zero when no module matches. The returned handle is borrowed, so the caller must not close
    // it.
    if (handle)
        KernelObjectDropRef(KernelObjectLookup(handle));
    return handle;
}

void SetUnusedCallback(UnusedCallbackFn callback) { sProcessState.unusedCallback = callback; }

void SetProcessQuitting(bool quitting) { sProcessState.quitting.store(quitting); }
bool IsProcessQuitting() { return sProcessState.quitting.load(); }
