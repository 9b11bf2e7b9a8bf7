// Store stock: drawn from the store seed when a store is first opened, shared by every
// visitor, bounded by the act's level cap in normal difficulty, remade only after a mark.
#include "town_fixture.h"

#include "tables/items/items.h"

namespace
{
std::int32_t sRowLevel(std::uint32_t code)
{
    const ItemsRecord* r = DataTblsGetItemRecordByCode(code, nullptr);
    return r ? r->nLevel : -1;
}
} // namespace

TEST_F(TownTest, VendorListsFollowTheClassTableAndTheItemColumns)
{
    EXPECT_EQ(NpcStoreBuiltVendorIndex(148), 0);
    EXPECT_EQ(NpcStoreBuiltVendorIndex(514), 16);
    EXPECT_EQ(NpcStoreCopiedVendorIndex(514), 15);
    EXPECT_EQ(NpcStoreBuiltVendorIndex(150), -1);
    std::uint8_t act = 9, vendor = 9;
    NpcStoreGetTownInfo(405, &act, &vendor);
    EXPECT_EQ(act, 3);
    EXPECT_EQ(vendor, 1);
    NpcStoreGetTownInfo(9999, &act, &vendor);
    EXPECT_EQ(act, 0);
    EXPECT_EQ(vendor, 0);

    // Each list holds exactly the spawnable rows with a count for its vendor, permanent ones apart.
    const ItemsTable* items = DataTblsGetItemsTable();
    for (std::int32_t v : {0, 1, 12})
    {
        const NpcVendorList* list = NpcStoreGetVendorList(v);
        ASSERT_NE(list, nullptr);
        std::int32_t counted = 0, permanent = 0;
        for (std::int32_t i = 0; i < items->count; ++i)
        {
            const ItemsRecord& r = items->rows[i];
            if (r.nSpawnable && (r.nVendorMax[v] || r.nVendorMagicMax[v]))
                ++(r.nPermStoreItem ? permanent : counted);
        }
        EXPECT_EQ(list->entryCount, counted) << v;
        EXPECT_EQ(list->permanentCount, permanent) << v;
        EXPECT_GT(list->entryCount + list->permanentCount, 0) << v;
    }
    EXPECT_EQ(NpcStoreGetVendorList(17), nullptr);

    // The game's table has an entry per interacting class; classes without one are not found.
    std::int32_t index = -2;
    EXPECT_NE(NpcStoreFindEntry(Game(), 148, &index), nullptr);
    EXPECT_GE(index, 0);
    EXPECT_EQ(NpcStoreFindEntry(Game(), 1, &index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(TownTest, StockIsSharedReproducibleAndCappedByActAndDifficulty)
{
    Unit* npc = MakeNpc(148);
    Unit* a = MakeShopper(npc, 0);
    NpcStoreOpen(Game(), a, npc, 1, 0);
    const std::vector<std::uint32_t> first = Codes(Stock(npc));
    ASSERT_FALSE(first.empty());
    for (Unit* i : Items(Stock(npc)))
    {
        EXPECT_TRUE(ItemsGetFlags(i) & NPC_ITEMFLAG_IDENTIFIED);
        EXPECT_TRUE(i->flagsEx & ITEM_UNITFLAGEX_STORE);
        if (!NpcIsPermanentItem(Game(), npc, i))
        {
            EXPECT_LE(sRowLevel(ItemsGetCode(i)), 12);
        }
    }

    // A second visitor sees the same items: nothing is drawn again.
    Unit* b = MakeShopper(npc, 0, 0, 24);
    NpcStoreOpen(Game(), b, npc, 1, 0);
    EXPECT_EQ(Codes(Stock(npc)), first);

    // The same store seed gives the same stock; another seed another one.
    NpcStoreEntry* entry = NpcStoreGetEntry(Game(), npc);
    auto remake = [&](std::uint32_t seedLow)
    {
        NpcStoreResetStock(Game(), entry, npc);
        SeedSet(NpcStoreGetSeed(Game()), seedLow, 666);
        NpcStoreFillStock(Game(), a, npc, entry);
        return Codes(Stock(npc));
    };
    const auto s1 = remake(4242);
    EXPECT_EQ(remake(4242), s1);
    EXPECT_NE(remake(4243), s1);

    // Hell lifts the act cap: the cap is the player's level + 5 and upgrades may apply.
    Game()->difficulty = 2;
    EXPECT_EQ(NpcIsPermanentItem(Game(), npc, nullptr), 0);
    remake(79);
    EXPECT_FALSE(Items(Stock(npc)).empty());
}

TEST_F(TownTest, StockIsRemadeOnlyAfterAMarkAndNeverWhileGambling)
{
    Unit* npc = MakeNpc(148);
    Unit* p = MakeShopper(npc, 0);
    NpcStoreOpen(Game(), p, npc, 1, 0);
    NpcStoreEntry* entry = NpcStoreGetEntry(Game(), npc);
    ASSERT_EQ(entry->stockMade, 1);
    const std::vector<Unit*> before = Items(Stock(npc));
    NpcStoreOpen(Game(), p, npc, 1, 0);
    EXPECT_EQ(Items(Stock(npc)), before); // no mark: the same units

    // Four minutes later the store is marked; the next opening remakes it.
    entry->lastRefresh -= NPC_STORE_REFRESH_MS + 1;
    NpcStoreMark(Game(), 0, 0);
    EXPECT_EQ(entry->refreshDue, 1);
    NpcStoreOpen(Game(), p, npc, 0, 0);
    EXPECT_EQ(entry->refreshDue, 1); // refresh not allowed at this opening
    NpcStoreOpen(Game(), p, npc, 1, 0);
    EXPECT_EQ(entry->refreshDue, 0);

    // The town emptied: the stock is thrown away and made again at the next opening.
    NpcStoreMark(Game(), 0, 1);
    EXPECT_EQ(entry->stockMade, 0);
    EXPECT_TRUE(Items(Stock(npc)).empty());
    NpcStoreOpen(Game(), p, npc, 1, 0);
    EXPECT_FALSE(Items(Stock(npc)).empty());
}

TEST_F(TownTest, GambleStockIsPerVisitorAndHiddenFromOthers)
{
    Unit* npc = MakeNpc(147);
    Unit* a = MakeShopper(npc, 0);
    Unit* b = MakeShopper(npc, 0, 0, 24);
    NpcStoreOpen(Game(), a, npc, 1, 1);
    Inventory* stockA = NpcStoreGetVisitorStock(Game(), a, npc);
    ASSERT_NE(stockA, nullptr);
    const std::vector<Unit*> items = Items(stockA);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(ItemsGetCode(items.front()), ExcelMakeCode("rin "));
    for (Unit* i : items)
        EXPECT_FALSE(ItemsGetFlags(i) & NPC_ITEMFLAG_IDENTIFIED);
    // Opening again keeps the player's gamble stock; another player gets a stock of its own.
    NpcStoreOpen(Game(), a, npc, 1, 1);
    EXPECT_EQ(Items(NpcStoreGetVisitorStock(Game(), a, npc)), items);
    NpcStoreOpen(Game(), b, npc, 1, 1);
    EXPECT_NE(NpcStoreGetVisitorStock(Game(), b, npc), stockA);
    EXPECT_EQ(NpcStoreIsItemVisible(Game(), a, npc, items.front(), 0), 1);
    EXPECT_EQ(NpcStoreIsItemVisible(Game(), b, npc, items.front(), 0), 0);
    // Leaving removes the player's gamble items with it.
    const std::uint32_t id = items.front()->unitId;
    NpcStoreDropVisitor(Game(), a, npc);
    EXPECT_EQ(NpcStoreGetVisitorStock(Game(), a, npc), nullptr);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, id), nullptr);
}

TEST_F(TownTest, EachTownsVendorStocksUpToItsActsCap)
{
    struct Case
    {
        std::uint32_t classId;
        std::uint8_t act;
        std::int32_t cap;
    };
    // A level-40 player in normal difficulty: the act's cap holds.
    const Case cases[] = {{148, 0, 12}, {177, 1, 20}, {253, 2, 28}, {257, 3, 36}, {511, 4, 45}};
    int x = 12;
    for (const Case& c : cases)
    {
        Unit* npc = MakeNpc(c.classId, x);
        Unit* p = MakeShopper(npc, 0, 0, x + 2);
        x += 5;
        StatsSetUnitStat(p, 12, 40, 0);
        NpcStoreEntry* entry = NpcStoreGetEntry(Game(), npc);
        ASSERT_NE(entry, nullptr) << c.classId;
        EXPECT_EQ(entry->act, c.act);
        EXPECT_EQ(NpcStoreActLevelCap(c.act), c.cap);
        NpcStoreOpen(Game(), p, npc, 1, 0);
        const std::vector<Unit*> stock = Items(Stock(npc));
        EXPECT_FALSE(stock.empty()) << c.classId;
        int normal = 0;
        for (Unit* i : stock)
        {
            if (NpcIsPermanentItem(Game(), npc, i))
                continue;
            EXPECT_LE(sRowLevel(ItemsGetCode(i)), c.cap) << c.classId;
            normal += ItemsGetQuality(i) != ITEM_QUALITY_MAGIC ? 1 : 0;
        }
        // Above cap 24 only magic and permanent items are stocked.
        if (c.cap >= 25)
        {
            EXPECT_EQ(normal, 0) << c.classId;
        }
    }
}
