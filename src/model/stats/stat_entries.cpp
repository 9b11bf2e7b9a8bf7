// Entry arrays of stat lists: sorted by key as a signed number, grown and shrunk four
// entries at a time so that a list changing around a multiple of four does not
// reallocate on every change. Leans on the pool allocator of util/mem.h.
#include <atomic>
#include <cstring>

#include "model/stats/stat_internal.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
// A data table that names stats it lacks could flood the log; the first lines suffice.
constexpr int kBadStatLogLimit = 64;

// Server threads and the client share the code, so the count is atomic.
struct StatEntriesState
{
    std::atomic<int> badStatLines{0};
};
StatEntriesState sEntriesState;

// Changes the block and its capacity only; count and presence stay the caller's job, and a
// shrinking caller must already have count within the new capacity.
void sResize(StatEntryArray* array, std::uint32_t pool, std::int16_t capacity)
{
    if (capacity == 0)
    {
        if (array->entries)
            POOL_FREE(pool, array->entries);
        array->entries = nullptr;
    }
    else
        array->entries = static_cast<StatEntry*>(
            MemRealloc(pool, array->entries, static_cast<std::uint32_t>(capacity) * sizeof(StatEntry), __FILE__,
                       __LINE__, 0));
    array->capacity = capacity;
}
} // namespace

void StatsLogBadStat(const char* operation, std::int32_t stat)
{
    // fetch_add returns the count before this call, so calls 0 to 63 log and later ones return
    // here, whichever thread makes them.
    if (sEntriesState.badStatLines.fetch_add(1, std::memory_order_relaxed) >= kBadStatLogLimit)
        return;
    LogMessage("%s: stat %d is not in the stat table (%d rows); refused", operation, stat,
               DataTblsGetItemStatCostCount());
}

StatEntry* StatsInsertEntry(StatEntryArray* array, std::uint32_t pool, std::uint32_t key)
{
    std::int32_t at = 0;
    const std::int32_t found = StatsFindEntry(array, key, &at);
    if (found >= 0)
        return &array->entries[found];
    return StatsInsertEntryAt(array, pool, key, at);
}

// The array stays sorted only if nothing was inserted or removed since the search that gave at; a
// wrong place would make later searches by halving miss keys. The returned pointer holds until the
// next insert or removal, which may move the entries.
StatEntry* StatsInsertEntryAt(StatEntryArray* array, std::uint32_t pool, std::uint32_t key, std::int32_t at)
{
    // Checked before growing: in steps of 4 from 0, capacity ends at 0x7FF0 at most, which still
    // fits its signed 16 bits.
    if (array->count >= STATS_ARRAY_MAX)
    {
        LogMessage("stat list full (%d entries); stat %d layer %u refused", array->count, StatsKeyStat(key),
                   StatsKeyLayer(key));
        return nullptr;
    }
    if (array->count >= array->capacity)
        sResize(array, pool, static_cast<std::int16_t>(array->capacity + STATS_ARRAY_STEP));
    // Read after the resize, which may have moved the block.
    StatEntry* entries = array->entries;
    std::memmove(&entries[at + 1], &entries[at], static_cast<std::size_t>(array->count - at) * sizeof(StatEntry));
    entries[at] = {key, 0};
    ++array->count;
    array->presence |= StatsPresenceBit(key);
    return &entries[at];
}

void StatsRemoveEntryAt(StatEntryArray* array, std::uint32_t pool, std::int32_t index)
{
    // Also takes the -1 of a failed search, so removing an absent key does nothing.
    if (index < 0 || index >= array->count)
        return;
    std::memmove(&array->entries[index], &array->entries[index + 1],
                 static_cast<std::size_t>(array->count - index - 1) * sizeof(StatEntry));
    --array->count;
    // With capacity 12, dropping to 3 entries leaves 9 free and shrinks to 8; the 5 still free
    // absorb the next inserts without another resize.
    if (array->capacity - array->count >= STATS_ARRAY_SLACK)
    {
        sResize(array, pool, static_cast<std::int16_t>(array->capacity - STATS_ARRAY_STEP));
        // Stats 64 apart, such as 3 and 67, and all layers of one stat share a bit, so a removal
        // cannot just clear its own. Until this rebuild a stale bit costs only a needless search.
        array->presence = 0;
        for (std::int32_t i = 0; i < array->count; ++i)
            array->presence |= StatsPresenceBit(array->entries[i].key);
    }
    if (array->count == 0)
        array->presence = 0;
}

void StatsRemoveKey(StatEntryArray* array, std::uint32_t pool, std::uint32_t key)
{
    std::int32_t at = 0;
    StatsRemoveEntryAt(array, pool, StatsFindEntry(array, key, &at));
}

void StatsFreeArray(StatEntryArray* array, std::uint32_t pool)
{
    // Zeroing the array afterwards leaves it empty and reusable, and makes a second call harmless.
    if (array->entries)
        POOL_FREE(pool, array->entries);
    *array = {};
}

// Keeps the keys as a sorted set, in the same signed order as the entries: a key already recorded
// returns early, otherwise lo ends at its insertion place.
void StatsRecordChangedStat(StatListEx* list, std::uint32_t key)
{
    StatChangedArray& changed = list->changed;
    std::int32_t lo = 0;
    std::int32_t hi = changed.count;
    while (lo < hi)
    {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (changed.keys[mid] == key)
            return;
        if (static_cast<std::int32_t>(changed.keys[mid]) < static_cast<std::int32_t>(key))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (changed.count >= STATS_CHANGED_MAX)
        return;
    if (changed.count >= changed.capacity)
    {
        changed.capacity = static_cast<std::uint16_t>(changed.capacity + STATS_ARRAY_STEP);
        changed.keys = static_cast<std::uint32_t*>(
            MemRealloc(list->pool, changed.keys, changed.capacity * sizeof(std::uint32_t), __FILE__, __LINE__, 0));
    }
    std::memmove(&changed.keys[lo + 1], &changed.keys[lo],
                 static_cast<std::size_t>(changed.count - lo) * sizeof(std::uint32_t));
    changed.keys[lo] = key;
    ++changed.count;
}

void StatsFreeChangedArray(StatChangedArray* changed, std::uint32_t pool)
{
    if (changed->keys)
        POOL_FREE(pool, changed->keys);
    *changed = {};
}
