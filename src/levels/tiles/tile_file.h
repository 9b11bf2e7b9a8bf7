// Tile files (".dt1"): a header, then the tile records, then each tile's block data.
// The reader takes the file's bytes (or its header and records with the file's size) and
// refuses any count or offset that points outside the file; the tile records it returns are
// decoded field by field.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t TILE_FILE_VERSION = 7;
inline constexpr std::uint32_t TILE_FILE_FLAG_UNPREPARED = 0x2; // set in every file
inline constexpr std::uint32_t TILE_FILE_FLAG_PREPARED = 0x4;   // set in memory once read
inline constexpr std::uint32_t TILE_FILE_NAME_SIZE = 260;       // name field, terminator included
inline constexpr std::uint32_t TILE_FILE_HEADER_SIZE = 276;
inline constexpr std::uint32_t TILE_RECORD_SIZE = 96;
inline constexpr std::uint32_t TILE_BLOCK_SIZE = 20;
inline constexpr int TILE_SUBTILE_FLAGS = 25; // 5 x 5, bottom row first

// Header offsets.
inline constexpr std::uint32_t TILE_FILE_AT_VERSION = 0;
inline constexpr std::uint32_t TILE_FILE_AT_FLAGS = 4;
inline constexpr std::uint32_t TILE_FILE_AT_NAME = 8;
inline constexpr std::uint32_t TILE_FILE_AT_COUNT = 268;
inline constexpr std::uint32_t TILE_FILE_AT_OFFSET = 272;
// Record offsets.
inline constexpr std::uint32_t TILE_AT_DIRECTION = 0;
inline constexpr std::uint32_t TILE_AT_FLAGS = 6;
inline constexpr std::uint32_t TILE_AT_HEIGHT = 8;
inline constexpr std::uint32_t TILE_AT_KEY_A = 20;
inline constexpr std::uint32_t TILE_AT_KEY_B = 24;
inline constexpr std::uint32_t TILE_AT_KEY_C = 28;
inline constexpr std::uint32_t TILE_AT_WEIGHT = 32;
inline constexpr std::uint32_t TILE_AT_SUBTILE_FLAGS = 40;
inline constexpr std::uint32_t TILE_AT_FLOOR_TEXTURE = 66;
inline constexpr std::uint32_t TILE_AT_BLOCK_OFFSET = 72;
inline constexpr std::uint32_t TILE_AT_BLOCK_SIZE = 76;
inline constexpr std::uint32_t TILE_AT_BLOCK_COUNT = 80;
inline constexpr std::uint32_t TILE_AT_BLOCKS = 84;
inline constexpr std::uint32_t TILE_AT_FILE_NAME = 88;
inline constexpr std::uint32_t TILE_AT_CACHE_ENTRY = 92;

// Block header offsets, within a tile's block data.
inline constexpr std::uint32_t TILE_BLOCK_AT_X = 0;
inline constexpr std::uint32_t TILE_BLOCK_AT_Y = 2;
inline constexpr std::uint32_t TILE_BLOCK_AT_TEXTURE = 4;
inline constexpr std::uint32_t TILE_BLOCK_AT_FLAGS = 8;
inline constexpr std::uint32_t TILE_BLOCK_AT_LENGTH = 10;
inline constexpr std::uint32_t TILE_BLOCK_AT_DATA = 16;

// Tile flags that level generation reads.
inline constexpr std::uint16_t TILE_FLAG_BLOCKS_WALK = 0x1;
inline constexpr std::uint16_t TILE_FLAG_HIDES = 0x4;
inline constexpr std::uint16_t TILE_FLAG_ANIMATED = 0x100;

struct TileFile;

struct TileRecord
{
    std::int32_t direction;
    std::uint16_t flags;
    std::int32_t height;
    std::uint32_t keyA;   // orientation
    std::uint32_t keyB;   // main index
    std::uint32_t keyC;   // sub index
    std::uint32_t weight; // rarity; the frame number of an animated tile
    std::uint8_t subtileFlags[TILE_SUBTILE_FLAGS];
    std::uint16_t floorTexture;
    std::uint32_t blockDataOffset;
    std::uint32_t blockDataSize;
    std::uint32_t blockCount;
    // The record's bytes as read, for the fields only the renderer reads.
    std::uint8_t raw[TILE_RECORD_SIZE];
    // Beside the record: what its last three words held in memory.
    void* blocks; // the block data while the tile cache holds it (levels/tiles/tile_cache.h)
    const TileFile* file;
    void* cacheEntry;
    // The renderer's view of the tile, made and freed by whoever installs the tile cache's hooks.
    void* view;
};

struct TileFile
{
    std::uint32_t version;
    std::uint32_t flags;
    char name[TILE_FILE_NAME_SIZE];
    std::uint32_t tileCount;
    TileRecord* tiles; // tileCount records, MemAlloc'd
};

// Reads a tile file image. Null with a reason (a static text) for anything the file does
// not hold: a short header, another version, a file never written as a tile file, records
// or block data beyond the bytes given, in-memory fields that are not zero. The name is
// kept (cut to 259 characters).
TileFile* TileFileRead(const std::uint8_t* bytes, std::size_t size, const char* name, const char** reason);
// The same from the first HAVE bytes of a file of SIZE bytes: the header and the records are
// all it reads (TileFileHeadSize of the header), and every offset is checked against SIZE.
TileFile* TileFileReadHead(const std::uint8_t* bytes, std::size_t have, std::size_t size, const char* name,
                           const char** reason);
// How many of a file's first bytes hold its header and records, from the header (at least
// TILE_FILE_HEADER_SIZE bytes of it when SIZE is that long): at most SIZE.
std::size_t TileFileHeadSize(const std::uint8_t* header, std::size_t size);
void TileFileFree(TileFile* file);
