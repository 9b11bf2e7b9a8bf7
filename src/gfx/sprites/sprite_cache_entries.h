// The sprite cache's entry table: a byte budget, 5,120 entries, a list of groups
// drawn from and a list of groups loaded ahead of use, and the rules for taking,
// touching, growing and evicting entries. The lists and counts are guarded by the
// cache's lock; everything else belongs to the drawing thread.
#pragma once

#include "gfx/sprites/sprite_record.h"

void SpriteCacheCreate(SpriteCache* cache, std::uint32_t pool, DWORD budget, SpriteCacheReleaseFn release);
void SpriteCacheShutdown(SpriteCache* cache);
SpriteCacheEntry* SpriteCacheAllocEntry(SpriteCache* cache, DWORD size, GfxHashNode* user, BOOL prefetch);
SpriteCacheEntry* SpriteCacheTakeFreeEntry(SpriteCache* cache, DWORD size, BOOL prefetch);
SpriteCacheEntry* SpriteCacheEvict(SpriteCache* cache, SpriteCacheEntry* entry, BOOL allowPrefetched);
void SpriteCacheTouch(SpriteCache* cache, SpriteCacheEntry* entry);
void SpriteCacheGrowEntry(SpriteCache* cache, SpriteCacheEntry* entry, DWORD bytes, BOOL allowPrefetched);
SpriteCacheEntry* SpriteCachePopOldest(SpriteCache* cache, BOOL prefetchList);
void SpriteCacheUnlink(SpriteCache* cache, SpriteCacheEntry* entry);
void SpriteCacheAppend(SpriteCache* cache, SpriteCacheEntry* entry, BOOL prefetchList);

// The millisecond clock of lastUse and the prefetch rule; tests set their own.
using SpriteCacheClockFn = DWORD (*)();
void SpriteCacheSetClock(SpriteCacheClockFn clock);
