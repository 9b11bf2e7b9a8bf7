// The figure's looks from the client's copy of the items: the weapon class of the hands, the item
// of each component and the armour tiers of the torso piece, read from the holder's inventory
// as the server placed it. A holder without a copy draws bare-handed in the plainest armour.
#include "client/units/client_looks.h"

#include "client/draw/pal_shift.h"
#include "client/draw/unit_draw.h"
#include "client/draw/unit_gfx_info.h"
#include "client/units/client_items.h"
#include "client/units/unit_store.h"
#include "model/items/equipment_rules.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_queries.h"
#include "model/units/unit.h"
#include "tables/general_tables.h"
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
    if (!inv)
        return 0;
    // The copy keeps no usability flags (the server sends the stats), so the first hand that
    // holds a weapon decides, as the server's does for a usable one.
    for (std::int32_t hand : {INVENTORY_RIGHT_HAND, INVENTORY_LEFT_HAND})
    {
        Unit* item = InventoryGetItemAtBodyLoc(inv, hand);
        if (!item || !ItemsGetBaseRecord(item))
            continue;
        if (ItemsIsTwoHanded(item))
            if (const std::uint32_t two = ItemsGetTwoHandWeaponClassCode(item))
                return two;
        if (const std::uint32_t one = ItemsGetWeaponClassCode(item))
            return one;
    }
    const CharStatsRecord* cls = DataTblsGetCharStatsRecord(static_cast<std::int32_t>(unit->classId));
    return cls ? cls->dwBaseWClass : 0;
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
// A monster's layers take its class's colour variant at the layer's palette index.
const std::uint8_t* sColourMap(const CUnit* unit, std::int32_t palette)
{
    return unit && unit->type == CUNIT_MONSTER ? PalShiftGetTransform(unit, palette) : nullptr;
}
} // namespace

void CItemsInstallUnitLooks()
{
    GfxSetColourMapSource(sColourMap);
    GfxUnitLooks looks = GfxGetUnitLooks();
    looks.weaponClass = sWeaponClass;
    looks.item = sItem;
    looks.armorTiers = sArmorTiers;
    GfxSetUnitLooks(looks);
}
