// Making stat lists and writing their own values. Every change of a base value is carried
// up the list tree (stat_chains.cpp) and, on a player's list, its key is kept for the
// server to send. A stat outside the stat table is refused with a log line.
#include <algorithm>
#include <vector>

#include "model/stats/stat_chains.h"
#include "model/stats/stat_internal.h"
#include "model/units/unit.h"
#include "tables/states.h"
#include "util/mem.h"

namespace
{
// Current values the client derives itself, and money, are never sent as changes.
bool sIsUnsentStat(std::int32_t stat) { return stat == 6 || stat == 8 || stat == 10 || stat == 13 || stat == 14; }

// Keeps a key only for an extended list owned by a player, so a plain list linked under a player
// records nothing itself. The stat must also be marked as saved in the table.
void sRecordChanged(StatList* list, std::uint32_t key, const ItemStatCostRecord* row)
{
    StatListEx* ex = StatsAsExtended(list);
    if (!ex || ex->ownerType != UNIT_PLAYER)
        return;
    if (sIsUnsentStat(StatsKeyStat(key)) || !StatsRowHas(row, ITEM_STAT_FLAG_SAVED))
        return;
    StatsRecordChangedStat(ex, key);
}

// Each pair is a current stat followed by the stat that caps it; StatsClampToMaximums relies on
// that order.
constexpr std::uint32_t kUnitStatClampPairs[][2] = {{10, 11}, {8, 9}, {6, 7}};
} // namespace

StatList* StatsAllocList(std::uint32_t pool, std::uint32_t flags, std::int32_t expiry, std::uint32_t ownerType,
                         std::uint32_t ownerId)
{
    auto* list = static_cast<StatList*>(POOL_ALLOC(pool, sizeof(StatList), 0));
    *list = {};
    list->pool = pool;
    // STATLIST_EXTENDED marks a StatListEx, and this block has room only for a StatList, so the
    // flag is stripped whatever the caller passes.
    list->flags = flags & ~STATLIST_EXTENDED;
    list->expiry = expiry;
    list->ownerType = ownerType;
    list->ownerId = ownerId;
    return list;
}

StatListEx* StatsAllocUnitStatsEx(Unit* unit, std::uint32_t flags, StatChangeCallback callback, void* argument)
{
    if (!unit)
        return nullptr;
    // The unit's former lists are freed first, so pointers to them must not be used after this
    // call.
    StatsFreeUnitStats(unit);
    auto* list = static_cast<StatListEx*>(POOL_ALLOC(unit->pool, sizeof(StatListEx), 0));
    *list = {};
    list->pool = unit->pool;
    list->ownerType = unit->unitType;
    list->ownerId = unit->unitId;
    list->ownerUnit = unit;
    // Of the caller's flags only STATLIST_KEEP_AT_DEATH gets through.
    list->flags = (flags & STATLIST_KEEP_AT_DEATH) | STATLIST_EXTENDED;
    list->changeCallback = callback;
    list->callbackArgument = argument;
    // Rounds up to whole 32-bit words: 40 states give 71 / 32 = 2 words. The block below holds
    // twice that many, here 4 words or 16 bytes, and needs its own zero fill because clearing the
    // struct does not reach it.
    list->stateWords = (DataTblsGetStatesCount() + 31) / 32;
    if (list->stateWords > 0)
    {
        const std::uint32_t size = static_cast<std::uint32_t>(list->stateWords) * 2 * sizeof(std::uint32_t);
        list->stateBits = static_cast<std::uint32_t*>(POOL_ALLOC(unit->pool, size, 0));
        std::fill_n(list->stateBits, list->stateWords * 2, 0u);
    }
    unit->stats = list;
    return list;
}

// Returns 1 only if the stored value changed. A null list, an unknown stat, an equal value or a
// failed insert returns 0, with nothing propagated or recorded.
int StatsSetStatInListForUnit(StatList* list, std::int32_t stat, std::int32_t value, std::uint16_t layer,
                              Unit* source)
{
    if (!list)
        return 0;
    const ItemStatCostRecord* row = StatsRow(stat);
    if (!row)
    {
        StatsLogBadStat("set stat", stat);
        return 0;
    }
    const std::uint32_t key = StatsMakeKey(stat, layer);
    std::int32_t at = 0;
    const std::int32_t i = StatsFindEntry(&list->base, key, &at);
    const std::int32_t old = i >= 0 ? list->base.entries[i].value : 0;
    if (old == value)
        return 0; // also an absent entry set to 0
    // The entry must exist here: an absent one has old 0, which equals value and has already
    // returned. So i is a valid index.
    if (value == 0)
        StatsRemoveEntryAt(&list->base, list->pool, i);
    else
    {
        StatEntry* e = i >= 0 ? &list->base.entries[i] : StatsInsertEntryAt(&list->base, list->pool, key, at);
        if (!e)
            return 0;
        e->value = value;
        StatsNoteInsertedKey(list, key);
    }
    // Subtracting as unsigned makes extreme values wrap, where signed overflow would be undefined.
    // Going from 100 to 70 gives -30.
    const auto difference =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(value) - static_cast<std::uint32_t>(old));
    // This comes after the base array is updated, because derived stats are evaluated from the
    // stored base values.
    StatsPropagateChange(list, key, difference, source);
    sRecordChanged(list, key, row);
    return 1;
}

int StatsSetStatInList(StatList* list, std::int32_t stat, std::int32_t value, std::uint16_t layer)
{
    return StatsSetStatInListForUnit(list, stat, value, layer, nullptr);
}
int StatsSetStatInListIfAny(StatList* list, std::int32_t stat, std::int32_t value, std::uint16_t layer)
{
    return list ? StatsSetStatInList(list, stat, value, layer) : 0;
}
int StatsSetListStat(StatList* list, std::int32_t stat, std::int32_t value)
{
    return StatsSetStatInList(list, stat, value, 0);
}

int StatsSetUnitStat(Unit* unit, std::int32_t stat, std::int32_t value, std::uint16_t layer)
{
    if (!unit)
        return 0;
    const int changed = StatsSetStatInList(unit->stats, stat, value, layer);
    // A nonzero result proves that the list and the table row both exist, so they can be passed on
    // unchecked.
    if (changed && unit->unitType == UNIT_PLAYER)
        sRecordChanged(unit->stats, StatsMakeKey(stat, layer), StatsRow(stat));
    return changed;
}

void StatsAddStatToList(StatList* list, std::int32_t stat, std::int32_t amount, std::uint16_t layer)
{
    if (!list || amount == 0)
        return;
    const ItemStatCostRecord* row = StatsRow(stat);
    if (!row)
    {
        StatsLogBadStat("add stat", stat);
        return;
    }
    const std::uint32_t key = StatsMakeKey(stat, layer);
    // An existing entry is reused, so the amount is added to the value already there.
    StatEntry* e = StatsInsertEntry(&list->base, list->pool, key);
    if (!e)
        return;
    StatsNoteInsertedKey(list, key);
    e->value = StatsWrapAdd(e->value, amount);
    // A sum of 0 leaves no entry, as with setting 0: 50 plus -50 removes the key. From here on e
    // may no longer point at this stat, so the amount is what gets propagated, not the entry.
    if (e->value == 0)
        StatsRemoveKey(&list->base, list->pool, key);
    StatsPropagateChange(list, key, amount, nullptr);
    sRecordChanged(list, key, row);
}

void StatsAddUnitStat(Unit* unit, std::int32_t stat, std::int32_t amount, std::uint16_t layer)
{
    if (unit && amount != 0)
        StatsAddStatToList(unit->stats, stat, amount, layer);
}

void StatsClearList(StatList* list)
{
    if (!list)
        return;
    // Each entry is set to 0 rather than dropped in bulk, so that every removal is carried up the
    // tree and recorded. The front entry is taken each time, since removing it moves the next one
    // up. If the set is refused and the same key is still in front, it is removed directly;
    // otherwise the loop would not end.
    while (list->base.count > 0)
    {
        const std::uint32_t key = list->base.entries[0].key;
        // A stat the table no longer has cannot be set; it still goes.
        if (!StatsSetStatInList(list, StatsKeyStat(key), 0, StatsKeyLayer(key)) && list->base.count > 0 &&
            list->base.entries[0].key == key)
            StatsRemoveEntryAt(&list->base, list->pool, 0);
    }
}

void StatsAddListStats(StatList* destination, const StatList* source)
{
    if (!destination || !source)
        return;
    // Works on a copy, because adding can change or move the source's own array, for one when both
    // lists are the same; each value is then doubled. Only base values are taken, not those of
    // linked lists.
    const std::vector<StatEntry> entries(source->base.entries, source->base.entries + source->base.count);
    for (const StatEntry& e : entries)
        StatsAddStatToList(destination, StatsKeyStat(e.key), e.value, StatsKeyLayer(e.key));
}

void StatsClampToMaximums(Unit* unit)
{
    if (!unit || !unit->stats)
        return;
    for (const auto& pair : kUnitStatClampPairs)
    {
        const std::int32_t current = StatsGetUnitStat(unit, static_cast<std::int32_t>(pair[0]), 0);
        const std::int32_t maximum = StatsGetUnitStat(unit, static_cast<std::int32_t>(pair[1]), 0);
        // Totals are compared but the own base is corrected: a base of 480 with 20 from linked
        // lists against a maximum of 450 adds -50, leaving base 430 and total 450. A current value
        // below its maximum is not raised.
        if (current > maximum)
            StatsAddStatToList(unit->stats, static_cast<std::int32_t>(pair[0]),
                               static_cast<std::int32_t>(static_cast<std::uint32_t>(maximum) -
                                                         static_cast<std::uint32_t>(current)),
                               0);
    }
}

void StatsClearChangedAndFlag80List(Unit* unit)
{
    if (!unit || !unit->stats)
        return;
    unit->stats->flags &= ~STATLIST_CHANGED;
    // The overlay list loses its stats through StatsClearList, so the totals above it follow. The
    // list itself is not freed here.
    if (StatsIsExtended(unit->stats))
        if (StatList* overlay = StatsFindListByFlags(unit->stats, STATLIST_OVERLAY))
            StatsClearList(overlay);
}
