#include "server/item_messages.h"


#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_stream.h"
#include "model/units/unit.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_position.h"
#include "model/units/unit_static_position.h"
#include "platform/byte_order.h"
#include "proto/game_flow_fields.h"
#include "proto/item_fields.h"
#include "proto/stream_messages.h"
#include "platform/fatal.h"
#include "server/clients.h"
#include "server/message_blocks.h"
#include "util/log_thread.h"

namespace
{
constexpr std::uint8_t kNoUnitType = 6;
constexpr std::uint32_t kNoUnitId = 0xFFFFFFFFu;
constexpr int kStoreVisible = 56;
constexpr int kStorePage = 57;

// An item without a base record gets component 0 and the lookup is not made.
std::uint8_t sComponent(Unit* unit, Unit* item)
{
    return ItemsGetBaseRecord(item) ? std::uint8_t(UnitsGetComponentForItem(unit, item)) : 0;
}

// The stream written with the extra flags on the item for that moment only.
std::uint32_t sWriteStream(Unit* item, std::uint8_t* out, std::uint32_t room, std::uint32_t extraFlags,
                           int streamArgument)
{
    // Dereferenced unchecked: callers must have passed sSendable first.
    ItemData* data = ItemsData(item);
    const std::uint32_t saved = data->itemFlags;
    // ItemsWriteToBuffer takes no flags of its own, so the extra ones travel in the item. Putting
    // the saved word back, rather than masking bits off, keeps an extra flag the item already had.
    data->itemFlags = saved | extraFlags;
    const std::uint32_t used = ItemsWriteToBuffer(item, out, room, 0, 0, streamArgument);
    data->itemFlags = saved;
    return used;
}

// Guards both Core functions: the stream needs the item's data and its base record.
bool sSendable(GameClient* client, Unit* item) { return client && ItemsData(item) && ItemsGetBaseRecord(item); }

bool sIsClientOf(GameClient* client, Unit* player) { return client && player && client->playerUnit == player; }

// Actions whose world message goes only to the client of the player named.
bool sOwnClientOnly(std::uint8_t action)
{
    switch (action)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 10:
    case 13:
    case 14:
        return true;
    default:
        return false;
    }
}

// Sends with the item shown on its saved page.
template <typename Send>
int sOnSavedPage(Unit* item, Send send)
{
    // The send must write its stream before it returns, as the page is switched back right after.
    // An item on page 0 with saved page 3 is written as on page 3 and is on page 0 again
    // afterwards, whether or not the send succeeded.
    const std::uint8_t page = ItemsGetInvPage(item);
    ItemsSetInvPage(item, ItemsGetSavedPage(item));
    const int sent = send();
    ItemsSetInvPage(item, page);
    return sent;
}

// A null unit is sent as type 6 with id 0, unlike the owned messages, which use 0xFFFFFFFF for a
// missing owner.
void sSendUnitRef(GameClient* client, std::uint8_t id, const Unit* unit)
{
    SCmdQueueFieldsAs(client, id,
                      ProtoUnitRef{unit ? std::uint8_t(unit->unitType) : kNoUnitType, unit ? unit->unitId : 0});
}

void sSendRefresh(GameClient* client, std::uint8_t id, const Unit* unit, std::uint8_t value)
{
    SCmdQueueFieldsAs(
        client, id,
        ProtoUnitRefresh{unit ? std::uint8_t(unit->unitType) : kNoUnitType, value, unit ? unit->unitId : 0, {}});
}
} // namespace

// Returns 1 when the message was queued. The client needs a player unit because the component is
// worked out for that unit.
int SCmdSendItemActionWorldCore(GameClient* client, Unit* item, std::uint8_t action, std::uint32_t extraFlags,
                                int streamArgument)
{
    if (!sSendable(client, item) || !client->playerUnit)
        return 0;
    std::uint8_t m[ITEM_ACTION_WORLD_HEAD + ITEM_ACTION_WORLD_STREAM_MAX] = {};
    const std::uint32_t used =
        sWriteStream(item, m + ITEM_ACTION_WORLD_HEAD, ITEM_ACTION_WORLD_STREAM_MAX, extraFlags, streamArgument);
    // A length of 0 means the stream did not fit; nothing is queued, and the socketed items are
    // not sent either.
    if (used == 0)
    {
        LogMessage("Items: item %u does not fit an item message; not sent", item->unitId);
        return 0;
    }
    // The head is finished after the stream because it needs the stream's length; the call also
    // yields the length of the whole message.
    SCmdQueueMessage(
        client, m,
        ProtoFinishItemAction(
            m, ProtoItemActionWorldHead{action, 0, sComponent(client->playerUnit, item), item->unitId}, used));
    SCmdSendSocketedItems(client, item, extraFlags);
    return 1;
}

// Differs from the world message in naming an owner, and the component is the owner's. A null
// owner goes out as type 6 and id 0xFFFFFFFF.
int SCmdSendItemActionOwnedCore(GameClient* client, Unit* owner, Unit* item, std::uint8_t action,
                                std::uint32_t extraFlags, int streamArgument)
{
    if (!sSendable(client, item))
        return 0;
    std::uint8_t m[ITEM_ACTION_OWNED_HEAD + ITEM_ACTION_OWNED_STREAM_MAX] = {};
    const std::uint32_t used =
        sWriteStream(item, m + ITEM_ACTION_OWNED_HEAD, ITEM_ACTION_OWNED_STREAM_MAX, extraFlags, streamArgument);
    if (used == 0)
    {
        LogMessage("Items: item %u does not fit an item message; not sent", item->unitId);
        return 0;
    }
    const ProtoItemActionOwnedHead head{action,
                                        0,
                                        sComponent(owner, item),
                                        item->unitId,
                                        owner ? std::uint8_t(owner->unitType) : kNoUnitType,
                                        owner ? owner->unitId : kNoUnitId};
    SCmdQueueMessage(client, m, ProtoFinishItemAction(m, head, used));
    // Queued after the item's own message, since the inner items name this item as their owner.
    SCmdSendSocketedItems(client, item, extraFlags);
    return 1;
}

int SCmdSendItemActionWorld(GameClient* client, Unit* player, Unit* item, std::uint8_t action,
                            std::uint32_t extraFlags)
{
    if (sOwnClientOnly(action) && !sIsClientOf(client, player))
        return 0;
    // Must precede the stream. Unlike the flags and the page, the zeroed position is not put back
    // after sending.
    if (action == ITEM_ACTION_DROP_SELF && item && item->position)
    {
        UnitsSetStaticX(item, 0);
        UnitsSetStaticY(item, 0);
    }
    return SCmdSendItemActionWorldCore(client, item, action, extraFlags, 0);
}

int SCmdSendItemActionOwned(GameClient* client, Unit* owner, Unit* item, std::uint8_t action,
                            std::uint32_t extraFlags)
{
    // A taken item goes to the owner's client alone, and is described on its saved page; other
    // actions go to whichever client was passed.
    if (action == ITEM_ACTION_TAKEN)
    {
        if (!sIsClientOf(client, owner))
            return 0;
        return sOnSavedPage(item, [&]
                            { return SCmdSendItemActionOwnedCore(client, owner, item, action, extraFlags, 0); });
    }
    return SCmdSendItemActionOwnedCore(client, owner, item, action, extraFlags, 0);
}

int SCmdSendStoreItemAction(GameClient* client, Unit* item, int kind)
{
    if (kind == kStoreVisible)
    {
        // 1 only for an unidentified item of magic quality or better; it reaches the stream writer
        // as its last argument. An identified magic item gives 0.
        const int hidden = ItemsIsMagicOrBetter(item) && !ItemsTestFlag(item, ITEMFLAG_IDENTIFIED) ? 1 : 0;
        return SCmdSendItemActionWorldCore(client, item, ITEM_ACTION_STORE, 0, hidden);
    }
    if (kind == kStorePage)
        return sOnSavedPage(item, [&]
                            { return SCmdSendItemActionWorldCore(client, item, ITEM_ACTION_STORE_PAGE, 0, 0); });
    return 0;
}

// Recursive through SCmdSendItemActionOwnedCore, which calls this again for each inner item; it
// ends at items without an inventory. The extra flags are handed down with ITEM_EXTRA_SOCKETED
// added. An item sent with ITEM_EXTRA_LEAVING brings none of its contents along.
void SCmdSendSocketedItems(GameClient* client, Unit* item, std::uint32_t extraFlags)
{
    if ((extraFlags & ITEM_EXTRA_LEAVING) || !ItemsHasInventory(item) || !item->inventory)
        return;
    for (Unit* inner = InventoryGetFirstItem(item->inventory); inner; inner = InventoryGetNextItem(inner))
        SCmdSendItemActionOwnedCore(client, item, inner, ITEM_ACTION_SOCKETED, extraFlags | ITEM_EXTRA_SOCKETED,
                                    0);
}

void SCmdSendUpdateItemStat(GameClient* client, Unit* item, int flag, std::int32_t stat, std::uint32_t value,
                            std::uint32_t secondValue)
{
    if (!client || !item)
        return;
    std::uint8_t m[PROTO_UPDATE_ITEM_STAT_MAX];
    // Only the bytes written are queued, so the buffer needs no clearing. Any nonzero flag is sent
    // as 1.
    const std::uint32_t length = ProtoWriteUpdateItemStat(
        {item->unitId, flag ? 1u : 0u, static_cast<std::uint32_t>(stat), value, secondValue}, m);
    SCmdQueueMessage(client, m, length);
}

// With noSlot set, slot and value are ignored and 0xFF and 0xFFFF are sent. Otherwise the slot
// keeps its low 8 bits and the value its low 16: 70,000 would go out as 4,464. The unnamed
// argument has no effect.
void SCmdSendItemCursorUpdate(GameClient* client, Unit* item, std::int32_t slot, int noSlot, int,
                              std::int32_t value)
{
    SCmdQueueFields(client, ProtoItemCursorUpdate{noSlot ? std::uint8_t(0xFF) : std::uint8_t(slot),
                                                  item ? item->unitId : 0,
                                                  noSlot ? std::uint16_t(0xFFFF) : std::uint16_t(value)});
}

void SCmdSendClearCursorItem(GameClient* client, Unit* unit)
{
    sSendUnitRef(client, SCMD_CLEAR_CURSOR_ITEM, unit);
}

void SCmdSendUnitRefreshA(GameClient* client, Unit* unit) { sSendRefresh(client, SCMD_UNIT_REFRESH_A, unit, 0); }

void SCmdSendUnitRefreshB(GameClient* client, Unit* unit, std::uint8_t value)
{
    sSendRefresh(client, SCMD_UNIT_REFRESH_B, unit, value);
}

void SCmdSendItemConsumed(GameClient* client, Unit* item) { sSendUnitRef(client, SCMD_ITEM_CONSUMED, item); }

// A null owner or item is sent with id 0xFFFFFFFF, not the 0 that sSendUnitRef uses.
void SCmdSendItemOwnerUpdate(GameClient* client, Unit* owner, Unit* item, std::uint32_t flag, std::uint32_t value)
{
    SCmdQueueFields(client, ProtoItemOwnerUpdate{owner ? std::uint8_t(owner->unitType) : kNoUnitType,
                                                 owner ? owner->unitId : kNoUnitId,
                                                 item ? item->unitId : kNoUnitId, flag, value});
}

// Sends nothing unless the item is in mode 3 and no longer carries UNITFLAG_NEW. It calls the Core
// function directly, so the own-client rule of SCmdSendItemActionWorld does not apply.
void ItemModeSendFloorItem(Unit* item, GameClient* client)
{
    if (!item || item->mode != 3 || (item->flags & UNITFLAG_NEW))
        return;
    const std::uint8_t action = (item->flags & UNITFLAG_ON_FLOOR) ? ITEM_ACTION_DROPPED : ITEM_ACTION_ON_FLOOR;
    SCmdSendItemActionWorldCore(client, item, action, 0, 0);
}

// The mode and UNITFLAG_NEW tests of ItemModeSendFloorItem still hold, so a changed but new item
// is not sent.
void ItemModeSendFloorItemIfUpdated(Unit* item, GameClient* client)
{
    if (item && (item->flags & UNITFLAG_MODE_CHANGED))
        ItemModeSendFloorItem(item, client);
}

// Sends worn items to any client, but those on pages and in the belt only to the player's own.
// With 2 items worn, 10 on pages and 4 in the belt, the player's client is sent 16 items and
// another client 2, besides what sits in their sockets. Items of other node kinds are passed over.
void PlayerSendItemsToClient(Unit* unit, GameClient* client)
{
    MX_CHECK(unit && unit->inventory);
    if (!client)
        return;
    const bool own = client->playerUnit == unit;
    for (Unit* item = InventoryGetFirstItem(unit->inventory); item; item = InventoryGetNextItem(item))
    {
        const std::uint8_t kind = InventoryGetItemNodeKind(item);
        if (kind == INVNODE_BODY || kind == INVNODE_BODY_ALT)
            SCmdSendItemActionOwned(client, unit, item, ITEM_ACTION_EQUIPPED, 0);
        else if (own && kind == INVNODE_PAGE)
            SCmdSendItemActionWorld(client, unit, item, ITEM_ACTION_PLACED, 0);
        else if (own && kind == INVNODE_BELT)
            SCmdSendItemActionWorld(client, unit, item, ITEM_ACTION_UPDATE, 0);
    }
}
