// A cheap clock in seconds for the server threads: the calendar time read
// once and advanced by the tick count, re-read every 30 seconds.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t CACHED_TIME_REFRESH_MS = 30001;

void GetCachedTimeInit();
std::uint32_t GetCachedTime();
void GetCachedTimeShutdown();

// The two clocks behind the cache; tests replace them.
struct CachedTimeClocks
{
    std::uint32_t (*tickCount)();
    std::uint32_t (*calendarSeconds)();
};
void CachedTimeSetClocks(const CachedTimeClocks* clocks); // null restores the real ones
