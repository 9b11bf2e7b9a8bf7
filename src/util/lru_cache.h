// A budgeted least-recently-used cache of pool blocks: the cel-data headers of the
// sprite cache and the tile cache's block data. Entries live in one array made at
// start; taking and giving back entries only moves them between two lists.
#pragma once

#include <cstdint>

#include "platform/win32/win32_types.h"

struct LRUCacheEntry
{
    void* data;
    DWORD size;
    void* user;
    LRUCacheEntry* next;
    LRUCacheEntry* previous;
};

struct LRUCache;
using LRUCacheReleaseFn = void (*)(LRUCache* cache, LRUCacheEntry* entry);

struct LRUCache
{
    std::uint32_t pool;
    DWORD budget;
    DWORD used;
    DWORD count;
    LRUCacheEntry* entries;
    DWORD capacity;
    LRUCacheEntry* oldest; // entries in use, least recently used first
    LRUCacheEntry* newest;
    LRUCacheEntry* firstFree;
    LRUCacheEntry* lastFree;
    LRUCacheReleaseFn release;
    DWORD allocations;
    DWORD accesses;
};

void LRUCacheInit(LRUCache* cache, std::uint32_t pool, DWORD budget, LRUCacheReleaseFn release, DWORD capacity);
void LRUCacheFree(LRUCache* cache);
// A zero-filled block of size bytes (below the budget: our bug otherwise), made room for by
// releasing the least recently used entries.
LRUCacheEntry* LRUCacheAlloc(LRUCache* cache, DWORD size, void* user);
// Releases the entry, or the least recently used one when entry is null.
void LRUCacheRelease(LRUCache* cache, LRUCacheEntry* entry);
void LRUCacheTouch(LRUCache* cache, LRUCacheEntry* entry);
