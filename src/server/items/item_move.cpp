/*
 * Moves items between the floor, the cursor, worn slots, the belt, the grid and other stacks at a
 * player's request, and decides whether a quest item or a carry-once unique may be taken at all.
 * Both pickups ask ItemModeCanTakeItem before they change the item, and both hand gold to
 * ItemModePickupGold, so gold never occupies a cell or the cursor. An item's place is recorded in
 * its inventory link, its mode, its page and its floor flags, which have to change together.
 * ItemOpsMark then notes on the player what happened to the item. Lookups and checks come before
 * the first change, so that most refusals leave the items where they were.
 */
#include "server/items/item_move.h"

#include <algorithm>

#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/items/equipment_rules.h"
#include "model/items/inventory_fit.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/paths/line_trace.h"
#include "model/items/item_sockets.h"
#include "model/players/player_data.h"
#include "model/stats/stat_ids.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_position.h"
#include "model/units/unit_static_position.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/items/belt.h"
#include "server/items/equip.h"
#include "server/items/floor_items.h"
#include "server/items/gold.h"
#include "server/items/item_create.h"
#include "server/items/item_effects.h"
#include "server/item_messages.h"
#include "server/items/item_ops_common.h"
#include "server/items/item_placement.h"
#include "server/items/sockets.h"
#include "server/player_queries.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "util/excel_index.h"
#include "util/log_thread.h"

namespace
{
// Page 0 is the main grid. The trade-in and offer pages are closed to swapping, the offer page
// also to stacking onto its items, and items on the trade-in page do not count as conflicts.
constexpr std::uint8_t kPageTradeIn = 1, kPageOffer = 2, kPageBox = 3;
constexpr std::uint16_t kNoParty = 65535;
constexpr std::uint16_t kSoundPickup = 1, kSoundCannotTake = 19, kSoundNoRoom = 23;
constexpr std::uint32_t kUnitFlagJustDropped = 0x1000;

// The reason is optional, so callers may pass null. A 0 does not mean success: the handlers start
// with it and several refusals leave it there.
void sReason(int* out, int value)
{
    if (out)
        *out = value;
}

// Codes are compared in packed form and written padded with a space to four characters; without
// the padding the text would not be a whole code.
bool sIsBox(const Unit* item) { return ItemsGetCode(item) == ExcelMakeCode("box "); }

std::int32_t sStat(Unit* unit, std::int32_t stat) { return StatsGetUnitStat(unit, stat, 0); }

// The item leaves the game for good: its room, its holder and the unit table.
void sRemoveFromGame(SGAMEDATA* game, Unit* item)
{
    // An item held by a unit has no room and skips this block. The room is fetched up front
    // because the reference must be added to it before the item is taken out.
    if (DungeonRoom* room = UnitsGetRoom(item))
    {
        DungeonAddRoomUnitRef(room, UNIT_ITEM, item->unitId);
        UnitsClearCollision(item);
        UnitsRemoveFromRoom(item);
    }
    InventoryUnlinkItem(item);
    SUnitRemoveUnit(game, item);
}

// Sends the value the item has at this moment, so the stat must be set before the call. A player
// without a client gets nothing.
void sSendStat(SGAMEDATA* game, Unit* player, Unit* item, std::int32_t stat)
{
    if (GameClient* client = SUnitGetPlayerClient(game, player))
        SCmdSendUpdateItemStat(client, item, 0, stat, static_cast<std::uint32_t>(sStat(item, stat)), 0);
}

// Lays the item on a free floor spot near the player; false, and the item untouched, when
// there is none.
bool sDropNear(SGAMEDATA* game, Unit* player, Unit* item)
{
    DungeonRoom* room = UnitsGetRoom(player);
    if (!room)
        return false;
    const CollisnPoint at{UnitsGetX(player), UnitsGetY(player)};
    CollisnPoint spot{};
    DungeonRoom* spotRoom = ItemsFindFloorPosition(room, &at, &spot, 1, 0);
    if (!spotRoom)
        return false;
    // The item is unlinked only once a spot is known. Unlinking before the search would leave it
    // in no inventory and on no floor when the search fails.
    InventoryUnlinkItem(item);
    ItemsPlaceItemOnFloor(game, player, item, spotRoom, spot.x, spot.y);
    return true;
}

std::uint32_t sCode(const char* code) { return ExcelMakeCode(code); }

// True only for a unique item whose table row carries the carry-once flag; a unique without a row
// counts as unrestricted.
bool sCarryOnce(const Unit* item)
{
    if (ItemsGetQuality(item) != ITEM_QUALITY_UNIQUE)
        return false;
    const UniqueItemsRecord* row =
        DataTblsGetUniqueItemsRecord(static_cast<std::int32_t>(ItemsGetQualityIndex(item)));
    return row && (row->dwFlags & UNIQUE_ITEMS_FLAG_CARRY1);
}

// Quest items that stand for one another: holding one forbids taking the other.
bool sEquivalentQuestCodes(std::uint32_t a, std::uint32_t b)
{
    if (a == b)
        return true;
    // The relation works in both directions but does not chain: "hst " pairs with "msf " and with
    // "vip ", yet "msf " and "vip " do not exclude each other. Every excluded pair therefore needs
    // its own entry.
    static const char* const kPairs[][2] = {{"bks ", "bkd "}, {"d33 ", "g33 "}, {"g34 ", "j34 "}, {"hst ", "msf "},
                                            {"hst ", "vip "}, {"qf2 ", "qf1 "}, {"qf2 ", "qey "}, {"qf2 ", "qbr "},
                                            {"qf2 ", "qhr "}, {"qf1 ", "qhr "}};
    for (const auto& pair : kPairs)
        if ((a == sCode(pair[0]) && b == sCode(pair[1])) || (a == sCode(pair[1]) && b == sCode(pair[0])))
            return true;
    return false;
}

// Without a quest record every flag reads 0. Rules that need a flag set then refuse the item,
// while rules that forbid a set flag let it through.
int sQuestFlag(const QuestRecord* quests, unsigned quest, unsigned flag)
{
    return quests ? QuestRecordTestFlag(quests, quest, flag) : 0;
}

// The quest progress rules of one quest item; true when the player may take it.
bool sQuestAllows(SGAMEDATA* game, Unit* player, Unit* item, std::int32_t column)
{
    const PlayerData* data = static_cast<const PlayerData*>(player->typeData);
    // Quest records are kept per difficulty; a difficulty outside the array gives null instead of
    // reading past its end.
    const QuestRecord* q =
        data && game->difficulty < PLAYER_DIFFICULTIES ? data->quests[game->difficulty] : nullptr;
    const std::uint32_t code = ItemsGetCode(item);
    // Needs flag 8 of quest 37 set and flag 7 still clear, so the item can be taken only between
    // those two points.
    if (code == sCode("tr2 ") && (!sQuestFlag(q, 37, 8) || sQuestFlag(q, 37, 7)))
        return false;
    if (code == sCode("g33 ") && (sQuestFlag(q, 19, 7) || sQuestFlag(q, 19, 8)))
        return false;
    if (code == sCode("j34 ") && sQuestFlag(q, 20, 0))
        return false;
    if (code == sCode("ass ") && !sQuestFlag(q, 9, 5))
        return false;
    if (code == sCode("xyz ") && !sQuestFlag(q, 20, 5))
        return false;
    // Applies to the whole quest column except the one code named; that code stays available after
    // flag 0 is set. The next rule has the same shape.
    if (column == 5 && code != sCode("leg ") && sQuestFlag(q, 4, 0))
        return false;
    if (column == 10 && code != sCode("box ") && sQuestFlag(q, 10, 0))
        return false;
    // Each pair is an item's quest column and the quest whose flag 0 closes it. The two numbers
    // differ, as in column 25 with quest 27, so one cannot stand in for the other.
    static const std::int32_t kColumnQuest[][2] = {{4, 3}, {17, 18}, {18, 19}, {25, 27}};
    for (const auto& rule : kColumnQuest)
        if (column == rule[0] && sQuestFlag(q, static_cast<unsigned>(rule[1]), 0))
            return false;
    return true;
}
} // namespace

void ItemModePickupGold(SGAMEDATA* game, Unit* player, Unit* gold)
{
    if (!game || !player || !gold)
        return;
    // The sums are done in 64 bits so they cannot overflow. With a limit of 10000, 9500 carried
    // and a pile of 800, room is 500, taken 500 and excess 300. A player already above the limit
    // has room 0 and takes nothing.
    const std::int64_t limit = UnitsGetStat12Times10000(player);
    const std::int64_t carried = sStat(player, kStatGold);
    const std::int64_t amount = std::max<std::int64_t>(0, sStat(gold, kStatGold));
    const std::int64_t room = std::max<std::int64_t>(0, limit - carried);
    std::int64_t taken = std::min(amount, room);
    std::int64_t excess = amount - taken;
    Unit* owner = SUnitGetInteractUnit(game, gold);
    // Gold tied to no player is shared when the taker is in a party. The whole amount goes to
    // PartyShareGold, which ignores the split worked out above, and its result becomes the excess.
    // Gold tied to a player goes to the taker alone.
    if ((!owner || owner->unitType != UNIT_PLAYER) && SUnitGetPartyId(player) != kNoParty)
    {
        excess =
            PartyShareGold(game, player, static_cast<std::int32_t>(std::min<std::int64_t>(amount, INT32_MAX)));
        taken = 0;
    }
    else
        StatsSetUnitStat(player, kStatGold, static_cast<std::int32_t>(std::max<std::int64_t>(0, carried + taken)),
                         0);
    // The pile goes away however little was taken; what is left over is dropped at the player
    // afterwards.
    sRemoveFromGame(game, gold);
    if (excess > 0)
        ItemsDropGoldAtUnit(game, player, excess);
}

// Needs an empty cursor and a player who is not busy. The reason becomes 1 only when the item is
// no longer on the floor; a forbidden item is answered with a sound and leaves it 0.
void ItemModePickupToCursor(SGAMEDATA* game, Unit* player, std::uint32_t itemId, int* outReason)
{
    sReason(outReason, 0);
    if (!game || !player || !player->inventory || ItemOpsCursorItem(player) || PlayerIsBusy(player))
        return;
    ItemModeClearRequestFlags(player);
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
    if (!item || !ItemsData(item))
        return;
    if (item->mode != ITEM_MODE_FLOOR || !UnitsGetRoom(item))
    {
        sReason(outReason, 1);
        return;
    }
    if (!ItemModeCanTakeItem(game, player, item))
    {
        ItemModeRefusePickup(game, player, item, kSoundCannotTake);
        return;
    }
    DungeonRoom* room = UnitsGetRoom(item);
    // The reference is added while the item is still in the room, because gold and ordinary items
    // alike leave it below.
    DungeonAddRoomUnitRef(room, UNIT_ITEM, item->unitId);
    ItemOpsQueueSound(game, player, kSoundPickup);
    if (ItemsCheckItemType(item, ITEM_TYPE_GOLD))
    {
        ItemModePickupGold(game, player, item);
        return;
    }
    UnitsClearCollision(item);
    UnitsRemoveFromRoom(item);
    InventorySetCursorItem(player->inventory, item);
    // Room, cursor slot, flags, mode and page now all describe a cursor item.
    // ItemModeDropCursorItem and ItemModeSwapGridItem test the mode as well as the slot, so an
    // item with the old mode could not be put down again.
    item->flags &= ~(ITEM_UNITFLAG_ON_FLOOR | ITEM_UNITFLAG_FLOOR_MARK);
    item->mode = ITEM_MODE_CURSOR;
    ItemsSetInvPage(item, ITEM_NO_PAGE);
    ItemOpsMark(player, item, ITEMPEND_DROP_SELF);
}

int ItemModeDropCursorItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId)
{
    if (!game || !player || !player->inventory)
        return 0;
    ItemModeClearRequestFlags(player);
    Unit* item = ItemOpsCursorItem(player);
    // The id must match what the cursor really holds, so a request naming an earlier cursor item
    // does nothing.
    if (!item || item->unitId != itemId || item->mode != ITEM_MODE_CURSOR)
        return 0;
    // The drop comes before any flag is changed, so a player without a free spot nearby keeps the
    // item on the cursor as it was.
    if (!sDropNear(game, player, item))
        return 0;
    if (ItemsHasSocketedItems(item))
        ItemsSetFlag(item, ITEMFLAG_CHANGED, 1);
    ItemsSetFlag(item, ITEMFLAG_REQS_UNMET, 0);
    if (!sIsBox(item))
        return 1;
    // The box's own page empties into the main grid, and what does not fit onto the floor;
    // an item that finds neither stays on the box page rather than being lost.
    const std::int32_t layout = UnitsGetInventoryRecordIndex(player, 0, game->expansion != 0);
    Unit* next = nullptr;
    for (Unit* held = InventoryGetFirstItem(player->inventory); held; held = next)
    {
        // The next item is read first, because placing or dropping this one takes it out of the
        // list being walked.
        next = InventoryGetNextItem(held);
        if (held->mode != ITEM_MODE_STORED || ItemsGetInvPage(held) != kPageBox)
            continue;
        // Without a layout for the main grid the item goes straight to the floor attempt.
        if (layout >= 0 && InventoryPlaceInFreeSpot(player->inventory, held, layout, 0) == 1)
        {
            ItemsSetInvPage(held, 0);
            ItemOpsMark(player, held, ITEMPEND_PLACED);
        }
        else if (sDropNear(game, player, held))
            ItemsSetInvPage(held, ITEM_NO_PAGE);
        else
            LogMessage("Items: item %u stays in the box page: no room and no floor", held->unitId);
    }
    return 1;
}

int ItemModeSwapGridItem(SGAMEDATA* game, Unit* player, std::uint32_t cursorId, std::uint32_t gridId,
                         std::int32_t x, std::int32_t y, int* outReason)
{
    sReason(outReason, 0);
    if (!game || !player || !player->inventory)
        return 0;
    ItemModeClearRequestFlags(player);
    Inventory* inv = player->inventory;
    Unit* cursor = ItemOpsCursorItem(player);
    Unit* grid = ItemOpsHeldItem(game, player, gridId);
    if (!cursor || cursor->unitId != cursorId || cursor->mode != ITEM_MODE_CURSOR || !grid || grid == cursor)
        return 0;
    const std::uint8_t page = ItemsGetInvPage(grid);
    // Only this refusal and a cursor item that does not fit set the reason to 1; the other
    // refusals return 0 with the reason still 0.
    if (page == kPageOffer || page == kPageTradeIn)
    {
        sReason(outReason, 1);
        return 0;
    }
    // The box may not be put into its own page, and only an item stored in a grid can be swapped,
    // not a worn or belted one.
    if ((page == kPageBox && sIsBox(cursor)) || grid->mode != ITEM_MODE_STORED)
        return 0;
    const std::int32_t layout = UnitsGetInventoryRecordIndex(player, page, game->expansion != 0);
    if (layout < 0)
        return 0;
    // The grid item leaves its cells first so the cursor item can take them; should the
    // cursor item still not fit, the grid item goes back where it was.
    const auto sx = static_cast<std::int32_t>(UnitsGetStaticX(grid));
    const auto sy = static_cast<std::int32_t>(UnitsGetStaticY(grid));
    // Remembered now because the item changes place below, and both the way back and the final
    // refresh need to know whether its effects were removed.
    const bool charm = ItemsIsUsableType13(grid, player);
    if (charm)
        ItemModeRemoveItemEffects(game, grid, player, 0, 1);
    InventoryUnlinkItem(grid);
    // Only the grid item's cells have been freed, so the cursor item fits if it needs no cell of a
    // third item. The position comes from the request and need not be the grid item's own.
    if (InventoryPlaceItemAt(inv, cursor, x, y, layout, 0, page) != 1)
    {
        InventoryPlaceItemAt(inv, grid, sx, sy, layout, 0, page);
        if (charm)
            ItemModeApplyItemEffects(game, grid, player, 0);
        sReason(outReason, 1);
        return 0;
    }
    cursor->mode = ITEM_MODE_STORED;
    ItemsSetInvPage(cursor, page);
    ItemsSetInvPage2(cursor, 0);
    cursor->flags &= ~ITEM_UNITFLAG_FLOOR_MARK;
    if (ItemsIsUsableType13(cursor, player))
        ItemModeApplyItemEffects(game, cursor, player, 0);
    ItemOpsMark(player, cursor, ITEMPEND_QUIET);
    // The cursor slot is given over only after the former cursor item is settled in the grid.
    InventorySetCursorItem(inv, grid);
    grid->mode = ITEM_MODE_CURSOR;
    ItemsSetInvPage(grid, ITEM_NO_PAGE);
    // The second page field keeps the page the item came from while its main page says it lies on
    // none.
    ItemsSetInvPage2(grid, page);
    grid->flags &= ~ITEM_UNITFLAG_FLOOR_MARK;
    ItemOpsMark(player, grid, ITEMPEND_QUIET);
    if (charm)
        ItemModeRefreshItems(game, player, 1);
    return 1;
}

int ItemModeStackItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId, std::uint32_t targetId, int* outReason)
{
    sReason(outReason, 0);
    if (!game || !player || !player->inventory)
        return 0;
    ItemModeClearRequestFlags(player);
    Unit* item = ItemOpsHeldItem(game, player, itemId);
    Unit* target = ItemOpsHeldItem(game, player, targetId);
    if (itemId == targetId || !item || !target || ItemsGetInvPage(target) == kPageOffer)
    {
        sReason(outReason, 1);
        return 0;
    }
    if (!ItemsCanStackTogether(item, target))
        return 0;
    const std::int32_t have = sStat(target, kStatQuantity);
    const std::int32_t add = sStat(item, kStatQuantity);
    const std::int32_t most = ItemsGetMaxStack(target);
    // A target at or above its maximum (a bonus to it can end) takes nothing: filling it
    // "to the maximum" would shift its surplus onto the held item, past that item's own.
    if (have >= most || have < 0 || add < 0)
        return 0;
    // A full merge when the sum fits: 20 and 25 with a maximum of 50 give 45 and the held item is
    // destroyed. With 30 and 25 the sum is 55, so the target becomes 50 and the held item keeps 5.
    if (have + add <= most)
    {
        // The merged stack takes the lower durability of the two, so stacking cannot repair a worn
        // item. A partial merge leaves both durabilities alone, as both items live on.
        if (ItemsHasDurability(item) && sStat(item, kStatDurability) < sStat(target, kStatDurability))
        {
            StatsSetUnitStat(target, kStatDurability, sStat(item, kStatDurability), 0);
            sSendStat(game, player, target, kStatDurability);
        }
        StatsSetUnitStat(target, kStatQuantity, have + add, 0);
        sSendStat(game, player, target, kStatQuantity);
        // The two destroy calls differ by where the item is held, so the cursor is checked first.
        if (ItemOpsCursorItem(player) == item)
            ItemModeDestroyCursorItem(game, player, item);
        else
            ItemModeDestroyInventoryItem(game, player, item, 1);
    }
    else
    {
        StatsSetUnitStat(target, kStatQuantity, most, 0);
        sSendStat(game, player, target, kStatQuantity);
        StatsSetUnitStat(item, kStatQuantity, have + add - most, 0);
        sSendStat(game, player, item, kStatQuantity);
        ItemsSetFlag(target, ITEMFLAG_STACKED_SWAP, 1);
    }
    ItemOpsMark(player, target, ITEMPEND_CURSOR_DROP);
    return 1;
}

int ItemModePickupItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId, int* outReason)
{
    sReason(outReason, 0);
    if (!game || !player || !player->inventory || ItemOpsCursorItem(player) || PlayerIsBusy(player))
        return 0;
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
    if (!item || !ItemsData(item))
        return 0;
    DungeonRoom* room = UnitsGetRoom(item);
    if (item->mode != ITEM_MODE_FLOOR || !room)
    {
        sReason(outReason, 1);
        return 0;
    }
    ItemModeClearRequestFlags(player);
    if (!ItemModeCanTakeItem(game, player, item))
    {
        ItemModeRefusePickup(game, player, item, kSoundCannotTake);
        return 0;
    }
    ItemOpsQueueSound(game, player, kSoundPickup);
    if (ItemsGetQuestHooks().acquired)
        ItemsGetQuestHooks().acquired(game, player, item);
    if (ItemsCheckItemType(item, ITEM_TYPE_GOLD))
    {
        ItemModePickupGold(game, player, item);
        return 1;
    }
    // Stackable items of an autostack type fill stacks first: ammunition the worn stacks
    // before those of the main grid.
    const std::int32_t quiver = ItemsGetQuiverType(item);
    bool worn = quiver != 0;
    // The last stack found is passed back in to get the next one, and null starts a search over.
    // When the worn stacks run out, stack is null and the same loop begins again on the main grid.
    for (Unit* stack = nullptr; ItemsIsAutoStack(item) && sStat(item, kStatQuantity) > 0;)
    {
        stack = worn ? InventoryFindStackableEquipped(player->inventory, item, stack)
                     : InventoryFindStackableItem(player->inventory, item, stack);
        if (!stack && worn)
        {
            worn = false;
            continue;
        }
        if (!stack)
            break;
        const std::int32_t have = sStat(stack, kStatQuantity), add = sStat(item, kStatQuantity);
        const std::int32_t most = ItemsGetMaxStack(stack);
        if (have >= most)
            continue;
        // With 100 in a stack of at most 120 and 60 picked up, 20 move and 40 go on to the next
        // stack. What no stack takes is placed like any other item below.
        const std::int32_t moved = std::min(add, most - have);
        StatsSetUnitStat(stack, kStatQuantity, have + moved, 0);
        sSendStat(game, player, stack, kStatQuantity);
        ItemOpsMark(player, stack, ITEMPEND_CURSOR_DROP);
        if (moved == add)
        {
            if (ItemsHasDurability(item) && sStat(item, kStatDurability) < sStat(stack, kStatDurability))
            {
                StatsSetUnitStat(stack, kStatDurability, sStat(item, kStatDurability), 0);
                sSendStat(game, player, stack, kStatDurability);
            }
            // The item no longer exists here although the result is 0, so a caller must not take 0
            // to mean that it still lies on the floor.
            sRemoveFromGame(game, item);
            return 0;
        }
        StatsSetUnitStat(item, kStatQuantity, add - moved, 0);
    }
    // Places are tried in a fixed order: a free body location, the belt, then the main grid. The
    // first that accepts the item ends the pickup.
    std::int32_t location = 0;
    if (ItemModeFindFreeBodyLoc(player, item, &location, 0))
    {
        if (InventoryCanEquipAt(player, location, item, 0) != EQUIP_FREE)
        {
            sReason(outReason, 1);
            return 0;
        }
        // Wearing it takes it from its room; the room keeps a reference for its viewers.
        DungeonAddRoomUnitRef(room, UNIT_ITEM, item->unitId);
        return ItemModeAutoEquip(game, player, item, 0);
    }
    // The placing call stands last because it changes the inventory; the two tests before it keep
    // unsuitable items from reaching it.
    if (ItemsIsBeltable(item) && ItemsCanAutoBelt(player->inventory, item) &&
        InventoryAutoPlaceInBelt(player->inventory, item) == 1)
    {
        DungeonAddRoomUnitRef(room, UNIT_ITEM, item->unitId);
        ItemModeSettleInBelt(game, player, item, ITEMPEND_UPDATE);
        return 1;
    }
    const std::int32_t layout = UnitsGetInventoryRecordIndex(player, 0, game->expansion != 0);
    if (layout >= 0 && InventoryPlaceInFreeSpot(player->inventory, item, layout, 0) == 1)
    {
        // Placing took the item from its room; the room keeps a reference for its viewers.
        DungeonAddRoomUnitRef(room, UNIT_ITEM, item->unitId);
        item->flags &= ~(ITEM_UNITFLAG_ON_FLOOR | ITEM_UNITFLAG_FLOOR_MARK);
        item->mode = ITEM_MODE_STORED;
        ItemsSetInvPage(item, 0);
        ItemOpsMark(player, item, ITEMPEND_AUTO_PLACED);
        return 1;
    }
    ItemModeRefusePickup(game, player, item, kSoundNoRoom);
    return 0;
}

// The chain is the first item of an inventory's list. Two rules are checked: a carry-once unique
// conflicts with another of the same unique index, and a quest item with one of the same quest
// column whose code is equal or paired. Items under neither rule return 0 at once.
int ItemModeHasConflictingItem(Unit* item, Unit* chain)
{
    const ItemsRecord* base = ItemsGetBaseRecord(item);
    if (!base)
        return 0;
    const bool once = sCarryOnce(item);
    if (!once && base->nQuest == 0)
        return 0;
    const std::uint32_t code = ItemsGetCode(item);
    for (Unit* other = chain; other && other != item; other = InventoryGetNextItem(other))
    {
        const ItemsRecord* otherBase = ItemsGetBaseRecord(other);
        if (!otherBase || ItemsGetInvPage(other) == kPageTradeIn)
            continue;
        if (once && ItemsGetQuality(other) == ITEM_QUALITY_UNIQUE &&
            ItemsGetQualityIndex(other) == ItemsGetQualityIndex(item))
            return 1;
        if (base->nQuest != 0 && otherBase->nQuest == base->nQuest &&
            sEquivalentQuestCodes(code, ItemsGetCode(other)))
            return 1;
    }
    return 0;
}

int ItemModeCanTakeItem(SGAMEDATA* game, Unit* player, Unit* item)
{
    if (!game || !player || !player->inventory || !ItemsGetBaseRecord(item))
        return 0;
    if (sCarryOnce(item) && ItemModeHasConflictingItem(item, InventoryGetFirstItem(player->inventory)))
        return 0;
    const std::int32_t column = ItemsGetBaseRecord(item)->nQuest;
    // Column 0 means no quest item, and the answer is final here. Quest progress, equivalent codes
    // and corpses are looked at only for quest items.
    if (column == 0)
        return 1;
    if (player->unitType != UNIT_PLAYER || !sQuestAllows(game, player, item, column))
        return 0;
    if (ItemModeHasConflictingItem(item, InventoryGetFirstItem(player->inventory)))
        return 0;
    // Items left on the player's corpses still count as the player's.
    for (InventoryUnitNode* node = InventoryGetFirstUnitNode(player->inventory); node;
         node = InventoryUnitNodeNext(node))
    {
        Unit* corpse = SUnitFindUnit(game, UNIT_PLAYER, InventoryUnitNodeGetId(node));
        if (corpse && corpse != player && corpse->inventory &&
            ItemModeHasConflictingItem(item, InventoryGetFirstItem(corpse->inventory)))
            return 0;
    }
    return 1;
}

// Leaves the item on the floor and sets its page, flag and mode to match. It unlinks nothing, so
// it must be called before the item has been placed anywhere.
void ItemModeRefusePickup(SGAMEDATA* game, Unit* player, Unit* item, std::uint16_t sound)
{
    if (!item)
        return;
    if (DungeonRoom* room = UnitsGetRoom(item))
        DungeonAddRoomUnitRef(room, UNIT_ITEM, item->unitId);
    ItemsSetInvPage(item, ITEM_NO_PAGE);
    item->flags |= kUnitFlagJustDropped;
    item->mode = ITEM_MODE_FLOOR;
    ItemOpsQueueSound(game, player, sound);
}

void ItemModeStripInventory(SGAMEDATA* game, Unit* unit)
{
    if (!game || !unit || !unit->inventory)
        return;
    Inventory* inv = unit->inventory;
    Unit* next = nullptr;
    // Only worn items and charms in a grid page give effects that must be undone one by one. All
    // other items are skipped here and go with the bulk removal after the loop.
    for (Unit* item = InventoryGetFirstItem(inv); item; item = next)
    {
        next = InventoryGetNextItem(item);
        // The node kind is read while the item is still linked, since it describes the item's
        // place in this inventory.
        const bool charm = InventoryGetItemNodeKind(item) == INVNODE_PAGE && ItemsIsUsableType13(item, unit);
        if (item->mode != ITEM_MODE_WORN && !charm)
            continue;
        InventoryOnWeaponRemoved(inv, item);
        InventoryUnlinkItem(item);
        ItemModeRemoveItemEffects(game, item, unit, 0, 1);
        ItemModeRefreshItems(game, unit, 0);
    }
    InventoryRemoveAllItems(inv);
}

int ItemModeCopySocketedItems(SGAMEDATA* game, Unit* player, Unit* source, Unit* target, int flag)
{
    (void)player;
    (void)flag;
    // A source without an inventory has nothing to copy and counts as success, whatever the target
    // is. A null source, or a target that cannot hold items, gives 0.
    if (!game || !source || !target || !source->inventory || !ItemsHasInventory(target))
        return source && !source->inventory ? 1 : 0;
    for (Unit* gem = InventoryGetFirstItem(source->inventory); gem; gem = InventoryGetNextItem(gem))
    {
        Unit* copy = ItemsDuplicateItem(game, gem, 0);
        if (!copy)
            return 0;
        // In the order of the source's sockets, each as a real insert leaves it.
        if (ItemModeInsertNewFiller(game, copy, target) != 1)
        {
            // The copy that could not be inserted belongs to nobody and is removed. Fillers
            // inserted before it stay, so after a 0 the target may be partly filled; the source
            // keeps all of its own.
            ItemsRemoveItem(game, copy);
            return 0;
        }
    }
    return 1;
}
