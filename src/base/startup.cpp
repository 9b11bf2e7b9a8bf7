// Start-up and shutdown order of the base library over the Win32 emulation.
// Every unit of the base library starts here or in its own static record, and ends here.
#include "base/startup.h"

#include <cstdint>
#include <cstdlib>

#include "base/error.h"
#include "base/log.h"
#include "base/memory.h"
#include "base/registry.h"
#include "base/zelko.h"
#include "platform/fatal.h"
#include "platform/heap.h"
#include "platform/process.h"

namespace
{
// The options of the memory and error units, which read no preferences themselves.
int sReadInternalOption(const char* valueName, std::uint32_t* value)
{
    return ZRegLoadValue("Internal", valueName, 0, value) ? 1 : 0;
}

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
    ZLogInit();
    ZMemSetOptionReader(sReadInternalOption);
    ZErrSetOptionReader(sReadInternalOption);
    ZErrSetBeforeDisplay(ZLogFlushAll);
    ZMemLoadDebugOptions();
}

void LibraryShutdown()
{
    if (!sStarted)
        return;
    sStarted = false;
    // From here on a fatal error shows nothing.
    SetFatalErrorToDebugger(TRUE);
    SetFatalErrorSilent(TRUE);
    ZErrSetState(1);
    ZelkoShutdown(); // every unit's own destroy, before the preferences are written
    ZRegDestroy();
    ZMemResetDebug();
    ZErrDestroy();
    ZLogDestroy();
    Win32EmuShutdown();
    EmuHeapDestroy();
}

namespace
{
StartupObject sStartupObject;
}

void MacStartupTouch() { ++sStartupObject.touches; }
