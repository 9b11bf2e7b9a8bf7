// Our writer of tile files (".dt1", read by levels/tiles/tile_file.h) from a small text source,
// for mxtool, the tests and the sample data.
//
// Source format, one tile a line; '#' starts a comment line, empty lines are skipped:
//   tile ORIENTATION MAIN SUB [key=value ...]
// keys (decimal or 0x hex): weight (rarity, or the frame of an animated tile), flags
// (16-bit tile flags: 0x1 blocks walking, 0x4 hides, 0x100 animated), height, direction,
// texture (floor texture id), subtiles (50 hex digits: 25 flag bytes, bottom row first),
// blocks (that many empty 20-byte blocks of block data) and art (a picture, below).
//   palette FILE
// maps the colours of later PPM art to indexes (a PCX's palette, or a PPM's pixels in order).
//
// art=FILE is an indexed image (an 8-bit PCX, or a PPM through the palette), relative to the
// source; index 0 is transparent. A floor (orientation 0) takes a 160 x 80 picture of its
// diamond, cut into the 5 x 5 diamond blocks of 32 x 15 that tile it; pixels outside them
// are not kept, and each block is written in whichever coding is shorter (its diamond rows,
// or run-length rows where it has holes). Any other orientation takes a picture 160 wide
// whose bottom row stands on the tile's drawing point, cut into 32 x 32 run-length blocks
// from the bottom up. Blocks that are wholly transparent are left out.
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
    // The picture, rows from the top; empty for a tile without art.
    std::uint32_t artWidth = 0, artHeight = 0;
    std::vector<std::uint8_t> art;
};

inline constexpr std::uint32_t TILE_ART_WIDTH = 160;
inline constexpr std::uint32_t TILE_FLOOR_ART_HEIGHT = 80;
inline constexpr std::uint32_t TILE_WALL_ART_MAX_HEIGHT = 2048; // block rows keep 16-bit positions

// The file image of these tiles: header, records, then each tile's block data. Art that
// TileEncodeArt refuses is written as no blocks; the parser refuses it first.
std::vector<std::uint8_t> TileFileEncode(const std::vector<TileSpec>& tiles);
// The block data of a tile's art (block headers, then their rows); empty without art. False
// with the reason for a picture of the wrong size.
bool TileEncodeArt(const TileSpec& tile, std::vector<std::uint8_t>* blockData, std::uint32_t* blockCount,
                   std::string* error);

// False with "line N: reason" in error. Art and palette files are read relative to baseFolder.
bool TileParseSource(std::string_view source, const std::string& baseFolder, std::vector<TileSpec>* tiles,
                     std::string* error);
bool TileParseSource(std::string_view source, std::vector<TileSpec>* tiles, std::string* error);
bool TileBuild(std::string_view source, const std::string& baseFolder, std::vector<std::uint8_t>* image,
               std::string* error);
bool TileBuild(std::string_view source, std::vector<std::uint8_t>* image, std::string* error);
