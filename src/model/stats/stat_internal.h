// Shared by the stat units of this folder only: the stat table rows, bounded by the row
// count, and the entry arrays (search by halving, insert, remove, the changed keys).
#pragma once

#include <cstdint>

#include "model/stats/stat_list.h"
#include "tables/items/item_stats.h"

// Null for a stat outside the table: such a stat is absent everywhere.
inline const ItemStatCostRecord* StatsRow(std::int32_t stat) { return DataTblsGetItemStatCostRecord(stat); }
// Logs (a bounded number of times) that an operation was handed a stat outside the table.
void StatsLogBadStat(const char* operation, std::int32_t stat);

inline bool StatsRowIsDerived(const ItemStatCostRecord* row) { return row->nOpLinked || row->nIsOpStat; }
inline bool StatsRowHas(const ItemStatCostRecord* row, std::uint32_t flag) { return (row->dwFlags & flag) != 0; }

inline std::uint64_t StatsPresenceBit(std::uint32_t key) { return std::uint64_t{1} << ((key >> 16) & 63); }

// Index of the key, or -1; the insertion point goes out through at. Reads are the most
// frequent operation of the game, so the search is inline.
inline std::int32_t StatsFindEntry(const StatEntryArray* array, std::uint32_t key, std::int32_t* at)
{
    std::int32_t lo = 0;
    std::int32_t hi = array->count;
    const auto sought = static_cast<std::int32_t>(key);
    const StatEntry* entries = array->entries;
    while (lo < hi)
    {
        const std::int32_t mid = lo + (hi - lo) / 2;
        const auto k = static_cast<std::int32_t>(entries[mid].key);
        if (k < sought)
            lo = mid + 1;
        else if (k > sought)
            hi = mid;
        else
        {
            *at = mid;
            return mid;
        }
    }
    *at = lo;
    return -1;
}
inline StatEntry* StatsFindEntryPtr(const StatEntryArray* array, std::uint32_t key)
{
    if (!(array->presence & StatsPresenceBit(key)))
        return nullptr;
    std::int32_t at = 0;
    const std::int32_t i = StatsFindEntry(array, key, &at);
    return i < 0 ? nullptr : &array->entries[i];
}
inline std::int32_t StatsArrayValue(const StatEntryArray* array, std::uint32_t key)
{
    const StatEntry* e = StatsFindEntryPtr(array, key);
    return e ? e->value : 0;
}
// After an entry was inserted into a list: the chain it hangs in may now hold the stat.
inline void StatsNoteInsertedKey(StatList* list, std::uint32_t key);

// The entry of the key, inserted with value 0 at its place when absent; null when the
// array is full.
StatEntry* StatsInsertEntry(StatEntryArray* array, std::uint32_t pool, std::uint32_t key);
// The same for a key just searched and absent, inserted at the place that search gave.
StatEntry* StatsInsertEntryAt(StatEntryArray* array, std::uint32_t pool, std::uint32_t key, std::int32_t at);
void StatsRemoveEntryAt(StatEntryArray* array, std::uint32_t pool, std::int32_t index);
void StatsRemoveKey(StatEntryArray* array, std::uint32_t pool, std::uint32_t key);
void StatsFreeArray(StatEntryArray* array, std::uint32_t pool);

void StatsRecordChangedStat(StatListEx* list, std::uint32_t key);
void StatsFreeChangedArray(StatChangedArray* changed, std::uint32_t pool);

// Wrapping addition: sums kept by differences must come back to where they were.
inline std::int32_t StatsWrapAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t StatsSaturate(std::int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v);
}
// An arithmetic right shift that a table's shift count cannot make undefined.
inline std::int64_t StatsShiftRight(std::int64_t v, std::uint32_t shift)
{
    return shift >= 63 ? (v < 0 ? -1 : 0) : v >> shift;
}

inline void StatsNoteInsertedKey(StatList* list, std::uint32_t key)
{
    if (list->parentList)
        list->parentList->chainPresence |= StatsPresenceBit(key);
}
