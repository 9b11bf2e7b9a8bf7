// The sample data set compiled from its text tables (so that name lookups work), with
// units that carry an extended stat list and a skill list, freed at the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "model/skill_list.h"
#include "model_units.h"
#include "tables/anim_data.h"
#include "tables/master_load.h"
#include "tables/skills.h"
#include "tables/states.h"
#include "tables/table_folder.h"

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

    // Freed before the tables, which the units' lists may still name.
    std::unique_ptr<ModelUnits> units_ = std::make_unique<ModelUnits>();
};
