/*
 * Works out what a unit holds in its two hands and which of those items is the active weapon. The
 * active weapon is kept as a unit id in the inventory's weaponId, not as a pointer, and the
 * lookups resolve it against the items now in the hands, so an id that matches neither simply
 * gives null. The equip and remove handlers update that id and should run when hand items change.
 * The two-hand mode is computed afresh from the hands and does not depend on weaponId.
 */
#include "model/items/inventory_weapons.h"

#include <initializer_list>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/units/unit.h"
#include "tables/items/items.h"

namespace
{
bool sWeapon(const Unit* item) { return item && ItemsCheckItemType(item, ITEM_TYPE_WEAPON); }

bool sValid(const Inventory* inventory) { return inventory && inventory->signature == INVENTORY_SIGNATURE; }

std::int32_t sOneTest(const Unit* unit, const Unit* item)
{
    // For a lone item, being usable in one or two hands counts as two-handed, because the other
    // hand is free.
    return ItemsIsTwoHanded(item) || ItemsIsOneOrTwoHandedFor(unit, item) ? 2 : -1;
}
} // namespace

// Returns 2 for a two-handed grip, 1 when both hands are filled and at least one item could be
// held either way, and -1 otherwise. The either-way test comes first, so it wins over a strictly
// two-handed item in the other hand.
std::int32_t InventoryGetTwoHandMode(const Unit* unit, Inventory* inventory)
{
    Unit* a = InventoryGetItemAtBodyLoc(inventory, INVENTORY_LEFT_HAND);
    Unit* b = InventoryGetItemAtBodyLoc(inventory, INVENTORY_RIGHT_HAND);
    if (a && b)
    {
        if (ItemsIsOneOrTwoHandedFor(unit, a) || ItemsIsOneOrTwoHandedFor(unit, b))
            return 1;
        return ItemsIsTwoHanded(a) || ItemsIsTwoHanded(b) ? 2 : -1;
    }
    if (a)
        return sOneTest(unit, a);
    if (b)
        return sOneTest(unit, b);
    return -1;
}

// Fills an empty hand slot with the item from the opposite hand when the grip is two-handed. *slot
// must hold null on entry; a slot that already has an item is left alone.
void InventoryGetWieldedPair(const Unit* unit, Inventory* inventory, Unit** slot, std::int32_t location)
{
    if (!slot || *slot || (location != INVENTORY_RIGHT_HAND && location != INVENTORY_LEFT_HAND))
        return;
    if (InventoryGetTwoHandMode(unit, inventory) != 2)
        return;
    *slot = InventoryGetItemAtBodyLoc(inventory, location == INVENTORY_RIGHT_HAND ? INVENTORY_LEFT_HAND
                                                                                  : INVENTORY_RIGHT_HAND);
}

Unit* InventoryGetActiveWeapon(Inventory* inventory)
{
    if (!sValid(inventory) || inventory->weaponId == UNIT_NO_ID)
        return nullptr;
    for (std::int32_t location : {INVENTORY_LEFT_HAND, INVENTORY_RIGHT_HAND})
    {
        Unit* item = InventoryGetItemAtBodyLoc(inventory, location);
        // The type test matters because weaponId can name a hand item that is not a weapon, such
        // as one set by InventoryOnWeaponRemoved.
        if (sWeapon(item) && item->unitId == inventory->weaponId)
            return item;
    }
    return nullptr;
}

// Returns the weapon in the hand opposite the active one. Without an active weapon there is no
// "other", so the result is null even if a hand holds a weapon.
Unit* InventoryGetOtherWeapon(Inventory* inventory)
{
    if (!sValid(inventory) || inventory->weaponId == UNIT_NO_ID)
        return nullptr;
    Unit* left = InventoryGetItemAtBodyLoc(inventory, INVENTORY_LEFT_HAND);
    Unit* right = InventoryGetItemAtBodyLoc(inventory, INVENTORY_RIGHT_HAND);
    if (sWeapon(left) && left->unitId == inventory->weaponId)
        return sWeapon(right) ? right : nullptr;
    if (sWeapon(right) && right->unitId == inventory->weaponId)
        return sWeapon(left) ? left : nullptr;
    return nullptr;
}

void InventoryOnWeaponEquipped(Inventory* inventory, Unit* item)
{
    if (!sValid(inventory) || !item)
        return;
    Unit* active = InventoryGetActiveWeapon(inventory);
    if (ItemsIsEquipmentUsable(item))
    {
        // A usable item takes over when there is no active weapon or the active one is a throwing
        // type; any other active weapon keeps its role when a second item is equipped.
        if (!active || ItemsCheckItemType(active, ITEM_TYPE_THROWN))
            inventory->weaponId = item->unitId;
        else if (active == item)
            inventory->weaponId = UNIT_NO_ID;
    }
    else if (inventory->weaponId == item->unitId)
        inventory->weaponId = UNIT_NO_ID;
}

void InventoryOnWeaponRemoved(Inventory* inventory, Unit* item)
{
    if (!sValid(inventory) || !item)
        return;
    if (inventory->weaponId == item->unitId)
        inventory->weaponId = UNIT_NO_ID;
    // The location is read from the item itself, so it must still name the hand when this is
    // called; otherwise the other hand does not take over.
    const std::uint32_t location = ItemsGetBodyLoc(item);
    if (location != INVENTORY_RIGHT_HAND && location != INVENTORY_LEFT_HAND)
        return;
    Unit* other = InventoryGetItemAtBodyLoc(inventory, location == INVENTORY_RIGHT_HAND ? INVENTORY_LEFT_HAND
                                                                                        : INVENTORY_RIGHT_HAND);
    // Takes over even if weaponId did not name the removed item. Only usability is tested here,
    // not whether it is a weapon.
    if (other && ItemsIsEquipmentUsable(other))
        inventory->weaponId = other->unitId;
}

// Tries the right hand first, so it wins when both hands qualify. The item pointer is optional and
// is written only on success.
int InventoryGetHandItemType51(Inventory* inventory, Unit** item)
{
    for (std::int32_t location : {INVENTORY_RIGHT_HAND, INVENTORY_LEFT_HAND})
    {
        Unit* hand = InventoryGetItemAtBodyLoc(inventory, location);
        if (hand && ItemsIsEquipmentUsable(hand) && ItemsCheckItemType(hand, 51))
        {
            if (item)
                *item = hand;
            return 1;
        }
    }
    return 0;
}
