#include "server/items/equip.h"

#include "model/equipment_rules.h"
#include "model/inventory.h"
#include "model/inventory_fit.h"
#include "model/inventory_weapons.h"
#include "model/item_data.h"
#include "model/item_queries.h"
#include "model/player_data.h"
#include "model/unit.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/items/belt.h"
#include "server/items/item_create.h"
#include "server/items/item_effects.h"
#include "server/items/item_ops_common.h"
#include "server/items/item_placement.h"
#include "server/server_units.h"
#include "util/log_thread.h"

namespace
{
constexpr std::int32_t kBeltType = 19;

bool sAltLoc(std::int32_t loc) { return loc == BODYLOC_ALT_RIGHT || loc == BODYLOC_ALT_LEFT; }
bool sValidLoc(std::int32_t loc) { return loc >= BODYLOC_FIRST && loc <= BODYLOC_LAST; }

void sReason(int* out, int value)
{
    if (out)
        *out = value;
}

bool sMeets(Unit* unit, Unit* item, int ignore) { return ignore || ItemModeMeetsRequirements(unit, item); }

void sRememberSkillItem(Unit* unit, std::int32_t loc)
{
    if (unit->unitType != UNIT_PLAYER || sAltLoc(loc))
        return;
    if (Unit* weapon = InventoryGetActiveWeapon(unit->inventory))
        UnitsSetSkillItemId(unit, weapon);
}

// Puts the item on at the location; 0, and the item where it was, when the cell is taken.
bool sPutOn(SGAMEDATA* game, Unit* unit, Unit* item, std::int32_t loc)
{
    if (InventoryPlaceAtBodyLoc(unit->inventory, item, loc) != 1)
        return false;
    ItemsSetBodyLoc(item, static_cast<std::uint32_t>(loc));
    if (!sAltLoc(loc))
    {
        InventoryOnWeaponEquipped(unit->inventory, item);
        ItemModeApplyItemEffects(game, item, unit, 0);
    }
    item->flags &= ~ITEM_UNITFLAG_FLOOR_MARK;
    item->mode = ITEM_MODE_WORN;
    ItemsSetInvPage(item, ITEM_NO_PAGE);
    return true;
}

// Moves a worn item onto the cursor. The cursor must be empty: setting it drops any other.
void sToCursor(Unit* unit, Unit* item)
{
    InventoryOnWeaponRemoved(unit->inventory, item);
    InventorySetCursorItem(unit->inventory, item);
    item->flags &= ~ITEM_UNITFLAG_ON_FLOOR;
    item->mode = ITEM_MODE_CURSOR;
    ItemsSetInvPage(item, ITEM_NO_PAGE);
}

void sFinish(SGAMEDATA* game, Unit* unit)
{
    UnitsSetInventoryChanged(unit, 1);
    ItemModeCheckThrowSkills(unit);
    ItemModeRefreshItems(game, unit, 1);
}

// The item a request at the location takes: the one there, or the two-handed item of the
// other hand that blocks it.
Unit* sWornAt(Unit* unit, std::int32_t loc, std::int32_t answer)
{
    Unit* item = InventoryGetItemAtBodyLoc(unit->inventory, loc);
    if (!item && answer == EQUIP_OTHER_HAND_TWO_HANDED)
    {
        Unit* pair = nullptr;
        InventoryGetWieldedPair(unit, unit->inventory, &pair, loc);
        item = pair;
    }
    return item;
}

// The cursor item named by the request, or null.
Unit* sCursorItem(SGAMEDATA* game, Unit* unit, std::uint32_t itemId)
{
    Unit* item = ItemOpsHeldItem(game, unit, itemId);
    return item && item->mode == ITEM_MODE_CURSOR && ItemOpsCursorItem(unit) == item ? item : nullptr;
}
} // namespace

int ItemModeEquipItem(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t location,
                      int ignoreRequirements, int* outReason)
{
    sReason(outReason, 0);
    if (!game || !unit || !unit->inventory)
        return 0;
    ItemModeClearRequestFlags(unit);
    Unit* item = sCursorItem(game, unit, itemId);
    if (!item || !sValidLoc(location))
    {
        sReason(outReason, 1);
        return 0;
    }
    if (InventoryCanEquipAt(unit, location, item, ignoreRequirements) != EQUIP_FREE)
        return 0;
    if (!sMeets(unit, item, ignoreRequirements))
    {
        sReason(outReason, 1);
        return 0;
    }
    sRememberSkillItem(unit, location);
    if (!sPutOn(game, unit, item, location))
        return 0;
    ItemOpsMark(unit, item, ITEMPEND_EQUIPPED);
    ItemsSetFlag(item, ITEMFLAG_CHANGED, 1);
    sFinish(game, unit);
    return 1;
}

int ItemModeEquipItemB(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t location,
                       int ignoreRequirements, int* outReason)
{
    sReason(outReason, 0);
    if (!game || !unit || !unit->inventory)
        return 0;
    ItemModeClearRequestFlags(unit);
    Unit* item = sCursorItem(game, unit, itemId);
    const std::int32_t otherLoc = location == INVENTORY_RIGHT_HAND ? INVENTORY_LEFT_HAND : INVENTORY_RIGHT_HAND;
    Unit* other = InventoryGetItemAtBodyLoc(unit->inventory, otherLoc);
    if (!item || (location != INVENTORY_RIGHT_HAND && location != INVENTORY_LEFT_HAND) || !other ||
        other->mode != ITEM_MODE_WORN ||
        InventoryCanEquipAt(unit, location, item, ignoreRequirements) != EQUIP_OTHER_HAND_BLOCKS)
    {
        sReason(outReason, 1);
        return 0;
    }
    ItemModeRemoveItemEffects(game, other, unit, 0, 1);
    if (!sMeets(unit, item, ignoreRequirements))
    {
        ItemModeApplyItemEffects(game, other, unit, 0);
        return 0;
    }
    sRememberSkillItem(unit, location);
    // The other hand's item leaves first; the new item takes the hand, and only then does
    // the cursor take the other item, or the other item goes back.
    InventoryOnWeaponRemoved(unit->inventory, other);
    InventoryUnlinkItem(other);
    if (!sPutOn(game, unit, item, location))
    {
        InventoryPlaceAtBodyLoc(unit->inventory, other, otherLoc);
        InventoryOnWeaponEquipped(unit->inventory, other);
        ItemModeApplyItemEffects(game, other, unit, 0);
        sReason(outReason, 1);
        return 0;
    }
    InventorySetCursorItem(unit->inventory, other);
    other->flags &= ~ITEM_UNITFLAG_ON_FLOOR;
    other->mode = ITEM_MODE_CURSOR;
    ItemsSetInvPage(other, ITEM_NO_PAGE);
    ItemOpsMark(unit, other, ITEMPEND_UNEQUIPPED);
    ItemOpsMark(unit, item, ITEMPEND_SWAPPED_ON);
    ItemsSetFlag(item, ITEMFLAG_CHANGED, 1);
    sFinish(game, unit);
    return 1;
}

int ItemModeUnequipToCursor(SGAMEDATA* game, Unit* unit, std::int32_t location, int leaving, int* outReason)
{
    sReason(outReason, 0);
    if (!game || !unit || !unit->inventory || ItemOpsCursorItem(unit) || !sValidLoc(location))
        return 0;
    ItemModeClearRequestFlags(unit);
    const std::int32_t answer = InventoryCanEquipAt(unit, location, nullptr, 0);
    if (answer != EQUIP_TAKEN && answer != EQUIP_OTHER_HAND_TWO_HANDED)
    {
        sReason(outReason, 1);
        return 0;
    }
    Unit* item = sWornAt(unit, location, answer);
    if (!item || item->unitType != UNIT_ITEM || item->mode != ITEM_MODE_WORN)
    {
        sReason(outReason, 1);
        return 0;
    }
    if (!sAltLoc(static_cast<std::int32_t>(ItemsGetBodyLoc(item))))
        ItemModeRemoveItemEffects(game, item, unit, 0, 1);
    sToCursor(unit, item);
    if (ItemsCheckItemType(item, kBeltType))
        ItemModeFitBeltContents(game, unit, nullptr);
    if (leaving)
        ItemsSetFlag(item, ITEMFLAG_ON_CURSOR, 1);
    ItemOpsMark(unit, item, ITEMPEND_UNEQUIPPED);
    sFinish(game, unit);
    return 1;
}

int ItemModeSwapEquippedItem(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t location,
                             int ignoreRequirements, int* outReason)
{
    sReason(outReason, 0);
    if (!game || !unit || !unit->inventory || location < BODYLOC_FIRST || location >= BODYLOC_ALT_RIGHT)
        return 0;
    ItemModeClearRequestFlags(unit);
    Unit* item = sCursorItem(game, unit, itemId);
    if (!item || InventoryCanEquipAt(unit, location, item, ignoreRequirements) != EQUIP_SWAP)
        return 0;
    Unit* old = InventoryGetItemAtBodyLoc(unit->inventory, location);
    if (!old)
    {
        Unit* pair = nullptr;
        InventoryGetWieldedPair(unit, unit->inventory, &pair, location);
        old = pair;
    }
    if (!old || old->mode != ITEM_MODE_WORN)
    {
        sReason(outReason, 1);
        return 0;
    }
    sRememberSkillItem(unit, location);
    ItemModeRemoveItemEffects(game, old, unit, 0, 1);
    if (!sMeets(unit, item, ignoreRequirements))
    {
        // The old item's bonuses were what made the new one wearable.
        ItemModeApplyItemEffects(game, old, unit, 0);
        return 0;
    }
    if (ItemsCheckItemType(item, kBeltType))
        ItemModeFitBeltContents(game, unit, item);
    const std::int32_t oldLoc = static_cast<std::int32_t>(ItemsGetBodyLoc(old));
    // The old item leaves its cell first so that the new one can take it; until the new
    // one is on, the old one is kept beside (neither on the cursor nor lost).
    InventoryOnWeaponRemoved(unit->inventory, old);
    InventoryUnlinkItem(old);
    if (!sPutOn(game, unit, item, location))
    {
        InventoryPlaceAtBodyLoc(unit->inventory, old, oldLoc);
        InventoryOnWeaponEquipped(unit->inventory, old);
        ItemModeApplyItemEffects(game, old, unit, 0);
        sReason(outReason, 1);
        return 0;
    }
    // The new item left the cursor when it was placed, so the old one takes it alone.
    InventorySetCursorItem(unit->inventory, old);
    old->mode = ITEM_MODE_CURSOR;
    ItemsSetInvPage(old, ITEM_NO_PAGE);
    ItemsSetFlag(old, ITEMFLAG_SWAP_B | ITEMFLAG_CHANGED, 1);
    ItemOpsMark(unit, old, ITEMPEND_SWAPPED_OFF);
    ItemsSetFlag(item, ITEMFLAG_SWAP_A | ITEMFLAG_CHANGED, 1);
    ItemOpsMark(unit, item, ITEMPEND_SWAPPED_OFF);
    sFinish(game, unit);
    return 1;
}

int ItemModeSwitchWeapons(SGAMEDATA* game, Unit* player, int* outReason)
{
    sReason(outReason, 0);
    if (!game || !player || !player->inventory)
        return 0;
    ItemModeClearRequestFlags(player);
    Inventory* inv = player->inventory;
    constexpr std::int32_t kFrom[4] = {4, 5, 11, 12};
    constexpr std::int32_t kTo[4] = {11, 12, 4, 5};
    Unit* items[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        items[i] = InventoryGetItemAtBodyLoc(inv, kFrom[i]);
        if (items[i] && items[i]->mode != ITEM_MODE_WORN)
        {
            sReason(outReason, 1);
            return 0;
        }
    }
    for (int i = 0; i < 2; ++i)
        if (items[i])
            ItemModeRemoveItemEffects(game, items[i], player, 0, 1);
    for (int i = 0; i < 4; ++i)
        if (items[i])
        {
            if (i < 2)
                InventoryOnWeaponRemoved(inv, items[i]);
            InventoryUnlinkItem(items[i]);
        }
    // Every source cell is free now, so each target cell is too; the sets only trade places.
    for (int i = 0; i < 4; ++i)
    {
        Unit* item = items[i];
        if (!item)
            continue;
        if (InventoryPlaceAtBodyLoc(inv, item, kTo[i]) != 1)
        {
            LogMessage("Items: weapon %u could not move to location %d", item->unitId, kTo[i]);
            InventoryPlaceAtBodyLoc(inv, item, kFrom[i]);
            sReason(outReason, 1);
            continue;
        }
        ItemsSetBodyLoc(item, static_cast<std::uint32_t>(kTo[i]));
        if (!sAltLoc(kTo[i]))
        {
            InventoryOnWeaponEquipped(inv, item);
            ItemModeApplyItemEffects(game, item, player, 0);
            ItemsSetFlag(item, ITEMFLAG_SWAP_A, 1);
        }
        else
            ItemsSetFlag(item, ITEMFLAG_SWAP_B, 1);
        item->flags &= ~ITEM_UNITFLAG_ON_FLOOR;
        item->mode = ITEM_MODE_WORN;
        ItemsSetInvPage(item, ITEM_NO_PAGE);
        ItemsSetFlag(item, ITEMFLAG_CHANGED, 1);
        ItemOpsMark(player, item, ITEMPEND_MERCENARY);
        if (i < 2)
            ItemModeCheckThrowSkills(player);
    }
    ItemModeRefreshItems(game, player, 1);
    if (GameClient* client = SUnitGetPlayerClient(game, player))
        client->weaponSwitch = client->weaponSwitch ? 0 : 1;
    // The hand skills of the other set come back with the skills of the server.
    return 1;
}

void ItemModeCheckThrowSkills(Unit* unit)
{
    // The throwing-skill exchange needs the skills' equipment check, which the skills of
    // the server bring; until then the hand skills stay as the player chose them.
    (void)unit;
}
