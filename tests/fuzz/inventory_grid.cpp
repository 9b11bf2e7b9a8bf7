// Fuzz target: any bytes as a script of inventory operations (place in a page, the belt or
// a body location, take to the cursor, remove, socket, move between two inventories, free
// and remake one) over a few items. After every step both inventories keep their
// invariants: the chain, grid lists and cells agree and an item is held in one place.
#include <cstdint>
#include <cstdlib>

#include "item_fuzz.h"
#include "tables/items/items.h"
#include "tables/layout_tables.h"

namespace
{
constexpr int kItems = 8;
constexpr int kHolders = 2;

struct Script
{
    const std::uint8_t* p;
    const std::uint8_t* end;
    std::uint32_t byte() { return p < end ? *p++ : 0; }
};

// An item is in at most one of the two chains or cursors, and then names that inventory.
bool sHeldOnce(Unit* item, Inventory* const* holders)
{
    int places = 0;
    const Inventory* where = nullptr;
    for (int h = 0; h < kHolders; ++h)
    {
        if (InventoryGetCursorItem(holders[h]) == item)
            ++places, where = holders[h];
        for (Unit* it = InventoryGetFirstItem(holders[h]); it; it = InventoryGetNextItem(it))
            if (it == item)
                ++places, where = holders[h];
    }
    return places == 0 || (places == 1 && ItemsData(item)->holder == where);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ItemFuzzTables())
        std::abort();
    const std::int32_t bases = DataTblsGetItemsTable()->count;
    Unit* owner = UnitsAlloc(0, UNIT_PLAYER);
    owner->unitId = 1;
    Inventory* holders[kHolders] = {InventoryAlloc(0, owner), InventoryAlloc(0, nullptr)};
    Unit* items[kItems];
    for (int i = 0; i < kItems; ++i)
        items[i] = ItemFuzzMake(static_cast<std::uint32_t>(i % bases), 10 + i);
    Script s{data, data + size};
    InventoryGrid layout{};
    layout.nGridX = 5;
    layout.nGridY = 4;
    while (s.p < s.end)
    {
        const std::uint32_t op = s.byte();
        Unit* item = items[s.byte() % kItems];
        Inventory* inv = holders[(op >> 4) & 1];
        const int x = static_cast<int>(s.byte() % 8) - 1, y = static_cast<int>(s.byte() % 6) - 1;
        switch (op % 9)
        {
        case 0:
            InventoryPlaceItemInLayout(inv, item, x, y, 2 + static_cast<int>((op >> 5) & 1), &layout);
            break;
        case 1:
            InventoryPlaceItemInLayout(inv, item, x + 1, 0, 1, nullptr);
            break;
        case 2:
            InventoryPlaceItemInLayout(inv, item, static_cast<int>(s.byte() % 15), 0, 0, nullptr);
            break;
        case 3:
            InventorySetCursorItem(inv, (op & 0x80) ? nullptr : item);
            break;
        case 4:
            InventoryRemoveItem(inv, item);
            break;
        case 5:
            InventoryUnlinkItem(item);
            break;
        case 6:
        {
            Unit* container = items[(s.byte()) % kItems];
            if (container != item)
            {
                if (!container->inventory)
                    InventoryAlloc(0, container);
                InventoryAddSocketedItem(container->inventory, item);
            }
            break;
        }
        case 7:
            if (inv)
                InventoryGetItemAtCellInLayout(inv, x, y, nullptr, nullptr, &layout, static_cast<int>(op >> 6));
            break;
        case 8:
        {
            const int h = (op >> 4) & 1;
            InventoryFree(holders[h]);
            holders[h] = InventoryAlloc(0, h == 0 ? owner : nullptr);
            break;
        }
        }
        for (int h = 0; h < kHolders; ++h)
            if (!InventoryCheck(holders[h]))
                std::abort();
        for (Unit* it : items)
        {
            if (!sHeldOnce(it, holders))
                std::abort();
            if (it->inventory && !InventoryCheck(it->inventory))
                std::abort();
        }
    }
    for (int h = 0; h < kHolders; ++h)
        InventoryFree(holders[h]);
    for (Unit* it : items)
        if (it->inventory)
            InventoryUnlinkAllItems(it->inventory);
    for (Unit* it : items)
        ItemFuzzFree(it);
    UnitsFree(owner);
    return 0;
}
