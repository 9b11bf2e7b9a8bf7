// The figure's looks from the client's copy of the items: the weapon class of the hands, the item
// of each component and the armour tiers of the torso piece, read from the holder's inventory
// as the server placed it. A holder without a copy draws bare-handed in the plainest armour.
#include "client/units/client_looks.h"

#include "client/draw/unit_gfx_info.h"
#include "client/units/client_items.h"
#include "client/units/unit_store.h"
#include "model/items/equipment_rules.h"
#include "model/items/inventory.h"
#include "model/items/item_queries.h"
#include "model/units/unit.h"
#include "tables/items/items.h"

namespace
{
constexpr std::int32_t kTorsoLoc = 3;

Inventory* sInventory(CUnit* unit)
{
    return unit && unit->type == CUNIT_PLAYER ? CItemsInventory(unit, false) : nullptr;
}

std::uint32_t sWeaponClass(CUnit* unit, std::int32_t)
{
    Inventory* inv = sInventory(unit);
    Unit* item = nullptr;
    std::int32_t location = 0;
    int inUse = 0;
    if (!inv || !InventoryGetHandWeapon(inv, &item, &location, &inUse) || !item || !ItemsGetBaseRecord(item))
        return 0;
    if (ItemsIsTwoHanded(item))
        if (const std::uint32_t two = ItemsGetTwoHandWeaponClassCode(item))
            return two;
    return ItemsGetWeaponClassCode(item);
}

bool sItem(CUnit* unit, std::int32_t component, GfxUnitItem* out)
{
    Inventory* inv = sInventory(unit);
    Unit* item = inv ? InventoryGetItemByComponent(inv, component) : nullptr;
    const ItemsRecord* base = item ? ItemsGetBaseRecord(item) : nullptr;
    if (!base || item->mode != ITEM_MODE_EQUIPPED)
        return false;
    out->code = base->dwAlternateGfx ? base->dwAlternateGfx : base->dwCode;
    out->itemType = base->wType;
    out->itemFlags = 0;
    out->usable = true;
    return true;
}

bool sArmorTiers(CUnit* unit, std::uint8_t tiers[6])
{
    Inventory* inv = sInventory(unit);
    Unit* torso = inv ? InventoryGetItemAtBodyLoc(inv, kTorsoLoc) : nullptr;
    const ItemsRecord* base = torso ? ItemsGetBaseRecord(torso) : nullptr;
    if (!base)
        return false;
    const std::uint8_t t[6] = {base->nRArm, base->nLArm, base->nTorso, base->nLegs, base->nRSpad, base->nLSpad};
    for (int i = 0; i < 6; ++i)
        tiers[i] = t[i];
    return true;
}
} // namespace

void CItemsInstallUnitLooks()
{
    GfxUnitLooks looks = GfxGetUnitLooks();
    looks.weaponClass = sWeaponClass;
    looks.item = sItem;
    looks.armorTiers = sArmorTiers;
    GfxSetUnitLooks(looks);
}
