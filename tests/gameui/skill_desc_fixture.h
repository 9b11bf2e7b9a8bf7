// The sample tables and English strings with a player unit (stats and a skill list) for the
// skill description and figure tests; texts compared as UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lang/string_table.h"
#include "model/model_units.h"
#include "model/skills/skill_list.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "tables/skills.h"
#include "ui/ui_archive.h"

inline std::string Utf8(const UChar* text)
{
    char out[4096];
    UnicodeToUtf8(out, text, sizeof out);
    return out;
}

class SkillDescFixture : public testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_TRUE(VrWinArchiveOpenGameData()) << "the sample archives beside the test program";
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        player_ = units_->make(UNIT_PLAYER, 1, 1);
        player_->skills = SkillsAllocList(0);
    }
    void TearDown() override
    {
        if (player_)
            SkillsFreeList(player_);
        units_.reset();
        DataTblsFreeAllTables();
        StringTableUnload();
        VrWinArchiveCloseGameData();
    }
    static std::string S(std::uint16_t id)
    {
        const UChar* t = StringTableGet(id);
        return t ? Utf8(t) : std::string();
    }
    static std::int32_t Skill(const char* name)
    {
        const std::int32_t id = DataTblsFindSkill(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    static std::uint16_t Key(const char* key)
    {
        const UChar* s = nullptr;
        return StringTableLookupKey(key, &s);
    }

    ProgramFolderScope folder_;
    std::unique_ptr<ModelUnits> units_ = std::make_unique<ModelUnits>();
    Unit* player_ = nullptr;
};
