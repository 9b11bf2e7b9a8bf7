/*
 * Turns item packets into calls to the item operations. A handler reads its packet, looks up the
 * named items among those the player holds, applies the rules on pages, body locations and open
 * deals, and then hands over to an operation. No state is kept here between commands: the cursor
 * item and each item's page and mode decide what is allowed. Most operations answer through a
 * reason, which becomes the command status. CCMD_DONE can also mean that a rule stopped the
 * command quietly, so it does not prove that an item moved.
 */
#include "server/players/item_commands.h"

#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/inventory_fit.h"
#include "model/items/inventory_weapons.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "proto/command_fields.h"
#include "server/game_table.h"
#include "server/items/belt.h"
#include "server/items/equip.h"
#include "server/items/item_create.h"
#include "server/items/item_move.h"
#include "server/items/item_ops_common.h"
#include "server/items/item_placement.h"
#include "server/command_results.h"
#include "model/players/player_modes.h"
#include "server/player_queries.h"
#include "server/server_units.h"
#include "server/chat_messages.h"
#include "server/players/player_units.h"
#include "server/trade/player_trade.h"

namespace
{
// Compared with the page byte stored on an item. Page 1 is closed to these commands: nothing is
// put there, picked from there or swapped there.
constexpr std::uint32_t kPageMain = 0, kPageTradeIn = 1, kPageOffer = 2, kPageBox = 3, kPageStash = 4;
constexpr std::int32_t kLastCommandLoc = 10;

// Operations report reason 1 for a request that named something absent or in another state.
int sStatus(int reason) { return reason == 1 ? CCMD_REFUSED : CCMD_DONE; }

// Tested while still unsigned, before the callers cast to a signed location: 0 and 11 fail, and
// 0xFFFFFFFF fails too instead of turning into -1.
bool sLoc(std::uint32_t loc) { return loc >= 1 && loc <= static_cast<std::uint32_t>(kLastCommandLoc); }

// The id must name an item the player holds and that item must be the one on the cursor. Callers
// answer null with CCMD_NOT_FOUND.
Unit* sCursor(SGAMEDATA* game, Unit* player, std::uint32_t id)
{
    Unit* item = ItemOpsHeldItem(game, player, id);
    return item && item == ItemOpsCursorItem(player) ? item : nullptr;
}

// An item of the player's inventory (not the cursor).
Unit* sStored(SGAMEDATA* game, Unit* player, std::uint32_t id)
{
    // The item's mode is not looked at, so handlers that need a belt or grid item test the mode
    // themselves.
    Unit* item = ItemOpsHeldItem(game, player, id);
    return item && item != ItemOpsCursorItem(player) ? item : nullptr;
}

// A taken cursor refuses a command that would fill it, with a notice to the player.
bool sCursorTaken(SGAMEDATA* game, Unit* player)
{
    if (!ItemOpsCursorItem(player))
        return false;
    PlrMsgSendRefusedNotice(game, SUnitGetPlayerClient(game, player));
    return true;
}

bool sEngaged(SGAMEDATA* game, Unit* player) { return PlrTradeIsEngagedWithPlayer(game, player) != 0; }

// The belt holds items of its own, so it stays on while a deal with a player is open.
bool sBeltLocked(SGAMEDATA* game, Unit* player, std::uint32_t loc)
{
    // The trade code is asked about the belt location only; other locations are never locked here.
    return loc == INVENTORY_BELT_ITEM_LOC && !PlrTradeMayChangeEquipment(game, player);
}
} // namespace

int CCmdDropCursorItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdId m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    if (!sCursor(game, player, m.id))
        return CCMD_NOT_FOUND;
    // Both must hold: a player who is busy with something other than a player deal may still drop.
    if (PlayerIsBusy(player) && sEngaged(game, player))
        return CCMD_REFUSED;
    ItemModeDropCursorItem(game, player, m.id);
    return CCMD_DONE;
}

int CCmdPutItemInGrid(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdPutInGrid m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t id = m.itemId, page = m.page;
    const auto x = static_cast<std::int32_t>(m.x), y = static_cast<std::int32_t>(m.y);
    Unit* item = sCursor(game, player, id);
    if (!item)
        return CCMD_NOT_FOUND;
    // The full 32-bit value is tested, so the later narrowing to a byte cannot turn 256 into page
    // 0.
    if (page != kPageMain && page != kPageOffer && page != kPageBox && page != kPageStash)
        return CCMD_OUT_OF_RANGE;
    // The stash opens only in town, so the player's current room decides.
    if (page == kPageStash && !DungeonIsTownRoom(UnitsGetRoom(player)))
        return CCMD_REFUSED;
    if (page == kPageOffer && !sEngaged(game, player))
        return CCMD_REFUSED;
    if (page == kPageBox && !ItemOpsHasBox(player))
        return CCMD_REFUSED;
    // The placement call is given a cell but no page, so the target page has to be on the item
    // before the call. The old page is kept for a failed placement; without restoring it, the item
    // would stay on the cursor marked with a page it never entered.
    const std::uint8_t before = ItemsGetInvPage(item);
    ItemsSetInvPage(item, static_cast<std::uint8_t>(page));
    if (PlrTradePlaceInInventory(__FILE__, __LINE__, game, player, id, x, y, 0, 1, nullptr) != 1)
    {
        ItemsSetInvPage(item, before);
        return CCMD_REFUSED;
    }
    return CCMD_DONE;
}

int CCmdPickItemFromGrid(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdId m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    Unit* item = sStored(game, player, m.id);
    if (!item)
        return CCMD_NOT_FOUND;
    // Comes after the lookup, so an unknown id is answered without a notice to the player.
    if (sCursorTaken(game, player))
        return CCMD_OUT_OF_RANGE;
    if (ItemsGetInvPage(item) == kPageTradeIn)
        return CCMD_REFUSED;
    if (!PlayerMayMoveItems(game, player, item))
        return CCMD_DONE;
    // Stays 0 unless the operation writes it. Only reason 1 becomes CCMD_REFUSED; any other value
    // is reported as CCMD_DONE.
    int reason = 0;
    PlrTradeTakeToCursor(game, player, item->unitId, &reason, 1, 0, nullptr, 0);
    return sStatus(reason);
}

// The cursor item and body location an equip packet names: -1 when both are good, else
// the status that refuses the command.
int sEquipRequest(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size, std::uint32_t* id,
                  std::uint32_t* loc)
{
    ProtoCmdEquip m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    *id = m.itemId;
    *loc = m.location;
    // The item is checked before the location, so a packet wrong in both gets CCMD_NOT_FOUND.
    if (!sCursor(game, player, *id))
        return CCMD_NOT_FOUND;
    // Callers tell success from refusal by the sign alone, which relies on every CCMD_ status
    // being zero or more.
    return sLoc(*loc) ? -1 : CCMD_OUT_OF_RANGE;
}

// The operation is a template argument, so both equip commands share one body. Whether the
// location is free is not tested here; the request goes to the operation as it stands.
template <int (*Op)(SGAMEDATA*, Unit*, std::uint32_t, std::int32_t, int, int*)>
int sEquipCommand(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    std::uint32_t id = 0, loc = 0;
    if (const int refused = sEquipRequest(game, player, p, size, &id, &loc); refused >= 0)
        return refused;
    int reason = 0;
    Op(game, player, id, static_cast<std::int32_t>(loc), 0, &reason);
    return sStatus(reason);
}

// The exchanges with a worn item: the location must hold one, and the dealing check and
// the belt rule apply to it.
int sSwapCommand(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size, bool handsOnly)
{
    std::uint32_t id = 0, loc = 0;
    if (const int refused = sEquipRequest(game, player, p, size, &id, &loc); refused >= 0)
        return refused;
    // Checked before the lookup, so a location other than a hand is refused whether or not
    // something is worn there.
    if (handsOnly && loc != static_cast<std::uint32_t>(INVENTORY_RIGHT_HAND) &&
        loc != static_cast<std::uint32_t>(INVENTORY_LEFT_HAND))
        return CCMD_REFUSED;
    Unit* worn = InventoryGetItemAtBodyLoc(player->inventory, static_cast<std::int32_t>(loc));
    if (!worn)
        return CCMD_NOT_FOUND;
    // With handsOnly the location is already known to be a hand, so the belt rule is left out.
    if (!handsOnly && sBeltLocked(game, player, loc))
        return CCMD_DONE;
    if (!PlayerMayMoveItems(game, player, worn))
        return CCMD_DONE;
    int reason = 0;
    if (handsOnly)
        ItemModeSwapEquippedItemB(game, player, id, static_cast<std::int32_t>(loc), &reason);
    else
        ItemModeSwapEquippedItem(game, player, id, static_cast<std::int32_t>(loc), 0, &reason);
    return sStatus(reason);
}

int CCmdEquipItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    return sEquipCommand<ItemModeEquipItem>(game, player, p, size);
}

int CCmdEquipItemB(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    return sEquipCommand<ItemModeEquipItemB>(game, player, p, size);
}

int CCmdSwapEquippedItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    return sSwapCommand(game, player, p, size, false);
}

int CCmdSwapEquippedItemB(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    return sSwapCommand(game, player, p, size, true);
}

int CCmdUnequipItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdWord m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t loc = m.value;
    if (!sLoc(loc))
        return CCMD_OUT_OF_RANGE;
    Unit* worn = InventoryGetItemAtBodyLoc(player->inventory, static_cast<std::int32_t>(loc));
    // An empty location is not refused here, unlike in the swaps: the operation still runs and its
    // reason sets the status.
    if (worn && !PlayerMayMoveItems(game, player, worn))
        return CCMD_DONE;
    if (sBeltLocked(game, player, loc))
        return CCMD_DONE;
    int reason = 0;
    ItemModeUnequipToCursor(game, player, static_cast<std::int32_t>(loc), 0, &reason);
    return sStatus(reason);
}

int CCmdSwapGridItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdSwapGridItem m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t cursorId = m.cursorId, gridId = m.gridId;
    const auto x = static_cast<std::int32_t>(m.x), y = static_cast<std::int32_t>(m.y);
    if (!sCursor(game, player, cursorId))
        return CCMD_NOT_FOUND;
    Unit* grid = sStored(game, player, gridId);
    // A missing grid item gets a different status from a missing cursor item, which shows which of
    // the two ids failed.
    if (!grid)
        return CCMD_OUT_OF_RANGE;
    const std::uint8_t page = ItemsGetInvPage(grid);
    // Stricter than the plain pick, which lets an item leave the offer page.
    if (page == kPageTradeIn || page == kPageOffer)
        return CCMD_REFUSED;
    if (!PlayerMayMoveItems(game, player, grid))
        return CCMD_DONE;
    int reason = 0;
    ItemModeSwapGridItem(game, player, cursorId, gridId, x, y, &reason);
    return sStatus(reason);
}

int CCmdStackItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdTwoIds m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t id = m.first, target = m.second;
    // Either item may be on the cursor or stored, since the lookup does not tell them apart.
    if (!ItemOpsHeldItem(game, player, id) || !ItemOpsHeldItem(game, player, target))
        return CCMD_NOT_FOUND;
    // Two equal ids would stack an item onto itself.
    if (id == target)
        return CCMD_REFUSED;
    int reason = 0;
    ItemModeStackItem(game, player, id, target, &reason);
    return sStatus(reason);
}

// Only answers whether the player holds the item; nothing is changed.
int CCmdItemCmd22(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdId m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    return ItemOpsHeldItem(game, player, m.id) ? CCMD_DONE : CCMD_NOT_FOUND;
}

int CCmdPutItemInBelt(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdTwoIds m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t id = m.first, slot = m.second;
    if (!sCursor(game, player, id))
        return CCMD_NOT_FOUND;
    int reason = 0;
    // All bits set means that no slot was named: the operation then gets slot 0 with the flag 1.
    // Otherwise the low byte is the slot and the flag is 0, so 0x103 gives slot 3.
    const bool none = slot == 0xFFFFFFFFu;
    ItemModePlaceInBelt(game, player, id, none ? 0 : static_cast<std::int32_t>(slot & 0xFF), none ? 1 : 0,
                        &reason);
    return sStatus(reason);
}

int CCmdTakeItemFromBelt(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdId m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    Unit* item = sStored(game, player, m.id);
    if (!item || item->mode != ITEM_MODE_BELT)
        return CCMD_NOT_FOUND;
    if (!PlayerMayMoveItems(game, player, item))
        return CCMD_DONE;
    // A full cursor is refused here without the notice that the grid pick sends.
    if (ItemOpsCursorItem(player))
        return CCMD_OUT_OF_RANGE;
    int reason = 0;
    ItemModeTakeItemFromBelt(game, player, item->unitId, &reason);
    return sStatus(reason);
}

int CCmdSwapBeltItem(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdTwoIds m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t cursorId = m.first, beltId = m.second;
    Unit* belt = sStored(game, player, beltId);
    // The cursor and stored lookups exclude each other, so one id given twice can never pass.
    if (!sCursor(game, player, cursorId) || !belt || belt->mode != ITEM_MODE_BELT)
        return CCMD_NOT_FOUND;
    int reason = 0;
    ItemModeSwapBeltItem(game, player, cursorId, beltId, &reason);
    return sStatus(reason);
}

int CCmdMoveItemToBelt(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdId m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    Unit* item = sStored(game, player, m.id);
    if (!item)
        return CCMD_NOT_FOUND;
    if (sCursorTaken(game, player))
        return CCMD_OUT_OF_RANGE;
    if (!ItemsIsBeltable(item))
        return CCMD_OUT_OF_RANGE;
    if (ItemsGetInvPage(item) != kPageMain)
        return CCMD_REFUSED;
    std::int32_t slot = 0;
    // The slot is found only to learn that one is free; the operation is given the item alone. A
    // full belt ends the command quietly.
    if (!InventoryGetFreeBeltSlot(player->inventory, item, &slot) || !PlayerMayMoveItems(game, player, item))
        return CCMD_DONE;
    // The page byte alone does not prove that an item lies in the grid, so the mode must say so as
    // well.
    if (item->mode != ITEM_MODE_STORED)
        return CCMD_OUT_OF_RANGE;
    ItemModeMoveGridItemToBelt(game, player, item);
    return CCMD_DONE;
}

int CCmdSwitchWeapons(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    // Only the size is checked, as no field of the packet is used.
    if (!CCmdSized(p, size))
        return CCMD_REFUSED;
    if (!game->expansion)
        return CCMD_REFUSED;
    // A dead, dying or casting player keeps the current weapons, and the command still counts as
    // done.
    if (player->mode == PLRMODE_DEAD || player->mode == PLRMODE_DYING || player->mode == PLRMODE_CAST)
        return CCMD_DONE;
    int reason = 0;
    ItemModeSwitchWeapons(game, player, &reason);
    return sStatus(reason);
}

// Takes an item id instead of a packet and checks nothing itself: the pickup operation decides,
// and its reason gives the status.
int ItemCmdPickupFloorItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId)
{
    int reason = 0;
    ItemModePickupItem(game, player, itemId, &reason);
    return sStatus(reason);
}
