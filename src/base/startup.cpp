// Start-up and shutdown order of the base library over the Win32 emulation.
// Units that are not built yet join the two lists below as they arrive.
#include "base/startup.h"

#include <cstdint>
#include <cstdlib>

#include "base/archive.h"
#include "base/comp.h"
#include "platform/heap.h"
#include "platform/process.h"

namespace
{
struct StartupObject
{
    std::uint32_t touches = 0;
    StartupObject()
    {
        LibraryStartup();
        std::atexit([] { LibraryShutdown(); });
    }
};

bool sStarted = false;
} // namespace

void LibraryStartup()
{
    if (sStarted)
        return;
    sStarted = true;
    // The platform's cursor reset and event flush have no counterpart here.
    EmuHeapInit();
    Win32EmuStartup();
}

void LibraryShutdown()
{
    if (!sStarted)
        return;
    sStarted = false;
    // From here on a fatal error shows nothing.
    SetFatalErrorToDebugger(TRUE);
    SetFatalErrorSilent(TRUE);
    ZFileDestroy();
    ZCompDestroy();
    Win32EmuShutdown();
    EmuHeapDestroy();
}

namespace
{
StartupObject sStartupObject;
}

void MacStartupTouch() { ++sStartupObject.touches; }
