/*
 * Measures distance and tests points in plain integer arithmetic, keeping no state.
 */
#include "client/draw/draw_utils.h"

#include <algorithm>

std::uint32_t OctagonalDistance(std::int32_t dx, std::int32_t dy)
{
    // Magnitudes in 64 bits: |INT32_MIN| fits, and so does the weighted sum.
    const std::uint64_t a =
        dx < 0 ? 0ull - static_cast<std::uint64_t>(static_cast<std::int64_t>(dx)) : static_cast<std::uint64_t>(dx);
    const std::uint64_t b =
        dy < 0 ? 0ull - static_cast<std::uint64_t>(static_cast<std::int64_t>(dy)) : static_cast<std::uint64_t>(dy);
    // Integer shifting rounds down: (3, 4) gives (3932 + 1221) >> 10 = 5, while (5, 0) gives 4915
    // >> 10 = 4.
    return static_cast<std::uint32_t>((std::max(a, b) * 983 + std::min(a, b) * 407) >> 10);
}

bool RectContainsPoint(const DrawRect& r, std::int32_t x, std::int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
