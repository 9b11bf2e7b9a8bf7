// Stat-list chains: linking a list under a unit and unlinking it, carrying each change up
// through the extended lists above (one search per ancestor; derived stats are rebuilt
// by stat_ops.cpp instead), withholding a disabled item's damage, parking lists in the
// inactive chain, ending lists, and freeing a tree without leaving a list that names a
// freed parent.
#include <vector>

#include "model/items/item_data.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_internal.h"
#include "model/stats/stat_ops.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "util/mem.h"

namespace
{
const StatEntryArray* sTotals(const StatList* list)
{
    return StatsIsExtended(list) ? &static_cast<const StatListEx*>(list)->accumulated : &list->base;
}

Unit* sOwnerUnit(StatList* list)
{
    StatListEx* ex = StatsAsExtended(list);
    return ex ? ex->ownerUnit : nullptr;
}

// A non-derived stat moves by its difference alone.
void sAddDifference(StatListEx* x, std::uint32_t key, const ItemStatCostRecord* row, std::int32_t d, Unit* source)
{
    StatEntry* e = StatsInsertEntry(&x->accumulated, x->pool, key);
    if (!e)
        return;
    StatsNoteInsertedKey(x, key);
    const std::int32_t old = e->value;
    const std::int32_t now = StatsWrapAdd(old, d);
    e->value = now;
    if (now >= 1 && (row->nOp == 4 || row->nOp == 5))
        x->flags |= STATLIST_HAS_PARENT_OPS;
    if (now == 0 && !row->nKeepZero)
        StatsRemoveKey(&x->accumulated, x->pool, key);
    if (x->changeCallback && StatsRowHas(row, ITEM_STAT_FLAG_FCALLBACK))
        x->changeCallback(x->callbackArgument, x->ownerUnit, source, key, old, now);
}

// Moves every entry of the list into its parent, signed, optionally only one kind.
enum class Which
{
    all,
    nonDamage,
    damage
};
void sPropagateEntries(StatList* from, StatList* into, int sign, Which which, Unit* source)
{
    // Copied first: a callback or a derived stat may change the arrays being walked.
    const StatEntryArray* array = sTotals(from);
    std::vector<StatEntry> entries(array->entries, array->entries + array->count);
    for (const StatEntry& e : entries)
    {
        const ItemStatCostRecord* row = StatsRow(StatsKeyStat(e.key));
        if (!row)
            continue;
        const bool damage = StatsRowHas(row, ITEM_STAT_FLAG_DAMAGE_RELATED);
        if ((which == Which::nonDamage && damage) || (which == Which::damage && !damage))
            continue;
        StatsPropagateChange(
            into, e.key, sign > 0 ? e.value : static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(e.value)),
            source);
    }
}

// Recomputes the keys of the list whose operation reads the unit it is linked under.
void sRecomputeParentOps(StatListEx* list)
{
    std::vector<std::uint32_t> keys;
    for (std::int32_t i = 0; i < list->accumulated.count; ++i)
    {
        const ItemStatCostRecord* row = StatsRow(StatsKeyStat(list->accumulated.entries[i].key));
        if (row && (row->nOp == 4 || row->nOp == 5))
            keys.push_back(list->accumulated.entries[i].key);
    }
    for (std::uint32_t key : keys)
        StatsRecomputeStat(list, key, nullptr);
}

bool sIsSelfOrAncestor(const StatListEx* unitList, const StatList* list)
{
    for (const StatList* p = unitList; p; p = p->parentList)
        if (p == list)
            return true;
    return false;
}

StatList* sFindInChain(StatList* first, std::uint32_t state)
{
    for (StatList* l = first; l; l = l->next)
        if (l->state == state)
            return l;
    return nullptr;
}

// The chain of a list being freed: its plain lists go with it, its extended lists (items)
// only lose their parent. Nothing is propagated, since the parent itself goes.
void sFreeChain(StatList* first)
{
    StatList* l = first;
    while (l)
    {
        StatList* next = l->next;
        l->next = l->prev = nullptr;
        l->parentList = nullptr;
        l->parentUnit = nullptr;
        if (!StatsIsExtended(l))
        {
            StatsFreeArray(&l->base, l->pool);
            POOL_FREE(l->pool, l);
        }
        l = next;
    }
}
} // namespace

void StatsPropagateChange(StatList* list, std::uint32_t key, std::int32_t difference, Unit* source)
{
    if (!list || difference == 0 || (list->flags & STATLIST_INACTIVE))
        return;
    const ItemStatCostRecord* row = StatsRow(StatsKeyStat(key));
    if (!row)
        return;
    const bool derived = StatsRowIsDerived(row);
    const bool damage = StatsRowHas(row, ITEM_STAT_FLAG_DAMAGE_RELATED);
    // A disabled plain list withholds its damage from its parent as linking it did, or
    // an unlink would later take out more than went in.
    if (damage && !derived && !StatsIsExtended(list) && (list->flags & STATLIST_DISABLED))
        return;
    StatListEx* x = StatsIsExtended(list) ? static_cast<StatListEx*>(list) : list->parentList;
    while (x)
    {
        if (derived)
            StatsRecomputeStat(x, key, source);
        else
            sAddDifference(x, key, row, difference, source);
        if (x->flags & STATLIST_INACTIVE)
            break;
        // A derived stat goes on up: its targets above may be no damage, and every level
        // rebuilds it from scratch, so a disabled list is left out there anyway.
        if (damage && !derived && (x->flags & STATLIST_DISABLED))
            break;
        x = x->parentList;
    }
}

void StatsAddListToUnit(Unit* unit, StatList* list, int enable)
{
    if (!unit || !list || !StatsIsExtended(unit->stats))
        return;
    StatListEx* u = unit->stats;
    StatsUnlinkList(list);
    if (sIsSelfOrAncestor(u, list))
        return;
    if (list->flags & STATLIST_ENDS_WITH_MODE)
        u->flags |= STATLIST_EXPIRES;
    StatList*& head = (list->flags & STATLIST_INACTIVE) ? u->inactiveChain : u->activeChain;
    list->next = head;
    list->prev = nullptr;
    if (head)
        head->prev = list;
    head = list;
    list->parentList = u;
    list->parentUnit = unit;
    if (list->flags & STATLIST_INACTIVE)
        return;
    u->chainPresence |= sTotals(list)->presence;
    StatListEx* ex = StatsAsExtended(list);
    if (ex && (ex->flags & STATLIST_HAS_PARENT_OPS))
        sRecomputeParentOps(ex);
    Unit* source = sOwnerUnit(list);
    if (!enable)
    {
        list->flags |= STATLIST_DISABLED;
        sPropagateEntries(list, u, 1, Which::nonDamage, source);
    }
    else
    {
        list->flags &= ~STATLIST_DISABLED;
        sPropagateEntries(list, u, 1, Which::all, source);
    }
}

void StatsUnlinkList(StatList* list)
{
    if (!list)
        return;
    StatListEx* parent = list->parentList;
    if (parent)
    {
        if (parent->activeChain == list)
            parent->activeChain = list->next;
        if (parent->inactiveChain == list)
            parent->inactiveChain = list->next;
    }
    list->parentList = nullptr;
    if (list->prev)
        list->prev->next = list->next;
    if (list->next)
        list->next->prev = list->prev;
    list->next = list->prev = nullptr;
    Unit* parentUnit = list->parentUnit;
    list->parentUnit = nullptr;
    if (list->flags & STATLIST_INACTIVE)
        return;
    if (parent)
    {
        // Exact again for the lists that stay.
        parent->chainPresence = 0;
        for (const StatList* l = parent->activeChain; l; l = l->next)
            parent->chainPresence |= sTotals(l)->presence;
    }
    StatListEx* ex = StatsAsExtended(list);
    if (ex && (ex->flags & STATLIST_HAS_PARENT_OPS))
        sRecomputeParentOps(ex);
    if (parent)
        sPropagateEntries(list, parent, -1, (list->flags & STATLIST_DISABLED) ? Which::nonDamage : Which::all,
                          sOwnerUnit(list));
    if (parentUnit && list->removeCallback)
        list->removeCallback(parentUnit, list->state, list);
}

void StatsUnmergeList(Unit*, StatList* list) { StatsUnlinkList(list); }

void StatsDetachUnitList(Unit*, Unit* other)
{
    if (other)
        StatsUnlinkList(other->stats);
}

void StatsSetItemListEnabled(Unit* unit, Unit* item, int enable)
{
    if (!unit || !item || !item->stats)
        return;
    StatList* list = item->stats;
    if (item->unitType == UNIT_ITEM)
    {
        const std::uint32_t loc = ItemsGetBodyLoc(item);
        if (loc >= STATS_SWAP_BODYLOC_FIRST && loc <= STATS_SWAP_BODYLOC_LAST)
        {
            StatsUnlinkList(list);
            return;
        }
    }
    if (list->parentUnit == unit)
    {
        const bool disabled = (list->flags & STATLIST_DISABLED) != 0;
        if (enable && disabled)
            StatsEnableItemList(unit, item);
        else if (!enable && !disabled)
            StatsDisableItemList(unit, item);
        return;
    }
    StatsAddListToUnit(unit, list, enable);
    // Only when it went in: a unit without an extended list, or a loop, leaves it out.
    if (list->parentList)
        list->parentUnit = unit;
}

namespace
{
int sSwitchDamage(Unit* unit, Unit* item, bool enable)
{
    if (!unit || !item || !item->stats)
        return 0;
    StatList* list = item->stats;
    if (list->parentUnit != unit)
    {
        StatsSetItemListEnabled(unit, item, enable ? 1 : 0);
        return 0;
    }
    if (!StatsIsExtended(unit->stats))
        return 0;
    const bool disabled = (list->flags & STATLIST_DISABLED) != 0;
    if (enable != disabled)
        return 0;
    if (enable)
        list->flags &= ~STATLIST_DISABLED;
    else
        list->flags |= STATLIST_DISABLED;
    // Into the list it hangs under; an item that was parked contributes nothing either way.
    if (list->parentList && !(list->flags & STATLIST_INACTIVE))
        sPropagateEntries(list, list->parentList, enable ? 1 : -1, Which::damage, item);
    return 1;
}
} // namespace

int StatsEnableItemList(Unit* unit, Unit* item) { return sSwitchDamage(unit, item, true); }
int StatsDisableItemList(Unit* unit, Unit* item) { return sSwitchDamage(unit, item, false); }

Unit* StatsGetOwnerUnitOfList(Unit* unit, int* enabled)
{
    if (enabled)
        *enabled = 0;
    if (!unit || !unit->stats || !unit->stats->parentList)
        return nullptr;
    if (enabled)
        *enabled = (unit->stats->flags & STATLIST_DISABLED) ? 0 : 1;
    return unit->stats->parentList->ownerUnit;
}

int StatsSuspendModifierList(Unit* unit, std::uint32_t state, int suspend)
{
    StatList* list = StatsGetModifierList(unit, state);
    if (!list)
        return 0;
    const bool parked = (list->flags & STATLIST_INACTIVE) != 0;
    if (parked == (suspend != 0))
        return 0;
    StatsUnlinkList(list);
    if (suspend)
        list->flags |= STATLIST_INACTIVE;
    else
        list->flags &= ~STATLIST_INACTIVE;
    StatsAddListToUnit(unit, list, 1);
    return 1;
}

StatList* StatsFindListByState(StatList* list, std::uint32_t state)
{
    StatListEx* ex = StatsAsExtended(list);
    if (!ex || state == 0)
        return nullptr;
    if (StatList* l = sFindInChain(ex->activeChain, state))
        return l;
    return sFindInChain(ex->inactiveChain, state);
}

StatList* StatsGetModifierList(Unit* unit, std::uint32_t state)
{
    return unit ? StatsFindListByState(unit->stats, state) : nullptr;
}

StatList* StatsFindListByFlags(StatList* list, std::uint32_t flags)
{
    if (!list)
        return nullptr;
    StatList* first = list;
    if (StatListEx* ex = StatsAsExtended(list))
        first = (flags & STATLIST_INACTIVE) ? ex->inactiveChain : ex->activeChain;
    const std::uint32_t want = flags & ~STATLIST_INACTIVE;
    for (StatList* l = first; l; l = l->next)
        if (l->flags & want)
            return l;
    return nullptr;
}

StatList* StatsGetNextListByFlags(StatList* list, std::uint32_t flags)
{
    if (!list)
        return nullptr;
    for (StatList* l = list->next; l; l = l->next)
        if (l->flags & flags)
            return l;
    return nullptr;
}

StatList* StatsGetModifierListByFlags(Unit* unit, std::uint32_t flags)
{
    if (!unit || !StatsIsExtended(unit->stats))
        return nullptr;
    return StatsFindListByFlags(unit->stats, flags);
}

StatList* StatsGetModifierListByStateOrFlags(Unit* unit, std::uint32_t state, std::uint32_t flags)
{
    return state ? StatsGetModifierList(unit, state) : StatsGetModifierListByFlags(unit, flags);
}

StatList* StatsGetModifierListByStateAndFlags(Unit* unit, std::uint32_t state, std::uint32_t flags)
{
    // State 0 is the items' own properties (their affix lists), found like any other state.
    if (!unit)
        return nullptr;
    StatListEx* ex = StatsAsExtended(unit->stats);
    if (!ex)
        return nullptr;
    const std::uint32_t want = flags & ~STATLIST_INACTIVE;
    for (StatList* l = (flags & STATLIST_INACTIVE) ? ex->inactiveChain : ex->activeChain; l; l = l->next)
        if (l->state == state && (want == 0 || (l->flags & want)))
            return l;
    return nullptr;
}

void StatsCountDownLists(Unit* unit, std::int32_t frame)
{
    if (!unit || !StatsIsExtended(unit->stats))
        return;
    StatListEx* u = unit->stats;
    StatList* l = u->activeChain;
    while (l)
    {
        // Freeing may call back into code that changes the chain; the next list is taken
        // before, and a list freed by then cannot be reached from the head any more.
        StatList* next = l->next;
        if (l->flags & STATLIST_EXPIRES)
        {
            bool ends = false;
            if (frame == 0)
            {
                l->expiry = StatsWrapAdd(l->expiry, -1);
                ends = l->expiry <= 0;
            }
            else
                ends = l->expiry <= frame;
            if (ends && !StatsIsExtended(l))
                StatsFreeListEx(l);
        }
        l = next;
    }
}

void StatsUpdateStateLists(Unit* unit)
{
    if (!unit || !StatsIsExtended(unit->stats))
        return;
    StatListEx* u = unit->stats;
    if (!(u->flags & STATLIST_EXPIRES))
        return;
    for (StatList* l = u->activeChain; l;)
    {
        StatList* next = l->next;
        if (l->flags & STATLIST_ENDS_WITH_MODE)
        {
            if (l->state != 0)
                StatesSetUnitState(unit, static_cast<std::int32_t>(l->state), 0);
            if (!StatsIsExtended(l))
                StatsFreeListEx(l);
        }
        l = next;
    }
    u->flags &= ~STATLIST_EXPIRES;
}

void StatsRemoveListsAtDeath(Unit* unit)
{
    if (!unit || !StatsIsExtended(unit->stats))
        return;
    constexpr std::uint32_t kSurvives = STATLIST_KEEP_AT_DEATH | STATLIST_OVERLAY | STATLIST_CHANGED;
    for (StatList* l = unit->stats->activeChain; l;)
    {
        StatList* next = l->next;
        if (!StatsIsExtended(l) && l->ownerType != UNIT_ITEM && !(l->flags & kSurvives) &&
            !StatesStaysOnDeath(unit, static_cast<std::int32_t>(l->state)))
            StatsFreeListEx(l);
        l = next;
    }
}

void StatsFreeListEx(StatList* list)
{
    if (!list)
        return;
    StatsUnlinkList(list);
    StatsFreeArray(&list->base, list->pool);
    StatListEx* ex = StatsAsExtended(list);
    if (!ex)
    {
        POOL_FREE(list->pool, list);
        return;
    }
    sFreeChain(ex->activeChain);
    // The inactive chain goes the same way: its lists must not keep naming this one.
    sFreeChain(ex->inactiveChain);
    ex->activeChain = ex->inactiveChain = nullptr;
    StatsFreeArray(&ex->accumulated, ex->pool);
    StatsFreeChangedArray(&ex->changed, ex->pool);
    if (ex->stateBits)
        POOL_FREE(ex->pool, ex->stateBits);
    POOL_FREE(ex->pool, ex);
}

void StatsFreeList(StatList* list)
{
    if (list && !StatsIsExtended(list))
        StatsFreeListEx(list);
}

void StatsFreeUnitStats(Unit* unit)
{
    if (!unit)
        return;
    if (StatsIsExtended(unit->stats))
        StatsFreeListEx(unit->stats);
    unit->stats = nullptr;
}
