/*
 * Turns client packets that use items into calls on the item use operations. Each handler reads
 * its fields first, then resolves the ids to items, checks reach where a position matters, and
 * only then calls the operation. The operation's return value is dropped; the reason it writes is
 * what sStatus turns into the answer, so an attempt without effect still counts as done unless
 * that reason is 1.
 */
#include "server/items/item_use_commands.h"

#include <algorithm>
#include <cstdlib>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "proto/command_fields.h"
#include "server/game_table.h"
#include "server/items/item_create.h"
#include "server/items/item_ops_common.h"
#include "server/items/item_use.h"
#include "server/items/sockets.h"
#include "server/command_results.h"
#include "server/server_units.h"

namespace
{
// Operations report reason 1 for a request that named something absent or in another state.
int sStatus(int reason) { return reason == 1 ? CCMD_REFUSED : CCMD_DONE; }

// The distance is the larger of the two axis gaps, so reach is a square: from (100, 100) to (103,
// 95) it is 5, not 8.
std::int32_t sAxis(Unit* player, std::int32_t x, std::int32_t y)
{
    return std::max(std::abs(UnitsGetX(player) - x), std::abs(UnitsGetY(player) - y));
}

// An item of the player's inventory chain (grid, body or belt), not the cursor.
Unit* sStored(SGAMEDATA* game, Unit* player, std::uint32_t id)
{
    Unit* item = ItemOpsHeldItem(game, player, id);
    return item && item != ItemOpsCursorItem(player) ? item : nullptr;
}
} // namespace

int CCmdUseItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdUseItem m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t id = m.itemId;
    const auto x = static_cast<std::int32_t>(m.x), y = static_cast<std::int32_t>(m.y);
    if (!sStored(game, player, id) || sAxis(player, x, y) > CCMD_TARGET_RANGE)
        return CCMD_NOT_FOUND;
    int reason = 0;
    ItemModeUseInventoryItem(game, player, id, x, y, &reason);
    return sStatus(reason);
}

int CCmdUseBeltItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdUseBeltItem m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t id = m.itemId;
    Unit* item = sStored(game, player, id);
    if (!item || item->mode != ITEM_MODE_BELT)
        return CCMD_NOT_FOUND;
    int reason = 0;
    // The player's own position is passed, so unlike CCmdUseItem this needs no range check.
    ItemModeUseBeltItem(game, player, id, UnitsGetX(player), UnitsGetY(player), &reason, m.onHireling != 0);
    return sStatus(reason);
}

int CCmdApplyItemToItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdTwoIds m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    // The packet names the used item first, while the operation takes the target first; mixing
    // them up would apply the target to the item.
    const std::uint32_t used = m.first, target = m.second;
    // This is the plain held lookup rather than sStored, so the cursor item is not ruled out for
    // either id.
    if (!ItemOpsHeldItem(game, player, used) || !ItemOpsHeldItem(game, player, target))
        return CCMD_NOT_FOUND;
    int reason = 0;
    ItemModeApplyItemToItem(game, player, target, used, &reason);
    return sStatus(reason);
}

int CCmdInsertSocket(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdTwoIds m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t filler = m.first, targetId = m.second;
    Unit* cursor = ItemOpsCursorItem(player);
    Unit* target = sStored(game, player, targetId);
    // The filler must be the very item on the cursor, and the target stored or worn, so a belt
    // item is turned away.
    if (!cursor || cursor->unitId != filler || !target ||
        (target->mode != ITEM_MODE_STORED && target->mode != ITEM_MODE_WORN))
        return CCMD_NOT_FOUND;
    std::uint32_t type = 0, id = 0;
    // While the player's operate request is on another player, the insert is skipped yet answered
    // as done.
    if (SUnitGetOperateRequest(player, &type, &id) && type == UNIT_PLAYER)
        return CCMD_DONE;
    int reason = 0;
    ItemModeInsertIntoSocket(game, player, filler, targetId, &reason, 1, 1, 1, 1);
    return sStatus(reason);
}

int CCmdItemCmd29(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdTwoIds m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t scrollId = m.first, tomeId = m.second;
    Unit* scroll = SUnitFindUnit(game, UNIT_ITEM, scrollId);
    if (!scroll || !ItemsData(scroll))
        return CCMD_NOT_FOUND;
    // The scroll is the player's cursor item or lies within reach on the floor.
    if (scroll != ItemOpsCursorItem(player))
    {
        // The holder is read through the item data, which is why that was checked first.
        if (scroll->mode != ITEM_MODE_FLOOR || ItemsData(scroll)->holder || !UnitsGetRoom(scroll))
            return CCMD_NOT_FOUND;
        // Acts are compared before distance, because coordinates say nothing about reach across
        // acts.
        if (scroll->act != player->act)
            return CCMD_OUT_OF_RANGE;
        if (sAxis(player, UnitsGetX(scroll), UnitsGetY(scroll)) > CCMD_ITEM_RANGE)
            return CCMD_NOT_FOUND;
    }
    if (!sStored(game, player, tomeId))
        return CCMD_NOT_FOUND;
    int reason = 0;
    ItemModeAddScrollToTome(game, player, scrollId, tomeId, &reason);
    return sStatus(reason);
}
