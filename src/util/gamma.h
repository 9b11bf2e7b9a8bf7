// Display gamma ramps and the table-driven sine and cosine (angles in 1/512 of a turn).
#pragma once

#include <cstdint>

// Fills `count` entries of `entrySize` bytes (1, 2 or 4) with the ramp for gamma (100 is
// linear) and contrast (0 to 100). Gamma and contrast come from the player's preferences,
// so values outside their ranges write nothing and give false.
bool GammaBuildTable(std::int32_t gamma, double contrast, void* output, int entrySize, std::int32_t count,
                     std::int32_t maximum);

float TableSin(std::int32_t angle);
float TableCos(std::int32_t angle);

// The display's transfer ramp. There is no display-wide table to set here, so the ramp is
// kept in memory and handed to whoever draws (the renderer installs the applier).
inline constexpr int DISPLAY_GAMMA_ENTRIES = 256;
using DisplayGammaApplier = void (*)(const std::uint8_t* ramp); // null ramp: restore the original
void DisplaySetGammaApplier(DisplayGammaApplier applier);
void DisplaySetGamma(std::uint32_t display, std::int32_t gamma, double linearShare);
void DisplayRestoreGamma(std::uint32_t display);
// The ramp last set, or null when none is in force.
const std::uint8_t* DisplayGetGammaRamp();
