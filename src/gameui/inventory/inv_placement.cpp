/*
 * Turns clicks on the inventory grids, body locations and weapon tabs into item commands for the
 * server. A click handler looks at the held item and at what lies under the click, lets the
 * inventory model judge the move, then sends a command and marks the items it concerns as pending,
 * so that further clicks on them are refused. Grid clicks with an item in hand rely on the landing
 * cell that InvUpdateGridHover stored, so the hover must be updated before the click is handled.
 * Panel mode, hover, click time and store hooks sit in one shared state that all handlers read.
 * The click handlers return 1 when the click is used up, even if nothing was sent, and 0 when it
 * is not.
 */
#include "gameui/inventory/inv_placement.h"

#include "gameui/inventory/stash_cube.h"

#include "client/core/senders.h"
#include "client/game/cursor.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/units/client_effects.h"
#include "client/units/client_items.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"
#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_parts.h"
#include "model/items/equipment_rules.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_static_position.h"
#include "platform/clock.h"
#include "platform/win32/win32_user.h"
#include "proto/client_commands.h"
#include "proto/command_fields.h"
#include "tables/items/items.h"
#include "util/excel_index.h"

namespace
{
// Set on an item's client unit once a request about it has gone out, and tested by InvItemPending
// before the next one. The same state on the player's unit blocks every item at once.
constexpr std::int32_t kPendingState = 54;
constexpr std::int32_t kVoiceCannot = 19, kVoiceNotYet = 20;
constexpr int kSoundBelt = 235, kSoundSwitch = 1;
// Bit n stands for mode n, so this value names modes 0, 1, 2, 11, 12, 14 and 19.
constexpr std::uint32_t kPickUpModes = 0x85807; // modes where a click lifts an item
// Names modes 3 to 10, 13 and 16 to 18. It shares no bit with kPickUpModes, and mode 15 is in
// neither mask.
constexpr std::uint32_t kStoreModes = 0x727F8;  // modes where a click goes to the store
constexpr std::uint32_t kNoTarget = 0xFFFFFFFFu;
// Height in pixels of the strip above each hand's box that counts as its weapon tab.
constexpr std::int32_t kTabHeight = 24;

// The single instance behind the accessors below.
struct State
{
    std::uint32_t mode = INV_MODE_PLAIN;
    std::int32_t storeTab = 0;
    InvHoverState hover;
    // Tick of the last accepted click; 0 means none has been counted yet.
    std::uint32_t lastClick = 0;
    // Raised when a lift from a grid, an equip or an unequip is sent. Swaps, stacking and putting
    // down in a grid leave it as it was.
    bool itemMoved = false;
    InvStoreHooks store{};
} s;

// Modes of 32 and above are answered with false before the shift, because shifting a 32-bit value
// that far is undefined.
bool sInMask(std::uint32_t mask, std::uint32_t mode) { return mode < 32 && ((mask >> mode) & 1); }

std::uint32_t sCode(const char* text) { return ExcelMakeCode(text); }
bool sIsCube(Unit* item) { return item && ItemsGetCode(item) == sCode("box"); }

// The sound hook of the UI parts takes precedence; the game's own player is the fallback when none
// is set.
void sSound(int id)
{
    if (GameUiGetParts().playSound)
        GameUiGetParts().playSound(id);
    else
        PlayGameSound(id, nullptr, 0, 0, 0);
}
// Stays silent for a null item, an item without a base record, or a sound number of 0 in that
// record.
void sItemSound(Unit* item, bool use)
{
    const ItemsRecord* row = item ? ItemsGetBaseRecord(item) : nullptr;
    if (row && (use ? row->wUseSound : row->wDropSound))
        PlayGameSound(use ? row->wUseSound : row->wDropSound, nullptr, 0, 0, 0);
}
void sSay(std::int32_t voice) { PlayUnitVoiceEvent(GetPlayerUnit(), voice); }

std::uint32_t sId(Unit* item) { return item ? item->unitId : kNoTarget; }

std::int32_t sLayoutKind(std::int32_t page) { return InvLayoutKind(page); }

// The held item fits with requirements ignored and its type's class could use it one day.
bool sCouldUseLater(Unit* player, std::int32_t location, Unit* held)
{
    if (!player || !held || InventoryCanEquipAt(player, location, held, 1) == EQUIP_NO)
        return false;
    const std::int32_t itemClass = ItemsGetTypeClass(held);
    // A type class of 7 passes for whatever class the player has; any other value must equal the
    // player's class id.
    return itemClass == 7 || itemClass == static_cast<std::int32_t>(player->classId);
}

// An item that would fit but for its requirements gets the "not yet" voice, any other the "cannot"
// voice. An empty hand says nothing.
void sRefuseEquip(Unit* player, std::int32_t location, Unit* held)
{
    if (held)
        sSay(sCouldUseLater(player, location, held) ? kVoiceNotYet : kVoiceCannot);
}
// When set, this is used ahead of the store hooks' openItemText.
void (*sItemText)(Unit* item) = nullptr;
} // namespace

std::uint32_t InvGetPanelMode() { return s.mode; }
void InvSetPanelMode(std::uint32_t mode) { s.mode = mode; }
std::int32_t InvGetStoreTab() { return s.storeTab; }
void InvSetStoreTab(std::int32_t tab) { s.storeTab = tab; }

const InvHoverState& InvGetHover() { return s.hover; }
InvHoverState& InvHoverMutable() { return s.hover; }
void InvClearHover() { s.hover = InvHoverState{}; }
// Both pointers are compared, since last alone also ties the cached hover rectangle to an item.
// Call it before an item goes away, or the hover would keep a dangling pointer.
void InvClearHoverIfItem(Unit* item)
{
    if (item && (s.hover.item == item || s.hover.last == item))
        InvClearHover();
}
bool InvItemMovedFlag() { return s.itemMoved; }
void InvSetItemMovedFlag(bool on) { s.itemMoved = on; }
// The hooks are copied by value, and each pointer may be null: the callers here test it before
// use.
void InvSetStoreHooks(const InvStoreHooks& hooks) { s.store = hooks; }
void InvSetItemTextHook(void (*open)(Unit* item)) { sItemText = open; }

// Has a side effect: an accepted click becomes the new reference time. Callers therefore put it
// after their other checks, so that a click refused for another reason does not use up the
// interval. A click refused here leaves the old time standing.
bool InvCheckClickRate()
{
    const int type = GetGameType();
    // Game types 0 and 1 have no click limit and leave the click time untouched.
    if (type == 0 || type == 1)
        return true;
    const std::uint32_t now = GetTickCount();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    if (s.lastClick && now - s.lastClick < INV_CLICK_INTERVAL_MS)
        return false;
    // A tick of 0 is stored as 1, because 0 is the mark for no click yet.
    s.lastClick = now ? now : 1;
    return true;
}
void InvResetClickTime() { s.lastClick = 0; }

// Answers true as well for an item with no client unit, so callers treat it as busy and send
// nothing about it.
bool InvItemPending(Unit* item)
{
    const CUnit* player = GetPlayerUnit();
    if (player && CUnitHasState(player, kPendingState))
        return true;
    const CUnit* u = CItemUnitOf(item);
    return !u || CUnitHasState(u, kPendingState);
}
// Marks the item's own unit and not the player's, so other items stay usable. Without a client
// unit there is nothing to mark.
void InvMarkPending(Unit* item)
{
    if (CUnit* u = CItemUnitOf(item))
        CUnitSetStateBit(u, kPendingState, true);
}

// Returns the player's model unit after copying strength, dexterity and level from the client unit
// into it. The equip check reads the model, so fetching the record through here keeps its
// requirement tests on current values. Null when the player, its inventory or its model is absent.
Unit* InvPlayerRecord()
{
    CUnit* p = GetPlayerUnit();
    if (!p || !CItemsInventory(p, true) || !p->model)
        return nullptr;
    for (std::int32_t stat : {kStatStrength, kStatDexterity, kStatLevel})
        StatsSetUnitStat(p->model, stat, CStatsGetUnitStat(p, stat), 0);
    return p->model;
}
Inventory* InvPlayerInventory()
{
    CUnit* p = GetPlayerUnit();
    return p ? CItemsInventory(p, false) : nullptr;
}

// Size in pixels from the size in cells: on cells of 30 by 30, a 2 by 3 item gives 60 by 90. A
// null item or one without a base record gives 0 by 0.
void InvItemGraphicSize(Unit* item, const InvGridLayout& grid, std::int32_t* gw, std::int32_t* gh)
{
    std::int32_t w = 0, h = 0;
    if (item && ItemsGetBaseRecord(item))
        ItemsGetInvSize(item, &w, &h);
    *gw = w * grid.cellWidth;
    *gh = h * grid.cellHeight;
}

// Walks the whole inventory, passing over items that are not stored, lie on another page or have
// no base record. The far edges are exclusive: a 2 by 3 item at column 4, row 1 covers columns 4
// and 5 and rows 1 to 3.
Unit* InvItemAtCell(Inventory* inventory, std::int32_t page, std::int32_t column, std::int32_t row)
{
    if (!inventory)
        return nullptr;
    for (Unit* item = InventoryGetFirstItem(inventory); item; item = InventoryGetNextItem(item))
    {
        if (item->mode != ITEM_MODE_STORED || ItemsGetInvPage(item) != page || !ItemsGetBaseRecord(item))
            continue;
        std::int32_t w = 0, h = 0;
        ItemsGetInvSize(item, &w, &h);
        const auto x = static_cast<std::int32_t>(UnitsGetStaticX(item));
        const auto y = static_cast<std::int32_t>(UnitsGetStaticY(item));
        if (column >= x && column < x + w && row >= y && row < y + h)
            return item;
    }
    return nullptr;
}

// Has two jobs. With an empty hand it finds the item under the mouse and its rectangle; with an
// item held it finds the cell where that item would land, which InvClickGridCell later uses for
// its swap and stacking decisions.
void InvUpdateGridHover(Unit* held, std::int32_t x, std::int32_t y, const InvGridLayout& grid, std::int32_t page)
{
    InvHoverState& h = s.hover;
    if (!held)
    {
        std::int32_t column = 0, row = 0;
        Unit* item = InvCellAt(grid, x, y, &column, &row) ? InvItemAtCell(InvPlayerInventory(), page, column, row)
                                                          : nullptr;
        if (!item)
        {
            // The landing cell is left alone here; only the item part of the hover is dropped.
            h.grid = false;
            h.item = h.last = nullptr;
            return;
        }
        h.item = item;
        h.grid = true;
        // The rectangle is worked out only when the mouse reaches a different item, so last must
        // be cleared whenever the cached rectangle may be stale.
        if (item != h.last)
        {
            std::int32_t w = 0, ih = 0;
            ItemsGetInvSize(item, &w, &ih);
            const auto ix = static_cast<std::int32_t>(UnitsGetStaticX(item));
            const auto iy = static_cast<std::int32_t>(UnitsGetStaticY(item));
            // The horizontal centre of the item, not its left edge: with the grid at 400, cells 30
            // wide and a 2-wide item in column 2, this is 400 + 60 + 30 = 490.
            h.rectX = grid.left + ix * grid.cellWidth + (w * grid.cellWidth) / 2;
            h.rectTop = grid.top + iy * grid.cellHeight;
            h.rectBottom = grid.top + (iy + ih) * grid.cellHeight;
            h.last = item;
        }
        return;
    }
    std::int32_t w = 0, ih = 0, gw = 0, gh = 0, column = 0, row = 0;
    ItemsGetInvSize(held, &w, &ih);
    InvItemGraphicSize(held, grid, &gw, &gh);
    InvLandingCell(grid, x, y, w, ih, gw, gh, &column, &row);
    // Past the grid's edge the last good cell stays.
    if ((w > 1 && column + w > grid.columns) || (ih > 1 && row + ih > grid.rows))
        return;
    // Clearing last makes the rectangle get computed afresh once the hand is empty again, even
    // over the same item.
    h.grid = true;
    h.item = h.last = nullptr;
    h.cellX = column;
    h.cellY = row;
}

// Checks both sides without sending anything: the held item must be a socket filler, the target
// socketed, identified, unbroken and with a free socket. Both trade modes refuse it.
bool InvCanSocketInto(Unit* held, Unit* target)
{
    if (!held || !target || s.mode == INV_MODE_TRADE_ASKED || s.mode == INV_MODE_TRADE)
        return false;
    const ItemsRecord* row = ItemsGetBaseRecord(target);
    if (!row || !ItemsGetBaseRecord(held) || !ItemsCheckItemType(held, ITEM_TYPE_SOCKET_FILLER))
        return false;
    if (!ItemsTestFlag(target, ITEMFLAG_SOCKETED) || !row->nHasInv || !ItemsGetMaxSockets(target) ||
        !ItemsTestFlag(target, ITEMFLAG_IDENTIFIED) || ItemsTestFlag(target, ITEMFLAG_BROKEN) ||
        !target->inventory)
        return false;
    // Items already inside are counted against the sockets: with 3 sockets, 2 inside still leaves
    // room and 3 does not.
    std::int32_t inside = 0;
    for (Unit* i = InventoryGetFirstItem(target->inventory); i; i = InventoryGetNextItem(i))
        ++inside;
    return inside < ItemsGetSocketCount(target);
}

namespace
{
// The applied item's target, in the player's own grids and body, never in a trade offer.
int sApplyTo(CUnit* owner, Unit* target, std::int32_t page)
{
    CUnit* t = CItemUnitOf(target);
    if (!t || !CursorGetItem())
        return 0;
    // A busy target uses up the click, so nothing else acts on it, but no second request goes out.
    if (InvItemPending(target))
        return 1;
    // The apply call stands last because it acts; the earlier tests must have let the click
    // through first. Only its success leads to the pending mark.
    if (owner != GetPlayerUnit() || page == INV_PAGE_OTHER_OFFER || page == INV_PAGE_OWN_OFFER ||
        !InvCheckClickRate() || !CItemsApplyCursorTo(t))
        return 0;
    InvMarkPending(target);
    return 1;
}
} // namespace

// Tries three cases in order: an item being applied takes the clicked item as target, an empty
// hand lifts, sells or belts the item under the mouse, and a held item is put down, stacked,
// inserted or swapped.
int InvClickGridCell(CUnit* owner, Inventory* inventory, std::int32_t x, std::int32_t y, std::uint32_t keyFlags,
                     const InvGridLayout& grid, std::int32_t page)
{
    if (page == INV_PAGE_NONE || !inventory || !owner)
        return 0;
    CUnit* player = GetPlayerUnit();
    Unit* held = InventoryGetCursorItem(inventory);
    std::int32_t column = 0, row = 0;
    // An item being applied (a scroll read) names the item clicked as its target.
    if (CursorIsApplying() || CursorIsItemAction())
    {
        Unit* target =
            InvCellAt(grid, x, y, &column, &row) ? InvItemAtCell(inventory, page, column, row) : nullptr;
        return sApplyTo(owner, target, page);
    }
    if (!held)
    {
        Unit* item = InvCellAt(grid, x, y, &column, &row) ? InvItemAtCell(inventory, page, column, row) : nullptr;
        if (!item)
            return 0;
        // Outside the pick-up modes, or in an inventory that is not the player's, the click is
        // offered to the store hook and reported as 0 in either case.
        if (!sInMask(kPickUpModes, s.mode) || owner != player)
        {
            if (s.mode < INV_MODE_ITEM_USE && s.store.itemAction)
                s.store.itemAction(item, owner == player, x, y);
            return 0;
        }
        if (InvItemPending(item) || !InvCheckClickRate())
            return 0;
        if (keyFlags & MK_CONTROL)
        {
            std::uint32_t npc = 0, price = 0;
            bool sellable = false;
            // The hook supplies the NPC id, the price and whether the item can be sold; the
            // command repeats the price along with the item's id and mode.
            if (s.store.sellPrice && s.store.sellPrice(item, &npc, &price, &sellable))
            {
                if (sellable)
                    MsgSendFields(ProtoCmdNpcSell{npc, item->unitId, item->mode, price});
                else
                    sSay(kVoiceCannot);
            }
        }
        else if ((keyFlags & MK_SHIFT) && ItemsIsBeltable(item) && page == INV_PAGE_MAIN)
        {
            // The belt shortcut works from the main page only. Shift-clicking the same item in the
            // stash lifts it as a plain click does.
            MsgSendFields(ProtoCmdId{item->unitId}, CCMD_MOVE_ITEM_TO_BELT);
            sSound(kSoundBelt);
        }
        else
        {
            MsgSendFields(ProtoCmdId{item->unitId}, CCMD_PICK_FROM_GRID);
            s.itemMoved = true;
        }
        InvMarkPending(item);
        return 1;
    }

    const std::int32_t kind = sLayoutKind(page);
    Unit* last = nullptr;
    std::int32_t count = 0;
    // Counts what the held item would cover at the hover's landing cell, not at x and y. A count
    // of 1 leads to stacking, inserting or swapping; other counts lead to a plain put-down unless
    // a cube is found.
    InventoryCountItemsUnder(inventory, held, s.hover.cellX, s.hover.cellY, kind, &last, &count, page);
    Unit* cube = nullptr;
    // Several items under the held one cannot be swapped, but when the check fails on the cube,
    // the cube becomes the target. A large item overlapping the cube and a neighbour can thus
    // still go into the cube.
    if (count >= 2)
    {
        Unit* under = nullptr;
        if (!InventoryCanPlaceWithSwap(inventory, held, s.hover.cellX, s.hover.cellY, kind, &under, page, 1) &&
            sIsCube(under))
            cube = under;
    }
    if (!cube && count != 1)
    {
        // The cube cannot be laid in its own grid, so the click ends here with nothing sent.
        if (page == INV_PAGE_CUBE && sIsCube(held))
            return 1;
        std::int32_t w = 0, h = 0, gw = 0, gh = 0;
        ItemsGetInvSize(held, &w, &h);
        InvItemGraphicSize(held, grid, &gw, &gh);
        // The cell is worked out again from the click itself, since the hover keeps its last good
        // cell when the mouse is past the edge. The footprint test then rejects a click that would
        // hang over the grid.
        InvLandingCell(grid, x, y, w, h, gw, gh, &column, &row);
        Unit* any = nullptr;
        std::int32_t n = 0;
        // Here the call's return value decides, not the count n: anything but 1 means the item is
        // not put down.
        if (!InvFootprintInside(grid, column, row, w, h) ||
            InventoryCountItemsUnder(inventory, held, column, row, kind, &any, &n, page) != 1)
            return 0;
        if (InvItemPending(held) || !InvCheckClickRate())
            return 0;
        MsgSendFields(ProtoCmdPutInGrid{held->unitId, static_cast<std::uint32_t>(column),
                                        static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(page)});
        InvMarkPending(held);
        sItemSound(held, false);
        return 1;
    }
    Unit* target = cube ? cube : last;
    if (!cube)
    {
        if (ItemsCanStackTogether(held, target))
        {
            // Stacks merge, never swap; the own trade offer takes no stacking.
            if (InvItemPending(held) || page == INV_PAGE_OWN_OFFER || s.mode == INV_MODE_TRADE ||
                !InvCheckClickRate())
                return 0;
            MsgSendFields(ProtoCmdTwoIds{held->unitId, target->unitId}, CCMD_STACK_ITEM);
            InvMarkPending(held);
            return 1;
        }
        // Stacking needs no cell, so this comes after it. The swap command carries the cell
        // unsigned, and -1 would go out as 4294967295.
        if (s.hover.cellX < 0 || s.hover.cellY < 0)
            return 0;
        bool sent = false;
        // When this does not apply, the click goes on to the tests below. The sound is the
        // target's, because the held item goes into it.
        if (InvCanSocketInto(held, target) && !InvItemPending(held) && InvCheckClickRate())
        {
            MsgSendFields(ProtoCmdTwoIds{held->unitId, target->unitId}, CCMD_INSERT_SOCKET);
            InvMarkPending(held);
            sItemSound(target, false);
            sent = true;
        }
        // A held item of type 22 goes with a target of type 18 only when suffix 0 is the same on
        // both; otherwise the swap is tried.
        if (!sent && ItemsCheckItemType(held, 22) && ItemsCheckItemType(target, 18) &&
            ItemsGetSuffix(held, 0) == ItemsGetSuffix(target, 0) && s.mode != INV_MODE_TRADE &&
            !InvItemPending(held) && InvCheckClickRate())
        {
            MsgSendFields(ProtoCmdTwoIds{held->unitId, target->unitId}, CCMD_ITEM_CMD_29);
            InvMarkPending(held);
            sItemSound(target, false);
            sent = true;
        }
        if (sent)
            return 1;
        // A cube as target is never swapped by this path; the held item goes into it instead.
        if (!sIsCube(target))
        {
            Unit* under = nullptr;
            if (!InventoryCanPlaceWithSwap(inventory, held, s.hover.cellX, s.hover.cellY, kind, &under, page, 0) ||
                InvItemPending(held) || page == INV_PAGE_OWN_OFFER || !InvCheckClickRate())
                return 0;
            // Names both items and the landing cell. The item reported by the check is preferred,
            // with the counted one as fallback.
            MsgSendFields(ProtoCmdSwapGridItem{held->unitId, sId(under ? under : target),
                                               static_cast<std::uint32_t>(s.hover.cellX),
                                               static_cast<std::uint32_t>(s.hover.cellY)});
            InvMarkPending(held);
            sItemSound(held, false);
            return 1;
        }
    }
    // Into the cube, when its own grid has room.
    if (InvItemPending(held) || !InvCheckClickRate())
        return 0;
    std::int32_t fx = 0, fy = 0;
    // The spot found only proves that there is room: the command below names the two items and no
    // cell. With no room the voice answers and the click is used up.
    if (!InventoryFindFreeSpot(inventory, held, sLayoutKind(INV_PAGE_CUBE), &fx, &fy, INV_PAGE_CUBE))
    {
        sSay(kVoiceCannot);
        return 1;
    }
    MsgSendFields(ProtoCmdTwoIds{held->unitId, target->unitId}, CCMD_ITEM_CMD_2A);
    InvMarkPending(held);
    sItemSound(target, false);
    return 1;
}

// Handles the main and stash pages only. The order of the tests matters: transmogrify comes before
// use, and use before the readable items, so an item that qualifies twice takes the earlier path.
int InvRightClickGridItem(std::int32_t x, std::int32_t y, std::int32_t page)
{
    if (page != INV_PAGE_MAIN && page != INV_PAGE_STASH)
        return 0;
    Inventory* inv = InvPlayerInventory();
    CUnit* player = GetPlayerUnit();
    std::int32_t column = 0, row = 0;
    Unit* item = inv && player && InvCellAt(InvGetGrid(page), x, y, &column, &row)
                     ? InvItemAtCell(inv, page, column, row)
                     : nullptr;
    const ItemsRecord* rec = item ? ItemsGetBaseRecord(item) : nullptr;
    if (!rec)
        return 0;
    // This path needs an empty hand. With an item held, the clicked one falls through to the use
    // test.
    if (!InventoryGetCursorItem(inv) && rec->nTransmogrify)
    {
        if (InvItemPending(item))
            return 0;
        MsgSendFields(ProtoCmdId{item->unitId}, CCMD_ITEM_CMD_4C);
        InvMarkPending(item);
        return 1;
    }
    if (rec->nUseable)
    {
        if (InvItemPending(item) || !InvCheckClickRate())
            return 0;
        // The player's position travels with the request.
        MsgSendFields(ProtoCmdUseItem{item->unitId, static_cast<std::uint32_t>(player->x),
                                      static_cast<std::uint32_t>(player->y)});
        if (sIsCube(item))
            InvNoteCubeFromStash();
        InvMarkPending(item);
        sItemSound(item, true);
        // Drops the grid hover at once; the next hover update over an item raises it again.
        s.hover.grid = false;
        return 1;
    }
    const std::uint32_t code = ItemsGetCode(item);
    // These items only open a text. No command is sent, so none is marked pending, and the click
    // is used up even with no hook set.
    if (rec->nUnique && (code == sCode("bkd") || code == sCode("bks") || code == sCode("trs")))
    {
        if (sItemText)
            sItemText(item);
        else if (s.store.openItemText)
            s.store.openItemText(item);
        return 1;
    }
    return 0;
}

// Lets InventoryCanEquipAt classify the move and sends the command that matches its answer. Valid
// locations run from 1 to INV_BODY_LOCS - 1. Refused and rate-limited clicks mostly return 1 so
// that nothing behind the panel reacts to them.
int InvClickBodyLoc(CUnit* owner, Inventory* inventory, std::int32_t location)
{
    if (!owner || !inventory || location < 1 || location >= INV_BODY_LOCS)
        return 0;
    // Must come before the equip check below, as it refreshes the stats which that check reads.
    Unit* player = InvPlayerRecord();
    if (!player)
        return 0;
    // Body items count as the main page here, which passes the trade offer test in sApplyTo.
    if (CursorIsApplying() || CursorIsItemAction())
        return sApplyTo(owner, InventoryGetItemAtBodyLoc(inventory, location), INV_PAGE_MAIN);
    Unit* held = InventoryGetCursorItem(inventory);
    // Locations 4 and 5 are the two hands. For any other location there stays null, and the
    // two-handed cases below do not act.
    const bool hand = location == 4 || location == 5;
    const std::int32_t other = location == 4 ? 5 : 4;
    Unit* here = InventoryGetItemAtBodyLoc(inventory, location);
    Unit* there = hand ? InventoryGetItemAtBodyLoc(inventory, other) : nullptr;
    const std::int32_t answer = InventoryCanEquipAt(player, location, held, 0);
    // The equip commands share one body of item id and location; only the command id differs.
    auto send2 = [](std::uint8_t id, Unit* item, std::int32_t loc) {
        MsgSendFields(ProtoCmdEquip{item->unitId, static_cast<std::uint8_t>(loc), {}}, id);
    };
    switch (answer)
    {
    case EQUIP_NO:
        sRefuseEquip(player, location, held);
        return 1;
    case EQUIP_FREE:
        if (!held || InvItemPending(held) || !InvCheckClickRate())
            return 1;
        send2(CCMD_EQUIP_ITEM, held, location);
        InvMarkPending(held);
        sItemSound(held, false);
        s.itemMoved = true;
        return 1;
    case EQUIP_OTHER_HAND_BLOCKS:
        // The item in the other hand has to give way, so both it and the held item must be free
        // and both become pending.
        if (!hand || !held || !there || InvItemPending(held) || InvItemPending(there) || !InvCheckClickRate())
            return 1;
        send2(CCMD_EQUIP_ITEM_B, held, location);
        InvMarkPending(held);
        InvMarkPending(there);
        sItemSound(held, false);
        s.itemMoved = true;
        return 1;
    case EQUIP_TAKEN:
        if (sInMask(kStoreModes, s.mode))
        {
            // A body location has no grid position, so -1 and -1 stand in for the mouse
            // coordinates.
            if (s.store.itemAction && here)
                s.store.itemAction(here, true, -1, -1);
            return 0;
        }
        // With the store modes already handled, this leaves modes 0 to 2, 11, 12, 14, 15 and 19
        // able to take an item off.
        if (s.mode >= 20)
            return 0;
        if (!here || InvItemPending(here) || !InvCheckClickRate())
            return 1;
        // The command names the body location rather than the item.
        MsgSendFields(ProtoCmdWord{static_cast<std::uint16_t>(location)}, CCMD_UNEQUIP_ITEM);
        InvMarkPending(here);
        s.itemMoved = true;
        return 1;
    case EQUIP_OTHER_HAND_TWO_HANDED:
        // The click acts on the weapon in the opposite hand: clicking location 5 while it sits in
        // 4 sends 4.
        if (!hand || !there)
            return 0;
        if (s.mode == INV_MODE_REPAIR)
        {
            if (s.store.itemAction)
                s.store.itemAction(there, true, -1, -1);
            return 1;
        }
        if (InvItemPending(there) || !InvCheckClickRate())
            return 1;
        MsgSendFields(ProtoCmdWord{static_cast<std::uint16_t>(other)}, CCMD_UNEQUIP_ITEM);
        InvMarkPending(there);
        s.itemMoved = true;
        return 1;
    case EQUIP_SWAP:
        if (!held || !here || InvItemPending(held) || InvItemPending(here) || !InvCheckClickRate())
            return 1;
        send2(CCMD_SWAP_EQUIPPED_ITEM, held, location);
        InvMarkPending(held);
        sItemSound(held, false);
        return 1;
    case EQUIP_STACK:
        if (!held || !here || InvItemPending(held) || s.mode == INV_MODE_TRADE || !InvCheckClickRate())
            return 1;
        MsgSendFields(ProtoCmdTwoIds{held->unitId, here->unitId}, CCMD_STACK_ITEM);
        InvMarkPending(held);
        sItemSound(held, false);
        return 1;
    case EQUIP_SWAP_OTHER_TO_PAGE:
        // Three items are involved, the held one and those in both hands, so all must be present
        // and free, and all three are marked.
        if (!hand || !held || !here || !there || InvItemPending(held) || InvItemPending(here) ||
            InvItemPending(there) || !InvCheckClickRate())
            return 1;
        send2(CCMD_SWAP_EQUIPPED_ITEM_B, held, location);
        InvMarkPending(held);
        InvMarkPending(here);
        InvMarkPending(there);
        return 1;
    default:
        return 0;
    }
}

// Tests the strip just above each hand's box: with a box top of 100, y from 76 to 99 hits. The
// left and right edges are inclusive, and a box without width is skipped.
bool InvHitWeaponTabs(std::int32_t x, std::int32_t y)
{
    for (std::int32_t loc : {5, 4})
    {
        const InvBox& b = InvGetBodyBox(loc);
        if (b.right > b.left && x >= b.left && x <= b.right && y >= b.top - kTabHeight && y < b.top)
            return true;
    }
    return false;
}

// Sends only the request and does nothing outside an expansion game. The drawn weapon set is not
// toggled here.
void InvSwitchWeaponSets()
{
    if (!ClientIsExpansionGame())
        return;
    sSound(kSoundSwitch);
    MsgSendId(CCMD_SWITCH_WEAPONS);
    // What the hands hold is marked so that a click cannot send another request about those
    // weapons while the switch is under way.
    if (Inventory* inv = InvPlayerInventory())
        for (std::int32_t loc : {4, 5})
            InvMarkPending(InventoryGetItemAtBodyLoc(inv, loc));
}
