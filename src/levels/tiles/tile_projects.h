// Tile projects: each tile file is loaded once per process (by exact name) and indexed by
// its three keys (orientation, main index, sub index). A tile list names up to 32 of them
// and is searched in list order. No drawing here: the renderer's block cache sits above.
#pragma once

#include <cstdint>

#include "levels/tiles/tile_file.h"

inline constexpr int TILE_LIST_SIZE = 32;
inline constexpr int TILE_LOOKUP_BUCKETS = 128;
inline constexpr std::uint32_t TILE_LOOKUP_BUCKET_MASK = TILE_LOOKUP_BUCKETS - 1;

struct TileLookup;
// A tile list: lookups up to the first null.
using TileList = TileLookup* [TILE_LIST_SIZE];

// The file of that name, loading and indexing it on first use; *lookup receives its index.
// Null (logged, reason kept for TileProjectsGetLastError) when the file cannot be read or
// is refused by the tile-file reader.
TileFile* TileProjectsLoadTileFile(TileLookup** lookup, const char* name);
// Loads the file as above into the list's first free slot. Null when refused or when the
// list already holds 32 files (nothing written past it).
TileFile* TileProjectsAddTileFile(TileLookup** list, const char* name);
// Up to max tiles whose keys all match, from the list's files in list order (within one
// file, the tiles of a key come newest first); their count.
int TileProjectsFindTiles(TileLookup* const* list, std::uint32_t keyA, std::uint32_t keyB, std::uint32_t keyC,
                          const TileRecord** out, int max);
// Number of files in a list.
int TileProjectsListCount(TileLookup* const* list);
const TileFile* TileProjectsGetLookupFile(const TileLookup* lookup);

std::uint32_t TileProjectsGetTileKeyA(const TileRecord* tile);
std::uint32_t TileProjectsGetTileKeyB(const TileRecord* tile);
std::uint32_t TileProjectsGetTileKeyC(const TileRecord* tile);
std::uint16_t TileProjectsGetTileFlags(const TileRecord* tile);
std::uint32_t TileProjectsGetTileWord8(const TileRecord* tile);
std::int32_t TileProjectsGetTileHeight(const TileRecord* tile);
const std::uint8_t* TileProjectsGetSubtileFlags(const TileRecord* tile);

// Frees every project, its tiles' cached block data and views first (levels/tiles/tile_cache.h);
// tiles found before are gone with them.
void TileProjectsFreeAll();
// How many tile files were read from the archives since the start (a name loads once).
std::uint32_t TileProjectsGetReadCount();
// The reason of the calling thread's last refusal.
const char* TileProjectsGetLastError();
