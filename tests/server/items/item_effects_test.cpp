// Item effects on the owner: a worn item's list counts only while its requirements are met
// (also when they are met through another item's bonus), maximum life keeps the current
// life's share, and a disabled item stops counting until it is enabled again.
#include <gtest/gtest.h>

#include "drop_fixture.h"
#include "server/items/item_effects.h"

namespace
{
constexpr std::int32_t kStrength = 0;
constexpr std::uint16_t kLayer = 0;
bool sCounts(Unit* item, Unit* owner) { return StatsGetOwnerUnitOfList(item, nullptr) == owner; }
} // namespace

TEST_F(DropTest, AnItemWornThroughAnotherItemsBonusFollowsThatItem)
{
    Unit* player = MakeOwner(10, 10);
    StatsSetUnitStat(player, kStrength, 5, kLayer);
    Unit* belt = MakeItem("lbl", player);
    Unit* helm = MakeItem("hlm", player); // needs 10 strength
    StatsSetUnitStat(belt, kStrength, 10, kLayer);
    Wear(player, helm, 1);
    ItemModeRefreshItems(Game(), player, 0);
    EXPECT_FALSE(sCounts(helm, player)) << "5 strength is not enough";
    EXPECT_TRUE(ItemsTestFlag(helm, ITEMFLAG_REQS_UNMET));

    Wear(player, belt, 8);
    ItemModeRefreshItems(Game(), player, 0);
    EXPECT_TRUE(sCounts(belt, player));
    EXPECT_TRUE(sCounts(helm, player)) << "the belt's strength meets the helm's need in a later pass";
    EXPECT_FALSE(ItemsTestFlag(helm, ITEMFLAG_REQS_UNMET));
    EXPECT_EQ(StatsGetUnitStat(player, kStrength, kLayer), 15);

    ItemModeDetachItem(Game(), player, belt);
    InventoryRemoveItem(player->inventory, belt);
    belt->mode = ITEM_MODE_CURSOR;
    ItemModeRefreshItems(Game(), player, 0);
    EXPECT_FALSE(sCounts(helm, player));
    EXPECT_TRUE(ItemsTestFlag(helm, ITEMFLAG_REQS_UNMET));
    EXPECT_EQ(StatsGetUnitStat(player, kStrength, kLayer), 5);

    Wear(player, belt, 8);
    ItemModeRefreshItems(Game(), player, 0);
    EXPECT_TRUE(sCounts(helm, player)) << "wearing the belt again brings the helm back";
}

TEST_F(DropTest, MaximumLifeKeepsTheShareOfCurrentLife)
{
    Unit* player = MakeOwner(10, 10);
    StatsSetUnitStat(player, 7, 25600, kLayer); // 100 in 256ths
    StatsSetUnitStat(player, 6, 20480, kLayer); // 80
    Unit* amulet = MakeItem("amu", player);
    StatsSetUnitStat(amulet, 7, 12800, kLayer);
    Wear(player, amulet, 2);
    ItemModeApplyItemEffects(Game(), amulet, player, 0);
    EXPECT_EQ(StatsGetUnitStat(player, 7, kLayer), 38400);
    EXPECT_EQ(StatsGetUnitStat(player, 6, kLayer), 30720); // 120
    ItemModeRemoveItemEffects(Game(), amulet, player, 1, 1);
    EXPECT_EQ(StatsGetUnitStat(player, 6, kLayer), 20480);

    // The callback on its own: a small old maximum scales from 256, the result stays in 1..new.
    StatsSetUnitStat(player, 10, 100, kLayer);
    ItemModeOnPlayerStatChanged(Game(), player, nullptr, StatsMakeKey(11, 0), 100, 512);
    EXPECT_EQ(StatsGetUnitStat(player, 10, kLayer), 200);
    ItemModeOnPlayerStatChanged(Game(), player, nullptr, StatsMakeKey(11, 0), 512, 0);
    EXPECT_EQ(StatsGetUnitStat(player, 10, kLayer), 1);
    // Values a character image may hold (life 985,661,473 over a maximum of 1, which a passive
    // skill raises to 11): the share is exact, and a share beyond int's range saturates at the
    // new maximum.
    struct Case
    {
        std::int32_t life, oldMax, newMax, expected;
    };
    for (const Case& c : {Case{985661473, 256, 2816, 2816}, Case{985661473, 1000000000, 500000000, 492830736},
                          Case{985661473, 256, 2147483647, 2147483647}, Case{985661473, 300, 1000, 1000},
                          Case{985661473, 1000, -5, 1}, Case{2147483647, 2147483647, 2147483646, 2147483646}})
    {
        StatsSetUnitStat(player, 6, c.life, kLayer);
        ItemModeOnPlayerStatChanged(Game(), player, nullptr, StatsMakeKey(7, 0), c.oldMax, c.newMax);
        EXPECT_EQ(StatsGetUnitStat(player, 6, kLayer), c.expected) << c.oldMax << " to " << c.newMax;
    }
    // A state stat switches its state; a stat beyond the table does nothing.
    ItemModeOnPlayerStatChanged(Game(), player, nullptr, StatsMakeKey(98, 5), 0, 1);
    EXPECT_TRUE(StatesHasState(player, 5));
    ItemModeOnPlayerStatChanged(Game(), player, nullptr, StatsMakeKey(98, 5), 1, 0);
    EXPECT_FALSE(StatesHasState(player, 5));
    ItemModeOnPlayerStatChanged(Game(), player, nullptr, StatsMakeKey(4000, 0), 0, 1);
}

TEST_F(DropTest, ADisabledItemStopsCountingUntilEnabled)
{
    Unit* player = MakeOwner(10, 10, Client(1));
    StatsSetUnitStat(player, kStrength, 50, kLayer);
    Unit* helm = MakeItem("hlm", player);
    StatsSetUnitStat(helm, 73, 20, kLayer);
    StatsSetUnitStat(helm, 72, 20, kLayer);
    Wear(player, helm, 1);
    ItemModeRefreshItems(Game(), player, 1);
    ASSERT_TRUE(sCounts(helm, player));

    ItemModeDisableItem(Game(), player, helm);
    EXPECT_TRUE(ItemsTestFlag(helm, ITEMFLAG_BROKEN));
    EXPECT_FALSE(sCounts(helm, player));
    EXPECT_EQ(StatsGetUnitStat(helm, 72, kLayer), 0);
    ItemModeRefreshItems(Game(), player, 0);
    EXPECT_FALSE(sCounts(helm, player)) << "a refresh leaves a disabled item off";

    ItemModeEnableItem(Game(), player, helm);
    EXPECT_FALSE(ItemsTestFlag(helm, ITEMFLAG_BROKEN));
    EXPECT_TRUE(ItemsTestFlag(helm, ITEMFLAG_REPAIRED));
    EXPECT_TRUE(sCounts(helm, player));
    EXPECT_EQ(StatsGetUnitStat(helm, 72, kLayer), 20);

    bool stat = false, refresh = false;
    for (const auto& m : Queued(Client(1)))
    {
        stat |= m[0] == 0x3E;
        refresh |= m[0] == 0x48;
    }
    EXPECT_TRUE(stat) << "durability changes reach the owner";
    EXPECT_TRUE(refresh) << "a notified refresh reaches the owner";
}
