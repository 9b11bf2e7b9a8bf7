// Where the items a unit holds are, and how clients hear of their moves. An item operation
// never sends at the moment of the move: it marks the item with pending actions and enters
// it into its inventory's changed list. Once per frame the sender walks the list and sends
// each item one message chosen from its marks, then the marks are reset.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct GameClient;
struct Unit;
struct Inventory;

// Pending actions of an item (its action word).
enum ItemPending : std::uint32_t
{
    ITEMPEND_REMOVE = 0x1, // remove the item from the game once it was sent
    ITEMPEND_PLACED = 0x2,
    ITEMPEND_TAKEN = 0x4,
    ITEMPEND_EQUIPPED = 0x8,
    ITEMPEND_UNEQUIPPED = 0x10,
    ITEMPEND_SWAPPED_OFF = 0x20,
    ITEMPEND_DROP_SELF = 0x40,
    ITEMPEND_AUTO_PLACED = 0x80,
    ITEMPEND_CURSOR_DROP = 0x100,
    ITEMPEND_EQUIPPED_B = 0x200,
    ITEMPEND_BELT_ROW = 0x400,
    ITEMPEND_BELT_MOVE = 0x800,
    ITEMPEND_GRID_MOVE = 0x1000,
    ITEMPEND_UPDATE = 0x2000,
    ITEMPEND_REQS = 0x4000,
    ITEMPEND_AUTO_EQUIP = 0x8000,
    ITEMPEND_SWAPPED_ON = 0x10000,
    ITEMPEND_QUIET = 0x40000,
    ITEMPEND_NEW_OWNED = 0x80000,
    ITEMPEND_ON_CURSOR = 0x100000,
    ITEMPEND_MERCENARY = 0x200000,
};

// Unit flags of an item lying in a room (the first flag word).
inline constexpr std::uint32_t ITEM_UNITFLAG_ON_FLOOR = 0x2;
inline constexpr std::uint32_t ITEM_UNITFLAG_FLOOR_MARK = 0x02000000;
// Second flag word: an item shown by a store, and an item whose own inventory changed.
inline constexpr std::uint32_t ITEM_UNITFLAGEX_STORE = 0x04;
inline constexpr std::uint32_t ITEM_UNITFLAGEX_STORE_PAGE = 0x10;
inline constexpr std::uint32_t ITEM_UNITFLAGEX_OWN_CHANGED = 0x1;

// Sends every changed item of the unit's inventory (or of the one given) to the client.
void InvModeSendItemsToClient(SGAMEDATA* game, Unit* unit, GameClient* client, Inventory* inventory);
// The one message an item's marks call for; 1 when one was sent.
int InvModeSendItemToClient(Unit* owner, Unit* item, GameClient* client);
void InvModeResetChangedItems(SGAMEDATA* game, Unit* unit);
void InvModeClearItemFlags(Unit* item);
int InvModeHasChangedItems(SGAMEDATA* game, Unit* unit);

void ItemModeClearRequestFlags(Unit* unit);
// 1 when the cursor item was placed into its page's grid.
int ItemModePlaceInInventory(const char* sourceName, int line, SGAMEDATA* game, Unit* unit, std::uint32_t itemId,
                             std::int32_t x, std::int32_t y, int findFreeSpot, int mark, Inventory* inventory);
int ItemModeAutoPlaceInGrid(Unit* item, int liftFromRoom, int line);
// 1 when the item was taken out; *outReason is 1 when the request named something absent
// or in another state, 0 when the move was only impossible.
int ItemModeTakeToCursor(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, int* outReason, int mark, int leaving,
                         Inventory* inventory, int evenWithCursorItem);
int ItemModePutOnCursor(SGAMEDATA* game, Unit* unit, Unit* item);
void ItemModeDestroyInventoryItem(SGAMEDATA* game, Unit* unit, Unit* item, int tellOwner);
int ItemModeDestroyCursorItem(SGAMEDATA* game, Unit* unit, Unit* item);
void ItemModeDiscardItem(SGAMEDATA* game, Unit* unit, Unit* item);
int ItemsHasSocketedItems(Unit* item);
