// The inventory record, its grids and its item chain. Every operation checks the record's
// signature first; a wrong one makes the operation a no-op with a neutral answer.
#include "model/items/inventory.h"

#include <cstring>

#include "model/items/item_data.h"
#include "model/stats/stat_chains.h"
#include "model/units/unit.h"
#include "model/room_hooks.h"
#include "model/units/unit_position.h"
#include "model/units/unit_static_position.h"
#include "platform/fatal.h"
#include "tables/items/items.h"
#include "tables/layout_tables.h"
#include "util/mem.h"

namespace
{
// Width then height. Both layouts are a single row, so a body location or belt slot is also the
// index of its cell.
constexpr std::uint8_t kBodyLayout[2] = {13, 1};
constexpr std::uint8_t kBeltLayout[2] = {16, 1};

// Safe on null. InventoryFree zeroes the signature just before it releases the record, and the
// operations here test it before they touch anything else.
bool sValid(const Inventory* inventory) { return inventory && inventory->signature == INVENTORY_SIGNATURE; }

// Gives the links of an item that may be changed; the read-only queries call ItemsData themselves.
ItemData* sNode(Unit* item) { return ItemsData(item); }

// The footprint of an item in a page grid: its base record's size, at least one column.
void sItemSize(const Unit* item, int* width, int* height)
{
    // A null item or a class without a base record gives 0 by 0, a size that
    // InventoryPlaceItemInLayout refuses.
    const ItemsRecord* record = item ? DataTblsGetItemRecord(item->classId) : nullptr;
    *width = record ? record->nInvWidth : 0;
    *height = record ? record->nInvHeight : 0;
}

// Blocks come back zeroed, and callers rely on it: new list nodes already end their list, new
// cells are free, and new grid slots have no cells yet. Null when the pool fails.
void* sAlloc(Inventory* inventory, std::uint32_t size)
{
    void* block = PoolAlloc(inventory->pool, size, __FILE__, __LINE__, 0);
    if (block)
        std::memset(block, 0, size);
    return block;
}

// Takes null, so the first growth of the grid array and the freeing of grids that never got cells
// need no test. The block must come from this inventory's pool.
void sFree(Inventory* inventory, void* block)
{
    if (block)
        PoolFree(inventory->pool, block, __FILE__, __LINE__, 0);
}

// Finds grid g, and with create also grows the grid array and allocates the cells. Width and
// height matter only with create. Growing moves the array, so an InventoryItemGrid pointer taken
// earlier must not be used after a call that may create a grid.
InventoryItemGrid* sGrid(Inventory* inventory, std::int32_t g, std::uint8_t width, std::uint8_t height,
                         bool create)
{
    if (g < 0)
        return nullptr;
    if (g >= inventory->gridCount)
    {
        if (!create)
            return nullptr;
        // Grows to exactly g + 1 slots. With one grid present and g = 3 the array becomes four
        // long: slot 0 is copied, while 1 to 3 are zero, and 1 and 2 stay without cells until
        // somebody asks for them.
        auto* grids = static_cast<InventoryItemGrid*>(sAlloc(inventory, sizeof(InventoryItemGrid) * (g + 1)));
        if (!grids)
            return nullptr;
        if (inventory->grids)
            std::memcpy(grids, inventory->grids, sizeof(InventoryItemGrid) * inventory->gridCount);
        sFree(inventory, inventory->grids);
        inventory->grids = grids;
        inventory->gridCount = g + 1;
    }
    InventoryItemGrid* grid = &inventory->grids[g];
    if (!grid->cells)
    {
        if (!create || width == 0 || height == 0)
            return nullptr;
        // If this fails the slot keeps null cells and no size, so a later call with create can try
        // again. A 10 by 4 page takes 40 pointers.
        grid->cells = static_cast<Unit**>(sAlloc(inventory, sizeof(Unit*) * width * height));
        if (!grid->cells)
            return nullptr;
        grid->width = width;
        grid->height = height;
        return grid;
    }
    // A grid keeps the size it was created with. Another size is refused, because cells are
    // indexed by row * width and a new width would shift every item.
    if (create && (grid->width != width || grid->height != height))
        return nullptr;
    return grid;
}

// An item lying on the floor leaves its room when an inventory takes it; the room keeps a
// reference of a server unit.
void sLiftFromRoom(Unit* item)
{
    // Only the floor mode leads to a room here. The mode itself is just read in these operations,
    // never written, so setting the new one is left to the caller.
    if (item->mode != ITEM_MODE_ON_FLOOR)
        return;
    // The room is fetched before the item is removed from it, since the reference below has to
    // name that room.
    DungeonRoom* room = UnitsGetRoom(item);
    if (!room)
        return;
    const RoomHooks& hooks = RoomGetHooks();
    if ((item->flagsEx & UNITFLAGEX_SERVER) && hooks.addUnitRef)
        hooks.addUnitRef(room, item->unitType, item->unitId);
    UnitsClearCollision(item);
    UnitsRemoveFromRoom(item);
}

// A negative row is refused before the table is asked; otherwise the table's answer decides
// whether layout was filled.
bool sPageLayout(std::int32_t layoutIndex, InventoryGrid* layout)
{
    return layoutIndex >= 0 && DataTblsGetInventoryGrid(layoutIndex, 0, layout);
}
} // namespace

Inventory* InventoryAlloc(std::uint32_t pool, Unit* owner)
{
    // Without an owner a pool of 0 is passed on as it is.
    if (pool == 0 && owner)
        pool = owner->pool;
    auto* inventory = static_cast<Inventory*>(PoolAlloc(pool, sizeof(Inventory), __FILE__, __LINE__, 0));
    if (!inventory)
        return nullptr;
    std::memset(inventory, 0, sizeof(Inventory));
    inventory->signature = INVENTORY_SIGNATURE;
    inventory->pool = pool;
    inventory->owner = owner;
    // The link goes both ways: the owner points to the record and the record keeps the owner's id.
    // Without an owner ownerId stays 0 until InventorySetOwnerId is called.
    if (owner)
    {
        owner->inventory = inventory;
        inventory->ownerId = owner->unitId;
    }
    return inventory;
}

// Releases the record and all it owns, but not the items, which are only unlinked. The signature
// has to stay valid until the end, because the unlinking and list functions called here do nothing
// without it.
void InventoryFree(Inventory* inventory)
{
    if (!sValid(inventory))
        return;
    // The cursor item is not in the chain, so InventoryUnlinkAllItems would not reach it and its
    // holder would go on pointing at freed memory.
    if (inventory->cursorItem)
        InventoryUnlinkItem(inventory->cursorItem);
    InventoryUnlinkAllItems(inventory);
    // The cells go only after the items are unlinked, since unlinking still clears cells and grid
    // links.
    for (std::int32_t g = 0; g < inventory->gridCount; ++g)
        sFree(inventory, inventory->grids[g].cells);
    sFree(inventory, inventory->grids);
    // The owner may have been given another inventory meanwhile; that one is left in place.
    if (inventory->owner && inventory->owner->inventory == inventory)
        inventory->owner->inventory = nullptr;
    InventoryFreeChangedList(inventory);
    for (InventoryUnitNode* node = inventory->unitNodeHead; node;)
    {
        // The next link is read before the node that holds it is freed.
        InventoryUnitNode* next = node->next;
        sFree(inventory, node);
        node = next;
    }
    inventory->signature = 0;
    PoolFree(inventory->pool, inventory, __FILE__, __LINE__, 0);
}

// Takes an item out of whichever inventory holds it: grid list, cells, then either the cursor or
// the chain. Returns 0 without a change when the item has no data or no valid holder, so callers
// may use it on a free item.
int InventoryUnlinkItem(Unit* item)
{
    ItemData* node = sNode(item);
    if (!node || !sValid(node->holder))
        return 0;
    Inventory* inventory = node->holder;
    // gridNo is the grid index plus one, with 0 for no grid: belt items carry 2 and items of page
    // 0 carry 3. A cursor or socketed item gives -1 here and skips the grid part.
    const std::int32_t g = static_cast<std::int32_t>(node->gridNo) - 1;
    if (g >= 0 && g < inventory->gridCount && inventory->grids[g].cells)
    {
        InventoryItemGrid* grid = &inventory->grids[g];
        // With no previous item the head moves only if it really is this item, so an item outside
        // the list cannot cut it off. The tail and the main chain below follow the same pattern.
        if (node->prevInGrid)
            sNode(node->prevInGrid)->nextInGrid = node->nextInGrid;
        else if (grid->firstItem == item)
            grid->firstItem = node->nextInGrid;
        if (node->nextInGrid)
            sNode(node->nextInGrid)->prevInGrid = node->prevInGrid;
        else if (grid->lastItem == item)
            grid->lastItem = node->prevInGrid;
        // Clear every cell that names the item: the footprint it was placed with.
        for (int i = 0; i < grid->width * grid->height; ++i)
            if (grid->cells[i] == item)
                grid->cells[i] = nullptr;
    }
    node->prevInGrid = node->nextInGrid = nullptr;
    node->gridNo = 0;
    // The cursor item is in neither the chain nor itemCount, so only the cursor is cleared for it.
    // Other items leave the chain and lower the count that placing them raised.
    if (inventory->cursorItem == item)
        inventory->cursorItem = nullptr;
    else
    {
        if (node->prevItem)
            sNode(node->prevItem)->nextItem = node->nextItem;
        else if (inventory->firstItem == item)
            inventory->firstItem = node->nextItem;
        if (node->nextItem)
            sNode(node->nextItem)->prevItem = node->prevItem;
        else if (inventory->lastItem == item)
            inventory->lastItem = node->prevItem;
        --inventory->itemCount;
    }
    node->holder = nullptr;
    node->prevItem = node->nextItem = nullptr;
    node->nodeKind = 0;
    node->ownerId = UNIT_NO_ID;
    // Runs for every item that leaves an owned inventory, worn or not.
    if (inventory->owner)
        StatsDetachUnitList(inventory->owner, item);
    // The weapon in use must not name an item that is gone. Moving the weapon within the same
    // inventory passes through here too, so weaponId has to be set again after such a move.
    if (inventory->weaponId == item->unitId)
        inventory->weaponId = UNIT_NO_ID;
    return 1;
}

// Puts the item at the end of the chain and nothing more. It does not raise itemCount, though
// unlinking lowers it, so the caller must add one, as InventoryPlaceItemInLayout and
// InventoryAddSocketedItem do.
void InventoryAppendItem(Inventory* inventory, Unit* item)
{
    ItemData* node = sNode(item);
    if (!sValid(inventory) || !node)
        return;
    if (node->holder)
        InventoryUnlinkItem(item);
    node->holder = inventory;
    node->prevItem = inventory->lastItem;
    node->nextItem = nullptr;
    if (inventory->lastItem)
        sNode(inventory->lastItem)->nextItem = item;
    else
        inventory->firstItem = item;
    inventory->lastItem = item;
}

// Hands the item back only if this inventory held it; null otherwise. The cursor item counts as
// held, because the test looks at the holder alone.
Unit* InventoryRemoveItem(Inventory* inventory, Unit* item)
{
    if (!sValid(inventory) || !InventoryContainsItem(inventory, item))
        return nullptr;
    InventoryUnlinkItem(item);
    return item;
}

// Unlike InventoryUnlinkAllItems this also forgets the cursor item and the weapon in use, and
// reports failure: 0 means an item could not be unlinked and the chain is not empty.
int InventoryRemoveAllItems(Inventory* inventory)
{
    if (!sValid(inventory))
        return 0;
    // The cursor item keeps naming this inventory until its own holder code moves it.
    inventory->cursorItem = nullptr;
    inventory->weaponId = UNIT_NO_ID;
    while (inventory->firstItem)
        if (!InventoryUnlinkItem(inventory->firstItem))
            return 0;
    return 1;
}

void InventoryUnlinkAllItems(Inventory* inventory)
{
    if (!sValid(inventory))
        return;
    // The head is read anew each round because unlinking moves it. A refused unlink leaves the
    // head where it is, so the loop has to stop there or it would never end.
    while (Unit* item = inventory->firstItem)
        if (!InventoryUnlinkItem(item))
            break;
}

// Adds an inner item to an item's own inventory, in the chain but in no grid.
int InventoryAddSocketedItem(Inventory* inventory, Unit* item)
{
    if (!sValid(inventory) || !sNode(item))
        return 0;
    // Answers 1 although nothing is added when the owner is missing or is not an item, so 1 does
    // not prove that the item is now held.
    if (!inventory->owner || inventory->owner->unitType != UNIT_ITEM)
        return 1;
    InventoryUnlinkItem(item);
    InventoryAppendItem(inventory, item);
    // The position is the count before this item: with two inside, the new one gets x = 2 and the
    // count becomes 3. The unlink comes first so that an item already in here is not counted.
    UnitsSetStaticX(item, static_cast<std::uint32_t>(inventory->itemCount));
    UnitsSetStaticY(item, 0);
    ItemData* node = sNode(item);
    // Unlinking resets this only for an item that had a holder; for a free item it is set here.
    node->gridNo = 0;
    node->nodeKind = INVNODE_PAGE;
    ++inventory->itemCount;
    node->ownerId = UNIT_NO_ID;
    return 1;
}

InventoryItemGrid* InventoryGetGrid(Inventory* inventory, std::int32_t grid, const InventoryGrid* layout)
{
    if (!sValid(inventory))
        return nullptr;
    // Without a layout this is a pure lookup that allocates nothing.
    if (!layout)
        return sGrid(inventory, grid, 0, 0, false);
    return sGrid(inventory, grid, layout->nGridX, layout->nGridY, true);
}

// All checks come before the first change to the item, so a refused item stays where it was, be it
// a room, another inventory or the cursor. The grid itself may already have been created by then.
int InventoryPlaceItemInLayout(Inventory* inventory, Unit* item, std::int32_t x, std::int32_t y, std::int32_t g,
                               const InventoryGrid* layout)
{
    ItemData* node = sNode(item);
    if (!sValid(inventory) || !node || g < 0)
        return 0;
    // Body and belt keep 1 by 1 whatever the item's size; the page branch replaces it with the
    // real footprint.
    int w = 1, h = 1;
    std::uint8_t width = 0, height = 0;
    if (g == INVENTORY_BODY_GRID || g == INVENTORY_BELT_GRID)
    {
        const std::uint8_t* fixed = g == INVENTORY_BODY_GRID ? kBodyLayout : kBeltLayout;
        width = fixed[0];
        height = fixed[1];
    }
    else
    {
        sItemSize(item, &w, &h);
        if (!layout)
            return 0;
        width = layout->nGridX;
        height = layout->nGridY;
    }
    // Even for body and belt the item needs a base record with a size, although that size does not
    // decide the cells there.
    int sizeW = 0, sizeH = 0;
    sItemSize(item, &sizeW, &sizeH);
    if (w <= 0 || h <= 0 || sizeW <= 0 || sizeH <= 0)
        return 0;
    // On a 10 by 4 page a 2 by 3 item fits at (8, 1), as 8 + 2 = 10 and 1 + 3 = 4. At x = 9 it
    // would reach 11 and is refused.
    if (x < 0 || y < 0 || x + w > width || y + h > height)
        return 0;
    InventoryItemGrid* grid = sGrid(inventory, g, width, height, true);
    if (!grid)
        return 0;
    // The item's own cells count as taken too, so a shift that overlaps its present place is
    // refused unless the item is unlinked first.
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            if (grid->cells[row * grid->width + column])
                return 0;

    sLiftFromRoom(item);
    InventoryUnlinkItem(item);
    InventoryAppendItem(inventory, item);
    // Read after the unlink above, since the item may itself have been last in this grid. The grid
    // pointer is still good, because unlinking never resizes the grid array.
    node->prevInGrid = grid->lastItem;
    node->nextInGrid = nullptr;
    if (grid->lastItem)
        sNode(grid->lastItem)->nextInGrid = item;
    else
        grid->firstItem = item;
    grid->lastItem = item;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            grid->cells[row * grid->width + column] = item;
    node->gridNo = static_cast<std::uint8_t>(g + 1);
    ++inventory->itemCount;
    UnitsSetStaticX(item, static_cast<std::uint32_t>(x));
    UnitsSetStaticY(item, static_cast<std::uint32_t>(y));
    // Only a player's items carry an owner id; items of other units and of ownerless inventories
    // get UNIT_NO_ID.
    node->ownerId =
        inventory->owner && inventory->owner->unitType == UNIT_PLAYER ? inventory->owner->unitId : UNIT_NO_ID;
    // Body and belt placement leaves invPage as it was, so it tells the page only while the item
    // is in a page grid.
    if (g >= INVENTORY_PAGE_GRID)
        node->invPage = static_cast<std::uint8_t>(g - INVENTORY_PAGE_GRID);
    if (g == INVENTORY_BELT_GRID)
        node->nodeKind = INVNODE_BELT;
    else if (g >= INVENTORY_PAGE_GRID)
        node->nodeKind = INVNODE_PAGE;
    else
        node->nodeKind = x < 11 ? INVNODE_BODY : INVNODE_BODY_ALT;
    return 1;
}

int InventoryPlaceItem(Inventory* inventory, Unit* item, std::int32_t x, std::int32_t y, std::int32_t grid,
                       std::int32_t layoutIndex)
{
    // Body and belt have fixed layouts, so layoutIndex is ignored for them. A negative grid also
    // goes this way and is refused by the call.
    if (grid < INVENTORY_PAGE_GRID)
        return InventoryPlaceItemInLayout(inventory, item, x, y, grid, nullptr);
    InventoryGrid layout{};
    if (!sPageLayout(layoutIndex, &layout))
        return 0;
    return InventoryPlaceItemInLayout(inventory, item, x, y, grid, &layout);
}

Unit* InventoryGetFirstItem(const Inventory* inventory)
{
    return sValid(inventory) ? inventory->firstItem : nullptr;
}

// Unlinking clears nextItem, so a loop that removes items must fetch the next one before it
// removes the current one. The cursor item has no next.
Unit* InventoryGetNextItem(const Unit* item)
{
    const ItemData* node = ItemsData(item);
    return node && sValid(node->holder) ? node->nextItem : nullptr;
}

Unit* InventoryUnitToItem(Unit* unit) { return unit && unit->unitType == UNIT_ITEM ? unit : nullptr; }

// Tests the holder and not the chain, which makes it quick and true for the cursor item as well.
bool InventoryContainsItem(const Inventory* inventory, const Unit* item)
{
    const ItemData* node = ItemsData(item);
    return sValid(inventory) && node && node->holder == inventory;
}

Unit* InventoryGetHeldItem(const Inventory* inventory, Unit* item)
{
    return InventoryContainsItem(inventory, item) ? item : nullptr;
}

Unit* InventoryGetItemAtBodyLoc(Inventory* inventory, std::int32_t location)
{
    if (!sValid(inventory) || location < 0 || location >= INVENTORY_BODY_LOCS)
        return nullptr;
    // Asking may create the body grid on first use, which is why the inventory is not const here.
    // Null means an empty location, a bad one or a failed allocation alike.
    InventoryItemGrid* grid = sGrid(inventory, INVENTORY_BODY_GRID, kBodyLayout[0], kBodyLayout[1], true);
    return grid ? grid->cells[location] : nullptr;
}

Unit* InventoryGetBeltItem(Inventory* inventory, std::int32_t slot)
{
    if (!sValid(inventory) || slot < 0 || slot >= INVENTORY_BELT_SLOTS)
        return nullptr;
    InventoryItemGrid* grid = sGrid(inventory, INVENTORY_BELT_GRID, kBeltLayout[0], kBeltLayout[1], true);
    return grid ? grid->cells[slot] : nullptr;
}

Unit* InventoryGetItemAtCellInLayout(Inventory* inventory, std::int32_t x, std::int32_t y, std::int32_t* outX,
                                     std::int32_t* outY, const InventoryGrid* layout, std::int32_t page)
{
    if (!sValid(inventory) || !layout || page < 0 || page > 255)
        return nullptr;
    // The page's grid is created from the layout if it has no cells yet. A layout of another size
    // than the existing grid gives null, as if the cell were empty.
    InventoryItemGrid* grid = InventoryGetGrid(inventory, page + INVENTORY_PAGE_GRID, layout);
    if (!grid || x < 0 || y < 0 || x >= grid->width || y >= grid->height)
        return nullptr;
    Unit* item = grid->cells[y * grid->width + x];
    if (item)
    {
        // Any covered cell leads to the item's top-left cell: a 2 by 3 item placed at (4, 1) and
        // asked for at (5, 3) gives 4 and 1. For an empty cell both outputs stay untouched.
        if (outX)
            *outX = static_cast<std::int32_t>(UnitsGetStaticX(item));
        if (outY)
            *outY = static_cast<std::int32_t>(UnitsGetStaticY(item));
    }
    return item;
}

Unit* InventoryGetItemAtCell(Inventory* inventory, std::int32_t x, std::int32_t y, std::int32_t* outX,
                             std::int32_t* outY, std::int32_t layoutIndex, std::int32_t page)
{
    InventoryGrid layout{};
    if (!sValid(inventory) || !sPageLayout(layoutIndex, &layout))
        return nullptr;
    return InventoryGetItemAtCellInLayout(inventory, x, y, outX, outY, &layout, page);
}

std::int32_t InventoryGetItemCellX(const Inventory* inventory, const Unit* item)
{
    // Does not test that this inventory holds the item. The answer 0 may be a real column 0 or a
    // failure.
    if (!sValid(inventory) || !ItemsData(item))
        return 0;
    return static_cast<std::int32_t>(UnitsGetStaticX(item));
}

std::int32_t InventoryGetItemCellXBelow11(const Inventory* inventory, const Unit* item)
{
    // Body locations 11 and 12 come out as 0, the same answer as for location 0.
    const std::int32_t x = InventoryGetItemCellX(inventory, item);
    return x < 11 ? x : 0;
}

Unit* InventoryGetCursorItem(const Inventory* inventory)
{
    return sValid(inventory) ? inventory->cursorItem : nullptr;
}

void InventorySetCursorItem(Inventory* inventory, Unit* item)
{
    if (!sValid(inventory))
        return;
    if (!item)
    {
        // Null empties the cursor. The item that was on it is left without a holder, so a caller
        // that still needs it must fetch it first.
        if (inventory->cursorItem)
            InventoryUnlinkItem(inventory->cursorItem);
        return;
    }
    ItemData* node = sNode(item);
    if (!node)
        return;
    // One place only: the item leaves its grid and chain, and a previous cursor item goes.
    InventoryUnlinkItem(item);
    if (inventory->cursorItem)
        InventoryUnlinkItem(inventory->cursorItem);
    // The item joins neither chain nor itemCount; InventoryUnlinkItem relies on that when it finds
    // the item on the cursor.
    inventory->cursorItem = item;
    node->holder = inventory;
    // A player's cursor item is still the player's, as its grid items are.
    node->ownerId =
        inventory->owner && inventory->owner->unitType == UNIT_PLAYER ? inventory->owner->unitId : UNIT_NO_ID;
}

std::uint32_t InventoryGetOwnerId(const Inventory* inventory)
{
    return sValid(inventory) ? inventory->ownerId : UNIT_NO_ID;
}

void InventorySetOwnerId(Inventory* inventory, std::uint32_t id)
{
    if (sValid(inventory))
        inventory->ownerId = id;
}

std::int32_t InventoryGetSocketedCount(const Inventory* inventory)
{
    // Counts every placed item of any inventory, not just inner items; the cursor item is left
    // out.
    return sValid(inventory) ? inventory->itemCount : 0;
}

std::uint32_t InventoryGetItemUnitId(const Unit* unit)
{
    return unit && unit->unitType == UNIT_ITEM ? unit->unitId : 0;
}

std::uint8_t InventoryGetItemNodeKind(const Unit* item)
{
    const ItemData* node = ItemsData(item);
    return node ? node->nodeKind : 0;
}

void InventoryAddChangedItem(Inventory* inventory, const Unit* item)
{
    if (!sValid(inventory) || !item)
        return;
    // One node per item id: a second change of the same item adds nothing, and the list keeps the
    // order of first changes. Nodes hold ids, not pointers, so they do not depend on the item
    // still existing.
    for (ChangedItemNode* node = inventory->changedHead; node; node = node->next)
        if (node->itemId == item->unitId)
            return;
    auto* node = static_cast<ChangedItemNode*>(sAlloc(inventory, sizeof(ChangedItemNode)));
    MX_CHECK(node != nullptr);
    node->itemId = item->unitId;
    if (inventory->changedTail)
        inventory->changedTail->next = node;
    else
        inventory->changedHead = node;
    inventory->changedTail = node;
}

ChangedItemNode* InventoryGetFirstChangedNode(const Inventory* inventory)
{
    return sValid(inventory) ? inventory->changedHead : nullptr;
}
ChangedItemNode* InventoryChangedNodeNext(const ChangedItemNode* node) { return node ? node->next : nullptr; }
std::uint32_t InventoryChangedNodeGetId(const ChangedItemNode* node) { return node ? node->itemId : 0; }

void InventoryRemoveChangedItem(Inventory* inventory, std::uint32_t itemId)
{
    if (!sValid(inventory))
        return;
    ChangedItemNode* prev = nullptr;
    for (ChangedItemNode* node = inventory->changedHead; node; prev = node, node = node->next)
        if (node->itemId == itemId)
        {
            (prev ? prev->next : inventory->changedHead) = node->next;
            // When the only node goes, prev is null and the tail becomes null together with the
            // head.
            if (inventory->changedTail == node)
                inventory->changedTail = prev;
            sFree(inventory, node);
            // Must leave at once, as the loop step would read the freed node.
            return;
        }
}

void InventoryFreeChangedList(Inventory* inventory)
{
    if (!sValid(inventory))
        return;
    for (ChangedItemNode* node = inventory->changedHead; node;)
    {
        ChangedItemNode* next = node->next;
        sFree(inventory, node);
        node = next;
    }
    inventory->changedHead = inventory->changedTail = nullptr;
}

// Unlike changed items, unit nodes are not checked for duplicates, so the same id and kind can be
// listed twice.
void InventoryAddUnitNode(Inventory* inventory, std::uint32_t unitId, std::uint32_t value, std::uint32_t kind)
{
    if (!sValid(inventory))
        return;
    auto* node = static_cast<InventoryUnitNode*>(sAlloc(inventory, sizeof(InventoryUnitNode)));
    MX_CHECK(node != nullptr);
    node->kind = kind;
    node->unitId = unitId;
    node->value = value;
    if (inventory->unitNodeTail)
        inventory->unitNodeTail->next = node;
    else
        inventory->unitNodeHead = node;
    inventory->unitNodeTail = node;
    // Nodes of kind 0 are listed but not counted: after adding kinds 0, 1 and 2 the list has three
    // nodes and the count is 2. Removal follows the same rule.
    if (kind != 0)
        ++inventory->unitNodeCount;
}

int InventoryRemoveUnitNode(Inventory* inventory, std::uint32_t unitId, std::uint32_t kind)
{
    if (!sValid(inventory))
        return 0;
    InventoryUnitNode* previous = nullptr;
    for (InventoryUnitNode* node = inventory->unitNodeHead; node; previous = node, node = node->next)
    {
        // Both id and kind must match, and only the first such node is removed; a duplicate needs
        // another call.
        if (node->unitId != unitId || node->kind != kind)
            continue;
        if (previous)
            previous->next = node->next;
        else
            inventory->unitNodeHead = node->next;
        if (inventory->unitNodeTail == node)
            inventory->unitNodeTail = previous;
        if (kind != 0)
            --inventory->unitNodeCount;
        sFree(inventory, node);
        return 1;
    }
    return 0;
}

InventoryUnitNode* InventoryGetFirstUnitNode(const Inventory* inventory)
{
    return sValid(inventory) ? inventory->unitNodeHead : nullptr;
}
InventoryUnitNode* InventoryUnitNodeNext(const InventoryUnitNode* node) { return node ? node->next : nullptr; }
std::uint32_t InventoryUnitNodeGetId(const InventoryUnitNode* node) { return node ? node->unitId : 0; }
std::uint32_t InventoryUnitNodeGetValue(const InventoryUnitNode* node) { return node ? node->value : 0; }
std::uint32_t InventoryUnitNodeGetKind(const InventoryUnitNode* node) { return node ? node->kind : 0; }
std::int32_t InventoryGetUnitNodeCount(const Inventory* inventory)
{
    // Can be smaller than the number of nodes a walk finds, because kind 0 is not counted.
    return sValid(inventory) ? inventory->unitNodeCount : 0;
}

// These four do nothing with their arguments, so any pointer may be passed, null included.
void InventoryTraceHookA(const Inventory*, const Unit*) {}
void InventoryTraceHookB(const Inventory*, const Unit*) {}
void InventoryNoOpHookC(const Inventory*) {}
void InventoryNoOpHookD(const Inventory*) {}

bool InventoryCheck(const Inventory* inventory)
{
    if (!sValid(inventory))
        return false;
    std::int32_t count = 0;
    const Unit* previous = nullptr;
    for (const Unit* item = inventory->firstItem; item; item = ItemsData(item)->nextItem)
    {
        const ItemData* node = ItemsData(item);
        // Each item must name this inventory and the item just visited, and the cursor item must
        // not be in the chain.
        if (!node || node->holder != inventory || node->prevItem != previous || item == inventory->cursorItem)
            return false;
        // Bounds the walk at 1,048,576 items, so a damaged chain cannot keep it running.
        if (++count > 1 << 20)
            return false;
        previous = item;
    }
    if (previous != inventory->lastItem)
        return false;
    if (inventory->cursorItem && ItemsData(inventory->cursorItem)->holder != inventory)
        return false;
    std::int32_t gridded = 0;
    for (std::int32_t g = 0; g < inventory->gridCount; ++g)
    {
        const InventoryItemGrid* grid = &inventory->grids[g];
        const Unit* last = nullptr;
        for (const Unit* item = grid->firstItem; item; item = ItemsData(item)->nextInGrid)
        {
            const ItemData* node = ItemsData(item);
            // The grid index is compared as g + 1, the form in which gridNo stores it.
            if (node->holder != inventory || node->gridNo != g + 1 || node->prevInGrid != last)
                return false;
            int cells = 0;
            // Asks for at least one cell per listed item; the shape of the footprint is not
            // compared.
            for (int i = 0; i < grid->width * grid->height; ++i)
                cells += grid->cells[i] == item;
            if (cells == 0)
                return false;
            ++gridded;
            last = item;
        }
        if (last != grid->lastItem)
            return false;
        // The reverse direction: each item named by a cell must belong to this grid and this
        // inventory. Grids that have no cells yet are skipped.
        for (int i = 0; grid->cells && i < grid->width * grid->height; ++i)
        {
            const ItemData* node = ItemsData(grid->cells[i]);
            if (grid->cells[i] && (!node || node->gridNo != g + 1 || node->holder != inventory))
                return false;
        }
    }
    (void)gridded;
    return true;
}
