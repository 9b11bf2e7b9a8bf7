// Small measures the world drawing and the player's actions share.
#pragma once

#include <cstdint>

struct CelFile;

// A screen or map rectangle: left and top inside, right and bottom outside.
struct DrawRect
{
    std::int32_t left, top, right, bottom;
};

// The octagonal approximation of the length of (dx, dy): (max * 983 + min * 407) >> 10.
std::uint32_t OctagonalDistance(std::int32_t dx, std::int32_t dy);
// True when left <= x < right and top <= y < bottom.
bool RectContainsPoint(const DrawRect& rect, std::int32_t x, std::int32_t y);

// A cel file of the archives by its path without the extension (the sprite format's is added);
// null when it is missing or not a cel file (logged). Freed by DrawFreeCel, which nulls it.
CelFile* DrawLoadCel(const char* path);
void DrawFreeCel(CelFile*& cel);
