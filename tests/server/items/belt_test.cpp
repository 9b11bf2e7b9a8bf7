// The belt: a column closes its gaps when an item leaves, an exchange keeps the slot, and a
// smaller belt moves the items beyond its slots into the grid, never losing one.
#include <gtest/gtest.h>

#include "item_ops_fixture.h"
#include "model/units/unit_static_position.h"
#include "server/items/belt.h"
#include "server/items/equip.h"

namespace
{
constexpr std::int32_t kBeltLoc = 8;
}

class BeltTest : public ItemOpsTest
{
  protected:
    Unit* InBelt(Unit* owner, const char* code, std::int32_t slot)
    {
        Unit* item = MakeItem(code, owner);
        if (!item)
            return nullptr;
        EXPECT_EQ(InventoryPlaceBeltItem(owner->inventory, item, slot), 1) << code << " at " << slot;
        item->mode = ITEM_MODE_BELT;
        return item;
    }
};

TEST_F(BeltTest, TakingAnItemClosesItsColumnAndExchangeKeepsTheSlot)
{
    Unit* p = MakeHolder(20);
    ASSERT_NE(Worn(p, "hbl", kBeltLoc), nullptr);
    ASSERT_GE(ItemModeBeltSlotCount(InventoryGetItemAtBodyLoc(p->inventory, kBeltLoc)), 12);
    Unit* row0 = InBelt(p, "hp1", 0);
    Unit* row1 = InBelt(p, "hp1", 4);
    Unit* row2 = InBelt(p, "mp1", 8);
    int reason = -1;
    ASSERT_EQ(ItemModeTakeItemFromBelt(Game(), p, row0->unitId, &reason), 1);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), row0);
    EXPECT_EQ(InventoryGetBeltItem(p->inventory, 0), row1);
    EXPECT_EQ(InventoryGetBeltItem(p->inventory, 4), row2);
    EXPECT_EQ(InventoryGetBeltItem(p->inventory, 8), nullptr);
    // With an item on the cursor, taking another is refused.
    EXPECT_EQ(ItemModeTakeItemFromBelt(Game(), p, row1->unitId, &reason), 0);
    ASSERT_EQ(ItemModeSwapBeltItem(Game(), p, row0->unitId, row2->unitId, &reason), 1);
    EXPECT_EQ(InventoryGetBeltItem(p->inventory, 4), row0);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), row2);
    // Back into a named slot, then refusals: not beltable, not the cursor, a slot beyond the belt.
    EXPECT_EQ(ItemModePlaceInBelt(Game(), p, row2->unitId, 1, 0, &reason), 1);
    Unit* helm = Cursor(p, "hlm");
    EXPECT_EQ(ItemModePlaceInBelt(Game(), p, helm->unitId, 2, 0, &reason), 0);
    EXPECT_EQ(reason, 0);
    EXPECT_EQ(ItemModePlaceInBelt(Game(), p, row1->unitId, 2, 0, &reason), 0);
    EXPECT_EQ(reason, 1);
    Tally t;
    EXPECT_TRUE(CheckPlaces({p}, &t));
}

TEST_F(BeltTest, TakingOffTheBeltMovesWhatTheDefaultBeltCannotHold)
{
    Unit* p = MakeHolder(20);
    ASSERT_NE(Worn(p, "mbl", kBeltLoc), nullptr);
    std::vector<Unit*> potions;
    for (std::int32_t slot : {0, 1, 4, 5, 8, 9})
        potions.push_back(InBelt(p, "hp1", slot));
    const std::int32_t kept = ItemModeBeltSlotCount(nullptr);
    ASSERT_EQ(ItemModeUnequipToCursor(Game(), p, kBeltLoc, 0, nullptr), 1);
    int inBelt = 0, inGrid = 0;
    for (Unit* u : potions)
    {
        if (u->mode == ITEM_MODE_BELT)
        {
            ++inBelt;
            EXPECT_LT(static_cast<std::int32_t>(UnitsGetStaticX(u)), kept);
        }
        inGrid += u->mode == ITEM_MODE_STORED;
    }
    EXPECT_EQ(inBelt, 2);
    EXPECT_EQ(inGrid, 4);
    Tally t;
    EXPECT_TRUE(CheckPlaces({p}, &t));
}
