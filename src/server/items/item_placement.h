// Where the items a unit holds are, and how clients hear of their moves. An item operation
// never sends at the moment of the move: it marks the item with pending actions and enters
// it into its inventory's changed list. Once per frame the sender walks the list and sends
// each item one message chosen from its marks, then the marks are reset.
#pragma once

#include "server/item_marks.h"

#include <cstdint>

struct SGAMEDATA;
struct GameClient;
struct Unit;
struct Inventory;

// Sends every changed item of the unit's inventory (or of the one given) to the client.
void InvModeSendItemsToClient(SGAMEDATA* game, Unit* unit, GameClient* client, Inventory* inventory);
// The one message an item's marks call for; 1 when one was sent.
int InvModeSendItemToClient(Unit* owner, Unit* item, GameClient* client);
int InvModeHasChangedItems(SGAMEDATA* game, Unit* unit);

void ItemModeClearRequestFlags(Unit* unit);
// 1 when the cursor item was placed into its page's grid. The trade's offer page is PlrTradePlaceInInventory's.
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
