// Buying, selling, repairing and identifying at an NPC; see npc_store.h.
#include "server/town/npc_store.h"
#include "server/item_messages.h"

#include <algorithm>

#include "model/items/inventory.h"
#include "model/stats/stat_ids.h"
#include "server/items/belt.h"
#include "server/items/equip.h"
#include "server/items/item_events.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "model/items/item_prices.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "platform/byte_order.h"
#include "proto/pet_trade_fields.h"
#include "platform/fatal.h"
#include "server/game_table.h"
#include "server/items/floor_items.h"
#include "server/items/gold.h"
#include "server/items/item_create.h"
#include "server/items/item_effects.h"
#include "server/items/item_placement.h"
#include "server/items/item_use.h"
#include "server/message_blocks.h"
#include "server/server_units.h"
#include "server/town/store_stock.h"

namespace
{
// Handles the gold and item side of dealing with an NPC: buying, selling, repairing and
// identifying. The requests that name an NPC resolve it through NpcGetTalkTarget, so they work
// only on the one the player is dealing with. Prices come through sPrice, payment goes through
// NpcPayGold, and the outcome is told by NpcSendResult, which reads the carried gold at that
// moment and so has to follow any change of it. Buying hands over a duplicate of the store's item
// and notes its id on the NPC's visitor entry, where NpcIdentifyItem looks for it later.
constexpr std::uint32_t kRepairClasses[] = {154, 178, 253, 257, 511};
constexpr std::uint32_t kIdentifyClasses[] = {244, 245, 246, 265, 520};
constexpr std::int32_t kIdentifyPrice = 100;
// Items of this type can be sold but are not put back on sale by NpcSellItem.
constexpr std::int32_t kItemTypeStaff = 7;

template <std::size_t N>
bool sIn(std::uint32_t v, const std::uint32_t (&list)[N])
{
    return std::find(list, list + N, v) != list + N;
}

// Widened to 64 bits before the multiplication, so a high level cannot overflow the product.
std::int64_t sCarryLimit(Unit* player)
{
    return std::int64_t{StatsGetUnitStat(player, kStatLevel, 0)} * GOLD_PER_LEVEL;
}

// Carried and stashed gold together, summed in 64 bits since two large 32-bit amounts may not fit
// in one. This is what a purchase is measured against, as NpcPayGold draws on both.
std::int64_t sTotalGold(Unit* player)
{
    return std::int64_t{StatsGetUnitStat(player, kStatGold, 0)} + StatsGetUnitStat(player, kStatStashGold, 0);
}

// Null for a unit that is not a player, for missing player data or for a difficulty out of range;
// callers that read flags must test it.
const QuestRecord* sQuests(SGAMEDATA* game, Unit* player)
{
    PlayerData* data = player->unitType == UNIT_PLAYER ? UnitsGetTypeData(player) : nullptr;
    return data && game->difficulty < PLAYER_DIFFICULTIES ? data->quests[game->difficulty] : nullptr;
}

// The mode selects the kind of price: a purchase passes the request's store mode (0 or 2), a sale
// passes 1 and a repair 3. Callers treat a negative result and ITEMS_PRICE_NONE as "no price".
std::int32_t sPrice(SGAMEDATA* game, Unit* player, Unit* item, Unit* npc, std::int32_t mode)
{
    return ItemsGetPrice(player, item, game->difficulty, sQuests(game, player),
                         static_cast<std::int32_t>(npc->classId), mode);
}

NpcVisitor* sVisitor(SGAMEDATA* game, Unit* npc, Unit* player)
{
    return NpcStoreGetVisitor(game, NpcStoreGetEntry(game, npc), player);
}

// The item's place in the store it is bought from, or null when it is not there.
Inventory* sStoreOf(SGAMEDATA* game, Unit* player, Unit* npc, Unit* item, std::uint32_t mode)
{
    Inventory* stock = nullptr;
    // Mode 2 is the visitor's own stock and mode 0 the stock shared by class. Any other mode
    // leaves the pointer null, so the request ends as "not available".
    if (mode == 2)
        stock = NpcStoreGetVisitorStock(game, player, npc);
    else if (mode == 0)
        stock = NpcStoreGetSharedInventory(game, npc->classId);
    return stock && InventoryContainsItem(stock, item) ? stock : nullptr;
}

// Takes a bought item out of its store for good; a permanent item stays on sale.
void sTakeSoldOut(SGAMEDATA* game, Unit* npc, Unit* item, Unit* player, std::uint32_t mode)
{
    NpcStoreEntry* entry = NpcStoreGetEntry(game, npc);
    Inventory* stock = nullptr;
    // Outside the visitor's own stock, a permanent item leaves the pointer null, and the function
    // returns below without touching it.
    if (entry && entry->hasVisitorStock && mode == 2)
        stock = NpcStoreGetVisitorStock(game, player, npc);
    else if (!NpcIsPermanentItem(game, npc, item))
        stock = entry ? entry->stock : nullptr;
    if (!stock || !InventoryContainsItem(stock, item))
        return;
    // The client learns of the removal from the item's own marks; the unit goes at once so
    // that nothing can buy it twice.
    InventoryRemoveItem(stock, item);
    ItemsRemoveItem(game, item);
}

// Puts a new item through the cursor into a free belt slot when it is a belt item, else (on
// the first pass of a purchase only) into the inventory page 0; 1 when placed.
int sPlaceBought(SGAMEDATA* game, Unit* player, Unit* item, bool firstPass)
{
    ItemsSetInvPage(item, 0);
    if (!ItemModePutOnCursor(game, player, item))
        return 0;
    // The belt is tried on every pass. With a full belt, the first pass goes on to the inventory
    // and a repeat gives up.
    if (ItemsIsBeltable(item))
    {
        InventorySetCursorItem(player->inventory, item);
        if (ItemModePlaceInBelt(game, player, item->unitId, 0, 1, nullptr))
            return 1;
    }
    if (firstPass && ItemModePlaceInInventory(__FILE__, __LINE__, game, player, item->unitId, 0, 0, 1, 1, nullptr))
        return 1;
    // On failure the cursor must not keep pointing at the item, because the caller removes the
    // unit right after.
    if (InventoryGetCursorItem(player->inventory) == item)
        InventorySetCursorItem(player->inventory, nullptr);
    return 0;
}

// Tells whether a paid repair has anything to do, so that no gold is taken for an item in full
// order.
bool sNeedsWork(Unit* item)
{
    const std::int32_t max = StatsGetUnitStat(item, kStatMaxDurability, 0);
    if (max > 0 && StatsGetUnitStat(item, kStatDurability, 0) < max)
        return true;
    // Flag 0x400000 marks an ethereal item; a part-used stack of such throwables does not count as
    // needing work.
    if (ItemsIsThrowable(item) && ItemsGetMaxStack(item) > 0 && !(ItemsGetFlags(item) & 0x400000) &&
        StatsGetUnitStat(item, kStatQuantity, 0) < ItemsGetMaxStack(item))
        return true;
    int full = 1;
    return ItemsHasChargedSkills(item, &full) && !full;
}

// Called for the items of a repair-all. The context has to be the game, since the cast takes it as
// that unchecked.
void sRepairCallback(void* context, Unit* item, Unit* unit)
{
    NpcRepairItem(static_cast<SGAMEDATA*>(context), item, unit);
}
} // namespace

void SCmdSendNpcTransaction(GameClient* client, std::uint8_t result, std::int32_t gold, std::uint32_t unitId,
                            std::uint8_t kind)
{
    if (!client)
        return;
    SCmdQueueFields(client, ProtoNpcTransaction{kind, result, {}, unitId, static_cast<std::uint32_t>(gold)});
}

// The message carries the gold the player holds when this runs, without the stash. Call it after
// payment or refund, or the client is told an outdated amount.
void NpcSendResult(Unit* player, std::uint8_t result, std::uint32_t unitId, std::uint8_t kind)
{
    if (!player || player->unitType != UNIT_PLAYER)
        return;
    PlayerData* data = UnitsGetTypeData(player);
    SCmdSendNpcTransaction(data ? data->client : nullptr, result, StatsGetUnitStat(player, kStatGold, 0), unitId,
                           kind);
}

// Takes the price from the carried gold first and the rest from the stash; returns 1 when paid.
// Both amounts are checked before anything is written, so a refusal leaves them as they were. A
// price of 0 succeeds and a negative one is refused, as it would add gold.
int NpcPayGold(Unit* player, std::int32_t price)
{
    if (!player || price < 0)
        return 0;
    const std::int64_t c = StatsGetUnitStat(player, kStatGold, 0);
    const std::int64_t s = StatsGetUnitStat(player, kStatStashGold, 0);
    if (c + s < price)
        return 0;
    const bool isPlayer = player->unitType == UNIT_PLAYER;
    if (c >= price)
    {
        const std::int64_t left = c - price;
        // A value beyond the limit was never valid: refuse rather than wipe it.
        if (isPlayer && left > sCarryLimit(player))
            return 0;
        StatsSetUnitStat(player, kStatGold, static_cast<std::int32_t>(left), 0);
        return 1;
    }
    // The carried gold is used up here. With 300 carried, 1000 stashed and a price of 500, the
    // stash covers 200 and keeps 800.
    const std::int64_t left = s - (price - c);
    if (isPlayer && left > UnitsGetStat15Limit())
        return 0;
    StatsSetUnitStat(player, kStatGold, 0, 0);
    StatsSetUnitStat(player, kStatStashGold, static_cast<std::int32_t>(left), 0);
    return 1;
}

// The type is compared as well as the id, because units are looked up by both and the id alone
// does not say that the target is a monster.
Unit* NpcGetTalkTarget(SGAMEDATA* game, Unit* player, std::uint32_t npcId)
{
    Unit* target = SUnitGetOperateTarget(game, player);
    return target && target->unitType == UNIT_MONSTER && target->unitId == npcId ? target : nullptr;
}

int NpcPlayerHolds(Unit* player, Unit* item)
{
    if (!player || !player->inventory || !item)
        return 0;
    // The cursor item is asked for separately, so an item in the player's hand counts as held too.
    return InventoryGetCursorItem(player->inventory) == item || InventoryContainsItem(player->inventory, item);
}

// Finds a stack that can take more units of the item. The room reported is the free space of that
// stack, a full stack's size when none is found, and 1 for an item that does not stack by itself.
// A stack of 60 with a maximum of 80 reports 20.
Unit* NpcFindStackFor(Unit* player, Unit* item, std::int32_t* room)
{
    if (room)
        *room = 1;
    if (!player || !player->inventory || !ItemsData(item) || !ItemsIsStackable(item) || !ItemsIsAutoStack(item))
        return nullptr;
    // Worn stacks first (a quiver in the hand), then the rest.
    for (int pass = 0; pass < 2; ++pass)
        for (Unit* it = InventoryGetFirstItem(player->inventory); it; it = InventoryGetNextItem(it))
        {
            // The first test keeps worn items for pass 0 and leaves all others to pass 1.
            if ((it->mode == ITEM_MODE_WORN) != (pass == 0) || !ItemsIsStackable(it) ||
                !ItemsCanStackTogether(it, item))
                continue;
            const std::int32_t most = ItemsGetMaxStack(it), held = StatsGetUnitStat(it, kStatQuantity, 0);
            if (held < most)
            {
                if (room)
                    *room = most - held;
                return it;
            }
        }
    if (room)
        *room = ItemsGetMaxStack(item);
    return nullptr;
}

// Buys an item from the stock the mode names. Everything that can be refused cheaply is checked
// before a unit is made: talk target, stock, price and an empty cursor. After that there are two
// ways to finish: topping up a stack the player already holds, or placing new copies in the loop
// at the end.
int NpcBuyRequest(SGAMEDATA* game, Unit* player, std::uint32_t npcId, std::uint32_t itemId, std::uint32_t,
                  std::uint32_t mode, std::uint32_t, int multiBuy)
{
    Unit* npc = NpcGetTalkTarget(game, player, npcId);
    if (!npc)
    {
        NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
        return 1;
    }
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
    Inventory* stock = item ? sStoreOf(game, player, npc, item, mode) : nullptr;
    if (!stock)
    {
        NpcSendResult(player, NPC_RESULT_NOT_AVAILABLE, itemId, NPC_KIND_NONE);
        return 3;
    }
    const std::int32_t price = sPrice(game, player, item, npc, static_cast<std::int32_t>(mode));
    if (price < 0 || price == ITEMS_PRICE_NONE || sTotalGold(player) < price)
    {
        NpcSendResult(player, NPC_RESULT_NO_GOLD, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    // The purchase travels through the cursor, so an item already there would be in its way.
    if (InventoryGetCursorItem(player->inventory))
    {
        NpcSendResult(player, NPC_RESULT_NOT_AVAILABLE, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    // Multi-buy repeats a permanent item until the gold or the room runs out; scrolls into
    // tomes and automatic equipping come with the item operations.
    bool multi = multiBuy && NpcIsPermanentItem(game, npc, item);
    std::int32_t quantity = 0; // of a stackable copy; 0 keeps the store item's
    std::int32_t unitPrice = price;
    if (multi && ItemsIsStackable(item) && ItemsIsAutoStack(item))
    {
        const std::int32_t kept = StatsGetUnitStat(item, kStatQuantity, 0);
        // The price depends on the quantity, so the store's item is set to one unit for the
        // pricing call and put back right after. Nothing may return between the two writes, or the
        // store would keep a stack of one.
        StatsSetUnitStat(item, kStatQuantity, 1, 0);
        unitPrice = sPrice(game, player, item, npc, 0);
        StatsSetUnitStat(item, kStatQuantity, kept, 0);
        std::int32_t room = 1;
        Unit* target = NpcFindStackFor(player, item, &room);
        // Units that cost nothing fill the room they have.
        const std::int64_t affordable = unitPrice > 0 ? sTotalGold(player) / unitPrice : room;
        // Limited by gold and by room: 50 gold at 2 each affords 25, and a stack with 20 free then
        // takes 20 for 40 gold. As n never exceeds total gold divided by the unit price, the cost
        // stays within what the player has.
        const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(affordable, room));
        // An existing stack only has its quantity raised; no new unit is made, and the result
        // names that stack instead of a new item.
        if (target)
        {
            if (n < 1 || !NpcPayGold(player, unitPrice * n))
            {
                NpcSendResult(player, NPC_RESULT_NO_GOLD, NPC_NO_UNIT, NPC_KIND_NONE);
                return 3;
            }
            sTakeSoldOut(game, npc, item, player, mode);
            StatsSetUnitStat(target, kStatQuantity, StatsGetUnitStat(target, kStatQuantity, 0) + n, 0);
            ItemModeSendItemStat(game, player, target, kStatQuantity);
            NpcSendResult(player, NPC_RESULT_BOUGHT, target->unitId, NPC_KIND_STACKED);
            return 0;
        }
        // With too little gold for a single unit n is 0. Asking for one anyway leaves the refusal
        // to the payment in the loop.
        quantity = std::max(n, 1);
    }
    // Only belt items are bought again and again: the repeats fill the belt, never the grid.
    multi = multi && ItemsIsBeltable(item);
    // The first pass decides the outcome. If it fails, the client hears why and the result is 3;
    // if a later one fails, the buying simply ends with 0, because something was already bought.
    for (int pass = 0;; ++pass)
    {
        // Both amounts are noted before payment, since NpcPayGold may take from either and the
        // split could not be told from the price afterwards.
        const std::int32_t gold = StatsGetUnitStat(player, kStatGold, 0);
        const std::int32_t stash = StatsGetUnitStat(player, kStatStashGold, 0);
        Unit* copy = ItemsDuplicateItem(game, item, 1);
        if (!copy)
        {
            if (pass == 0)
                NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
            return pass == 0 ? 3 : 0;
        }
        if (quantity > 0)
            StatsSetUnitStat(copy, kStatQuantity, quantity, 0);
        if (!NpcPayGold(player, quantity > 0 ? unitPrice * quantity : price))
        {
            ItemsRemoveItem(game, copy);
            if (pass == 0)
                NpcSendResult(player, NPC_RESULT_NO_GOLD, NPC_NO_UNIT, NPC_KIND_NONE);
            return pass == 0 ? 3 : 0;
        }
        copy->mode = ITEM_MODE_CURSOR;
        if (!sPlaceBought(game, player, copy, pass == 0))
        {
            // The exact gold taken goes back; it was valid before the payment.
            StatsSetUnitStat(player, kStatGold, gold, 0);
            StatsSetUnitStat(player, kStatStashGold, stash, 0);
            ItemsRemoveItem(game, copy);
            if (pass == 0)
                NpcSendResult(player, NPC_RESULT_NO_ROOM, NPC_NO_UNIT, NPC_KIND_NONE);
            return pass == 0 ? 3 : 0;
        }
        // Overwritten by each further copy, so after a multi-buy only the last one can be
        // identified through NpcIdentifyItem.
        if (NpcVisitor* v = sVisitor(game, npc, player))
            v->lastBoughtItemId = copy->unitId;
        ItemsSetFlag(copy, ITEMFLAG_BOUGHT, 1);
        const std::uint32_t copyId = copy->unitId;
        // Only now, with the copy paid for and placed, does the original leave the store. A
        // refusal or refund above leaves it on sale.
        sTakeSoldOut(game, npc, item, player, mode);
        NpcSendResult(player, NPC_RESULT_BOUGHT, copyId, NPC_KIND_NEW_ITEM);
        // A stack bought with a chosen quantity is complete after one pass; only plain belt items
        // go round again.
        if (!multi || quantity > 0)
            return 0;
    }
}

// Sells an item the player holds. Where the item may be resold, a duplicate is placed in the NPC's
// stock first, then the original is destroyed, and the gold comes last. Each failure on the way
// takes the duplicate out of the stock again. An unknown item id returns 1 without a message.
int NpcSellItem(SGAMEDATA* game, Unit* player, std::uint32_t npcId, std::uint32_t itemId, std::uint32_t itemMode)
{
    MX_CHECK(game != nullptr);
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
    if (!item)
        return 1;
    Unit* npc = NpcGetTalkTarget(game, player, npcId);
    if (!npc)
    {
        NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
        return 1;
    }
    if (!NpcPlayerHolds(player, item))
    {
        NpcSendResult(player, NPC_RESULT_NOT_IN_INVENTORY, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    // The client's idea of where the item is must match the server's; only the low 16 bits of its
    // value are compared. The item also has to be on the cursor, stored or worn.
    if (item->mode != (itemMode & 0xFFFF) || !ItemsIsSellable(item) ||
        (item->mode != ITEM_MODE_CURSOR && item->mode != ITEM_MODE_STORED && item->mode != ITEM_MODE_WORN))
    {
        NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    std::int32_t price = sPrice(game, player, item, npc, 1);
    if (price < 0 || price == ITEMS_PRICE_NONE)
    {
        NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    NpcStoreEntry* entry = NpcStoreGetEntry(game, npc);
    NpcVisitor* visitor = sVisitor(game, npc, player);
    const std::uint32_t flags = ItemsGetFlags(item);
    // Decides only whether the item goes back on sale; the player is paid either way. Kept out
    // are, among others, personalized (0x1000000) and ethereal (0x400000) items, items with
    // something in their sockets, sales made while gambling, and goods the NPC has on sale
    // permanently.
    const bool resale = entry && entry->vendor && !NpcStoreItemIsCracked(item) && !(flags & 0x100) &&
                        !(flags & 0x1000000) && !(flags & 0x400000) && !ItemsCheckItemType(item, kItemTypeStaff) &&
                        !ItemsHasSocketedItems(item) && !(visitor && visitor->gambling) &&
                        !NpcIsPermanentItem(game, npc, item);
    Unit* copy = nullptr;
    if (resale)
    {
        copy = ItemsDuplicateItem(game, item, 0);
        if (!copy)
        {
            NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
            return 3;
        }
        copy->mode = ITEM_MODE_STORED;
        const std::int32_t page = ItemsGetStorePage(copy);
        const std::int32_t layout = UnitsGetInventoryRecordIndex(npc, 0, 0);
        bool placed = false;
        // Pages outside 0 to 254 mean no place in the store; the bound also keeps the page within
        // the 8 bits it is saved in.
        if (page >= 0 && page < 255)
        {
            placed = InventoryPlaceInFreeSpot(entry->stock, copy, layout, page) != 0;
            std::int32_t at = page;
            // Page 1 may spill over into page 2. The page that was used is kept in "at", so that
            // the item is marked with the place it really got.
            if (!placed && page == 1)
                placed = InventoryPlaceInFreeSpot(entry->stock, copy, layout, at = 2) != 0;
            if (placed)
                ItemsSetInvPage(copy, static_cast<std::uint8_t>(at));
        }
        // A full store does not stop the sale: the duplicate is dropped and the sale goes on
        // without resale.
        if (!placed)
        {
            ItemsRemoveItem(game, copy);
            copy = nullptr;
        }
        else
        {
            ItemsSetOwnerId(copy, npc->unitId);
            ItemsSetFlag(copy, NPC_ITEMFLAG_IDENTIFIED, 1);
            NpcRepairItem(game, copy, nullptr);
            copy->flagsEx |= ITEM_UNITFLAGEX_STORE;
            InventoryAddChangedItem(entry->stock, copy);
            // The NPC's next update shows the copy to every client trading at it.
            UnitsSetInventoryChanged(npc, 1);
            // The copy has been identified and repaired by now and may be priced differently. The
            // player gets the lower of the two prices.
            price = std::min(price, sPrice(game, player, copy, npc, 1));
        }
    }
    // The item leaves the player before a single coin is given. A worn item comes off its
    // body location (its effects with it) by way of the cursor, which a sale finds empty.
    const bool worn = item->mode == ITEM_MODE_WORN;
    int reason = 0;
    if (worn &&
        !ItemModeUnequipToCursor(game, player, static_cast<std::int32_t>(ItemsGetBodyLoc(item)), 1, &reason))
    {
        // The stock already holds the duplicate at this point. Left there, the item would be on
        // sale while the player still has the original.
        if (copy)
        {
            InventoryRemoveItem(entry->stock, copy);
            ItemsRemoveItem(game, copy);
        }
        NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
        return 1;
    }
    // The unequip's own message would go out after the item is gone: the seller's client
    // hears here that the worn item left its body location.
    if (worn)
        if (GameClient* client = UnitsGetTypeData(player)->client)
            SCmdSendItemActionOwned(client, player, item, ITEM_ACTION_UNEQUIPPED, ITEM_EXTRA_LEAVING);
    // A worn item is on the cursor since the unequip above, so it is destroyed the same way as one
    // that was there from the start.
    if (worn || item->mode == ITEM_MODE_CURSOR)
    {
        if (!ItemModeDestroyCursorItem(game, player, item))
        {
            if (copy)
            {
                InventoryRemoveItem(entry->stock, copy);
                ItemsRemoveItem(game, copy);
            }
            NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
            return 1;
        }
    }
    else
        ItemModeDestroyInventoryItem(game, player, item, 1);
    ItemsGiveGold(game, player, price);
    // Uses the id from the request, because the item itself has been destroyed.
    NpcSendResult(player, NPC_RESULT_SOLD, itemId, NPC_KIND_SOLD);
    if (copy)
        NpcStoreSendItems(game, npc, player, UnitsGetTypeData(player)->client);
    return 0;
}

// Restores an item without asking for gold, so callers settle payment first. With a player the new
// values are also sent to the client; without one, as for a store's copy, only the item changes.
// Items that cannot be repaired are left untouched.
void NpcRepairItem(SGAMEDATA* game, Unit* item, Unit* player)
{
    if (!item || !ItemsCanBeRepaired(item))
        return;
    if (ItemsIsThrowable(item) && ItemsGetMaxStack(item) > 0)
    {
        StatsSetUnitStat(item, kStatQuantity, ItemsGetMaxStack(item), 0);
        if (player)
            ItemModeSendItemStat(game, player, item, kStatQuantity);
    }
    // Charges refill with the item operations.
    const std::int32_t max = StatsGetUnitStat(item, kStatMaxDurability, 0);
    // A broken item is handed to ItemModeEnableItem and does not get its durability written here.
    if (ItemsGetFlags(item) & ITEMFLAG_BROKEN)
    {
        if (player)
            ItemModeEnableItem(game, player, item);
    }
    else if (max > 0)
    {
        StatsSetUnitStat(item, kStatDurability, max, 0);
        // The item's refresh carries no stats: the mended durability is told on its own.
        if (player)
            ItemModeSendItemStat(game, player, item, kStatDurability);
    }
    if (player && player->inventory)
        InventoryAddChangedItem(player->inventory, item);
}

// A negative "all" repairs everything and ignores the item id; otherwise only the named item is
// repaired. Either way the talk target must be of a class that repairs.
int NpcRepairItems(SGAMEDATA* game, Unit* player, std::uint32_t npcId, std::uint32_t itemId, std::uint32_t,
                   std::int32_t all)
{
    Unit* npc = NpcGetTalkTarget(game, player, npcId);
    if (!npc || !sIn(npc->classId, kRepairClasses))
    {
        NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
        return 1;
    }
    if (all < 0)
    {
        // The same function is run twice: without a callback it only yields the cost, and after
        // payment it is run with the callback that repairs. When the cost is 0 nothing is paid,
        // and the client still hears that the repair is done.
        const std::int32_t cost = ItemsGetTotalRepairCost(game, player, static_cast<std::int32_t>(npc->classId),
                                                          game->difficulty, sQuests(game, player), nullptr);
        if (cost > 0)
        {
            if (!NpcPayGold(player, cost))
            {
                NpcSendResult(player, NPC_RESULT_NO_GOLD, NPC_NO_UNIT, NPC_KIND_NONE);
                return 1;
            }
            ItemsGetTotalRepairCost(game, player, static_cast<std::int32_t>(npc->classId), game->difficulty,
                                    sQuests(game, player), sRepairCallback);
        }
        NpcSendResult(player, NPC_RESULT_REPAIRED, NPC_NO_UNIT, NPC_KIND_REPAIR);
        return 0;
    }
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
    if (!item || !NpcPlayerHolds(player, item))
    {
        NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    if (!ItemsCanBeRepaired(item) || !sNeedsWork(item))
    {
        NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
        return 1;
    }
    const std::int32_t price = sPrice(game, player, item, npc, 3);
    if (price >= 0 && price != ITEMS_PRICE_NONE && NpcPayGold(player, price))
    {
        NpcRepairItem(game, item, player);
        NpcSendResult(player, NPC_RESULT_REPAIRED, NPC_NO_UNIT, NPC_KIND_REPAIR);
        return 0;
    }
    // Too little gold buys part of the durability with all that is carried.
    const std::int64_t g = StatsGetUnitStat(player, kStatGold, 0);
    const std::int64_t dur = StatsGetUnitStat(item, kStatDurability, 0);
    const std::int64_t max = StatsGetUnitStat(item, kStatMaxDurability, 0);
    if (max > dur && price > 0 && price != ITEMS_PRICE_NONE)
    {
        // The price of one durability point, scaled by 1024 so that prices below one gold per
        // point are not lost to rounding. A price of 100 for 50 missing points gives 2048, or two
        // gold a point.
        const std::uint64_t per = (std::uint64_t(price) * 1024) / std::uint64_t(max - dur);
        // The zero test on "per" guards the division below. Comparing it with the scaled gold
        // demands money for more than one point, and broken items get no partial repair.
        if (g > 0 && per > 0 && per < std::uint64_t(g) * 1024 && !(ItemsGetFlags(item) & ITEMFLAG_BROKEN) &&
            NpcPayGold(player, static_cast<std::int32_t>(g)))
        {
            // With 2048 per point, 40 gold buys 40 * 1024 / 2048 = 20 points, so durability 10
            // becomes 30. The result is capped at the maximum because "per" was rounded down.
            const std::int64_t gained = static_cast<std::int64_t>(std::uint64_t(g) * 1024 / per);
            StatsSetUnitStat(item, kStatDurability, static_cast<std::int32_t>(std::min(dur + gained, max)), 0);
            InventoryAddChangedItem(player->inventory, item);
            NpcSendResult(player, NPC_RESULT_REPAIRED, NPC_NO_UNIT, NPC_KIND_REPAIR);
            return 0;
        }
    }
    NpcSendResult(player, NPC_RESULT_NO_GOLD, NPC_NO_UNIT, NPC_KIND_NONE);
    return 0;
}

void NpcIdentifyAll(SGAMEDATA* game, Unit* player, std::uint32_t npcId)
{
    Unit* npc = NpcGetTalkTarget(game, player, npcId);
    if (!npc)
    {
        NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
        return;
    }
    if (!sIn(npc->classId, kIdentifyClasses))
        return;
    // Picks the items that get identified: those worn, and those stored on page 0 or 3.
    auto eligible = [](Unit* item)
    {
        if (ItemsGetFlags(item) & NPC_ITEMFLAG_IDENTIFIED)
            return false;
        const std::uint8_t page = ItemsGetInvPage(item);
        return item->mode == ITEM_MODE_WORN || (item->mode == ITEM_MODE_STORED && (page == 0 || page == 3));
    };
    std::int32_t count = 0;
    for (Unit* item = InventoryGetFirstItem(player->inventory); item; item = InventoryGetNextItem(item))
        if (!(ItemsGetFlags(item) & NPC_ITEMFLAG_IDENTIFIED))
            ++count;
    if (count == 0)
    {
        NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
        return;
    }
    const QuestRecord* q = sQuests(game, player);
    // Either of the two flags of quest 4 makes the service free. Without a quest record it has to
    // be paid for.
    const bool free = q && (QuestRecordTestFlag(q, 4, 0) || QuestRecordTestFlag(q, 4, 1));
    if (!free && !NpcPayGold(player, kIdentifyPrice * count))
    {
        NpcSendResult(player, NPC_RESULT_NO_GOLD, NPC_NO_UNIT, NPC_KIND_NONE);
        return;
    }
    for (Unit* item = InventoryGetFirstItem(player->inventory); item; item = InventoryGetNextItem(item))
        if (eligible(item))
            ItemModeIdentifyItem(game, player, item);
    NpcSendResult(player, NPC_RESULT_IDENTIFIED, NPC_NO_UNIT, NPC_KIND_NONE);
}

// Identifies a single item without charge, but only if it is the last one this player bought from
// some NPC. The visitor lists of all stores are searched, so no NPC has to be named. Returns 1
// when identified, and 0 for an item that is not held, is already identified or matches no
// purchase.
int NpcIdentifyItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId)
{
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
    if (!item || !NpcPlayerHolds(player, item) || (ItemsGetFlags(item) & NPC_ITEMFLAG_IDENTIFIED))
        return 0;
    NpcStoreTable* table = game->npcStores;
    // The table pointer is part of the loop condition, so a game without stores ends at the final
    // return.
    for (std::int32_t i = 0; table && i < table->count; ++i)
        for (NpcVisitor* v = table->entries[i].visitors; v; v = v->next)
            if (v->playerId == player->unitId && v->lastBoughtItemId == itemId)
            {
                ItemModeIdentifyItem(game, player, item);
                return 1;
            }
    return 0;
}
