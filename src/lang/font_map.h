// The language's font map ("default.map"): which 8-bit bytes are single-byte
// characters, used to size the 16-bit copies of the string tables.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr const char* FONT_MAP_PATH_FORMAT = "data\\local\\font\\%s\\default.map";
inline constexpr char FONT_MAP_MAGIC[] = "KAMAP"; // then a line feed, which is not checked
inline constexpr std::size_t FONT_MAP_NAME_START = 6;
inline constexpr std::size_t FONT_MAP_NAME_END = 46; // the 0x1A closing the name lies in [6, 46)
inline constexpr std::uint8_t FONT_MAP_NAME_CLOSE = 0x1A;
inline constexpr std::uint8_t FONT_MAP_CONTROL_LIMIT = 32; // bytes below are never single-byte

struct FontMapRange
{
    std::uint8_t low;
    std::uint8_t high;
};
struct FontMapPair
{
    std::uint16_t first;
    std::uint16_t second;
};

// 1 when the map at path loaded (any earlier map is dropped first); 0 when it is missing or
// malformed, and then no map stays loaded.
int FontMapLoad(const char* path);
// Loads a map from bytes already in memory; the same checks as FontMapLoad.
int FontMapLoadImage(const std::uint8_t* bytes, std::size_t size);
void FontMapUnload();
int FontMapIsLoaded();
int FontMapIsSingleByte(std::uint8_t byte);
// Characters in text up to limit bytes or a NUL: one per single-byte character, one per two
// bytes otherwise. Without a map, the byte length.
std::uint32_t FontMapCountChars(const char* text, std::uint32_t limit);
// The name and the code pairs and values, kept as read (nothing in the game consults them).
const char* FontMapGetName();
std::uint32_t FontMapGetPairCount();
const FontMapPair* FontMapGetPairs();
const std::uint16_t* FontMapGetValues();
