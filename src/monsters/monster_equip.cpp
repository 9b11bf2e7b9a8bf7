/*
 * Creates an item for a monster, puts it on through the cursor slot and fills its durability,
 * removing the item again if it cannot be worn.
 */
#include "monsters/monster_equip.h"

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "server/items/equip.h"
#include "server/items/item_create.h"
#include "server/server_units.h"
#include "tables/items/items.h"

Unit* MonsterEquipItemByCode(SGAMEDATA* game, Unit* unit, std::uint32_t code, std::uint32_t bodyLoc,
                             std::int32_t itemLevel, std::uint32_t quality)
{
    if (!game || !unit || unit->unitType != UNIT_MONSTER)
        return nullptr;
    // Made on demand, and it stays with the monster even if the code turns out to be unknown.
    if (!unit->inventory)
        unit->inventory = InventoryAlloc(unit->pool, unit);
    const std::int32_t cls = DataTblsGetItemIndexFromCode(code);
    if (cls < 0 || !unit->inventory)
        return nullptr;
    Unit* item = ItemsCreateItemFromClass(unit, cls, game, ITEM_MODE_CURSOR, quality, 1, 1, itemLevel, 0, 0, 0);
    if (!item)
        return nullptr;
    ItemsSetFlag(item, ITEMFLAG_MONSTER_GEAR, 1);
    ItemsSetBodyLoc(item, bodyLoc);
    // An item worn nowhere would belong to no one.
    if (bodyLoc == 0)
    {
        SUnitRemoveUnit(game, item);
        return nullptr;
    }
    // The item is placed on the cursor before the equip call. On refusal the cursor is emptied
    // before the item is removed, so the inventory keeps no pointer to a unit that is gone.
    InventorySetCursorItem(unit->inventory, item);
    int reason = 0;
    if (!ItemModeEquipItem(game, unit, item->unitId, static_cast<std::int32_t>(bodyLoc), 1, &reason))
    {
        InventorySetCursorItem(unit->inventory, nullptr);
        SUnitRemoveUnit(game, item);
        return nullptr;
    }
    ItemsSetOwnerId(item, unit->unitId);
    StatsSetUnitStat(item, kStatDurability, StatsGetUnitStat(item, kStatMaxDurability, 0), 0);
    return item;
}
