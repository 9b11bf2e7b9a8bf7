// Three players in a test game (the first room is a town) with the helpers the death, trade
// and stash tests share: items made by the server's creator, the gold each player holds and
// the gold lying on the floor, and the one invariant every sequence must keep.
#pragma once

// Before the server fixture, whose image maker shares the image record's name.
#include "server/char_image.h"
#include "server/players/player_units.h"
// clang-format off
#include "../social/social_fixture.h"
// clang-format on
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/inventory_fit.h"
#include "model/units/unit_static_position.h"
#include "server/items/drop_classes.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/items/item_placement.h"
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

// Players 0 and 1 at level 10 carrying 30,000 and 5,000 gold, with the steps of a trade.
class PlayerTradeTest : public TradeTest
{
  protected:
    void SetUp() override
    {
        TradeTest::SetUp();
        if (HasFatalFailure())
            return;
        SetGold(P(0), 10, 30000, 0);
        SetGold(P(1), 10, 5000, 0);
        Clear();
    }
    int Act(int i, std::uint16_t action, std::uint32_t value = 0)
    {
        return Run(P(i), TradeCommand(action, value));
    }
    // The five-second rule counts from the last trade step; the tests move it back.
    void Rewind()
    {
        for (Unit* p : players_)
            if (p)
                UnitsGetTypeData(p)->trade[2] -= TRADE_PAUSE_MS + 1;
    }
    // Player 0 asks player 1 and player 1 opens the trade screen.
    void Open()
    {
        Rewind();
        PlrTradeRequest(Game(), P(0), P(1));
        ASSERT_EQ(PlrTradeGetState(P(0)), TRADE_ASKING);
        ASSERT_EQ(PlrTradeGetState(P(1)), TRADE_ASKED);
        ASSERT_EQ(Act(1, TRADEACT_OPEN), CCMD_DONE);
        ASSERT_EQ(PlrTradeGetState(P(0)), TRADE_OPEN);
        ASSERT_EQ(PlrTradeGetState(P(1)), TRADE_OPEN);
    }
    // The frame's item sending ends every move; then the trade events run out.
    void Settle()
    {
        for (int n = 0; n < 4; ++n)
            for (Unit* p : players_)
                if (p)
                {
                    InvModeResetChangedItems(Game(), p);
                    PlrTradeStep(Game(), p);
                }
    }
    // A new item in a free place of player i's main page.
    Unit* Give(int i, const char* code)
    {
        Unit* item = MakeItem(code, P(i));
        if (!item)
            return nullptr;
        ItemsSetOwnerId(item, Id(i));
        ItemsSetInvPage(item, 0);
        EXPECT_EQ(PlrTradePlaceInInventory(__FILE__, __LINE__, Game(), P(i), item->unitId, 0, 0, 1, 1, nullptr), 1)
            << code;
        InvModeResetChangedItems(Game(), P(i));
        return item;
    }
    // Player i moves an item to another of its pages, as the client asks it: onto the
    // cursor, then into the page.
    bool Move(int i, Unit* item, std::uint8_t page)
    {
        if (!PlrTradeItemMoveAllowed(Game(), P(i), item))
            return false;
        int reason = 0;
        if (PlrTradeTakeToCursor(Game(), P(i), item->unitId, &reason, 1, 0, nullptr, 0) != 1)
            return false;
        ItemsSetInvPage(item, page);
        const int placed =
            PlrTradePlaceInInventory(__FILE__, __LINE__, Game(), P(i), item->unitId, 0, 0, 1, 1, nullptr);
        Settle();
        return placed == 1;
    }
    bool Offer(int i, Unit* item) { return Move(i, item, TRADE_PAGE_OFFER); }
    bool Withdraw(int i, Unit* item) { return Move(i, item, 0); }
    static std::vector<Unit*> Page(Unit* p, std::uint8_t page)
    {
        std::vector<Unit*> out;
        for (Unit* item = InventoryGetFirstItem(p->inventory); item; item = InventoryGetNextItem(item))
            if (InventoryGetItemNodeKind(item) == INVNODE_PAGE && ItemsGetInvPage(item) == page)
                out.push_back(item);
        return out;
    }
    static bool Holds(Unit* p, Unit* item, std::uint8_t page)
    {
        return InventoryContainsItem(p->inventory, item) && ItemsGetInvPage(item) == page;
    }
    // Each player sees exactly its partner's offer, and nothing outside an open trade.
    void ExpectViewsMatchOffers()
    {
        for (int i = 0; i < 3; ++i)
        {
            if (!P(i))
                continue;
            std::vector<CharItem> image;
            const bool open = PlrTradeGetRollbackItems(P(i), &image);
            if (!open)
            {
                EXPECT_TRUE(Page(P(i), TRADE_PAGE_OFFER).empty()) << "player " << i << " offers outside a trade";
            }
            std::size_t expected = 0;
            for (int j = 0; j < 3; ++j)
            {
                std::uint32_t type = 0, id = 0, back = 0, backId = 0;
                if (j != i && P(j) && open && SUnitGetOperateRequest(P(i), &type, &id) && id == Id(j) &&
                    type == UNIT_PLAYER && SUnitGetOperateRequest(P(j), &back, &backId) && backId == Id(i))
                    expected = Page(P(j), TRADE_PAGE_OFFER).size();
            }
            EXPECT_EQ(Page(P(i), TRADE_PAGE_VIEW).size(), expected) << "player " << i << "'s view page";
        }
    }
};
