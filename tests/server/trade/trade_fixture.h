// Three players in a test game (the first room is a town) with the helpers the death, trade
// and stash tests share: items made by the server's creator, the gold each player holds and
// the gold lying on the floor, and the one invariant every sequence must keep.
#pragma once

#include "../social/social_fixture.h"
#include "model/item_data.h"
#include "server/items/drop_classes.h"
#include "server/items/item_create.h"
#include "server/trade/player_death.h"
#include "server/trade/player_trade.h"

#include <map>

class TradeTest : public SocialTest
{
  protected:
    Unit* MakeItem(const char* code, Unit* source)
    {
        const std::int32_t c = ItemsClassOfCode(code);
        EXPECT_GE(c, 0) << code;
        Unit* item =
            ItemsCreateItemFromClass(source, c, Game(), ITEM_MODE_CURSOR, ITEM_QUALITY_NORMAL, 1, 1, 1, 0, 0, 0);
        EXPECT_NE(item, nullptr) << code;
        return item;
    }
    void Wear(Unit* owner, Unit* item, std::int32_t bodyLoc)
    {
        ASSERT_EQ(InventoryPlaceItem(owner->inventory, item, bodyLoc, 0, INVENTORY_BODY_GRID, 0), 1);
        ItemsSetBodyLoc(item, static_cast<std::uint32_t>(bodyLoc));
        ItemsSetOwnerId(item, owner->unitId);
        item->mode = ITEM_MODE_WORN;
    }
    static std::int64_t Stat(Unit* u, std::int32_t s) { return StatsGetUnitStat(u, s, 0); }
    static void SetGold(Unit* u, std::int32_t level, std::int32_t gold, std::int32_t stash)
    {
        StatsSetUnitStat(u, PLRSTAT_LEVEL, level, 0);
        StatsSetUnitStat(u, PLRSTAT_GOLD, gold, 0);
        StatsSetUnitStat(u, PLRSTAT_STASH_GOLD, stash, 0);
    }
    // Every live item unit of the game.
    std::vector<Unit*> Items()
    {
        std::vector<Unit*> out;
        for (std::uint32_t id = 0; id <= Game()->lastUnitId[UNIT_ITEM]; ++id)
            if (Unit* u = SUnitFindUnit(Game(), UNIT_ITEM, id))
                out.push_back(u);
        return out;
    }
    std::int64_t FloorGold()
    {
        std::int64_t sum = 0;
        const std::int32_t gold = ItemsClassOfCode("gld ");
        for (Unit* u : Items())
            if (u->mode == ITEM_MODE_ON_FLOOR && static_cast<std::int32_t>(u->classId) == gold)
                sum += Stat(u, PLRSTAT_GOLD);
        return sum;
    }
    std::int64_t AllGold()
    {
        std::int64_t sum = FloorGold();
        for (Unit* p : players_)
            sum += Stat(p, PLRSTAT_GOLD) + Stat(p, PLRSTAT_STASH_GOLD);
        return sum;
    }
    // The holder of each listed item: exactly one inventory or the floor, never two, never none.
    void ExpectEachItemOnce(const std::vector<std::uint32_t>& ids, std::vector<Unit*> holders)
    {
        for (std::uint32_t id : ids)
        {
            Unit* item = SUnitFindUnit(Game(), UNIT_ITEM, id);
            ASSERT_NE(item, nullptr) << "item " << id << " was lost";
            int held = item->mode == ITEM_MODE_ON_FLOOR ? 1 : 0;
            for (Unit* h : holders)
                if (h && h->inventory &&
                    (InventoryContainsItem(h->inventory, item) || InventoryGetCursorItem(h->inventory) == item))
                    ++held;
            EXPECT_EQ(held, 1) << "item " << id;
        }
    }
    std::vector<std::uint8_t> TradeCommand(std::uint16_t action, std::uint32_t value)
    {
        std::vector<std::uint8_t> m(7, 0);
        m[0] = CCMD_TRADE_ACTION;
        m[1] = std::uint8_t(action);
        m[2] = std::uint8_t(action >> 8);
        Put32(m, 3, value);
        return m;
    }
    // The trade action codes queued for player i, in order.
    std::vector<int> Actions(int i)
    {
        std::vector<int> out;
        for (auto& m : Got(i, SCMD_TRADE_ACTION))
            out.push_back(m[1]);
        return out;
    }
};
