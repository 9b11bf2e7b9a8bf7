// Reading stat lists: the fields, single values (one search by halving, no allocation),
// copies of entries, and the changed-stat record the server sends from. The minimum rule
// (fmin) lifts a player's or monster's low value to the stat's minimum when read.
#include <algorithm>

#include "model/stats/stat_ids.h"
#include "model/stats/stat_internal.h"
#include "model/units/unit.h"

namespace
{
// The fmin rule over one array of a list.
std::int32_t sReadRule(const StatList* list, const StatEntryArray* array, std::int32_t stat, std::uint16_t layer)
{
    // A stat outside the table and a stat with no entry both read as 0, and both return before the
    // minimum rule. Absence is therefore never lifted to the minimum; only an entry that exists
    // can be.
    const ItemStatCostRecord* row = StatsRow(stat);
    if (!row)
        return 0;
    const StatEntry* e = StatsFindEntryPtr(array, StatsMakeKey(stat, layer));
    if (!e)
        return 0;
    // Only an extended list has an ownerUnit, so the values of a plain list come back as they are
    // stored.
    if (StatsRowHas(row, ITEM_STAT_FLAG_FMIN) && StatsIsExtended(list))
    {
        const Unit* owner = static_cast<const StatListEx*>(list)->ownerUnit;
        // Both sides widen to 64 bits so that a negative value compares as negative, whatever the
        // type of the table's minimum. The shift below stops at 31, since shifting a 32-bit value
        // by 32 or more is undefined.
        if (owner && (owner->unitType == UNIT_PLAYER || owner->unitType == UNIT_MONSTER) &&
            static_cast<std::int64_t>(e->value) < static_cast<std::int64_t>(row->dwMinAccr))
            return static_cast<std::int32_t>(
                static_cast<std::uint32_t>(row->dwMinAccr << std::min<std::uint32_t>(row->nValShift, 31)));
    }
    return e->value;
}

// A plain list has no accumulated array, so its own base is also its total. The cast holds only
// after the extended check.
const StatEntryArray* sTotals(const StatList* list)
{
    return StatsIsExtended(list) ? &static_cast<const StatListEx*>(list)->accumulated : &list->base;
}

std::int32_t sCopy(const StatEntryArray* array, std::int32_t from, StatEntry* out, std::int32_t n)
{
    if (!out || n <= 0)
        return 0;
    // What is left after from bounds the copy: with 5 entries, from 3 and n 10, min(10, 2) copies
    // 2. A from beyond the end gives a negative number, which becomes 0. Callers must use the
    // returned count, not n.
    const std::int32_t copied = std::max(0, std::min<std::int32_t>(n, array->count - from));
    std::copy_n(array->entries + from, copied, out);
    return copied;
}
} // namespace

// A null list reads as UNIT_NO_TYPE here but as id 0 below, so the id alone does not show whether
// there was a list.
std::uint32_t StatsGetOwnerType(const StatList* list) { return list ? list->ownerType : UNIT_NO_TYPE; }
std::uint32_t StatsGetOwnerId(const StatList* list) { return list ? list->ownerId : 0; }
void StatsSetState(StatList* list, std::uint32_t state)
{
    if (list)
        list->state = state;
}
std::uint32_t StatsGetState(const StatList* list) { return list ? list->state : 0; }
// A positive frame also sets STATLIST_EXPIRES. A value of 0 or less is stored, but leaves the flag
// as it was.
void StatsSetExpireFrame(StatList* list, std::int32_t value)
{
    if (!list)
        return;
    list->expiry = value;
    if (value > 0)
        list->flags |= STATLIST_EXPIRES;
}
void StatsSetExpireFrameEx(StatList* list, std::int32_t value) { StatsSetExpireFrame(list, value); }
std::int32_t StatsGetExpireFrame(const StatList* list) { return list ? list->expiry : 0; }
std::int32_t StatsGetListExpireFrame(const StatList* list) { return StatsGetExpireFrame(list); }
// The list must not be null here or in the three skill accessors that follow.
void StatsSetSkillId(StatList* list, std::uint32_t skill) { list->skill = skill; }
std::uint32_t StatsGetSkillId(const StatList* list) { return list->skill; }
void StatsSetSkillLevel(StatList* list, std::uint32_t level) { list->skillLevel = level; }
std::uint32_t StatsGetSkillLevel(const StatList* list) { return list->skillLevel; }
void StatsSetCallback(StatList* list, StatRemoveCallback callback)
{
    if (list)
        list->removeCallback = callback;
}
std::int32_t StatsGetUnitAccumulatedCount(const Unit* unit)
{
    return unit && unit->stats ? unit->stats->accumulated.count : 0;
}

// Reads the total: the accumulated array of an extended list, the base of a plain one.
std::int32_t StatsGetListStat(const StatList* list, std::int32_t stat, std::uint16_t layer)
{
    return list ? sReadRule(list, sTotals(list), stat, layer) : 0;
}
// Reads the list's own value without what linked lists add. The minimum rule still applies,
// because it looks at the list's owner and not at which array is read.
std::int32_t StatsGetListBaseStat(const StatList* list, std::int32_t stat, std::uint16_t layer)
{
    return list ? sReadRule(list, &list->base, stat, layer) : 0;
}
// Gives the list's own base value, not the total that StatsGetListStat returns.
std::int32_t StatsGetListStatValue(const StatList* list, std::int32_t stat, std::uint16_t layer)
{
    return StatsGetListBaseStat(list, stat, layer);
}
std::int32_t StatsGetUnitStat(const Unit* unit, std::int32_t stat, std::uint16_t layer)
{
    return unit ? StatsGetListStat(unit->stats, stat, layer) : 0;
}
std::int32_t StatsGetUnitStatFromList(const Unit* unit, std::int32_t stat, std::uint16_t layer)
{
    return StatsGetUnitStat(unit, stat, layer);
}
std::int32_t StatsGetUnitBaseStat(const Unit* unit, std::int32_t stat, std::uint16_t layer)
{
    return unit ? StatsGetListBaseStat(unit->stats, stat, layer) : 0;
}
std::int32_t StatsGetAccumulatedStat(const StatList* list, std::int32_t stat)
{
    return StatsGetListStat(list, stat, 0);
}
// Total less own base: 130 with a base of 100 gives 30. Both reads go through the minimum rule, so
// if both entries lie below the minimum the bonus is 0. On a plain list it is 0 as well, since
// both reads use the same array.
std::int32_t StatsGetListBonusStat(const StatList* list, std::int32_t stat, std::uint16_t layer)
{
    return StatsWrapAdd(StatsGetListStat(list, stat, layer), -StatsGetListBaseStat(list, stat, layer));
}
std::int32_t StatsGetUnitBonusStat(const Unit* unit, std::int32_t stat, std::uint16_t layer)
{
    return unit ? StatsGetListBonusStat(unit->stats, stat, layer) : 0;
}
std::int32_t StatsGetUnitStat7(const Unit* unit) { return StatsGetUnitStat(unit, kStatMaxLife, 0); }
std::int32_t StatsGetUnitStat9(const Unit* unit) { return StatsGetUnitStat(unit, kStatMaxMana, 0); }
std::int32_t StatsGetUnitStat11(const Unit* unit) { return StatsGetUnitStat(unit, kStatMaxStamina, 0); }
std::int32_t StatsGetUnitStat31(const Unit* unit) { return StatsGetUnitStat(unit, kStatDefense, 0); }
// A nonzero flag picks stat 24 here and 23 in the next function; zero picks 22 and 21.
std::int32_t StatsGetUnitStat24Or22(const Unit* unit, int flag)
{
    return StatsGetUnitStat(unit, flag ? 24 : 22, 0);
}
std::int32_t StatsGetUnitStat23Or21(const Unit* unit, int flag)
{
    return StatsGetUnitStat(unit, flag ? 23 : 21, 0);
}
// The base decides whether the total counts at all: a unit with no maximum durability of its own
// reads 0, even if linked lists add some.
std::int32_t StatsGetUnitStat73(const Unit* unit)
{
    return StatsGetUnitBaseStat(unit, kStatMaxDurability, 0) != 0 ? StatsGetUnitStat(unit, kStatMaxDurability, 0)
                                                                  : 0;
}

// Entries are copied raw, here and in the accumulated version below, so a value under the stat's
// minimum can differ from what the single-value readers return.
std::int32_t StatsGetListEntries(const StatList* list, StatEntry* out, std::int32_t n)
{
    return list ? sCopy(&list->base, 0, out, n) : 0;
}
std::int32_t StatsGetUnitAccumulatedEntries(const Unit* unit, StatEntry* out, std::int32_t n)
{
    return unit && unit->stats ? sCopy(&unit->stats->accumulated, 0, out, n) : 0;
}
std::int32_t StatsGetStatLayers(const StatList* list, std::int32_t stat, StatEntry* out, std::int32_t n)
{
    if (!list || !StatsRow(stat) || !out)
        return 0;
    const StatEntryArray* array = sTotals(list);
    std::int32_t at = 0;
    // Keys sort by stat and then by layer, so a search for layer 0 leaves at on the stat's first
    // entry even when layer 0 is absent. The loop then walks neighbours until the stat changes or
    // out is full: with layers 3 and 9 and n of 1, only layer 3 is copied.
    StatsFindEntry(array, StatsMakeKey(stat, 0), &at);
    std::int32_t copied = 0;
    while (at < array->count && copied < n && StatsKeyStat(array->entries[at].key) == stat)
        out[copied++] = array->entries[at++];
    return copied;
}
std::int32_t StatsGetUnitStatLayers(const Unit* unit, std::int32_t stat, StatEntry* out, std::int32_t n)
{
    if (!unit || !StatsIsExtended(unit->stats))
        return 0;
    return StatsGetStatLayers(unit->stats, stat, out, n);
}

// A null argument stops the walk before any callback. The values come from the unit's own base
// array, not its totals, and the record is left in place; StatsFreeChangedStats drops it.
void StatsForEachSentStat(Unit* unit, void* argument, StatSentCallback callback)
{
    if (!unit || !argument || !callback || !StatsIsExtended(unit->stats))
        return;
    const StatListEx* list = unit->stats;
    // The callback may write stats, so each key is read from the record afresh.
    for (std::uint16_t i = 0; i < list->changed.count; ++i)
    {
        const std::uint32_t key = list->changed.keys[i];
        callback(unit, StatsKeyStat(key), StatsArrayValue(&list->base, key), argument);
    }
}

void StatsSendStatIfChanged(Unit* unit, Unit* other, std::int32_t stat, StatSendCallback callback)
{
    if (!unit || !callback || !StatsIsExtended(unit->stats) || !StatsRow(stat))
        return;
    const StatListEx* list = unit->stats;
    const std::uint32_t key = StatsMakeKey(stat, 0);
    // The halving search needs the changed keys in ascending order. Only layer 0 of the stat is
    // looked up.
    if (!std::binary_search(list->changed.keys, list->changed.keys + list->changed.count, key))
        return;
    const StatEntry* e = StatsFindEntryPtr(&list->base, key);
    // A stat whose base entry is gone makes no call, although its key is in the record.
    if (e)
        callback(unit, stat, e->value, other);
}

// Drops the recorded keys only; the STATLIST_CHANGED flag is separate and stays as it is.
void StatsFreeChangedStats(Unit* unit)
{
    if (unit && StatsIsExtended(unit->stats))
        StatsFreeChangedArray(&unit->stats->changed, unit->stats->pool);
}

// Sets the list's flag without recording any key. StatsClearChangedAndFlag80List takes the flag
// off again.
void StatsMarkChanged(Unit* unit)
{
    if (unit && unit->stats)
        unit->stats->flags |= STATLIST_CHANGED;
}
int StatsIsChanged(const Unit* unit)
{
    return unit && unit->stats && (unit->stats->flags & STATLIST_CHANGED) ? 1 : 0;
}
