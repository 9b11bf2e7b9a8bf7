// The checks of hand items and selected skills that follow an attack, an equipment change or
// a skill change. They lean on the item code's disable, unequip and equip operations.
#include "server/players/hand_items.h"

#include <initializer_list>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/players/player_data.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "server/items/equip.h"
#include "server/items/item_effects.h"
#include "server/items/item_placement.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"

namespace
{
constexpr std::int32_t kLeftHand = 4, kRightHand = 5;
constexpr std::uint32_t kMainPage = 0;
constexpr std::uint32_t kModeNeutral = 1;

bool sDisabled(const Unit* item) { return ItemsTestFlag(item, ITEMFLAG_BROKEN); }

const ItemTypesRecord* sTypeRow(Unit* item) { return DataTblsGetItemTypesRecord(ItemsGetItemType(item)); }

// Another stack of the same base item in the main grid takes the emptied hand.
bool sReload(SGAMEDATA* game, Unit* unit, std::int32_t itemType, const ItemsRecord* base, std::int32_t location)
{
    for (Unit* it = InventoryGetFirstItem(unit->inventory); it; it = InventoryGetNextItem(it))
        if (ItemsGetInvPage(it) == kMainPage && it->mode != ITEM_MODE_EQUIPPED &&
            ItemsGetItemType(it) == itemType && ItemsGetBaseRecord(it) == base && !sDisabled(it))
            return !InventoryGetItemAtBodyLoc(unit->inventory, location) &&
                   ItemModeEquipFromInventory(game, unit, it->unitId, location);
    return false;
}

// The item the player held before a skill took its hand goes back when it still can.
void sReequip(SGAMEDATA* game, Unit* unit, std::int32_t location)
{
    const std::uint32_t kept = UnitsGetSkillItemId(unit);
    UnitsSetSkillItemId(unit, nullptr);
    for (Unit* it = InventoryGetFirstItem(unit->inventory); it; it = InventoryGetNextItem(it))
        if (it->unitId == kept && ItemsGetInvPage(it) == kMainPage && it->mode != ITEM_MODE_EQUIPPED)
        {
            if (!InventoryGetItemAtBodyLoc(unit->inventory, location))
                ItemModeEquipFromInventory(game, unit, it->unitId, location);
            return;
        }
}

struct Remembered
{
    std::int32_t id = 0;
    std::uint32_t owner = PLAYER_NO_SKILL_OWNER;
};

Remembered sRemember(Skill* skill)
{
    return skill ? Remembered{SkillsGetSkillId(skill), SkillsGetOwnerIdChecked(skill)} : Remembered{};
}
} // namespace

void PlrModesCheckHandItem(SGAMEDATA* game, Unit* unit, Unit* item)
{
    if (!game || !unit || !unit->inventory || !ItemsData(item))
        return;
    const bool replenishes = StatsGetUnitStat(item, kStatThrowable, 0) != 0;
    if (!ItemsIsStackable(item) && !ItemsIsThrowable(item) && !replenishes)
        return;
    if (StatsGetUnitStat(item, kStatQuantity, 0) > 0)
        return;
    if (replenishes)
    {
        StatsSetUnitStat(item, kStatQuantity, 0, 0);
        return;
    }
    if (ItemsCheckItemType(item, ITEM_TYPE_WEAPON) && ItemsIsMagicOrBetter(item))
    {
        if (!sDisabled(item))
            ItemModeDisableItem(game, unit, item);
        return;
    }
    const auto location = static_cast<std::int32_t>(ItemsGetBodyLoc(item));
    const ItemTypesRecord* type = sTypeRow(item);
    const std::int32_t itemType = ItemsGetItemType(item);
    const ItemsRecord* base = ItemsGetBaseRecord(item);
    UnitsSetAnimMode(unit, kModeNeutral);
    int reason = 0;
    if (!ItemModeUnequipToCursor(game, unit, location, 0, &reason))
        return;
    // The empty stack leaves the game from the cursor it was taken to.
    ItemModeDestroyCursorItem(game, unit, item);
    if (type && type->nReload && (sReload(game, unit, itemType, base, location) || !type->nReEquip))
        return;
    if (type && type->nReEquip)
        sReequip(game, unit, location);
}

void PlrModesValidateSelectedSkills(SGAMEDATA* game, Unit* unit)
{
    if (!game || !unit || !unit->inventory)
        return;
    const Remembered left = sRemember(UnitsGetLeftSkill(unit)), right = sRemember(UnitsGetRightSkill(unit));
    for (std::int32_t location : {kLeftHand, kRightHand})
        if (Unit* item = InventoryGetItemAtBodyLoc(unit->inventory, location))
            PlrModesCheckHandItem(game, unit, item);
    // A skill that an item gave is looked up again: the item may be gone.
    // The skill code's equipment check joins this once it is on the server.
    for (int hand = 0; hand < 2; ++hand)
    {
        const Remembered& r = hand == 0 ? left : right;
        if (r.id == 0)
            continue;
        Skill* skill = SkillsGetSkillByIdAndOwner(unit, r.id, r.owner);
        Skill* current = hand == 0 ? UnitsGetLeftSkill(unit) : UnitsGetRightSkill(unit);
        if (!skill || skill == current)
            continue;
        if (hand == 0)
            SkillsSetLeftSkill(unit, r.id, r.owner);
        else
            SkillsSetRightSkill(unit, r.id, r.owner);
    }
}

void PlrModesDisableExhaustedItems(SGAMEDATA* game, Unit* unit)
{
    if (!game || !unit || unit->unitType != UNIT_PLAYER || !unit->inventory)
        return;
    bool first = true;
    // Disabling changes the inventory's links: the walk starts over after each one.
    for (Unit* it = InventoryGetFirstItem(unit->inventory); it;)
    {
        if (it->mode == ITEM_MODE_EQUIPPED && ItemsCheckItemType(it, ITEM_TYPE_WEAPON) && ItemsHasDurability(it) &&
            StatsGetUnitStat(it, kStatDurability, 0) < 1 && !sDisabled(it))
        {
            if (first)
                UnitsSetAnimMode(unit, kModeNeutral);
            first = false;
            ItemModeDisableItem(game, unit, it);
            it = InventoryGetFirstItem(unit->inventory);
            continue;
        }
        it = InventoryGetNextItem(it);
    }
}
