/*
 * Turns the way between two points into one of 25 classes, and a class into a row of three
 * directions from a fixed table. PathLookupDirectionRow chains both steps and returns the row's
 * first entry.
 */
#include "util/direction_rows.h"

#include <cstdlib>

namespace
{
constexpr std::int32_t DIRECTION_ROWS[25][3] = {
    {5, 4, 6}, {4, 5, 6}, {4, 3, 5}, {4, 3, 2}, {3, 4, 2}, {6, 5, 4}, {5, 4, 6}, {4, 3, 5}, {3, 4, 2},
    {2, 3, 4}, {6, 7, 5}, {6, 7, 5}, {6, 7, 5}, {2, 1, 3}, {2, 1, 3}, {6, 7, 0}, {7, 0, 6}, {0, 1, 7},
    {1, 0, 2}, {2, 1, 0}, {7, 0, 6}, {0, 7, 6}, {0, 1, 7}, {0, 1, 2}, {1, 0, 2},
};
std::int32_t Clamp2(std::int32_t v) { return v < -2 ? -2 : v > 2 ? 2 : v; }
} // namespace

std::int32_t PathGetDirectionClass(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by)
{
    const std::int32_t dx = bx - ax, dy = by - ay;
    std::int32_t qx, qy;
    if (std::abs(dx) >= 2 * std::abs(dy))
    {
        qx = dx;
        qy = dy < 0 ? -1 : (dy & 1);
    }
    else if (std::abs(dy) >= 2 * std::abs(dx))
    {
        qy = dy;
        qx = dx < 0 ? -1 : (dx & 1);
    }
    else
    {
        qx = dx, qy = dy;
    }
    // Columns of five by x, then y. A way of (3, -2) clamps to (2, -2), giving 5 * 4 + 0 = 20.
    return 5 * (Clamp2(qx) + 2) + (Clamp2(qy) + 2);
}

// A class out of range uses row 12, the class of two equal points.
const std::int32_t* PathGetDirectionRow(std::int32_t directionClass)
{
    return DIRECTION_ROWS[(directionClass >= 0 && directionClass < 25) ? directionClass : 12];
}

std::int32_t PathLookupDirectionRow(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by)
{
    return PathGetDirectionRow(PathGetDirectionClass(ax, ay, bx, by))[0];
}
