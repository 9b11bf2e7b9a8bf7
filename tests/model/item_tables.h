// Small item tables for the item tests, compiled by the game's own loaders: 60 item types
// ("t<n>", with sub-types 46 of 45 weapon and 51 of 50 armour), a few base items of every
// form the stream knows, a stat table with save widths, 3 magic suffixes, 4 prefixes and 2
// automagic rows, one set of two pieces, two unique items and one runes word. Item units
// made here are freed with everything hung on them at the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "item_tables_text.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_static_position.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_sets.h"
#include "tables/items/item_stats.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"
#include "tables/table_folder.h"
#include "util/excel_index.h"

inline void ItemTestFreeTables()
{
    DataTblsFreeRunes();
    DataTblsFreeUniqueItems();
    DataTblsFreeSets();
    DataTblsFreeMagicAffixes();
    DataTblsFreeItems();
    DataTblsFreeItemTypes();
    DataTblsFreeProperties();
    DataTblsFreeItemStatCost();
    DataTblsSetItemsLinks(nullptr);
    DataTblsSetItemAffixesLinks(nullptr);
}

class ItemTables : public TableFolder
{
  protected:
    static constexpr int kSuffixes = 3;
    static constexpr int kBeforeAuto = 7;

    void SetUp() override
    {
        TableFolder::SetUp();
        ItemTestFreeTables();
        loadTables();
    }
    void TearDown() override
    {
        for (auto it = units_.rbegin(); it != units_.rend(); ++it)
            freeItem(*it);
        units_.clear();
        ItemTestFreeTables();
        TableFolder::TearDown();
    }

    static std::int32_t index(const char* code) { return DataTblsGetItemIndexFromCode(ExcelMakeCode(code)); }

    // An item of the base code with item data, a static position and its own stat list.
    Unit* item(const char* code, std::uint32_t id = 0)
    {
        Unit* unit = UnitsAlloc(0, UNIT_ITEM);
        unit->unitId = id ? id : nextId_++;
        const std::int32_t i = index(code);
        EXPECT_GE(i, 0) << code;
        unit->classId = static_cast<std::uint32_t>(i);
        ItemsAllocData(0, unit);
        UnitsAllocStaticPosition(unit);
        StatsAllocUnitStatsEx(unit, 0, nullptr, nullptr);
        units_.push_back(unit);
        return unit;
    }
    // An empty item of the same kind, for a stream to fill.
    Unit* blank() { return item("swd"); }
    Unit* unit(std::uint32_t type, std::uint32_t id)
    {
        Unit* u = UnitsAlloc(0, type);
        u->unitId = id;
        StatsAllocUnitStatsEx(u, 0, nullptr, nullptr);
        units_.push_back(u);
        return u;
    }
    // The item's own property list (state 0), made when missing.
    StatList* ownList(Unit* it, std::uint32_t state = 0, std::uint32_t flags = STATLIST_ITEM_PROPERTIES)
    {
        StatListEx* ex = StatsAsExtended(it->stats);
        for (StatList* chain : {ex->activeChain, ex->inactiveChain})
            for (StatList* l = chain; l; l = l->next)
                if (l->state == state && (l->flags & STATLIST_ITEM_PROPERTIES))
                    return l;
        StatList* list = StatsAllocList(0, flags, 0, UNIT_ITEM, it->unitId);
        StatsAddListToUnit(it, list, 1);
        StatsSetState(list, state);
        return list;
    }

  private:
    void freeItem(Unit* unit)
    {
        if (unit->inventory)
            InventoryFree(unit->inventory);
        if (unit->unitType == UNIT_ITEM)
        {
            ItemsFreeData(0, unit);
            UnitsFreeStaticPosition(unit);
        }
        UnitsFree(unit);
    }

    void loadTables()
    {
        ASSERT_TRUE(
            ItemTestLoadTables([this](const std::string& name, const std::string& text) { putText(name, text); }));
    }

    std::vector<Unit*> units_;
    std::uint32_t nextId_ = 100;
};
