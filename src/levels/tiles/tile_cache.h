// The tile cache: a tile's block data is read from its tile file when the tile is first drawn
// and kept in a budgeted least-recently-used cache (util/lru_cache.h). Giving an entry up
// calls the free hook first, so the renderer can drop the textures it made of the tile.
// Main thread only. The cache lives here, beside the tile projects, because freeing a tile file
// must first give up its tiles' block data.
#pragma once

#include <cstdint>

#include "levels/tiles/tile_file.h"
#include "platform/win32/win32_types.h"

inline constexpr DWORD TILE_CACHE_ENTRIES = 4096;
inline constexpr DWORD TILE_CACHE_CLIENT_SIZE = 6 * 1024 * 1024; // what the client asks for

using TileFreeHook = void (*)(TileRecord* tile);

void TileCacheInit(std::uint32_t pool, DWORD size);
// Gives every entry up (the free hook runs for each), frees the cache and zeroes the size. Our
// pools have no bulk free, so the entries are released whatever freeCache says.
void TileCacheClose(int freeCache);
// TileCacheClose, then every tile project freed (levels/tiles/tile_projects.cpp, which owns them).
void TileCacheShutdown(int freeCache);
// Gives every entry up; the tile files stay loaded.
void TileCacheFlush();
// size: the configured size; misses: allocations and accesses: allocations and reuses since the
// last reset; percent: used x 100 / budget, -1 without a budget. Null outputs are skipped.
void TileCacheGetStats(DWORD* size, DWORD* misses, DWORD* accesses, int* percent);
void TileCacheResetStats();

// 1 when the tile's block data is present (read now, or marked as just used); 0 when the tile
// has no blocks, the cache is not running, the data would not fit its budget or the file
// cannot be read. mode and reserved are not read.
int TileLoadBlockData(TileRecord* tile, int mode, int reserved);
// Gives the tile's block data up, if the cache holds it.
void TileCacheReleaseTile(TileRecord* tile);

void TileCacheSetFreeHook(TileFreeHook hook);
void TilecmpSetFreeHook(TileFreeHook hook);
// Called for a tile with a view when its file is freed, after its block data was given up.
void TileCacheSetForgetHook(TileFreeHook hook);
// Run by the tile projects as they free a file.
void TileCacheForgetFile(TileFile* file);

// One block of a tile's loaded block data, its bytes checked against the data present.
struct TileBlock
{
    std::int16_t x, y;
    std::uint16_t texture;
    std::uint16_t flags;
    std::uint16_t dataLength;
    const std::uint8_t* data;
};
// False when the block data is not loaded, the index is past blockCount or the block's bytes
// lie outside the tile's block data.
bool TileGetBlock(const TileRecord* tile, std::uint32_t index, TileBlock* out);
