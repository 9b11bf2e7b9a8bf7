// The sprite cache: turns a DrawRequest that names a unit graphic into a frame in
// memory, loading the graphic's file by direction groups (a player eight directions at a
// time, a monster with eight directions four at a time, anything else one direction),
// decoding compressed groups, and keeping what it loaded within a byte budget.
#pragma once

#include <cstdint>

#include "gfx/sprites/sprite_record.h"

inline constexpr DWORD SPRITE_CACHE_LOW_MEMORY = 67108864;
inline constexpr DWORD SPRITE_CACHE_RESERVED_MEMORY = 11534336;

void SpriteCacheInit(std::uint32_t pool, DWORD spriteBudget, DWORD celDataBudget, DWORD memoryFigure);
// Whether SpriteCacheInit has made the cache (loads need it).
bool SpriteCacheIsReady();
void SpriteCacheFlush(BOOL free);
BOOL SpriteCacheGetFrame(DrawRequest* request, BOOL pollOnly, BOOL prefetchNext);
BOOL SpriteCachePreload(DrawRequest* request);
BOOL SpriteCacheIsLoadPending(DWORD kind, DWORD mode, DWORD classId);
DWORD SpriteCacheCountPendingLoads();
void SpriteCacheCancelPendingLoads();
// Evicts one entry (prefetched ones only while no decode runs); the bytes it gave back.
DWORD SpriteCacheFreeOne();

DWORD SpriteCacheGetMemoryUsed();
DWORD SpriteCacheGetMemorySize();
SpriteCache* SpriteCacheGetRecord();
// For tests: entries in use.
DWORD SpriteCacheGetEntryCount();
