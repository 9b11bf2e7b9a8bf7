// Hire offers and hiring: at most ten names on offer, the gold taken only once the
// hireling stands in the world, and the quest and level conditions of the sellers.
#include "town_fixture.h"

#include "tables/quest_record.h"

TEST_F(TownTest, OffersAreDrawnFromTheStoreSeedAndRenewedWhenAllAreTaken)
{
    Unit* npc = MakeNpc(150);
    NpcStoreEntry* entry = NpcStoreGetEntry(Game(), npc);
    ASSERT_NE(entry, nullptr);
    std::int32_t first = 0, last = 0, cls = 0;
    const std::int32_t count = NpcHireGetNameRange(Game(), 150, &first, &last, &cls);
    ASSERT_GT(count, 0);
    EXPECT_EQ(NpcHireGetNameRange(Game(), 148, &first, &last, &cls), -1);
    NpcHireGetNameRange(Game(), 150, &first, &last, &cls);

    SeedSet(NpcStoreGetSeed(Game()), 31337, 666);
    NpcHireMakeOffers(Game(), 150, entry);
    const std::int32_t available = NpcHireCountAvailable(entry);
    EXPECT_EQ(available, std::min(count, NPC_HIRE_ON_OFFER));
    std::vector<std::uint32_t> seeds;
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ(entry->hireOffers[i].nameId, first + i);
        seeds.push_back(entry->hireOffers[i].seed);
    }
    // Taking every offer renews the list from the store seed.
    for (int i = 0; i < count; ++i)
        entry->hireOffers[i].hired = entry->hireOffers[i].offered;
    NpcHireRefreshOffers(Game(), 150, entry);
    EXPECT_EQ(NpcHireCountAvailable(entry), available);
    EXPECT_NE(entry->hireOffers[0].seed, seeds[0]);
}

TEST_F(TownTest, HiringTakesTheGoldOnlyWhenTheHirelingIsPlaced)
{
    Unit* npc = MakeNpc(150);
    Unit* p = MakeShopper(npc, 0);
    StatsSetUnitStat(p, 12, 10, 0);
    NpcStoreOpen(Game(), p, npc, 1, 0);
    NpcStoreEntry* entry = NpcStoreGetEntry(Game(), npc);
    ASSERT_NE(entry->hireOffers, nullptr);
    NpcHireOffer* offer = nullptr;
    for (int i = 0; i < NPC_STORE_HIRE_OFFERS && !offer; ++i)
        if (entry->hireOffers[i].offered)
            offer = &entry->hireOffers[i];
    ASSERT_NE(offer, nullptr);

    // Not enough gold, an unknown name, a stranger: refused, nothing paid.
    EXPECT_EQ(NpcHireRequest(Game(), p, npc->unitId, offer->nameId), 3);
    StatsSetUnitStat(p, 14, 100000, 0);
    EXPECT_EQ(NpcHireRequest(Game(), p, npc->unitId, 60000), 3);
    Unit* stranger = MakeOwner(26, 20);
    EXPECT_EQ(NpcHireRequest(Game(), stranger, npc->unitId, offer->nameId), 1);
    EXPECT_EQ(Gold(p), 100000);

    // A level-7 player needs the act 1 quest flag at this seller.
    StatsSetUnitStat(p, 12, 7, 0);
    StatsSetUnitStat(p, 14, 70000, 0);
    EXPECT_EQ(NpcHireRequest(Game(), p, npc->unitId, offer->nameId), 3);
    EXPECT_EQ(Gold(p), 70000);
    QuestRecordSetFlag(UnitsGetTypeData(p)->quests[Game()->difficulty], 2, 0);
    const std::uint16_t name = offer->nameId;
    const std::int32_t offered = NpcHireCountAvailable(entry);
    EXPECT_EQ(NpcHireRequest(Game(), p, npc->unitId, name), 0);
    EXPECT_LT(Gold(p), 70000);
    // One fewer on offer, or (the last one taken) a new list.
    EXPECT_TRUE(NpcHireCountAvailable(entry) == offered - 1 || offered == 1);
    // The hireling stands beside the NPC, owned by the player.
    int hirelings = 0;
    for (Unit* head : Game()->unitHash[UNIT_MONSTER])
        for (Unit* u = head; u; u = u->nextInHash)
            hirelings += u != npc && u->ownerId == p->unitId ? 1 : 0;
    EXPECT_EQ(hirelings, 1);
    (void)name;
}
