// Inventory grids and the item chain: placement, removal, the cursor, the weapon id, the
// two node lists, and the invariant that an item is in one place only.
#include <gtest/gtest.h>

#include "item_tables.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "tables/layout_tables.h"

namespace
{
// Sets the width and height and leaves every other field zero, so a test that passes this grid
// depends on its size alone.
InventoryGrid Layout(std::uint8_t w, std::uint8_t h)
{
    InventoryGrid layout{};
    layout.nGridX = w;
    layout.nGridY = h;
    return layout;
}

// Walks the list from the first item until the next one is null. An item that is held but not
// linked, such as the one on the cursor, does not show up here, which lets the tests tell being
// held from being chained.
std::vector<Unit*> Chain(const Inventory* inventory)
{
    std::vector<Unit*> items;
    for (Unit* it = InventoryGetFirstItem(inventory); it; it = InventoryGetNextItem(it))
        items.push_back(it);
    return items;
}
} // namespace

// Gives each test a fresh player with unit id 7 and an empty inventory owned by that player. The
// id matters: ownership checks compare with 7 while the player holds an item, and with UNIT_NO_ID
// once no player does.
class InventoryTest : public ItemTables
{
  protected:
    void SetUp() override
    {
        ItemTables::SetUp();
        owner = unit(UNIT_PLAYER, 7);
        inventory = InventoryAlloc(0, owner);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // inventory without checking it for null.
        ASSERT_NE(inventory, nullptr);
    }
    Unit* owner = nullptr;
    Inventory* inventory = nullptr;
    // Columns run 0 to 5 and rows 0 to 3. Tests pass this as grid 2, and the same size has to be
    // given on each call for that grid.
    const InventoryGrid page = Layout(6, 4);
};

TEST_F(InventoryTest, PlacesFootprintsAndRefusesOverlapsAndEdges)
{
    Unit* sword = item("swd"); // 1 x 3
    Unit* cap = item("cap");   // 2 x 2
    ASSERT_EQ(InventoryPlaceItemInLayout(inventory, sword, 0, 0, 2, &page), 1);
    // The stored number is the grid index plus one: grid 2 is kept as 3. That leaves 0 to mean an
    // item that is in no grid.
    EXPECT_EQ(ItemsData(sword)->gridNo, 3);
    EXPECT_EQ(ItemsData(sword)->nodeKind, INVNODE_PAGE);
    EXPECT_EQ(ItemsGetInvPage(sword), 0);
    EXPECT_EQ(ItemsGetOwnerId(sword), 7u) << "a player's item carries its owner";

    struct Case
    {
        // The sword fills column 0, rows 0 to 2. A cap at (0, 2) would cover columns 0 to 1 and
        // rows 2 to 3, sharing cell (0, 2) with the sword, so it is refused. At (1, 2) it covers
        // columns 1 to 2 and fits exactly against the bottom edge.
        int x, y;
        int placed;
    } cases[] = {{0, 2, 0}, {1, 2, 1}};
    // The cap is two cells wide, so x = 5 would need column 6, and in the next check y = 3 would
    // need row 4. Both lie one past the last cell.
    EXPECT_EQ(InventoryPlaceItemInLayout(inventory, cap, 5, 0, 2, &page), 0) << "past the right edge";
    EXPECT_EQ(InventoryPlaceItemInLayout(inventory, cap, 0, 3, 2, &page), 0) << "past the bottom";
    EXPECT_EQ(InventoryPlaceItemInLayout(inventory, cap, -1, 0, 2, &page), 0);
    for (const Case& c : cases)
        EXPECT_EQ(InventoryPlaceItemInLayout(inventory, cap, c.x, c.y, 2, &page), c.placed) << c.x << "," << c.y;
    EXPECT_EQ(ItemsData(cap)->holder, inventory);

    // Both start at -1, a value no cell has, so a lookup that left them unwritten would fail the
    // checks.
    std::int32_t x = -1, y = -1;
    // Cell (2, 3) is the cap's bottom right corner. The lookup finds the item from any cell it
    // covers and reports its top left cell, (1, 2), not the cell that was asked for.
    EXPECT_EQ(InventoryGetItemAtCellInLayout(inventory, 2, 3, &x, &y, &page, 0), cap);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(InventoryGetItemAtCellInLayout(inventory, 0, 2, nullptr, nullptr, &page, 0), sword);
    EXPECT_EQ(InventoryGetItemAtCellInLayout(inventory, 6, 0, nullptr, nullptr, &page, 0), nullptr)
        << "x equal to the width";
    EXPECT_EQ(InventoryGetItemAtCellInLayout(inventory, 3, 0, nullptr, nullptr, &page, 0), nullptr);
    const InventoryGrid other = Layout(8, 4);
    EXPECT_EQ(InventoryGetGrid(inventory, 2, &other), nullptr) << "a grid keeps its size";
    // The count takes in both items lying on the page, although neither sits in a socket.
    EXPECT_EQ(InventoryGetSocketedCount(inventory), 2);
    EXPECT_TRUE(InventoryCheck(inventory));
}

TEST_F(InventoryTest, MovingAnItemLeavesNoTraceBehind)
{
    Unit* sword = item("swd");
    ASSERT_EQ(InventoryPlaceItemInLayout(inventory, sword, 0, 0, 2, &page), 1);
    // Placing an item that is already held moves it: its old cells must be emptied and its old
    // link dropped. From (3, 1) the sword reaches down to row 3, the last one.
    ASSERT_EQ(InventoryPlaceItemInLayout(inventory, sword, 3, 1, 2, &page), 1);
    EXPECT_EQ(InventoryGetItemAtCellInLayout(inventory, 0, 0, nullptr, nullptr, &page, 0), nullptr);
    // A move that linked the item again without unlinking it first would list it twice here.
    EXPECT_EQ(Chain(inventory), std::vector<Unit*>{sword});
    EXPECT_EQ(inventory->itemCount, 1);

    // Equipped: body grid, one cell, kinds by location.
    ASSERT_EQ(InventoryPlaceItemInLayout(inventory, sword, 4, 0, 0, nullptr), 1);
    // In grid 0 the x argument is the body location and the sword takes one cell whatever its
    // footprint, so placing at x = 4 is read back as location 4.
    EXPECT_EQ(InventoryGetItemAtBodyLoc(inventory, 4), sword);
    EXPECT_EQ(ItemsData(sword)->nodeKind, INVNODE_BODY);
    EXPECT_EQ(InventoryGetItemAtCellInLayout(inventory, 3, 1, nullptr, nullptr, &page, 0), nullptr);
    ASSERT_EQ(InventoryPlaceItemInLayout(inventory, sword, 11, 0, 0, nullptr), 1);
    EXPECT_EQ(ItemsData(sword)->nodeKind, INVNODE_BODY_ALT);
    // Location 13 is outside what the body grid accepts: reading it gives null and placing there
    // returns 0, with the sword left at location 11.
    EXPECT_EQ(InventoryGetItemAtBodyLoc(inventory, 13), nullptr);
    EXPECT_EQ(InventoryPlaceItemInLayout(inventory, sword, 13, 0, 0, nullptr), 0);

    // To another inventory: gone from this one.
    Inventory* other = InventoryAlloc(0, nullptr);
    // The sword is still worn at location 11 of the first inventory, so placing it in the second
    // must clear that cell and unlink it there as well.
    ASSERT_EQ(InventoryPlaceItemInLayout(other, sword, 0, 0, 2, &page), 1);
    EXPECT_TRUE(Chain(inventory).empty());
    EXPECT_EQ(InventoryGetItemAtBodyLoc(inventory, 11), nullptr);
    EXPECT_EQ(ItemsGetOwnerId(sword), UNIT_NO_ID) << "no player owns a temporary inventory";
    EXPECT_TRUE(InventoryCheck(inventory));
    EXPECT_TRUE(InventoryCheck(other));
    InventoryFree(other);
    EXPECT_EQ(ItemsData(sword)->holder, nullptr);
}

TEST_F(InventoryTest, UnlinkFixesHeadTailWeaponAndCursor)
{
    Unit* a = item("amu");
    Unit* b = item("key");
    Unit* c = item("cm1");
    int slot = 0;
    for (Unit* it : {a, b, c})
        ASSERT_EQ(InventoryPlaceItemInLayout(inventory, it, slot++, 0, 1, nullptr), 1);
    // Written directly, without equipping anything, to show that removing the item with this id
    // resets the field to UNIT_NO_ID.
    inventory->weaponId = b->unitId;
    // b lies between a and c whichever end new items join, so this order removes from the middle,
    // then from an end, then the last one left. Each case repairs different links, and the check
    // after each removal catches a stale one.
    for (Unit* removed : {b, a, c})
    {
        EXPECT_EQ(InventoryRemoveItem(inventory, removed), removed);
        EXPECT_EQ(InventoryRemoveItem(inventory, removed), nullptr) << "only once";
        EXPECT_TRUE(InventoryCheck(inventory));
    }
    EXPECT_EQ(inventory->weaponId, UNIT_NO_ID);
    EXPECT_EQ(inventory->firstItem, nullptr);
    EXPECT_EQ(inventory->lastItem, nullptr);
    EXPECT_EQ(inventory->itemCount, 0);

    // The cursor item is held but not chained; placing it takes it off the cursor.
    InventorySetCursorItem(inventory, a);
    EXPECT_EQ(InventoryGetCursorItem(inventory), a);
    EXPECT_TRUE(InventoryContainsItem(inventory, a));
    EXPECT_TRUE(Chain(inventory).empty());
    EXPECT_EQ(ItemsGetOwnerId(a), 7u) << "the player's cursor item is still the player's";
    InventorySetCursorItem(inventory, nullptr);
    EXPECT_EQ(ItemsGetOwnerId(a), UNIT_NO_ID) << "a cleared cursor item has no holder";
    Inventory* chest = InventoryAlloc(0, nullptr);
    InventorySetCursorItem(chest, a);
    EXPECT_EQ(ItemsGetOwnerId(a), UNIT_NO_ID) << "no player owns a temporary inventory";
    // Putting an item on one cursor takes it off another inventory's cursor, so the chest reads
    // null afterwards and the owner id is 7 again.
    InventorySetCursorItem(inventory, a);
    EXPECT_EQ(InventoryGetCursorItem(chest), nullptr);
    EXPECT_EQ(ItemsGetOwnerId(a), 7u);
    InventoryFree(chest);
    ASSERT_EQ(InventoryPlaceItemInLayout(inventory, a, 2, 0, 1, nullptr), 1);
    EXPECT_EQ(InventoryGetCursorItem(inventory), nullptr);
    // The same rule the other way round: picking up the placed item empties belt slot 2, which is
    // cell 2 of grid 1.
    InventorySetCursorItem(inventory, a);
    EXPECT_EQ(InventoryGetBeltItem(inventory, 2), nullptr);
    EXPECT_TRUE(InventoryCheck(inventory));
}

TEST_F(InventoryTest, FreeingUnlinksEveryItemAndTheCursorItem)
{
    Unit* a = item("amu");
    Unit* b = item("swd");
    ASSERT_EQ(InventoryPlaceItemInLayout(inventory, a, 0, 0, 2, &page), 1);
    // One item is placed and the other is on the cursor, so freeing has to release items held in
    // either way. The units themselves outlive the inventory, as the reads below need.
    InventorySetCursorItem(inventory, b);
    InventoryFree(inventory);
    EXPECT_EQ(owner->inventory, nullptr);
    for (Unit* it : {a, b})
    {
        EXPECT_EQ(ItemsData(it)->holder, nullptr);
        EXPECT_EQ(ItemsData(it)->gridNo, 0);
        EXPECT_EQ(ItemsGetOwnerId(it), UNIT_NO_ID);
    }
}

TEST_F(InventoryTest, SocketedItemsNumberByArrivalAndKeepTheirNumbers)
{
    Unit* sword = item("swd");
    // The owner is an item, which adding to a socket depends on. The player's inventory further
    // down shows the other case.
    Inventory* sockets = InventoryAlloc(0, sword);
    Unit* runes[] = {item("rn1"), item("rn2"), item("rn1")};
    for (Unit* r : runes)
        ASSERT_EQ(InventoryAddSocketedItem(sockets, r), 1);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(UnitsGetStaticX(runes[i]), static_cast<std::uint32_t>(i));
        EXPECT_EQ(ItemsData(runes[i])->nodeKind, INVNODE_PAGE);
    }
    InventoryRemoveItem(sockets, runes[1]);
    EXPECT_EQ(InventoryGetSocketedCount(sockets), 2);
    // Removing the middle rune does not renumber the others: with two left, the last still has
    // number 2. A number can therefore be as large as the count and is no index into the remaining
    // items.
    EXPECT_EQ(UnitsGetStaticX(runes[2]), 2u);
    // The result is 1 although nothing was inserted, so the holder has to be checked to learn
    // whether the item went in.
    EXPECT_EQ(InventoryAddSocketedItem(inventory, runes[1]), 1) << "an owner that is no item: nothing";
    EXPECT_EQ(ItemsData(runes[1])->holder, nullptr);
    EXPECT_TRUE(InventoryCheck(sockets));
}

TEST_F(InventoryTest, ChangedItemsOnceEachAndUnitNodesCountedByKind)
{
    Unit* a = item("amu");
    Unit* b = item("key");
    InventoryAddChangedItem(inventory, a);
    InventoryAddChangedItem(inventory, b);
    // Adding a again makes no second entry and does not move the first one, so the ids read back
    // as a, b.
    InventoryAddChangedItem(inventory, a);
    std::vector<std::uint32_t> ids;
    for (ChangedItemNode* n = InventoryGetFirstChangedNode(inventory); n; n = InventoryChangedNodeNext(n))
        ids.push_back(InventoryChangedNodeGetId(n));
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{a->unitId, b->unitId}));
    InventoryFreeChangedList(inventory);
    EXPECT_EQ(InventoryGetFirstChangedNode(inventory), nullptr);

    // The arguments after the inventory are id, value and kind. Of these three nodes the count
    // takes in the two of kind 3 and leaves out the one of kind 0.
    InventoryAddUnitNode(inventory, 1, 10, 0);
    InventoryAddUnitNode(inventory, 2, 20, 3);
    InventoryAddUnitNode(inventory, 3, 30, 3);
    EXPECT_EQ(InventoryGetUnitNodeCount(inventory), 2);
    EXPECT_EQ(InventoryRemoveUnitNode(inventory, 3, 0), 0) << "kind must match";
    EXPECT_EQ(InventoryRemoveUnitNode(inventory, 3, 3), 1);
    EXPECT_EQ(InventoryGetUnitNodeCount(inventory), 1);
    // Node 3 was the tail when it was removed. If the tail still pointed at it, node 4 would hang
    // from a freed node and its value 40 would be missing from the walk.
    InventoryAddUnitNode(inventory, 4, 40, 1);
    std::vector<std::uint32_t> values;
    for (InventoryUnitNode* n = InventoryGetFirstUnitNode(inventory); n; n = InventoryUnitNodeNext(n))
        values.push_back(InventoryUnitNodeGetValue(n));
    EXPECT_EQ(values, (std::vector<std::uint32_t>{10, 20, 40})) << "the tail was fixed";
}

TEST_F(InventoryTest, WrongSignatureMakesEveryOperationANoOp)
{
    Unit* a = item("amu");
    // Zeroed, so it does not carry the signature a real inventory has. It also lives on the stack,
    // so InventoryFree must return before it tries to release anything.
    Inventory fake{};
    EXPECT_EQ(InventoryPlaceItemInLayout(&fake, a, 0, 0, 2, &page), 0);
    EXPECT_EQ(InventoryGetOwnerId(&fake), UNIT_NO_ID);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(&fake, 1), nullptr);
    EXPECT_EQ(InventoryGetGrid(&fake, 0, &page), nullptr);
    EXPECT_EQ(InventoryAddSocketedItem(&fake, a), 0);
    InventoryFree(&fake);
    EXPECT_EQ(ItemsData(a)->holder, nullptr);
}

TEST_F(InventoryTest, TheWeaponInUseFollowsTheHands)
{
    Unit* sword = item("swd");
    Unit* javelin = item("jav");
    ASSERT_EQ(InventoryPlaceItemInLayout(inventory, javelin, INVENTORY_RIGHT_HAND, 0, 0, nullptr), 1);
    // Placing an item and reporting it as equipped are two separate steps. The report comes
    // second, when the weapon is already in its hand.
    InventoryOnWeaponEquipped(inventory, javelin);
    EXPECT_EQ(InventoryGetActiveWeapon(inventory), javelin);
    ASSERT_EQ(InventoryPlaceItemInLayout(inventory, sword, INVENTORY_LEFT_HAND, 0, 0, nullptr), 1);
    InventoryOnWeaponEquipped(inventory, sword);
    EXPECT_EQ(InventoryGetActiveWeapon(inventory), javelin) << "one weapon in use stays";
    EXPECT_EQ(InventoryGetOtherWeapon(inventory), sword);
    EXPECT_EQ(InventoryGetTwoHandMode(owner, inventory), -1);

    ItemsSetBodyLoc(javelin, INVENTORY_RIGHT_HAND);
    InventoryRemoveItem(inventory, javelin);
    EXPECT_EQ(InventoryGetActiveWeapon(inventory), nullptr) << "unlinking clears the weapon id";
    // The order matters: removing the javelin first clears the weapon id, and this call then finds
    // the sword in the other hand and puts it in use.
    InventoryOnWeaponRemoved(inventory, javelin);
    EXPECT_EQ(InventoryGetActiveWeapon(inventory), sword) << "the other hand takes over";
    ItemsSetFlag(sword, ITEMFLAG_BROKEN, 1);
    // Reporting the same weapon again makes the choice afresh, and the broken flag now drops the
    // sword that was in use.
    InventoryOnWeaponEquipped(inventory, sword);
    EXPECT_EQ(inventory->weaponId, UNIT_NO_ID) << "an unusable weapon is not in use";
}
