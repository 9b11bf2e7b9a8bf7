// Putting items into an inventory's grids: at a cell, a body location or a belt slot, in
// the best free spot of a page; whether a drop would swap with one item; which held item
// takes more of a stack; and whether two players' trade items fit each other's pages.
#pragma once

#include <cstdint>

struct Unit;
struct Inventory;
struct InventoryItemGrid;

inline constexpr std::int32_t INVENTORY_BELT_ITEM_LOC = 8;
inline constexpr std::int32_t INVENTORY_DEFAULT_BELT = 2;
inline constexpr std::uint8_t INVENTORY_SCORE_ENCLOSED = 255;

// The inventory layout row of a unit's page; -1 when the unit has none. A null unit is our
// own fault.
std::int32_t UnitsGetInventoryRecordIndex(const Unit* unit, std::int32_t page, int alternate);

int InventoryPlaceItemAt(Inventory* inventory, Unit* item, std::int32_t x, std::int32_t y,
                         std::int32_t layoutIndex, std::int32_t ignored, std::int32_t page);
int InventoryPlaceAtBodyLoc(Inventory* inventory, Unit* item, std::int32_t location);
int InventoryPlaceInFreeSpot(Inventory* inventory, Unit* item, std::int32_t layoutIndex, std::int32_t page);
int InventoryFindFreeSpot(Inventory* inventory, Unit* item, std::int32_t layoutIndex, std::int32_t* x,
                          std::int32_t* y, std::int32_t page);

// Cells outside the grid count as taken.
bool InventoryIsAreaFree(const InventoryItemGrid* grid, std::int32_t x, std::int32_t y, std::int32_t w,
                         std::int32_t h);
bool InventoryIsAreaInGridFree(const InventoryItemGrid* grid, std::int32_t x, std::int32_t y, std::int32_t w,
                               std::int32_t h);
std::uint8_t InventoryScoreSpot(const InventoryItemGrid* grid, std::int32_t x, std::int32_t y, std::int32_t w,
                                std::int32_t h);
int InventoryFindBestSpot(const InventoryItemGrid* grid, std::int32_t* x, std::int32_t* y, std::int32_t w,
                          std::int32_t h);
int InventoryFindFirstSpot(const InventoryItemGrid* grid, std::int32_t* x, std::int32_t* y, std::int32_t w,
                           std::int32_t h);

int InventoryCountItemsUnder(Inventory* inventory, Unit* item, std::int32_t x, std::int32_t y,
                             std::int32_t layoutIndex, Unit** lastItem, std::int32_t* count, std::int32_t page);
int InventoryCanPlaceWithSwap(Inventory* inventory, Unit* item, std::int32_t x, std::int32_t y,
                              std::int32_t layoutIndex, Unit** under, std::int32_t page, int refuseBox);

Unit* InventoryFindStackableItem(Inventory* inventory, Unit* item, Unit* from);
Unit* InventoryFindStackableEquipped(Inventory* inventory, Unit* item, Unit* from);
Unit* InventoryFindType18StackFor(Inventory* inventory, Unit* item, Unit* from);
Unit* InventoryFindItemByType(Inventory* inventory, std::int32_t itemType, Unit* after);
bool InventoryHasRoomForBodyItem(Inventory* inventory, Unit* unit, std::int32_t location,
                                 std::int32_t layoutIndex);

// ---- belt ----

int InventoryPlaceBeltItem(Inventory* inventory, Unit* item, std::int32_t slot);
int InventoryPlaceInBeltSlot(Inventory* inventory, Unit* item, std::int32_t slot);
int InventoryGetFreeBeltSlot(Inventory* inventory, Unit* item, std::int32_t* slot);
int InventoryAutoPlaceInBelt(Inventory* inventory, Unit* item);
int InventoryBeltHasSameKind(Inventory* inventory, Unit* item);
int InventoryGetBeltSlotItemIfUsable(Inventory* inventory, Unit* item, std::int32_t slot, Unit** out);
// The base record's autobelt, or else a free belt slot for the item. Fatal for a non-item.
bool ItemsCanAutoBelt(Inventory* inventory, Unit* item);

// ---- trade ----

int InventoryCanTradeItems(std::uint32_t pool, Unit* a, Unit* b, std::int32_t* failedSide);
int InventoryCopyPageGrid(Inventory* temporary, Unit* unit);
int InventoryTradeItemsFit(Unit* a, Unit* b, Inventory* temporaryOfB);
