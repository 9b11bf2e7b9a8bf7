// Small measures the world drawing and the player's actions share.
#pragma once

#include <cstdint>

// A screen or map rectangle: left and top inside, right and bottom outside.
struct DrawRect
{
    std::int32_t left, top, right, bottom;
};

// The octagonal approximation of the length of (dx, dy): (max * 983 + min * 407) >> 10.
std::uint32_t OctagonalDistance(std::int32_t dx, std::int32_t dy);
// True when left <= x < right and top <= y < bottom.
bool RectContainsPoint(const DrawRect& rect, std::int32_t x, std::int32_t y);
