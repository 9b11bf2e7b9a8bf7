// Affix eligibility: excluded item types win over included ones, and each type list ends
// at its first empty entry.
#include "model/items/item_affix_rules.h"

#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_lists.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"

namespace
{
// Items made before the expansion never took affixes on stacks or thrown weapons.
bool sClassicRefused(const Unit* item)
{
    return ItemsGetVersion(item) < ITEMS_VERSION_EXPANSION && (ItemsIsStackable(item) || ItemsIsThrowable(item));
}

// Reading stops at the first entry that is 0 or negative as a signed value, so in the list 5, 0, 7
// the 7 is not looked at. An empty list gives false, which excludes nothing when it is wEType but
// refuses the item when it is wIType.
bool sIsAnyOf(const Unit* item, const std::uint16_t* types, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (static_cast<std::int16_t>(types[i]) < 1)
            return false;
        if (ItemsCheckItemType(item, types[i]))
            return true;
    }
    return false;
}

bool sCanHoldSockets(const Unit* item)
{
    return ItemsHasInventory(item) && ItemsGetMaxSockets(const_cast<Unit*>(item)) > 0;
}
} // namespace

bool ItemModsCanTakeAffixRow(const Unit* item, const MagicAffixRecord* row)
{
    if (!ItemsData(item) || !row)
        return false;
    if (sClassicRefused(item))
        return false;
    // Only the first mod and that property's first stat are tested. An item that cannot hold
    // sockets refuses a row whose property adds sockets or has no record, while a negative code
    // skips this test and goes on to the type lists.
    const std::int32_t code = row->mods[0].nProperty;
    if (!sCanHoldSockets(item) && code >= 0)
    {
        const PropertiesRecord* property = DataTblsGetPropertiesRecord(code);
        if (!property || property->wStat[0] == ITEM_STAT_SOCKETS)
            return false;
    }
    if (sIsAnyOf(item, row->wEType, MAGIC_AFFIX_ETYPE_COUNT))
        return false;
    return sIsAnyOf(item, row->wIType, ITEM_AFFIX_ITYPE_COUNT);
}

bool ItemModsCanTakeAffix(const Unit* item, const RareAffixRecord* row)
{
    if (!ItemsData(item) || !row)
        return false;
    if (ItemsGetVersion(item) < ITEMS_VERSION_EXPANSION)
    {
        // For items older than the expansion the row's version is read as signed and must lie in 0
        // to 99, so 100 is refused and so is 0xFFFF, which reads as -1. Later items skip this
        // check.
        const auto version = static_cast<std::int16_t>(row->wVersion);
        if (sClassicRefused(item) || version < 0 || version > 99)
            return false;
    }
    if (sIsAnyOf(item, row->wEType, RARE_AFFIX_ETYPE_COUNT))
        return false;
    return sIsAnyOf(item, row->wIType, ITEM_AFFIX_ITYPE_COUNT);
}

bool ItemModsAffixMatchesType(const Unit* item, const QualityItemsRecord* row)
{
    if (!ItemsData(item) || !row)
        return false;
    const std::int32_t t = ItemsGetItemType(item);
    // Weapon types with a flag of their own are kept out of the general test, so nWeapon cannot
    // answer for them. A type 24 item with nWeapon set and nScepter 0 is not accepted here and
    // reaches its case in the switch.
    if (row->nWeapon && ItemsCheckItemType(item, ITEM_TYPE_WEAPON) && t != 24 && t != 25 && t != 26 && t != 27 &&
        t != 35)
        return true;
    if (row->nArmor && ItemsCheckItemType(item, ITEM_TYPE_ARMOR) && t != 2 && t != 15 && t != 16 && t != 19)
        return true;
    switch (t)
    {
    case 2:
        return row->nShield != 0;
    case 24:
        return row->nScepter != 0;
    case 25:
        return row->nWand != 0;
    case 26:
        return row->nStaff != 0;
    case 27:
    case 35:
        return row->nBow != 0;
    case 15:
        return row->nBoots != 0;
    case 16:
        return row->nGloves != 0;
    case 19:
        return row->nBelt != 0;
    default:
        return false;
    }
}
