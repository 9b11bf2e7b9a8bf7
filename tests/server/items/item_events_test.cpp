// Item events: replenishing durability and quantity one point per event at the item's rate,
// the end of replenishing at full, a disabled stack enabled again as it refills, and types
// without a handler skipped rather than fatal.
#include <gtest/gtest.h>

#include "drop_fixture.h"
#include "server/items/item_effects.h"

TEST_F(DropTest, ReplenishStepsOnePointAndEndsAtFull)
{
    Unit* player = MakeOwner(10, 10);
    Unit* helm = MakeItem("hlm", player);
    EventRemoveAllUnitEvents(Game(), helm);
    StatsSetUnitStat(helm, 73, 10, 0);
    StatsSetUnitStat(helm, 72, 5, 0);
    StatsSetUnitStat(helm, 252, 25, 0);
    Game()->frameCount = 1000;
    EXPECT_EQ(ItemModeRunEvent(Game(), helm, ITEM_EVENT_REPLENISH), 1);
    EXPECT_EQ(StatsGetUnitStat(helm, 72, 0), 6);
    // 2,500 / 25 + 1 = 101 frames, raised to the floor of 125.
    EXPECT_EQ(EventGetUnitEventFrame(Game(), helm, ITEM_EVENT_REPLENISH), 1125u);

    EventRemoveAllUnitEvents(Game(), helm);
    StatsSetUnitStat(helm, 72, 10, 0);
    ItemModeRunEvent(Game(), helm, ITEM_EVENT_REPLENISH);
    EXPECT_EQ(StatsGetUnitStat(helm, 72, 0), 10);
    EXPECT_EQ(EventGetUnitEventFrame(Game(), helm, ITEM_EVENT_REPLENISH), 0u) << "full: no new event";

    // Through the wheel of timed events.
    StatsSetUnitStat(helm, 72, 3, 0);
    EventAddUnitEvent(Game(), helm, ITEM_EVENT_REPLENISH, Game()->frameCount + 1, 0, 0);
    Frames(2);
    EXPECT_EQ(StatsGetUnitStat(helm, 72, 0), 4);

    EXPECT_EQ(ItemModeRunEvent(Game(), helm, 7), 0) << "no handler: skipped";
    EXPECT_EQ(ItemModeRunEvent(Game(), helm, ITEM_EVENT_IDLE), 1);
    EXPECT_EQ(ItemModeRunEvent(Game(), helm, ITEM_EVENT_COUNT_DOWN), 1);
}

TEST_F(DropTest, ADisabledThrowingStackRefillsAndIsEnabledAgain)
{
    Unit* player = MakeOwner(10, 10, Client(1));
    StatsSetUnitStat(player, 0, 50, 0);
    Unit* knives = MakeItem("tkf", player);
    EventRemoveAllUnitEvents(Game(), knives);
    Wear(player, knives, 4);
    ItemsSetFlag(knives, ITEMFLAG_BROKEN, 1);
    StatsSetUnitStat(knives, 70, 0, 0);
    StatsSetUnitStat(knives, 253, 50, 0);
    EXPECT_EQ(ItemModeRunEvent(Game(), knives, ITEM_EVENT_REPLENISH), 1);
    EXPECT_EQ(StatsGetUnitStat(knives, 70, 0), 1);
    EXPECT_FALSE(ItemsTestFlag(knives, ITEMFLAG_BROKEN));
    EXPECT_EQ(StatsGetOwnerUnitOfList(knives, nullptr), player);
    bool sent = false;
    for (const auto& m : Queued(Client(1)))
        sent |= m[0] == 0x3E;
    EXPECT_TRUE(sent);
}
