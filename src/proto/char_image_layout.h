// The layout of a character save image: a client uploads it in chunks when it joins and the
// server sends it back the same way, so both ends know its limit, header and sections.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t CHAR_IMAGE_LIMIT = 8192; // an image never exceeds this
inline constexpr std::uint32_t CHAR_IMAGE_VERSION = 96;
inline constexpr std::uint32_t CHAR_IMAGE_MAGIC = 0xAA55AA55;
inline constexpr std::uint32_t CHAR_HEADER_BYTES = 335;
inline constexpr std::uint32_t CHAR_QUEST_BYTES = 298;
inline constexpr std::uint32_t CHAR_WAYPOINT_BYTES = 80;
inline constexpr std::uint32_t CHAR_INTRO_BYTES = 52;
inline constexpr int CHAR_CLASSES = 7;
inline constexpr int CHAR_DIFFICULTIES = 3;
inline constexpr int CHAR_HOTKEYS = 16;
inline constexpr int CHAR_QUEST_RECORD_BYTES = 96;
inline constexpr int CHAR_WAYPOINT_RECORD_BYTES = 16;
// Status word bits.
inline constexpr std::uint32_t CHAR_STATUS_NEW = 0x01;
inline constexpr std::uint32_t CHAR_STATUS_HARDCORE = 0x04;
inline constexpr std::uint32_t CHAR_STATUS_DEAD = 0x08;
inline constexpr std::uint32_t CHAR_STATUS_EXPANSION = 0x20;
