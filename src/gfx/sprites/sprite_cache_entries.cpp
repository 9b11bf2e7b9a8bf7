// Entries of the sprite cache. Times are compared by their difference, so the
// prefetch rule and "older" survive the tick count wrapping.
#include "gfx/sprites/sprite_cache_entries.h"

#include "base/memory.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "util/mem.h"

namespace
{
struct EntriesState
{
    // Null means the time comes from GetTickCount.
    SpriteCacheClockFn clock;
};
constinit EntriesState sEntriesState{};

DWORD sNow() { return sEntriesState.clock ? sEntriesState.clock() : GetTickCount(); }

// The unsigned difference read as signed is negative when a came first, as long as the two times
// lie less than 2^31 ms apart. With a = 0xFFFFFFF0 and b = 0x10, a - b is 0xFFFFFFE0, or -32, so a
// counts as older.
bool sOlder(DWORD a, DWORD b) { return LONG(a - b) < 0; }

SpriteCacheList* sList(SpriteCache* cache, bool prefetch)
{
    return prefetch ? &cache->prefetchList : &cache->usedList;
}

// The list passed must be the one that holds e, because removing its first or last entry moves
// that list's own end pointers.
void sUnlinkFrom(SpriteCacheList* list, SpriteCacheEntry* e)
{
    (e->previous ? e->previous->next : list->first) = e->next;
    (e->next ? e->next->previous : list->last) = e->previous;
    e->next = e->previous = nullptr;
}

void sAppendTo(SpriteCacheList* list, SpriteCacheEntry* e)
{
    e->next = nullptr;
    e->previous = list->last;
    (list->last ? list->last->next : list->first) = e;
    list->last = e;
}
} // namespace

void SpriteCacheSetClock(SpriteCacheClockFn clock) { sEntriesState.clock = clock; }

void SpriteCacheCreate(SpriteCache* cache, std::uint32_t pool, DWORD budget, SpriteCacheReleaseFn release)
{
    *cache = SpriteCache{};
    cache->pool = pool ? pool : SPRITE_CACHE_NO_POOL;
    cache->budget = budget;
    cache->release = release;
    cache->entries = static_cast<SpriteCacheEntry*>(
        POOL_ALLOC(cache->pool, sizeof(SpriteCacheEntry) * SPRITE_CACHE_ENTRIES, ZMEM_ZERO));
    MX_CHECK(cache->entries);
    for (DWORD i = 0; i < SPRITE_CACHE_ENTRIES; ++i)
        sAppendTo(&cache->freeList, &cache->entries[i]);
    InitializeCriticalSection(&cache->lock);
}

void SpriteCacheShutdown(SpriteCache* cache)
{
    // Eviction calls the release function, so it is cleared only after this loop. The loop also
    // ends when nothing more can be evicted.
    while (cache->count && SpriteCacheEvict(cache, nullptr, TRUE))
    {
    }
    POOL_FREE(cache->pool, cache->entries);
    cache->entries = nullptr;
    DeleteCriticalSection(&cache->lock);
    cache->release = nullptr;
}

// Looks only at the head, the oldest entry, since SpriteCacheAppend stamps the time and adds at
// the tail. A busy head gives null even if idle entries stand behind it. It takes no lock;
// SpriteCacheEvict calls it with the lock held.
SpriteCacheEntry* SpriteCachePopOldest(SpriteCache* cache, BOOL prefetchList)
{
    SpriteCacheEntry* e = sList(cache, prefetchList)->first;
    if (!e || (e->flags & SPRITE_ENTRY_BUSY))
        return nullptr;
    sUnlinkFrom(sList(cache, prefetchList), e);
    return e;
}

void SpriteCacheUnlink(SpriteCache* cache, SpriteCacheEntry* entry)
{
    // The flag must still describe the list the entry sits in, which is why SpriteCacheTouch
    // unlinks before it clears the flag.
    sUnlinkFrom(sList(cache, (entry->flags & SPRITE_ENTRY_PREFETCHED) != 0), entry);
}

void SpriteCacheAppend(SpriteCache* cache, SpriteCacheEntry* entry, BOOL prefetchList)
{
    entry->lastUse = sNow();
    sAppendTo(sList(cache, prefetchList), entry);
}

SpriteCacheEntry* SpriteCacheTakeFreeEntry(SpriteCache* cache, DWORD size, BOOL prefetch)
{
    SpriteCacheEntry* e = nullptr;
    EnterCriticalSection(&cache->lock);
    // The sum is made in 64 bits so that a large size cannot wrap round and seem to fit the
    // budget.
    if (cache->count < SPRITE_CACHE_ENTRIES && std::uint64_t{cache->used} + size <= cache->budget)
    {
        e = cache->freeList.first;
        MX_CHECK(e && !(e->flags & SPRITE_ENTRY_BUSY));
        sUnlinkFrom(&cache->freeList, e);
        e->flags = prefetch ? SPRITE_ENTRY_PREFETCHED : 0;
        SpriteCacheAppend(cache, e, prefetch);
        ++cache->count;
        cache->used += size;
        e->size = size;
    }
    LeaveCriticalSection(&cache->lock);
    return e;
}

SpriteCacheEntry* SpriteCacheAllocEntry(SpriteCache* cache, DWORD size, GfxHashNode* user, BOOL prefetch)
{
    MX_CHECK(size < cache->budget);
    DWORD noted = 0;
    if (prefetch)
    {
        // For a prefetch, the time of the older of the two list heads is noted once, before
        // anything is evicted.
        noted = cache->usedList.first ? cache->usedList.first->lastUse : 0;
        if (cache->prefetchList.first && sOlder(cache->prefetchList.first->lastUse, noted))
            noted = cache->prefetchList.first->lastUse;
    }
    SpriteCacheEntry* e = nullptr;
    while (!(e = SpriteCacheTakeFreeEntry(cache, size, prefetch)))
    {
        // A prefetch gives up rather than push out groups that were used within the grace period.
        // A load for drawing skips this test and evicts until the entry fits.
        if (prefetch && sNow() - noted < SPRITE_PREFETCH_GRACE_MS)
            return nullptr;
        if (!SpriteCacheEvict(cache, nullptr, TRUE))
            return nullptr;
    }
    // The block is always a group record; size is what the entry counts against the budget.
    e->data = static_cast<SpriteRecord*>(POOL_ALLOC(cache->pool, sizeof(SpriteRecord), ZMEM_ZERO));
    MX_CHECK(e->data);
    e->user = user;
    return e;
}

// The entry returned is already wiped and back on the free list, so callers may only test it for
// null or compare its address.
SpriteCacheEntry* SpriteCacheEvict(SpriteCache* cache, SpriteCacheEntry* entry, BOOL allowPrefetched)
{
    if (!cache->count)
        return nullptr;
    EnterCriticalSection(&cache->lock);
    if (entry)
    {
        if (entry->flags & SPRITE_ENTRY_BUSY)
        {
            LeaveCriticalSection(&cache->lock);
            return nullptr;
        }
        SpriteCacheUnlink(cache, entry);
    }
    else
    {
        SpriteCacheEntry* used = cache->usedList.first;
        SpriteCacheEntry* pre = cache->prefetchList.first;
        // The older head goes first, and a tie goes to the used list. If the chosen head is busy
        // the call fails without trying the other list.
        const bool fromPrefetch = allowPrefetched && pre && (!used || sOlder(pre->lastUse, used->lastUse));
        entry = SpriteCachePopOldest(cache, fromPrefetch);
        if (!entry)
        {
            LeaveCriticalSection(&cache->lock);
            return nullptr;
        }
    }
    cache->used -= entry->size;
    LeaveCriticalSection(&cache->lock);
    if (cache->release)
        cache->release(entry->user);
    if (entry->data)
        POOL_FREE(cache->pool, entry->data);
    // The release callback and the free ran outside the lock, while the entry was on no list and
    // could not be picked. The count drops only once the entry is on the free list, so a count
    // below the maximum means a free entry is there to take.
    EnterCriticalSection(&cache->lock);
    *entry = SpriteCacheEntry{};
    sAppendTo(&cache->freeList, entry);
    --cache->count;
    LeaveCriticalSection(&cache->lock);
    return entry;
}

void SpriteCacheTouch(SpriteCache* cache, SpriteCacheEntry* entry)
{
    if (!cache->count || !entry)
        return;
    EnterCriticalSection(&cache->lock);
    SpriteCacheUnlink(cache, entry);
    entry->flags &= ~SPRITE_ENTRY_PREFETCHED;
    SpriteCacheAppend(cache, entry, FALSE);
    LeaveCriticalSection(&cache->lock);
}

void SpriteCacheGrowEntry(SpriteCache* cache, SpriteCacheEntry* entry, DWORD bytes, BOOL allowPrefetched)
{
    EnterCriticalSection(&cache->lock);
    entry->size += bytes;
    cache->used += bytes;
    // The busy flag keeps the loop below from evicting the entry being grown. With a budget of 100
    // and 90 used, growing by 30 gives 120; evicting a head of 25 leaves 95 and the loop stops. If
    // no victim is found, use stays above the budget.
    entry->flags |= SPRITE_ENTRY_BUSY;
    LeaveCriticalSection(&cache->lock);
    while (cache->used > cache->budget)
    {
        SpriteCacheEntry* victim = SpriteCacheEvict(cache, nullptr, allowPrefetched);
        MX_CHECK(victim != entry);
        if (!victim)
            break;
    }
    EnterCriticalSection(&cache->lock);
    entry->flags &= ~SPRITE_ENTRY_BUSY;
    LeaveCriticalSection(&cache->lock);
}
