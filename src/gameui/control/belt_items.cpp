/*
 * Connects the belt in the control panel to the local player's inventory. BeltItemsInstall hands
 * out the functions that describe a box and the cursor item for drawing, and the entries for
 * clicks and uses. A click or use looks the item up afresh, sends one request to the server and
 * then sets the blocked state on the item; nothing here moves an item or clears that state. A
 * change of items also runs sUpdateBeltType, which keeps the drawn belt in step with the one worn.
 */
#include "gameui/control/belt_items.h"

#include "client/act/game_act.h"
#include "client/core/senders.h"
#include "client/units/client_effects.h"
#include "client/units/client_items.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"
#include "gameui/control_panel.h"
#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_parts.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/units/unit.h"
#include "proto/client_commands.h"
#include "tables/items/items.h"

namespace
{
// The client's mark on an item whose request waits for the server's answer.
constexpr std::int32_t kBlockedState = 54;
constexpr std::int32_t kVoiceNotUsable = 20;

BeltItemsNotes sNotes;

Inventory* sLocalInventory()
{
    CUnit* p = GetPlayerUnit();
    return p ? CItemsInventory(p, false) : nullptr;
}

CUnit* sUnitOf(Unit* record) { return CItemUnitOf(record); }

bool sBlocked(Unit* record)
{
    // An item without a client unit has nowhere to carry the mark, so it counts as blocked and no
    // request goes out for it.
    const CUnit* u = sUnitOf(record);
    return !u || CUnitHasState(u, kBlockedState);
}
void sBlock(Unit* record)
{
    if (CUnit* u = sUnitOf(record))
        CUnitSetStateBit(u, kBlockedState, true);
}

void sPlayItemSound(Unit* record, bool use)
{
    const ItemsRecord* row = ItemsGetBaseRecord(record);
    if (!row)
        return;
    const std::uint16_t id = use ? row->wUseSound : row->wDropSound;
    if (id)
        PlayGameSound(id, nullptr, 0, 0, 0);
    ++(use ? sNotes.useSounds : sNotes.dropSounds);
}

bool sBeltItem(int box, BeltItemView* out)
{
    Inventory* inv = sLocalInventory();
    Unit* record = inv ? InventoryGetBeltItem(inv, box) : nullptr;
    const ItemsRecord* row = record ? ItemsGetBaseRecord(record) : nullptr;
    if (!row)
        return false;
    // One static buffer a box, since the text handed out through out->code must outlive this call;
    // it holds until the same box is asked for again.
    static char codes[INVENTORY_BELT_SLOTS][5];
    char* code = codes[box & (INVENTORY_BELT_SLOTS - 1)];
    const std::uint32_t c = ItemsGetCode(record);
    // The code is packed lowest byte first: 0x20317068 unpacks to 'h', 'p', '1' and a space.
    for (int i = 0; i < 4; ++i)
        code[i] = static_cast<char>((c >> (8 * i)) & 0xFF);
    code[4] = 0;
    *out = BeltItemView{};
    out->usable = row->nUseable == 1;
    // Three causes show alike: flag 0x4 on the item, a base row that is not useable, and a request
    // still waiting.
    out->blocked = (ItemsGetFlags(record) & 0x4) || !out->usable || sBlocked(record);
    out->code = code;
    return true;
}

bool sBeltCursor(BeltCursorItem* out)
{
    Inventory* inv = sLocalInventory();
    Unit* record = inv ? InventoryGetCursorItem(inv) : nullptr;
    const ItemsRecord* row = record ? ItemsGetBaseRecord(record) : nullptr;
    if (!row)
        return false;
    out->beltable = ItemsIsBeltable(record) != 0;
    out->swappable = out->beltable && row->nUseable == 1 && row->nBelt == 1;
    return true;
}
// The belt worn at body location 8 sets the belt's type; without one the default belt shows.
void sUpdateBeltType()
{
    // An item at this location that has a base row but is not of the belt type leaves the last
    // belt type as it was.
    constexpr std::int32_t kBeltLoc = 8, kBeltItemType = 19, kDefaultBelt = 2;
    Inventory* inv = sLocalInventory();
    Unit* belt = inv ? InventoryGetItemAtBodyLoc(inv, kBeltLoc) : nullptr;
    const ItemsRecord* row = belt ? ItemsGetBaseRecord(belt) : nullptr;
    if (!row)
        SetBeltType(kDefaultBelt);
    else if (ItemsCheckItemType(belt, kBeltItemType))
        SetBeltType(row->nBelt);
}
} // namespace

void BeltClickBox(int box)
{
    Inventory* inv = sLocalInventory();
    if (!inv || box < 0 || box >= INVENTORY_BELT_SLOTS)
        return;
    Unit* cursor = InventoryGetCursorItem(inv);
    Unit* inBox = InventoryGetBeltItem(inv, box);
    // With an empty cursor a click can only take. An empty box or a blocked item then sends
    // nothing.
    if (!cursor)
    {
        if (inBox && !sBlocked(inBox))
        {
            MsgSendFields(ProtoCmdId{inBox->unitId}, CCMD_TAKE_FROM_BELT);
            sBlock(inBox);
        }
        return;
    }
    if (!ItemsGetBaseRecord(cursor) || !ItemsIsBeltable(cursor))
        return;
    if (!sBlocked(cursor))
    {
        // The second field depends on the box: the other item's id for a swap, the box number when
        // it is empty.
        if (inBox)
            MsgSendFields(ProtoCmdTwoIds{cursor->unitId, inBox->unitId}, CCMD_SWAP_BELT_ITEM);
        else
            MsgSendFields(ProtoCmdTwoIds{cursor->unitId, static_cast<std::uint32_t>(box)}, CCMD_PUT_IN_BELT);
        sBlock(cursor);
    }
    sPlayItemSound(cursor, false);
}

void BeltUseItem(int slot, bool onHireling)
{
    // Outside an expansion game the request is not refused; it becomes a use on the player.
    onHireling = onHireling && ClientIsExpansionGame();
    Inventory* inv = sLocalInventory();
    // No use while an item hangs on the cursor or the game menu is open.
    if (!inv || slot < 0 || slot >= INVENTORY_BELT_SLOTS || InventoryGetCursorItem(inv) ||
        GetPanelStateFast(PANEL_GAME_MENU))
        return;
    Unit* record = InventoryGetBeltItem(inv, slot);
    const ItemsRecord* row = record ? ItemsGetBaseRecord(record) : nullptr;
    if (!row)
        return;
    // Quest and unique items are read, never drunk.
    if (row->nUnique == 1 || row->nQuest == 1)
    {
        sNotes.readItem = record->unitId;
        return;
    }
    if (row->nUseable != 1)
    {
        PlayUnitVoiceEvent(GetPlayerUnit(), kVoiceNotUsable);
        return;
    }
    if (sBlocked(record))
        return;
    MsgSendFields(ProtoCmdUseBeltItem{record->unitId, onHireling ? 1u : 0u, 0});
    // Marked after the send, so a repeated key press stops at the sBlocked test above.
    sBlock(record);
    // Placeholder: the hireling's own voice answers a use on it; its voice is not looked up yet.
    if (!onHireling)
        sPlayItemSound(record, true);
    BeltResetHover();
}

void BeltItemsInstall()
{
    CtrlPanelSetBeltSource(sBeltItem, sBeltCursor);
    CItemsSetChangeSink(sUpdateBeltType);
    GameUiGetParts().beltEquipped = []
    {
        Inventory* inv = sLocalInventory();
        Unit* belt = inv ? InventoryGetItemAtBodyLoc(inv, 8) : nullptr;
        return belt && ItemsGetBaseRecord(belt) && ItemsCheckItemType(belt, 19) != 0;
    };
    GameUiGetParts().beltClick = BeltClickBox;
    GameUiGetParts().beltUseItem = BeltUseItem;
}

const BeltItemsNotes& BeltItemsGetNotes() { return sNotes; }
void BeltItemsResetNotes() { sNotes = BeltItemsNotes{}; }
