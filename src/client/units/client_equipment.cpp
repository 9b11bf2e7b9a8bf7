/*
 * Links the stat lists of a holder's items to its model record, or detaches them, according to
 * whether the items count. CItemRefreshEquipment copies the base stats over, adds usable stored
 * items, takes out worn ones whose requirements fail, enables worn ones in passes until nothing
 * changes, and last counts the set bonuses again. CItemSettleAfterMove detaches an item that no
 * longer counts and then runs that refresh. Whether an item is active is read from the owner of
 * its stat list, not from a separate flag. The charge setter stands apart and searches an item's
 * lists and sockets.
 */
#include "client/units/client_equipment.h"

#include "client/looks/unit_gfx_info.h"
#include "client/units/client_items.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/items/item_sets.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "tables/items/item_stats.h"

namespace
{
constexpr std::int32_t kRightHand = 4, kLeftHand = 5, kLastBodyLoc = 10;
constexpr std::int32_t kTypeThrowingWeapon = 45, kTypeGem = 20, kTypeRune = 74;
constexpr std::uint32_t kMonsterKeepsEquipment = 0x200;
constexpr int kNestLimit = 8;

CEquipmentStats s;

bool sLinked(Unit* item) { return StatsGetOwnerUnitOfList(item, nullptr) != nullptr; }
bool sBroken(const Unit* item) { return ItemsTestFlag(item, ITEMFLAG_BROKEN) != 0; }
bool sUnmet(const Unit* item) { return ItemsTestFlag(item, ITEMFLAG_REQS_UNMET) != 0; }
// Writes the mark on the record and copies the record's flags to the client unit, so both views of
// the item agree; a record with no unit in the store gets just the mark.
void sSetUnmet(Unit* item, bool unmet)
{
    ItemsSetFlag(item, ITEMFLAG_REQS_UNMET, unmet ? 1 : 0);
    if (CUnit* u = CItemUnitOf(item))
        u->itemFlags = ItemsGetFlags(item);
}

// The holder's copy reads the client's own strength, dexterity and level as its base.
void sSyncBase(CUnit* holder, Unit* rec)
{
    for (std::int32_t stat : {kStatStrength, kStatDexterity, kStatLevel})
        StatsSetUnitStat(rec, stat, CStatsGetUnitStat(holder, stat), 0);
}

void sApply(Unit* item, Unit* owner, bool force)
{
    // Gems and runes count only inside another item, and only through its properties.
    if (ItemsCheckItemType(item, kTypeGem) || ItemsCheckItemType(item, kTypeRune))
        return;
    ItemsUpdateSetBonuses(owner, item, 0, 0);
    // Force lets a broken item through but not an unmet one, so callers clear the unmet mark
    // before they apply.
    if (sUnmet(item) || (sBroken(item) && !force))
        return;
    // When a dual-wield owner's active weapon is a throwing weapon, another item's list is still
    // linked, but disabled.
    int enable = 1;
    if (UnitsIsDualWieldClass(owner))
        if (Unit* active = owner->inventory ? InventoryGetActiveWeapon(owner->inventory) : nullptr;
            active && active != item && ItemsCheckItemType(item, kTypeThrowingWeapon))
            enable = 0;
    StatsSetItemListEnabled(owner, item, enable);
}

void sRemove(Unit* item, Unit* owner, bool force)
{
    // A list that belongs to another owner, or to none, is left alone, so removing an item twice
    // does nothing the second time.
    if (StatsGetOwnerUnitOfList(item, nullptr) != owner || (sBroken(item) && !force))
        return;
    StatsDetachUnitList(owner, item);
}

void sDisable(Unit* owner, Unit* item)
{
    InventoryOnWeaponRemoved(owner->inventory, item);
    sRemove(item, owner, true);
}

void sEnable(Unit* owner, Unit* item)
{
    const std::uint32_t loc = ItemsGetBodyLoc(item);
    if (loc >= STATS_SWAP_BODYLOC_FIRST && loc <= STATS_SWAP_BODYLOC_LAST)
        return;
    InventoryOnWeaponRemoved(owner->inventory, item);
    // Mode 1 is worn. The link test keeps a list from being applied twice when just the unmet mark
    // had to go.
    if (item->mode == 1 && !sLinked(item))
        sApply(item, owner, true);
    InventoryOnWeaponEquipped(owner->inventory, item);
}

bool sMeets(CUnit* holder, Unit* rec, Unit* item)
{
    if (!ItemsCheckRequirements(item, rec, 0, nullptr, nullptr, nullptr))
        return false;
    // An item that names a quiver type also needs an item of that type in the opposite hand: for
    // the item at location 4 that is location 5, otherwise location 4.
    const std::int32_t quiver = ItemsGetQuiverType(item);
    if (quiver == 0)
        return true;
    (void)holder;
    Unit* here = InventoryGetItemAtBodyLoc(rec->inventory, kRightHand);
    Unit* other = here == item ? InventoryGetItemAtBodyLoc(rec->inventory, kLeftHand) : here;
    return other && ItemsCheckItemType(other, quiver);
}

bool sSetCharges(Unit* item, std::uint16_t layer, std::int32_t charges, int depth)
{
    StatListEx* ex = item ? StatsAsExtended(item->stats) : nullptr;
    if (!ex || depth > kNestLimit)
        return false;
    for (StatList* chain : {ex->activeChain, ex->inactiveChain})
        for (StatList* l = chain; l; l = l->next)
        {
            if (!(l->flags & STATLIST_ITEM_PROPERTIES))
                continue;
            const std::int32_t v = StatsGetListStatValue(l, kStatCharged, layer);
            if (!v)
                continue;
            // The high byte is the maximum: a value without one is not a charge count.
            if (v < 256 || v > 65535)
                return false;
            const std::int32_t maximum = v >> 8;
            const std::int32_t now = charges < 0 ? 0 : (charges > maximum ? maximum : charges);
            // A stored 5125 is 20 * 256 + 5, a maximum of 20 with 5 left. A request for 30 is
            // clamped to 20 and stores 5140; a negative request stores 5120.
            StatsSetStatInListForUnit(l, kStatCharged, (v & ~0xFF) + now, layer, item);
            return true;
        }
    if (item->inventory)
        for (Unit* inner = InventoryGetFirstItem(item->inventory); inner; inner = InventoryGetNextItem(inner))
            if (sSetCharges(inner, layer, charges, depth + 1))
                return true;
    return false;
}
} // namespace

bool CItemMeetsRequirements(CUnit* holder, Unit* item)
{
    Unit* rec = holder ? holder->model : nullptr;
    if (!rec || !rec->inventory || !item)
        return false;
    sSyncBase(holder, rec);
    return sMeets(holder, rec, item);
}

void CItemRefreshEquipment(CUnit* holder)
{
    if (!holder || (holder->type != CUNIT_PLAYER &&
                    !(holder->type == CUNIT_MONSTER && (holder->flags1 & kMonsterKeepsEquipment))))
        return;
    Unit* rec = holder->model;
    Inventory* inv = rec ? rec->inventory : nullptr;
    // Until the server has told the holder's level (never 0 once told) the client has no stats to
    // judge by, and the server's own marks stand.
    if (!inv || CStatsGetUnitStat(holder, kStatLevel) <= 0)
        return;
    ++s.refreshes;
    sSyncBase(holder, rec);
    bool changed = false;

    // One walk in inventory order: a bonus from an item added earlier can meet the requirements of
    // a later one, but not the other way round until the next refresh.
    for (Unit* item = InventoryGetFirstItem(inv); item; item = InventoryGetNextItem(item))
        if (InventoryGetItemNodeKind(item) == INVNODE_PAGE && ItemsIsUsableType13(item, rec) && !sLinked(item) &&
            sMeets(holder, rec, item))
        {
            sSetUnmet(item, false);
            sApply(item, rec, false);
        }

    for (std::int32_t loc = 0; loc <= kLastBodyLoc; ++loc)
    {
        Unit* item = InventoryGetItemAtBodyLoc(inv, loc);
        // A broken or unmet item that is already unlinked needs no second removal. One that is
        // marked but still linked goes on to the check.
        if (!item || ((sBroken(item) || sUnmet(item)) && !sLinked(item)) || sMeets(holder, rec, item))
            continue;
        sSetUnmet(item, true);
        sDisable(rec, item);
        changed = true;
    }

    // Enabling one item can raise what another requires; a chain longer than the limit stops.
    std::uint32_t passes = 0;
    for (bool pass = true; pass && passes < CEQUIPMENT_PASS_LIMIT;)
    {
        // Suppose location 4 needs strength that location 8 gives: pass one enables 8, pass two
        // enables 4, pass three finds nothing and ends the loop, so lastPasses is 3.
        pass = false;
        ++passes;
        for (std::int32_t loc = 0; loc <= kLastBodyLoc; ++loc)
        {
            Unit* item = InventoryGetItemAtBodyLoc(inv, loc);
            if (!item || sBroken(item) || !(sUnmet(item) || !sLinked(item)) || !sMeets(holder, rec, item))
                continue;
            sSetUnmet(item, false);
            sEnable(rec, item);
            pass = changed = true;
        }
        if (pass && passes == CEQUIPMENT_PASS_LIMIT)
            ++s.passLimitHits;
    }
    s.lastPasses = passes;

    // Set items count their bonuses anew.
    for (std::int32_t loc = 0; loc <= kLastBodyLoc; ++loc)
        if (Unit* item = InventoryGetItemAtBodyLoc(inv, loc);
            item && ItemsGetQuality(item) == ITEM_QUALITY_SET && !sBroken(item) && !sUnmet(item))
        {
            // Taking the list off and applying it again runs the set bonus update after the passes
            // have settled which pieces count.
            sRemove(item, rec, true);
            sApply(item, rec, false);
        }

    if (changed && holder->gfx)
        GfxRefreshUnitComponents(holder);
}

void CItemSettleAfterMove(Unit* item, CUnit* holder)
{
    if (item && item->unitType == UNIT_ITEM)
        if (Unit* owner = StatsGetOwnerUnitOfList(item, nullptr))
        {
            const std::uint32_t loc = ItemsGetBodyLoc(item);
            const ItemData* data = ItemsData(item);
            // The item's holder must be the very inventory of the unit that owns its stats, so an
            // item that has changed hands fails here even while its mode still says worn.
            const bool counts = data && data->holder && data->holder == owner->inventory &&
                                ((item->mode == 1 && loc < STATS_SWAP_BODYLOC_FIRST) ||
                                 (item->mode == 0 && ItemsIsUsableType13(item, owner)));
            if (!counts)
                StatsDetachUnitList(owner, item);
        }
    CItemRefreshEquipment(holder);
    CUnit* local = GetPlayerUnit();
    // With a null holder the first refresh returns at once and this one does the work; the test
    // avoids refreshing the local player twice.
    if (local != holder)
        CItemRefreshEquipment(local);
}

bool CItemSetChargesInLists(Unit* item, std::int32_t skill, std::int32_t level, std::int32_t charges)
{
    const int shift = DataTblsGetStatParamBits();
    const std::int32_t mask = static_cast<std::int32_t>(DataTblsGetStatParamMask());
    // Skill above, level below: with 6 parameter bits, skill 40 at level 3 gives 40 * 64 + 3 =
    // 2563. Level bits outside the mask are dropped.
    const auto layer = static_cast<std::uint16_t>((skill << shift) + (level & mask));
    return sSetCharges(item, layer, charges, 0);
}

const CEquipmentStats& CEquipmentGetStats() { return s; }
