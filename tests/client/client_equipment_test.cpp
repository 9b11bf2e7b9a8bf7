// The client's own check of the equipment against its player's stats, and the charges update,
// with the items moved by the project's own server in process.
#include <gtest/gtest.h>

#include "client_items_fixture.h"

#include "client/units/client_equipment.h"
#include "client/units/unit_data.h"
#include "model/items/item_stream_internal.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "server/town/npc_store.h"
#include "server/town/store_stock.h"
#include "tables/items/item_stats.h"

namespace
{
class ClientEquipment : public ClientItems
{
  protected:
    void SetUp() override
    {
        ClientItems::SetUp();
        if (HasFatalFailure())
            return;
        // The server lets the player wear anything; the client judges by its own stats.
        StatsSetUnitStat(owner_, kStatStrength, 200, 0);
        StatsSetUnitStat(owner_, kStatDexterity, 200, 0);
        ClientStats(10, 200);
    }
    void ClientStats(std::int32_t strength, std::int32_t dexterity)
    {
        CStatsSetUnitStat(player_, kStatStrength, strength);
        CStatsSetUnitStat(player_, kStatDexterity, dexterity);
        CStatsSetUnitStat(player_, kStatLevel, std::max(1, StatsGetUnitStat(owner_, kStatLevel, 0)));
    }
    // An item on the server's cursor with one stat of its own properties.
    Unit* WithStat(const char* code, std::int32_t stat, std::int32_t value, std::uint16_t layer = 0)
    {
        Unit* item = Make(code, 10, ITEM_QUALITY_NORMAL);
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
        StatsSetStatInList(ItemStreamOwnList(item, 0, STATLIST_ITEM_PROPERTIES), stat, value, layer);
        InventorySetCursorItem(owner_->inventory, item);
        EXPECT_EQ(ItemModePutOnCursor(game_, owner_, item), 1);
        return item;
    }
    void Equip(Unit* item, std::int32_t loc)
    {
        int reason = 0;
        ASSERT_EQ(ItemModeEquipItem(game_, owner_, item->unitId, loc, 1, &reason), 1) << reason;
        Deliver();
    }
    Unit* Copy(Unit* item)
    {
        CUnit* u = FindUnit(item->unitId, CUNIT_ITEM);
        return u ? u->model : nullptr;
    }
    bool Unmet(Unit* item) { return Copy(item) && ItemsTestFlag(Copy(item), ITEMFLAG_REQS_UNMET); }
    bool Counts(Unit* item)
    {
        return Copy(item) && StatsGetOwnerUnitOfList(Copy(item), nullptr) == player_->model;
    }
    std::int32_t CopyStrength() { return StatsGetUnitStat(player_->model, kStatStrength, 0); }
};

// A long sword needs 40 strength; the player has 10 and boots of +30 worn below it in the
// body-location order, so the sword comes in only on the pass after the boots.
TEST_F(ClientEquipment, ABonusItemLetsTheItemThatNeedsItInOnALaterPass)
{
    Unit* sword = WithStat("lsd", kStatDexterity, 1);
    ASSERT_NE(sword, nullptr);
    Equip(sword, 4);
    EXPECT_TRUE(Unmet(sword)) << "10 strength of 40";
    EXPECT_FALSE(Counts(sword));

    Unit* boots = WithStat("lbt", kStatStrength, 30);
    ASSERT_NE(boots, nullptr);
    Equip(boots, 9);
    EXPECT_FALSE(Unmet(sword));
    EXPECT_TRUE(Counts(sword));
    EXPECT_TRUE(Counts(boots));
    EXPECT_EQ(CopyStrength(), 40);
    EXPECT_EQ(StatsGetUnitStat(player_->model, kStatDexterity, 0), 201);

    // Both out of the copy's stats (as after a fresh copy of each): the boots come in on the
    // first pass, the sword on the second.
    StatsDetachUnitList(player_->model, Copy(sword));
    StatsDetachUnitList(player_->model, Copy(boots));
    ItemsSetFlag(Copy(sword), ITEMFLAG_REQS_UNMET, 1);
    ASSERT_EQ(CopyStrength(), 10);
    CItemRefreshEquipment(player_);
    EXPECT_TRUE(Counts(sword));
    EXPECT_FALSE(Unmet(sword));
    EXPECT_EQ(CEquipmentGetStats().lastPasses, 3u) << "boots, sword, then a pass that changes nothing";

    // The boots taken off: the sword is marked and its stats leave; they come back with strength.
    int reason = 0;
    ASSERT_EQ(ItemModeUnequipToCursor(game_, owner_, 9, 0, &reason), 1) << reason;
    Deliver();
    EXPECT_FALSE(Counts(boots)) << "an item on the cursor adds nothing";
    EXPECT_TRUE(Unmet(sword));
    EXPECT_FALSE(Counts(sword));
    EXPECT_EQ(StatsGetUnitStat(player_->model, kStatDexterity, 0), 200);
    ClientStats(45, 200);
    CItemRefreshEquipment(player_);
    EXPECT_FALSE(Unmet(sword));
    EXPECT_TRUE(Counts(sword));
    EXPECT_EQ(CItemsGetStats().refused, 0u) << CItemsGetStats().lastRefusal;
}

TEST_F(ClientEquipment, ABowNeedsItsQuiverInTheOtherHand)
{
    Unit* bow = WithStat("sbw", kStatDexterity, 1);
    ASSERT_NE(bow, nullptr);
    Equip(bow, 4);
    EXPECT_FALSE(CItemMeetsRequirements(player_, Copy(bow)));
    EXPECT_TRUE(Unmet(bow));
    Unit* arrows = WithStat("aqv", kStatDexterity, 1);
    ASSERT_NE(arrows, nullptr);
    Equip(arrows, 5);
    EXPECT_TRUE(CItemMeetsRequirements(player_, Copy(bow)));
    EXPECT_FALSE(Unmet(bow));
    EXPECT_TRUE(Counts(bow));
}

TEST_F(ClientEquipment, TheSecondWeaponSetNeverCounts)
{
    Unit* axe = WithStat("axe", kStatStrength, 7);
    ASSERT_NE(axe, nullptr);
    ClientStats(100, 200);
    int reason = 0;
    if (ItemModeEquipItem(game_, owner_, axe->unitId, 11, 1, &reason) != 1)
        GTEST_SKIP() << "this server keeps no second weapon set for the class";
    Deliver();
    ASSERT_NE(Copy(axe), nullptr);
    EXPECT_EQ(ItemsGetBodyLoc(Copy(axe)), 11u);
    CItemRefreshEquipment(player_);
    EXPECT_FALSE(Counts(axe));
    EXPECT_EQ(CopyStrength(), 100);
}

// The charges of a charged skill: the low byte current, the high byte the maximum.
TEST_F(ClientEquipment, TheChargesUpdateKeepsWithinTheMaximum)
{
    const int shift = DataTblsGetStatParamBits();
    const auto layer = static_cast<std::uint16_t>((36 << shift) + 3);
    struct Case
    {
        std::int32_t stored, charges, expected;
    } cases[] = {{0x0503, 9, 0x0505}, {0x0503, 0, 0x0500}, {0x0503, 4, 0x0504}, {0x0003, 2, 0x0003}};
    for (const Case& c : cases)
    {
        Unit* wand = WithStat("lsd", kStatCharged, c.stored, layer);
        ASSERT_NE(wand, nullptr);
        Deliver();
        ASSERT_NE(Copy(wand), nullptr);
        ASSERT_EQ(StatsGetUnitStat(Copy(wand), kStatCharged, layer), c.stored) << "the stream carries it";
        SCmdSendUpdateItemStat(client_, wand, 0, kStatCharged, static_cast<std::uint32_t>(c.charges), layer);
        Deliver();
        EXPECT_EQ(StatsGetUnitStat(Copy(wand), kStatCharged, layer), c.expected)
            << std::hex << c.stored << " with " << std::dec << c.charges;
        EXPECT_EQ(CItemSetChargesInLists(Copy(wand), 36, 3, c.charges), c.stored >= 256);
        EXPECT_FALSE(CItemSetChargesInLists(Copy(wand), 37, 3, 1)) << "a skill the item does not carry";
        // Off the cursor before the next one.
        ASSERT_EQ(ItemModeDropCursorItem(game_, owner_, wand->unitId), 1);
        Deliver();
    }
}

// The store from the server's side: the stock opened, one item bought, one sold back, with the
// client's copy of the player's items compared after each step.
class ClientStore : public ClientItems
{
  protected:
    void TearDown() override
    {
        CItemsSetActiveNpcSource(nullptr);
        if (game_)
            NpcStoreFreeTable(game_);
        ClientItems::TearDown();
    }
    static std::uint32_t sNpcId;
};
std::uint32_t ClientStore::sNpcId = 0;

TEST_F(ClientStore, BuyingAndSellingLeaveTheCopyAsTheServersItems)
{
    NpcStoreCreateTable(game_);
    ASSERT_NE(game_->npcStores, nullptr);
    Unit* npc = SUnitCreateUnit(UNIT_MONSTER, 148, 11, 10, game_, rooms_[0], SUNIT_CREATE_PLACE, 1, 0);
    ASSERT_NE(npc, nullptr);
    if (!npc->stats)
        StatsAllocUnitStatsEx(npc, 0, nullptr, nullptr);
    ASSERT_NE(CUnitCreateMonsterUnit(npc->unitId, npc->classId, 11, 10, 1, false), nullptr);
    sNpcId = npc->unitId;
    CItemsSetActiveNpcSource([] { return sNpcId; });
    StatsSetUnitStat(owner_, 14, 90000, 0); // gold
    StatsSetUnitStat(owner_, 12, 20, 0);
    owner_->operatePending = 0;
    SUnitSetOperateRequest(owner_, UNIT_MONSTER, npc->unitId);
    NpcStoreOpen(game_, owner_, npc, 1, 0);
    Deliver();
    CUnit* keeper = FindUnit(npc->unitId, CUNIT_MONSTER);
    auto shown = [&] { return CItemsListHolder(keeper, nullptr, 0); };
    auto held = [&]
    {
        int n = 0;
        for (Unit* i = InventoryGetFirstItem(NpcStoreGetSharedInventory(game_, npc->classId)); i;
             i = InventoryGetNextItem(i))
            ++n;
        return n;
    };
    // What the server sends the dealing player of the store's stock.
    for (Unit* i = InventoryGetFirstItem(NpcStoreGetSharedInventory(game_, npc->classId)); i;
         i = InventoryGetNextItem(i))
        InvModeSendItemToClient(npc, i, client_);
    Deliver();
    EXPECT_GT(shown(), 0);
    EXPECT_EQ(shown(), held()) << "the client's copy of the stock";

    Inventory* stock = NpcStoreGetSharedInventory(game_, npc->classId);
    ASSERT_NE(stock, nullptr);
    Unit* wanted = nullptr;
    for (Unit* i = InventoryGetFirstItem(stock); i && !wanted; i = InventoryGetNextItem(i))
        if (!NpcIsPermanentItem(game_, npc, i))
            wanted = i;
    ASSERT_NE(wanted, nullptr) << "the store's stock";
    const std::uint32_t boughtCode = ItemsGetCode(wanted);
    ASSERT_EQ(NpcBuyRequest(game_, owner_, npc->unitId, wanted->unitId, 0, 0, 0, 0), 0);
    Deliver();
    ExpectSameCopy("an item bought");
    Unit* bought = nullptr;
    for (Unit* i = InventoryGetFirstItem(owner_->inventory); i; i = InventoryGetNextItem(i))
        if (ItemsGetCode(i) == boughtCode)
            bought = i;
    ASSERT_NE(bought, nullptr);

    Unit* cap = OnCursor("cap");
    ASSERT_NE(cap, nullptr);
    bool placed = false;
    for (std::int32_t x = 9; x >= 0 && !placed; --x)
        placed = PlaceInGrid(cap, x, 2) == 1;
    ASSERT_TRUE(placed);
    Deliver();
    ExpectSameCopy("a cap into the grid");
    ASSERT_EQ(NpcSellItem(game_, owner_, npc->unitId, cap->unitId, 0), 0);
    Deliver();
    ExpectSameCopy("the cap sold");
    EXPECT_EQ(shown(), held()) << "the stock after a sale";
    ASSERT_EQ(NpcSellItem(game_, owner_, npc->unitId, bought->unitId, 0), 0);
    Deliver();
    ExpectSameCopy("the bought item sold back");
    EXPECT_EQ(CItemsGetStats().refused, 0u) << CItemsGetStats().lastRefusal;
}
} // namespace
