// The light of the world as the drawing samples it. Until lights are cast, every point takes
// the ambient light of the player's room's level.
#pragma once

#include <cstdint>

// Takes the ambient light of the player's room (white without one); once a game frame.
void LightMapBuild();
// The light at a map point in 1/8 subtiles, packed intensity, red, green, blue (lowest first).
std::uint32_t LightMapSample(std::int32_t x, std::int32_t y);
// The light samples return until the next build (tests).
void LightMapSetAmbient(std::uint8_t intensity, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
