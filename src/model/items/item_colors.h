// The colour transform an item is drawn with, on a character or the floor and in the
// inventory: chosen by the wearer's states, then by quality (affixes, set and unique rows),
// then by a socketed gem or the automatic affix.
#pragma once

#include <cstdint>

struct Unit;

inline constexpr std::uint8_t ITEM_COLOR_VARIANTS = 21;

// The 256-byte transform or null. The packed code (transform * 32 + colour, or 0) is
// written on the quality and gem paths only; the state path leaves it as it was.
const std::uint8_t* ItemsGetColorTransform(Unit* unit, Unit* item, std::uint8_t* packed, int inventory);
