// The item messages of the server. Items travel whole, as the bit-packed item stream, in
// one of two item-action messages: 0x9C for an item on the ground or in no unit's hands,
// 0x9D for an item a unit holds; an action code says what happened to it. Smaller messages
// update one stat of an item, the cursor, a used-up item and an owner's item flags. Every
// builder queues on the client; fields are written one by one, little-endian.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"
#include "proto/message_fields.h"

struct GameClient;
struct Unit;

// The cores: the stream is written with the extra flags set on the item for the moment of
// writing; then the socketed items follow as action 19 unless the extra flags hold 0x20.
// An item whose stream does not fit is not sent (logged); 1 when queued.
int SCmdSendItemActionWorldCore(GameClient* client, Unit* item, std::uint8_t action, std::uint32_t extraFlags,
                                int streamArgument);
int SCmdSendItemActionOwnedCore(GameClient* client, Unit* owner, Unit* item, std::uint8_t action,
                                std::uint32_t extraFlags, int streamArgument);
// The per-action builders. The world builders of actions 1-4, 10, 13 and 14 go only to the
// client of the player given; 1 clears the item's static position first; 5 and 12 show
// the item on its saved page while it is written.
int SCmdSendItemActionWorld(GameClient* client, Unit* player, Unit* item, std::uint8_t action,
                            std::uint32_t extraFlags);
int SCmdSendItemActionOwned(GameClient* client, Unit* owner, Unit* item, std::uint8_t action,
                            std::uint32_t extraFlags);
// Argument 56 gives action 11, 57 action 12.
inline constexpr int kStoreVisibleAction = 56, kStorePageAction = 57;
int SCmdSendStoreItemAction(GameClient* client, Unit* item, int kind);
void SCmdSendSocketedItems(GameClient* client, Unit* item, std::uint32_t extraFlags);

void SCmdSendUpdateItemStat(GameClient* client, Unit* item, int flag, std::int32_t stat, std::uint32_t value,
                            std::uint32_t secondValue);
void SCmdSendItemCursorUpdate(GameClient* client, Unit* item, std::int32_t slot, int noSlot, int ignored,
                              std::int32_t value);
void SCmdSendClearCursorItem(GameClient* client, Unit* unit);
void SCmdSendUnitRefreshA(GameClient* client, Unit* unit);
void SCmdSendUnitRefreshB(GameClient* client, Unit* unit, std::uint8_t value);
void SCmdSendItemConsumed(GameClient* client, Unit* item);
void SCmdSendItemOwnerUpdate(GameClient* client, Unit* owner, Unit* item, std::uint32_t flag, std::uint32_t value);

// Floor items to a client: action 2 just dropped, else 3; the second only when the item's
// mode-changed bit is set.
void ItemModeSendFloorItem(Unit* item, GameClient* client);
void ItemModeSendFloorItemIfUpdated(Unit* item, GameClient* client);

// Its equipment goes to every client; its stored and belted items only to its own.
void PlayerSendItemsToClient(Unit* unit, GameClient* client);
