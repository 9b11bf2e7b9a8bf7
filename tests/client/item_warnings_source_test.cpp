// The item warnings read the client's copy of the player's items: what the server put on the
// body and into the backpack arrives through the client's dispatch and must show with the
// server's own figures.
#include "client_items_fixture.h"

#include <algorithm>
#include <vector>

#include "gameui/control/item_warnings.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"

TEST_F(ClientItems, TheWarningsSourceShowsTheWornAndBackpackItemsAsTheServerHasThem)
{
    int reason = 0;
    // A worn cap, so that durability and its maximum differ.
    Unit* cap = Make("cap", 10, ITEM_QUALITY_NORMAL);
    ASSERT_NE(cap, nullptr);
    ItemsSetFlag(cap, ITEMFLAG_IDENTIFIED, 1);
    ASSERT_GT(StatsGetUnitStat(cap, 73, 0), 3);
    StatsSetUnitStat(cap, 72, 3, 0);
    InventorySetCursorItem(owner_->inventory, cap);
    ASSERT_EQ(ItemModePutOnCursor(game_, owner_, cap), 1);
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, cap->unitId, 1, 1, &reason), 1);
    Unit* sword = OnCursor("lsd");
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, sword->unitId, 4, 1, &reason), 1);
    Unit* spare = OnCursor("cap");
    ASSERT_NE(spare, nullptr);
    ASSERT_EQ(PlaceInGrid(spare, 0, 0), 1);
    Deliver();

    const WarningItemSource source = ItemWarningsClientSource();
    for (auto [location, server] : {std::pair{1, cap}, std::pair{4, sword}})
    {
        SCOPED_TRACE(location);
        WarningItem seen;
        ASSERT_TRUE(source.equipped(location, &seen));
        EXPECT_EQ(seen.code, ItemsGetCode(server));
        EXPECT_EQ(seen.hasDurability, ItemsHasDurability(server));
        EXPECT_EQ(seen.durability, StatsGetUnitStat(server, 72, 0));
        EXPECT_EQ(seen.maxDurability, StatsGetUnitStat(server, 73, 0));
        EXPECT_EQ(seen.ownType, ItemsGetItemType(server));
        EXPECT_EQ(seen.shootsType, ItemsGetShootsType(server));
        EXPECT_FALSE(seen.magicOrBetter);
    }
    WarningItem worn;
    ASSERT_TRUE(source.equipped(1, &worn));
    EXPECT_EQ(worn.durability, 3);
    WarningItem none;
    EXPECT_FALSE(source.equipped(5, &none)) << "nothing in the left hand";
    EXPECT_FALSE(none.present);
    std::vector<WarningItem> page;
    source.pageZero(&page);
    ASSERT_EQ(page.size(), 1u) << "the worn items are not the backpack's";
    EXPECT_EQ(page[0].code, ItemsGetCode(spare));
    EXPECT_FALSE(source.hostilePlayer());

    // Without a player there is nothing to show.
    SetPlayerUnit(nullptr);
    EXPECT_FALSE(source.equipped(1, &none));
    source.pageZero(&page);
    EXPECT_TRUE(page.empty());
}

// The ammunition warning (quantity frame 2) is for a missile weapon without its ammunition in
// the other hand only: a melee weapon shoots nothing and needs none.
TEST_F(ClientItems, OnlyAMissileWeaponWithoutItsAmmunitionWarns)
{
    StatsSetUnitStat(owner_, kStatStrength, 200, 0);
    StatsSetUnitStat(owner_, kStatDexterity, 200, 0);
    const WarningItemSource source = ItemWarningsClientSource();
    const auto warns = [&]
    {
        WarningItem r, l;
        source.equipped(4, &r);
        source.equipped(5, &l);
        const std::vector<std::uint32_t> frames = ItemWarningsQuantityFrames(r, l, {});
        return std::find(frames.begin(), frames.end(), 2u) != frames.end();
    };
    int reason = 0;
    Unit* sword = OnCursor("lsd");
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, sword->unitId, 4, 1, &reason), 1);
    Deliver();
    EXPECT_FALSE(warns()) << "a sword";
    ASSERT_EQ(ItemModeUnequipToCursor(game_, owner_, 4, 0, &reason), 1);
    Deliver();
    ASSERT_TRUE(DropCursor(sword));

    Unit* bow = OnCursor("sbw");
    ASSERT_NE(bow, nullptr);
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, bow->unitId, 4, 1, &reason), 1);
    Deliver();
    EXPECT_TRUE(warns()) << "a bow without arrows";
    Unit* arrows = OnCursor("aqv");
    ASSERT_NE(arrows, nullptr);
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, arrows->unitId, 5, 1, &reason), 1);
    Deliver();
    EXPECT_FALSE(warns()) << "a bow and its arrows";
}
