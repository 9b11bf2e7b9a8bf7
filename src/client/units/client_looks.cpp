// The figure's looks from the client's copy of the items: the weapon class of the hands, the item
// of each component and the armour tiers of the torso piece, read from the holder's inventory
// as the server placed it. A holder without a copy draws bare-handed in the plainest armour.
#include "client/units/client_looks.h"

#include "client/looks/pal_shift.h"
#include "client/looks/colour_maps.h"
#include "client/looks/unit_gfx_info.h"
#include "client/units/client_items.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "model/items/equipment_rules.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_colors.h"
#include "model/items/item_data.h"
#include "model/items/item_palettes.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/units/unit.h"
#include "tables/composit.h"
#include "tables/general_tables.h"
#include "tables/items/items.h"
#include "tables/states.h"

namespace
{
constexpr std::int32_t kTorsoLoc = 3;

Inventory* sInventory(CUnit* unit)
{
    return unit && unit->type == CUNIT_PLAYER ? CItemsInventory(unit, false) : nullptr;
}

// The server never sends which hand's weapon is in use: the copy takes the one the server would,
// the right hand's usable weapon before the left's, and keeps it while it stays in its hand.
void sSettleWeaponInUse(Inventory* inv)
{
    const auto weapon = [](Unit* u)
    { return u && ItemsCheckItemType(u, ITEM_TYPE_WEAPON) && ItemsIsEquipmentUsable(u); };
    Unit* right = InventoryGetItemAtBodyLoc(inv, INVENTORY_RIGHT_HAND);
    Unit* left = InventoryGetItemAtBodyLoc(inv, INVENTORY_LEFT_HAND);
    if ((weapon(right) && right->unitId == inv->weaponId) || (weapon(left) && left->unitId == inv->weaponId))
        return;
    inv->weaponId = weapon(right) ? right->unitId : weapon(left) ? left->unitId : UNIT_NO_ID;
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

// An empty code column reads as zero or as four spaces.
std::uint32_t sCodeOrZero(std::uint32_t code) { return code == CompositCode("    ") ? 0 : code; }

// The packed colour (transform * 32 + variant, transforms 1-8) an item is drawn with on the
// figure, -1 none: first by a state of the holder that colours the item's type, then by the item
// itself. The colour files are looked up only when the layer is drawn.
std::int32_t sItemColour(CUnit* holder, Unit* item, const ItemsRecord* base)
{
    std::uint16_t count = 0;
    const std::uint16_t* states = DataTblsGetStatesList(STATES_LIST_ITEMTYPE, &count);
    for (std::uint16_t i = 0; states && i < count; ++i)
    {
        const StatesRecord* state = DataTblsGetStatesRecord(states[i]);
        if (state && CUnitHasState(holder, states[i]) && state->nItemTrans < ITEM_COLOR_VARIANTS &&
            ItemsCheckItemType(item, static_cast<std::int16_t>(state->wItemType)))
            return base->nTransform >= 1 && base->nTransform <= 8 ? base->nTransform * 32 + state->nItemTrans : -1;
    }
    std::uint8_t packed = 0;
    ItemsGetColorTransform(nullptr, item, &packed, 0);
    return packed ? packed : -1;
}

bool sItem(CUnit* unit, std::int32_t component, GfxUnitItem* out)
{
    Inventory* inv = sInventory(unit);
    if (inv)
        sSettleWeaponInUse(inv);
    Unit* item = inv ? InventoryGetItemByComponent(inv, component) : nullptr;
    const ItemsRecord* base = item ? ItemsGetBaseRecord(item) : nullptr;
    if (!base || item->mode != ITEM_MODE_EQUIPPED)
        return false;
    out->alternateCode = sCodeOrZero(base->dwAlternateGfx);
    out->code = out->alternateCode ? out->alternateCode : base->dwCode;
    out->itemType = base->wType;
    out->itemFlags = ItemsGetFlags(item);
    out->usable = ItemsIsEquipmentUsable(item);
    out->colourTransform = sItemColour(unit, item, base);
    return true;
}

// A broken or unwearable body armour gives the plainest tiers, as none does.
bool sArmorTiers(CUnit* unit, std::uint8_t tiers[6])
{
    Inventory* inv = sInventory(unit);
    Unit* torso = inv ? InventoryGetItemAtBodyLoc(inv, kTorsoLoc) : nullptr;
    const ItemsRecord* base = torso ? ItemsGetBaseRecord(torso) : nullptr;
    if (!base)
        return false;
    const bool usable = ItemsIsEquipmentUsable(torso);
    const std::uint8_t t[6] = {base->nRArm, base->nLArm, base->nTorso, base->nLegs, base->nRSpad, base->nLSpad};
    for (int i = 0; i < 6; ++i)
        tiers[i] = usable ? t[i] : 0;
    return true;
}
// A monster's layers take its class's colour variant at the layer's palette index; a player's
// item layers their item's packed colour (below 32 is no item colour).
const std::uint8_t* sColourMap(const CUnit* unit, std::int32_t palette)
{
    if (!unit)
        return nullptr;
    if (unit->type == CUNIT_MONSTER)
        return PalShiftGetTransform(unit, palette);
    if (unit->type == CUNIT_PLAYER && palette >= 32)
        return ItemPalettesGetTransform(palette >> 5, palette & 31);
    return nullptr;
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
