// The sample general tables the build makes: they load in both modes, hold the rows the
// game's code names by id, and every name the other sample tables give them resolves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lang/string_table.h"
#include "lang/unicode_text.h"
#include "tables/general_tables.h"
#include "tables/overlay.h"
#include "tables/states.h"
#include "tables/table_folder.h"

namespace
{
namespace fs = std::filesystem;

// Without MX_BIN_DIR the path is empty and the sample folders become relative to the working
// directory. SetUp's directory check then reports the problem unless they happen to be there.
fs::path sBuildFolder()
{
    const char* bin = std::getenv("MX_BIN_DIR");
    return bin ? fs::path(bin).parent_path() : fs::path();
}

fs::path sTextFolder() { return sBuildFolder() / "sample" / "tables_txt"; }

// The cells of one column of a generated text table, one per data row (separators dropped).
std::vector<std::string> sColumn(const std::string& table, const std::string& column)
{
    // A file that cannot be opened yields no lines, so the result is empty, just as for an unknown
    // column. Loops over the result then check nothing.
    std::ifstream in(sTextFolder() / (table + ".txt"), std::ios::binary);
    std::string line;
    std::vector<std::string> header;
    std::vector<std::string> cells;
    std::size_t at = std::string::npos;
    while (std::getline(in, line))
    {
        // The file is opened in binary mode, so the carriage return is still at the end of the
        // line; left there it would stick to the last cell and spoil its heading.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> row;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');)
            row.push_back(cell);
        // Splitting with getline yields no cell after a final tab: "a\t" gives just "a". The empty
        // last cell is added by hand so that column positions stay right.
        if (!line.empty() && line.back() == '\t')
            row.emplace_back();
        if (header.empty())
        {
            header = row;
            for (std::size_t i = 0; i < header.size(); ++i)
                if (header[i] == column)
                    at = i;
            if (at == std::string::npos)
                return {};
            continue;
        }
        // Dropping these rows keeps the position in the result equal to the row's index, on which
        // the indexes built in SetUp rely.
        if (!row.empty() && row[0] == "Expansion")
            continue;
        // A row shorter than the header counts as having an empty cell and still takes its place
        // in the result.
        cells.push_back(at < row.size() ? row[at] : "");
    }
    return cells;
}

// Stops at a zero or at the given length, so a name that fills its whole field needs no
// terminator. Each character is cut to one byte, which suits plain ASCII names only.
std::string sAscii(const UChar* text, std::size_t length)
{
    std::string ascii;
    for (std::size_t i = 0; i < length && text[i]; ++i)
        ascii += static_cast<char>(text[i]);
    return ascii;
}

class SampleGeneralTables : public TableFolder
{
  protected:
    // The base class comes first, as it provides the folder that excel() names. The texts, the
    // string tables and the link indexes all have to be in place before a test calls loadAll().
    void SetUp() override
    {
        TableFolder::SetUp();
        ASSERT_TRUE(fs::is_directory(sTextFolder())) << "the sample tables are built with the project";
        for (const char* name : {"overlay", "states", "pettype", "charstats", "experience", "difficultylevels"})
            fs::copy_file(sTextFolder() / (std::string(name) + ".txt"), excel() / (std::string(name) + ".txt"));
        const fs::path strings = sBuildFolder() / "sample" / "game_data" / "data" / "local" / "lng" / "eng";
        // excel() is two levels below the data folder, so going up twice and down again reaches
        // the language folder beside GLOBAL.
        const fs::path language = excel().parent_path().parent_path() / "LOCAL" / "LNG" / "ENG";
        fs::create_directories(language);
        for (const char* name : {"string.tbl", "patchstring.tbl", "expansionstring.tbl"})
            fs::copy_file(strings / name, language / name);
        // The files were copied without the path cache knowing, so its old answers are dropped
        // before the string tables are looked for.
        PathCacheFlush();
        // The tables hold string ids for their names, so the strings have to be loaded before any
        // table that refers to them.
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);

        // Codes are added in row order, so the place of a code in the index is its row in the
        // table.
        bodyLocs_ = ExcelCreateIndex(__FILE__, __LINE__);
        for (const std::string& code : sColumn("bodylocs", "code"))
            ExcelIndexAdd(bodyLocs_, ExcelMakeCode(code.c_str()));
        skills_ = ExcelCreateIndex(__FILE__, __LINE__);
        // Skills are keyed by their full name, not by a packed four-character code, hence the
        // different add call.
        for (const std::string& name : sColumn("skills", "skill"))
            ExcelCodeIndexAdd(skills_, name.c_str());
        const CharStatsLinks links{bodyLocs_, skills_};
        // The class table refers to body locations and skills by name, and these indexes turn the
        // names into numbers while it loads.
        DataTblsSetCharStatsLinks(&links);
    }
    // Tears down in the opposite order: the tables go first, then the links are withdrawn, and
    // only then are the indexes they pointed to freed.
    void TearDown() override
    {
        freeAll();
        DataTblsSetCharStatsLinks(nullptr);
        ExcelFreeIndex(bodyLocs_);
        ExcelFreeIndex(skills_);
        StringTableUnload();
        TableFolder::TearDown();
    }
    // Stops at the first table that fails, so the last error still describes that one. Overlays
    // come before states because a state's record stores overlay ids, which are looked up as it
    // loads.
    static int loadAll()
    {
        return DataTblsLoadPetTypes(nullptr) && DataTblsLoadOverlays(nullptr) && DataTblsLoadStates(nullptr) &&
               DataTblsLoadCharStats(nullptr) && DataTblsLoadExperience(nullptr) &&
               DataTblsLoadDifficultyLevels(nullptr);
    }
    // Also called in the middle of a test to force a fresh load, and after a load that stopped
    // halfway.
    static void freeAll()
    {
        DataTblsFreeStates();
        DataTblsFreeOverlays();
        DataTblsFreePetTypes();
        DataTblsFreeCharStats();
        DataTblsFreeExperience();
        DataTblsFreeDifficultyLevels();
    }

  private:
    // Both start as null because TearDown runs even when an assertion ends SetUp before they are
    // created.
    ExcelIndex* bodyLocs_ = nullptr;
    ExcelIndex* skills_ = nullptr;
};

TEST_F(SampleGeneralTables, StatesOverlaysAndPetTypesHoldTheFixedIds)
{
    DataTblsSetTextMode(0);
    ASSERT_EQ(loadAll(), 1) << DataTblsGetLastError();
    // Back to play mode at once, so that the second load further down reads the compiled files.
    DataTblsSetTextMode(1);

    // The highest id checked is 275, so at least 276 rows are needed.
    EXPECT_GE(DataTblsGetOverlayCount(), 276);
    const std::pair<const char*, std::int32_t> overlays[] = {
        {"chargeup", 46},         {"criticalhit", 54},      {"crushhit", 147},    {"chargeupbright", 150},
        {"lifeleech", 151},       {"manaleech", 152},       {"summonflash", 171}, {"shatterspawn", 202},
        {"directionalhit0", 240}, {"directionalhit7", 247}, {"changedface", 275},
    };
    // An id is the row's position, so a row inserted or removed before one of these names shifts
    // its id and fails here.
    for (const auto& [name, id] : overlays)
        EXPECT_EQ(DataTblsFindOverlay(name), id) << name;

    EXPECT_GE(DataTblsGetStatesCount(), 185);
    EXPECT_LE(DataTblsGetStatesCount(), STATES_MAX_ROWS);
    const std::pair<const char*, std::int32_t> states[] = {
        {"frozen", 1},    {"poisoned", 2},    {"playerbody", 7}, {"chilled", 11},   {"channel", 12},
        {"stunned", 21},  {"confused", 23},   {"shaken", 27},    {"inmotion", 54},  {"dread", 56},
        {"burning", 115}, {"shrineexp", 137}, {"itemset1", 165}, {"runeword", 171}, {"shatterspawn", 184},
    };
    for (const auto& [name, id] : states)
        EXPECT_EQ(DataTblsFindState(name), id) << name;
    for (std::int32_t timed : {1, 2, 11, 21, 115})
        EXPECT_TRUE(DataTblsStateHasFlag(timed, STATES_FLAG_CURABLE)) << timed;
    EXPECT_TRUE(DataTblsStateHasFlag(7, STATES_FLAG_PLRSTAYDEATH));
    for (std::int32_t curse : {23, 27, 56})
        EXPECT_TRUE(DataTblsStateHasFlag(curse, STATES_FLAG_CURSE)) << curse;
    // The lists are gathered from the flags of the state rows; an empty one would mean that no row
    // carries the flag.
    for (int list : {STATES_LIST_PGSV, STATES_LIST_CURSE, STATES_LIST_DISGUISE, STATES_LIST_ACTIVE})
    {
        std::uint16_t count = 0;
        DataTblsGetStatesList(list, &count);
        EXPECT_GT(count, 0) << "list " << list;
    }
    // Overlay links of the states resolved: the frozen look and the burning light.
    EXPECT_EQ(DataTblsGetStatesRecord(1)->wOverlay[0], DataTblsFindOverlay("frozenglow"));
    EXPECT_EQ(DataTblsGetStatesRecord(115)->nLightR, 255);

    // Every state and pet type the sample skills name is there.
    for (const char* column : {"passivestate", "aurastate", "auratargetstate"})
        for (const std::string& name : sColumn("skills", column))
            if (!name.empty())
            {
                EXPECT_GE(DataTblsFindState(name.c_str()), 0) << column << " " << name;
            }
    for (const std::string& name : sColumn("skills", "pettype"))
        if (!name.empty())
        {
            EXPECT_GE(DataTblsFindPetType(name.c_str()), 0) << name;
        }

    // At least 8 rows are needed because hireling is row 7. Stopping here also protects the
    // fetches of records 1 and 3 below.
    ASSERT_GE(DataTblsGetPetTypeCount(), 8);
    EXPECT_EQ(DataTblsFindPetType("golem"), 3);
    EXPECT_EQ(DataTblsFindPetType("hireling"), 7);
    EXPECT_EQ(DataTblsGetPetTypeRecord(1)->wBaseMax, 1);
    EXPECT_EQ(DataTblsGetPetTypeRecord(3)->wMClass[0], 291);
    // Starts at 1, so row 0 is allowed to have no name string.
    for (std::int32_t pet = 1; pet < DataTblsGetPetTypeCount(); ++pet)
        EXPECT_NE(DataTblsGetPetTypeRecord(pet)->wName, DATA_TBLS_STRING_MISSING) << pet;

    // The compiled files alone give the same rows.
    const std::vector<std::uint8_t> compiled(
        reinterpret_cast<const std::uint8_t*>(DataTblsGetStatesRows()),
        reinterpret_cast<const std::uint8_t*>(DataTblsGetStatesRows() + DataTblsGetStatesCount()));
    freeAll();
    ASSERT_EQ(loadAll(), 1) << DataTblsGetLastError();
    // The sizes have to agree before memcmp, which would otherwise read past the shorter block.
    ASSERT_EQ(DataTblsGetStatesCount() * STATES_RECORD_SIZE, compiled.size());
    EXPECT_EQ(std::memcmp(DataTblsGetStatesRows(), compiled.data(), compiled.size()), 0);
}

TEST_F(SampleGeneralTables, ClassesExperienceAndDifficultiesServeEveryClass)
{
    DataTblsSetTextMode(0);
    ASSERT_EQ(loadAll(), 1) << DataTblsGetLastError();
    DataTblsSetTextMode(1);

    // The order is that of the class ids, as the loop below uses the position as the id.
    const char* names[] = {"Ranger",    "Elementalist", "Gravecaller", "Warden",
                           "Berserker", "Shapeshifter", "Shadowblade"};
    // A starting item may come from any of three tables, so their codes are pooled in one set.
    std::set<std::string> itemCodes;
    for (const char* table : {"weapons", "armor", "misc"})
        for (const std::string& code : sColumn(table, "code"))
            itemCodes.insert(code);
    ASSERT_EQ(DataTblsGetCharStatsCount(), 7);
    for (std::int32_t c = 0; c < 7; ++c)
    {
        SCOPED_TRACE(names[c]);
        const CharStatsRecord* row = DataTblsGetCharStatsRecord(c);
        EXPECT_STREQ(row->szClass, names[c]);
        // The stored name is wide text fetched through the string tables. It equals the class name
        // only if the key was found there.
        EXPECT_EQ(sAscii(row->szName, CHARSTATS_NAME_LENGTH), names[c]) << "the class text is a string key";
        for (std::uint16_t text : {row->wStrAllSkills, row->wStrSkillTab[0], row->wStrSkillTab[1],
                                   row->wStrSkillTab[2], row->wStrClassOnly})
            EXPECT_NE(text, DATA_TBLS_STRING_MISSING);
        // 0xFFFF marks a skill name that was not found in the index.
        EXPECT_NE(row->wStartSkill, 0xFFFF);
        EXPECT_EQ(row->wSkill[0], 0) << "every class starts with the basic attack";
        EXPECT_GT(row->nWalkVelocity, 0);
        EXPECT_GT(row->nRunVelocity, row->nWalkVelocity);
        // Codes are packed as four characters and padded with spaces, so the three letters are
        // followed by one blank.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&row->dwBaseWClass), 4), "hth ");
        for (const CharStatsItem& item : row->items)
        {
            // A count of 0 marks an unused slot, whose code and location mean nothing.
            if (item.nCount == 0)
                continue;
            std::string code(reinterpret_cast<const char*>(&item.dwCode), 4);
            // Strips the padding, since the text tables hold the bare code. For an all-blank code
            // the search gives npos, and adding 1 wraps to 0, so the whole string is erased.
            code.erase(code.find_last_not_of(' ') + 1);
            EXPECT_TRUE(itemCodes.count(code)) << code;
            EXPECT_NE(item.nLoc, 0xFF) << code;
        }

        // Every level's beginning leads back to that level, and new characters of later
        // acts (up to level 32) find theirs.
        ASSERT_EQ(DataTblsGetMaxLevel(c), 99u);
        for (std::int32_t level = 1; level <= 99; ++level)
        {
            // Level n begins at the experience stored for n - 1, so level 1 reads entry 0 and
            // level 99 entry 98.
            const std::uint32_t begins = DataTblsGetLevelExperience(c, level - 1);
            EXPECT_EQ(DataTblsGetLevelFromExperience(c, begins), level) << level;
            if (level > 1)
            {
                // The thresholds must rise strictly: if two levels began at the same value, the
                // lookup could return only one of them.
                EXPECT_GT(begins, DataTblsGetLevelExperience(c, level - 2)) << level;
            }
            // The last level is left out, as there is no further one to gain.
            if (level < 99)
            {
                EXPECT_GT(DataTblsGetExpRatio(level), 0u) << level;
            }
        }
    }
    EXPECT_EQ(DataTblsGetExperienceCount(), 101) << "levels 1-99 read rows up to 100";
    EXPECT_EQ(DataTblsGetExpRatio(0), 1024u);

    ASSERT_EQ(DataTblsGetDifficultyLevelsCount(), 3);
    for (std::int32_t d = 0; d < 3; ++d)
    {
        const DifficultyLevelsRecord* row = DataTblsGetDifficultyLevelRecord(d);
        // These values are used as divisors, so a zero from an empty cell must not slip through.
        EXPECT_GT(row->nMonsterFreezeDivisor, 0) << d;
        EXPECT_GT(row->nLifeStealDivisor, 0) << d;
        EXPECT_GT(row->nManaStealDivisor, 0) << d;
        // 0 leaves an AI curse its whole length in the first difficulty.
        EXPECT_EQ(row->nAiCurseDivisor, d == 0 ? 0 : 2) << d;
    }
    // The penalty is a signed amount added to resistance, so the hardest difficulty has the lower
    // number.
    EXPECT_LT(DataTblsGetDifficultyLevelRecord(2)->nResistPenalty,
              DataTblsGetDifficultyLevelRecord(0)->nResistPenalty);
}
} // namespace
