// A game with rooms and the sample tables for the drop, floor, gold and item-effect tests:
// the item unit hooks of the server, players whose stat changes reach the item code, a
// monster source with its own stat list, and items made by the server's creator.
#pragma once

#include "../players/commands_fixture.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/units/unit_states.h"
#include "server/items/drop_classes.h"
#include "server/items/item_create.h"
#include "server/items/item_events.h"
#include "server/items/item_units.h"
#include "tables/items/items.h"
#include "tables/treasure_classes.h"
#include "util/excel_index.h"

#include <fstream>
#include <map>
#include <sstream>

class DropTest : public CommandTest
{
  protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        if (HasFatalFailure())
            return;
        ItemsInstallUnitHooks();
        ItemModeInstallEvents();
    }
    void TearDown() override
    {
        CommandTest::TearDown();
        SUnitSetTypeHooks(UNIT_ITEM, nullptr);
    }

    // A player whose stat changes run the item callback, of level 10.
    Unit* MakeOwner(int x, int y, GameClient* client = nullptr)
    {
        Unit* p = MakePlayer(x, y, client);
        p->stats->changeCallback = ItemModeStatChangeCallback;
        p->stats->callbackArgument = Game();
        StatsSetUnitStat(p, 12, 10, 0);
        StatsSetUnitStat(p, 2, 50, 0); // dexterity enough for everything the tests wear
        SeedSet(&p->seed, 1000u + static_cast<std::uint32_t>(x), 666); // players take theirs from the save
        return p;
    }

    // A standing monster in the rooms with a stat list of its own.
    Unit* MakeMonster(int x, int y)
    {
        Unit* m = SUnitCreateUnit(UNIT_MONSTER, 0, x, y, Game(), RoomAt(x), SUNIT_CREATE_PLACE, 1, 0);
        if (m && !m->stats)
            StatsAllocUnitStatsEx(m, 0, nullptr, nullptr);
        // A seed of its own: a game draws its seed per game, and the draws must repeat.
        if (m)
            SeedSet(&m->seed, 7000u + static_cast<std::uint32_t>(x), 666);
        return m;
    }

    static std::int32_t Class(const char* code)
    {
        const std::int32_t c = ItemsClassOfCode(code);
        EXPECT_GE(c, 0) << code;
        return c;
    }
    // A normal item of the code held by nobody (cursor mode), made by the server's creator.
    Unit* MakeItem(const char* code, Unit* source)
    {
        Unit* item = ItemsCreateItemFromClass(source, Class(code), Game(), ITEM_MODE_CURSOR, ITEM_QUALITY_NORMAL,
                                              1, 1, 1, 0, 0, 0);
        EXPECT_NE(item, nullptr) << code;
        return item;
    }
    // Puts the item on the owner's body location as worn.
    static void Wear(Unit* owner, Unit* item, std::int32_t bodyLoc)
    {
        ASSERT_EQ(InventoryPlaceItem(owner->inventory, item, bodyLoc, 0, INVENTORY_BODY_GRID, 0), 1);
        ItemsSetBodyLoc(item, static_cast<std::uint32_t>(bodyLoc));
        ItemsSetOwnerId(item, owner->unitId);
        item->mode = ITEM_MODE_WORN;
    }

    static std::uint32_t Code(std::int32_t itemClass)
    {
        const ItemsRecord* r = DataTblsGetItemRecord(static_cast<std::uint32_t>(itemClass));
        return r ? r->dwCode : 0;
    }

    // The rows of a sample table source, keyed by their first column.
    static std::map<std::string, std::vector<std::string>> TableRows(const std::string& table)
    {
        std::map<std::string, std::vector<std::string>> rows;
        const char* source = std::getenv("MX_SOURCE_DIR");
        std::ifstream in(std::string(source ? source : ".") + "/data/sample/tables/" + table + ".tab");
        std::string line;
        bool header = true;
        while (std::getline(in, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> cells;
            std::stringstream s(line);
            for (std::string cell; std::getline(s, cell, '\t');)
                cells.push_back(cell);
            if (header)
            {
                header = false;
                continue;
            }
            if (!cells.empty())
                rows[cells[0]] = cells;
        }
        return rows;
    }
};

// Pearson's statistic of observed counts against expected shares (summing to 1).
inline double ChiSquare(const std::vector<double>& observed, const std::vector<double>& shares, double n)
{
    double chi = 0;
    for (std::size_t i = 0; i < observed.size(); ++i)
    {
        const double e = shares[i] * n;
        chi += e > 0 ? (observed[i] - e) * (observed[i] - e) / e : (observed[i] > 0 ? 1e9 : 0);
    }
    return chi;
}
