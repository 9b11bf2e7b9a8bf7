// Fuzz target: any bytes as a script of placement and fit operations (free-spot searches
// and placements by player and monster owners, swaps, counts under a footprint, scores and
// area tests at any coordinates and sizes, the belt, stacks, trades between two players)
// over random items. Every answer stays inside the grids, a spot found is free and inside
// its page, and both inventories keep their invariants after every step.
#include <cstdint>
#include <cstdlib>

#include "item_fuzz.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_queries.h"
#include "model/stats/stat_list.h"
#include "tables/items/items.h"

namespace
{
// The first bytes choose the base and one stat of each item; the rest is a script run against a
// player's and a monster's inventory. Each step reads its operation, item, layout, page and
// coordinates, in that order, then runs one of ten cases, some of which read more. Items and
// inventories last for the whole script, so later searches and swaps meet what earlier steps
// placed. Both inventories are checked after each step, whichever one it worked on.
constexpr int kItems = 12;

struct Script
{
    const std::uint8_t* p;
    const std::uint8_t* end;
    // Gives 0 once the script has run out, so a step begun on the last byte still completes.
    std::uint32_t byte() { return p < end ? *p++ : 0; }
    // Gives -2 to 11, so negative positions and sizes are tried too; an exhausted script gives -2.
    std::int32_t coordinate() { return static_cast<std::int32_t>(byte() % 14) - 2; }
};

void sCheck(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ItemFuzzTables())
        std::abort();
    const std::int32_t bases = DataTblsGetItemsTable()->count;
    Unit* owners[2] = {UnitsAlloc(0, UNIT_PLAYER), UnitsAlloc(0, UNIT_MONSTER)};
    owners[0]->unitId = 1;
    owners[1]->unitId = 2;
    Inventory* holders[2] = {InventoryAlloc(0, owners[0]), InventoryAlloc(0, owners[1])};
    Script s{data, data + size};
    Unit* items[kItems];
    for (int i = 0; i < kItems; ++i)
    {
        // Ids run from 10 to 21, clear of the owners' 1 and 2.
        items[i] = ItemFuzzMake(s.byte() % static_cast<std::uint32_t>(bases), 10 + i);
        StatsSetUnitStat(items[i], 70, static_cast<std::int32_t>(s.byte()), 0);
    }
    while (s.p < s.end)
    {
        // One byte carries the case and its options: 0x4B is 75, so case 5 runs; bit 4 is clear,
        // so it works on the player's inventory; 0x40 is set, so the belt place is chosen
        // automatically.
        const std::uint32_t op = s.byte();
        const int h = (op >> 4) & 1;
        Inventory* inv = holders[h];
        Unit* item = items[s.byte() % kItems];
        const std::int32_t layout = static_cast<std::int32_t>(s.byte() % 20) - 2;
        const std::int32_t page = static_cast<std::int32_t>(s.byte() % 4);
        const std::int32_t x = s.coordinate(), y = s.coordinate();
        switch (op % 10)
        {
        case 0:
        {
            std::int32_t fx = -1, fy = -1;
            if (InventoryFindFreeSpot(inv, item, layout, &fx, &fy, page))
            {
                std::int32_t w = 0, hgt = 0;
                ItemsGetInvSize(item, &w, &hgt);
                const InventoryItemGrid* grid = &inv->grids[page + INVENTORY_PAGE_GRID];
                // The search's answer is tested again by a separate area check, using the item's
                // own size.
                sCheck(InventoryIsAreaInGridFree(grid, fx, fy, w, hgt));
            }
            break;
        }
        case 1:
            InventoryPlaceInFreeSpot(inv, item, layout, page);
            break;
        case 2:
            InventoryPlaceItemAt(inv, item, x, y, layout, 0, page);
            break;
        case 3:
        {
            Unit* under = nullptr;
            // An item reported underneath is checked only when the placement is accepted, and must
            // then belong to this inventory.
            if (InventoryCanPlaceWithSwap(inv, item, x, y, layout, &under, page, op & 0x20) && under)
                sCheck(InventoryContainsItem(inv, under));
            Unit* last = nullptr;
            std::int32_t count = 0;
            InventoryCountItemsUnder(inv, item, x, y, layout, &last, &count, page);
            sCheck(count >= 0 && count <= 100);
            break;
        }
        case 4:
            // The page number can exceed the grids this inventory has, so the grid must exist and
            // have cells before it is used.
            if (inv->gridCount > INVENTORY_PAGE_GRID + page && inv->grids[INVENTORY_PAGE_GRID + page].cells)
            {
                const InventoryItemGrid* grid = &inv->grids[INVENTORY_PAGE_GRID + page];
                const std::int32_t w = s.coordinate(), hgt = s.coordinate();
                // Width and height can be zero or negative here, and the three answers are not
                // compared with anything.
                InventoryIsAreaFree(grid, x, y, w, hgt);
                InventoryIsAreaInGridFree(grid, x, y, w, hgt);
                InventoryScoreSpot(grid, x, y, w, hgt);
            }
            break;
        case 5:
            if (op & 0x40)
                InventoryAutoPlaceInBelt(inv, item);
            else
                InventoryPlaceBeltItem(inv, item, x);
            InventoryBeltHasSameKind(inv, item);
            break;
        case 6:
            InventoryPlaceAtBodyLoc(inv, item, x);
            break;
        case 7:
        {
            // This can be the same item as the one being matched.
            Unit* from = (op & 0x40) ? items[s.byte() % kItems] : nullptr;
            if (Unit* found = InventoryFindStackableItem(inv, item, from))
                sCheck(InventoryContainsItem(inv, found));
            InventoryFindItemByType(inv, static_cast<std::int32_t>(s.byte() % 80), from);
            InventoryFindType18StackFor(inv, item, from);
            break;
        }
        case 8:
        {
            std::int32_t side = -1;
            // Only a refusal has its side checked; -1 is the starting value, so leaving it
            // untouched passes.
            if (!InventoryCanTradeItems(0, owners[0], owners[1], &side))
                sCheck(side >= -1 && side <= 1);
            break;
        }
        case 9:
            InventoryRemoveItem(inv, item);
            break;
        }
        for (Inventory* each : holders)
            sCheck(InventoryCheck(each));
    }
    // The inventories go first, while the items and owners they refer to still exist.
    for (Inventory* each : holders)
        InventoryFree(each);
    for (Unit* it : items)
        ItemFuzzFree(it);
    for (Unit* owner : owners)
        UnitsFree(owner);
    return 0;
}
