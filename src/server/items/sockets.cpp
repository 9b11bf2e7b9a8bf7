/*
 * Checks a filler and its target, links the one into the other's inventory, then applies what the
 * filler gives and looks for a runes word. Refusals come before or at the link, so a refused
 * filler stays where it was. After the link the order is fixed: gems row, effects, socketed mode,
 * runes. Fillers made by the server run through the same path without a player and fall back to a
 * bare link when the rules refuse them.
 */
#include "server/items/sockets.h"

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_props.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/units/unit.h"
#include "server/game_table.h"
#include "server/items/item_create.h"
#include "server/items/item_effects.h"
#include "server/items/item_ops_common.h"
#include "server/items/item_placement.h"
#include "server/items/item_units.h"
#include "server/items/item_use.h"
#include "server/server_units.h"
#include "tables/items/item_affixes.h"
#include "tables/items/items.h"
#include "util/log_thread.h"

namespace
{
constexpr std::int32_t kTypeRune = 74;

void sReason(int* out, int value)
{
    if (out)
        *out = value;
}

// A gem or rune takes the properties its gems row gives items of the target's kind.
void sApplyGemRow(Unit* filler, Unit* target)
{
    // Fillers that are neither gem nor rune leave here without a gems row; their own stats still
    // act through ItemModeApplyItemEffects in the caller.
    const bool gem = ItemsCheckItemType(filler, ITEM_TYPE_GEM) != 0;
    if (!gem && !ItemsCheckItemType(filler, kTypeRune))
        return;
    const ItemsRecord* record = ItemsGetBaseRecord(filler);
    const GemsRecord* row = record ? DataTblsGetGemRecord(record->nGemOffset) : nullptr;
    const std::int32_t applyType = ItemsGetGemApplyType(target);
    if (!row)
        return;
    // An apply type outside 0 to 2 does not undo the insert: the filler is already linked and
    // stays, without row properties.
    if (applyType < 0 || applyType > 2)
    {
        LogMessage("Items: item %u has gem apply type %d; its filler adds nothing", target->unitId, applyType);
        return;
    }
    ItemModsApplyProperties(gem ? ITEMMODS_GEM : ITEMMODS_GEM_IN_ITEM, target, filler, row, applyType, 0);
}
} // namespace

// A return of 0 with reason 0 means a socket rule or the link refused; reason 1 is kept for wrong
// ids, modes or holders.
int ItemModeInsertIntoSocket(SGAMEDATA* game, Unit* player, std::uint32_t fillerId, std::uint32_t targetId,
                             int* outReason, int mark, int clearCursor, int gridOrWornOnly, int refill)
{
    sReason(outReason, 0);
    if (!game)
        return 0;
    if (player)
        ItemModeClearRequestFlags(player);
    Unit* filler = SUnitFindUnit(game, UNIT_ITEM, fillerId);
    Unit* target = SUnitFindUnit(game, UNIT_ITEM, targetId);
    if (!filler || !ItemsData(filler) || filler->mode != ITEM_MODE_CURSOR || !target || !ItemsData(target))
    {
        sReason(outReason, 1);
        return 0;
    }
    // A player inserts its own cursor item into an item it holds.
    if (player && (filler != ItemOpsCursorItem(player) || !ItemOpsHeldItem(game, player, targetId)))
    {
        sReason(outReason, 1);
        return 0;
    }
    if (filler == target || !ItemsGetBaseRecord(target) || !ItemsTestFlag(target, ITEMFLAG_IDENTIFIED) ||
        (gridOrWornOnly && target->mode != ITEM_MODE_STORED && target->mode != ITEM_MODE_WORN) ||
        !ItemsCheckItemType(filler, ITEM_TYPE_SOCKET_FILLER) || !ItemsTestFlag(filler, ITEMFLAG_IDENTIFIED) ||
        !ItemsTestFlag(target, ITEMFLAG_SOCKETED) || !ItemsHasInventory(target))
        return 0;
    if (!target->inventory)
        target->inventory = InventoryAlloc(target->pool, target);
    // With 3 sockets and 2 fillers, 2 >= 3 is false and the third goes in; the next attempt is
    // refused.
    if (!target->inventory || InventoryGetSocketedCount(target->inventory) >= ItemsGetSocketCount(target))
        return 0;
    // The link takes the filler off the cursor in the same step, so it is never in two
    // places and the cursor needs no clearing of its own.
    (void)clearCursor;
    if (InventoryAddSocketedItem(target->inventory, filler) != 1)
    {
        LogMessage("Items: item %u could not be put into the sockets of item %u", fillerId, targetId);
        return 0;
    }
    filler->flags &= ~ITEM_UNITFLAG_FLOOR_MARK;
    // The row's properties must be given before the effects are applied, or a gem or rune would
    // have none of them to act with.
    sApplyGemRow(filler, target);
    ItemModeApplyItemEffects(game, filler, target, 0);
    filler->mode = ITEM_MODE_SOCKETED;
    // Looked up after the link, so the new filler counts towards the word. A row with nServer set
    // works in ladder games only.
    const RunesRecord* runes = ItemsFindRunesRow(target);
    if (runes && (runes->nServer == 0 || game->ladder))
    {
        ItemModsApplyRunesBonus(target, filler);
        ItemsQueueRegenEvents(game, target);
        if (refill)
            ItemModeRefillItemCharges(game, player, target);
    }
    else if (!mark)
        return 1;
    // Reached with a runes word or with mark set; a plain insert without mark has already returned
    // 1.
    ItemsSetFlag(target, ITEMFLAG_CHANGED, 1);
    ItemsSetFlag(target, ITEMFLAG_REQS_UNMET, 0);
    if (player)
    {
        UnitsSetInventoryChanged(player, 1);
        InventoryAddChangedItem(player->inventory, target);
    }
    return 1;
}

int ItemModeInsertNewFiller(SGAMEDATA* game, Unit* filler, Unit* target)
{
    if (!game || !filler || !target)
        return 0;
    // The insert refuses a filler in another mode, even without a player.
    filler->mode = ITEM_MODE_CURSOR;
    if (ItemModeInsertIntoSocket(game, nullptr, filler->unitId, target->unitId, nullptr, 0, 0, 0, 0) == 1)
        return 1;
    if (!target->inventory)
        target->inventory = InventoryAlloc(target->pool, target);
    // The failed attempt left no link, so this cannot link twice. Socket count and item flags are
    // not tested here.
    if (!target->inventory || InventoryAddSocketedItem(target->inventory, filler) != 1)
        return 0;
    LogMessage("Items: item %u holds item %u against the socket rules; it stays without its effects",
               target->unitId, filler->unitId);
    filler->mode = ITEM_MODE_SOCKETED;
    return 1;
}
