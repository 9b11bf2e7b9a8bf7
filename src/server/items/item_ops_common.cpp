/*
 * Marks an item whose place changed so that the next sending tells its holder's clients, and looks
 * up items a unit holds through its cursor and its inventory chain. Each function accepts a null
 * unit and then does nothing or gives null or false. ItemOpsMark only records the change; it sends
 * nothing itself.
 */
#include "server/items/item_ops_common.h"

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/units/unit.h"
#include "server/items/item_placement.h"
#include "server/stat_messages.h"
#include "server/server_units.h"
#include "model/items/item_queries.h"
#include "util/excel_index.h"

void ItemOpsMark(Unit* unit, Unit* item, std::uint32_t pending)
{
    if (!unit || !item || !unit->inventory)
        return;
    ItemsSetActionFlag(item, pending, 1);
    if (ItemsHasSocketedItems(item))
        ItemsSetFlag(item, ITEMFLAG_CHANGED, 1);
    ItemsSetFlag(item, ITEMFLAG_REQS_UNMET, 0);
    UnitsSetInventoryChanged(unit, 1);
    InventoryAddChangedItem(unit->inventory, item);
}

Unit* ItemOpsHeldItem(SGAMEDATA* game, Unit* unit, std::uint32_t itemId)
{
    if (!game || !unit || !unit->inventory)
        return nullptr;
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
    if (!item || !ItemsData(item))
        return nullptr;
    // The id lookup takes no holder, so this test is what ties the item to the unit; an item held
    // by someone else gives null.
    if (InventoryGetCursorItem(unit->inventory) == item || InventoryContainsItem(unit->inventory, item))
        return item;
    return nullptr;
}

Unit* ItemOpsCursorItem(Unit* unit)
{
    return unit && unit->inventory ? InventoryGetCursorItem(unit->inventory) : nullptr;
}

bool ItemOpsHasBox(Unit* unit)
{
    if (!unit || !unit->inventory)
        return false;
    const std::uint32_t box = ExcelMakeCode("box ");
    for (Unit* item = InventoryGetFirstItem(unit->inventory); item; item = InventoryGetNextItem(item))
        if (ItemsGetCode(item) == box && ItemsGetInvPage(item) != 3)
            return true;
    return false;
}

void ItemOpsQueueSound(SGAMEDATA*, Unit* unit, std::uint16_t sound)
{
    if (unit && unit->unitType == UNIT_PLAYER)
        SUnitQueueSound(unit, sound, unit);
}
