#include "server/items/item_units.h"

#include "server/combat/combat_hooks.h"

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/units/unit.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/items/item_events.h"
#include "server/item_messages.h"
#include "server/server_units.h"
#include "server/test_commands.h"

#include <algorithm>
#include <cstdlib>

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

// An item made this frame comes as dropped (on the floor) or in view; an older one, seen
// because its room came into view, as the floor item it is.
void sSendWhole(SGAMEDATA*, Unit* unit, GameClient* client)
{
    if (!(unit->flags & UNITFLAG_NEW))
    {
        ItemModeSendFloorItem(unit, client);
        return;
    }
    const bool dropped = unit->mode == ITEM_MODE_FLOOR && (unit->flags & UNITFLAG_ON_FLOOR);
    SCmdSendItemActionWorldCore(client, unit, dropped ? ITEM_ACTION_DROPPED : ITEM_ACTION_IN_VIEW, 0, 0);
}

void sSendUpdate(SGAMEDATA*, Unit* unit, GameClient* client, int sentWhole)
{
    if (!sentWhole)
        ItemModeSendFloorItemIfUpdated(unit, client);
}
// "#wear PERCENT": the wear chance of every hit in this host, for tests (negative: the usual).
int sWearTest(SGAMEDATA*, Unit*, const char* arguments)
{
    char* end = nullptr;
    const long percent = std::strtol(arguments, &end, 10);
    if (end == arguments || percent > 100 || percent < -1)
        return 0;
    ItemsSetWearChanceForTests(static_cast<std::int32_t>(percent));
    return 1;
}
// "#worn PERCENT": every item the speaker wears with durability keeps that share of its most
// (at least 1), told to the client as a hit's wear is, so that tests find something to repair.
int sWornTest(SGAMEDATA* game, Unit* player, const char* arguments)
{
    char* end = nullptr;
    const long percent = std::strtol(arguments, &end, 10);
    if (end == arguments || percent < 1 || percent > 100 || !player || !player->inventory)
        return 0;
    for (Unit* item = InventoryGetFirstItem(player->inventory); item; item = InventoryGetNextItem(item))
    {
        if (item->mode != ITEM_MODE_EQUIPPED || !ItemsHasDurability(item))
            continue;
        const std::int32_t most = StatsGetUnitStat(item, kStatMaxDurability, 0);
        StatsSetUnitStat(item, kStatDurability, std::max<std::int32_t>(1, most * percent / 100), 0);
        ItemModeSendItemStat(game, player, item, kStatDurability);
    }
    return 1;
}
} // namespace

void ItemsInstallUnitHooks()
{
    static const SUnitTypeHooks hooks{sInit, nullptr, sFree, sSendWhole, sSendUpdate};
    SUnitSetTypeHooks(UNIT_ITEM, &hooks);
    // Hits wear the weapon that struck and the armour that was struck.
    CombatHooks combat = CombatGetHooks();
    combat.wearDurability = ItemsWearDurability;
    CombatSetHooks(&combat);
    TestCommandsAdd("wear", sWearTest);
    TestCommandsAdd("worn", sWornTest);
}
