// NPC menu choices: trade and gamble only at the classes that offer them, healing, and the
// item services that make the new item before the old one goes.
#include "town_fixture.h"

#include "model/items/item_sockets.h"
#include "server/town/npc_services.h"
#include "tables/quest_record.h"

TEST_F(TownTest, TradeAndGambleOpenOnlyTheirOwnStores)
{
    Unit* gambler = MakeNpc(147);
    Unit* healer = MakeNpc(148, 26);
    Unit* p = MakeShopper(healer, 0);
    // Gambling at a non-gambler does nothing; trading there opens the store.
    EXPECT_EQ(NpcRunService(Game(), p, 2, healer->unitId, 0), 0);
    EXPECT_EQ(NpcStoreGetEntry(Game(), healer)->stockMade, 0);
    EXPECT_EQ(NpcRunService(Game(), p, 1, healer->unitId, 0), 0);
    EXPECT_EQ(NpcStoreGetEntry(Game(), healer)->stockMade, 1);
    EXPECT_EQ(NpcRunService(Game(), p, 2, gambler->unitId, 0), 0);
    EXPECT_NE(NpcStoreGetVisitorStock(Game(), p, gambler), nullptr);
    // A unit that is not an interacting NPC: nothing.
    EXPECT_EQ(NpcRunService(Game(), p, 1, p->unitId, 0), 0);
}

TEST_F(TownTest, HealingFillsLifeManaAndStaminaOnlyAtTheTarget)
{
    Unit* healer = MakeNpc(148);
    Unit* p = MakeShopper(healer, 0);
    StatsSetUnitStat(p, 7, 200 << 8, 0);
    StatsSetUnitStat(p, 6, 10 << 8, 0);
    Unit* other = MakeNpc(154, 26);
    EXPECT_EQ(NpcHealPlayer(Game(), p, other), 0); // not the one talked to
    EXPECT_EQ(StatsGetUnitStat(p, 6, 0), 10 << 8);
    EXPECT_EQ(NpcHealPlayer(Game(), p, healer), 1);
    EXPECT_EQ(StatsGetUnitStat(p, 6, 0), 200 << 8);
    EXPECT_EQ(NpcHealPlayer(Game(), p, healer), 0); // nothing left to heal
}

TEST_F(TownTest, ItemServicesNeedTheirQuestAndKeepTheItemOnRefusal)
{
    Unit* captain = MakeNpc(154);
    Unit* p = MakeShopper(captain, 0);
    Unit* item = MakeItem("hax ", p);
    const std::uint32_t code = ItemsGetCode(item);
    const bool imbuable = ItemsCanBeMadeMagic(item);
    ASSERT_EQ(ItemModePutOnCursor(Game(), p, item), 1);
    InventorySetCursorItem(p->inventory, item);
    const std::uint32_t id = item->unitId;
    // Not the cursor item: 3. No quest flag: refused, the item stays.
    EXPECT_EQ(NpcRunService(Game(), p, 0, captain->unitId, id + 1), 3);
    EXPECT_EQ(NpcRunService(Game(), p, 0, captain->unitId, id), 0);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), item);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, id), item);

    // With the flag an item that can become magic is replaced by a new rare one, and any
    // other is kept: either way the player holds exactly one item.
    QuestRecordSetFlag(UnitsGetTypeData(p)->quests[Game()->difficulty], 3, 1);
    EXPECT_EQ(NpcRunService(Game(), p, 0, captain->unitId, id), 0);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_ITEM, id) == nullptr, imbuable);
    std::vector<Unit*> held = Items(p->inventory);
    if (Unit* c = InventoryGetCursorItem(p->inventory))
        held.push_back(c);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(ItemsGetQuality(held[0]), imbuable ? ITEM_QUALITY_RARE : ITEM_QUALITY_NORMAL);
    EXPECT_EQ(ItemsGetCode(held[0]), code);
}
