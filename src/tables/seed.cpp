// Seeds started from the clocks.
#include "tables/seed.h"

#include <ctime>

#include "platform/clock.h"

std::uint32_t SeedFromTime(std::uint32_t extra)
{
    // The sum is unsigned and simply wraps; SeedMixTime then drops its top bit.
    std::uint32_t sum = GetTickCount() + extra + static_cast<std::uint32_t>(std::time(nullptr));
    return SeedMixTime(sum);
}
