// What an attack's end does to the hands: a worn-out weapon is disabled, an empty throwing
// stack leaves (and a reloading type takes the next stack from the grid), a magic one stays
// disabled; and hits reach the wear through the damage code's hook.
#include <gtest/gtest.h>

#include "item_ops_fixture.h"
#include "server/combat/combat_hooks.h"
#include "server/players/hand_items.h"
#include "server/players/player_events.h"
#include "tables/items/item_types.h"

namespace
{
constexpr std::int32_t kRightHand = 4;
// These are stat ids: 70 counts the pieces left in a stack, 72 the durability points left on a
// weapon.
constexpr std::int32_t kQuantity = 70, kDurability = 72;

class HandItemsTest : public ItemOpsTest
{
  protected:
    void TearDown() override
    {
        // The row belongs to the item type and not to one item, so the changed flag is set back to
        // 0 before the base class tears down. A test that never called MakeKnivesReload has a null
        // pointer here and skips this.
        if (reloadRow_)
            reloadRow_->nReload = 0;
        ItemOpsTest::TearDown();
    }
    // The sample's throwing knives do not reload; the rule is the item type's.
    void MakeKnivesReload()
    {
        // The probe is made only to learn the item type of the knives, and is removed at once so
        // that it does not stay behind in the game.
        Unit* probe = MakeItem("tkf", nullptr);
        ASSERT_NE(probe, nullptr);
        reloadRow_ = const_cast<ItemTypesRecord*>(DataTblsGetItemTypesRecord(ItemsGetItemType(probe)));
        ItemsRemoveItem(Game(), probe);
        ASSERT_NE(reloadRow_, nullptr);
        reloadRow_->nReload = 1;
    }
    std::uint32_t EndAttack(Unit* p)
    {
        // The mode is set by hand, with no attack played out; the mode the player is in when it
        // ends decides whether the hands are looked at.
        p->mode = PLRMODE_ATTACK1;
        return PlrModesEndMode(Game(), p);
    }
    static Unit* At(Unit* p, std::int32_t loc) { return InventoryGetItemAtBodyLoc(p->inventory, loc); }
    static Unit* CursorOf(Unit* p) { return InventoryGetCursorItem(p->inventory); }
    ItemTypesRecord* reloadRow_ = nullptr;
};

TEST_F(HandItemsTest, HitsWearThroughTheDamageHook)
{
    // Only the wiring is checked: with another function or null here, hits would not reach
    // ItemsWearDurability.
    EXPECT_EQ(CombatGetHooks().wearDurability, &ItemsWearDurability);
}

TEST_F(HandItemsTest, AWornOutWeaponIsDisabledWhenTheAttackEnds)
{
    Unit* p = MakeHolder(20);
    Unit* sword = Worn(p, "ssd", kRightHand);
    ItemModeRefreshItems(Game(), p, 0);
    ASSERT_NE(sword, nullptr);
    StatsSetUnitStat(sword, kDurability, 1, 0);
    EndAttack(p);
    EXPECT_FALSE(ItemsTestFlag(sword, ITEMFLAG_BROKEN)) << "one point left still fights";
    StatsSetUnitStat(sword, kDurability, 0, 0);
    // Walking ends nothing of the hands; an attack's end does.
    p->mode = PLRMODE_WALK;
    PlrModesEndMode(Game(), p);
    EXPECT_FALSE(ItemsTestFlag(sword, ITEMFLAG_BROKEN));
    EndAttack(p);
    EXPECT_TRUE(ItemsTestFlag(sword, ITEMFLAG_BROKEN));
    EXPECT_EQ(At(p, kRightHand), sword) << "a broken weapon stays in the hand";
    // The sword stays in its body location, but its stat list no longer has the player as its
    // owner.
    EXPECT_NE(StatsGetOwnerUnitOfList(sword, nullptr), p) << "and stops counting";
    Tally t;
    EXPECT_TRUE(CheckPlaces({p}, &t));
    EXPECT_TRUE(CheckStats(p));
}

TEST_F(HandItemsTest, AnEmptyThrowingStackLeavesAndTheNextOneComesFromTheGrid)
{
    MakeKnivesReload();
    Unit* p = MakeHolder(20);
    Unit* empty = Worn(p, "tkf", kRightHand);
    Unit* spare = Stored(p, "tkf");
    Unit* other = Stored(p, "bkf"); // another base item is no replacement
    ASSERT_TRUE(empty && spare && other);
    // The id is kept because the unit is gone after the attack ends; from then on the item may
    // only be looked up, not read through the pointer.
    const std::uint32_t emptyId = empty->unitId;
    StatsSetUnitStat(empty, kQuantity, 1, 0);
    // The hand check is called directly here, at its boundary of one knife; the zero case below
    // goes through the end of an attack.
    PlrModesCheckHandItem(Game(), p, empty);
    EXPECT_EQ(At(p, kRightHand), empty) << "a stack with a knife left stays";
    StatsSetUnitStat(empty, kQuantity, 0, 0);
    EndAttack(p);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, emptyId), nullptr) << "the empty stack is gone";
    EXPECT_EQ(At(p, kRightHand), spare);
    EXPECT_EQ(spare->mode, ITEM_MODE_WORN);
    EXPECT_EQ(other->mode, ITEM_MODE_STORED);
    EXPECT_EQ(CursorOf(p), nullptr);
    Tally t;
    EXPECT_TRUE(CheckPlaces({p}, &t));
}

TEST_F(HandItemsTest, WithoutReloadTheHandStaysEmptyAndAMagicStackIsOnlyDisabled)
{
    Unit* p = MakeHolder(20);
    Unit* empty = Worn(p, "tkf", kRightHand);
    Unit* spare = Stored(p, "tkf");
    ASSERT_TRUE(empty && spare);
    // MakeKnivesReload is not called, so the type keeps its own nReload and the spare stays in the
    // grid.
    StatsSetUnitStat(empty, kQuantity, 0, 0);
    EndAttack(p);
    EXPECT_EQ(At(p, kRightHand), nullptr);
    EXPECT_EQ(spare->mode, ITEM_MODE_STORED);

    // The first stack has left the hand, so the location is free for a second one.
    Unit* magic = Worn(p, "tkf", kRightHand);
    ASSERT_NE(magic, nullptr);
    ItemsSetQuality(magic, ITEM_QUALITY_MAGIC);
    StatsSetUnitStat(magic, kQuantity, 0, 0);
    EndAttack(p);
    EXPECT_EQ(At(p, kRightHand), magic);
    EXPECT_TRUE(ItemsTestFlag(magic, ITEMFLAG_BROKEN));
    Tally t;
    EXPECT_TRUE(CheckPlaces({p}, &t));
}
} // namespace
