// The effects that name missile and skills rows of their own (not the skill's columns): with data
// that has those rows they make them; with data that lacks them they do nothing of theirs and
// read no missing row (the sanitizer build reads past no table).
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "monster_skill_fx_fixture.h"
#include "support/temp_dir.h"

using namespace monster_fx_test;

namespace
{
constexpr std::int32_t kKeptRows = 100; // every fixed row lies above

class SkillFixedRows : public MonsterFxTest
{
  protected:
    // The missiles table cut to its first rows, as a data set without the fixed ones.
    static void CutMissiles()
    {
        ASSERT_GT(DataTblsGetMissilesCount(), kKeptRows);
        const std::vector<MissilesRecord> kept(DataTblsGetMissilesRows(), DataTblsGetMissilesRows() + kKeptRows);
        ASSERT_TRUE(
            DataTblsSetMissilesRows(kept.data(), static_cast<std::uint32_t>(kept.size() * sizeof kept[0])));
    }
    static std::vector<std::uint32_t> Classes()
    {
        std::vector<std::uint32_t> v;
        for (CUnit* m : gMade)
            v.push_back(m->classId);
        return v;
    }
};

struct Case
{
    const char* what;
    std::vector<std::uint32_t> fixed; // the function's own rows it makes with the whole table
    int resultWithout;                // its result when they are missing
    std::vector<std::uint32_t> madeWithout;
};

TEST_F(SkillFixedRows, AMissingFixedMissileRowMakesTheFunctionDoNothingOfIts)
{
    // Each call sets the bare row up again and makes its own units (distinct ids).
    std::uint32_t nextId = 50;
    const auto monsterAt = [&](int x, int y) { return Monster(nextId++, x, y); };
    const std::vector<std::pair<Case, std::function<int()>>> cases =
        {
            {{"start 44: the five risers", {333, 334, 335, 336, 337}, 0, {}},
             [&]
             {
        Bare();
        CUnit* u = monsterAt(20, 20);
        AimAt(u, 26, 20);
        return Start(44, u);
             }},
            {{"start 46: the side shot", {546}, 0, {}},
             [&]
             {
        Bare()->wCltmissilea = 3;
        CUnit* u = monsterAt(20, 24);
        AimAt(u, 26, 24);
        return Start(46, u);
             }},
                                                             {{"do 65: the stone burst", {191}, 0, {}},
                                                              [&]
                                                              {
        Bare()->wCltmissileb = 3;
        CUnit* u = monsterAt(20, 28);
        AimAt(u, 26, 28);
        return Do(65, u);
                                                              }},
        {{"do 30: the glow", {191}, 1, {}},
         [&]
         {
        Bare()->wCltmissilea = 3;
        CUnit* u = monsterAt(20, 32);
        AimAt(u, 26, 32);
        return Do(30, u);
         }},
        {{"do 82: the corpse bursts", {587}, 0, {}},
         [&]
         {
        Bare();
        Row(285)->nParam[4] = 4, Row(285)->nParam[5] = 2;
        CUnit* u = monsterAt(60, 20);
        monsterAt(63, 20)->mode = 12;
        return Do(82, u);
         }},
        {{"do 41: the soft target's missiles", {115}, 1, {3}},
         [&]
         {
        SkillsRecord* r = Bare();
        r->wCltmissilea = r->wCltmissileb = r->wCltmissilec = 3;
        CUnit* u = monsterAt(60, 40);
        CUnit* t = monsterAt(64, 40);
        const MonStatsRecord* stats = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(t->classId));
        auto* looks =
            stats ? const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(stats->wMonStatsEx)) : nullptr;
        if (!looks)
            return -1;
        looks->dwFlags |= 1u << 12; // soft
        AimAt(u, t);
        return Do(41, u);
         }},
        };
    std::vector<int> withAll;
    for (const auto& [c, call] : cases)
    {
        gMade.clear();
        withAll.push_back(call());
        const std::vector<std::uint32_t> made = Classes();
        for (std::uint32_t cls : c.fixed)
            EXPECT_NE(std::find(made.begin(), made.end(), cls), made.end()) << c.what << ": makes " << cls;
    }
    CutMissiles();
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const auto& [c, call] = cases[i];
        gMade.clear();
        EXPECT_EQ(call(), c.resultWithout) << c.what << " (with every row it gave " << withAll[i] << ")";
        EXPECT_EQ(Classes(), c.madeWithout) << c.what;
    }
}

// Do 89's standing monster ends the stand-end missile 468 before it makes its own; without that
// row it does nothing, and the walking trail (the skill's columns) still goes on.
TEST_F(SkillFixedRows, TheTrailOfRow294WithoutMissile468)
{
    SkillsRecord* r = Bare(294);
    r->wCltmissilec = 3, r->wCltmissiled = 5;
    r->nCltcalc[1] = Calc("1");
    CUnit* u = Monster(50, 40, 40);
    const auto step = [&] { return ClientSkillsGetDoFn(89)(u, 0, 1); };
    u->mode = 1;
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(Classes(), std::vector<std::uint32_t>{5}) << "standing, with every row";
    CutMissiles();
    gMade.clear();
    u->x += 2;
    EXPECT_EQ(step(), 1);
    EXPECT_TRUE(gMade.empty()) << "standing, without row 468";
    u->mode = 2;
    u->x += 2;
    EXPECT_EQ(step(), 1);
    ASSERT_EQ(gMade.size(), 1u) << "walking";
    EXPECT_TRUE(gMade[0]->classId == 3u || gMade[0]->classId == 4u);
}
} // namespace

namespace
{
// A copy of the sample's data folder (links to its files) whose skills table ends before the
// first row it keeps, as a data set without the fixed skills rows.
std::string sStageWithoutSkillsFrom(const TempDir& dir, const std::string& sample, std::int32_t keep)
{
    namespace fs = std::filesystem;
    const fs::path from = fs::path(sample) / "data", to = dir.path() / "data";
    for (const auto& e : fs::directory_iterator(from))
        if (e.path().filename() != "global")
            fs::create_directory_symlink(e.path(), to / e.path().filename());
    for (const auto& e : fs::directory_iterator(from / "global"))
        if (e.path().filename() != "excel")
            fs::create_directory_symlink(e.path(), to / "global" / e.path().filename());
    for (const auto& e : fs::directory_iterator(from / "global" / "excel"))
    {
        const std::string name = e.path().filename().string();
        if (name != "skills.txt" && name != "skills.bin")
            fs::create_symlink(e.path(), to / "global" / "excel" / name);
    }
    const fs::path excel = from / "global" / "excel";
    std::ifstream text(excel / "skills.txt", std::ios::binary);
    std::ofstream cutText(to / "global" / "excel" / "skills.txt", std::ios::binary);
    std::string line;
    for (std::int32_t n = 0; n <= keep && std::getline(text, line); ++n) // the header and rows 0 to keep - 1
        cutText << line << "\n";
    // The compiled table: its row count, then the rows.
    std::ifstream bin(excel / "skills.bin", std::ios::binary);
    std::vector<char> rows(static_cast<std::size_t>(keep) * SKILLS_RECORD_SIZE);
    std::uint32_t count = 0;
    bin.read(reinterpret_cast<char*>(&count), sizeof count);
    bin.read(rows.data(), static_cast<std::streamsize>(rows.size()));
    count = static_cast<std::uint32_t>(keep);
    std::ofstream cutBin(to / "global" / "excel" / "skills.bin", std::ios::binary);
    cutBin.write(reinterpret_cast<const char*>(&count), sizeof count);
    cutBin.write(rows.data(), static_cast<std::streamsize>(rows.size()));
    return dir.path().string();
}
} // namespace

// Do 82 reads its radius from skills row 285 and do 89 its trail from row 294: with a skills
// table that ends before them, both do nothing and read no missing row.
TEST_F(SkillFixedRows, AMissingFixedSkillsRowMakesTheFunctionDoNothing)
{
    const std::string sample = SampleDataFolderOfTests();
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "data" / "global" / "excel");
    const std::string staged = sStageWithoutSkillsFrom(dir, sample, 280);
    DataTblsFreeAllTables();
    ProgramFolderScope folder;
    ASSERT_TRUE(folder.moveTo(staged));
    ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
    ASSERT_EQ(DataTblsGetSkillsCount(), 280);
    ASSERT_EQ(DataTblsGetSkillsRecord(285), nullptr);
    Bare();
    CUnit* u = Monster(50, 40, 40);
    Monster(51, 43, 40)->mode = 12;
    gMade.clear();
    EXPECT_EQ(Do(82, u), 0);
    u->mode = 2;
    EXPECT_EQ(ClientSkillsGetDoFn(89)(u, 0, 1), 0);
    EXPECT_TRUE(gMade.empty());
}
