#include "server/items/item_units.h"

#include "model/inventory.h"
#include "model/item_data.h"
#include "model/unit.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/items/item_messages.h"
#include "server/server_units.h"

namespace
{
int sInit(SGAMEDATA* game, Unit* unit)
{
    ItemsInitNewItemUnit(unit, game, unit->unitId);
    return ItemsData(unit) != nullptr;
}

// An item goes with the items in its sockets.
void sFree(SGAMEDATA* game, Unit* unit)
{
    ItemsFreeItemData(game, unit);
    ItemsFreeData(unit->pool, unit);
}

void sSendWhole(SGAMEDATA*, Unit* unit, GameClient* client) { ItemModeSendFloorItem(unit, client); }

void sSendUpdate(SGAMEDATA*, Unit* unit, GameClient* client, int sentWhole)
{
    if (!sentWhole)
        ItemModeSendFloorItemIfUpdated(unit, client);
}
} // namespace

void ItemsInstallUnitHooks()
{
    static const SUnitTypeHooks hooks{sInit, nullptr, sFree, sSendWhole, sSendUpdate};
    SUnitSetTypeHooks(UNIT_ITEM, &hooks);
}
