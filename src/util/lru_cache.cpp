// The least-recently-used block cache: two doubly linked lists over one entry array.
#include "util/lru_cache.h"

#include "base/memory.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "util/mem.h"

namespace
{
// Both lists use the same pair of links, so an entry may be on only one list at a time and the
// caller must pass the ends of the list that holds it. A null neighbour means the entry is at that
// end, so the list's own end pointer is moved instead.
void sUnlink(LRUCacheEntry** first, LRUCacheEntry** last, LRUCacheEntry* e)
{
    (e->previous ? e->previous->next : *first) = e->next;
    (e->next ? e->next->previous : *last) = e->previous;
    e->next = e->previous = nullptr;
}

void sAppend(LRUCacheEntry** first, LRUCacheEntry** last, LRUCacheEntry* e)
{
    e->next = nullptr;
    e->previous = *last;
    (*last ? (*last)->next : *first) = e;
    *last = e;
}
} // namespace

void LRUCacheInit(LRUCache* cache, std::uint32_t pool, DWORD budget, LRUCacheReleaseFn release, DWORD capacity)
{
    MX_CHECK(cache && capacity);
    *cache = LRUCache{};
    cache->pool = pool;
    cache->budget = budget;
    cache->release = release;
    cache->capacity = capacity;
    cache->entries = static_cast<LRUCacheEntry*>(POOL_ALLOC(pool, sizeof(LRUCacheEntry) * capacity, ZMEM_ZERO));
    MX_CHECK(cache->entries);
    // Appending in index order makes entries[0] the first one handed out.
    for (DWORD i = 0; i < capacity; ++i)
        sAppend(&cache->firstFree, &cache->lastFree, &cache->entries[i]);
}

void LRUCacheFree(LRUCache* cache)
{
    if (!cache->entries)
        return;
    // Each release lowers count by one, which ends the loop; the entry array has to outlive it
    // because the release callback is given entries from it.
    while (cache->count)
        LRUCacheRelease(cache, nullptr);
    POOL_FREE(cache->pool, cache->entries);
    cache->entries = nullptr;
}

LRUCacheEntry* LRUCacheAlloc(LRUCache* cache, DWORD size, void* user)
{
    // A size strictly below the budget, with a nonzero capacity, guarantees that the eviction loop
    // ends: once the cache is empty, the request fits.
    MX_CHECK(cache->entries && size < cache->budget);
    ++cache->allocations;
    ++cache->accesses;
    // With budget 100, used 90 and size 20, releasing an oldest entry of 30 leaves 60, and the new
    // block brings it to 80.
    while (!(cache->count < cache->capacity && cache->used + size <= cache->budget))
        LRUCacheRelease(cache, nullptr);
    LRUCacheEntry* e = cache->firstFree;
    MX_CHECK(e);
    sUnlink(&cache->firstFree, &cache->lastFree, e);
    // A request for zero bytes still gets a real one-byte block, but is charged as 0 against the
    // budget.
    e->data = POOL_ALLOC(cache->pool, size ? size : 1, ZMEM_ZERO);
    MX_CHECK(e->data);
    e->size = size;
    e->user = user;
    sAppend(&cache->oldest, &cache->newest, e);
    ++cache->count;
    cache->used += size;
    return e;
}

void LRUCacheRelease(LRUCache* cache, LRUCacheEntry* entry)
{
    if (!cache->count)
        return;
    if (!entry)
    {
        entry = cache->oldest;
        if (!entry)
        {
            --cache->count;
            return;
        }
    }
    sUnlink(&cache->oldest, &cache->newest, entry);
    cache->used -= entry->size;
    // The callback sees data and user still intact, though the entry is already off the in-use
    // list and count still includes it. An entry with a null user is released without a callback.
    if (entry->user && cache->release)
        cache->release(cache, entry);
    POOL_FREE(cache->pool, entry->data);
    *entry = LRUCacheEntry{};
    sAppend(&cache->firstFree, &cache->lastFree, entry);
    --cache->count;
}

void LRUCacheTouch(LRUCache* cache, LRUCacheEntry* entry)
{
    if (!cache->count || !entry)
        return;
    ++cache->accesses;
    sUnlink(&cache->oldest, &cache->newest, entry);
    sAppend(&cache->oldest, &cache->newest, entry);
}
