// Objects, object groups and shrines: fields at their offsets, the shown names and
// fixed-point frame counts made at load, and lookups outside the tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tables/objects.h"
#include "tables/table_folder.h"

namespace
{
class Objects : public TableFolder
{
  protected:
    // Each test loads only some of the three tables, yet all three are freed every time, before
    // the base fixture's own teardown runs.
    void TearDown() override
    {
        DataTblsFreeObjects();
        DataTblsFreeObjGroups();
        DataTblsFreeShrines();
        TableFolder::TearDown();
    }
};

// Copies four bytes in host byte order, so the offset needs no alignment. The caller must keep at
// + 4 within the string, since nothing here checks it.
std::int32_t sI32(const std::string& bytes, std::size_t at)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST_F(Objects, ShownNamesAndFrameCountsAreMadeAtLoad)
{
    // Only "chest" has a string entry that a row below uses; the second row's name is left out so
    // that its lookup fails.
    loadStrings({{"x", "x"}, {"chest", "Chest"}});
    putText("objects", "Name\tToken\tFrameCnt0\tFrameCnt7\tFrameDelta7\tMode7\tSubClass\tNameOffset\tParm7\t"
                       "CollisionSubst\tOpenWarp\tAutoMap\tS8\n"
                       "chest\tC1\t12\t1\t9\t3\t64\t-20\t77\t5\t1\t300\t8\n"
                       "not a key\tXX\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n");
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadObjects(nullptr), 1);
    const std::string bin = getFile("objects.bin");
    // The file is a four-byte head followed by two 448-byte records, so a field of the first
    // record sits at 4 plus its offset in the record.
    ASSERT_EQ(bin.size(), 4u + 2 * 448);
    EXPECT_EQ(std::string(bin.data() + 4), "chest");
    EXPECT_EQ(std::string(bin.data() + 4 + 192), "C1");
    EXPECT_EQ(sI32(bin, 4 + 216), 12) << "the compiled file keeps whole frames";
    // One-byte fields are compared as plain char, which works whether char is signed or not
    // because the values used stay below 128.
    EXPECT_EQ(bin[4 + 262], 9);
    EXPECT_EQ(bin[4 + 326], 3);
    EXPECT_EQ(bin[4 + 359], 64);
    EXPECT_EQ(sI32(bin, 4 + 360), -20);
    EXPECT_EQ(sI32(bin, 4 + 404), 77);
    EXPECT_EQ(bin[4 + 413], 5);
    EXPECT_EQ(bin[4 + 440], 1);
    EXPECT_EQ(sI32(bin, 4 + 444), 300);
    EXPECT_EQ(bin[4 + 352], 8);

    DataTblsSetTextMode(1);
    ASSERT_EQ(DataTblsLoadObjects(nullptr), 1);
    ASSERT_EQ(DataTblsGetObjectCount(), 2);
    const ObjectsRecord* chest = DataTblsGetObjectRecord(0);
    // In memory the counts carry eight fractional bits: 12 * 256 = 3072, and 1 * 256 = 256 below.
    EXPECT_EQ(chest->dwFrameCnt[0], 3072);
    EXPECT_EQ(chest->dwFrameCnt[7], 256);
    const UChar shown[] = {'C', 'h', 'e', 's', 't', 0};
    // The size of the array takes in the closing zero, so a longer name starting with "Chest"
    // would fail too.
    EXPECT_EQ(std::memcmp(chest->wszName, shown, sizeof shown), 0);
    EXPECT_EQ(DataTblsGetObjectRecord(1)->wszName[0], 0) << "a name no string table holds";
    // With two records the valid indexes are 0 and 1, so this probes the first one past the end
    // and the next the one before the start.
    EXPECT_EQ(DataTblsGetObjectRecord(2), nullptr);
    EXPECT_EQ(DataTblsGetObjectRecord(-1), nullptr);
}

TEST_F(Objects, GroupsAndShrines)
{
    DataTblsSetTextMode(0);
    putText("objgroup", "ID0\tID7\tDENSITY7\tPROB0\tSHRINES\tWELLS\n5\t9\t128\t50\t2\t1\n");
    putText("shrines",
            "Code\tArg1\tDuration in frames\treset time in minutes\tview name\tniftyphrase\teffectclass\t"
            "LevelMin\n"
            "3\t-4\t2500\t6\tArmor Shrine\tYou feel sheltered\t2\t12\n");
    ASSERT_EQ(DataTblsLoadObjGroups(nullptr), 1);
    ASSERT_EQ(DataTblsLoadShrines(nullptr), 1);
    const ObjGroupRecord* group = DataTblsGetObjGroupRecord(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->dwId[7], 9);
    // 128 does not fit a signed byte, so this also shows that the density is not read back as
    // -128.
    EXPECT_EQ(group->nDensity[7], 128);
    EXPECT_EQ(group->nProb[0], 50);
    EXPECT_EQ(group->nWells, 1);
    EXPECT_EQ(DataTblsGetObjGroupRecord(1), nullptr) << "the row count";
    ASSERT_EQ(DataTblsGetShrineCount(), 1);
    const ShrinesRecord* shrine = DataTblsGetShrineRecord(0);
    EXPECT_EQ(shrine->dwArg1, -4);
    EXPECT_EQ(shrine->dwDurationInFrames, 2500);
    EXPECT_STREQ(shrine->szViewName, "Armor Shrine");
    EXPECT_STREQ(shrine->szNiftyPhrase, "You feel sheltered");
    EXPECT_EQ(shrine->nEffectClass, 2);
    EXPECT_EQ(shrine->dwLevelMin, 12);
    EXPECT_EQ(DataTblsGetShrineRecord(1), nullptr);
}
} // namespace
