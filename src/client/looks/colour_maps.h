// Where a unit's layers take their colour maps: a source by unit and palette index that the
// figures' looks install (none by default: the renderer's palette); the unit drawing reads it.
#pragma once

#include <cstdint>

struct CUnit;

using GfxColourMapSource = const std::uint8_t* (*)(const CUnit* unit, std::int32_t palette);
void GfxSetColourMapSource(GfxColourMapSource source);
GfxColourMapSource GfxGetColourMapSource();
