/*
 * Moves items between a unit's grid and cursor, removes them, and turns the marks left by moves
 * into messages. A move changes the item's mode and page, sets a pending mark and enters the item
 * into the inventory's changed list; InvModeSendItemsToClient walks that list and
 * InvModeSendItemToClient picks the message. The mode is the state the steps share:
 * ItemModeTakeToCursor needs a stored item and leaves it in cursor mode, which is what
 * ItemModePlaceInInventory accepts. The destroying functions send directly instead, before the
 * unit is removed, because the list finds items by id and a removed one is skipped.
 */
#include "server/items/item_placement.h"

#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/items/item_create.h"
#include "server/item_messages.h"
#include "server/server_units.h"
#include "server/items/store_records.h"
#include "server/unit_messages.h"
#include "util/log_thread.h"

namespace
{
// Keeps the owner from getting the plain refresh at the end of InvModeSendItemToClient; messages
// chosen from pending marks are not affected.
constexpr std::uint32_t kNoRefreshFlag = 0x00040000;
constexpr std::uint32_t kTradeFlags = 0x00400000 | 0x00800000;
constexpr std::uint8_t kPageTrade = 1;

bool sPending(const Unit* item, std::uint32_t mask) { return ItemsTestActionFlag(item, mask) != 0; }

Unit* sItem(SGAMEDATA* game, std::uint32_t id) { return game ? SUnitFindUnit(game, UNIT_ITEM, id) : nullptr; }

// Marks the item as changed for its holder's next sending.
void sMarkChanged(Unit* unit, Inventory* inventory, Unit* item, std::uint32_t pending)
{
    ItemsSetActionFlag(item, pending, 1);
    if (ItemsHasSocketedItems(item))
        ItemsSetFlag(item, ITEMFLAG_CHANGED, 1);
    ItemsSetFlag(item, ITEMFLAG_REQS_UNMET, 0);
    UnitsSetInventoryChanged(unit, 1);
    InventoryAddChangedItem(inventory, item);
}

// The item leaves its inventory first, so that no inventory is left linking to a unit the game has
// removed.
void sRemoveFromGame(SGAMEDATA* game, Unit* item)
{
    InventoryUnlinkItem(item);
    SUnitRemoveUnit(game, item);
}
} // namespace

// Having an inventory is not enough: an item with empty sockets gives 0, and only one that holds
// at least one item gives 1.
int ItemsHasSocketedItems(Unit* item)
{
    return ItemsHasInventory(item) && item->inventory && InventoryGetFirstItem(item->inventory) ? 1 : 0;
}

// The tests run in order of priority and the first match returns, so the order decides what a
// client hears about an item with several marks. For example, an owner's item marked both
// ITEMPEND_NEW_OWNED and ITEMPEND_TAKEN is sent as ITEM_ACTION_NEW_OWNED.
int InvModeSendItemToClient(Unit* owner, Unit* item, GameClient* client)
{
    if (!client || !item)
        return 0;
    Unit* viewer = client->playerUnit;
    const bool own = viewer && viewer == owner;
    // A store's items go only to the player dealing with that store, as the store lets it see them.
    if (item->flagsEx & (ITEM_UNITFLAGEX_STORE | ITEM_UNITFLAGEX_STORE_PAGE))
    {
        SGAMEDATA* game = client->game;
        // An item with both store flags counts as a plain store item; the page action is used only
        // when ITEM_UNITFLAGEX_STORE is absent.
        const bool page = !(item->flagsEx & ITEM_UNITFLAGEX_STORE);
        if (!game || !viewer || !owner || SUnitGetOperateTarget(game, viewer) != owner ||
            !NpcStoreIsItemVisible(game, viewer, owner, item, page ? 1 : 0))
            return 0;
        return SCmdSendStoreItemAction(client, item, page ? kStorePageAction : kStoreVisibleAction);
    }
    if (own && sPending(item, ITEMPEND_DROP_SELF))
        return SCmdSendItemActionWorld(client, viewer, item, ITEM_ACTION_DROP_SELF, 0);
    if (own && sPending(item, ITEMPEND_NEW_OWNED))
        return SCmdSendItemActionOwned(client, owner, item, ITEM_ACTION_NEW_OWNED, 0);
    // Placing and taking are told to the owner alone. Another viewer falls through to the
    // equipment marks below, which do not ask who owns the item.
    if (sPending(item, ITEMPEND_PLACED))
    {
        if (own)
            return SCmdSendItemActionWorld(client, viewer, item, ITEM_ACTION_PLACED, 0);
    }
    else if (own && sPending(item, ITEMPEND_AUTO_PLACED))
        return SCmdSendItemActionWorld(client, viewer, item, ITEM_ACTION_PLACED, 0);
    else if (own && sPending(item, ITEMPEND_TAKEN))
        return SCmdSendItemActionOwned(client, owner, item, ITEM_ACTION_TAKEN, 0);
    if (sPending(item, ITEMPEND_EQUIPPED | ITEMPEND_EQUIPPED_B))
        return SCmdSendItemActionOwned(client, owner, item, ITEM_ACTION_EQUIPPED, 0);
    if (sPending(item, ITEMPEND_SWAPPED_ON))
        return SCmdSendItemActionOwned(client, owner, item, ITEM_ACTION_SWAPPED_ON, 0);
    if (sPending(item, ITEMPEND_UNEQUIPPED))
        return SCmdSendItemActionOwned(client, owner, item, ITEM_ACTION_UNEQUIPPED, 0);
    if (sPending(item, ITEMPEND_SWAPPED_OFF))
        return SCmdSendItemActionOwned(client, owner, item, ITEM_ACTION_SWAPPED_OFF, 0);
    if (own && sPending(item, ITEMPEND_CURSOR_DROP))
        return SCmdSendItemActionWorld(client, viewer, item, ITEM_ACTION_CURSOR_DROP, 0);
    if (own && sPending(item, ITEMPEND_QUIET))
        return SCmdSendItemActionWorld(client, viewer, item, ITEM_ACTION_QUIET, 0);
    // For the owner this mark outranks the table below. Other viewers get nothing for it and go on
    // to the shared marks.
    if (sPending(item, ITEMPEND_BELT_ROW))
    {
        if (own)
            return SCmdSendItemActionWorld(client, viewer, item, ITEM_ACTION_UPDATE, 0);
    }
    else if (own)
    {
        const std::pair<std::uint32_t, std::uint8_t> rules[] = {{ITEMPEND_UPDATE, ITEM_ACTION_UPDATE},
                                                                {ITEMPEND_BELT_MOVE, ITEM_ACTION_BELT_MOVE},
                                                                {ITEMPEND_GRID_MOVE, ITEM_ACTION_GRID_MOVE},
                                                                {ITEMPEND_ON_CURSOR, ITEM_ACTION_ON_CURSOR}};
        for (const auto& [mask, action] : rules)
            if (sPending(item, mask))
                return SCmdSendItemActionWorld(client, viewer, item, action, 0);
    }
    const std::pair<std::uint32_t, std::uint8_t> shared[] = {{ITEMPEND_MERCENARY, ITEM_ACTION_MERCENARY},
                                                             {ITEMPEND_REQS, ITEM_ACTION_REQS},
                                                             {ITEMPEND_AUTO_EQUIP, ITEM_ACTION_AUTO_EQUIP}};
    for (const auto& [mask, action] : shared)
        if (sPending(item, mask))
            return SCmdSendItemActionOwned(client, owner, item, action, 0);
    // The owner is told of either flag wherever the item is, other viewers only while it is worn.
    // For them an unworn item ends the search here, so the refresh below is not reached.
    for (std::uint32_t flag : {ITEMFLAG_BROKEN, ITEMFLAG_REPAIRED})
        if (ItemsTestFlag(item, flag))
        {
            if (!own && item->mode != ITEM_MODE_WORN)
                return 0;
            SCmdSendItemOwnerUpdate(client, owner, item, flag, ItemsGetFlags(item) & flag);
            return 1;
        }
    // The last resort, for an item that changed without a mark that applies to this viewer. Modes
    // above ITEM_MODE_BELT get no refresh, and viewers other than the owner get one only for worn
    // items.
    if (ItemsTestFlag(item, ITEMFLAG_CHANGED) && item->mode <= ITEM_MODE_BELT)
    {
        if (own ? !ItemsTestFlag(item, kNoRefreshFlag) : item->mode == ITEM_MODE_WORN)
            return SCmdSendItemActionOwned(client, owner, item, ITEM_ACTION_REFRESH, 0);
    }
    return 0;
}

void InvModeSendItemsToClient(SGAMEDATA* game, Unit* unit, GameClient* client, Inventory* inventory)
{
    // An inventory passed in wins over the unit's own, so a null unit is accepted as long as an
    // inventory comes with it.
    Inventory* inv = inventory ? inventory : unit ? unit->inventory : nullptr;
    if (!game || !inv)
        return;
    for (ChangedItemNode* node = InventoryGetFirstChangedNode(inv); node; node = InventoryChangedNodeNext(node))
    {
        // The list holds ids, not pointers, so an item removed after it was marked is simply not
        // found and is skipped.
        Unit* item = sItem(game, InventoryChangedNodeGetId(node));
        if (!item)
            continue;
        InvModeSendItemToClient(unit, item, client);
        if ((item->flagsEx & ITEM_UNITFLAGEX_OWN_CHANGED) && item->inventory)
            for (ChangedItemNode* inner = InventoryGetFirstChangedNode(item->inventory); inner;
                 inner = InventoryChangedNodeNext(inner))
                if (sItem(game, InventoryChangedNodeGetId(inner)))
                    InvModeSendItemToClient(unit, item, client);
    }
}

int InvModeHasChangedItems(SGAMEDATA* game, Unit* unit)
{
    if (!unit)
        return 0;
    // A unit with either trade flag reports changes even when its list is empty or it has no
    // inventory.
    if (unit->flagsEx & kTradeFlags)
        return 1;
    if (!unit->inventory)
        return 0;
    for (ChangedItemNode* node = InventoryGetFirstChangedNode(unit->inventory); node;
         node = InventoryChangedNodeNext(node))
        if (sItem(game, InventoryChangedNodeGetId(node)))
            return 1;
    return 0;
}

void ItemModeClearRequestFlags(Unit* unit)
{
    if (!unit || !unit->inventory)
        return;
    // The client may be null for a unit that no player controls; the flags are cleared all the
    // same and only the message is left out.
    GameClient* client = SUnitGetPlayerClient(unit->game, unit);
    for (Unit* item = InventoryGetFirstItem(unit->inventory); item; item = InventoryGetNextItem(item))
        if (ItemsTestFlag(item, ITEMFLAG_IN_USE))
        {
            ItemsSetFlag(item, ITEMFLAG_IN_USE, 0);
            if (client)
                SCmdSendItemCursorUpdate(client, item, -1, 1, 0, -1);
        }
}

// The target page is read from the item, not passed in. ItemModeTakeToCursor leaves ITEM_NO_PAGE
// there, so a caller sets the page first, as ItemModeTransmogrifyItem does with page 0. Request
// flags are cleared before the item is checked, so a refused placement clears them too.
int ItemModePlaceInInventory(const char*, int, SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t x,
                             std::int32_t y, int findFreeSpot, int mark, Inventory* inventory)
{
    if (!game || !unit)
        return 0;
    ItemModeClearRequestFlags(unit);
    Unit* item = sItem(game, itemId);
    if (!item || item->mode != ITEM_MODE_CURSOR)
        return 0;
    const std::uint8_t page = ItemsGetInvPage(item);
    Inventory* inv = inventory ? inventory : unit->inventory;
    if (!inv)
        return 0;
    const std::int32_t layout = UnitsGetInventoryRecordIndex(unit, page, game->expansion != 0);
    if (layout < 0)
        return 0;
    const bool player = unit->unitType == UNIT_PLAYER;
    // ItemModeTakeToCursor does not make an item from a player's trade page the cursor item, so
    // the cursor is left alone here for the same page.
    const bool keepCursor = player && page == kPageTrade;
    // Negative coordinates are raised to 0: a request for x -1, y 2 tries cell 0, 2. With
    // findFreeSpot set, x and y are not used.
    const int placed = findFreeSpot
                           ? InventoryPlaceInFreeSpot(inv, item, layout, page)
                           : InventoryPlaceItemAt(inv, item, x < 0 ? 0 : x, y < 0 ? 0 : y, layout, 0, page);
    // Mode, page, cursor and marks change only after the grid has accepted the item, so on failure
    // it is still a cursor item and can be tried elsewhere.
    if (placed != 1)
        return 0;
    InventoryAddSocketedItem(inv, item);
    item->flags &= ~ITEM_UNITFLAG_FLOOR_MARK;
    if (!keepCursor && InventoryGetCursorItem(inv) == item)
        InventorySetCursorItem(inv, nullptr);
    item->mode = ITEM_MODE_STORED;
    ItemsSetInvPage(item, page);
    if (mark)
        sMarkChanged(unit, inv, item, ITEMPEND_PLACED);
    // Item skills and charms are told by their own code.
    return 1;
}

// The owner is reached through the item's holder, so an item that no inventory holds gives 0. Only
// page 0 is tried. The room and the cursor state are read before placement, so that they describe
// where the item came from, and are cleaned up only once it has a spot.
int ItemModeAutoPlaceInGrid(Unit* item, int liftFromRoom, int)
{
    const ItemData* data = ItemsData(item);
    Inventory* inv = data ? data->holder : nullptr;
    Unit* owner = inv ? inv->owner : nullptr;
    if (!owner)
        return 0;
    const std::int32_t layout = UnitsGetInventoryRecordIndex(owner, 0, owner->game && owner->game->expansion);
    DungeonRoom* room = liftFromRoom ? UnitsGetRoom(item) : nullptr;
    const bool wasCursor = InventoryGetCursorItem(inv) == item;
    if (layout < 0 || InventoryPlaceInFreeSpot(inv, item, layout, 0) != 1)
        return 0;
    if (room)
        UnitsRemoveFromRoom(item);
    if (wasCursor)
        InventorySetCursorItem(inv, nullptr);
    item->flags &= ~(ITEM_UNITFLAG_ON_FLOOR | ITEM_UNITFLAG_FLOOR_MARK);
    item->mode = ITEM_MODE_STORED;
    ItemsSetInvPage(item, 0);
    // This mark ranks below ITEMPEND_PLACED in the sender but leads to the same ITEM_ACTION_PLACED
    // message for the owner.
    ItemsSetActionFlag(item, ITEMPEND_AUTO_PLACED, 1);
    InventoryAddChangedItem(inv, item);
    UnitsSetInventoryChanged(owner, 1);
    return 1;
}

int ItemModeTakeToCursor(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, int* outReason, int mark, int leaving,
                         Inventory* inventory, int evenWithCursorItem)
{
    int reason = 0;
    if (outReason)
        *outReason = 0;
    Inventory* inv = inventory ? inventory : unit ? unit->inventory : nullptr;
    if (!game || !unit || !inv)
        return 0;
    // An occupied cursor refuses the move with reason 0, unless the caller allows for it, as an
    // exchange of two items would need.
    if (InventoryGetCursorItem(inv) && !evenWithCursorItem)
        return 0;
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
    if (!item)
        reason = 1;
    const bool player = unit->unitType == UNIT_PLAYER;
    const std::uint8_t page = ItemsGetInvPage(item);
    // With an empty cursor and no operation pending, a player may lift items from page 0 only. The
    // test is skipped when the cursor already holds something.
    if (item && player && !unit->operatePending && !InventoryGetCursorItem(inv) && page != 0)
        reason = 1;
    if (item && item->mode != ITEM_MODE_STORED)
        reason = 1;
    if (item && !InventoryContainsItem(inv, item))
        reason = 1;
    if (reason)
    {
        if (outReason)
            *outReason = reason;
        return 0;
    }
    ItemModeClearRequestFlags(unit);
    item->flags &= ~ITEM_UNITFLAG_ON_FLOOR;
    if (!InventoryRemoveItem(inv, item))
    {
        LogMessage("Items: item %u could not be taken from its inventory", item->unitId);
        return 0;
    }
    const bool toCursor = player && page != kPageTrade;
    // The page is saved before it is cleared, so the place the item came from can still be told.
    ItemsSetSavedPage(item, page);
    ItemsSetInvPage(item, ITEM_NO_PAGE);
    if (toCursor)
        InventorySetCursorItem(inv, item);
    // The mode becomes ITEM_MODE_CURSOR even when the cursor item was not set, as for units other
    // than players. ItemModePlaceInInventory checks this mode and not the cursor item, so it can
    // place such an item.
    item->mode = ITEM_MODE_CURSOR;
    // Only the value 1 marks the item here, while ItemModePlaceInInventory marks for any value but
    // 0.
    if (mark != 1)
        return 1;
    if (leaving)
        ItemsSetFlag(item, ITEMFLAG_ON_CURSOR, 1);
    sMarkChanged(unit, inv, item, ITEMPEND_TAKEN);
    return 1;
}

// Sets the mode and the mark but not the inventory's cursor item, so InventoryGetCursorItem gives
// the same answer before and after this call.
int ItemModePutOnCursor(SGAMEDATA*, Unit* unit, Unit* item)
{
    if (!unit || !item || !unit->inventory)
        return 0;
    item->mode = ITEM_MODE_CURSOR;
    ItemsSetActionFlag(item, ITEMPEND_ON_CURSOR, 1);
    InventoryAddChangedItem(unit->inventory, item);
    UnitsSetInventoryChanged(unit, 1);
    return 1;
}

void ItemModeDestroyInventoryItem(SGAMEDATA* game, Unit* unit, Unit* item, int tellOwner)
{
    if (!game || !item)
        return;
    item->flags &= ~ITEM_UNITFLAG_ON_FLOOR;
    InventoryUnlinkItem(item);
    ItemsSetInvPage(item, ITEM_NO_PAGE);
    // The message is built from the item, so it must go out before the unit is removed. The unit
    // is needed only for this.
    if (tellOwner)
        SUnitMsgSendRemoveUnit(item, SUnitGetPlayerClient(game, unit));
    SUnitRemoveUnit(game, item);
}

int ItemModeDestroyCursorItem(SGAMEDATA* game, Unit* unit, Unit* item)
{
    // An item that is not the unit's current cursor item is left untouched and gives 0.
    if (!game || !unit || !unit->inventory || !item || InventoryGetCursorItem(unit->inventory) != item)
        return 0;
    SCmdSendClearCursorItem(SUnitGetPlayerClient(game, unit), unit);
    InventorySetCursorItem(unit->inventory, nullptr);
    sRemoveFromGame(game, item);
    return 1;
}

void ItemModeDiscardItem(SGAMEDATA* game, Unit* unit, Unit* item)
{
    if (!game || !unit || !item)
        return;
    switch (item->mode)
    {
    case ITEM_MODE_STORED:
        // ItemModeDestroyInventoryItem overwrites the page with ITEM_NO_PAGE, so it is saved
        // first. The owner hears of the loss through the message here, which is why tellOwner is 0
        // below.
        ItemsSetSavedPage(item, ItemsGetInvPage(item));
        if (GameClient* client = SUnitGetPlayerClient(game, unit))
            SCmdSendItemActionOwned(client, unit, item, ITEM_ACTION_TAKEN, ITEM_EXTRA_LEAVING);
        ItemModeDestroyInventoryItem(game, unit, item, 0);
        break;
    case ITEM_MODE_CURSOR:
        ItemModeDestroyCursorItem(game, unit, item);
        break;
    default:
        // Worn items leave through the equipment code, which takes them off first.
        LogMessage("Items: item %u in mode %u is not discarded here", item->unitId, item->mode);
        break;
    }
}
