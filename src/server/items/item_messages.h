// The item messages of the server. Items travel whole, as the bit-packed item stream, in
// one of two item-action messages: 0x9C for an item on the ground or in no unit's hands,
// 0x9D for an item a unit holds; an action code says what happened to it. Smaller messages
// update one stat of an item, the cursor, a used-up item and an owner's item flags. Every
// builder queues on the client; fields are written one by one, little-endian.
#pragma once

#include <cstdint>

struct GameClient;
struct Unit;

inline constexpr std::uint8_t SCMD_UPDATE_ITEM_STAT = 0x3E;
inline constexpr std::uint8_t SCMD_ITEM_CURSOR_UPDATE = 0x3F;
inline constexpr std::uint8_t SCMD_CLEAR_CURSOR_ITEM = 0x42;
inline constexpr std::uint8_t SCMD_UNIT_REFRESH_A = 0x47;
inline constexpr std::uint8_t SCMD_UNIT_REFRESH_B = 0x48;
inline constexpr std::uint8_t SCMD_ITEM_CONSUMED = 0x7C;
inline constexpr std::uint8_t SCMD_ITEM_OWNER_UPDATE = 0x7D;
inline constexpr std::uint8_t SCMD_ITEM_ACTION_WORLD = 0x9C;
inline constexpr std::uint8_t SCMD_ITEM_ACTION_OWNED = 0x9D;

inline constexpr std::uint32_t ITEM_ACTION_WORLD_HEAD = 8;
inline constexpr std::uint32_t ITEM_ACTION_OWNED_HEAD = 13;
// The whole message stays below 253 bytes.
inline constexpr std::uint32_t ITEM_ACTION_WORLD_STREAM_MAX = 244;
inline constexpr std::uint32_t ITEM_ACTION_OWNED_STREAM_MAX = 239;
inline constexpr std::uint32_t ITEM_CURSOR_UPDATE_SIZE = 8;
inline constexpr std::uint32_t ITEM_UNIT_REF_SIZE = 6;
inline constexpr std::uint32_t ITEM_UNIT_REFRESH_SIZE = 11;
inline constexpr std::uint32_t ITEM_OWNER_UPDATE_SIZE = 18;
inline constexpr std::uint32_t UPDATE_ITEM_STAT_AREA = 32;

// Extra flags of the item-action builders.
inline constexpr std::uint32_t ITEM_EXTRA_SOCKETED = 0x08; // added to each socketed item sent
inline constexpr std::uint32_t ITEM_EXTRA_LEAVING = 0x20;  // the item leaves its holder; sent alone

enum ItemAction : std::uint8_t
{
    ITEM_ACTION_IN_VIEW = 0,
    ITEM_ACTION_DROP_SELF = 1,
    ITEM_ACTION_DROPPED = 2,
    ITEM_ACTION_ON_FLOOR = 3,
    ITEM_ACTION_PLACED = 4,
    ITEM_ACTION_TAKEN = 5,
    ITEM_ACTION_EQUIPPED = 6,
    ITEM_ACTION_SWAPPED_ON = 7,
    ITEM_ACTION_UNEQUIPPED = 8,
    ITEM_ACTION_SWAPPED_OFF = 9,
    ITEM_ACTION_CURSOR_DROP = 10,
    ITEM_ACTION_STORE = 11,
    ITEM_ACTION_STORE_PAGE = 12,
    ITEM_ACTION_QUIET = 13,
    ITEM_ACTION_UPDATE = 14,
    ITEM_ACTION_BELT_MOVE = 15,
    ITEM_ACTION_GRID_MOVE = 16,
    ITEM_ACTION_REQS = 17,
    ITEM_ACTION_ON_CURSOR = 18,
    ITEM_ACTION_SOCKETED = 19,
    ITEM_ACTION_AUTO_EQUIP = 20,
    ITEM_ACTION_REFRESH = 21,
    ITEM_ACTION_NEW_OWNED = 22,
    ITEM_ACTION_MERCENARY = 23,
};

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
