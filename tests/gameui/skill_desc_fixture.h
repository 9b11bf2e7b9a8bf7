// The sample tables and English strings with a player unit (stats and a skill list) for the
// skill description and figure tests; texts compared as UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lang/string_table.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/units/unit_position.h"
#include "model/units/unit_static_position.h"
#include "tables/items/items.h"
#include "util/excel_index.h"
#include "model/model_units.h"
#include "model/skills/skill_list.h"
#include "tables/table_folder.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "tables/skills.h"

// Sets up the compiled sample tables, the English strings and a player with an empty skill list,
// and offers helpers that find texts and skills and make further players and items. Units come
// from units_, while items and inventories are allocated apart and listed in items_ and
// inventories_, so that TearDown can free them in order. Text is compared as UTF-8 through a
// 4096-byte buffer.
inline std::string Utf8(const UChar* text)
{
    char out[4096];
    UnicodeToUtf8(out, text, sizeof out);
    return out;
}

class SkillDescFixture : public TableFolder
{
  protected:
    // The sample's text tables compiled, so that names find their rows, with its strings.
    void SetUp() override
    {
        TableFolder::SetUp();
        // A failed ASSERT leaves SetUp at once but TearDown still runs, which is why TearDown
        // tests player_ for null.
        ASSERT_TRUE(stageSampleSet()) << "the sample tables are built with the project";
        DataTblsSetTextMode(0);
        ASSERT_EQ(DataTblsLoadAll(nullptr, 0, 0), 1) << DataTblsGetLastError();
        player_ = units_->make(UNIT_PLAYER, 1, 1);
        player_->skills = SkillsAllocList(0);
    }
    void TearDown() override
    {
        // Inventories go first, while the items they refer to still exist; then the items, then
        // the units behind units_, and the tables last.
        for (Unit* unit : inventories_)
        {
            InventoryFree(unit->inventory);
            unit->inventory = nullptr;
        }
        for (Unit* item : items_)
        {
            ItemsFreeData(0, item);
            UnitsFreeStaticPosition(item);
            UnitsFree(item);
        }
        if (player_)
            SkillsFreeList(player_);
        units_.reset();
        DataTblsFreeAllTables();
        TableFolder::TearDown();
    }
    static std::string S(std::uint16_t id)
    {
        // Missing strings give an empty result instead of a failure, so an expected text built
        // from S() can be shorter than it looks.
        const UChar* t = StringTableIsLoaded() ? StringTableGet(id) : nullptr;
        return t ? Utf8(t) : std::string();
    }
    static std::int32_t SkillId(const char* name)
    {
        // EXPECT is used because ASSERT cannot leave a function that returns a value; after a
        // failure the negative id is still handed back.
        const std::int32_t id = DataTblsFindSkill(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    static std::uint16_t Key(const char* key)
    {
        const UChar* s = nullptr;
        return StringTableLookupKey(key, &s);
    }

    // A player of a class with stats, an empty skill list and an inventory.
    Unit* Player(std::uint32_t classId)
    {
        // The id follows from the class, 10 + classId, which keeps it clear of player_ with id 1;
        // two players of one class would share an id.
        Unit* unit = units_->make(UNIT_PLAYER, 10 + classId, classId);
        unit->skills = SkillsAllocList(0);
        Inventory(unit);
        return unit;
    }
    void Inventory(Unit* unit)
    {
        // Calling this again for the same unit changes nothing, so the unit is listed once and its
        // inventory is freed once.
        if (!unit->inventory)
        {
            unit->inventory = InventoryAlloc(0, unit);
            inventories_.push_back(unit);
        }
    }
    Unit* Item(const char* code, std::uint32_t id)
    {
        Unit* unit = UnitsAlloc(0, UNIT_ITEM);
        unit->unitId = id;
        std::int32_t index = -1;
        EXPECT_NE(DataTblsGetItemRecordByCode(ExcelMakeCode(code), &index), nullptr) << code;
        unit->classId = static_cast<std::uint32_t>(index);
        ItemsAllocData(0, unit);
        UnitsAllocStaticPosition(unit);
        StatsAllocUnitStatsEx(unit, 0, nullptr, nullptr);
        items_.push_back(unit);
        return unit;
    }
    void Equip(Unit* unit, Unit* thing, std::int32_t location)
    {
        // The inventory must exist before the item is placed, and the item is placed before its
        // body location is set and its stats are switched on for the unit.
        Inventory(unit);
        ASSERT_EQ(InventoryPlaceItemInLayout(unit->inventory, thing, location, 0, 0, nullptr), 1);
        ItemsSetBodyLoc(thing, static_cast<std::uint32_t>(location));
        InventoryOnWeaponEquipped(unit->inventory, thing);
        StatsSetItemListEnabled(unit, thing, 1);
    }

    std::vector<Unit*> items_, inventories_;
    std::unique_ptr<ModelUnits> units_ = std::make_unique<ModelUnits>();
    Unit* player_ = nullptr;
};
