// Our writer of tile files (".dt1", read by levels/tile_file.h) from a small text source,
// for mxtool, the tests and the sample data.
//
// Source format, one tile a line; '#' starts a comment line, empty lines are skipped:
//   tile ORIENTATION MAIN SUB [key=value ...]
// keys (decimal or 0x hex): weight (rarity, or the frame of an animated tile), flags
// (16-bit tile flags: 0x1 blocks walking, 0x4 hides, 0x100 animated), height, direction,
// texture (floor texture id), subtiles (50 hex digits: 25 flag bytes, bottom row first)
// and blocks (that many empty 20-byte blocks of block data).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TileSpec
{
    std::uint32_t orientation = 0;
    std::uint32_t main = 0;
    std::uint32_t sub = 0;
    std::uint32_t weight = 1;
    std::uint16_t flags = 0;
    std::int32_t height = 0;
    std::int32_t direction = 0;
    std::uint16_t texture = 0;
    std::uint8_t subtiles[25] = {};
    std::uint32_t blocks = 0;
};

// The file image of these tiles: header, records, then each tile's block data.
std::vector<std::uint8_t> TileFileEncode(const std::vector<TileSpec>& tiles);
// False with "line N: reason" in error.
bool TileParseSource(std::string_view source, std::vector<TileSpec>* tiles, std::string* error);
bool TileBuild(std::string_view source, std::vector<std::uint8_t>* image, std::string* error);
