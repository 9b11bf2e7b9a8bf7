// The master load over the sample data set the build makes: compiled from its text
// tables, read back from the compiled files, and read through the packed archive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/archive/archive.h"
#include "host_path.h"
#include "lang/string_table.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "tables/missiles.h"
#include "tables/skills.h"
#include "tables/table_folder.h"

namespace
{
namespace fs = std::filesystem;

fs::path sBuildFolder()
{
    const char* bin = std::getenv("MX_BIN_DIR");
    return bin ? fs::path(bin).parent_path() : fs::path();
}

class MasterLoad : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        ASSERT_TRUE(stageSampleSet()) << "the sample tables are built with the project";
    }
    void TearDown() override
    {
        DataTblsFreeAllTables();
        TableFolder::TearDown();
    }
};

TEST_F(MasterLoad, SampleSetCompilesReloadsAndLoadsFromTheArchive)
{
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadAll(nullptr, 0, 0), 1) << DataTblsGetLastError();
    const std::int32_t compiledSounds = gpDataTables->soundsCount;
    EXPECT_GT(compiledSounds, 0);
    // Staff mods take a class's skills in five tiers of five, by id from its first; the
    // gravecaller (class 2) also has the iron golem at its fixed id, and the elementalist
    // (class 1) its sixteen higher-rank spells after the tiers, the ranger (class 0) six shots
    // and strikes and two self states of item stats, the berserker (class 4) twelve strikes,
    // shouts, corpse skills, lures and moves, the shadowblade (class 6) its six charge strikes,
    // finishers and nova and twenty more strikes, missiles, states and summons, the warden
    // (class 3) twelve strikes, auras and missiles, the shapeshifter (class 5) its twenty-eight
    // shapes, states, strikes, spreads and summons, the gravecaller its nineteen curses, summons,
    // corpse and event skills; then every class but the warden a right-hand aura.
    for (int playerClass = 0; playerClass < 7; ++playerClass)
    {
        const int first = playerClass == 2 ? 1 : 0;
        const int higher = playerClass == 1   ? 16
                           : playerClass == 6 ? 26
                           : playerClass == 0 ? 8
                           : playerClass == 4 ? 12
                           : playerClass == 3 ? 12
                           : playerClass == 5 ? 28
                           : playerClass == 2 ? 19
                                              : 0;
        const int aura = playerClass == 3 ? 0 : 1;
        ASSERT_EQ(DataTblsGetClassSkillCount(playerClass), 25 + first + higher + aura) << playerClass;
        const std::uint16_t* list = DataTblsGetClassSkillList(playerClass);
        if (first)
        {
            EXPECT_EQ(list[0], 90);
        }
        for (int i = 1; i < 25; ++i)
            EXPECT_EQ(list[first + i], list[first] + i) << playerClass;
    }
    DataTblsFreeAllTables();

    // Normal play reads only the compiled files: the text is gone.
    for (const fs::directory_entry& entry : fs::directory_iterator(excel()))
        if (entry.path().extension() == ".txt")
            fs::remove(entry.path());
    PathCacheFlush();
    DataTblsSetTextMode(1);
    ASSERT_EQ(DataTblsLoadAll(nullptr, 0, 0), 1) << DataTblsGetLastError();
    EXPECT_EQ(gpDataTables->soundsCount, compiledSounds);
    EXPECT_EQ(gpDataTables->playerClassRows, nullptr) << "link tables are for compiling only";
    DataTblsFreeAllTables();

    // And the archive the build packed, with no loose files beside it.
    fs::remove_all(excel().parent_path());
    PathCacheFlush();
    HZARCHIVE archive = nullptr;
    const std::string path = (sBuildFolder() / "bin" / "Morvex II Game Data").string();
    ASSERT_TRUE(ZFileOpenArchive(ZoqWinPath(path).c_str(), 100, 0, &archive));
    EXPECT_EQ(DataTblsLoadAll(archive, 0, 0), 1) << DataTblsGetLastError();
    EXPECT_EQ(gpDataTables->soundsCount, compiledSounds);
    DataTblsFreeAllTables();
    ZFileCloseArchive(archive);
}

// Every name of the missile index with its number, and the numbers handed out.
std::vector<std::string> sMissileNames()
{
    const ExcelIndex* index = DataTblsGetMissilesIndex();
    std::vector<std::string> names{std::to_string(index->count)};
    std::int32_t number = -1;
    for (std::int32_t i = 0; const char* key = ExcelCodeIndexNameAt(index, i, &number); ++i)
        names.push_back(std::string(key) + "=" + std::to_string(number));
    return names;
}

TEST_F(MasterLoad, MissileNamesReadFromTheCompiledSetAsFromTheText)
{
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadAll(nullptr, 0, 0), 1) << DataTblsGetLastError();
    const std::vector<std::string> compiled = sMissileNames();
    ASSERT_GT(compiled.size(), 400u);
    DataTblsFreeAllTables();
    const fs::path names = excel() / "missname.bin";
    ASSERT_TRUE(fs::exists(names));

    // A set compiled before the names were kept beside the table: they come from the text.
    const fs::path aside = excel().parent_path() / "missname.aside";
    fs::rename(names, aside);
    PathCacheFlush();
    DataTblsSetTextMode(1);
    ASSERT_EQ(DataTblsLoadAll(nullptr, 0, 0), 1) << DataTblsGetLastError();
    EXPECT_EQ(sMissileNames(), compiled);
    DataTblsFreeAllTables();

    // A names file cut short is not trusted either.
    fs::copy_file(aside, names);
    fs::resize_file(names, fs::file_size(names) - 1);
    PathCacheFlush();
    ASSERT_EQ(DataTblsLoadAll(nullptr, 0, 0), 1) << DataTblsGetLastError();
    EXPECT_EQ(sMissileNames(), compiled);
    DataTblsFreeAllTables();

    // With the names file and no text, the same index.
    fs::remove(names);
    fs::rename(aside, names);
    fs::remove(excel() / "missiles.txt");
    PathCacheFlush();
    ASSERT_EQ(DataTblsLoadAll(nullptr, 0, 0), 1) << DataTblsGetLastError();
    EXPECT_EQ(sMissileNames(), compiled);
    EXPECT_EQ(ExcelCodeIndexFind(DataTblsGetMissilesIndex(), compiled[1].substr(0, compiled[1].find('=')).c_str()),
              0);
}

TEST_F(MasterLoad, AMissingTableStopsTheLoadAndSaysWhich)
{
    fs::remove(excel() / "sounds.txt");
    PathCacheFlush();
    DataTblsSetTextMode(0);
    EXPECT_EQ(DataTblsLoadAll(nullptr, 0, 0), 0);
    EXPECT_EQ(std::string(DataTblsGetLastError()),
              "load stopped at sounds: data table \"sounds\" refused: text table missing");
    // What loaded before the refusal stays for the caller to free.
    EXPECT_NE(gpDataTables->compCodeRows, nullptr);
    DataTblsFreeAllTables();
    EXPECT_EQ(gpDataTables->compCodeRows, nullptr);
}
} // namespace
