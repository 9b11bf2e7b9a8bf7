// The items one unit holds: one chain of every held item, grids that place them (grid 0 the
// body locations, grid 1 the belt, grid 2 + p page p), the cursor item, the weapon in use,
// and two small lists the game server walks (changed items, unit nodes). An item is held
// by at most one inventory; its links live in its ItemData.
#pragma once

#include <cstdint>

struct Unit;
struct InventoryGrid; // a layout of the inventory table: its first two bytes are width, height

inline constexpr std::uint32_t INVENTORY_SIGNATURE = 0x01020304;
inline constexpr int INVENTORY_BODY_GRID = 0;
inline constexpr int INVENTORY_BELT_GRID = 1;
inline constexpr int INVENTORY_PAGE_GRID = 2;
inline constexpr int INVENTORY_BODY_LOCS = 13;
inline constexpr int INVENTORY_BELT_SLOTS = 16;
inline constexpr std::uint32_t ITEM_MODE_EQUIPPED = 1;
inline constexpr std::uint32_t ITEM_MODE_ON_FLOOR = 3;
// Item modes: where an item is.
inline constexpr std::uint32_t ITEM_MODE_STORED = 0;
inline constexpr std::uint32_t ITEM_MODE_WORN = 1;
inline constexpr std::uint32_t ITEM_MODE_BELT = 2;
inline constexpr std::uint32_t ITEM_MODE_FLOOR = 3;
inline constexpr std::uint32_t ITEM_MODE_CURSOR = 4;
inline constexpr std::uint32_t ITEM_MODE_SOCKETED = 6;
// Inventory pages of a trade.
inline constexpr std::uint8_t TRADE_PAGE_VIEW = 1;  // copies of the partner's offer
inline constexpr std::uint8_t TRADE_PAGE_OFFER = 2; // the player's own offer
inline constexpr std::uint8_t TRADE_PAGE_CUBE = 3;

enum InventoryNodeKind : std::uint8_t
{
    INVNODE_PAGE = 1, // in a page grid, or an inner item of an item
    INVNODE_BELT = 2,
    INVNODE_BODY = 3,     // body locations 0-10
    INVNODE_BODY_ALT = 4, // body locations 11 and 12
};

// One grid's cells (row-major, null = free) and its own item list.
struct InventoryItemGrid
{
    Unit* firstItem;
    Unit* lastItem;
    std::uint8_t width;
    std::uint8_t height;
    Unit** cells;
};

struct ChangedItemNode
{
    std::uint32_t itemId;
    ChangedItemNode* next;
};

struct InventoryUnitNode
{
    std::uint32_t kind;
    std::uint32_t unitId;
    std::uint32_t value;
    InventoryUnitNode* next;
};

struct Inventory
{
    std::uint32_t signature;
    std::uint32_t pool;
    Unit* owner;
    Unit* firstItem;
    Unit* lastItem;
    InventoryItemGrid* grids;
    std::int32_t gridCount;
    std::uint32_t weaponId;
    Unit* cursorItem;
    std::uint32_t ownerId;
    std::int32_t itemCount;
    ChangedItemNode* changedHead;
    ChangedItemNode* changedTail;
    InventoryUnitNode* unitNodeHead;
    InventoryUnitNode* unitNodeTail;
    std::int32_t unitNodeCount;
};

// ---- record and chain ----

// Pool 0 takes the owner's pool. With an owner the record hangs on it. Null when the pool fails.
Inventory* InventoryAlloc(std::uint32_t pool, Unit* owner);
void InventoryFree(Inventory* inventory);
int InventoryUnlinkItem(Unit* item);
void InventoryAppendItem(Inventory* inventory, Unit* item);
Unit* InventoryRemoveItem(Inventory* inventory, Unit* item);
int InventoryRemoveAllItems(Inventory* inventory);
void InventoryUnlinkAllItems(Inventory* inventory);
int InventoryAddSocketedItem(Inventory* inventory, Unit* item);
// The grid, created or sized from the layout when it has none; null when it is missing and
// no layout is given, or exists with another size than the layout's.
InventoryItemGrid* InventoryGetGrid(Inventory* inventory, std::int32_t grid, const InventoryGrid* layout);
// Places the item with its top-left cell at (x, y) of grid g: grids 0 and 1 take one cell
// of their fixed layouts, page grids the item's size in the given layout. An item lying in
// a room leaves it. 1 when placed;
// 0, and nothing changed, when the cells are not all free or lie outside the layout.
int InventoryPlaceItemInLayout(Inventory* inventory, Unit* item, std::int32_t x, std::int32_t y, std::int32_t grid,
                               const InventoryGrid* layout);
// The same with the layout of the inventory table's row (screen mode 0).
int InventoryPlaceItem(Inventory* inventory, Unit* item, std::int32_t x, std::int32_t y, std::int32_t grid,
                       std::int32_t layoutIndex);

// ---- queries ----

Unit* InventoryGetFirstItem(const Inventory* inventory);
Unit* InventoryGetNextItem(const Unit* item);
Unit* InventoryUnitToItem(Unit* unit);
bool InventoryContainsItem(const Inventory* inventory, const Unit* item);
Unit* InventoryGetHeldItem(const Inventory* inventory, Unit* item);
Unit* InventoryGetItemAtBodyLoc(Inventory* inventory, std::int32_t location);
Unit* InventoryGetBeltItem(Inventory* inventory, std::int32_t slot);
Unit* InventoryGetItemAtCell(Inventory* inventory, std::int32_t x, std::int32_t y, std::int32_t* outX,
                             std::int32_t* outY, std::int32_t layoutIndex, std::int32_t page);
// The same on a page grid of a given layout.
Unit* InventoryGetItemAtCellInLayout(Inventory* inventory, std::int32_t x, std::int32_t y, std::int32_t* outX,
                                     std::int32_t* outY, const InventoryGrid* layout, std::int32_t page);
std::int32_t InventoryGetItemCellX(const Inventory* inventory, const Unit* item);
std::int32_t InventoryGetItemCellXBelow11(const Inventory* inventory, const Unit* item);
Unit* InventoryGetCursorItem(const Inventory* inventory);
void InventorySetCursorItem(Inventory* inventory, Unit* item);
std::uint32_t InventoryGetOwnerId(const Inventory* inventory);
void InventorySetOwnerId(Inventory* inventory, std::uint32_t id);
std::int32_t InventoryGetSocketedCount(const Inventory* inventory);
std::uint32_t InventoryGetItemUnitId(const Unit* unit);
std::uint8_t InventoryGetItemNodeKind(const Unit* item);

// ---- changed items ----

void InventoryAddChangedItem(Inventory* inventory, const Unit* item);
ChangedItemNode* InventoryGetFirstChangedNode(const Inventory* inventory);
ChangedItemNode* InventoryChangedNodeNext(const ChangedItemNode* node);
std::uint32_t InventoryChangedNodeGetId(const ChangedItemNode* node);
// Forgets one item's change, so the holder's client is not told of it.
void InventoryRemoveChangedItem(Inventory* inventory, std::uint32_t itemId);
void InventoryFreeChangedList(Inventory* inventory);

// ---- unit nodes ----

void InventoryAddUnitNode(Inventory* inventory, std::uint32_t unitId, std::uint32_t value, std::uint32_t kind);
int InventoryRemoveUnitNode(Inventory* inventory, std::uint32_t unitId, std::uint32_t kind);
InventoryUnitNode* InventoryGetFirstUnitNode(const Inventory* inventory);
InventoryUnitNode* InventoryUnitNodeNext(const InventoryUnitNode* node);
std::uint32_t InventoryUnitNodeGetId(const InventoryUnitNode* node);
std::uint32_t InventoryUnitNodeGetValue(const InventoryUnitNode* node);
std::uint32_t InventoryUnitNodeGetKind(const InventoryUnitNode* node);
std::int32_t InventoryGetUnitNodeCount(const Inventory* inventory);

void InventoryTraceHookA(const Inventory* inventory, const Unit* item);
void InventoryTraceHookB(const Inventory* inventory, const Unit* item);
void InventoryNoOpHookC(const Inventory* inventory);
void InventoryNoOpHookD(const Inventory* inventory);

// Checks every invariant of the record: chain, grid lists and cells agree, each item is
// held once. For tests and fuzzing; true when all hold.
bool InventoryCheck(const Inventory* inventory);
