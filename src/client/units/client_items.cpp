/*
 * Turns the server's item messages into changes of the client's item units and of the inventories
 * that hold them. sHandleAction copies a message, decodes its head, test-reads the stream and
 * calls one handler from a table indexed by action; after a success the equipment is settled, and
 * in either case the mouse cursor is brought in line. An item exists twice, as a CUnit in the
 * store and as the Unit record in its model, and the handlers keep mode and flags of both in step.
 * The smaller messages, the cursor requests to the server, the holder listing and the per-frame
 * fall use the same helpers.
 */
#include "client/units/client_items.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "client/act/state_outlets.h"
#include "client/act/ui_entries.h"
#include "client/looks/unit_gfx_info.h"
#include "client/looks/unit_overlay.h"
#include "client/units/client_equipment.h"
#include "client/units/unit_data.h"
#include "client/units/unit_fx.h"
#include "client/units/unit_store.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_stream.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_static_position.h"
#include "platform/byte_order.h"
#include "proto/game_flow_fields.h"
#include "proto/item_fields.h"
#include "proto/message_fields.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_sets.h"
#include "tables/items/items.h"
#include "util/excel_index.h"
#include "util/log_thread.h"

namespace
{
constexpr std::uint8_t kWorldId = 0x9C, kOwnedId = 0x9D;
// A page byte of 255 names no page: the handlers for actions 04, 11, 13 and 21 then place nothing
// in a grid, and sPlaceInPage refuses it.
constexpr std::uint8_t kNoPage = 255;
constexpr std::int32_t kCubePage = 3;
// Bits of the stream summary's flags. kRenew has the old unit removed and built again from the
// stream, kLeaving has it removed instead of put on the cursor, and kKeepCursor leaves the local
// cursor as it is after a placement.
constexpr std::uint32_t kRenew = 0x1, kIdentifyAsked = 0x2, kKeepCursor = 0x8, kLeaving = 0x20;
constexpr std::uint32_t kSwapOn = 0x40, kSwapOff = 0x80, kBeltMoved = 0x400, kDropped = 0x2000;
constexpr std::uint32_t kIdentified = 0x10, kInUse = 0x4;
constexpr std::int32_t kLeftHand = 5, kRightHand = 4, kSwapRight = 11, kSwapLeft = 12;
// The mode is kept on both the unit and its record. During a fall started by action 02 they
// differ: the unit is kModeFalling while the record already says kModeFloor.
constexpr std::uint32_t kModeStored = 0, kModeWorn = 1, kModeBelt = 2, kModeFloor = 3, kModeCursor = 4,
                        kModeFalling = 5;
constexpr std::int32_t kFallSound = 216, kGroundOverlay = 70;
// Sockets nest only so deep: a longer chain is a loop the server made.
constexpr int kNestLimit = 8;
// The mark of an item whose request waits for the server.
constexpr std::int32_t kPendingState = 54;

struct State
{
    CItemsStats stats;
    std::uint32_t (*activeNpc)() = nullptr;
    void (*changed)() = nullptr;
    void (*removed)(Unit* record) = nullptr;
    void (*cubeItem)(std::uint32_t code) = nullptr;
} s;

// A message as the handlers read it: exactly its bytes (the rest zero), the stream within them.
struct ItemMsg
{
    // The stream pointer leads into this array, so a copied ItemMsg would still read the bytes of
    // the one it was copied from; the handlers take it by reference.
    std::uint8_t bytes[264] = {};
    int length = 0;
    bool owned = false;
    std::uint8_t action = 0, component = 0;
    std::uint32_t itemId = 0;
    std::uint8_t ownerType = 0;
    std::uint32_t ownerId = 0;
    const std::uint8_t* stream = nullptr;
    std::uint32_t streamSize = 0;
    // Filled by the header peek in sHandleAction. For ITEM_ACTION_CURSOR_DROP that peek is skipped
    // and the summary keeps its zeros.
    ItemStreamSummary sum{};
};

// The refusal of one message: nothing more changes for it.
bool sRefuse(const ItemMsg& m, const char* why)
{
    // The result is false on every path, so a handler can return this call directly. That false
    // keeps the message out of the handled counts and skips the settling of equipment. A reason
    // too long for the buffer is cut short by snprintf.
    ++s.stats.refused;
    std::snprintf(s.stats.lastRefusal, sizeof s.stats.lastRefusal, "action %u: %s", m.action, why);
    LogMessage("item message 0x%02x of item %u refused: %s", m.owned ? kOwnedId : kWorldId, m.itemId,
               s.stats.lastRefusal);
    return false;
}

// The record comes back attached to nothing. The caller must either hang it on a unit's model,
// which then owns it, or give it to sFreeRecord.
Unit* sNewItemRecord(std::uint32_t id, std::uint32_t classId)
{
    Unit* u = UnitsAlloc(0, UNIT_ITEM);
    u->unitId = id;
    u->classId = classId;
    ItemsAllocData(0, u);
    UnitsAllocStaticPosition(u);
    StatsAllocUnitStatsEx(u, 0, nullptr, nullptr);
    return u;
}

void sFreeRecord(Unit* u)
{
    if (!u)
        return;
    // The parts go before UnitsFree because they are reached through the record that it ends.
    if (u->inventory)
        InventoryFree(u->inventory);
    ItemsFreeData(0, u);
    UnitsFreeStaticPosition(u);
    UnitsFree(u);
}

CUnit* sItem(std::uint32_t id) { return FindUnit(id, CUNIT_ITEM); }
Unit* sRec(CUnit* u) { return u ? u->model : nullptr; }

Inventory* sLocalInventory(bool make)
{
    CUnit* p = GetPlayerUnit();
    return p ? CItemsInventory(p, make) : nullptr;
}

void sRefreshMouse()
{
    if (const auto fn = ClientGetUiEntries().refreshMouse)
        fn();
}
void sBeltColumn(std::int32_t x, int value)
{
    // Only the four columns of the belt's first row show a mark.
    if (x < 0 || x > 3)
        return;
    if (const auto fn = ClientGetUiEntries().setBeltColumnFlag)
        fn(x, value);
}
void sBeltHoverReset()
{
    if (const auto fn = ClientGetUiEntries().resetBeltHover)
        fn();
}

// The looks of a player or monster follow its equipment.
void sComponentsChanged(CUnit* owner)
{
    if (owner && (owner->type == CUNIT_PLAYER || owner->type == CUNIT_MONSTER) && owner->gfx)
        GfxRefreshUnitComponents(owner);
}

// Takes the item out of whatever holds it in the copy: a grid, a chain or a cursor.
void sUnhold(Unit* rec)
{
    if (rec)
        InventoryUnlinkItem(rec);
}

// Removes an item unit from the store (its record goes with it).
void sRemoveUnit(std::uint32_t id) { RemoveUnit(id, CUNIT_ITEM); }

// A new item unit from the message's stream; null when the store or the stream refuses it.
CUnit* sCreate(ItemMsg& m, std::int32_t x, std::int32_t y, bool identifyCheck)
{
    if (m.sum.baseIndex < 0)
        return nullptr;
    CUnit* u = CUnitCreate(m.itemId, static_cast<std::uint32_t>(m.sum.baseIndex), x, y, CUNIT_ITEM, m.sum.flags);
    if (!u)
        return nullptr;
    // The unit enters the store first and the record is attached before the stream is read, so on
    // a failed read one removal by id takes both away.
    u->mode = m.sum.mode;
    Unit* rec = sNewItemRecord(m.itemId, u->classId);
    u->model = rec;
    // Starts as a failure, so a reader that returns without setting it counts as one.
    int error = 1;
    std::uint32_t inner = 0;
    ItemsReadFromBuffer(rec, m.stream, m.streamSize, 0, &inner, ITEM_STREAM_VERSION, &error);
    if (error || !ItemsGetBaseRecord(rec))
    {
        sRemoveUnit(m.itemId);
        return nullptr;
    }
    // An item that holds others has its inventory while still empty: the panels put a gem
    // only into an item that has one.
    if (ItemsGetBaseRecord(rec)->nHasInv && !rec->inventory)
        InventoryAlloc(0, rec);
    u->itemFlags = ItemsGetFlags(rec);
    if (m.sum.flags & kIdentifyAsked)
    {
        // The bit is a one-time request and is cleared whether or not it is answered. The identify
        // command goes out when the caller allows it and the item is not yet identified; actions
        // 04 and 14 allow it, and action 06 does for the local player.
        ItemsSetFlag(rec, kIdentifyAsked, 0);
        if (identifyCheck && !ItemsTestFlag(rec, kIdentified))
        {
            StateSendFields(ProtoCmdId{m.itemId}, CCMD_IDENTIFY_ITEM);
            ++s.stats.identifies;
        }
    }
    // Copied a second time because the request bit may just have been cleared on the record.
    u->itemFlags = ItemsGetFlags(rec);
    return u;
}

// An existing item keeps its identity and takes the summary's mode and page.
void sUpdate(CUnit* u, const ItemMsg& m)
{
    // Just mode and page are taken over. Flags, stats and position stay as they were, so a handler
    // that needs those sets them itself or has the item renewed.
    u->mode = m.sum.mode;
    if (Unit* rec = sRec(u))
    {
        rec->mode = m.sum.mode;
        ItemsSetInvPage(rec, m.sum.page);
    }
}

// Renew when the stream says so, create when absent, else update: the item there now.
CUnit* sRenewOrUpdate(ItemMsg& m, CUnit* u, std::int32_t x, std::int32_t y, bool identifyCheck)
{
    if (!u)
        return sCreate(m, x, y, identifyCheck);
    if (m.sum.flags & kRenew)
    {
        // The old unit pointer is dead after this line. Callers must go on with the returned
        // pointer, which is null when the new item cannot be made.
        sRemoveUnit(m.itemId);
        return sCreate(m, x, y, identifyCheck);
    }
    sUpdate(u, m);
    return u;
}

void sSetBodyLoc(CUnit* u, std::uint8_t loc)
{
    if (Unit* rec = sRec(u))
        ItemsSetBodyLoc(rec, loc);
}

void sToCursor(Inventory* inv, CUnit* u)
{
    // Without an inventory or a record nothing changes, so an item is not marked as held by a
    // cursor that does not exist.
    if (!inv || !sRec(u))
        return;
    InventorySetCursorItem(inv, sRec(u));
    u->mode = kModeCursor;
    sRec(u)->mode = kModeCursor;
}

void sClearLocalCursor()
{
    if (Inventory* inv = sLocalInventory(false))
        if (InventoryGetCursorItem(inv))
            InventorySetCursorItem(inv, nullptr);
}

// The mouse shows what the local player's copy holds on its cursor.
void sShowLocalCursor()
{
    Inventory* inv = sLocalInventory(false);
    CUnit* held = inv ? CItemUnitOf(InventoryGetCursorItem(inv)) : nullptr;
    // An item being applied is shown without being held; the server's end of it clears it.
    if (!held && (StateCursorIsApplying() || StateCursorIsItemAction()))
        return;
    // Setting is skipped when the mouse already shows this item, since the function runs after
    // each item action that reached a handler.
    if (held != StateCursorGetItem())
        StateCursorSetItem(held);
}

// True when the inventory gave up the very item.
bool sRemoveFrom(Inventory* inv, CUnit* u)
{
    Unit* rec = sRec(u);
    if (!inv || !rec)
        return false;
    // The cursor slot is looked at before the grids. Emptying it is enough for a held item; for
    // the rest InventoryRemoveItem must hand back this very record, or the caller learns that the
    // item was not here.
    if (InventoryGetCursorItem(inv) == rec)
    {
        InventorySetCursorItem(inv, nullptr);
        return true;
    }
    return InventoryRemoveItem(inv, rec) == rec;
}

std::int32_t sLayout(CUnit* owner, std::int32_t page)
{
    Inventory* inv = CItemsInventory(owner, true);
    // An index of -1, for an owner without an inventory, makes sPlaceInPage refuse.
    return inv && inv->owner ? UnitsGetInventoryRecordIndex(inv->owner, page, 0) : -1;
}

bool sPlaceInPage(std::int32_t x, std::int32_t y, std::int32_t page, CUnit* owner, CUnit* u)
{
    Inventory* inv = CItemsInventory(owner, true);
    Unit* rec = sRec(u);
    const std::int32_t layout = sLayout(owner, page);
    if (!inv || !rec || layout < 0 || page < 0 || page >= kNoPage)
        return false;
    // The target cell is stored on the record before the placement. Action 13 relies on it to put
    // a lifted item back where it lay.
    UnitsSetStaticX(rec, static_cast<std::uint32_t>(x));
    UnitsSetStaticY(rec, static_cast<std::uint32_t>(y));
    // The item leaves its old place first, so its own cells cannot block a move within one page.
    // If the placement then fails, it is held nowhere and the caller must deal with that.
    sUnhold(rec);
    if (InventoryPlaceItem(inv, rec, x, y, INVENTORY_PAGE_GRID + page, layout) != 1)
        return false;
    rec->mode = kModeStored;
    u->mode = kModeStored;
    ItemsSetInvPage(rec, static_cast<std::uint8_t>(page));
    // Page 1 is left out, so a placement there keeps whatever the local cursor holds; action 05
    // makes the same exception.
    if (owner == GetPlayerUnit() && page != 1)
        sClearLocalCursor();
    // The cube's two quest pieces start its notice.
    const ItemsRecord* base = owner == GetPlayerUnit() && page == kCubePage ? ItemsGetBaseRecord(rec) : nullptr;
    // base is null unless the local player put the item on page 3, so this one test covers all the
    // conditions. Item codes are four characters padded with a blank.
    if (base && s.cubeItem && (base->dwCode == ExcelMakeCode("qf2 ") || base->dwCode == ExcelMakeCode("hst ")))
        s.cubeItem(base->dwCode);
    return true;
}

bool sPlaceAtBody(CUnit* owner, CUnit* u, std::uint8_t loc)
{
    Inventory* inv = CItemsInventory(owner, true);
    Unit* rec = sRec(u);
    if (!inv || !rec || loc >= INVENTORY_BODY_LOCS)
        return false;
    sUnhold(rec);
    // In the body grid the location serves as the x coordinate, with y and layout 0. The modes and
    // the location are written after the grid has accepted the item, so a taken place leaves them
    // unchanged.
    if (InventoryPlaceItem(inv, rec, loc, 0, INVENTORY_BODY_GRID, 0) != 1)
        return false;
    ItemsSetBodyLoc(rec, loc);
    rec->mode = kModeWorn;
    u->mode = kModeWorn;
    sComponentsChanged(owner);
    return true;
}

bool sPlaceInBelt(CUnit* owner, CUnit* u, std::int32_t slot)
{
    Inventory* inv = CItemsInventory(owner, true);
    Unit* rec = sRec(u);
    // The belt is addressed by one slot number, passed as x. Slots past 3 are valid here although
    // sBeltColumn shows no mark for them.
    if (!inv || !rec || slot < 0 || slot >= INVENTORY_BELT_SLOTS)
        return false;
    sUnhold(rec);
    if (InventoryPlaceItem(inv, rec, slot, 0, INVENTORY_BELT_GRID, 0) != 1)
        return false;
    rec->mode = kModeBelt;
    u->mode = kModeBelt;
    return true;
}

// The item worn at a body location of an owner, as a unit of the store.
CUnit* sWornAt(CUnit* owner, std::uint8_t loc)
{
    Inventory* inv = CItemsInventory(owner, false);
    if (!inv || loc >= INVENTORY_BODY_LOCS)
        return nullptr;
    Unit* rec = InventoryGetItemAtBodyLoc(inv, loc);
    // Null also when a record is worn but its unit is no longer in the store.
    return rec ? CItemUnitOf(rec) : nullptr;
}

CUnit* sOwner(const ItemMsg& m) { return FindUnit(m.ownerId, m.ownerType); }

// Guards the handlers that use page grids, body locations or a cursor. An item has an inventory
// too, for its sockets, and must not be treated as such an owner.
bool sHoldsItems(const CUnit* u) { return u && (u->type == CUNIT_PLAYER || u->type == CUNIT_MONSTER); }

// True when `inner` is `outer` or lies, however deep, in its sockets.
bool sWithin(const Unit* inner, const Unit* outer)
{
    const Unit* at = inner;
    for (int depth = 0; at && depth < kNestLimit; ++depth)
    {
        if (at == outer)
            return true;
        // Climbs from an item to the item whose sockets hold it. For a gem in a sword, asking
        // about the sword gives true on the second step; a holder that is a player or a monster
        // ends the climb with false.
        const ItemData* d = ItemsData(at);
        const Inventory* holder = d ? d->holder : nullptr;
        at = holder && holder->owner && holder->owner->unitType == UNIT_ITEM ? holder->owner : nullptr;
    }
    return at != nullptr; // deeper than any real nesting: treat as a loop
}

bool sStreamReads(const ItemMsg& m)
{
    if (m.sum.baseIndex < 0)
        return false;
    // A trial read into a scratch record that does not enter the store and is freed either way.
    // The units and inventories stay untouched, and a handler later reads the same bytes for real.
    Unit* rec = sNewItemRecord(m.itemId, static_cast<std::uint32_t>(m.sum.baseIndex));
    int error = 1;
    std::uint32_t inner = 0;
    ItemsReadFromBuffer(rec, m.stream, m.streamSize, 0, &inner, ITEM_STREAM_VERSION, &error);
    const bool ok = !error && ItemsGetBaseRecord(rec);
    sFreeRecord(rec);
    return ok;
}

// ---- the actions ----

// The fall's start: game sound 216 and the item's own drop sound at its frame.
void sStartFall(CUnit* u)
{
    u->mode = kModeFalling;
    // CItemUpdateFrame counts animPos up from 0 to time the fall, and sets flag 0x2 again once the
    // item lies on the floor.
    u->animPos = 0;
    u->flags1 &= ~0x2u;
    UnitFxSound(kFallSound, u, 0);
    std::int32_t frame = 0;
    if (const std::int32_t sound = CItemGetDropSoundAndFrame(u, &frame))
        UnitFxSound(sound, u, static_cast<std::uint32_t>(frame));
}

bool sAction00(ItemMsg& m)
{
    CUnit* u = sCreate(m, m.sum.x, m.sum.y, false);
    if (!u)
        return sRefuse(m, "the item cannot be made");
    // Only an item on the floor with the dropped bit falls; without that bit it simply lies there.
    if (u->mode == static_cast<std::int32_t>(kModeFloor) && (ItemsGetFlags(sRec(u)) & kDropped))
        sStartFall(u);
    return true;
}

bool sAction01(ItemMsg& m)
{
    // Another mode is accepted without effect and still counts as handled.
    if (m.sum.mode != kModeCursor)
        return true;
    if (sItem(m.itemId))
        return sRefuse(m, "the item exists already");
    Inventory* inv = sLocalInventory(true);
    CUnit* u = sCreate(m, 0, 0, false);
    if (!u)
        return sRefuse(m, "the item cannot be made");
    sToCursor(inv, u);
    return true;
}

bool sAction02(ItemMsg& m)
{
    CUnit* u = sItem(m.itemId);
    Inventory* local = sLocalInventory(false);
    // The cursor is emptied before the unit may be removed below; otherwise the inventory would
    // keep pointing to a freed record.
    if (u && local && InventoryGetCursorItem(local) == sRec(u))
        InventorySetCursorItem(local, nullptr);
    if (!u || (m.sum.flags & kRenew))
    {
        if (u)
            sRemoveUnit(m.itemId);
        u = sCreate(m, m.sum.x, m.sum.y, false);
    }
    if (!u)
        return sRefuse(m, "no item to drop");
    // Whatever still holds the item must let go before it gets a position in the world.
    sUnhold(sRec(u));
    CUnitPlaceUnit(u, m.sum.x, m.sum.y, 0);
    sStartFall(u);
    // Set after sStartFall, which changes the unit alone: the record counts as on the floor from
    // the start of the fall.
    sRec(u)->mode = kModeFloor;
    return true;
}

bool sAction03(ItemMsg& m)
{
    if (CUnit* u = sItem(m.itemId))
    {
        // The item is built anew below whatever its flags say, so the old unit has to go first. A
        // worn one is taken from the local player's inventory and the looks are refreshed before
        // its unit is removed.
        if (u->mode == static_cast<std::int32_t>(kModeStored))
            return sRefuse(m, "a stored item cannot lie on the ground");
        if (u->mode == static_cast<std::int32_t>(kModeWorn))
        {
            CUnit* p = GetPlayerUnit();
            if (!p)
                return sRefuse(m, "no local player");
            sRemoveFrom(CItemsInventory(p, false), u);
            sComponentsChanged(p);
        }
        sRemoveUnit(m.itemId);
    }
    if (!sCreate(m, m.sum.x, m.sum.y, false))
        return sRefuse(m, "the item cannot be made");
    return true;
}

bool sAction04(ItemMsg& m)
{
    CUnit* p = GetPlayerUnit();
    if (!p)
        return true;
    CUnit* u = sItem(m.itemId);
    if (!u)
        u = sCreate(m, 0, 0, true);
    else if (m.sum.flags & kRenew)
    {
        sRemoveFrom(CItemsInventory(p, false), u);
        sRemoveUnit(m.itemId);
        u = sCreate(m, 0, 0, false);
    }
    else
    {
        sUpdate(u, m);
        // sUpdate does not touch flags, so here the summary's flags are written to the record and
        // to the unit alike.
        if (ItemData* d = ItemsData(sRec(u)))
            d->itemFlags = m.sum.flags;
        u->itemFlags = m.sum.flags;
    }
    if (!u)
        return sRefuse(m, "the item cannot be made");
    // With page 255 the item becomes known to the client but is put in no grid.
    if (m.sum.page != kNoPage && !sPlaceInPage(m.sum.x, m.sum.y, m.sum.page, p, u))
        return sRefuse(m, "the page has no room there");
    sRefreshMouse();
    return true;
}

bool sAction05(ItemMsg& m)
{
    CUnit* owner = sOwner(m);
    CUnit* u = sItem(m.itemId);
    if (!owner || !u)
        return true;
    // An item's inventory holds its socket fillers: they never go to a cursor of its own.
    if (!sHoldsItems(owner))
        return sRefuse(m, "the owner has no page grids");
    Inventory* inv = CItemsInventory(owner, false);
    if (!inv)
        return sRefuse(m, "the owner has no inventory");
    // An owner that does not hold the item makes the message a no-op, not a refusal.
    if (!sRemoveFrom(inv, u))
        return true;
    if (m.sum.flags & kLeaving)
    {
        sRemoveUnit(m.itemId);
        // The unit is already gone here; the cursor is cleared under the same page rule that
        // sPlaceInPage follows.
        if (owner == GetPlayerUnit() && m.sum.page != 1)
            sClearLocalCursor();
        return true;
    }
    u = sRenewOrUpdate(m, u, 0, 0, false);
    if (!u)
        return sRefuse(m, "the item cannot be made anew");
    // sRenewOrUpdate may have given the record the page from the message, but an item on a cursor
    // lies on no page.
    ItemsSetInvPage(sRec(u), kNoPage);
    sToCursor(inv, u);
    return true;
}

bool sAction06(ItemMsg& m)
{
    CUnit* owner = sOwner(m);
    if (!GetPlayerUnit() || !owner)
        return true;
    if (!sHoldsItems(owner))
        return sRefuse(m, "the owner cannot wear items");
    const bool local = owner == GetPlayerUnit();
    CUnit* u = sItem(m.itemId);
    if (u && (m.sum.flags & kRenew))
    {
        // The item leaves the owner's inventory while its record still exists, and the unit is
        // removed after that.
        sRemoveFrom(CItemsInventory(owner, false), u);
        sRemoveUnit(m.itemId);
        u = nullptr;
    }
    // An identify request can go out for the local player alone; the equipment of others is
    // created without asking.
    if (!u)
        u = sCreate(m, 0, 0, local);
    else
        sUpdate(u, m);
    if (!u)
        return sRefuse(m, "the item cannot be made");
    sSetBodyLoc(u, m.sum.bodyLoc);
    if (!sPlaceAtBody(owner, u, m.sum.bodyLoc))
        return sRefuse(m, "the body location is taken");
    if (local && !(m.sum.flags & kKeepCursor))
        sClearLocalCursor();
    sRefreshMouse();
    return true;
}

bool sAction07(ItemMsg& m)
{
    CUnit* owner = sOwner(m);
    if (!owner)
        return true;
    const std::int32_t loc = m.sum.bodyLoc;
    if (loc != kRightHand && loc != kLeftHand && loc != kSwapRight && loc != kSwapLeft)
        return true;
    if (!sHoldsItems(owner))
        return sRefuse(m, "the owner cannot wear items");
    const std::uint8_t other = loc == kRightHand || loc == kSwapRight ? kLeftHand : kRightHand;
    // The other hand's item may have gone to the cursor by its own message first.
    Inventory* inv = CItemsInventory(owner, false);
    if (CUnit* old = sWornAt(owner, other))
    {
        // The displaced item must leave its hand before the new one is placed. For the local
        // player it moves to the cursor with body location 0; for another owner it is just taken
        // out of the inventory and its unit stays in the store.
        if (!sRemoveFrom(inv, old))
            return sRefuse(m, "the other hand's item is not held");
        if (owner == GetPlayerUnit())
        {
            sSetBodyLoc(old, 0);
            sToCursor(inv, old);
        }
    }
    CUnit* u = sRenewOrUpdate(m, sItem(m.itemId), 0, 0, false);
    if (!u)
        return sRefuse(m, "the item cannot be made");
    sSetBodyLoc(u, m.sum.bodyLoc);
    if (!sPlaceAtBody(owner, u, m.sum.bodyLoc))
        return sRefuse(m, "the body location is taken");
    sComponentsChanged(owner);
    sRefreshMouse();
    return true;
}

bool sAction08(ItemMsg& m)
{
    CUnit* owner = sOwner(m);
    if (!owner)
        return true;
    // Another owner's item is removed below: an item named as its own owner would go with it.
    if (!sHoldsItems(owner))
        return sRefuse(m, "the owner cannot wear items");
    Inventory* inv = CItemsInventory(owner, false);
    if (!inv)
        return sRefuse(m, "the owner has no inventory");
    if (CUnit* worn = sWornAt(owner, m.sum.bodyLoc))
    {
        sRemoveFrom(inv, worn);
        sComponentsChanged(owner);
    }
    if (owner != GetPlayerUnit())
    {
        // Another owner's taken-off item is not followed any further, so its unit is removed. The
        // local player's goes on to the cursor unless the message says it is leaving.
        sRemoveUnit(m.itemId);
        return true;
    }
    if (m.sum.flags & kLeaving)
    {
        sRemoveUnit(m.itemId);
        return true;
    }
    CUnit* u = sRenewOrUpdate(m, sItem(m.itemId), 0, 0, false);
    if (!u)
        return sRefuse(m, "the item cannot be made");
    sSetBodyLoc(u, 0);
    sToCursor(inv, u);
    // The unmet mark belongs to a worn item, so it is cleared on the cursor and set again by the
    // equipment check if the item is put on and fails.
    ItemsSetFlag(sRec(u), ITEMFLAG_REQS_UNMET, 0);
    return true;
}


// Takes the worn item off its body location: renewed from the stream (the local player's only;
// another's is gone), else updated. False once refused; u is null for another's renewed item.
bool sTakeFromBody(ItemMsg& m, CUnit* owner, Inventory* inv, CUnit** u, bool* local)
{
    CUnit* worn = sWornAt(owner, m.sum.bodyLoc);
    // The id must match what is worn there, so a message about one item cannot take off another
    // that the client has at that location.
    if (!worn || worn->id != m.itemId || !sRemoveFrom(inv, worn))
        return sRefuse(m, "the body location does not hold the item");
    sComponentsChanged(owner);
    *local = owner == GetPlayerUnit();
    *u = worn;
    if (m.sum.flags & kRenew)
    {
        // From here worn is dangling, which is why the out pointer is replaced at once.
        sRemoveUnit(m.itemId);
        *u = *local ? sCreate(m, 0, 0, false) : nullptr;
        if (*local && !*u)
            return sRefuse(m, "the item cannot be made anew");
    }
    else
        sUpdate(*u, m);
    return true;
}
bool sAction09(ItemMsg& m)
{
    CUnit* owner = sOwner(m);
    // kSwapOn is tested first and wins if both bits are set. With neither bit the message changes
    // nothing and counts as handled.
    if (m.sum.flags & kSwapOn)
    {
        if (!owner)
            return true;
        if (owner->type != CUNIT_PLAYER)
            return sRefuse(m, "the owner is no player");
        CUnit* u = sRenewOrUpdate(m, sItem(m.itemId), 0, 0, false);
        if (!u)
            return sRefuse(m, "the item cannot be made");
        sSetBodyLoc(u, m.sum.bodyLoc);
        sPlaceAtBody(owner, u, m.sum.bodyLoc);
        sRefreshMouse();
        return true;
    }
    if (m.sum.flags & kSwapOff)
    {
        if (!owner)
            return true;
        Inventory* inv = CItemsInventory(owner, false);
        if (owner->type != CUNIT_PLAYER || !inv)
            return sRefuse(m, "the owner is no player with an inventory");
        CUnit* u = nullptr;
        bool local = false;
        // sTakeFromBody has already recorded the refusal, so false is passed on without a second
        // count.
        if (!sTakeFromBody(m, owner, inv, &u, &local))
            return false;
        if (local && u)
        {
            sSetBodyLoc(u, 0);
            sToCursor(inv, u);
        }
    }
    return true;
}

bool sAction10(ItemMsg& m)
{
    CUnit* u = sItem(m.itemId);
    if (!u || !sRec(u))
        return true;
    int error = 1;
    std::uint32_t inner = 0;
    // The stream is read into the record that is already there, so the item keeps its unit and its
    // place. A failed read may leave the record partly filled, so the item is then removed
    // altogether.
    ItemsReadFromBuffer(sRec(u), m.stream, m.streamSize, 0, &inner, ITEM_STREAM_VERSION, &error);
    if (error || !ItemsGetBaseRecord(sRec(u)))
    {
        sRemoveUnit(m.itemId);
        return true;
    }
    u->itemFlags = ItemsGetFlags(sRec(u));
    if (!sLocalInventory(false))
        return sRefuse(m, "no local inventory");
    // Tests the flags just read into the record, not those of the summary.
    if (!(u->itemFlags & kKeepCursor))
        sClearLocalCursor();
    return true;
}

CUnit* sActiveStoreNpc()
{
    // An id of 0, or no source installed, means that no store is open; actions 11 and 12 then do
    // nothing. The inventory is made on first use, so the store's items have somewhere to go.
    const std::uint32_t id = s.activeNpc ? s.activeNpc() : 0;
    CUnit* npc = id ? FindUnit(id, CUNIT_MONSTER) : nullptr;
    return npc && CItemsInventory(npc, true) ? npc : nullptr;
}

bool sAction11(ItemMsg& m)
{
    if (m.sum.page == kNoPage)
        return true;
    CUnit* npc = sActiveStoreNpc();
    if (!npc)
        return true;
    CUnit* u = sItem(m.itemId);
    // Two table entries share this handler. ITEM_ACTION_STORE_PAGE takes the item out of the store
    // and removes its unit; the other action creates, renews or updates the item and puts it on
    // the page.
    if (m.action == ITEM_ACTION_STORE_PAGE)
    {
        if (u && sRemoveFrom(CItemsInventory(npc, false), u))
        {
            sRemoveUnit(m.itemId);
            sRefreshMouse();
        }
        return true;
    }
    if (u && (m.sum.flags & kRenew))
    {
        sRemoveFrom(CItemsInventory(npc, false), u);
        sRemoveUnit(m.itemId);
        u = sCreate(m, 0, 0, false);
        // The freshly read record must name the same page as the summary; otherwise the renewed
        // item is not placed.
        if (!u || ItemsGetInvPage(sRec(u)) != m.sum.page)
            return true;
    }
    else if (u)
        sUpdate(u, m), u->mode = kModeStored;
    else
        u = sCreate(m, 0, 0, false);
    if (!u)
        return sRefuse(m, "the item cannot be made");
    sPlaceInPage(m.sum.x, m.sum.y, m.sum.page, npc, u);
    return true;
}

bool sAction13(ItemMsg& m)
{
    CUnit* u = sItem(m.itemId);
    if (!u)
        return true;
    CUnit* p = GetPlayerUnit();
    if (!p)
        return sRefuse(m, "no local player");
    // The direction follows from where the client has the item now: one on the cursor goes into
    // the page, a stored one goes to the cursor, and other modes are left alone.
    if (u->mode == static_cast<std::int32_t>(kModeCursor))
    {
        u = sRenewOrUpdate(m, u, 0, 0, false);
        if (!u)
            return sRefuse(m, "the item cannot be made anew");
        // A swap: the server puts the held item over the one item lying there and lifts that
        // one in its next message; the copy lifts it first so the held one has its cells.
        CUnit* lifted = nullptr;
        Inventory* inv = CItemsInventory(p, false);
        const std::int32_t layout = m.sum.page != kNoPage ? sLayout(p, m.sum.page) : -1;
        if (inv && layout >= 0 && sRec(u))
        {
            Unit* last = nullptr;
            std::int32_t count = 0;
            // A swap needs exactly one stored item under the held one. With none or several,
            // nothing is lifted and sPlaceInPage decides on the cells as they are.
            if (!InventoryCountItemsUnder(inv, sRec(u), m.sum.x, m.sum.y, layout, &last, &count, m.sum.page) &&
                count == 1 && last && last->mode == kModeStored)
            {
                lifted = CItemUnitOf(last);
                if (lifted && !sRemoveFrom(inv, lifted))
                    lifted = nullptr;
            }
        }
        if (m.sum.page != kNoPage && !sPlaceInPage(m.sum.x, m.sum.y, m.sum.page, p, u))
        {
            // The lying item goes back to the cell kept in its static position, so a refused swap
            // does not lose it.
            if (lifted)
                sPlaceInPage(static_cast<std::int32_t>(UnitsGetStaticX(sRec(lifted))),
                             static_cast<std::int32_t>(UnitsGetStaticY(sRec(lifted))), m.sum.page, p, lifted);
            return sRefuse(m, "the page has no room there");
        }
        // Done after the placement, because the cursor has one slot and sPlaceInPage first has to
        // take the held item out of it.
        if (lifted)
            sToCursor(inv, lifted);
        sRefreshMouse();
        return true;
    }
    if (u->mode == static_cast<std::int32_t>(kModeStored))
    {
        Inventory* inv = CItemsInventory(p, false);
        if (!inv || !sRemoveFrom(inv, u))
            return sRefuse(m, "the local inventory does not hold the item");
        u = sRenewOrUpdate(m, u, 0, 0, false);
        if (!u)
            return sRefuse(m, "the item cannot be made anew");
        sToCursor(inv, u);
    }
    return true;
}

bool sAction14(ItemMsg& m)
{
    CUnit* p = GetPlayerUnit();
    if (!p)
        return sRefuse(m, "no local player");
    CUnit* u = sItem(m.itemId);
    if (u)
        sUpdate(u, m);
    else
        u = sCreate(m, 0, 0, true);
    if (!u)
        return sRefuse(m, "the item cannot be made");
    if (!sPlaceInBelt(p, u, m.sum.x))
        return sRefuse(m, "the belt slot is taken");
    // Just the set bit is carried over; its absence does not clear the flag on the record.
    if (m.sum.flags & kBeltMoved)
        ItemsSetFlag(sRec(u), kBeltMoved, 1);
    sClearLocalCursor();
    sBeltColumn(m.sum.x, 1);
    sRefreshMouse();
    return true;
}

bool sAction15(ItemMsg& m)
{
    CUnit* p = GetPlayerUnit();
    Inventory* inv = p ? CItemsInventory(p, false) : nullptr;
    if (!inv)
        return sRefuse(m, "no local inventory");
    CUnit* u = sItem(m.itemId);
    // An item that is unknown or already out of the inventory needs nothing more, and the belt
    // marks stay as they are.
    if (!u || !sRemoveFrom(inv, u))
        return true;
    sBeltHoverReset();
    sBeltColumn(m.sum.x, 0);
    if (m.sum.flags & kLeaving)
    {
        sRemoveUnit(m.itemId);
        return true;
    }
    sUpdate(u, m);
    // sUpdate may have written another mode from the message; sToCursor comes last, so the cursor
    // mode stands.
    sToCursor(inv, u);
    return true;
}

// By the summary's mode, not the copy's: a swap's two messages may come in either order.
bool sAction16(ItemMsg& m)
{
    CUnit* u = sItem(m.itemId);
    CUnit* p = GetPlayerUnit();
    if (!u || !p)
        return true;
    Inventory* inv = CItemsInventory(p, true);
    if (m.sum.mode == kModeCursor)
    {
        // Removed from the belt only if the unit still says belt. When the other half of the swap
        // came first, the item is on the cursor already and the removal is skipped.
        if (u->mode == static_cast<std::int32_t>(kModeBelt) && !sRemoveFrom(inv, u))
            return sRefuse(m, "the belt does not hold the item");
        sUpdate(u, m);
        sToCursor(inv, u);
    }
    else if (m.sum.mode == kModeBelt)
    {
        Unit* there = inv ? InventoryGetBeltItem(inv, m.sum.x) : nullptr;
        if (there && there != sRec(u))
        {
            // The box's item is the other half of a swap: it goes to the cursor.
            sUnhold(sRec(u));
            // The incoming item was unheld first, since it may be the one on the cursor, and this
            // line fills that slot with the displaced one.
            sToCursor(inv, CItemUnitOf(there));
        }
        sUpdate(u, m);
        if (!sPlaceInBelt(p, u, m.sum.x))
            return sRefuse(m, "the belt slot is taken");
        sRefreshMouse();
    }
    return true;
}

bool sAction17(ItemMsg& m)
{
    CUnit* owner = sOwner(m);
    if (!owner)
        return true;
    if (!sHoldsItems(owner))
        return sRefuse(m, "the owner cannot wear items");
    Inventory* inv = CItemsInventory(owner, false);
    if (!inv)
        return sRefuse(m, "the owner has no inventory");
    CUnit* u = nullptr;
    bool local = false;
    if (!sTakeFromBody(m, owner, inv, &u, &local))
        return false;
    // For another owner the work ends with the item off the body: its page contents are not
    // tracked here.
    if (!local || !u)
        return true;
    if (!sPlaceInPage(m.sum.x, m.sum.y, 0, owner, u))
        return sRefuse(m, "page 0 has no room there");
    // Cleared after the placement, as sPlaceInPage sets the mode and page but leaves the body
    // location.
    sSetBodyLoc(u, 0);
    return true;
}

bool sAction18(ItemMsg& m)
{
    if (!GetPlayerUnit())
        return sRefuse(m, "no local player");
    // No flag decides this renewal: a known unit with the id is removed and the item is made from
    // the stream in every case.
    sRemoveUnit(m.itemId);
    CUnit* u = sCreate(m, 0, 0, false);
    if (!u)
        return sRefuse(m, "the item cannot be made");
    sToCursor(sLocalInventory(true), u);
    return true;
}

bool sAction19(ItemMsg& m)
{
    CUnit* ownerUnit = sOwner(m);
    if (!ownerUnit)
        return true;
    Unit* owner = sRec(ownerUnit);
    if (ownerUnit->type != CUNIT_ITEM || !owner)
        return sRefuse(m, "the owner of socket contents is no item");
    CUnit* u = sItem(m.itemId);
    // Walks up from the owner item. If the gem to insert is the owner itself or holds it at some
    // depth, linking them would close a circle that walks over sockets could not leave.
    if (u && sWithin(owner, sRec(u)))
        return sRefuse(m, "an item cannot go into its own sockets");
    if (u)
        sUpdate(u, m);
    else
        u = sCreate(m, 0, 0, false);
    if (!u)
        return sRefuse(m, "the item cannot be made");
    Inventory* inv = CItemsInventory(ownerUnit, true);
    if (!inv)
        return sRefuse(m, "the owner item has no inventory");
    sUnhold(sRec(u));
    if (InventoryAddSocketedItem(inv, sRec(u)))
    {
        // Both modes change after the inventory has accepted the filler, and the cursor it came
        // from is cleared then too.
        u->mode = ITEM_MODE_SOCKETED;
        sRec(u)->mode = ITEM_MODE_SOCKETED;
        if (!(m.sum.flags & kKeepCursor))
            sClearLocalCursor();
    }
    return true;
}

bool sAction20(ItemMsg& m)
{
    CUnit* owner = sOwner(m);
    if (!owner)
        return true;
    if (!sHoldsItems(owner))
        return sRefuse(m, "the owner cannot wear items");
    Inventory* inv = CItemsInventory(owner, true);
    CUnit* u = sItem(m.itemId);
    if (owner == GetPlayerUnit())
    {
        if (!u)
            return true;
        // The local player must already hold the item for it to be put on. For another owner an
        // unknown item is fine and is created below.
        if (!sRemoveFrom(inv, u))
            return sRefuse(m, "the local player does not hold the item");
        sRefreshMouse();
    }
    u = sRenewOrUpdate(m, u, 0, 0, false);
    if (!u)
        return sRefuse(m, "the item cannot be made");
    sSetBodyLoc(u, m.sum.bodyLoc);
    sPlaceAtBody(owner, u, m.sum.bodyLoc);
    return true;
}

bool sAction21(ItemMsg& m)
{
    CUnit* owner = sOwner(m);
    if (!owner)
        return true;
    Inventory* inv = CItemsInventory(owner, true);
    if (owner->type != CUNIT_PLAYER || !inv)
        return sRefuse(m, "the owner is no player with an inventory");
    const bool local = owner == GetPlayerUnit();
    CUnit* old = sItem(m.itemId);
    // The mode in the message picks the place, and each case builds the item anew from the stream
    // instead of updating it. Stored, belt and cursor concern the local player alone and do
    // nothing for others; worn applies to whichever player is named.
    switch (m.sum.mode)
    {
    case kModeStored:
    {
        if (!local)
            return true;
        if (old)
        {
            // A known item has to be in the local inventory; if it is not, the message is refused
            // before the unit is removed, so the old copy survives.
            if (!sRemoveFrom(inv, old))
                return sRefuse(m, "the local inventory does not hold the item");
            sRemoveUnit(m.itemId);
        }
        if (m.sum.page == kNoPage)
            return true;
        CUnit* u = sCreate(m, 0, 0, false);
        if (!u)
            return sRefuse(m, "the item cannot be made");
        if (!sPlaceInPage(m.sum.x, m.sum.y, m.sum.page, owner, u))
            return sRefuse(m, "the page has no room there");
        sRefreshMouse();
        return true;
    }
    case kModeWorn:
    {
        CUnit* worn = sWornAt(owner, m.sum.bodyLoc);
        if (!worn)
            return true;
        if (!sRemoveFrom(inv, worn))
            return sRefuse(m, "the body location does not hold the item");
        sRemoveUnit(worn->id);
        CUnit* u = sCreate(m, 0, 0, false);
        if (!u)
            return sRefuse(m, "the item cannot be made");
        sSetBodyLoc(u, m.sum.bodyLoc);
        if (sPlaceAtBody(owner, u, m.sum.bodyLoc) && local && !(m.sum.flags & kKeepCursor))
            sClearLocalCursor();
        sRefreshMouse();
        return true;
    }
    case kModeBelt:
    {
        if (!local)
            return true;
        if (old)
        {
            if (!sRemoveFrom(inv, old))
                return sRefuse(m, "the belt does not hold the item");
            sBeltColumn(m.sum.x, 0);
            sRemoveUnit(m.itemId);
        }
        sBeltHoverReset();
        CUnit* u = sCreate(m, 0, 0, false);
        if (!u)
            return sRefuse(m, "the item cannot be made");
        // A belt the server fills where the client has no room: this game's copy cannot go on.
        if (!sPlaceInBelt(owner, u, m.sum.x))
        {
            // The new unit is held by nothing at this point, so it is removed before the client
            // asks to leave.
            sRemoveUnit(m.itemId);
            StateSendLeaveGame();
            return sRefuse(m, "the belt slot is taken: leaving the game");
        }
        sBeltColumn(m.sum.x, 1);
        sRefreshMouse();
        return true;
    }
    case kModeCursor:
    {
        if (!local)
            return true;
        sBeltHoverReset();
        if (old)
            sRemoveUnit(m.itemId);
        CUnit* u = sCreate(m, 0, 0, false);
        if (!u)
            return sRefuse(m, "the item cannot be made");
        sToCursor(inv, u);
        sRefreshMouse();
        return true;
    }
    default:
        return true;
    }
}

bool sAction22(ItemMsg& m)
{
    CUnit* owner = sOwner(m);
    if (!owner)
        return true;
    // Only a player or a monster holds a cursor: an item named as the owner would be freed with
    // the item it names, inventory and all.
    Inventory* inv = sHoldsItems(owner) ? CItemsInventory(owner, true) : nullptr;
    if (!inv)
        return sRefuse(m, "the owner cannot hold items");
    sRemoveUnit(m.itemId);
    CUnit* u = sCreate(m, 0, 0, false);
    if (!u)
        return sRefuse(m, "the item cannot be made");
    StatsSetUnitStat(sRec(u), kStatQuantity, 1, 0); // a one-piece copy of a stack
    sToCursor(inv, u);
    return true;
}

bool sAction23(ItemMsg& m)
{
    CUnit* owner = sOwner(m);
    if (!owner)
        return true;
    Inventory* inv = CItemsInventory(owner, true);
    if (owner->type != CUNIT_PLAYER || !inv)
        return sRefuse(m, "the owner is no player with an inventory");
    if (!(m.sum.flags & kRenew))
        return sRefuse(m, "a replacement must be a whole new item");
    // First the unit with this id goes, wherever it was held, then whatever else is worn at the
    // location. If both are the same item, the second lookup finds the place empty.
    if (CUnit* known = sItem(m.itemId))
    {
        sRemoveFrom(inv, known);
        sRemoveUnit(m.itemId);
    }
    if (CUnit* worn = sWornAt(owner, m.sum.bodyLoc))
    {
        sRemoveFrom(inv, worn);
        sRemoveUnit(worn->id);
    }
    CUnit* u = sCreate(m, 0, 0, false);
    if (!u)
        return sRefuse(m, "the item cannot be made");
    sSetBodyLoc(u, m.sum.bodyLoc);
    sPlaceAtBody(owner, u, m.sum.bodyLoc);
    sRefreshMouse();
    return true;
}

using ActionFn = bool (*)(ItemMsg&);
// Indexed by action number. Between them the two tables cover 0 to 23 with no action in both, so
// an action sent under the wrong message id, such as 4 as an owned one, finds a null entry and is
// ignored.
constexpr ActionFn kWorldActions[24] = {sAction00, sAction01, sAction02, sAction03, sAction04, nullptr,
                                        nullptr,   nullptr,   nullptr,   nullptr,   sAction10, sAction11,
                                        sAction11, sAction13, sAction14, sAction15, sAction16, nullptr,
                                        sAction18, nullptr,   nullptr,   nullptr,   nullptr,   nullptr};
constexpr ActionFn kOwnedActions[24] = {nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   sAction05,
                                        sAction06, sAction07, sAction08, sAction09, nullptr,   nullptr,
                                        nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   sAction17,
                                        nullptr,   sAction19, sAction20, sAction21, sAction22, sAction23};

void sHandleAction(const std::uint8_t* bytes, int length, bool owned)
{
    ItemMsg m;
    m.owned = owned;
    const std::uint32_t head = owned ? ITEM_ACTION_OWNED_HEAD : ITEM_ACTION_WORLD_HEAD;
    if (!bytes || length < static_cast<int>(head) || length > static_cast<int>(sizeof m.bytes))
    {
        // The id is read straight from offset 4 for the log line alone, and only when the message
        // has the 8 bytes that this takes.
        m.itemId = bytes && length >= 8 ? ReadLe32(bytes + 4) : 0;
        sRefuse(m, "the message is too short or too long for an item");
        return;
    }
    // The rest of the array stays zero, so reads past the message's end but within the array give
    // zeros.
    std::memcpy(m.bytes, bytes, static_cast<std::size_t>(length));
    m.length = length;
    ProtoItemActionWorldHead world;
    ProtoItemActionOwnedHead held;
    ProtoItemStream stream;
    if (owned && ProtoDecodeItemAction(m.bytes, length, held, &stream))
    {
        m.action = held.action, m.component = held.component, m.itemId = held.itemId;
        m.ownerType = held.ownerType;
        m.ownerId = held.ownerId;
    }
    else if (!owned && ProtoDecodeItemAction(m.bytes, length, world, &stream))
        m.action = world.action, m.component = world.component, m.itemId = world.itemId;
    m.stream = stream.bytes;
    m.streamSize = stream.size;
    // The bound is tested before indexing. An action with no handler is counted as ignored and
    // returns before the stream is touched, so neither the cursor nor the change sink runs.
    const ActionFn fn = m.action < 24 ? (owned ? kOwnedActions : kWorldActions)[m.action] : nullptr;
    if (!fn)
    {
        ++s.stats.ignored;
        return;
    }
    if (m.action != ITEM_ACTION_CURSOR_DROP &&
        !ItemsPeekStreamHeader(m.stream, m.streamSize, 0, &m.sum, ITEM_STREAM_VERSION))
    {
        sRefuse(m, "the item stream's head cannot be read");
        return;
    }
    // Read once before anything moves, so a stream that fails halfway changes nothing.
    if (m.action != ITEM_ACTION_CURSOR_DROP && !sStreamReads(m))
    {
        sRefuse(m, "the item stream cannot be read");
        return;
    }
    if (fn(m))
    {
        ++s.stats.handled;
        ++s.stats.byAction[m.action];
        // The unit and the owner are looked up again by id because the handler may have removed or
        // replaced them. A missing item is passed as null, and the refresh still runs for the
        // owner and the local player.
        CItemSettleAfterMove(sRec(sItem(m.itemId)), m.owned ? sOwner(m) : nullptr);
    }
    // Runs after a refusal too, since a handler can refuse when part of its work, such as emptying
    // the cursor, is done.
    sShowLocalCursor();
    if (s.changed)
        s.changed();
    // Answered either way: the item's request no longer waits.
    if (CUnit* u = sItem(m.itemId))
        CUnitSetStateBit(u, kPendingState, false);
}
} // namespace

Unit* CItemRecord(const CUnit* unit) { return unit && unit->type == CUNIT_ITEM ? unit->model : nullptr; }

Inventory* CItemsInventory(CUnit* holder, bool make)
{
    if (!holder)
        return nullptr;
    if (!holder->model)
    {
        // A record is made on demand for a player or a monster alone. An item gets its own in
        // sCreate, and without one it has no inventory here. With make false nothing is allocated.
        if (!make || (holder->type != CUNIT_PLAYER && holder->type != CUNIT_MONSTER))
            return nullptr;
        Unit* rec = UnitsAlloc(0, holder->type == CUNIT_PLAYER ? UNIT_PLAYER : UNIT_MONSTER);
        rec->unitId = holder->id;
        rec->classId = holder->classId;
        StatsAllocUnitStatsEx(rec, 0, nullptr, nullptr);
        holder->model = rec;
    }
    Unit* rec = holder->model;
    if (!rec->inventory && make)
        InventoryAlloc(0, rec);
    return rec->inventory;
}

CUnit* CItemUnitOf(const Unit* record) { return record ? FindUnit(record->unitId, CUNIT_ITEM) : nullptr; }

void CItemsFreeUnit(CUnit* unit)
{
    if (!unit || !unit->model)
        return;
    Unit* rec = unit->model;
    // Detached before the sink is called and the record freed, so the unit no longer leads to a
    // record that is going away. The sink gets the record while it is still whole and must not
    // keep it.
    unit->model = nullptr;
    if (unit->type == CUNIT_ITEM)
    {
        if (s.removed)
            s.removed(rec);
        return sFreeRecord(rec);
    }
    if (rec->inventory)
        InventoryFree(rec->inventory);
    UnitsFree(rec);
}

void ItemMsgActionWorld(const std::uint8_t* m, int length) { sHandleAction(m, length, false); }
void ItemMsgActionOwned(const std::uint8_t* m, int length) { sHandleAction(m, length, true); }

void ItemMsgCursorUpdate(const std::uint8_t* m, int length)
{
    ProtoItemCursorUpdate f;
    if (!m || !ProtoDecode(m, length, f))
        return;
    const std::uint8_t kind = f.slot;
    const std::uint32_t id = f.itemId;
    const std::uint16_t value = f.value;
    CUnit* u = sItem(id);
    ++s.stats.handled;
    // Both values together end the use of an item: the in-use mark and the pending bit go, and the
    // mouse returns to what is really held. This runs for an unknown item as well.
    if (value == 0xFFFF && kind == 0xFF)
    {
        if (u && sRec(u))
        {
            ItemsSetFlag(sRec(u), kInUse, 0), u->itemFlags &= ~kInUse;
            CUnitSetStateBit(u, kPendingState, false);
        }
        // The mouse goes back to what the player's copy holds, if anything.
        if (StateCursorIsApplying() || StateCursorIsItemAction())
            StateCursorSetItem(nullptr);
        // The applied item was cleared first, because sShowLocalCursor leaves the mouse alone
        // while one is being applied and nothing is held.
        sShowLocalCursor();
        return;
    }
    // Kinds 0 and 2 use the inventory panel.
    if ((kind == 0 || kind == 2) && !ClientUiGetPanelState(1))
        if (const auto fn = ClientGetUiEntries().setPanelState)
            fn(1, 0, 0);
    if (!u || !sRec(u))
        return;
    // The same value with another kind starts a use, and the mark then stays until the ending
    // message above.
    if (value == 0xFFFF)
        ItemsSetFlag(sRec(u), kInUse, 1), u->itemFlags |= kInUse;
    // The item stays where it lies; the cursor shows it until a click names its target.
    StateCursorSetItemBuySell(u, kind);
}

bool CItemsApplyCursorTo(CUnit* target)
{
    CUnit* used = StateCursorGetItem();
    if (!target || !used)
        return false;
    // Only a request is sent. The cursor keeps its item until the server answers, as
    // ItemMsgCursorUpdate does the clearing.
    if (StateCursorIsApplying())
        StateSendFields(ProtoCmdTwoIds{used->id, target->id}, CCMD_APPLY_ITEM_TO_ITEM);
    else if (StateCursorIsItemAction())
        StateSendFields(ProtoCmdId{target->id}, CCMD_ITEM_CMD_4C);
    else
        return false;
    return true;
}

bool CItemsCancelItemCursor()
{
    // An item action is cancelled with the id 0xFFFFFFFF in place of a target, and an application
    // by naming the used item as its own target.
    if (StateCursorIsItemAction())
        StateSendFields(ProtoCmdId{0xFFFFFFFFu}, CCMD_ITEM_CMD_4C);
    else if (CUnit* used = StateCursorIsApplying() ? StateCursorGetItem() : nullptr)
        StateSendFields(ProtoCmdTwoIds{used->id, used->id}, CCMD_APPLY_ITEM_TO_ITEM);
    else
        return false;
    return true;
}

void ItemMsgSetFlags(const std::uint8_t* m, int length)
{
    // One byte of message id, then three 32-bit values: the item id at 1, the flag bits at 5 and
    // on or off at 9, which makes 13 bytes. Any nonzero third value sets the bits.
    if (!m || length < 13)
        return;
    CUnit* u = sItem(ReadLe32(m + 1));
    if (!u || !sRec(u))
        return;
    ItemsSetFlag(sRec(u), ReadLe32(m + 5), ReadLe32(m + 9) ? 1 : 0);
    u->itemFlags = ItemsGetFlags(sRec(u));
    ++s.stats.handled;
}

void ItemMsgClearCursorItem(const std::uint8_t* m, int length)
{
    ProtoUnitRef f;
    if (!m || !ProtoDecode(m, length, f))
        return;
    CUnit* p = GetPlayerUnit();
    if (!p || f.unitType != CUNIT_PLAYER || f.unitId != p->id)
        return;
    Inventory* inv = CItemsInventory(p, false);
    Unit* cursor = inv ? InventoryGetCursorItem(inv) : nullptr;
    if (!cursor)
        return;
    // The id is copied and the slot emptied before the unit is removed, since the removal frees
    // the record that cursor points to.
    const std::uint32_t id = cursor->unitId;
    InventorySetCursorItem(inv, nullptr);
    sRemoveUnit(id);
    sShowLocalCursor();
    ++s.stats.handled;
}

void ItemMsgConsumed(const std::uint8_t* m, int length)
{
    ProtoUnitRef f;
    if (!m || !ProtoDecode(m, length, f))
        return;
    if (CUnit* u = FindUnit(f.unitId, f.unitType))
        CUnitSetStateBit(u, kPendingState, false);
}

void ItemMsgUnitRefresh(const std::uint8_t* m, int length)
{
    ProtoUnitRefresh f;
    if (!m || !ProtoDecode(m, length, f))
        return;
    CUnit* u = FindUnit(f.unitId, f.unitType);
    CItemRefreshEquipment(u);
    sComponentsChanged(u);
}

void ItemMsgOwnerUpdate(const std::uint8_t* m, int length)
{
    constexpr std::uint32_t kUnusable = 256, kUsableAgain = 512, kBrokenFlag = 0x100;
    ProtoItemOwnerUpdate f;
    if (!m || !ProtoDecode(m, length, f))
        return;
    CUnit* owner = FindUnit(f.ownerId, f.ownerType);
    CUnit* u = sItem(f.itemId);
    const std::uint32_t change = f.flag, value = f.value;
    if (!owner || !u || !sRec(u) || (change != kUnusable && change != kUsableAgain))
        return;
    // Change 256 sets the broken flag for a nonzero value and clears it for 0; change 512 clears
    // it whatever the value is. The equipment check below reads this flag, so it has to be written
    // first.
    ItemsSetFlag(sRec(u), kBrokenFlag, change == kUnusable ? (value ? 1 : 0) : 0);
    u->itemFlags = ItemsGetFlags(sRec(u));
    CItemRefreshEquipment(owner);
    sComponentsChanged(owner);
    ++s.stats.handled;
}

void ItemMsgPlayerCorpse(const std::uint8_t* m, int length)
{
    ProtoUnitRef f;
    if (!m || !ProtoDecode(m, length, f))
        return;
    CUnit* unit = FindUnit(f.unitId, f.unitType);
    Inventory* inv = CItemsInventory(unit, false);
    if (!inv)
        return;
    InventoryRemoveAllItems(inv);
    sComponentsChanged(unit);
    ++s.stats.handled;
}

void CItemsDropWornItems(CUnit* unit)
{
    Inventory* inv = CItemsInventory(unit, false);
    if (!inv)
        return;
    std::vector<std::uint32_t> gone;
    // The ids are gathered while the items come out of the inventory, and the units are removed in
    // a second loop when nothing worn refers to them any more.
    for (std::uint8_t loc = 0; loc < INVENTORY_BODY_LOCS; ++loc)
        if (CUnit* worn = sWornAt(unit, loc); worn && sRemoveFrom(inv, worn))
            gone.push_back(worn->id);
    for (std::uint32_t id : gone)
        sRemoveUnit(id);
    if (!gone.empty())
    {
        sComponentsChanged(unit);
        sRefreshMouse();
    }
}

// One function per sink: a later call replaces the earlier one, and null switches it off, as the
// callers test before they call.
void CItemsSetChangeSink(void (*changed)()) { s.changed = changed; }
void CItemsSetRemovalSink(void (*removed)(Unit* record)) { s.removed = removed; }
void CItemsSetCubeItemSink(void (*placed)(std::uint32_t code)) { s.cubeItem = placed; }
void CItemsSetActiveNpcSource(std::uint32_t (*activeNpc)()) { s.activeNpc = activeNpc; }
const CItemsStats& CItemsGetStats() { return s.stats; }
void CItemsResetStats() { s.stats = CItemsStats{}; }

int CItemsListHolder(CUnit* holder, CItemView* out, int capacity)
{
    Inventory* inv = CItemsInventory(holder, false);
    if (!inv)
        return 0;
    int count = 0;
    auto add = [&](Unit* rec)
    {
        // Items past the capacity are counted but not written, so a caller can pass a null buffer
        // to learn the size it needs and must not read past its own capacity.
        if (count < capacity && out)
        {
            CItemView& v = out[count];
            v = CItemView{};
            v.id = rec->unitId;
            const std::uint32_t code = ItemsGetBaseRecord(rec) ? ItemsGetCode(rec) : 0;
            // The code is unpacked from its lowest byte up, then blanks are cut from the end: "hst
            // " becomes "hst".
            for (int i = 0; i < 4; ++i)
                v.code[i] = static_cast<char>((code >> (8 * i)) & 0xFF);
            for (int i = 3; i >= 0 && v.code[i] == ' '; --i)
                v.code[i] = 0;
            v.mode = rec->mode;
            v.page = ItemsGetInvPage(rec);
            v.x = static_cast<std::int32_t>(UnitsGetStaticX(rec));
            v.y = static_cast<std::int32_t>(UnitsGetStaticY(rec));
            v.bodyLoc = ItemsGetBodyLoc(rec);
        }
        ++count;
    };
    for (Unit* rec = InventoryGetFirstItem(inv); rec; rec = InventoryGetNextItem(rec))
        add(rec);
    // The cursor item is added apart from the inventory walk and comes last in the list.
    if (Unit* cursor = InventoryGetCursorItem(inv))
        add(cursor);
    return count;
}

std::int32_t CItemGetDropSoundAndFrame(const CUnit* unit, std::int32_t* frame)
{
    std::int32_t delay = 12, sound = 0;
    const Unit* rec = unit ? CItemRecord(unit) : nullptr;
    const ItemsRecord* base = rec ? ItemsGetBaseRecord(rec) : nullptr;
    if (base)
    {
        if (static_cast<std::int16_t>(base->wDropSound) > 0)
            sound = static_cast<std::int16_t>(base->wDropSound);
        if (base->nDropSfxFrame)
            delay = base->nDropSfxFrame;
        const std::uint32_t quality = ItemsGetQuality(rec);
        std::int32_t own = 0, ownFrame = 0;
        if (quality == 7)
            if (const UniqueItemsRecord* u =
                    DataTblsGetUniqueItemsRecord(static_cast<std::int32_t>(ItemsGetQualityIndex(rec))))
                own = static_cast<std::int16_t>(u->wDropSound), ownFrame = u->nDropSfxFrame;
        if (quality == 5)
            if (const SetItemsRecord* set =
                    DataTblsGetSetItemsRecord(static_cast<std::int32_t>(ItemsGetQualityIndex(rec))))
                own = static_cast<std::int16_t>(set->wDropSound), ownFrame = set->nDropSfxFrame;
        // A unique or set item's own sound wins over the base item's, and its frame counts just
        // together with that sound. With base sound 30 at frame 14 and a unique sound 45 at frame
        // 0, the result is sound 45 at frame 14.
        if (own >= 1)
        {
            sound = own;
            if (ownFrame)
                delay = ownFrame;
        }
    }
    if (frame)
        *frame = delay;
    return sound;
}

void CItemUpdateFrame(CUnit* unit)
{
    if (!unit || unit->type != CUNIT_ITEM)
        return;
    if (unit->mode == static_cast<std::int32_t>(kModeFalling))
    {
        // The fall lasts the frames of the drop sound's default delay (no item art gives its own).
        unit->animPos += 256;
        // Progress is kept in 256ths of a frame: with a fall of 12 frames the twelfth call reaches
        // 3072 and lands the item.
        if (unit->animPos < CITEM_FALL_FRAMES * 256)
            return;
        unit->mode = static_cast<std::int32_t>(kModeFloor);
    }
    // Tested afresh, not as an else, so an item that has just landed gets its flag and overlay in
    // the same call. The overlay is added if it is lacking, which keeps later frames from stacking
    // it.
    if (unit->mode == static_cast<std::int32_t>(kModeFloor))
    {
        unit->flags1 |= 0x2u;
        if (!GfxHasUnitOverlay(unit, kGroundOverlay))
            GfxAddUnitOverlay(unit, kGroundOverlay, 6, 8, 0, 0, 8, 0);
    }
    else
        unit->flags1 &= ~0x2u;
}
