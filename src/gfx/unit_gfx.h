// Unit graphic files: the names and archive paths of players', monsters', objects',
// missiles', items' and overlays' graphics built from a DrawRequest, the compressed-data
// setting, and the header of each graphic file, read once and kept by name in the
// cel-data cache (an LRUCache) through a small hash.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/sprites/cel_data_header.h"
#include "gfx/sprites/cel_file.h"
#include "util/lru_cache.h"

inline constexpr const char* GFX_APP_KEY = "Morvex II";
inline constexpr const char* GFX_COMPRESSED_PREF = "CompressedData";
inline constexpr std::size_t GFX_PATH_SIZE = 260;
inline constexpr DWORD CEL_DATA_HASH_BUCKETS = 512;
inline constexpr DWORD CEL_DATA_CACHE_ENTRIES = 4096;
// The plain file's frame table is read into one buffer of this many entries.
inline constexpr DWORD CEL_FRAME_TABLE_ENTRIES = 16384;

struct CelDataHashNode
{
    DWORD bucket;
    char name[CEL_DATA_NAME_SIZE];
    LRUCacheEntry* entry;
    CelDataHashNode* previous;
    CelDataHashNode* next;
};

struct CelDataHash
{
    CelDataHashNode* buckets[CEL_DATA_HASH_BUCKETS];
};

BOOL SpriteCacheLoadCompressedPref(BOOL allow);
// For tests and the tools: the setting as it is, and set outright.
BOOL SpriteCacheGetCompressedSetting();
void SpriteCacheSetCompressedSetting(BOOL on);
const char* SpriteCacheGetCelExtension(BOOL wantCompressed);

// name: CEL_DATA_NAME_SIZE bytes; path: GFX_PATH_SIZE bytes. A name from the request that
// does not fit is refused (no name), never cut.
BOOL SpriteCacheBuildCelName(DrawRequest* request, char* name);
BOOL SpriteCacheBuildPath(DrawRequest* request, char* path, const char* name);
CelDataHeader* SpriteCacheGetCelHeader(DrawRequest* request, char* path, char* name);

// Fills a header from the first bytes of a plain file (its 24-byte header and frame table)
// of fileSize bytes; 0 when they are not a version-6 cel file the cache can hold.
BOOL CelDataParsePlainHeader(const BYTE* data, DWORD size, DWORD fileSize, CelDataHeader* header);

CelDataHashNode* CelDataHashFind(CelDataHash* hash, const char* name);
CelDataHashNode* CelDataHashAdd(std::uint32_t pool, CelDataHash* hash, LRUCacheEntry* user, const char* name);
void CelDataHashRemove(std::uint32_t pool, CelDataHash* hash, CelDataHashNode* node);
void CelDataHashClear(CelDataHash* hash);

// The cel-data cache's life, driven by the sprite cache's start and flush.
void CelDataCacheCreate(std::uint32_t pool, DWORD budget);
// Releases every header (with free or without: our pools have no bulk free).
void CelDataCacheDestroy(BOOL free);
DWORD CelDataCacheGetMemoryUsed();
DWORD CelDataCacheGetMemorySize();
