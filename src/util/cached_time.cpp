// The time cache. Read without its lock from several threads: a torn read is
// at worst a few seconds off.
#include "util/cached_time.h"

#include <ctime>

#include "platform/clock.h"
#include "platform/sync.h"

namespace
{
std::uint32_t sRealTick() { return GetTickCount(); }
std::uint32_t sRealCalendar() { return static_cast<std::uint32_t>(std::time(nullptr)); }

struct CachedTimeState
{
    CRITICAL_SECTION lock;
    bool started;
    volatile std::uint32_t seconds;
    volatile std::uint32_t tick;
    CachedTimeClocks clocks{sRealTick, sRealCalendar};
};
CachedTimeState sCachedTimeState;

// Stores the pair in two separate writes, so a reader on another thread can see the new seconds
// with the old tick.
void sRefresh()
{
    sCachedTimeState.seconds = sCachedTimeState.clocks.calendarSeconds();
    sCachedTimeState.tick = sCachedTimeState.clocks.tickCount();
}
} // namespace

// May be called again: the lock is made once, but the time is re-read on each call.
void GetCachedTimeInit()
{
    if (!sCachedTimeState.started)
        InitializeCriticalSection(&sCachedTimeState.lock);
    sCachedTimeState.started = true;
    sRefresh();
}

std::uint32_t GetCachedTime()
{
    // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32.
    std::uint32_t d = sCachedTimeState.clocks.tickCount() - sCachedTimeState.tick;
    std::uint32_t result = sCachedTimeState.seconds + d / 1000;
    // The refresh serves later calls. This one returns the old seconds advanced by the ticks, 30
    // more at 30001 ms.
    if (d >= CACHED_TIME_REFRESH_MS)
        sRefresh();
    return result;
}

void GetCachedTimeShutdown()
{
    if (sCachedTimeState.started)
        DeleteCriticalSection(&sCachedTimeState.lock);
    sCachedTimeState.started = false;
}

// Only swaps the functions; the cached pair stays until the next refresh.
void CachedTimeSetClocks(const CachedTimeClocks* clocks)
{
    sCachedTimeState.clocks = clocks ? *clocks : CachedTimeClocks{sRealTick, sRealCalendar};
}
