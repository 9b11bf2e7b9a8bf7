// Inventory placement and fit. Searches read a page grid with the layout the caller names;
// the rules differ by owner: a player's items go to the snuggest spot, anyone else's to the
// first free one.
#include "model/items/inventory_fit.h"

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/object_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "platform/fatal.h"
#include "tables/items/items.h"
#include "tables/layout_tables.h"
#include "util/excel_index.h"

namespace
{
// Page n lives in grid INVENTORY_PAGE_GRID + n, after the grids with fixed uses, so a page number
// must be shifted by this base before it can index the inventory's grids.
constexpr std::int32_t kPageGridBase = INVENTORY_PAGE_GRID;
// Belt slots are numbered row by row, so slots c, c + 4, c + 8 and so on form column c.
constexpr std::int32_t kBeltColumns = 4;
// Marks the absence of a page. Valid page numbers therefore run from 0 to 254, and the range
// checks below refuse this value along with negative ones.
constexpr std::uint8_t kNoPage = 255;

bool sValid(const Inventory* inventory) { return inventory && inventory->signature == INVENTORY_SIGNATURE; }

// An inventory without an owner counts as not player-owned, so searches in it use the first-free
// rules.
bool sPlayerOwner(const Inventory* inventory)
{
    return inventory->owner && inventory->owner->unitType == UNIT_PLAYER;
}

void sSize(const Unit* item, std::int32_t* w, std::int32_t* h)
{
    *w = *h = 0;
    // The size is zeroed beforehand, so a lookup that writes nothing leaves 0 by 0, which the
    // placement searches refuse.
    ItemsGetInvSize(item, w, h);
}

// Cells are stored row by row: in a grid 10 wide, x 3, y 2 is cell 23. There is no bounds check,
// so the caller must know that the position lies inside the grid.
Unit* sCell(const InventoryItemGrid* grid, std::int32_t x, std::int32_t y)
{
    return grid->cells[y * grid->width + x];
}

bool sInGrid(const InventoryItemGrid* grid, std::int32_t x, std::int32_t y)
{
    return x >= 0 && y >= 0 && x < grid->width && y < grid->height;
}

// Turns a caller's page and layout row into a grid, or null when the inventory, page or layout is
// unusable. The layout must be read first because InventoryGetGrid needs it to fetch the grid.
InventoryItemGrid* sPageGrid(Inventory* inventory, std::int32_t layoutIndex, std::int32_t page)
{
    InventoryGrid layout{};
    if (!sValid(inventory) || page < 0 || page >= kNoPage || layoutIndex < 0 ||
        !DataTblsGetInventoryGrid(layoutIndex, 0, &layout))
        return nullptr;
    return InventoryGetGrid(inventory, page + kPageGridBase, &layout);
}

// Tests the corner cell first, which cheaply drops most occupied spots before the whole area is
// walked. That read is unchecked, so x and y must already lie inside the grid; w and h may run
// over its edge.
bool sCandidate(const InventoryItemGrid* grid, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    return !sCell(grid, x, y) && InventoryIsAreaInGridFree(grid, x, y, w, h);
}

// Keeps the strictly best score; an enclosed spot ends the search.
struct Best
{
    std::int32_t score = 0, x = 0, y = 0;
    // Returns true only when the scan can stop because no later spot could score higher. A refused
    // or merely improved spot returns false.
    bool offer(const InventoryItemGrid* grid, std::int32_t cx, std::int32_t cy, std::int32_t w, std::int32_t h)
    {
        if (!sCandidate(grid, cx, cy, w, h))
            return false;
        const std::int32_t s = InventoryScoreSpot(grid, cx, cy, w, h);
        // Strictly greater means that among equal scores the first one offered stays, so each
        // caller's scan order decides ties.
        if (s > score)
        {
            score = s;
            x = cx;
            y = cy;
        }
        return s == INVENTORY_SCORE_ENCLOSED;
    }
    int take(std::int32_t* outX, std::int32_t* outY) const
    {
        // A free area touching nothing scores 0 and is not kept. Sliding such an area left until
        // it meets an item or the edge gives a spot scoring at least 1, so after a full scan a
        // score of 0 means that nothing fits. The outputs are then left untouched.
        if (score <= 0)
            return 0;
        *outX = x;
        *outY = y;
        return 1;
    }
};

bool sInGridList(const Inventory* inventory, const Unit* item, std::int32_t g)
{
    const ItemData* node = ItemsData(item);
    // The item's node stores its grid number one higher than the array index: an item in grids[2]
    // has gridNo 3.
    return node && node->holder == inventory && node->gridNo == g + 1;
}

Unit* sNextInGrid(const Unit* item)
{
    const ItemData* node = ItemsData(item);
    return node ? node->nextInGrid : nullptr;
}

// Walks one grid's linked list and returns the first item that accept approves. The walk includes
// from itself; a null from starts at the head of the list. A from held elsewhere or in another
// grid gives null rather than a walk through a foreign list.
template <typename Accept>
Unit* sWalkGrid(Inventory* inventory, std::int32_t g, Unit* from, Accept accept)
{
    if (!sValid(inventory) || g >= inventory->gridCount || !inventory->grids[g].cells)
        return nullptr;
    Unit* it = inventory->grids[g].firstItem;
    if (from)
    {
        if (!sInGridList(inventory, from, g))
            return nullptr;
        it = from;
    }
    for (; it; it = sNextInGrid(it))
        if (accept(it))
            return it;
    return nullptr;
}

bool sBelowMaxStack(const Unit* item)
{
    // Strictly less, so a full stack is never offered as a place to add more.
    return StatsGetUnitStat(item, ITEM_STAT_QUANTITY, 0) < ItemsGetMaxStack(item);
}

bool sOneCellBeltable(const Unit* item)
{
    std::int32_t w = 0, h = 0;
    sSize(item, &w, &h);
    return ItemsIsBeltable(item) && w == 1 && h == 1;
}

// Number of usable belt slots. With nothing worn at the belt location, or a worn item without a
// base record, the default belt row decides.
std::int32_t sBeltSize(Inventory* inventory)
{
    std::int32_t type = INVENTORY_DEFAULT_BELT;
    if (Unit* belt = InventoryGetItemAtBodyLoc(inventory, INVENTORY_BELT_ITEM_LOC))
        if (ItemsGetBaseRecord(belt))
            type = UnitsGetItemBeltType(belt);
    BeltsRecord row{};
    if (!DataTblsGetBeltRecord(type, 0, &row))
        return 0;
    // Capped so that a table row with more boxes cannot lead the slot loops past the belt grid.
    return row.nNumBoxes < INVENTORY_BELT_SLOTS ? row.nNumBoxes : INVENTORY_BELT_SLOTS;
}
} // namespace

// Objects and monsters ignore the page. For players, pages 1 to 4 have rows shared by all classes,
// while page 0 and any other number fall through to a row per class.
std::int32_t UnitsGetInventoryRecordIndex(const Unit* unit, std::int32_t page, int alternate)
{
    MX_CHECK(unit != nullptr);
    switch (unit->unitType)
    {
    case UNIT_OBJECT:
        // Just two object classes have a layout: 338 gives row 10 and 339 gives row 11.
        return unit->classId == 338 ? 10 : unit->classId == 339 ? 11 : -1;
    case UNIT_MONSTER:
        return 5;
    case UNIT_PLAYER:
        switch (page)
        {
        case 1:
            return 6;
        case 2:
            return 7;
        case 3:
            return 9;
        case 4:
            // The only case where alternate changes the result.
            return alternate ? 12 : 8;
        default:
            // Classes 0 to 4 use their own number as the row, but 5 and 6 jump to 14 and 15
            // because rows 5 to 12 are used by the cases above.
            if (unit->classId <= 4)
                return static_cast<std::int32_t>(unit->classId);
            return unit->classId == 5 ? 14 : unit->classId == 6 ? 15 : -1;
        }
    default:
        return -1;
    }
}

// The sixth parameter is ignored. The page is checked here because adding the base to a bad one
// would address some other grid.
int InventoryPlaceItemAt(Inventory* inventory, Unit* item, std::int32_t x, std::int32_t y,
                         std::int32_t layoutIndex, std::int32_t, std::int32_t page)
{
    if (page < 0 || page >= kNoPage)
        return 0;
    return InventoryPlaceItem(inventory, item, x, y, page + kPageGridBase, layoutIndex);
}

int InventoryPlaceAtBodyLoc(Inventory* inventory, Unit* item, std::int32_t location)
{
    if (location < 0 || location >= INVENTORY_BODY_LOCS)
        return 0;
    // The body grid is addressed as a single row with the location as x. No page layout applies,
    // hence -1.
    return InventoryPlaceItem(inventory, item, location, 0, INVENTORY_BODY_GRID, -1);
}

// Searches and places with the same layout and page, so the found cell refers to the grid the item
// then enters. Returns 0 without trying to place when no spot is found.
int InventoryPlaceInFreeSpot(Inventory* inventory, Unit* item, std::int32_t layoutIndex, std::int32_t page)
{
    std::int32_t x = 0, y = 0;
    if (!InventoryFindFreeSpot(inventory, item, layoutIndex, &x, &y, page))
        return 0;
    return InventoryPlaceItemAt(inventory, item, x, y, layoutIndex, 0, page);
}

// Picks one of four scans by owner and item height. x and y are written only on success, and the
// grid itself is not changed, so two searches in a row give the same spot unless the first item is
// placed in between.
int InventoryFindFreeSpot(Inventory* inventory, Unit* item, std::int32_t layoutIndex, std::int32_t* x,
                          std::int32_t* y, std::int32_t page)
{
    if (!ItemsData(item) || !x || !y)
        return 0;
    std::int32_t w = 0, h = 0;
    sSize(item, &w, &h);
    if (w <= 0 || h <= 0)
        return 0;
    const InventoryItemGrid* grid = sPageGrid(inventory, layoutIndex, page);
    if (!grid)
        return 0;
    const bool player = sPlayerOwner(inventory);
    // Items two or more cells high are scanned from the top left, one-row items from the
    // right-hand side. This tends to keep small items from breaking up the space that tall ones
    // need.
    if (h >= 2)
        return player ? InventoryFindBestSpot(grid, x, y, w, h) : InventoryFindFirstSpot(grid, x, y, w, h);
    if (!player)
    {
        // For other owners a one-row item takes the rightmost column that works, and the topmost
        // free cell in it.
        for (std::int32_t cx = grid->width - 1; cx >= 0; --cx)
            for (std::int32_t cy = 0; cy < grid->height; ++cy)
                if (sCandidate(grid, cx, cy, w, h))
                {
                    *x = cx;
                    *y = cy;
                    return 1;
                }
        return 0;
    }
    Best best;
    bool enclosed = false;
    // Starts at the bottom right, so that corner wins ties. In an empty 10 by 4 grid a 1 by 1 item
    // scores 2 at x 9, y 3; the other corners also score 2 but come later and lose.
    for (std::int32_t cx = grid->width - 1; cx >= 0 && !enclosed; --cx)
        for (std::int32_t cy = grid->height - 1; cy >= 0 && !enclosed; --cy)
            enclosed = best.offer(grid, cx, cy, w, h);
    return best.take(x, y);
}

bool InventoryIsAreaFree(const InventoryItemGrid* grid, std::int32_t x, std::int32_t y, std::int32_t w,
                         std::int32_t h)
{
    if (!grid || !grid->cells)
        return false;
    // A zero width or height skips the loops and counts as free, so callers that need a real item
    // must check its size themselves.
    for (std::int32_t row = y; row < y + h; ++row)
        for (std::int32_t column = x; column < x + w; ++column)
            if (!sInGrid(grid, column, row) || sCell(grid, column, row))
                return false;
    return true;
}

bool InventoryIsAreaInGridFree(const InventoryItemGrid* grid, std::int32_t x, std::int32_t y, std::int32_t w,
                               std::int32_t h)
{
    // Refuses the whole rectangle up front when it crosses an edge: a 2-wide item at x 9 in a grid
    // 10 wide gives 11 > 10.
    if (!grid || x < 0 || y < 0 || w < 0 || h < 0 || x + w > grid->width || y + h > grid->height)
        return false;
    return InventoryIsAreaFree(grid, x, y, w, h);
}

// Measures how snugly an area sits by counting the neighbouring cells along its four sides that
// are taken or lie beyond the grid. Diagonal neighbours do not count. The area itself is not
// tested, so callers check that it is free first.
std::uint8_t InventoryScoreSpot(const InventoryItemGrid* grid, std::int32_t x, std::int32_t y, std::int32_t w,
                                std::int32_t h)
{
    if (!grid || !grid->cells)
        return 0;
    // Outside the grid this answers false, which keeps the cell read in bounds. Grid edges earn
    // their point through the separate tests below.
    auto taken = [grid](std::int32_t cx, std::int32_t cy) { return sInGrid(grid, cx, cy) && sCell(grid, cx, cy); };
    std::int32_t sum = 0;
    for (std::int32_t row = y; row < y + h; ++row)
    {
        sum += x == 0 ? 1 : taken(x - 1, row);
        sum += x + w >= grid->width ? 1 : taken(x + w, row);
    }
    for (std::int32_t column = x; column < x + w; ++column)
    {
        sum += y == 0 ? 1 : taken(column, y - 1);
        sum += y + h >= grid->height ? 1 : taken(column, y + h);
    }
    // The perimeter has 2 * (w + h) cells. A 2 by 2 item has 8: in the corner of an empty larger
    // grid it scores 4, and with all 8 blocked it gets the enclosed value, which ends a best-spot
    // scan.
    return sum < 2 * (w + h) ? static_cast<std::uint8_t>(sum) : INVENTORY_SCORE_ENCLOSED;
}

int InventoryFindBestSpot(const InventoryItemGrid* grid, std::int32_t* x, std::int32_t* y, std::int32_t w,
                          std::int32_t h)
{
    if (!grid || !grid->cells || !x || !y)
        return 0;
    Best best;
    bool enclosed = false;
    // Row by row from the top left, so the upper and then the left spot wins among equal scores.
    for (std::int32_t cy = 0; cy < grid->height && !enclosed; ++cy)
        for (std::int32_t cx = 0; cx < grid->width && !enclosed; ++cx)
            enclosed = best.offer(grid, cx, cy, w, h);
    return best.take(x, y);
}

int InventoryFindFirstSpot(const InventoryItemGrid* grid, std::int32_t* x, std::int32_t* y, std::int32_t w,
                           std::int32_t h)
{
    if (!grid || !grid->cells || !x || !y)
        return 0;
    // Column by column from the left, so a free spot low in the first column beats one at the top
    // of the second.
    for (std::int32_t cx = 0; cx < grid->width; ++cx)
        for (std::int32_t cy = 0; cy < grid->height; ++cy)
            if (sCandidate(grid, cx, cy, w, h))
            {
                *x = cx;
                *y = cy;
                return 1;
            }
    return 0;
}

// Returns 1 only when the whole footprint lies inside the grid and is empty. A 0 can mean bad
// input, an overhang or items in the way; count and lastItem tell more about the last case.
int InventoryCountItemsUnder(Inventory* inventory, Unit* item, std::int32_t x, std::int32_t y,
                             std::int32_t layoutIndex, Unit** lastItem, std::int32_t* count, std::int32_t page)
{
    // Reset before any check, so a failing call does not leave an old count behind.
    if (count)
        *count = 0;
    std::int32_t w = 0, h = 0;
    if (ItemsData(item))
        sSize(item, &w, &h);
    if (page == kNoPage || x < 0 || y < 0 || w <= 0 || h <= 0 || !lastItem || !count)
        return 0;
    const InventoryItemGrid* grid = sPageGrid(inventory, layoutIndex, page);
    if (!grid)
        return 0;
    int result = 1;
    for (std::int32_t row = y; row < y + h; ++row)
    {
        // Rows only grow from here, so nothing further down can be inside the grid.
        if (row >= grid->height)
            return 0;
        for (std::int32_t column = x; column < x + w; ++column)
        {
            if (column >= grid->width)
            {
                result = 0;
                break;
            }
            Unit* under = sCell(grid, column, row);
            if (!under)
                continue;
            result = 0;
            // lastItem is read before it is first written, so its value on entry takes part in
            // this comparison and the caller must initialise it.
            if (under == *lastItem)
                break;
            *lastItem = under;
            ++*count;
        }
    }
    return result;
}

// Succeeds when the footprint covers no item or exactly one. In the second case *under receives
// that item; when the area is empty *under is not written, so the caller should clear it
// beforehand.
int InventoryCanPlaceWithSwap(Inventory* inventory, Unit* item, std::int32_t x, std::int32_t y,
                              std::int32_t layoutIndex, Unit** under, std::int32_t page, int refuseBox)
{
    std::int32_t w = 0, h = 0;
    if (!ItemsData(item) || !under)
        return 0;
    sSize(item, &w, &h);
    const InventoryItemGrid* grid = sPageGrid(inventory, layoutIndex, page);
    if (!grid || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > grid->width || y + h > grid->height)
        return 0;
    std::int32_t changes = 0;
    Unit* previous = nullptr;
    for (std::int32_t row = y; row < y + h; ++row)
        for (std::int32_t column = x; column < x + w; ++column)
        {
            Unit* cell = sCell(grid, column, row);
            if (!cell)
                continue;
            *under = cell;
            // With refuseBox set, any covered item whose code is "box" ends the test, whatever
            // else lies there. *under then still points at it, unlike the failure with several
            // items, which clears it.
            if (refuseBox && ItemsGetCode(cell) == ExcelMakeCode("box"))
                return 0;
            // Counts switches from one item to another, skipping empty cells. A single item
            // covering four cells counts once, while two different items give at least 2, so the
            // sum need not be an exact number of items.
            if (cell != previous)
                ++changes;
            previous = cell;
        }
    if (changes < 2)
        return 1;
    *under = nullptr;
    return 0;
}

// Looks on page 0 only. To go on after a hit, pass the item following it, since from itself is
// tested again.
Unit* InventoryFindStackableItem(Inventory* inventory, Unit* item, Unit* from)
{
    return sWalkGrid(inventory, kPageGridBase, from,
                     [item](Unit* it) { return ItemsCanStackTogether(it, item) && sBelowMaxStack(it); });
}

// The same test as for the page, run over the items worn on the body.
Unit* InventoryFindStackableEquipped(Inventory* inventory, Unit* item, Unit* from)
{
    return sWalkGrid(inventory, INVENTORY_BODY_GRID, from,
                     [item](Unit* it) { return ItemsCanStackTogether(it, item) && sBelowMaxStack(it); });
}

Unit* InventoryFindType18StackFor(Inventory* inventory, Unit* item, Unit* from)
{
    // Checked before the walk because the test reads this item's suffix for every candidate.
    if (!ItemsData(item))
        return nullptr;
    return sWalkGrid(inventory, kPageGridBase, from,
                     [item](Unit* it)
                     {
        // Matches by type and first suffix instead of the general stacking test, so item itself
        // need not be of the type searched for.
        return ItemsGetItemType(it) == ITEM_TYPE_BOOK && ItemsGetSuffix(it, 0) == ItemsGetSuffix(item, 0) &&
               sBelowMaxStack(it);
    });
}

// Unlike the stack searches this one starts behind the given item, so passing each result back in
// visits all matches on page 0 once.
Unit* InventoryFindItemByType(Inventory* inventory, std::int32_t itemType, Unit* after)
{
    Unit* from = nullptr;
    if (after)
    {
        if (!sInGridList(inventory, after, kPageGridBase))
            return nullptr;
        from = sNextInGrid(after);
        // Must stop here: a null start would make sWalkGrid begin again at the head, and a caller
        // looping over results would never finish.
        if (!from)
            return nullptr;
    }
    return sWalkGrid(inventory, kPageGridBase, from,
                     [itemType](Unit* it) { return ItemsCheckItemType(it, itemType); });
}

// Asks whether the item now worn at the location could move to page 0. An empty location gives
// false, and nothing is moved. The unit parameter is ignored.
bool InventoryHasRoomForBodyItem(Inventory* inventory, Unit*, std::int32_t location, std::int32_t layoutIndex)
{
    Unit* worn = InventoryGetItemAtBodyLoc(inventory, location);
    std::int32_t x = 0, y = 0;
    return worn && InventoryFindFreeSpot(inventory, worn, layoutIndex, &x, &y, 0);
}

// Adds the one-cell and beltable checks that InventoryPlaceInBeltSlot leaves to its caller.
int InventoryPlaceBeltItem(Inventory* inventory, Unit* item, std::int32_t slot)
{
    return ItemsData(item) && sOneCellBeltable(item) ? InventoryPlaceInBeltSlot(inventory, item, slot) : 0;
}

int InventoryPlaceInBeltSlot(Inventory* inventory, Unit* item, std::int32_t slot)
{
    if (slot < 0 || slot >= INVENTORY_BELT_SLOTS)
        return 0;
    // Like the body grid, the belt is one row with the slot as x, even though its slots are
    // treated as four columns elsewhere.
    return InventoryPlaceItem(inventory, item, slot, 0, INVENTORY_BELT_GRID, -1);
}

// Prefers a column already started with the same kind of potion, then an empty column. Only the
// first slot of a column is compared, so it stands for the whole column.
int InventoryGetFreeBeltSlot(Inventory* inventory, Unit* item, std::int32_t* slot)
{
    if (!sValid(inventory) || !ItemsData(item) || !slot || !sOneCellBeltable(item))
        return 0;
    const std::int32_t size = sBeltSize(inventory);
    for (std::int32_t c = 0; c < kBeltColumns; ++c)
    {
        Unit* top = InventoryGetBeltItem(inventory, c);
        if (!top || !ItemsArePotionsOfSameKind(top, item))
            continue;
        // Climbs one column in steps of four. With 8 usable slots and a match in slot 1, the
        // candidates are 1 and 5; if 5 is taken too, the search goes on to the next matching
        // column.
        for (std::int32_t s = c; s < size; s += kBeltColumns)
            if (!InventoryGetBeltItem(inventory, s))
            {
                *slot = s;
                return 1;
            }
    }
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    // Starting a new column is reserved for items whose record has autobelt set; others can only
    // join a matching column.
    if (!record || !record->nAutoBelt)
        return 0;
    // The size test matters for a belt with fewer than four slots.
    for (std::int32_t s = 0; s < kBeltColumns && s < size; ++s)
        if (!InventoryGetBeltItem(inventory, s))
        {
            *slot = s;
            return 1;
        }
    return 0;
}

int InventoryAutoPlaceInBelt(Inventory* inventory, Unit* item)
{
    std::int32_t slot = 0;
    return InventoryGetFreeBeltSlot(inventory, item, &slot) && InventoryPlaceInBeltSlot(inventory, item, slot);
}

// Compares the first slot of each column only. Items with code isc or tsc are refused before the
// belt is looked at.
int InventoryBeltHasSameKind(Inventory* inventory, Unit* item)
{
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    if (!sValid(inventory) || !record || record->dwCode == ExcelMakeCode("isc") ||
        record->dwCode == ExcelMakeCode("tsc"))
        return 0;
    for (std::int32_t c = 0; c < kBeltColumns; ++c)
        if (Unit* held = InventoryGetBeltItem(inventory, c); held && ItemsArePotionsOfSameKind(held, item))
            return 1;
    return 0;
}

// The result says whether the item qualifies for belt use, not whether the slot is filled: 1 may
// come with a null *out.
int InventoryGetBeltSlotItemIfUsable(Inventory* inventory, Unit* item, std::int32_t slot, Unit** out)
{
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    if (!record || !out || !sOneCellBeltable(item) || record->nUseable != 1 || record->nBelt != 1)
        return 0;
    *out = InventoryGetBeltItem(inventory, slot);
    return 1;
}

bool ItemsCanAutoBelt(Inventory* inventory, Unit* item)
{
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    MX_CHECK(record != nullptr);
    std::int32_t slot = 0;
    // Autobelt alone is enough, even when the belt is full. Without it, the slot search can
    // succeed only through a column holding the same kind.
    return record->nAutoBelt || InventoryGetFreeBeltSlot(inventory, item, &slot);
}

// Copies which cells of page 0 are taken, as a scratch copy for trial placement. Only the item
// pointers are copied; the items' nodes and grid lists still belong to the real inventory.
int InventoryCopyPageGrid(Inventory* temporary, Unit* unit)
{
    if (!sValid(temporary) || !unit || !sValid(unit->inventory))
        return 0;
    const std::int32_t layout = UnitsGetInventoryRecordIndex(unit, 0, (unit->flagsEx & UNITFLAGEX_EXPANSION) != 0);
    const InventoryItemGrid* from = sPageGrid(unit->inventory, layout, 0);
    InventoryItemGrid* to = sPageGrid(temporary, layout, 0);
    // Equal width matters as much as equal cell count, since the flat copy below would otherwise
    // put items in the wrong rows.
    if (!from || !to || from->width != to->width || from->height != to->height)
        return 0;
    for (std::int32_t i = 0; i < from->width * from->height; ++i)
        to->cells[i] = from->cells[i];
    return 1;
}

// Tries to fit all of a's page 2 items into b's page 0, as held in the temporary. Each accepted
// item takes its cells there, so later ones must fit around it. The temporary is used up by this
// and needs a fresh copy for another trial.
int InventoryTradeItemsFit(Unit* a, Unit* b, Inventory* temporaryOfB)
{
    if (!a || !b || !sValid(a->inventory))
        return 0;
    // Must be the layout InventoryCopyPageGrid used for b, so that the search sees the copied
    // cells.
    const std::int32_t layout = UnitsGetInventoryRecordIndex(b, 0, (b->flagsEx & UNITFLAGEX_EXPANSION) != 0);
    InventoryItemGrid* grid = sPageGrid(temporaryOfB, layout, 0);
    if (!grid)
        return 0;
    for (Unit* item = InventoryGetFirstItem(a->inventory); item; item = InventoryGetNextItem(item))
    {
        if (InventoryGetItemNodeKind(item) != INVNODE_PAGE || ItemsGetInvPage(item) != 2)
            continue;
        std::int32_t x = 0, y = 0, w = 0, h = 0;
        // One item without room fails the whole side; earlier items are not moved to make space
        // for it.
        if (!InventoryFindFreeSpot(temporaryOfB, item, layout, &x, &y, 0))
            return 0;
        sSize(item, &w, &h);
        // The item itself marks its cells: the temporary grid only needs them taken.
        for (std::int32_t row = y; row < y + h; ++row)
            for (std::int32_t column = x; column < x + w; ++column)
                grid->cells[row * grid->width + column] = item;
    }
    return 1;
}

// Runs the trial in both directions on temporaries, leaving the real grids unchanged. Null units,
// or a failed allocation or copy, return 0 without writing failedSide.
int InventoryCanTradeItems(std::uint32_t pool, Unit* a, Unit* b, std::int32_t* failedSide)
{
    if (!a || !b)
        return 0;
    Inventory* ta = InventoryAlloc(pool, nullptr);
    Inventory* tb = InventoryAlloc(pool, nullptr);
    int result = 0;
    if (ta && tb && InventoryCopyPageGrid(ta, a) && InventoryCopyPageGrid(tb, b))
    {
        // Each direction marks only the receiver's temporary, so the two tests do not disturb each
        // other.
        const bool aFits = InventoryTradeItemsFit(a, b, tb);
        const bool bFits = InventoryTradeItemsFit(b, a, ta);
        result = aFits && bFits;
        // 0 means a's items do not fit b, including when both directions fail; 1 means only b's
        // items do not fit a.
        if (!result && failedSide)
            *failedSide = aFits ? 1 : 0;
    }
    InventoryFree(ta);
    InventoryFree(tb);
    return result;
}
