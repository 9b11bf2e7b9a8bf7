// Character images of versions 71 to 91: a 130-byte header, the same quest, waypoint and
// NPC-introduction sections as today, a fixed-mask stat section and an older tail (a
// hireling record and extra hotkeys). Version 71 keeps its items in an older bit-packed
// record. Nothing writes these layouts; they are read into a CharImage of today.
#pragma once

#include <cstdint>
#include <string>

#include "server/char_image.h"

inline constexpr std::uint32_t CHAR_OLD_HEADER_BYTES = 130;
inline constexpr std::uint32_t CHAR_OLD_FIRST_VERSION = 71;

// Reads an image of the older layouts; the codes of CharImageRead. Unlike the first
// readers of these versions, damage after the skill section refuses the image instead of
// loading the character without the rest; an image that ends cleanly at a section
// boundary after the corpse list still loads (with CharImage::readNote set).
std::uint32_t CharImageReadOld(const std::uint8_t* image, std::uint32_t size, const CharReadRules& rules,
                               CharImage* out, std::string* why);

// A skill byte of the old numbering: 156-216 are moved up by 65, 255 is none (-1).
std::int32_t CharOldSkill(std::uint8_t b);
// The experience factor of a hireling kind at a level, for converting old experience.
std::uint32_t CharOldHirelingExpRate(std::uint32_t hirelingId, std::uint32_t level);
// Experience stored by versions before 90, raised to at least the threshold of the level
// it was earned at (when the hireling row of that level exists).
std::uint32_t CharOldHirelingExperience(int expansion, std::uint32_t hirelingId, std::uint32_t experience);
