// Moving items between the floor, the cursor and a player's grid pages: picking up,
// dropping, exchanging with a grid item and merging stacks. An item is placed at its new
// spot before it leaves the old one, so a move that cannot finish changes nothing.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

void ItemModePickupToCursor(SGAMEDATA* game, Unit* player, std::uint32_t itemId, int* outReason);
void ItemModePickupGold(SGAMEDATA* game, Unit* player, Unit* gold);
// 1 when the item left the cursor for the floor.
int ItemModeDropCursorItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId);
int ItemModeSwapGridItem(SGAMEDATA* game, Unit* player, std::uint32_t cursorId, std::uint32_t gridId,
                         std::int32_t x, std::int32_t y, int* outReason);
int ItemModeStackItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId, std::uint32_t targetId, int* outReason);
// 1 when the floor item went into the player's inventory; gold, stacks merged into and
// refusals give 0. A refused item stays on the floor.
int ItemModePickupItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId, int* outReason);

// 1 when the player may take the item: a unique that may be carried once, and the quest
// items the player's quest progress does not allow, are refused.
int ItemModeCanTakeItem(SGAMEDATA* game, Unit* player, Unit* item);
// 1 when the chain (up to the item itself) holds an item that forbids taking this one.
int ItemModeHasConflictingItem(Unit* item, Unit* chain);
// The item stays on the floor and is sent again; the player hears the sound.
void ItemModeRefusePickup(SGAMEDATA* game, Unit* player, Unit* item, std::uint16_t sound);

// Takes every item out of the unit's inventory, the effects of worn items and charms off
// first. The caller holds the items afterwards and must place each one again.
void ItemModeStripInventory(SGAMEDATA* game, Unit* unit);
// Copies of the source item's socketed items go into the target's sockets; 0 when one does
// not fit (the copies made so far stay in the target).
int ItemModeCopySocketedItems(SGAMEDATA* game, Unit* player, Unit* source, Unit* target, int flag);
