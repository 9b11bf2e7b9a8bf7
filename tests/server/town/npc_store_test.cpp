// Store commands: buying, selling, repairing and identifying, with their prices and
// refusals, and no gold or item ever made or lost over long random sequences.
#include "town_fixture.h"

#include "model/items/inventory_fit.h"
#include "server/item_marks.h"
#include "server/items/item_placement.h"
#include "tables/quest_record.h"

TEST_F(TownTest, PayingTakesCarriedGoldFirstAndRefusesWhatItCannotPay)
{
    struct Case
    {
        std::int32_t carried, stash, price;
        int paid;
        std::int32_t carriedAfter, stashAfter;
    };
    const Case cases[] = {
        {500, 0, 200, 1, 300, 0},      {100, 400, 300, 1, 0, 200},
        {100, 100, 201, 0, 100, 100},  {0, 0, 0, 1, 0, 0},
        {50, 0, -10, 0, 50, 0},        // a negative price would mint gold
        {150000, 0, 10, 0, 150000, 0}, // above the level-10 limit: refused, never zeroed
    };
    for (const Case& c : cases)
    {
        Unit* p = MakeOwner(20, 20);
        StatsSetUnitStat(p, 14, c.carried, 0);
        StatsSetUnitStat(p, 15, c.stash, 0);
        EXPECT_EQ(NpcPayGold(p, c.price), c.paid) << c.carried << "/" << c.stash << " - " << c.price;
        EXPECT_EQ(Gold(p), c.carriedAfter) << c.price;
        EXPECT_EQ(Stash(p), c.stashAfter) << c.price;
    }
}

TEST_F(TownTest, BuyingChargesThePriceOnceAndRefusesWithTheRightCode)
{
    Unit* npc = MakeNpc(148);
    Unit* p = MakeShopper(npc, 90000);
    StatsSetUnitStat(p, 12, 20, 0);
    NpcStoreOpen(Game(), p, npc, 1, 0);
    Unit* item = FirstSellable(npc);
    ASSERT_NE(item, nullptr);
    const std::uint32_t id = item->unitId;
    const std::int32_t price = Price(p, item, npc, 0);
    ASSERT_GT(price, 0);

    // Refusals change nothing.
    Unit* stranger = MakeOwner(24, 20);
    StatsSetUnitStat(stranger, 14, 90000, 0);
    EXPECT_EQ(NpcBuyRequest(Game(), stranger, npc->unitId, id, 0, 0, 0, 0), 1); // not talking to it
    EXPECT_EQ(NpcBuyRequest(Game(), p, npc->unitId, 0xABCDEF, 0, 0, 0, 0), 3);  // no such item
    EXPECT_EQ(NpcBuyRequest(Game(), p, npc->unitId, id, 0, 5, 0, 0), 3);        // unknown mode
    Unit* poor = MakeShopper(npc, price - 1, 0, 26);
    EXPECT_EQ(NpcBuyRequest(Game(), poor, npc->unitId, id, 0, 0, 0, 0), 3);
    EXPECT_EQ(Gold(poor), price - 1);
    EXPECT_NE(SUnitFindUnit(Game(), UNIT_ITEM, id), nullptr);

    // Bought: the price once, the copy in page 0, the store's item gone.
    EXPECT_EQ(NpcBuyRequest(Game(), p, npc->unitId, id, 0, 0, 0, 0), 0);
    EXPECT_EQ(Gold(p), 90000 - price);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, id), nullptr);
    std::vector<Unit*> held = Items(p->inventory);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(ItemsGetFlags(held[0]) & ITEMFLAG_BOUGHT);
    // Only the item bought last is identified free.
    ItemsSetFlag(held[0], NPC_ITEMFLAG_IDENTIFIED, 0);
    EXPECT_EQ(NpcIdentifyItem(Game(), p, held[0]->unitId + 1000), 0);
    EXPECT_EQ(NpcIdentifyItem(Game(), p, held[0]->unitId), 1);
    // Buying the same id again: gone.
    EXPECT_EQ(NpcBuyRequest(Game(), p, npc->unitId, id, 0, 0, 0, 0), 3);
    EXPECT_EQ(Gold(p), 90000 - price);

    // A held cursor item refuses; a full inventory gives the exact gold back.
    Unit* next = FirstSellable(npc);
    ASSERT_NE(next, nullptr);
    Unit* blocker = MakeItem("hax ", p);
    ItemsSetInvPage(blocker, 0);
    ASSERT_EQ(ItemModePutOnCursor(Game(), p, blocker), 1);
    InventorySetCursorItem(p->inventory, blocker);
    const std::int32_t goldNow = Gold(p);
    EXPECT_EQ(NpcBuyRequest(Game(), p, npc->unitId, next->unitId, 0, 0, 0, 0), 3);
    EXPECT_EQ(Gold(p), goldNow);
    while (ItemModePlaceInInventory(__FILE__, __LINE__, Game(), p, blocker->unitId, 0, 0, 1, 0, nullptr))
    {
        blocker = MakeItem("hax ", p);
        ItemsSetInvPage(blocker, 0);
        ASSERT_EQ(ItemModePutOnCursor(Game(), p, blocker), 1);
        InventorySetCursorItem(p->inventory, blocker);
    }
    InventorySetCursorItem(p->inventory, nullptr);
    ItemsRemoveItem(Game(), blocker);
    const std::uint32_t nextId = next->unitId;
    const std::int32_t fullGold = Gold(p);
    const std::size_t count = Items(p->inventory).size();
    EXPECT_EQ(NpcBuyRequest(Game(), p, npc->unitId, nextId, 0, 0, 0, 0), 3);
    EXPECT_EQ(Gold(p), fullGold);
    EXPECT_EQ(Items(p->inventory).size(), count);
    EXPECT_NE(SUnitFindUnit(Game(), UNIT_ITEM, nextId), nullptr);
}

TEST_F(TownTest, BuyingRefusesAnItemTheStoreDoesNotHold)
{
    // Each id names a real item the store could price: held by another player, by the buyer
    // or lying on the floor. Buying any of them would mint a copy of it.
    Unit* npc = MakeNpc(148);
    Unit* p = MakeShopper(npc, 90000);
    StatsSetUnitStat(p, 12, 20, 0);
    NpcStoreOpen(Game(), p, npc, 1, 0);
    Unit* other = MakeOwner(24, 20);
    Unit* theirs = MakeItem("hax ", other);
    Give(other, theirs);
    Unit* mine = MakeItem("hax ", p);
    Give(p, mine);
    Unit* floor = MakeItem("hax ", p);
    ASSERT_NE(ItemsPlaceItemOnFloor(Game(), p, floor, RoomAt(20), 21, 22), 0u);
    ASSERT_EQ(floor->mode, ITEM_MODE_FLOOR);
    ASSERT_GT(Price(p, mine, npc, 0), 0);

    const std::size_t stock = Items(Stock(npc)).size();
    const std::pair<const char*, Unit*> cases[] = {
        {"another player's", theirs}, {"the buyer's", mine}, {"on the floor", floor}};
    for (const auto& [what, item] : cases)
        for (std::uint32_t mode : {0u, 2u})
        {
            const std::size_t held = Items(p->inventory).size();
            EXPECT_EQ(NpcBuyRequest(Game(), p, npc->unitId, item->unitId, 0, mode, 0, 1), 3)
                << what << ", mode " << mode;
            EXPECT_EQ(Gold(p), 90000) << what << ", mode " << mode;
            EXPECT_EQ(Items(p->inventory).size(), held) << what << ", mode " << mode;
            EXPECT_EQ(InventoryGetCursorItem(p->inventory), nullptr) << what << ", mode " << mode;
            EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, item->unitId), item) << what << ", mode " << mode;
        }
    EXPECT_EQ(Items(other->inventory).size(), 1u);
    EXPECT_EQ(floor->mode, ITEM_MODE_FLOOR);
    EXPECT_EQ(Items(Stock(npc)).size(), stock);
}

TEST_F(TownTest, SellingTakesTheItemFirstAndPaysTheLowerPriceOnce)
{
    Unit* npc = MakeNpc(148);
    Unit* p = MakeShopper(npc, 0);
    StatsSetUnitStat(p, 12, 30, 0);
    NpcStoreOpen(Game(), p, npc, 1, 0);
    Unit* item = MakeItem("hax ", p);
    StatsSetUnitStat(item, 72, 1, 0); // worn down: its restored copy is worth more
    Give(p, item);
    const std::uint32_t id = item->unitId;
    const std::int32_t price = Price(p, item, npc, 1);
    const std::size_t stock = Items(Stock(npc)).size();

    // Wrong mode, not held, wrong NPC: refused, nothing moves.
    EXPECT_EQ(NpcSellItem(Game(), p, npc->unitId, id, ITEM_MODE_CURSOR), 3);
    Unit* other = MakeShopper(npc, 0, 0, 24);
    EXPECT_EQ(NpcSellItem(Game(), other, npc->unitId, id, ITEM_MODE_STORED), 3);
    EXPECT_EQ(Gold(p), 0);
    EXPECT_EQ(NpcSellItem(Game(), p, npc->unitId + 77, id, ITEM_MODE_STORED), 1);

    EXPECT_EQ(NpcSellItem(Game(), p, npc->unitId, id, ITEM_MODE_STORED), 0);
    EXPECT_TRUE(Items(p->inventory).empty());
    ASSERT_EQ(Items(Stock(npc)).size(), stock + 1);
    Unit* copy = Items(Stock(npc)).back();
    EXPECT_EQ(StatsGetUnitStat(copy, 72, 0), StatsGetUnitStat(copy, 73, 0));
    EXPECT_EQ(Gold(p), std::min(price, Price(p, copy, npc, 1)));
    EXPECT_GT(Gold(p), 0);
    // Selling the same id again pays nothing.
    const std::int32_t paid = Gold(p);
    EXPECT_EQ(NpcSellItem(Game(), p, npc->unitId, id, ITEM_MODE_STORED), 1);
    EXPECT_EQ(Gold(p), paid);
}

TEST_F(TownTest, RepairChargesFullyOrSpendsAllCarriedGoldOnPartOfIt)
{
    Unit* smith = MakeNpc(154);
    Unit* p = MakeShopper(smith, 0);
    StatsSetUnitStat(p, 12, 30, 0);
    Unit* axe = MakeItem("hax ", p);
    Give(p, axe);
    StatsSetUnitStat(axe, 73, 40, 0);
    StatsSetUnitStat(axe, 72, 40, 0);
    const std::int32_t max = 40;

    // Nothing to repair, and a class that does not repair: refused.
    EXPECT_EQ(NpcRepairItems(Game(), p, smith->unitId, axe->unitId, 0, 0), 1);
    Unit* healer = MakeNpc(148, 26);
    Talk(p, healer);
    StatsSetUnitStat(axe, 72, 1, 0);
    EXPECT_EQ(NpcRepairItems(Game(), p, healer->unitId, axe->unitId, 0, 0), 1);
    Talk(p, smith);

    const std::int32_t price = Price(p, axe, smith, 3);
    ASSERT_GT(price, 1);
    // No gold: code 12, durability unchanged.
    EXPECT_EQ(NpcRepairItems(Game(), p, smith->unitId, axe->unitId, 0, 0), 0);
    EXPECT_EQ(StatsGetUnitStat(axe, 72, 0), 1);
    // Half the price buys part of the durability and spends all carried gold.
    StatsSetUnitStat(p, 14, price / 2, 0);
    EXPECT_EQ(NpcRepairItems(Game(), p, smith->unitId, axe->unitId, 0, 0), 0);
    EXPECT_EQ(Gold(p), 0);
    EXPECT_GT(StatsGetUnitStat(axe, 72, 0), 1);
    EXPECT_LT(StatsGetUnitStat(axe, 72, 0), max);
    // Enough gold: full repair at the full price.
    StatsSetUnitStat(p, 14, 100000, 0);
    const std::int32_t rest = Price(p, axe, smith, 3);
    EXPECT_EQ(NpcRepairItems(Game(), p, smith->unitId, axe->unitId, 0, 0), 0);
    EXPECT_EQ(StatsGetUnitStat(axe, 72, 0), max);
    EXPECT_EQ(Gold(p), 100000 - rest);
}

TEST_F(TownTest, IdentifyAllCostsPerItemUnlessTheQuestWaivesIt)
{
    Unit* npc = MakeNpc(265);
    Unit* p = MakeShopper(npc, 1000);
    EXPECT_EQ(NpcStoreGetEntry(Game(), npc) != nullptr, true);
    std::vector<Unit*> items;
    for (int i = 0; i < 3; ++i)
    {
        Unit* it = MakeItem("hax ", p);
        ItemsSetFlag(it, NPC_ITEMFLAG_IDENTIFIED, 0);
        Give(p, it);
        items.push_back(it);
    }
    // A frame's end has sent them: an item still being sent is not identified.
    InvModeResetChangedItems(Game(), p);
    StatsSetUnitStat(p, 14, 299, 0);
    NpcIdentifyAll(Game(), p, npc->unitId);
    EXPECT_EQ(Gold(p), 299);
    EXPECT_FALSE(ItemsGetFlags(items[0]) & NPC_ITEMFLAG_IDENTIFIED);
    StatsSetUnitStat(p, 14, 1000, 0);
    NpcIdentifyAll(Game(), p, npc->unitId);
    EXPECT_EQ(Gold(p), 700);
    for (Unit* it : items)
        EXPECT_TRUE(ItemsGetFlags(it) & NPC_ITEMFLAG_IDENTIFIED);

    // Free once quest 4 has flag 0.
    ItemsSetFlag(items[1], NPC_ITEMFLAG_IDENTIFIED, 0);
    QuestRecordSetFlag(UnitsGetTypeData(p)->quests[Game()->difficulty], 4, 0);
    NpcIdentifyAll(Game(), p, npc->unitId);
    EXPECT_EQ(Gold(p), 700);
    EXPECT_TRUE(ItemsGetFlags(items[1]) & NPC_ITEMFLAG_IDENTIFIED);
}

TEST_F(TownTest, RandomStoreSequencesNeitherMakeNorLoseGoldOrItems)
{
    Unit* npc = MakeNpc(148);
    Unit* p = MakeShopper(npc, 60000, 200000);
    StatsSetUnitStat(p, 12, 20, 0);
    NpcStoreOpen(Game(), p, npc, 1, 0);
    Seed rng{};
    SeedSet(&rng, 9001, 7);
    std::int64_t expected = std::int64_t{Gold(p)} + Stash(p);
    for (int step = 0; step < 300; ++step)
    {
        std::vector<Unit*> store = Items(Stock(npc));
        std::vector<Unit*> mine = Items(p->inventory);
        const int action = SeedRandom(&rng, 3);
        if (action == 0 && !store.empty())
        {
            Unit* item = store[SeedRandom(&rng, static_cast<std::int32_t>(store.size()))];
            const int multi = SeedRandom(&rng, 2);
            // Many of a permanent stack are paid by the unit: the count bought is what the
            // player's stacks of that code gained.
            const bool byUnit =
                multi && NpcIsPermanentItem(Game(), npc, item) && ItemsIsStackable(item) && ItemsIsAutoStack(item);
            const std::uint32_t code = ItemsGetCode(item);
            auto units = [&]
            {
                std::int64_t n = 0;
                for (Unit* i : Items(p->inventory))
                    n += ItemsGetCode(i) == code ? StatsGetUnitStat(i, 70, 0) : 0;
                return n;
            };
            const std::int64_t unitsBefore = units();
            const std::int32_t kept = StatsGetUnitStat(item, 70, 0);
            if (byUnit)
                StatsSetUnitStat(item, 70, 1, 0);
            const std::int32_t price = Price(p, item, npc, 0);
            if (byUnit)
                StatsSetUnitStat(item, 70, kept, 0);
            if (NpcBuyRequest(Game(), p, npc->unitId, item->unitId, 0, 0, 0, multi) == 0)
                expected -= byUnit ? price * (units() - unitsBefore)
                                   : price * static_cast<std::int64_t>(Items(p->inventory).size() - mine.size());
        }
        else if (action == 1 && !mine.empty())
        {
            Unit* item = mine[SeedRandom(&rng, static_cast<std::int32_t>(mine.size()))];
            // The price paid is the lower of the item's and its restored copy's.
            const std::int64_t before = std::int64_t{Gold(p)} + Stash(p);
            const std::int32_t own = Price(p, item, npc, 1);
            if (NpcSellItem(Game(), p, npc->unitId, item->unitId, ITEM_MODE_STORED) == 0)
            {
                const std::int64_t got = std::int64_t{Gold(p)} + Stash(p) - before;
                EXPECT_GE(got, 0);
                EXPECT_LE(got, own);
                expected += got;
            }
        }
        else
        {
            // A bogus command: a random id, a wrong mode, another NPC.
            NpcBuyRequest(Game(), p, npc->unitId, SeedStep(&rng), 0, SeedRandom(&rng, 4), 0, 0);
            NpcSellItem(Game(), p, npc->unitId + 1, SeedStep(&rng) % 200, SeedRandom(&rng, 6));
        }
        ASSERT_EQ(std::int64_t{Gold(p)} + Stash(p), expected) << "step " << step;
        // Every item is held once: by the store or by the player, never both.
        std::set<std::uint32_t> ids;
        for (Unit* i : Items(Stock(npc)))
            ASSERT_TRUE(ids.insert(i->unitId).second);
        for (Unit* i : Items(p->inventory))
        {
            ASSERT_TRUE(ids.insert(i->unitId).second);
            ASSERT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, i->unitId), i);
        }
    }
}
