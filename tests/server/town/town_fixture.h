// A game with rooms, the sample tables, players and town NPCs for the store, service and
// hireling tests. The NPC a player talks to is its operate target, as in play.
#pragma once

#include "../items/drop_fixture.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_prices.h"
#include "server/items/floor_items.h"
#include "server/items/item_placement.h"
#include "server/pets/pets.h"
#include "server/server_units.h"
#include "server/town/hire.h"
#include "server/town/npc_store.h"
#include "server/town/store_stock.h"

#include <set>
#include <vector>

class TownTest : public DropTest
{
  protected:
    void SetUp() override
    {
        DropTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(Game()->npcStores, nullptr);
    }
    void TearDown() override
    {
        // The stores go before the fixture's own unit sweep, as at game closing. The
        // fixture's players are freed without the player code, which frees the pet lists.
        if (Game())
        {
            NpcStoreFreeTable(Game());
            for (Unit* head : Game()->unitHash[UNIT_PLAYER])
                for (Unit* u = head; u; u = u->nextInHash)
                    PlayerPetsFreeLists(Game(), u);
        }
        DropTest::TearDown();
    }

    Unit* MakeNpc(std::uint32_t classId, int x = 22, int y = 20)
    {
        Unit* npc = SUnitCreateUnit(UNIT_MONSTER, classId, x, y, Game(), RoomAt(x), SUNIT_CREATE_PLACE, 1, 0);
        EXPECT_NE(npc, nullptr) << classId;
        if (npc && !npc->stats)
            StatsAllocUnitStatsEx(npc, 0, nullptr, nullptr);
        return npc;
    }
    // A level-10 player talking to the NPC with the gold given.
    Unit* MakeShopper(Unit* npc, std::int32_t gold, std::int32_t stash = 0, int x = 20)
    {
        Unit* p = MakeOwner(x, 20);
        StatsSetUnitStat(p, 14, gold, 0);
        StatsSetUnitStat(p, 15, stash, 0);
        Talk(p, npc);
        return p;
    }
    static void Talk(Unit* player, Unit* npc)
    {
        player->operatePending = 0;
        SUnitSetOperateRequest(player, UNIT_MONSTER, npc->unitId);
    }
    static std::int32_t Gold(Unit* p) { return StatsGetUnitStat(p, 14, 0); }
    static std::int32_t Stash(Unit* p) { return StatsGetUnitStat(p, 15, 0); }

    // Puts the item into the player's inventory page 0.
    void Give(Unit* p, Unit* item)
    {
        ItemsSetInvPage(item, 0);
        ASSERT_EQ(ItemModePutOnCursor(Game(), p, item), 1);
        ASSERT_EQ(ItemModePlaceInInventory(__FILE__, __LINE__, Game(), p, item->unitId, 0, 0, 1, 0, nullptr), 1);
    }
    Inventory* Stock(Unit* npc) { return NpcStoreGetSharedInventory(Game(), npc->classId); }
    static std::vector<Unit*> Items(Inventory* inv)
    {
        std::vector<Unit*> out;
        for (Unit* i = inv ? InventoryGetFirstItem(inv) : nullptr; i; i = InventoryGetNextItem(i))
            out.push_back(i);
        return out;
    }
    static std::vector<std::uint32_t> Codes(Inventory* inv)
    {
        std::vector<std::uint32_t> out;
        for (Unit* i : Items(inv))
            out.push_back(ItemsGetCode(i));
        return out;
    }
    // A non-permanent stock item, or null.
    Unit* FirstSellable(Unit* npc)
    {
        for (Unit* i : Items(Stock(npc)))
            if (!NpcIsPermanentItem(Game(), npc, i))
                return i;
        return nullptr;
    }
    std::int32_t Price(Unit* player, Unit* item, Unit* npc, std::int32_t mode)
    {
        return ItemsGetPrice(player, item, Game()->difficulty,
                             UnitsGetTypeData(player)->quests[Game()->difficulty],
                             static_cast<std::int32_t>(npc->classId), mode);
    }
};
