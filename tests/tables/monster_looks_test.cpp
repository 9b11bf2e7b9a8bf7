// Monster appearance, sound, property and vendor tables: component cells, bit columns,
// difficulty columns and the lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tables/monsters/monster_looks.h"
#include "tables/table_folder.h"

namespace
{
// Fixture for the four tables loaded here. It fills three lookup indexes and leaves the other
// links null, which the tests use to see what a missing index gives.
class MonsterLooks : public TableFolder
{
  protected:
    // The base class runs first here and last in TearDown, so the folder is there as long as the
    // tables are. Positions count: hth is 0, lit 1, med 2, axe 3 and buc 4, and for the modes WL
    // is 2.
    void SetUp() override
    {
        TableFolder::SetUp();
        compCode_ = ExcelCreateIndex(__FILE__, __LINE__);
        for (const char* code : {"hth", "lit", "med", "axe", "buc"})
            ExcelIndexAdd(compCode_, ExcelMakeCode(code));
        monMode_ = ExcelCreateIndex(__FILE__, __LINE__);
        for (const char* code : {"DT", "NU", "WL"})
            ExcelIndexAdd(monMode_, ExcelMakeCode(code));
        sounds_ = ExcelCreateIndex(__FILE__, __LINE__);
        ExcelCodeIndexAdd(sounds_, "none");
        ExcelCodeIndexAdd(sounds_, "zombie_hit");
        ExcelCodeIndexAdd(sounds_, "zombie_death");
        const MonsterLooksLinks links{compCode_, monMode_, nullptr, sounds_, nullptr, nullptr, sMonSound};
        DataTblsSetMonsterLooksLinks(&links);
        // Mode 0 makes the loaders compile the text files and write the .bin files that the first
        // test reads back.
        DataTblsSetTextMode(0);
    }
    void TearDown() override
    {
        DataTblsFreeMonStats2();
        DataTblsFreeMonProp();
        DataTblsFreeMonSounds();
        DataTblsFreeNpc();
        // The links are cleared before the indexes they point to are freed.
        DataTblsSetMonsterLooksLinks(nullptr);
        for (ExcelIndex* index : {compCode_, monMode_, sounds_})
            ExcelFreeIndex(index);
        TableFolder::TearDown();
    }
    // Class 5 names sound set 1; class 6 a set that was not found; others none.
    static std::int32_t sMonSound(std::uint32_t monsterClass)
    {
        // The value 0xFFFF stands for a stored link that found no row and -1 for no link at all;
        // the lookup has to return null for both.
        return monsterClass == 5 ? 1 : monsterClass == 6 ? 0xFFFF : -1;
    }
    ExcelIndex* compCode_ = nullptr;
    ExcelIndex* monMode_ = nullptr;
    ExcelIndex* sounds_ = nullptr;
};

// Offsets follow one pattern: slot n has its count at 21 + n and its codes at 38 + 12 * n. HDv is
// slot 0, TRv slot 1 and S8v slot 15.
TEST_F(MonsterLooks, ComponentCellsVariantsAndFlags)
{
    putText("monstats2",
            "Id\tHDv\tTRv\tLGv\tS8v\tsoft\tunflatDead\tSizeX\tBaseW\tHitClass\tmWL\tmRN\tdRN\tSCmv\t"
            "ResurrectMode\tUtrans(H)\tHeart\trestore\n"
            "zombie\tlit,med,axe\t\"hth,bigcode,med\"\tbuc,buc\t\t1\t1\t2\thth\t3\t1\t1\t8\t1\tWL\t4\thrt\t1\n"
            "ghost\t\t\t\tlit,nope,med,med\t0\t0\t1\t1hs\t0\t0\t0\t0\t0\tXX\t0\t\t0\n");
    ASSERT_EQ(DataTblsLoadMonStats2(nullptr), 1);
    const std::string bin = getFile("monstats2.bin");
    // Four bytes stand ahead of the rows, and each row takes 308.
    ASSERT_EQ(bin.size(), 4u + 2 * 308);
    const auto* zombie = reinterpret_cast<const std::uint8_t*>(bin.data() + 4);
    EXPECT_EQ(zombie[21], 3);
    EXPECT_EQ(zombie[38], 1);
    EXPECT_EQ(zombie[39], 2);
    EXPECT_EQ(zombie[40], 3);
    EXPECT_EQ(zombie[41], 0xFF) << "the other codes of the slot";
    EXPECT_EQ(zombie[22], 1) << "a five-letter part ends the list";
    EXPECT_EQ(zombie[38 + 12], 0);
    EXPECT_EQ(zombie[23], 2);
    // Each slot adds its count less one: HDv has 3 and LGv has 2, while TRv with a single code
    // adds 0.
    EXPECT_EQ(zombie[37], 3) << "(3 - 1) + (2 - 1)";
    EXPECT_EQ(zombie[4 + 1], 0x10) << "soft is bit 12";
    EXPECT_EQ(zombie[4 + 2], 0x10) << "unflatDead is bit 20";
    EXPECT_EQ(zombie[8], 2);
    EXPECT_EQ(std::string(bin.data() + 4 + 16, 4), "hth ");
    EXPECT_EQ(zombie[240], 4) << "mWL is bit 2";
    EXPECT_EQ(zombie[241], 0x80) << "mRN is bit 15";
    EXPECT_EQ(zombie[259], 8);
    // The columns mWL and SCmv go to separate bit fields, so bit 7 of SCmv is in byte 260 and its
    // neighbour stays 0.
    EXPECT_EQ(zombie[261], 0) << "SCmv is bit 7";
    EXPECT_EQ(zombie[260], 0x80);
    EXPECT_EQ(zombie[267], 2);
    EXPECT_EQ(zombie[292], 4);
    EXPECT_EQ(std::string(bin.data() + 4 + 296, 4), "hrt ");
    EXPECT_EQ(zombie[304], 1);

    const auto* ghost = zombie + 308;
    EXPECT_EQ(ghost[21], 0);
    EXPECT_EQ(ghost[38], 0xFF);
    // An unknown code keeps its place in the list and is stored as 0xFF, so the count is 4 and the
    // total 4 - 1 = 3.
    EXPECT_EQ(ghost[21 + 15], 4);
    EXPECT_EQ(ghost[38 + 15 * 12 + 1], 0xFF) << "an unknown code";
    EXPECT_EQ(ghost[37], 3);
    EXPECT_EQ(ghost[267], 0xFF);

    // Mode 1 reads back the .bin file that the compile above has just written.
    DataTblsSetTextMode(1);
    ASSERT_EQ(DataTblsLoadMonStats2(nullptr), 1);
    ASSERT_EQ(DataTblsGetMonStats2Count(), 2);
    EXPECT_EQ(DataTblsGetMonStats2Record(1)->nVariants[15], 4);
    EXPECT_EQ(DataTblsGetMonStats2Record(2), nullptr);
}

// The slots would add up to (3 - 1) + (2 - 1) = 3, but the total is not formed when the text has
// no S8v column.
TEST_F(MonsterLooks, TotalStaysZeroWithoutAnS8Column)
{
    putText("monstats2", "Id\tHDv\tTRv\nzombie\tlit,med,axe\tlit,med\n");
    ASSERT_EQ(DataTblsLoadMonStats2(nullptr), 1);
    EXPECT_EQ(DataTblsGetMonStats2Record(0)->nVariants[0], 3);
    EXPECT_EQ(DataTblsGetMonStats2Record(0)->nExtraVariants, 0);
}

// The three tables have no links between them, so the order of the loads does not matter.
TEST_F(MonsterLooks, SoundSetsPropertiesAndVendors)
{
    putText("monsounds", "Id\tHitSound\tDeathSound\tFlee\tFsPrb\tCvtMo3\tCvtTgt3\tCvtSk3\n"
                         "silent\tnone\tnone\tnone\t0\tDT\tNU\t\n"
                         "zombie\tzombie_hit\tzombie_death\tmissing\t40\tNU\tWL\t\n");
    putText("monprop", "Id\tpar1\tmin6\tmax6 (H)\tchance1\tchance6 (H)\tprop1\n"
                       "boss\t7\t-5\t99\t100\t33\t\n");
    putText("npc", "npc\tsell mult\tquestflag C\tquestrepmult B\tmax buy (H)\n"
                   "\t1024\t0\t0\t0\n");
    ASSERT_EQ(DataTblsLoadMonSounds(nullptr), 1);
    ASSERT_EQ(DataTblsLoadMonProp(nullptr), 1);
    ASSERT_EQ(DataTblsLoadNpc(nullptr), 1);
    const MonSoundsRecord* zombie = DataTblsGetMonSoundsRecord(1);
    ASSERT_NE(zombie, nullptr);
    EXPECT_EQ(zombie->dwHitSound, 1);
    EXPECT_EQ(zombie->dwDeathSound, 2);
    EXPECT_EQ(zombie->dwFlee, -1) << "a sound no table holds";
    EXPECT_EQ(zombie->dwFsPrb, 40);
    // Column numbers start at 1 and array places at 0, so CvtMo3 is convert[2]. NU is mode 1 and
    // WL mode 2.
    EXPECT_EQ(zombie->convert[2].nMode, 1);
    EXPECT_EQ(zombie->convert[2].nTarget, 2);
    EXPECT_EQ(DataTblsGetMonSoundsRecord(2), nullptr);
    EXPECT_EQ(DataTblsGetMonSoundsRecord(-1), nullptr);
    // The class goes through sMonSound: class 5 gives sound set 1, which is the zombie row.
    EXPECT_EQ(DataTblsFindMonStatsRow(5), zombie);
    EXPECT_EQ(DataTblsFindMonStatsRow(6), nullptr) << "a link that was not found";
    EXPECT_EQ(DataTblsFindMonStatsRow(7), nullptr);

    const MonPropRecord* boss = DataTblsGetMonPropRecord(0);
    ASSERT_NE(boss, nullptr);
    // The first place is the difficulty, 0 for the plain column and 2 for (H), and the second the
    // property number less one, so max6 (H) is props[2][5].
    EXPECT_EQ(boss->props[0][0].dwPar, 7);
    EXPECT_EQ(boss->props[0][5].dwMin, -5);
    EXPECT_EQ(boss->props[2][5].dwMax, 99);
    EXPECT_EQ(boss->nChance[0][0], 100);
    EXPECT_EQ(boss->nChance[2][5], 33);
    EXPECT_EQ(boss->props[0][0].dwProp, -1) << "no properties index: not found";

    ASSERT_EQ(DataTblsGetNpcCount(), 1);
    // The vendor's name cell is empty, so its class link is the not-found value and only a search
    // for -1 meets it.
    EXPECT_EQ(DataTblsFindNpcRecord(-1)->dwSellMult, 1024) << "an unnamed vendor reads as class -1";
    EXPECT_EQ(DataTblsFindNpcRecord(3), nullptr);
}
} // namespace
