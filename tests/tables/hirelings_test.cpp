// The hireling table: name indexes, first rows by id and kind, and the searches.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tables/hirelings.h"
#include "tables/table_folder.h"

namespace
{
// Fixture that loads a small string table before each test, because hireling names are looked up
// as string keys, and frees the hireling rows afterwards.
class Hirelings : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        // The order of the keys matters: a hireling's names form a range of string numbers, so
        // Aldric to Cael also covers Bryn.
        loadStrings({{"x", "x"},
                     {"Aldric", "Aldric"},
                     {"Bryn", "Bryn"},
                     {"Cael", "Cael"},
                     {"Dara", "Dara"},
                     {"Eamon", "Eamon"}});
    }
    void TearDown() override
    {
        DataTblsFreeHirelings();
        TableFolder::TearDown();
    }
    static std::uint16_t index(const char* key) { return stringIndex(key); }
};

TEST_F(Hirelings, RowsByIdLevelAndKind)
{
    // Rows 2 to 5 share id 2 but differ in version, level or difficulty, so each search below has
    // near misses to pass over. The id of 300 is accepted here, unlike in the next test.
    putText("hireling",
            "version\tid\tclass\tact\tdifficulty\tseller\tlevel\tnamefirst\tnamelast\tskill1\tmode6\thiredesc\n"
            "0\t1\t40\t1\t1\t7\t5\tAldric\tBryn\t\t3\t\n"
            "0\t2\t41\t1\t1\t7\t10\tAldric\tCael\t\t0\t\n"
            "100\t2\t42\t1\t1\t7\t15\tCael\tEamon\t\t0\t\n"
            "0\t2\t41\t1\t1\t7\t20\tBryn\tDara\t\t0\t\n"
            "0\t2\t41\t1\t2\t8\t30\tDara\tEamon\t\t0\t\n"
            "0\t300\t41\t2\t1\t8\t1\tAldric\tBryn\t\t0\t\n");
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadHirelings(nullptr), 1);
    DataTblsSetTextMode(1);
    ASSERT_EQ(DataTblsLoadHirelings(nullptr), 1) << "and again from the compiled file";
    ASSERT_EQ(DataTblsGetHirelingCount(), 6);
    const std::string bin = getFile("hireling.bin");
    // The compiled file keeps the name keys as text, and the string numbers checked below are
    // looked up at load.
    EXPECT_EQ(std::string(bin.data() + 4 + 211), "Aldric");
    EXPECT_EQ(std::string(bin.data() + 4 + 243), "Bryn");
    EXPECT_EQ(bin[4 + 197], 3);

    const HirelingRecord* first = DataTblsGetHirelingRecord(0, 1, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->wNameFirst, index("Aldric"));
    EXPECT_EQ(first->wNameLast, index("Bryn"));
    struct Case
    {
        int expansion, id, level, wantLevel;
    };
    // The row with the highest level not above the one asked for wins, so level 25 gives 20. Below
    // the lowest level the first row of the id answers, so 5 gives 10. With expansion 1 only the
    // version 100 row counts, and an id without rows gives null.
    for (const Case& c : {Case{0, 2, 25, 20}, Case{0, 2, 5, 10}, Case{0, 2, 99, 30}, Case{1, 2, 1, 15},
                          Case{1, 2, 99, 15}, Case{0, 3, 1, -1}, Case{0, 256, 1, -1}, Case{1, 1, 9, -1}})
    {
        const HirelingRecord* row = DataTblsGetHirelingRecord(c.expansion, c.id, c.level);
        EXPECT_EQ(row ? row->dwLevel : -1, c.wantLevel) << c.expansion << " " << c.id << " " << c.level;
    }

    // Name ranges include both ends; version 100 rows never answer classic searches.
    const HirelingRecord* named = DataTblsFindHirelingValue(0, index("Cael"), nullptr);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->dwLevel, 10);
    // Passing the last row found continues the search after it.
    named = DataTblsFindHirelingValue(0, index("Cael"), named);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->dwLevel, 20);
    EXPECT_EQ(DataTblsFindHirelingValue(0, index("Cael"), named), nullptr);
    EXPECT_EQ(DataTblsFindHirelingEntry(0, 42, nullptr), nullptr);
    EXPECT_EQ(DataTblsFindHirelingEntry(1, 42, nullptr)->dwLevel, 15);
    // The difficulty is given from 0, so 1 means the column value 2. That picks level 30 and not
    // the other row of seller 8.
    EXPECT_EQ(DataTblsFindHirelingRecordEx(0, 8, 1, nullptr)->dwLevel, 30);

    // Act 1, difficulty 1: after a levelled row only rows of its level follow.
    const HirelingRecord* offer = DataTblsFindHirelingRecord(0, 0, 0, nullptr);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->dwLevel, 5);
    EXPECT_EQ(DataTblsFindHirelingRecord(0, 0, 0, offer), nullptr);
}

TEST_F(Hirelings, WithTheExpansionNamesAndIdsMustHold)
{
    // The presence of this empty file turns the stricter rules on. The path cache is flushed so
    // that the new file is noticed.
    std::ofstream(excel().parent_path().parent_path().parent_path() / "Morvex II Expansion Data") << "";
    PathCacheFlush();
    DataTblsSetTextMode(0);
    const char* header = "version\tid\tlevel\tnamefirst\tnamelast\n";
    // Refused in turn are an unknown name, a range whose ends are equal, a reversed range and an
    // id above 255.
    for (const char* row : {"100\t1\t1\tNobody\tBryn\n", "100\t1\t1\tBryn\tBryn\n", "100\t1\t1\tCael\tBryn\n",
                            "100\t256\t1\tAldric\tBryn\n"})
    {
        putText("hireling", std::string(header) + row);
        EXPECT_EQ(DataTblsLoadHirelings(nullptr), 0) << row;
        EXPECT_EQ(DataTblsGetHirelingCount(), 0);
    }
    putText("hireling", std::string(header) + "100\t1\t1\tAldric\tBryn\n");
    EXPECT_EQ(DataTblsLoadHirelings(nullptr), 1);
    // Without string tables (a tool loading the data tables alone) the names stay unresolved,
    // but an id above 255 is still refused.
    StringTableUnload();
    putText("hireling", std::string(header) + "100\t1\t1\tNobody\tBryn\n");
    EXPECT_EQ(DataTblsLoadHirelings(nullptr), 1);
    putText("hireling", std::string(header) + "100\t256\t1\tAldric\tBryn\n");
    EXPECT_EQ(DataTblsLoadHirelings(nullptr), 0);
}
} // namespace
