// Set bonuses. A set item's own lists switch by the pieces worn (its "add func"); the
// wearer keeps at most six set lists, each tagged with its set's row and owned by the item
// that made it.
#include "model/items/item_sets.h"

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_props.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "tables/items/item_sets.h"

namespace
{
// Keeps set bonuses in step with the pieces worn. ItemsUpdateSetBonuses is the entry: it builds a
// mask of the worn pieces, switches the item's own lists from it, then creates, rebuilds or
// removes the wearer's list for the set. The item's lists are suspended and resumed, while the
// wearer's list is refilled each time.
void sSwitch(Unit* item, int list, bool on)
{
    StatsSuspendModifierList(item, ITEM_SET_OWN_STATE_FIRST + static_cast<std::uint32_t>(list), on ? 0 : 1);
}
} // namespace

std::int32_t ItemsGetSetIndex(const Unit* item)
{
    const SetItemsRecord* row = ItemsGetSetItemRow(item);
    return row ? row->wMember : -1;
}

int ItemsSetItemBonusStates(Unit* item, std::uint32_t mask)
{
    const SetItemsRecord* row = ItemsGetSetItemRow(item);
    if (!row || row->nAddFunc == 0)
        return 0;
    if (row->nAddFunc == 1)
    {
        // The item has no list for itself, so members after it move down by one. For member 2,
        // bits 0 and 1 drive lists 0 and 1, and bit 3 drives list 2.
        const std::int32_t p = row->wMember;
        for (std::int32_t b = 0; b < SETS_MEMBER_MAX; ++b)
            if (b != p)
                sSwitch(item, b < p ? b : b - 1, (mask >> b) & 1);
        return 1;
    }
    // Here only the number of pieces counts: two turn on list 0, three turn on lists 0 and 1, and
    // fewer than two turn all off.
    const int n = __builtin_popcount(mask);
    for (int i = 0; i < ITEM_SET_OWN_LISTS; ++i)
        sSwitch(item, i, n >= 2 && i <= n - 2);
    return 1;
}

int ItemsApplySetBonusList(Unit* unit, Unit* item, int mode)
{
    if (!unit || (mode != ITEM_SET_EQUIPPED && mode != ITEM_SET_REMOVED))
        return 0;
    if (ItemsGetQuality(item) != ITEM_QUALITY_SET || (ItemsData(unit) && ItemsIsMagicOrBetter(unit)))
        return 0;
    const SetItemsRecord* row = ItemsGetSetItemRow(item);
    if (!row || !DataTblsGetSetsRecord(row->wSet))
        return 0;
    const std::int32_t set = row->wSet;
    std::uint32_t freeState = 0;
    for (int i = 0; i < ITEM_SET_WEARER_LISTS; ++i)
    {
        const std::uint32_t state = ITEM_SET_WEARER_STATE_FIRST + static_cast<std::uint32_t>(i);
        StatList* list = StatsGetModifierList(unit, state);
        if (!list)
        {
            // The search goes on past a free state, because the set's list may sit behind a gap
            // left by another set.
            if (!freeState)
                freeState = state;
            continue;
        }
        if (StatsGetListStatValue(list, ITEM_SET_TAG_STAT, 0) != set)
            continue;
        if (mode == ITEM_SET_REMOVED)
        {
            // The list is taken out of the unit's stats before its memory is released.
            StatsUnmergeList(unit, list);
            StatsFreeList(list);
            return 1;
        }
        StatsClearList(list);
        // The tag is written again after clearing, since later calls find the list by it.
        StatsSetStatInList(list, ITEM_SET_TAG_STAT, set, 0);
        ItemModsApplySetBonuses(unit, item, state);
        return 1;
    }
    if (mode == ITEM_SET_REMOVED || !freeState)
        return 0;
    StatList* list = StatsAllocList(unit->pool, 0, 0, item->unitType, item->unitId);
    if (!list)
        return 0;
    // The bonuses are applied by state number, so the list is attached and given its state first.
    StatsAddListToUnit(unit, list, 1);
    StatsSetState(list, freeState);
    StatsSetStatInList(list, ITEM_SET_TAG_STAT, set, 0);
    ItemModsApplySetBonuses(unit, item, freeState);
    return 1;
}

int ItemsUpdateSetBonuses(Unit* unit, Unit* item, int mode, int force)
{
    if (!unit || !ItemsData(item) || !unit->inventory)
        return 0;
    // The mask stays 0 unless the item is on the body, which turns its own lists off.
    std::uint32_t mask = 0;
    if (InventoryContainsItem(unit->inventory, item) && InventoryGetItemNodeKind(item) == INVNODE_BODY)
        mask = ItemsCountEquippedSetItems(unit, item, 1);
    if (force || mode == ITEM_SET_EQUIPPED)
        ItemsSetItemBonusStates(item, mask);
    ItemsApplySetBonusList(unit, item, mode);
    return 1;
}
