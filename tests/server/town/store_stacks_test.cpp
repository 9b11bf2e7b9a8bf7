// A store's stock reaching the player who opens it, bought arrows joining the stack the player
// holds, and a worn item sold straight from its body location.
#include "town_fixture.h"

#include "platform/byte_order.h"
#include "model/items/item_sockets.h"
#include "server/items/belt.h"
#include "server/items/item_effects.h"
#include "server/item_messages.h"
#include "server/town/npc_services.h"

namespace
{
class StoreTest : public TownTest
{
  protected:
    // A shopper with its own client, as the join leaves it.
    Unit* ClientShopper(Unit* npc, std::int32_t gold, GameClient* client)
    {
        Unit* p = MakeOwner(20, 20, client);
        UnitsGetTypeData(p)->client = client;
        StatsSetUnitStat(p, 14, gold, 0);
        Talk(p, npc);
        return p;
    }
    static std::vector<std::uint32_t> StoreItemsSent(GameClient* c)
    {
        std::vector<std::uint32_t> ids;
        for (const auto& m : Queued(c))
            if (m[0] == SCMD_ITEM_ACTION_WORLD && m[1] == ITEM_ACTION_STORE && m.size() >= 8)
                ids.push_back(ReadLe32(&m[4]));
        return ids;
    }
    Unit* StockOf(Unit* npc, const char* code)
    {
        for (Unit* i : Items(Stock(npc)))
            if (ItemsGetCode(i) == ReadLe32(reinterpret_cast<const std::uint8_t*>(code)))
                return i;
        return nullptr;
    }
    std::int32_t UnitPrice(Unit* p, Unit* item, Unit* npc)
    {
        const std::int32_t kept = StatsGetUnitStat(item, 70, 0);
        StatsSetUnitStat(item, 70, 1, 0);
        const std::int32_t price = Price(p, item, npc, 0);
        StatsSetUnitStat(item, 70, kept, 0);
        return price;
    }
};

TEST_F(StoreTest, OpeningAStoreSendsItsStockToTheOpenerOnly)
{
    Unit* npc = MakeNpc(148);
    Unit* p = ClientShopper(npc, 0, Client(1));
    ASSERT_EQ(NpcRunService(Game(), p, 1, npc->unitId, 0), 0);
    std::vector<std::uint32_t> expected;
    for (Unit* i : Items(Stock(npc)))
        expected.push_back(i->unitId);
    ASSERT_FALSE(expected.empty());
    std::vector<std::uint32_t> sent = StoreItemsSent(Client(1));
    std::sort(expected.begin(), expected.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, expected);
    // Marked again, the stock goes nowhere once the player no longer deals with the store.
    NpcStoreOpen(Game(), p, npc, 0, 0);
    SUnitClearOperateRequest(p);
    InvModeSendItemsToClient(Game(), npc, Client(1), Stock(npc));
    EXPECT_EQ(StoreItemsSent(Client(1)).size(), sent.size());
}

TEST_F(StoreTest, BoughtArrowsJoinTheStackThePlayerHolds)
{
    Unit* npc = MakeNpc(147); // the sample's arrow seller
    Unit* p = MakeShopper(npc, 0);
    NpcStoreOpen(Game(), p, npc, 1, 0);
    // Its weapons may fill the grid first: the arrows alone are stocked here.
    NpcStoreResetStock(Game(), NpcStoreGetEntry(Game(), npc), npc);
    Unit* arrows = NpcStoreCreateItem(npc, ReadLe32(reinterpret_cast<const std::uint8_t*>("aqv ")), Game(), 1,
                                      ITEM_QUALITY_NORMAL, 10, 10);
    ASSERT_NE(arrows, nullptr);
    ASSERT_EQ(StockOf(npc, "aqv "), arrows);
    const std::int32_t each = UnitPrice(p, arrows, npc);
    ASSERT_GT(each, 0);
    StatsSetUnitStat(p, 14, each * 100, 0);
    ASSERT_EQ(NpcBuyRequest(Game(), p, npc->unitId, arrows->unitId, 0, 0, 0, 1), 0);
    std::vector<Unit*> held = Items(p->inventory);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(StatsGetUnitStat(held[0], 70, 0), 100) << "as many as the gold pays for";
    EXPECT_EQ(Gold(p), 0);
    EXPECT_NE(StockOf(npc, "aqv "), nullptr) << "a permanent item stays in the store";

    StatsSetUnitStat(p, 14, each * 30 + each / 2, 0);
    ASSERT_EQ(NpcBuyRequest(Game(), p, npc->unitId, arrows->unitId, 0, 0, 0, 1), 0);
    held = Items(p->inventory);
    ASSERT_EQ(held.size(), 1u) << "one stack";
    EXPECT_EQ(StatsGetUnitStat(held[0], 70, 0), 130);
    EXPECT_EQ(Gold(p), each / 2);

    // With no gold for one arrow the stack stays as it is.
    EXPECT_EQ(NpcBuyRequest(Game(), p, npc->unitId, arrows->unitId, 0, 0, 0, 1), 3);
    EXPECT_EQ(StatsGetUnitStat(held[0], 70, 0), 130);
    // A full stack takes no more: a new one begins.
    std::int32_t room = 0;
    StatsSetUnitStat(held[0], 70, ItemsGetMaxStack(held[0]), 0);
    EXPECT_EQ(NpcFindStackFor(p, arrows, &room), nullptr);
    EXPECT_EQ(room, ItemsGetMaxStack(arrows));
    StatsSetUnitStat(held[0], 70, ItemsGetMaxStack(held[0]) - 7, 0);
    EXPECT_EQ(NpcFindStackFor(p, arrows, &room), held[0]);
    EXPECT_EQ(room, 7);
}

TEST_F(StoreTest, ABoughtPotionGoesToAFreeBeltSlotAndOnlyTheFirstPassFallsBackToTheGrid)
{
    Unit* npc = MakeNpc(148);
    Unit* p = MakeShopper(npc, 90000);
    NpcStoreOpen(Game(), p, npc, 1, 0);
    Unit* potion = StockOf(npc, "hp1 ");
    ASSERT_NE(potion, nullptr);
    ASSERT_TRUE(NpcIsPermanentItem(Game(), npc, potion));
    const std::int32_t price = Price(p, potion, npc, 0);
    ASSERT_GT(price, 0);
    auto placed = [&](std::int32_t mode)
    {
        std::size_t n = 0;
        for (Unit* i : Items(p->inventory))
            n += static_cast<std::int32_t>(i->mode) == mode;
        return n;
    };

    ASSERT_EQ(NpcBuyRequest(Game(), p, npc->unitId, potion->unitId, 0, 0, 0, 0), 0);
    ASSERT_EQ(placed(ITEM_MODE_BELT), 1u);
    EXPECT_EQ(InventoryGetBeltItem(p->inventory, 0)->mode, ITEM_MODE_BELT);
    EXPECT_EQ(placed(ITEM_MODE_STORED), 0u);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), nullptr);

    // Buying many fills the belt and stops there: the grid takes none, only the belt's are paid.
    const std::size_t slots = static_cast<std::size_t>(ItemModeBeltSlotCount(nullptr));
    ASSERT_GT(slots, 1u);
    ASSERT_EQ(NpcBuyRequest(Game(), p, npc->unitId, potion->unitId, 0, 0, 0, 1), 0);
    EXPECT_EQ(placed(ITEM_MODE_BELT), slots);
    EXPECT_EQ(placed(ITEM_MODE_STORED), 0u);
    EXPECT_EQ(Gold(p), 90000 - price * static_cast<std::int32_t>(slots));

    // A full belt: one bought goes to the grid, and a multi-buy stops after that first one.
    ASSERT_EQ(NpcBuyRequest(Game(), p, npc->unitId, potion->unitId, 0, 0, 0, 0), 0);
    EXPECT_EQ(placed(ITEM_MODE_STORED), 1u);
    ASSERT_EQ(NpcBuyRequest(Game(), p, npc->unitId, potion->unitId, 0, 0, 0, 1), 0);
    EXPECT_EQ(placed(ITEM_MODE_STORED), 2u);
    EXPECT_EQ(Gold(p), 90000 - price * static_cast<std::int32_t>(slots + 2));
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), nullptr);
}

TEST_F(StoreTest, AWornItemIsSoldFromItsBodyLocation)
{
    Unit* npc = MakeNpc(148);
    Unit* p = MakeShopper(npc, 0);
    NpcStoreOpen(Game(), p, npc, 1, 0);
    Unit* helm = MakeItem("cap ", p);
    ASSERT_NE(helm, nullptr);
    Wear(p, helm, 1);
    ItemModeRefreshItems(Game(), p, 0);
    const std::uint32_t id = helm->unitId;
    EXPECT_EQ(NpcSellItem(Game(), p, npc->unitId, id, ITEM_MODE_STORED), 3) << "the mode must match";
    // Something on the cursor: the helm cannot come off that way, and nothing is paid.
    Unit* held = MakeItem("hax ", p);
    ItemsSetInvPage(held, 0);
    ASSERT_EQ(ItemModePutOnCursor(Game(), p, held), 1);
    InventorySetCursorItem(p->inventory, held);
    EXPECT_EQ(NpcSellItem(Game(), p, npc->unitId, id, ITEM_MODE_WORN), 1);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(p->inventory, 1), helm);
    EXPECT_EQ(Gold(p), 0);
    InventorySetCursorItem(p->inventory, nullptr);
    ItemsRemoveItem(Game(), held);

    EXPECT_EQ(NpcSellItem(Game(), p, npc->unitId, id, ITEM_MODE_WORN), 0);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, id), nullptr);
    EXPECT_EQ(InventoryGetItemAtBodyLoc(p->inventory, 1), nullptr);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), nullptr);
    EXPECT_GT(Gold(p), 0);
}
} // namespace
