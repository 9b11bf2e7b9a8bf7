// Item colour variants: 256-byte palette remaps loaded from eight transform files, handed
// out by transform number (1-8) and variant (0-20), and the nearest palette entry to a
// colour.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"

inline constexpr int ITEM_PALETTE_SLOTS = 9;
inline constexpr int ITEM_PALETTE_VARIANTS = 21;
inline constexpr int ITEM_PALETTE_SLOT_CAPACITY = 105;
inline constexpr std::size_t ITEM_PALETTE_SIZE = 256;
inline constexpr std::size_t ITEM_PALETTE_FILE_SIZE = ITEM_PALETTE_VARIANTS * ITEM_PALETTE_SIZE; // 5376
inline constexpr const char* ITEM_PALETTE_FOLDER = "Data\\Global\\Items\\Palette\\";

// The file name of a slot (1-8, without folder and ".dat"); null for any other.
const char* ItemPalettesGetName(int slot);
// Loads the eight files from the archive (null: every open archive). A missing or short
// file is refused (logged) and false returned; the slots already read stay.
bool ItemPalettesLoadAll(HZARCHIVE archive = nullptr);
void ItemPalettesFreeAll();
// Null outside 0-8 or variants 0-20, for transforms 0, 3 and 4, and before a load.
const std::uint8_t* ItemPalettesGetTransform(std::int32_t transform, std::int32_t variant);
// The first of count 4-byte entries nearest to (c0, c1, c2), as a byte; 0 for no entries.
std::uint8_t ItemPalettesFindNearestColor(const std::uint8_t* palette, std::int32_t count, std::uint8_t c0,
                                          std::uint8_t c1, std::uint8_t c2);
void VrCmpEmptyHook();
