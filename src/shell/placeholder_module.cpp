// The stand-in modules run a plain message loop until Alt+F4 (the quit command), a close or a quit.
#include "shell/placeholder_module.h"

#include <cstdio>

#include "platform/keyboard.h"
#include "platform/win32/message_queue.h"
#include "platform/platform_input.h"
#include "platform/thread.h"
#include "platform/win32/window_paint.h"

namespace
{
constexpr DWORD kIdleNapMs = 10;

// Each pass pumps the platform's events, then empties the message queue, then naps. Every way out
// returns 0.
std::uint32_t sRunUntilQuit(const char* what)
{
    std::fprintf(stderr, "morvex2: the %s is not part of this build yet; close the window to end\n", what);
    for (;;)
    {
        EmuPumpPlatformEvents();
        MSG msg;
        // PeekMessage, unlike GetMessage, also returns true for WM_QUIT, so the quit has to be
        // tested by hand. A message that ends the loop is removed but not dispatched.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT || msg.message == WM_CLOSE ||
                (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4))
                return 0;
            DispatchMessage(&msg);
        }
        Sleep(kIdleNapMs);
    }
}

std::uint32_t sLauncherRun(LaunchSettings*) { return sRunUntilQuit("launcher"); }
constexpr ModuleInterface kLauncher{sLauncherRun};
// kLauncher has static storage, so the pointer stays valid and sDestroy has nothing to free.
const ModuleInterface* sCreateLauncher(HMODULE) { return &kLauncher; }
void sDestroy() {}
} // namespace

ModuleTableRow ShellPlaceholderLauncherRow() { return {sCreateLauncher, sDestroy}; }
