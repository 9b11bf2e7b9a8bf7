// Direction classes of a step from one point towards another and the eight-way rows of
// preferred directions for each class. The path searches and the level generator's road
// search share them.
#pragma once

#include <cstdint>

// One of 25 classes (5 x 5 around the point) for the way from (ax, ay) to (bx, by).
std::int32_t PathGetDirectionClass(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by);
// The class's three eight-way directions, best first (0 east, clockwise on screen).
const std::int32_t* PathGetDirectionRow(std::int32_t directionClass);
// The best eight-way direction from (ax, ay) towards (bx, by).
std::int32_t PathLookupDirectionRow(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by);
