// The level tables: compiled fields at their offsets, leveldefs over the levels text,
// the derived lists and lookups, tile paths, lvlsub's presets through level generation's
// hooks, the automap cells and their seeded draws, and every refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tables/levels.h"
#include "tables/seed.h"
#include "tables/table_folder.h"
#include "util/folders.h"

namespace
{
// Writes small tab-separated tables into the test folder, loads them through the DataTbls
// functions, and checks both the compiled bytes and the answers of the lookups. With text mode 0 a
// load compiles the text and writes a .bin file; with mode 1 it reads that .bin file, and the mode
// stays set until it is changed. The leveldefs load is checked against the levels rows already in
// memory, so levels goes first. Loaded tables, links and preset hooks outlive a test body, so the
// fixture frees and clears them after each test. The preset hooks record into one shared log,
// which the test that installs them resets itself.
class LevelTables : public TableFolder
{
  protected:
    // The order matters: freeing lvlsub runs the release hooks, so the hooks are cleared only
    // after it. The links are cleared because tests hand over the address of a local, which is
    // gone once the test body returns.
    void TearDown() override
    {
        DataTblsFreeLevels();
        DataTblsFreeLevelDefs();
        DataTblsFreeLvlTypes();
        DataTblsFreeLvlPrest();
        DataTblsFreeLvlWarp();
        DataTblsFreeLvlMaze();
        DataTblsFreeLvlSub();
        DataTblsFreeAutomap();
        DataTblsSetLevelsLinks(nullptr);
        DataTblsSetLevelPresetHooks(nullptr);
        TableFolder::TearDown();
    }
    // Compiles the text, then reloads from the compiled file as play does.
    template <typename Load>
    int compileAndReload(Load load)
    {
        // Mode 0 is the compiling one, despite the name of the setter. A failed compile returns 0
        // at once, so a stale .bin file cannot make the second load look like a success. The mode
        // is left at 1, and a test that goes on to new text must set 0 again.
        DataTblsSetTextMode(0);
        if (!load())
            return 0;
        DataTblsSetTextMode(1);
        return load();
    }
};

// Reads one field of a compiled table: a 4-byte row count comes first, then fixed-size records.
// Row 1 of levels at offset 12 is read from byte 4 + 1 * 544 + 12 = 560. The copy avoids an
// unaligned read, and there is no bounds check, so callers assert the file size beforehand.
template <typename T>
T sAt(const std::string& bin, std::size_t row, std::size_t recordSize, std::size_t offset)
{
    T value{};
    std::memcpy(&value, bin.data() + 4 + row * recordSize + offset, sizeof value);
    return value;
}

// The prefix is 18 characters long. In a 60-byte file field this leaves room for a name of 41: 18
// + 41 + 1 for the terminator = 60. The tests of overlong names use 42 for that reason.
std::string sTilePath(const std::string& name) { return std::string("DATA\\GLOBAL\\TILES\\") + name; }

TEST_F(LevelTables, LevelsAndLevelDefsShareOneTextAndDeriveTheirLists)
{
    // Codes are numbered in the order they are added, so skeleton is 0 and zombie is 1; the
    // offsets below expect these numbers. The test owns the index and frees it last, after the
    // loads that resolve names through it.
    ExcelIndex* monStats = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelCodeIndexAdd(monStats, "skeleton");
    ExcelCodeIndexAdd(monStats, "zombie");
    const LevelsLinks links{monStats};
    DataTblsSetLevelsLinks(&links);
    // Row 1 carries the values under test. Row 0 is the placeholder that is no level, and rows 2
    // and 3 add a second Mud, NoPer, DrlgType and Portal value, so that a lookup that reads the
    // wrong row is noticed.
    putText("levels",
            "Id\tAct\tRain\tMud\tNoPer\tWarpDist\tMonLvl1\tMonLvl3\tMonLvl1Ex\tMonLvl3Ex\tMonDen(H)\t"
            "MonUMax(H)\tNumMon\tmon1\tmon2\tmon3\tnmon1\tumon1\tcmon4\tcamt4\tWaypoint\tObjPrb7\t"
            "LevelName\tEntryFile\tSoundEnv\tSizeY(H)\tDrlgType\tVis7\tWarp0\tBlue\tPortal\tLOSDraw\n"
            "0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t\t\t\t\t\t0\t255\t0\t\t\t0\t0\t0\t0\t0\t0\t0\t0\n"
            "1\t0\t1\t0\t0\t900\t2\t4\t5\t7\t1200\t6\t3\tzombie\tskeleton\t\tnobody\tzombie\tzombie\t9\t"
            "0\t77\tTownKey\ttown\t3\t80\t2\t-1\t5\t200\t1\t1\n"
            "2\t0\t0\t1\t1\t0\t3\t3\t3\t3\t0\t0\t0\t\t\t\t\t\t\t0\t255\t0\t\t\t0\t0\t3\t0\t0\t0\t0\t0\n"
            "3\t1\t0\t0\t0\t0\t4\t4\t4\t4\t0\t0\t0\t\t\t\t\t\t\t0\t255\t0\t\t\t0\t0\t1\t0\t0\t0\t1\t0\n");
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadLevels(nullptr), 1);
    ASSERT_EQ(DataTblsLoadLevelDefs(nullptr), 1);
    ASSERT_TRUE(hasFile("leveldefs.bin")) << "leveldefs writes its own compiled file";

    const std::string levels = getFile("levels.bin");
    // The size check comes before any field is read, since the reads below trust the row count and
    // record size.
    ASSERT_EQ(levels.size(), 4u + 4 * LEVELS_RECORD_SIZE);
    EXPECT_EQ(sAt<std::uint8_t>(levels, 1, 544, 0), 1);
    EXPECT_EQ(sAt<std::uint8_t>(levels, 1, 544, 5), 1);
    EXPECT_EQ(sAt<std::int32_t>(levels, 1, 544, 12), 900);
    EXPECT_EQ(sAt<std::uint16_t>(levels, 1, 544, 16), 2);
    EXPECT_EQ(sAt<std::uint16_t>(levels, 1, 544, 26), 7);
    EXPECT_EQ(sAt<std::int32_t>(levels, 1, 544, 36), 1200);
    EXPECT_EQ(sAt<std::uint8_t>(levels, 1, 544, 45), 6);
    EXPECT_EQ(sAt<std::uint8_t>(levels, 1, 544, 50), 3);
    EXPECT_EQ(sAt<std::uint8_t>(levels, 1, 544, 51), 0) << "derived counts are not in the file";
    EXPECT_EQ(sAt<std::int16_t>(levels, 1, 544, 54), 1);
    // Index 0 is a real monster here, so an absent one has to be stored as -1: the empty mon3 cell
    // below gives it, and so does the unknown name in nmon1, without refusing the table.
    EXPECT_EQ(sAt<std::int16_t>(levels, 1, 544, 56), 0);
    EXPECT_EQ(sAt<std::int16_t>(levels, 1, 544, 58), -1);
    EXPECT_EQ(sAt<std::int16_t>(levels, 1, 544, 104), -1) << "an unknown monster";
    // The three monster lists hold 25 two-byte ids each and follow one another: mon starts at 54,
    // nmon at 54 + 50 = 104, umon at 104 + 50 = 154. The next list starts at 204, which puts cmon4
    // at 204 + 3 * 2 = 210.
    EXPECT_EQ(sAt<std::int16_t>(levels, 1, 544, 154), 1);
    EXPECT_EQ(sAt<std::int16_t>(levels, 1, 544, 210), 1);
    EXPECT_EQ(sAt<std::uint16_t>(levels, 1, 544, 226), 9);
    EXPECT_EQ(sAt<std::uint8_t>(levels, 1, 544, 228), 0);
    // The value 255 has to be read as an unsigned byte, and it stays distinct from the plain 0
    // that row 1 holds in the same column.
    EXPECT_EQ(sAt<std::uint8_t>(levels, 0, 544, 228), 255);
    EXPECT_EQ(sAt<std::uint8_t>(levels, 1, 544, 244), 77);
    EXPECT_EQ(std::string(levels.data() + 4 + 544 + 245), "TownKey");
    EXPECT_EQ(std::string(levels.data() + 4 + 544 + 325), "town");
    EXPECT_EQ(sAt<std::uint8_t>(levels, 1, 544, 540), 3);

    const std::string defs = getFile("leveldefs.bin");
    ASSERT_EQ(defs.size(), 4u + 4 * LEVEL_DEFS_RECORD_SIZE);
    // SizeY(H) is the third of the per-difficulty values, so it has its own four bytes here, while
    // the same text column leaves the levels record alone.
    EXPECT_EQ(sAt<std::int32_t>(defs, 1, 156, 32), 80);
    EXPECT_EQ(sAt<std::int32_t>(defs, 1, 156, 48), 2);
    EXPECT_EQ(sAt<std::int32_t>(defs, 1, 156, 100), -1);
    EXPECT_EQ(sAt<std::int32_t>(defs, 1, 156, 104), 5);
    EXPECT_EQ(sAt<std::uint8_t>(defs, 1, 156, 139), 200);
    EXPECT_EQ(sAt<std::int32_t>(defs, 1, 156, 140), 1);
    EXPECT_EQ(sAt<std::int32_t>(defs, 1, 156, 152), 1);

    // Play reads the compiled files, with the derived data made again.
    DataTblsSetTextMode(1);
    // With the text gone, a load that succeeds can only have used the .bin files.
    removeFile("levels.txt");
    ASSERT_EQ(DataTblsLoadLevels(nullptr), 1);
    ASSERT_EQ(DataTblsLoadLevelDefs(nullptr), 1);
    ASSERT_EQ(DataTblsGetLevelsCount(), 4);
    const LevelsRecord* town = DataTblsGetLevelRecord(1);
    ASSERT_NE(town, nullptr);
    // The counts are worked out after reading: mon1 and mon2 resolve and the empty mon3 does not,
    // which gives 2. The unresolved name in nmon1 counts as nothing, so that list has 0 entries.
    EXPECT_EQ(town->nNumNormMon, 2);
    EXPECT_EQ(town->nNumNMon, 0);
    EXPECT_EQ(town->nNumUMon, 1);
    EXPECT_EQ(town->wszLevelName[0], 0) << "no string table holds the key";
    EXPECT_EQ(DataTblsGetLevelRecord(0), nullptr) << "row 0 is no level";
    EXPECT_EQ(DataTblsGetLevelRecord(4), nullptr);
    ASSERT_NE(DataTblsGetLevelDefRecord(0), nullptr) << "but it has a leveldefs row";
    EXPECT_EQ(DataTblsGetLevelDefRecord(2)->nDrlgType, 3);
    EXPECT_EQ(DataTblsGetLevelDefRecord(4), nullptr);
    EXPECT_EQ(DataTblsGetLevelDefRecord(-1), nullptr);

    EXPECT_EQ(DataTblsGetLevelRain(1), 1);
    EXPECT_EQ(DataTblsGetLevelMud(2), 1);
    EXPECT_EQ(DataTblsGetLevelNoPer(2), 1);
    // The yes/no lookups answer 0 for a level that does not exist, where the record lookup gives
    // null, so callers need no check of their own.
    EXPECT_EQ(DataTblsGetLevelRain(0), 0);
    EXPECT_EQ(DataTblsGetLevelMud(9), 0);
    // Difficulty picks the column and the expansion flag picks the plain or the Ex set: level 1
    // gives 2 and 4 from MonLvl1 and MonLvl3, and 5 and 7 from the Ex pair. A difficulty of 3,
    // level 0 and a level past the end fall back to 1, never to 0.
    const struct
    {
        std::int32_t level;
        std::uint8_t difficulty;
        int expansion;
        std::int32_t expected;
    } monsterLevels[] = {{1, 0, 0, 2}, {1, 2, 0, 4}, {1, 0, 1, 5}, {1, 2, 1, 7},
                         {1, 3, 0, 1}, {1, 3, 1, 1}, {0, 0, 0, 1}, {4, 0, 0, 1}};
    // The difficulty is a byte-sized integer, which a stream would print as a character, hence the
    // cast to int in the failure text.
    for (const auto& c : monsterLevels)
        EXPECT_EQ(DataTblsGetLevelMonsterLevel(c.level, c.difficulty, c.expansion), c.expected)
            << c.level << "/" << int(c.difficulty) << "/" << c.expansion;

    // Levels 1 and 3 have Portal set. The list holds their level numbers in table order, and the
    // count comes back through the pointer.
    std::int32_t portals = 0;
    const std::int32_t* list = DataTblsGetPortalLevels(&portals);
    ASSERT_EQ(portals, 2);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 3);
    ExcelFreeIndex(monStats);
}

// With all 25 umon slots filled there is no empty slot to end the count, so it has to stop at the
// end of the list by itself. The neighbouring mon list must still count 0.
TEST_F(LevelTables, AFullMonsterListCountsTwentyFive)
{
    ExcelIndex* monStats = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelCodeIndexAdd(monStats, "bat");
    const LevelsLinks links{monStats};
    DataTblsSetLevelsLinks(&links);
    std::string header = "Id\tLevelName\tLevelWarp";
    std::string row = "1\t\t";
    for (int i = 1; i <= LEVELS_MONSTERS; ++i)
    {
        header += "\tumon" + std::to_string(i);
        row += "\tbat";
    }
    // Row 0 cannot be looked up as a level, so an empty row has to come first for the filled one
    // to become level 1. It carries as many tabs as the header to keep the columns lined up.
    std::string placeholder = "0\t\t";
    for (int i = 1; i <= LEVELS_MONSTERS; ++i)
        placeholder += "\t";
    putText("levels", header + "\n" + placeholder + "\n" + row + "\n");
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadLevels(nullptr), 1);
    EXPECT_EQ(DataTblsGetLevelRecord(1)->nNumUMon, LEVELS_MONSTERS);
    EXPECT_EQ(DataTblsGetLevelRecord(1)->nNumNormMon, 0);
    ExcelFreeIndex(monStats);
}

TEST_F(LevelTables, RefusedLevelTables)
{
    // Writes exactly LEVELS_MAX_ROWS rows, and that number is already refused, so the largest
    // table that loads has one row fewer. The ids wrap at 256 because Id is stored in one byte.
    std::string text = "Id\n";
    for (int i = 0; i < LEVELS_MAX_ROWS; ++i)
        text += std::to_string(i % 256) + "\n";
    putText("levels", text);
    DataTblsSetTextMode(0);
    EXPECT_EQ(DataTblsLoadLevels(nullptr), 0) << "1024 rows";
    EXPECT_EQ(DataTblsGetLevelsCount(), 0);
    EXPECT_NE(std::string(DataTblsGetLastError()).find("levels"), std::string::npos);

    // A level's units are attached to the quest its Quest column names: ids 0-40 only.
    for (const auto& [quest, loads] : {std::pair{"40", true}, {"41", false}, {"255", false}})
    {
        putText("levels", std::string("Id\tQuest\n0\t0\n1\t1\n2\t") + quest + "\n");
        EXPECT_EQ(DataTblsLoadLevels(nullptr), loads ? 1 : 0) << quest;
        if (!loads)
        {
            EXPECT_NE(std::string(DataTblsGetLastError()).find("row 2 has a Quest outside the quest ids 0-40"),
                      std::string::npos)
                << DataTblsGetLastError();
            EXPECT_EQ(DataTblsGetLevelsCount(), 0);
        }
    }

    putText("levels", "Id\n0\n1\n2\n");
    ASSERT_EQ(DataTblsLoadLevels(nullptr), 1);
    ASSERT_EQ(DataTblsLoadLevelDefs(nullptr), 1);
    // A leveldefs file shorter than the levels table would be read past.
    DataTblsSetTextMode(1);
    // Claims 2 rows and holds 2, so the file agrees with itself; it is refused only because levels
    // has 3 rows in memory. The explicit length 4 keeps the zero bytes of the count, which a plain
    // C string would cut off.
    putFile("leveldefs.bin", std::string("\x02\0\0\0", 4) + std::string(2 * LEVEL_DEFS_RECORD_SIZE, '\0'));
    EXPECT_EQ(DataTblsLoadLevelDefs(nullptr), 0);
    EXPECT_EQ(DataTblsGetLevelDefRecord(0), nullptr);
    // Starts at -1 to show that the call writes a count of 0 even when it has no list to return.
    std::int32_t portals = -1;
    EXPECT_EQ(DataTblsGetPortalLevels(&portals), nullptr);
    EXPECT_EQ(portals, 0);

    // Sizes, offsets and maze rooms the generators cannot lay out, each at its first value
    // refused; the bound itself loads.
    DataTblsSetTextMode(0);
    // Sizes may run from 0 to 256 and offsets from -16384 to 16384, both ends included, so 257, -1
    // and 16385 are the first values refused. The N and H columns are checked as well as the plain
    // ones.
    const struct
    {
        const char* table;
        std::string text;
        bool loads;
        const char* reason;
    } rows[] = {
        {"levels", "Id\tSizeX\tSizeY(H)\n0\t0\t0\n1\t256\t256\n2\t0\t0\n", true, ""},
        {"levels", "Id\tSizeX\n0\t0\n1\t257\n2\t0\n", false, "row 1 has a size outside 0-256 tiles"},
        {"levels", "Id\tSizeY(N)\n0\t0\n1\t0\n2\t-1\n", false, "row 2 has a size outside 0-256 tiles"},
        {"levels", "Id\tOffsetX\tOffsetY\n0\t-16384\t16384\n1\t0\t0\n2\t0\t0\n", true, ""},
        {"levels", "Id\tOffsetY\n0\t16385\n1\t0\n2\t0\n", false, "row 0 has an offset outside"},
        {"lvlmaze", "Level\tRooms\tRooms(H)\tSizeX\tSizeY\n8\t256\t0\t256\t1\n", true, ""},
        {"lvlmaze", "Level\tRooms\tRooms(H)\tSizeX\tSizeY\n8\t1\t257\t8\t8\n", false,
         "row 0 has a room count outside 0-256"},
        {"lvlmaze", "Level\tRooms\tSizeX\tSizeY\n8\t1\t8\t8\n9\t1\t8\t300\n", false,
         "row 1 has a room size outside 0-256 tiles"},
    };
    for (const auto& r : rows)
    {
        putText(r.table, r.text);
        const bool maze = std::string(r.table) == "lvlmaze";
        if (!maze)
        {
            // The level rows come from the same text as leveldefs, and the levels load accepts
            // even the bad sizes and offsets. The refusal under test belongs to the leveldefs load
            // that follows.
            ASSERT_EQ(DataTblsLoadLevels(nullptr), 1) << r.text;
        }
        EXPECT_EQ(maze ? DataTblsLoadLvlMaze(nullptr) : DataTblsLoadLevelDefs(nullptr), r.loads ? 1 : 0) << r.text;
        if (!r.loads)
        {
            EXPECT_NE(std::string(DataTblsGetLastError()).find(r.reason), std::string::npos)
                << DataTblsGetLastError();
        }
    }
}

// Slashes are turned first and foremost, even in a one-character name, but the prefix is added
// only from two characters up: "/" becomes a lone backslash, "0" stays as it is, and "ab" gets the
// full path. A name that would not fit with its prefix returns false and is left without it.
TEST_F(LevelTables, TilePathFixUp)
{
    const std::string name41(41, 'a');
    const struct
    {
        std::string name;
        bool fits;
        std::string expected;
    } cases[] = {
        {"Act1/Town/Floor.dt1", true, sTilePath("Act1\\Town\\Floor.dt1")},
        {"ab", true, sTilePath("ab")},
        {"0", true, "0"},
        {"/", true, "\\"},
        {"", true, ""},
        {name41, true, sTilePath(name41)},
        {name41 + "b", false, name41 + "b"},
    };
    for (const auto& c : cases)
    {
        // The buffer starts zeroed, so copying the characters without a terminator still leaves a
        // proper string; the longest name here has 42 characters.
        char field[LVL_FILE_SIZE] = {};
        std::memcpy(field, c.name.data(), c.name.size());
        EXPECT_EQ(DataTblsFixTilePath(field, sizeof field), c.fits) << c.name;
        EXPECT_EQ(std::string(field), c.expected) << c.name;
    }
}

TEST_F(LevelTables, LvlTypesFixTheirFilesAndAnswerByType)
{
    // The expected name of row 2 holds only without the expansion, so the test stops here rather
    // than fail further down with a confusing path.
    ASSERT_FALSE(IsExpansionInstalled()) << "expansion rows keep their names only without it";
    EXPECT_EQ(DataTblsGetLvlTypesRecord(0), nullptr) << "before the load";
    putText("lvltypes", "Name\tFile 1\tFile 2\tFile 32\tAct\tExpansion\n"
                        "None\t\t\t\t0\t0\n"
                        "1 Town\tAct1/Town/Floor.dt1\t0\tAct1/Town/Last.dt1\t1\t0\n"
                        "5 Town\tExp/Town/Floor.dt1\t\t\t5\t1\n");
    ASSERT_EQ(compileAndReload([] { return DataTblsLoadLvlTypes(nullptr); }), 1);
    const std::string bin = getFile("lvltypes.bin");
    ASSERT_EQ(bin.size(), 4u + 3 * LVL_TYPES_RECORD_SIZE);
    // Column "File 32" is entry 31 of the row, at 31 * 60 = 1860 bytes into the record. The name
    // is still in the form the text had, so the prefix is added in memory after the .bin file is
    // read.
    EXPECT_EQ(std::string(bin.data() + 4 + 1928 + 31 * 60), "Act1/Town/Last.dt1") << "the file keeps the text";
    EXPECT_EQ(sAt<std::uint8_t>(bin, 2, 1928, 1920), 5);
    EXPECT_EQ(sAt<std::int32_t>(bin, 2, 1928, 1924), 1);

    ASSERT_EQ(DataTblsGetLvlTypesCount(), 3);
    // Filled with "x" so that a call that leaves the buffer untouched cannot pass for one that
    // wrote a name.
    char file[LVL_FILE_SIZE] = "x";
    DataTblsGetLvlTypeFile(1, 0, file, sizeof file);
    EXPECT_EQ(std::string(file), sTilePath("Act1\\Town\\Floor.dt1"));
    DataTblsGetLvlTypeFile(1, 1, file, sizeof file);
    EXPECT_EQ(std::string(file), "0");
    DataTblsGetLvlTypeFile(1, 31, file, sizeof file);
    EXPECT_EQ(std::string(file), sTilePath("Act1\\Town\\Last.dt1"));
    DataTblsGetLvlTypeFile(2, 0, file, sizeof file);
    EXPECT_EQ(std::string(file), "Exp/Town/Floor.dt1");
    // A file number outside 0-31 and a type outside the table both write an empty string instead
    // of leaving the old contents. The "x" is put back before each call to prove the write.
    for (const auto& [type, n] : {std::pair{1, 32}, {1, -1}, {3, 0}, {-1, 0}})
    {
        std::strcpy(file, "x");
        DataTblsGetLvlTypeFile(type, n, file, sizeof file);
        EXPECT_EQ(file[0], 0) << type << "/" << n;
    }
    EXPECT_TRUE(DataTblsIsLvlTypeOfAct(1, 1));
    EXPECT_FALSE(DataTblsIsLvlTypeOfAct(1, 5));
    EXPECT_TRUE(DataTblsIsLvlTypeOfAct(2, 5));
    // A type that does not exist belongs to no act, not even to act 0, which the first row does
    // have.
    EXPECT_FALSE(DataTblsIsLvlTypeOfAct(3, 0));
    EXPECT_EQ(DataTblsGetLvlTypesRecord(3), nullptr);

    // A name that outgrows its field once prefixed refuses the table.
    DataTblsSetTextMode(0);
    // The name needs 18 + 42 + 1 = 61 bytes in a field of 60. The whole table is refused instead
    // of cutting the path, and the rows loaded before go with it.
    putText("lvltypes", "File 1\tAct\n" + std::string(42, 'n') + "\t1\n");
    EXPECT_EQ(DataTblsLoadLvlTypes(nullptr), 0);
    EXPECT_EQ(DataTblsGetLvlTypesCount(), 0);
    EXPECT_EQ(DataTblsGetLvlTypesRecord(0), nullptr);
}

TEST_F(LevelTables, LvlPrestFindsRowsAndFixesFiles)
{
    putText("lvlprest", "Def\tLevelId\tPopulate\tExpansion\tSizeX\tFiles\tFile1\tFile6\tDt1Mask\n"
                        "0\t0\t0\t0\t0\t0\t\t\t0\n"
                        "1\t1\t1\t0\t64\t2\tAct1/Town/North.ds1\tAct1/Town/South.ds1\t-1\n"
                        "2\t5\t0\t0\t8\t1\t0\t\t4\n"
                        "3\t5\t0\t1\t8\t1\tExp/Keep.ds1\t\t4\n");
    ASSERT_EQ(compileAndReload([] { return DataTblsLoadLvlPrest(nullptr); }), 1);
    const std::string bin = getFile("lvlprest.bin");
    ASSERT_EQ(bin.size(), 4u + 4 * LVL_PREST_RECORD_SIZE);
    EXPECT_EQ(sAt<std::int32_t>(bin, 1, 432, 40), 64);
    EXPECT_EQ(sAt<std::int32_t>(bin, 1, 432, 64), 2);
    // File6 is entry 5: the names start at 68, so it lies at 68 + 5 * 60 = 368 within the record.
    // Six names end at 68 + 360 = 428, where Dt1Mask follows.
    EXPECT_EQ(std::string(bin.data() + 4 + 432 + 68 + 5 * 60), "Act1/Town/South.ds1");
    // A mask of -1 in the text sets all 32 bits.
    EXPECT_EQ(sAt<std::uint32_t>(bin, 1, 432, 428), 0xFFFFFFFFu);

    ASSERT_EQ(DataTblsGetLvlPrestCount(), 4);
    const LvlPrestRecord* town = DataTblsGetLvlPrestRecord(1);
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(std::string(town->szFile[0]), sTilePath("Act1\\Town\\North.ds1"));
    EXPECT_EQ(std::string(town->szFile[5]), sTilePath("Act1\\Town\\South.ds1"));
    EXPECT_EQ(std::string(DataTblsGetLvlPrestRecord(2)->szFile[0]), "0");
    EXPECT_EQ(std::string(DataTblsGetLvlPrestRecord(3)->szFile[0]), "Exp/Keep.ds1");
    EXPECT_EQ(DataTblsGetLvlPrestRecord(4), nullptr);
    EXPECT_EQ(DataTblsGetLvlPrestRecord(-1), nullptr);
    // The number is matched against LevelId, not Def, whatever the function is called: row 2 has
    // Def 2 and LevelId 5. Row 3 has LevelId 5 as well, and the earlier row wins.
    EXPECT_EQ(DataTblsFindLvlPrestByDef(5), DataTblsGetLvlPrestRecord(2)) << "the first row of the level";
    EXPECT_EQ(DataTblsFindLvlPrestByDef(1), town);
    EXPECT_EQ(DataTblsFindLvlPrestByDef(9), nullptr);

    DataTblsSetTextMode(0);
    // The overlong name sits in File3 with nothing in File1, so the length check has to go through
    // the later names too and not stop at an empty one.
    putText("lvlprest", "Def\tFile3\n0\t" + std::string(42, 'p') + "\n");
    EXPECT_EQ(DataTblsLoadLvlPrest(nullptr), 0);
    EXPECT_EQ(DataTblsGetLvlPrestRecord(0), nullptr);
}

TEST_F(LevelTables, LvlWarpMatchesDirectionsAndLvlMazeLevels)
{
    EXPECT_EQ(DataTblsGetLvlWarpRecord(1, 'l'), nullptr) << "no table";
    putText("lvlwarp", "Id\tSelectX\tExitWalkY\tTiles\tLitVersion\tDirection\n"
                       "3\t1\t0\t4\t0\tr\n"
                       "3\t2\t0\t4\t0\tl\n"
                       "4\t3\t-5\t0\t1\tb\n"
                       "3\t4\t0\t0\t0\tb\n");
    ASSERT_EQ(compileAndReload([] { return DataTblsLoadLvlWarp(nullptr); }), 1);
    const std::string bin = getFile("lvlwarp.bin");
    ASSERT_EQ(bin.size(), 4u + 4 * LVL_WARP_RECORD_SIZE);
    EXPECT_EQ(sAt<std::int32_t>(bin, 2, 48, 24), -5);
    EXPECT_EQ(sAt<std::int32_t>(bin, 2, 48, 36), 1);
    // The direction is stored as one character followed by a zero byte.
    EXPECT_EQ(bin[4 + 48 + 44], 'l');
    EXPECT_EQ(bin[4 + 48 + 45], 0);

    // The first row with the id wins if its direction is the one asked for, if the row has 'b', or
    // if 'b' is asked for. So (3, 'b') gives SelectX 1 from the 'r' row on top, while (3, 'x')
    // passes the 'r' and 'l' rows and ends at the 'b' row with 4.
    const struct
    {
        std::int32_t id;
        char direction;
        std::int32_t selectX; // 0 for no row
    } cases[] = {{3, 'r', 1}, {3, 'l', 2}, {3, 'b', 1}, {3, 'x', 4}, {4, 'l', 3}, {4, 'b', 3}, {5, 'b', 0}};
    for (const auto& c : cases)
    {
        const LvlWarpRecord* row = DataTblsGetLvlWarpRecord(c.id, c.direction);
        EXPECT_EQ(row ? row->nSelectX : 0, c.selectX) << c.id << c.direction;
    }

    // Level 8 appears twice, and its second row is all ones: the lookup must give the first, with
    // 12 rooms.
    putText("lvlmaze", "Level\tRooms\tRooms(N)\tRooms(H)\tSizeX\tSizeY\tMerge\n"
                       "8\t12\t16\t20\t100\t90\t1000\n"
                       "9\t14\t18\t22\t110\t95\t1000\n"
                       "8\t1\t1\t1\t1\t1\t1\n");
    ASSERT_EQ(compileAndReload([] { return DataTblsLoadLvlMaze(nullptr); }), 1);
    const std::string maze = getFile("lvlmaze.bin");
    ASSERT_EQ(maze.size(), 4u + 3 * LVL_MAZE_RECORD_SIZE);
    // The level takes the first four bytes and the three room counts follow at 4, 8 and 12, so
    // offset 12 is Rooms(H).
    EXPECT_EQ(sAt<std::int32_t>(maze, 1, 28, 12), 22);
    EXPECT_EQ(sAt<std::int32_t>(maze, 1, 28, 24), 1000);
    ASSERT_NE(DataTblsGetLvlMazeRecord(8), nullptr);
    EXPECT_EQ(DataTblsGetLvlMazeRecord(8)->nRooms[0], 12);
    EXPECT_EQ(DataTblsGetLvlMazeRecord(9)->nSizeY, 95);
    EXPECT_EQ(DataTblsGetLvlMazeRecord(10), nullptr);
}

// Level generation's side of lvlsub, recorded.
struct PresetLog
{
    std::vector<std::string> loaded;
    std::vector<std::string> released;
    // Counted apart from the releases because it runs for each row, including rows that never had
    // a preset.
    int substFreed = 0;
    std::string emptyPath; // loads without content
    // Gives the slots distinct non-null addresses to hold. They are only compared and subtracted,
    // never used as presets.
    int presets[8] = {};
};
// The hooks are plain functions without a context argument, so their log has to be global. Its
// contents survive from one step to the next until it is assigned afresh.
PresetLog sPresets;

// Fills the slot even when it reports a preset without content by returning 0. The loader
// therefore still holds something to release after that failure.
int sAllocMap(void** slot, int reserved, const char* path)
{
    EXPECT_EQ(reserved, 0);
    sPresets.loaded.emplace_back(path);
    *slot = &sPresets.presets[sPresets.loaded.size() % 8];
    return sPresets.emptyPath != path;
}

void sReleaseFile(void** slot)
{
    // Records which address came back, as its index in the presets array, before the slot is
    // cleared. The clearing is what the runtime check in sTileSubstFree relies on.
    sPresets.released.emplace_back(std::to_string(static_cast<int*>(*slot) - sPresets.presets));
    *slot = nullptr;
}

void sTileSubstFree(LvlSubRecord* row, LvlSubRuntime* runtime)
{
    EXPECT_NE(row, nullptr);
    EXPECT_EQ(runtime->preset, nullptr) << "presets are released first";
    ++sPresets.substFreed;
}

const LevelPresetHooks sHooks{sAllocMap, sReleaseFile, sTileSubstFree};

// Types run 0, 1, 1, 3, 3, so type 2 is a gap and types 1 and 3 have two rows each. Row 2 has "0"
// for a file and row 3 is an expansion row, the two cases whose names get no prefix.
const char* const kLvlSubText = "Type\tFile\tCheckAll\tDt1Mask\tGridSize\tProb0\tTrials4\tMax4\tExpansion\n"
                                "0\tsub/Ground.ds1\t1\t8\t2\t50\t0\t0\t0\n"
                                "1\tsub/River.ds1\t0\t0\t1\t0\t3\t6\t0\n"
                                "1\t0\t0\t0\t1\t0\t0\t0\t0\n"
                                "3\tsub/Snow.ds1\t0\t0\t1\t0\t0\t0\t1\n"
                                "3\tsub/Wall.ds1\t0\t0\t1\t0\t0\t0\t0\n";

TEST_F(LevelTables, LvlSubFirstRowsAndLookups)
{
    EXPECT_EQ(DataTblsGetLvlSubRecord(0), nullptr) << "before the load";
    putText("lvlsub", kLvlSubText);
    ASSERT_EQ(compileAndReload([] { return DataTblsLoadLvlSub(nullptr, 0); }), 1);
    const std::string bin = getFile("lvlsub.bin");
    ASSERT_EQ(bin.size(), 4u + 5 * LVL_SUB_RECORD_SIZE);
    EXPECT_EQ(std::string(bin.data() + 4 + 4), "sub/Ground.ds1");
    EXPECT_EQ(sAt<std::int32_t>(bin, 0, 348, 64), 1);
    EXPECT_EQ(sAt<std::int32_t>(bin, 0, 348, 72), 8);
    EXPECT_EQ(sAt<std::int32_t>(bin, 0, 348, 76), 2);
    EXPECT_EQ(sAt<std::int32_t>(bin, 0, 348, 284), 50);
    EXPECT_EQ(sAt<std::int32_t>(bin, 1, 348, 320), 3);
    EXPECT_EQ(sAt<std::int32_t>(bin, 1, 348, 340), 6);
    EXPECT_EQ(sAt<std::int32_t>(bin, 3, 348, 344), 1);
    // GridSize ends at byte 80 of the record and Prob0 starts at 284; the 204 bytes in between
    // must be written as zeros.
    EXPECT_EQ(bin.substr(4 + 80, 204), std::string(204, '\0'));

    ASSERT_EQ(DataTblsGetLvlSubCount(), 5);
    const LvlSubRecord* rows = DataTblsGetLvlSubRecord(0);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(std::string(rows[0].szFile), sTilePath("sub\\Ground.ds1"));
    // The argument is a type, not a row: type 3 gives row 3, its first. For the missing type 2 the
    // answer is row 0, so a non-null result does not prove that the type has rows.
    EXPECT_EQ(DataTblsGetLvlSubRecord(1), &rows[1]);
    EXPECT_EQ(DataTblsGetLvlSubRecord(2), &rows[0]) << "a type without rows keeps entry 0";
    EXPECT_EQ(DataTblsGetLvlSubRecord(3), &rows[3]);
    EXPECT_EQ(std::string(rows[3].szFile), "sub/Snow.ds1") << "an expansion row without the expansion";
    EXPECT_EQ(std::string(rows[2].szFile), "0");
    EXPECT_EQ(DataTblsGetLvlSubRecord(4), nullptr) << "above the largest type";
    EXPECT_EQ(DataTblsGetLvlSubRecord(-1), nullptr);
    // Unlike the record lookup, this one goes by row: 4 is the last of five rows, though no type 4
    // exists.
    EXPECT_NE(DataTblsGetLvlSubRuntime(4), nullptr);
    EXPECT_EQ(DataTblsGetLvlSubRuntime(5), nullptr);

    // Only type 0: no first-row array, every row still reachable through type 0.
    DataTblsSetTextMode(0);
    putText("lvlsub", "Type\tFile\n0\ta.ds1\n0\tb.ds1\n");
    ASSERT_EQ(DataTblsLoadLvlSub(nullptr, 0), 1);
    EXPECT_EQ(std::string(DataTblsGetLvlSubRecord(0)[1].szFile), sTilePath("b.ds1"));
    EXPECT_EQ(DataTblsGetLvlSubRecord(1), nullptr);

    // A lookup returns only the first row of a type and the rest are reached by stepping on from
    // it, so rows of one type must stand together.
    const char* const refused[] = {
        "Type\tFile\n1\ta.ds1\n2\tb.ds1\n1\tc.ds1\n", // a type's rows apart
        "Type\tFile\n0\ta.ds1\n-2\tb.ds1\n",          // a negative type
        "Type\tFile\n70000\ta.ds1\n",                 // a type the first-row array cannot hold
    };
    for (const char* text : refused)
    {
        putText("lvlsub", text);
        EXPECT_EQ(DataTblsLoadLvlSub(nullptr, 0), 0) << text;
        EXPECT_EQ(DataTblsGetLvlSubCount(), 0);
    }
    putText("lvlsub", "Type\tFile\n0\t" + std::string(42, 's') + "\n");
    EXPECT_EQ(DataTblsLoadLvlSub(nullptr, 0), 0);
}

TEST_F(LevelTables, HostedLvlSubLoadsPresetsThroughLevelGeneration)
{
    // The log is global, so it is emptied before its contents are compared.
    sPresets = {};
    putText("lvlsub", kLvlSubText);
    DataTblsSetTextMode(0);
    // The second argument 1 asks for presets to be loaded. Without hooks the table is refused as a
    // whole rather than kept without its presets.
    EXPECT_EQ(DataTblsLoadLvlSub(nullptr, 1), 0) << "no preset loader installed";
    EXPECT_EQ(DataTblsGetLvlSubCount(), 0);

    DataTblsSetLevelPresetHooks(&sHooks);
    ASSERT_EQ(DataTblsLoadLvlSub(nullptr, 1), 1);
    // Three of the five rows load a preset: the "0" file and the expansion row are passed over,
    // since their names were not prefixed.
    const std::vector<std::string> expected = {sTilePath("sub\\Ground.ds1"), sTilePath("sub\\River.ds1"),
                                               sTilePath("sub\\Wall.ds1")};
    EXPECT_EQ(sPresets.loaded, expected) << "the prefixed names only";
    EXPECT_NE(DataTblsGetLvlSubRuntime(0)->preset, nullptr);
    EXPECT_EQ(DataTblsGetLvlSubRuntime(2)->preset, nullptr);
    DataTblsFreeLvlSub();
    EXPECT_EQ(sPresets.released.size(), 3u);
    EXPECT_EQ(sPresets.substFreed, 5) << "every row";
    EXPECT_EQ(DataTblsGetLvlSubCount(), 0);

    // A preset without content refuses the table and releases what was loaded, itself too.
    sPresets = {};
    // River is the second preset. Loading stops there, so Wall is never asked for, and both Ground
    // and River have to be released.
    sPresets.emptyPath = sTilePath("sub\\River.ds1");
    DataTblsSetTextMode(1);
    EXPECT_EQ(DataTblsLoadLvlSub(nullptr, 1), 0);
    EXPECT_EQ(sPresets.loaded.size(), 2u);
    EXPECT_EQ(sPresets.released.size(), 2u);
    EXPECT_EQ(DataTblsGetLvlSubCount(), 0);
    EXPECT_EQ(DataTblsGetLvlSubRecord(0), nullptr);
    EXPECT_NE(std::string(DataTblsGetLastError()).find("River"), std::string::npos);

    // Not hosted: nothing is loaded, even with the hooks there.
    sPresets = {};
    ASSERT_EQ(DataTblsLoadLvlSub(nullptr, 0), 1);
    EXPECT_TRUE(sPresets.loaded.empty());
}

TEST_F(LevelTables, AutomapCellsRangesAndSeededDraws)
{
    // A style or sequence of 255 in a row fits any request. The order of the rows counts: the
    // narrow wall row of "1 Town" stands before the open one, and the first row that fits is used.
    putText("automap", "LevelName\tTileName\tStyle\tStartSequence\tEndSequence\tCel1\tCel2\tCel3\tCel4\n"
                       "0 Unused\twl\t255\t255\t255\t9\t-1\t-1\t-1\n"
                       "1 Town\tfl\t255\t255\t255\t10\t-1\t-1\t-1\n"
                       "1 Town\twl\t3\t2\t4\t20\t21\t22\t-1\n"
                       "1 Town\twl\t255\t255\t255\t30\t31\t-1\t-1\n"
                       "1 Cave\t0x\t255\t255\t255\t40\t-1\t41\t42\n"
                       "5 Lava\tfi\t1\t0\t0\t50\t51\t52\t53\n");
    ASSERT_EQ(compileAndReload([] { return DataTblsLoadAutomap(nullptr); }), 1);
    const std::string bin = getFile("automap.bin");
    ASSERT_EQ(bin.size(), 4u + 6 * AUTOMAP_RECORD_SIZE);
    EXPECT_EQ(std::string(bin.data() + 4 + 44 * 2 + 16), "wl");
    EXPECT_EQ(sAt<std::uint8_t>(bin, 2, 44, 24), 3);
    EXPECT_EQ(sAt<std::uint8_t>(bin, 2, 44, 26), 4);
    EXPECT_EQ(sAt<std::int32_t>(bin, 2, 44, 36), 22);
    ASSERT_EQ(DataTblsGetAutomapCellCount(), 6);

    EXPECT_EQ(DataTblsFindAutomapLevelType("None"), 0);
    // Names are matched letter for letter, in spelling as well as case, so this spelling has to
    // stay as it is.
    EXPECT_EQ(DataTblsFindAutomapLevelType("1 Monestary"), 5);
    EXPECT_EQ(DataTblsFindAutomapLevelType("5 Lava"), 35);
    EXPECT_EQ(DataTblsFindAutomapLevelType("1 town"), -1) << "exact";
    EXPECT_EQ(DataTblsFindAutomapTileType("fi"), 19);

    // The draws follow the automap seed: low 0, high 666 after the load.
    Seed oracle{};
    // This second seed starts like the table's own and is stepped alongside it. Each lookup that
    // finds a cell must be paired with one draw here, in the same order; a line added on one side
    // only shifts the expected values after it.
    SeedInitLow(&oracle, 0);
    const auto draw = [&](const std::vector<std::int32_t>& cels)
    { return cels[static_cast<std::size_t>(SeedRandom(&oracle, static_cast<std::int32_t>(cels.size())))]; };
    EXPECT_EQ(DataTblsGetAutomapCell(1, 0, 7, 99), draw({10}));
    EXPECT_EQ(DataTblsGetAutomapCell(1, 1, 3, 3), draw({20, 21, 22}));
    // Sequence 4 equals the row's end sequence and still fits, so the end is included; 5 falls
    // through to the open row.
    EXPECT_EQ(DataTblsGetAutomapCell(1, 1, 3, 4), draw({20, 21, 22}));
    EXPECT_EQ(DataTblsGetAutomapCell(1, 1, 3, 5), draw({30, 31})) << "past the end sequence";
    EXPECT_EQ(DataTblsGetAutomapCell(1, 1, 2, 3), draw({30, 31})) << "another style";
    // The -1 in Cel2 ends the list, so 41 and 42 after it are never drawn. The row's tile name
    // "0x" is reached as tile type 0, like "fl".
    EXPECT_EQ(DataTblsGetAutomapCell(3, 0, 0, 0), draw({40})) << "one leading cel";
    EXPECT_EQ(DataTblsGetAutomapCell(35, 19, 1, 0), draw({50, 51, 52, 53}));
    std::vector<std::int32_t> seen;
    for (int i = 0; i < 16; ++i)
    {
        seen.push_back(DataTblsGetAutomapCell(35, 19, 1, 0));
        EXPECT_EQ(seen.back(), draw({50, 51, 52, 53}));
    }
    // The count is 16 only if all the draws were equal. The seed is fixed, so the outcome is the
    // same on each run.
    EXPECT_NE(std::count(seen.begin(), seen.end(), seen.front()), 16) << "repeated requests vary";
    // None of these draws.
    EXPECT_EQ(DataTblsGetAutomapCell(0, 1, 255, 255), -1) << "level type 0";
    EXPECT_EQ(DataTblsGetAutomapCell(2, 0, 0, 0), -1) << "a type without cells";
    EXPECT_EQ(DataTblsGetAutomapCell(1, 2, 0, 0), -1);
    EXPECT_EQ(DataTblsGetAutomapCell(35, 19, 2, 0), -1);
    EXPECT_EQ(DataTblsGetAutomapCell(36, 0, 0, 0), -1);
    EXPECT_EQ(DataTblsGetAutomapCell(-1, 0, 0, 0), -1);
    // Had one of the misses above taken a draw, the table's seed would now be ahead of the oracle.
    EXPECT_EQ(DataTblsGetAutomapCell(35, 19, 1, 0), draw({50, 51, 52, 53})) << "misses do not draw";

    const char* const refused[] = {
        "LevelName\tTileName\tCel1\n1 Tower\tfl\t1\n",                              // unknown level type
        "LevelName\tTileName\tCel1\n1 Town\tfloor\t1\n",                            // unknown tile type
        "LevelName\tTileName\tCel1\tCel2\n1 Town\tfl\t-1\t5\n",                     // no leading cel
        "LevelName\tTileName\tCel1\n1 Town\tfl\t1\n1 Cave\tfl\t1\n1 Town\twl\t1\n", // a type apart
    };
    DataTblsSetTextMode(0);
    for (const char* text : refused)
    {
        putText("automap", text);
        EXPECT_EQ(DataTblsLoadAutomap(nullptr), 0) << text;
        EXPECT_EQ(DataTblsGetAutomapCellCount(), 0);
        // The same request had an answer from the table loaded earlier, so -1 shows that a refused
        // load leaves no old cells behind.
        EXPECT_EQ(DataTblsGetAutomapCell(1, 0, 0, 0), -1);
    }
}
} // namespace
