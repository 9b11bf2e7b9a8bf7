// The perspective view: map points projected to the screen in wrapping 32-bit fixed point
// through one table of divisors, and the height scale by which a sprite standing at a
// projected point shrinks (256 = full size).
#pragma once

#include <cstdint>

inline constexpr int kPerspectiveTableSize = 8192;
inline constexpr int kFullHeightScale = 256;

void oglPerspectiveInit();
void oglPerspectiveShutdown();
// Fills the divisor table and resets the height scale.
void oglPerspectiveReset();
// The perspective option word while perspective is on, else 0.
int oglPerspectiveIsOn();
std::int32_t oglPerspectiveHeightScale();
// Entry k of the divisor table (depth k - 4096).
std::int32_t oglPerspectiveDivisor(int k);

int OpenGLSetViewCenter(std::int32_t x, std::int32_t y);
int OpenGLProjectPoint(std::int32_t x, std::int32_t y, std::int32_t z, int* sx, int* sy);
// The third argument is not read; `tall` picks the larger of the two height factors.
int OpenGLProjectPointHeight(std::int32_t x, std::int32_t y, std::int32_t, int* sx, int* sy, int tall);
int OpenGLResetHeightScale();
