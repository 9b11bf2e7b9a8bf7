// The sample level tables the build makes: they load, and they hold what the level code
// relies on (fixed ids, acts, towns, and a row behind every id one table names in another).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "lang/string_table.h"
#include "lang/unicode_text.h"
#include "tables/levels.h"
#include "tables/table_folder.h"

namespace
{
namespace fs = std::filesystem;

// Takes the parent of MX_BIN_DIR, so the variable must not end in a separator, or the parent would
// be the bin folder itself. When it is unset the path is empty and the sample folder is looked for
// under the working directory.
fs::path sBuildFolder()
{
    const char* bin = std::getenv("MX_BIN_DIR");
    return bin ? fs::path(bin).parent_path() : fs::path();
}

// Gives each test its own copy of the sample tables and strings, so compiling writes beside the
// copies and not into the build folder.
class SampleLevels : public TableFolder
{
  protected:
    void SetUp() override
    {
        // The base class has to run first, since excel() is used below as the target of the
        // copies.
        TableFolder::SetUp();
        const fs::path text = sBuildFolder() / "sample" / "tables_txt";
        ASSERT_TRUE(fs::is_directory(text)) << "the sample tables are built with the project";
        for (const char* name : {"levels", "lvltypes", "lvlprest", "lvlwarp", "lvlmaze", "lvlsub", "automap"})
            fs::copy_file(text / (std::string(name) + ".txt"), excel() / (std::string(name) + ".txt"));
        const fs::path strings = sBuildFolder() / "sample" / "game_data" / "data" / "local" / "lng" / "eng";
        // The strings go in a branch beside the tables, two levels up from the excel folder, and
        // that branch has to be created before anything is copied into it.
        const fs::path language = excel().parent_path().parent_path() / "LOCAL" / "LNG" / "ENG";
        fs::create_directories(language);
        for (const char* name : {"string.tbl", "patchstring.tbl", "expansionstring.tbl"})
            fs::copy_file(strings / name, language / name);
        // Flushed after the last copy and before the first load, so that lookups start from the
        // folder as it now stands.
        PathCacheFlush();
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
    }
    void TearDown() override
    {
        // Also runs when a test stopped halfway through loadAll, so the free functions must accept
        // tables that were not loaded.
        freeAll();
        StringTableUnload();
        TableFolder::TearDown();
    }
    // Stops at the first table that fails, which leaves the last error describing that one. Tables
    // loaded before it stay loaded until freeAll.
    int loadAll()
    {
        return DataTblsLoadLevels(nullptr) && DataTblsLoadLevelDefs(nullptr) && DataTblsLoadLvlTypes(nullptr) &&
               DataTblsLoadLvlPrest(nullptr) && DataTblsLoadLvlWarp(nullptr) && DataTblsLoadLvlMaze(nullptr) &&
               DataTblsLoadLvlSub(nullptr, 0) && DataTblsLoadAutomap(nullptr);
    }
    static void freeAll()
    {
        DataTblsFreeLevels();
        DataTblsFreeLevelDefs();
        DataTblsFreeLvlTypes();
        DataTblsFreeLvlPrest();
        DataTblsFreeLvlWarp();
        DataTblsFreeLvlMaze();
        DataTblsFreeLvlSub();
        DataTblsFreeAutomap();
    }
};

// Acts count from 0 here, and each limit is the town that opens the next act: level 102 gives 2,
// level 103 gives 3.
std::int32_t sActOfLevel(std::int32_t id) { return id < 40 ? 0 : id < 75 ? 1 : id < 103 ? 2 : id < 109 ? 3 : 4; }

// The size passed is in bytes, which sizeof gives only because ascii is an array here. The
// returned string is a copy, so it outlives the buffer.
std::string sShown(const UChar* text)
{
    char ascii[LEVELS_SHOWN_SIZE * 2];
    UnicodeToAscii(ascii, text, sizeof ascii);
    return ascii;
}

// Loads everything twice, first compiling the text and then reading the compiled files. The checks
// after that see only the second load, so a value lost in compiling would show up here.
TEST_F(SampleLevels, LoadAndMeetTheLevelCodesNeeds)
{
    DataTblsSetTextMode(0);
    ASSERT_EQ(loadAll(), 1) << DataTblsGetLastError();
    freeAll();
    DataTblsSetTextMode(1);
    ASSERT_EQ(loadAll(), 1) << DataTblsGetLastError();

    const std::int32_t count = DataTblsGetLevelsCount();
    ASSERT_GE(count, 137);
    // The first level of each act is its town, matching the limits in sActOfLevel.
    for (std::int32_t id : {1, 40, 75, 103, 109})
    {
        const LevelsRecord* town = DataTblsGetLevelRecord(id);
        ASSERT_NE(town, nullptr);
        EXPECT_LT(town->nWaypoint, 112) << "towns keep a waypoint: " << id;
        EXPECT_NE(DataTblsGetLevelDefRecord(id)->nPortal, 0) << id;
    }
    EXPECT_EQ(sShown(DataTblsGetLevelRecord(1)->wszLevelName), "Harrowmere");
    EXPECT_EQ(sShown(DataTblsGetLevelRecord(8)->wszLevelWarp), "To Hollow Cave Level 1");
    EXPECT_EQ(DataTblsGetLevelRecord(8)->nQuest, 1) << "the cave of quest 1";
    std::int32_t portals = 0;
    const std::int32_t* portalLevels = DataTblsGetPortalLevels(&portals);
    ASSERT_GT(portals, 0);
    EXPECT_LE(portals, 32);
    EXPECT_EQ(portalLevels[0], 1);

    // Starts at 1 because level 0 is not a playable place and is not held to these rules.
    for (std::int32_t id = 1; id < count; ++id)
    {
        SCOPED_TRACE("level " + std::to_string(id));
        const LevelsRecord* level = DataTblsGetLevelRecord(id);
        const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(id);
        ASSERT_NE(defs, nullptr);
        EXPECT_EQ(level->nAct, sActOfLevel(id));
        // 255 marks a level without a waypoint; real waypoint numbers stay below 112.
        EXPECT_TRUE(level->nWaypoint == 255 || level->nWaypoint < 112);
        EXPECT_NE(level->wszLevelName[0], 0) << "every name key is in the string table";
        if (defs->nDrlgType != 0)
        {
            EXPECT_NE(DataTblsGetLvlTypesRecord(defs->nLevelType), nullptr);
        }
        // The generation type decides which table must know the level: 1 needs a maze row and 2 a
        // preset, both found by level id. Type 0 needs neither, nor a level type.
        if (defs->nDrlgType == 1)
        {
            EXPECT_NE(DataTblsGetLvlMazeRecord(id), nullptr);
        }
        if (defs->nDrlgType == 2)
        {
            EXPECT_NE(DataTblsFindLvlPrestByDef(id), nullptr);
        }
        // A negative value means the level does not use that kind of substitution. The record
        // found is checked for its type as well, since a row that merely exists could belong to
        // another type.
        for (std::int32_t type : {defs->nSubType, defs->nSubTheme, defs->nSubWaypoint, defs->nSubShrine})
            if (type >= 0)
            {
                const LvlSubRecord* sub = DataTblsGetLvlSubRecord(type);
                ASSERT_NE(sub, nullptr);
                EXPECT_EQ(sub->nType, type);
            }
        // nWarp and nVis are parallel: slot i holds the warp and the level it leads to. A negative
        // warp skips the slot, so its nVis is not checked.
        for (int i = 0; i < LEVEL_DEFS_VIS; ++i)
        {
            if (defs->nWarp[i] < 0)
                continue;
            for (char direction : {'l', 'r'})
                EXPECT_NE(DataTblsGetLvlWarpRecord(defs->nWarp[i], direction), nullptr) << defs->nWarp[i];
            // A warp needs its target to point back.
            const LevelDefsRecord* target = DataTblsGetLevelDefRecord(defs->nVis[i]);
            ASSERT_NE(target, nullptr);
            bool back = false;
            // The way back may sit in any slot of the target. If level 1 leads to 8 through slot
            // 0, level 8 may name 1 in slot 5.
            for (int j = 0; j < LEVEL_DEFS_VIS; ++j)
                back = back || target->nVis[j] == id;
            EXPECT_TRUE(back) << "level " << defs->nVis[i];
        }
    }
    EXPECT_NE(DataTblsGetLvlWarpRecord(255, 'l'), nullptr) << "the warp of a unit without a class";
    for (std::int32_t level : {66, 67, 68, 69, 70, 71, 72, 28, 107})
        EXPECT_NE(DataTblsGetLvlMazeRecord(level), nullptr) << level;

    // Presets are numbered by their Def, up to the last the level code names.
    ASSERT_GE(DataTblsGetLvlPrestCount(), 1086);
    // Presets are fetched by row but named by Def, so the two must agree. One missing or extra row
    // would shift all that follow, so the check stops at the first mismatch.
    for (std::int32_t def = 0; def < DataTblsGetLvlPrestCount(); ++def)
        ASSERT_EQ(DataTblsGetLvlPrestRecord(def)->nDef, def);
    EXPECT_GE(DataTblsGetLvlPrestRecord(1)->nFiles, 4) << "the act 1 town picks a file by side";
    for (std::int32_t def : {4, 5, 6, 7})
        EXPECT_GE(DataTblsGetLvlPrestRecord(def)->nFiles, 5) << def;

    // These types are checked directly, whether or not a level row names them.
    for (std::int32_t type : {0, 1, 2, 3, 12})
    {
        const LvlSubRecord* sub = DataTblsGetLvlSubRecord(type);
        ASSERT_NE(sub, nullptr) << type;
        EXPECT_EQ(sub->nType, type);
        EXPECT_GE(sub->nGridSize, 1);
    }

    ASSERT_GE(DataTblsGetLvlTypesCount(), AUTOMAP_LEVEL_TYPES) << "a row for each automap level type";
    // Acts count from 1 in this call, unlike nAct: type 12 belongs to act 2. The first pair is
    // spelled out to fix the element type, which lets the others be bare braces.
    for (const auto& [type, act] : {std::pair{1, 1}, {3, 1}, {12, 2}, {20, 3}, {26, 4}, {29, 5}, {35, 5}})
        EXPECT_TRUE(DataTblsIsLvlTypeOfAct(type, act)) << type;
    // -1 is the answer when the automap has no cell for a tile, so such a floor would not be
    // drawn.
    for (std::int32_t type : {1, 2, 3})
        EXPECT_NE(DataTblsGetAutomapCell(type, 0, 0, 0), -1) << "floors of the act 1 types show: " << type;
}
} // namespace
