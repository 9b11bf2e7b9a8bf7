// Start items are made through item creation and placed straight into the inventory's
// grids: the equip and belt rules of item commands do not apply to a kit the class row
// names, and nothing is sent until the player's client is told of its items as a whole.
#include "server/players/player_items.h"

#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_props.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/players/player_data.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "platform/fatal.h"
#include "server/clients.h"
#include "server/combat/combat_hooks.h"
#include "server/game_table.h"
#include "server/items/item_create.h"
#include "server/item_messages.h"
#include "server/players/player_units.h"
#include "server/server_units.h"
#include "tables/general_tables.h"
#include "tables/items/items.h"
#include "tables/skills.h"
#include "util/log_thread.h"

namespace
{
constexpr std::int32_t kAmmoType = 5;
constexpr std::int32_t kWeaponType = 45;
constexpr std::int32_t kEquippedAmmo = 250;
constexpr std::int32_t kStoredAmmo = 100;

// A fresh item's own property list, which the kit replaces.
void sDropOwnList(Unit* item)
{
    StatListEx* ex = StatsAsExtended(item->stats);
    if (!ex)
        return;
    // Frees only the first list that matches and returns at once, since the loop could not read
    // the next pointer of a freed list.
    for (StatList* l = ex->activeChain; l; l = l->next)
        if (l->state == 0 && (l->flags & STATLIST_ITEM_PROPERTIES))
        {
            StatsFreeListEx(l);
            return;
        }
}

bool sStore(Unit* unit, Unit* item)
{
    // A negative layout means there is no grid to place into. On failure the item's mode and
    // location are not touched.
    const std::int32_t layout = UnitsGetInventoryRecordIndex(unit, 0, 0);
    if (layout < 0 || !InventoryPlaceInFreeSpot(unit->inventory, item, layout, 0))
        return false;
    item->mode = ITEM_MODE_STORED;
    ItemsSetBodyLoc(item, 0);
    return true;
}

bool sEquip(Unit* unit, Unit* item, std::int32_t location)
{
    // The type must fit and the location must be empty before the item is placed. Mode, location
    // and page change only after success, so the caller can still try the grid with the same item.
    if (!ItemsTypeFitsBodyLoc(item, location) || InventoryGetItemAtBodyLoc(unit->inventory, location) ||
        !InventoryPlaceAtBodyLoc(unit->inventory, item, location))
        return false;
    item->mode = ITEM_MODE_WORN;
    ItemsSetBodyLoc(item, static_cast<std::uint32_t>(location));
    ItemsSetInvPage(item, ITEM_NO_PAGE);
    // Only the two hands matter for the inventory's record of weapons; other locations skip this.
    if (location == INVENTORY_RIGHT_HAND || location == INVENTORY_LEFT_HAND)
        InventoryOnWeaponEquipped(unit->inventory, item);
    // Turned on once the item is in place, so that its stats count for the unit.
    StatsSetItemListEnabled(unit, item, 1);
    return true;
}

bool sBelt(Unit* unit, Unit* item)
{
    if (!InventoryAutoPlaceInBelt(unit->inventory, item))
        return false;
    item->mode = ITEM_MODE_BELT;
    ItemsSetInvPage(item, ITEM_NO_PAGE);
    return true;
}

// A start item is tried in the belt, then at its body location, then in the grid. False means that
// the player did not get it: unknown code, failed creation or no room.
bool sCreateStartItem(SGAMEDATA* game, Unit* unit, const CharStatsRecord* row, int index,
                      const CharStatsItem& entry)
{
    const std::int32_t itemClass = DataTblsGetItemIndexFromCode(entry.dwCode);
    if (itemClass < 0)
        return false;
    Unit* item =
        ItemsCreateItemFromClass(unit, itemClass, game, ITEM_MODE_STORED, ITEM_QUALITY_NORMAL, 1, 1, 0, 0, 0, 0);
    if (!item)
        return false;
    // Done before the start skill is added, because that stat goes on with the same properties
    // flag and its list could otherwise be the one freed.
    sDropOwnList(item);
    // Only the first entry of the class row carries the start skill, and only when the id is above
    // 0 and inside the skill table.
    if (index == 0 && row->wStartSkill > 0 && row->wStartSkill < DataTblsGetSkillsCount())
        ItemModsApplyStat(nullptr, item, 1, kStatClassOnlySkill, row->wStartSkill, 1, 0, STATLIST_ITEM_PROPERTIES);
    if (ItemsIsStackable(item))
        StatsSetUnitStat(item, kStatQuantity, ItemsRecordGetMaxStack(itemClass), 0);
    ItemsSetFlag(item, ITEMFLAG_START_ITEM, 1);
    const std::int32_t location = entry.nLoc;
    // A belt item returns here with the full stack set above and skips the ammunition and
    // durability steps below.
    if (ItemsIsBeltable(item) && sBelt(unit, item))
        return true;
    // Location 0 goes straight to the grid, and an item that cannot be equipped falls back to it.
    if (!(location > 0 && sEquip(unit, item, location)) && !sStore(unit, item))
    {
        LogMessage("Start item %.4s of class %u fits nowhere; it is not given",
                   reinterpret_cast<const char*>(&entry.dwCode), unit->classId);
        // The unit already exists in the game, so it has to be removed when no place takes it.
        SUnitRemoveUnit(game, item);
        return false;
    }
    // Replaces the full stack set earlier. The count follows the location in the entry, so
    // ammunition meant for a hand gets 250 even when it ended up in the grid.
    if (ItemsCheckItemType(item, kAmmoType))
        StatsSetUnitStat(item, kStatQuantity, location > 0 ? kEquippedAmmo : kStoredAmmo, 0);
    else
        StatsSetUnitStat(item, kStatDurability, StatsGetUnitStat(item, kStatMaxDurability, 0), 0);
    return true;
}

// The weapon in the hand the active one is not in; a shield there keeps its list.
Unit* sOtherHand(Inventory* inventory, Unit* active)
{
    if (!active)
        return nullptr;
    const std::int32_t other =
        ItemsGetBodyLoc(active) == INVENTORY_RIGHT_HAND ? INVENTORY_LEFT_HAND : INVENTORY_RIGHT_HAND;
    Unit* item = InventoryGetItemAtBodyLoc(inventory, other);
    return item && ItemsCheckItemType(item, kWeaponType) ? item : nullptr;
}

// Accepts null. An item whose stat list hangs on no unit is left out, so the callers do not switch
// lists that are not attached.
bool sLinked(Unit* item) { return item && StatsGetOwnerUnitOfList(item, nullptr); }
} // namespace

// Counts the items really given: an entry with a count of 4 of which 3 find room adds 3. A class
// without a row gets 0.
int PlayerGiveStartItems(Unit* unit, SGAMEDATA* game)
{
    MX_CHECK(unit && unit->unitType == UNIT_PLAYER && unit->inventory);
    const CharStatsRecord* row = DataTblsGetCharStatsRecord(static_cast<std::int32_t>(unit->classId));
    if (!row)
        return 0;
    int placed = 0;
    for (int i = 0; i < CHARSTATS_START_ITEMS; ++i)
        for (int n = 0; n < row->items[i].nCount; ++n)
            placed += sCreateStartItem(game, unit, row, i, row->items[i]) ? 1 : 0;
    return placed;
}

// With bothHands set, both weapons' stats are first turned off, and for a class that cannot wield
// two weapons they stay off until PlayerRestoreWeaponStats runs. For a dual-wield class the
// attacking weapon is then turned on and the other one off, so only one of them counts for the
// blow.
void PlayerSelectAttackWeaponStats(Unit* unit, std::int32_t bothHands)
{
    if (!unit || unit->unitType != UNIT_PLAYER || !unit->inventory)
        return;
    Unit* active = InventoryGetActiveWeapon(unit->inventory);
    Unit* other = sOtherHand(unit->inventory, active);
    if (bothHands)
        for (Unit* item : {active, other})
            if (sLinked(item))
                StatsSetItemListEnabled(unit, item, 0);
    if (!UnitsIsDualWieldClass(unit))
        return;
    Unit* weapon = PlayerGetAttackWeapon(unit);
    if (sLinked(weapon))
        StatsSetItemListEnabled(unit, weapon, 1);
    // Without an attack weapon both hands are turned on; with one, the other hand is turned off.
    for (Unit* item : {active, other})
        if (item && item != weapon && sLinked(item))
            StatsSetItemListEnabled(unit, item, weapon ? 0 : 1);
}

// Does nothing unless bothHands is set. Otherwise it leaves the active weapon's stats on and the
// other hand's off, whichever of them struck.
void PlayerRestoreWeaponStats(Unit* unit, std::int32_t bothHands)
{
    if (!bothHands || !unit || unit->unitType != UNIT_PLAYER || !unit->inventory)
        return;
    Unit* active = InventoryGetActiveWeapon(unit->inventory);
    if (sLinked(active))
        StatsSetItemListEnabled(unit, active, 1);
    Unit* other = sOtherHand(unit->inventory, active);
    if (sLinked(other))
        StatsSetItemListEnabled(unit, other, 0);
}

void PlayerInstallCombatHooks()
{
    // The current hooks are read first and written back with two of them changed, so the others
    // stay installed.
    CombatHooks hooks = CombatGetHooks();
    hooks.selectAttackWeapon = PlayerSelectAttackWeaponStats;
    hooks.restoreWeapon = PlayerRestoreWeaponStats;
    CombatSetHooks(&hooks);
}
