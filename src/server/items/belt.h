// The belt: slots outside the grid pages (slot = row * 4 + column) whose usable count the
// worn belt's row gives. Items the belt can no longer hold move to the main grid, then the
// floor; one that finds neither stays in its slot rather than being lost.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

// Usable slots for the belt item given, or for the default belt without one.
std::int32_t ItemModeBeltSlotCount(Unit* belt);
int ItemModePlaceInBelt(SGAMEDATA* game, Unit* player, std::uint32_t itemId, std::int32_t slot, int firstFree,
                        int* outReason);
int ItemModeTakeItemFromBelt(SGAMEDATA* game, Unit* player, std::uint32_t itemId, int* outReason);
int ItemModeSwapBeltItem(SGAMEDATA* game, Unit* player, std::uint32_t cursorId, std::uint32_t beltId,
                         int* outReason);
void ItemModeCompactBeltColumn(SGAMEDATA* game, Unit* player, std::int32_t slot);
void ItemModeFitBeltContents(SGAMEDATA* game, Unit* player, Unit* belt);
// The state of an item just placed in a belt slot: mode, page, charm effects and marks.
void ItemModeSettleInBelt(SGAMEDATA* game, Unit* player, Unit* item, std::uint32_t pending);
// 1 when the grid item moved into a free belt slot.
int ItemModeMoveGridItemToBelt(SGAMEDATA* game, Unit* player, Unit* item);
// A used-up belt item: the client is told it leaves, then it is removed from the game.
void ItemModeConsumeBeltItem(SGAMEDATA* game, Unit* player, Unit* item);
void ItemModeRemoveBeltItem(SGAMEDATA* game, Unit* player, Unit* item);
