// The sample data set compiled from its text tables (so that name lookups work), with
// units that carry an extended stat list and a skill list, freed at the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/skills/skill_list.h"
#include "model/units/unit_static_position.h"
#include "model/units/unit_position.h"
#include "model_units.h"
#include "tables/anim/anim_data.h"
#include "tables/items/items.h"
#include "tables/master_load.h"
#include "tables/skills.h"
#include "tables/states.h"
#include "tables/table_folder.h"
#include "util/excel_index.h"

class SampleSkills : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        ASSERT_TRUE(stageSampleSet()) << "the sample tables are built with the project";
        DataTblsSetTextMode(0);
        ASSERT_EQ(DataTblsLoadAll(nullptr, 0, 0), 1) << DataTblsGetLastError();
        ASSERT_NE(AnimDataGetTable(), nullptr);
    }
    void TearDown() override
    {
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
        units_.reset();
        DataTblsFreeAllTables();
        TableFolder::TearDown();
    }
    // A unit with stats and an empty skill list.
    Unit* make(std::uint32_t type, std::uint32_t classId, std::uint32_t id = 1)
    {
        Unit* unit = units_->make(type, id, classId);
        unit->skills = SkillsAllocList(0);
        return unit;
    }
    // An item of the sample's base item code.
    Unit* item(const char* code, std::uint32_t id)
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
    // Puts the item at a body location of the unit, which gets an inventory first.
    void equip(Unit* unit, Unit* thing, std::int32_t location)
    {
        if (!unit->inventory)
        {
            unit->inventory = InventoryAlloc(0, unit);
            inventories_.push_back(unit);
        }
        ASSERT_EQ(InventoryPlaceItemInLayout(unit->inventory, thing, location, 0, 0, nullptr), 1);
        ItemsSetBodyLoc(thing, static_cast<std::uint32_t>(location));
        InventoryOnWeaponEquipped(unit->inventory, thing);
    }
    static std::int32_t skill(const char* name)
    {
        const std::int32_t id = DataTblsFindSkill(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    static std::int32_t state(const char* name)
    {
        const std::int32_t id = DataTblsFindState(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }

    std::vector<Unit*> items_;
    std::vector<Unit*> inventories_;
    // Freed before the tables, which the units' lists may still name.
    std::unique_ptr<ModelUnits> units_ = std::make_unique<ModelUnits>();
};
