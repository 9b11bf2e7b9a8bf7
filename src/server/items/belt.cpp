/*
 * Moves items between a player's cursor, belt, main grid and floor, keeping each item's mode, page
 * and change marks in step with where the inventory holds it. Requests from the hand check the
 * item's present place first, then change the inventory, and finish through one of two settling
 * steps: ItemModeSettleInBelt for an item entering a slot, sToCursor for one going to the hand. An
 * item's slot is read back from its static x, so that value must be fetched before the item leaves
 * the belt. Taking an item also closes the gap in its column, while a swap refills the slot and
 * needs no compaction.
 */
#include "server/items/belt.h"

#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/object_data.h"
#include "model/units/unit.h"
#include "model/paths/line_trace.h"
#include "model/units/unit_position.h"
#include "model/units/unit_static_position.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/items/item_effects.h"
#include "server/item_messages.h"
#include "server/items/item_ops_common.h"
#include "server/items/item_placement.h"
#include "server/server_units.h"
#include "tables/layout_tables.h"
#include "util/log_thread.h"

namespace
{
// ItemModeCompactBeltColumn masks a slot with kColumns - 1 to get its column, so kColumns has to
// stay a power of two.
constexpr std::int32_t kColumns = 4, kRows = 4;

void sReason(int* out, int value)
{
    if (out)
        *out = value;
}

// Static x holds the whole slot number, row included: 6 means row 1, column 2.
std::int32_t sSlot(const Unit* item) { return static_cast<std::int32_t>(UnitsGetStaticX(item)); }

// Mode, inventory and slot must all agree. The last lookup rejects an item whose mode says belt
// while its recorded slot holds nothing or another item.
bool sInBelt(Unit* player, Unit* item)
{
    return item && item->mode == ITEM_MODE_BELT && InventoryContainsItem(player->inventory, item) &&
           InventoryGetBeltItem(player->inventory, sSlot(item)) == item;
}

// The cursor holds one item, so callers deal with its occupant first: the take path refuses when
// there is one, and the swap path settles it in the belt beforehand.
void sToCursor(SGAMEDATA* game, Unit* player, Unit* item, std::uint32_t pending)
{
    ItemModeRemoveItemEffects(game, item, player, 0, 1);
    InventorySetCursorItem(player->inventory, item);
    item->flags &= ~ITEM_UNITFLAG_FLOOR_MARK;
    item->mode = ITEM_MODE_CURSOR;
    ItemOpsMark(player, item, pending);
}
} // namespace

// Sets state only and links nothing, so it must run after the inventory has accepted the item.
void ItemModeSettleInBelt(SGAMEDATA* game, Unit* player, Unit* item, std::uint32_t pending)
{
    item->flags &= ~(ITEM_UNITFLAG_ON_FLOOR | ITEM_UNITFLAG_FLOOR_MARK);
    if (ItemsIsUsableType13(item, player))
        ItemModeApplyItemEffects(game, item, player, 0);
    item->mode = ITEM_MODE_BELT;
    ItemsSetInvPage(item, ITEM_NO_PAGE);
    ItemOpsMark(player, item, pending);
}

std::int32_t ItemModeBeltSlotCount(Unit* belt)
{
    // No belt, or one without a base record, counts as the default belt.
    const std::int32_t type =
        belt && ItemsGetBaseRecord(belt) ? UnitsGetItemBeltType(belt) : INVENTORY_DEFAULT_BELT;
    BeltsRecord row{};
    // The second lookup runs only when the first fails, so a belt type without a row also falls
    // back to the default. With neither row the count is 0 and no explicit slot is accepted.
    if (!DataTblsGetBeltRecord(type, 0, &row) && !DataTblsGetBeltRecord(INVENTORY_DEFAULT_BELT, 0, &row))
        return 0;
    // The cap keeps a larger box count in the tables from yielding slots past the inventory's own
    // limit.
    return row.nNumBoxes < INVENTORY_BELT_SLOTS ? row.nNumBoxes : INVENTORY_BELT_SLOTS;
}

// outReason becomes 1 only when the id does not name the item on the cursor; the other refusals
// return 0 with the reason left at 0.
int ItemModePlaceInBelt(SGAMEDATA* game, Unit* player, std::uint32_t itemId, std::int32_t slot, int firstFree,
                        int* outReason)
{
    sReason(outReason, 0);
    if (!game || !player || !player->inventory)
        return 0;
    ItemModeClearRequestFlags(player);
    Unit* item = ItemOpsHeldItem(game, player, itemId);
    if (!item || item != ItemOpsCursorItem(player) || item->mode != ITEM_MODE_CURSOR)
    {
        sReason(outReason, 1);
        return 0;
    }
    if (!ItemsIsBeltable(item))
        return 0;
    Unit* belt = InventoryGetItemAtBodyLoc(player->inventory, INVENTORY_BELT_ITEM_LOC);
    // Only an explicit slot is range-checked here: with 8 usable slots, 7 passes and 8 is refused.
    // With firstFree the slot argument is ignored and the inventory chooses.
    if (!firstFree && (slot < 0 || slot >= ItemModeBeltSlotCount(belt)))
        return 0;
    const int placed = firstFree ? InventoryAutoPlaceInBelt(player->inventory, item)
                                 : InventoryPlaceBeltItem(player->inventory, item, slot);
    if (placed != 1)
        return 0;
    ItemModeSettleInBelt(game, player, item, ITEMPEND_BELT_ROW);
    return 1;
}

int ItemModeTakeItemFromBelt(SGAMEDATA* game, Unit* player, std::uint32_t itemId, int* outReason)
{
    sReason(outReason, 0);
    if (!game || !player || !player->inventory || ItemOpsCursorItem(player))
        return 0;
    Unit* item = ItemOpsHeldItem(game, player, itemId);
    if (!sInBelt(player, item))
    {
        sReason(outReason, 1);
        return 0;
    }
    ItemModeClearRequestFlags(player);
    // Read before the move, because compaction needs the vacated slot once the item is on the
    // cursor.
    const std::int32_t slot = sSlot(item);
    sToCursor(game, player, item, ITEMPEND_BELT_MOVE);
    ItemModeCompactBeltColumn(game, player, slot);
    return 1;
}

int ItemModeSwapBeltItem(SGAMEDATA* game, Unit* player, std::uint32_t cursorId, std::uint32_t beltId,
                         int* outReason)
{
    sReason(outReason, 0);
    if (!game || !player || !player->inventory)
        return 0;
    ItemModeClearRequestFlags(player);
    Unit* cursor = ItemOpsCursorItem(player);
    Unit* item = ItemOpsHeldItem(game, player, beltId);
    if (!cursor || cursor->unitId != cursorId || cursor->mode != ITEM_MODE_CURSOR || !ItemsIsBeltable(cursor) ||
        !item)
        return 0;
    if (!sInBelt(player, item))
    {
        sReason(outReason, 1);
        return 0;
    }
    const std::int32_t slot = sSlot(item);
    // The belt item leaves its slot first; the cursor item takes it, or the belt item returns.
    InventoryUnlinkItem(item);
    if (InventoryPlaceBeltItem(player->inventory, cursor, slot) != 1)
    {
        // Only the link has been undone so far; mode and effects are untouched, so putting the
        // item back in its slot is enough to cancel the swap.
        InventoryPlaceInBeltSlot(player->inventory, item, slot);
        return 0;
    }
    ItemModeSettleInBelt(game, player, cursor, ITEMPEND_GRID_MOVE);
    sToCursor(game, player, item, ITEMPEND_GRID_MOVE);
    ItemModeRefreshItems(game, player, 1);
    return 1;
}

// Closes gaps towards row 0, keeping the order of the column. After slot 1 is emptied with items
// left in 5 and 13, column 1 is walked: 5 moves to 1, then 13 moves to 5.
void ItemModeCompactBeltColumn(SGAMEDATA*, Unit* player, std::int32_t slot)
{
    if (!player || !player->inventory || slot < 0)
        return;
    const std::int32_t column = slot & (kColumns - 1);
    std::int32_t k = 0;
    for (std::int32_t row = 0; row < kRows; ++row)
    {
        Unit* item = InventoryGetBeltItem(player->inventory, row * kColumns + column);
        if (!item)
            continue;
        // An item already in its row is skipped, so only those that really moved are marked as
        // changed and reported.
        if (row != k && InventoryPlaceInBeltSlot(player->inventory, item, k * kColumns + column) == 1)
        {
            ItemsSetFlag(item, ITEMFLAG_MOVED_IN_GRID | ITEMFLAG_CHANGED, 1);
            ItemsSetFlag(item, ITEMFLAG_REQS_UNMET, 0);
            UnitsSetInventoryChanged(player, 1);
            InventoryAddChangedItem(player->inventory, item);
        }
        ++k;
    }
}

// Walks the slots from the belt's usable count up to the inventory's limit; with a count of 8,
// slots 0 to 7 are left alone. The belt is passed in rather than looked up, so a caller can fit
// the contents to the default belt by giving null.
void ItemModeFitBeltContents(SGAMEDATA* game, Unit* player, Unit* belt)
{
    if (!game || !player || !player->inventory)
        return;
    const std::int32_t n = ItemModeBeltSlotCount(belt);
    const std::int32_t layout = UnitsGetInventoryRecordIndex(player, 0, game->expansion != 0);
    for (std::int32_t slot = n; slot < INVENTORY_BELT_SLOTS; ++slot)
    {
        Unit* item = InventoryGetBeltItem(player->inventory, slot);
        if (!item)
            continue;
        if (layout >= 0 && InventoryPlaceInFreeSpot(player->inventory, item, layout, 0) == 1)
        {
            item->mode = ITEM_MODE_STORED;
            ItemsSetInvPage(item, 0);
            ItemOpsMark(player, item, ITEMPEND_PLACED);
            continue;
        }
        DungeonRoom* room = UnitsGetRoom(player);
        const CollisnPoint at{UnitsGetX(player), UnitsGetY(player)};
        CollisnPoint spot{};
        DungeonRoom* spotRoom = room ? ItemsFindFloorPosition(room, &at, &spot, 1, 0) : nullptr;
        if (!spotRoom)
        {
            LogMessage("Items: belt item %u keeps its slot: no room and no floor", item->unitId);
            continue;
        }
        // Effects come off and the link is cut only once a floor spot is known, so an item without
        // one keeps its slot and state.
        ItemModeRemoveItemEffects(game, item, player, 0, 1);
        InventoryUnlinkItem(item);
        ItemsPlaceItemOnFloor(game, player, item, spotRoom, spot.x, spot.y);
    }
}

int ItemModeMoveGridItemToBelt(SGAMEDATA* game, Unit* player, Unit* item)
{
    if (!game || !player || !player->inventory || !item || item->mode != ITEM_MODE_STORED)
        return 0;
    if (InventoryAutoPlaceInBelt(player->inventory, item) != 1)
        return 0;
    ItemModeSettleInBelt(game, player, item, ITEMPEND_BELT_ROW);
    return 1;
}

void ItemModeConsumeBeltItem(SGAMEDATA* game, Unit* player, Unit* item)
{
    if (!game || !player || !item)
        return;
    // The message is built from the item, so it has to go out before the removal below. A player
    // without a client skips it.
    if (GameClient* client = SUnitGetPlayerClient(game, player))
        SCmdSendItemActionWorld(client, player, item, ITEM_ACTION_BELT_MOVE, ITEM_EXTRA_LEAVING);
    ItemModeRemoveBeltItem(game, player, item);
}

// Does nothing for an item that is not in its recorded slot. The gap stays open; closing it is
// left to the caller.
void ItemModeRemoveBeltItem(SGAMEDATA* game, Unit* player, Unit* item)
{
    if (!game || !player || !item || !sInBelt(player, item))
        return;
    item->flags &= ~ITEM_UNITFLAG_ON_FLOOR;
    InventoryUnlinkItem(item);
    ItemsRemoveItem(game, item);
}
