// Arena, character templates, belts and inventory layouts: compiled fields at their
// offsets, the level table, the row-count rules and the copying accessors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tables/layout_tables.h"
#include "tables/table_folder.h"

namespace
{
// Cleans up for tests that fill the program-wide layout tables. A test writes text tables with
// putText, loads them, then checks the rows through the accessors or the raw bytes of the compiled
// file.
class LayoutTables : public TableFolder
{
  protected:
    void TearDown() override
    {
        // The tables and the template link outlive a single test, so all are released here,
        // whichever of them the test loaded. The link must be cleared too: it would otherwise
        // still point at an index the test has already freed. The base class teardown goes last.
        DataTblsFreeArena();
        DataTblsFreeCharTemplates();
        DataTblsFreeBelts();
        DataTblsFreeInventory();
        DataTblsSetCharTemplateLinks(nullptr);
        TableFolder::TearDown();
    }
};

// Each row is appended before the next is asked for. That order matters, because the row functions
// return a reference to one static string which their next call overwrites.
std::string sRows(const std::string& header, int rows, const std::string& (*row)(int))
{
    std::string text = header + "\n";
    for (int r = 0; r < rows; ++r)
        text += row(r) + "\n";
    return text;
}

TEST_F(LayoutTables, CharTemplatesByLevelAndEveryFieldAtItsOffset)
{
    ExcelIndex* classes = ExcelCreateIndex(__FILE__, __LINE__);
    // Codes are numbered in the order they are added, so rng links to 0 and ele to 1, the class
    // bytes expected below.
    ExcelIndexAdd(classes, ExcelMakeCode("rng"));
    ExcelIndexAdd(classes, ExcelMakeCode("ele"));
    DataTblsSetCharTemplateLinks(classes);
    // Rows must come in ascending level order: two at level 1, then three at level 30. The class
    // "none" is deliberately absent from the index.
    putText("chartemplate",
            "Name\tclass\tlevel\tstr\tOtherRate\tRightSkill\tSkill9\tSkillLevel1\titem1\titem1loc\t"
            "item15count\n"
            "Scout\trng\t1\t20\t5\t7\t-3\t2\thp1\t4\t9\n"
            "Adept\tele\t1\t10\t0\t0\t0\t0\t\t0\t0\n"
            "Veteran\trng\t30\t80\t0\t0\t0\t0\t\t0\t0\n"
            "Sage\tele\t30\t40\t0\t0\t0\t0\t\t0\t0\n"
            "Last\tnone\t30\t1\t0\t0\t0\t0\t\t0\t0\n");
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadCharTemplates(nullptr), 1);
    const std::string bin = getFile("chartemplate.bin");
    // Four bytes come before the rows and each row takes 240, so row n starts at 4 + n * 240 and
    // five rows make 1204 bytes.
    ASSERT_EQ(bin.size(), 4u + 5 * 240);
    const char* row0 = bin.data() + 4;
    EXPECT_STREQ(row0, "Scout");
    EXPECT_EQ(row0[30], 0);          // class rng
    EXPECT_EQ(bin[4 + 240 + 30], 1); // class ele
    // Plain char may be signed, in which case the byte 0xFF would compare as -1 and not 255; hence
    // the cast.
    EXPECT_EQ(static_cast<std::uint8_t>(bin[4 + 4 * 240 + 30]), 0xFF) << "an unknown class";
    EXPECT_EQ(row0[31], 1);
    EXPECT_EQ(row0[33], 20);
    EXPECT_EQ(row0[42], 5);
    EXPECT_EQ(row0[44], 7);
    // Copied out with memcpy because the field is four bytes wide and a char buffer promises no
    // alignment for it.
    std::int32_t skill9 = 0;
    std::memcpy(&skill9, row0 + 80, 4);
    EXPECT_EQ(skill9, -3);
    EXPECT_EQ(row0[84], 2);
    // An item code fills four bytes, padded with a space and without a terminator, so the length
    // is given explicitly.
    EXPECT_EQ(std::string(row0 + 120, 4), "hp1 ");
    EXPECT_EQ(row0[124], 4);
    EXPECT_EQ(row0[237], 9);

    // Reloaded from the compiled file as play does.
    DataTblsSetTextMode(1);
    ASSERT_EQ(DataTblsLoadCharTemplates(nullptr), 1);
    EXPECT_EQ(DataTblsGetCharTemplateCount(), 5);
    // The first argument counts from 1 within the level's own rows. Level 30 starts at row 2, so
    // (3, 30) is row 4, "Last", while 4 runs past the group and 0 lies before it.
    EXPECT_STREQ(DataTblsGetCharTemplateRecord(1, 30)->szName, "Veteran");
    EXPECT_STREQ(DataTblsGetCharTemplateRecord(3, 30)->szName, "Last");
    EXPECT_EQ(DataTblsGetCharTemplateRecord(4, 30), nullptr);
    EXPECT_EQ(DataTblsGetCharTemplateRecord(0, 1), nullptr);
    EXPECT_EQ(DataTblsGetCharTemplateRecord(1, 64), nullptr);
    EXPECT_EQ(DataTblsGetCharTemplateValue(2, 1), 1);
    EXPECT_EQ(DataTblsGetCharTemplateValue(9, 1), -1);
    ExcelFreeIndex(classes);
}

// The first text goes down from level 5 to 4; the second is in order but reaches 64, one past the
// highest level. Row "a" is valid in both, yet a refusal keeps no rows at all.
TEST_F(LayoutTables, TemplatesOutOfLevelOrderOrBeyondTheLevelTableAreRefused)
{
    DataTblsSetTextMode(0);
    for (const char* text : {"Name\tlevel\na\t5\nb\t4\n", "Name\tlevel\na\t5\nb\t64\n"})
    {
        putText("chartemplate", text);
        EXPECT_EQ(DataTblsLoadCharTemplates(nullptr), 0) << text;
        EXPECT_EQ(DataTblsGetCharTemplateCount(), 0);
        EXPECT_EQ(DataTblsGetCharTemplateRecord(1, 5), nullptr);
    }
}

// Makes every checked column differ by row. Row 10 gives 0 boxes, box1left 100, box16left 101,
// box16bottom -10 and box2top 110.
const std::string& sBeltRow(int r)
{
    static std::string text;
    text = std::to_string(r % 5) + "\t" + std::to_string(r * 10) + "\t" + std::to_string(r * 10 + 1) + "\t-" +
           std::to_string(r) + "\t" + std::to_string(r + 100);
    return text;
}

// Row 19 gives invLeft 19, invBottom 20, a 10 by 4 grid, gridTop 38, glovesHeight 29, rArmLeft
// 1019 and lHandWidth 7.
const std::string& sInventoryRow(int r)
{
    static std::string text;
    text = std::to_string(r) + "\t" + std::to_string(r + 1) + "\t10\t4\t" + std::to_string(r * 2) + "\t29\t" +
           std::to_string(1000 + r) + "\t7";
    return text;
}

TEST_F(LayoutTables, BeltsAndInventoryByScreenModeWithTheirRowRules)
{
    DataTblsSetTextMode(0);
    const std::string beltHeader = "numboxes\tbox1left\tbox16left\tbox16bottom\tbox2top";
    putText("belts", sRows(beltHeader, 13, sBeltRow));
    EXPECT_EQ(DataTblsLoadBelts(nullptr), 0) << "13 rows";
    putText("belts", sRows(beltHeader, 15, sBeltRow));
    ASSERT_EQ(DataTblsLoadBelts(nullptr), 1);
    BeltsRecord belt;
    // A belt row is the belt type plus 7 times the screen mode, so type 3 in mode 1 is 3 + 7 = 10.
    ASSERT_TRUE(DataTblsGetBeltRecord(3, 1, &belt)); // row 10
    EXPECT_EQ(belt.nNumBoxes, 0);
    EXPECT_EQ(belt.boxes[0].nLeft, 100);
    EXPECT_EQ(belt.boxes[15].nLeft, 101);
    EXPECT_EQ(belt.boxes[15].nBottom, -10);
    EXPECT_EQ(belt.boxes[1].nTop, 110);
    BeltBox box;
    // Box indexes run from 0 to 15. The text has no column for this box's right edge, so it reads
    // as 0.
    ASSERT_TRUE(DataTblsGetBeltBox(3, 1, &box, 15));
    EXPECT_EQ(box.nRight, 0);
    EXPECT_EQ(box.nBottom, -10);
    EXPECT_FALSE(DataTblsGetBeltBox(3, 1, &box, 16));
    EXPECT_FALSE(DataTblsGetBeltRecord(0, 3, &belt)) << "row 21 of 15";
    // Row 7 exists, but it belongs to type 0 of mode 1, so the type has to be checked on its own
    // and not just the resulting row.
    EXPECT_FALSE(DataTblsGetBeltRecord(7, 0, &belt)) << "belt types go to 6";
    EXPECT_EQ(belt.nNumBoxes, 0);
    EXPECT_EQ(belt.boxes[0].nLeft, 0) << "a refused copy leaves the buffer zeroed";

    const std::string inventoryHeader =
        "invLeft\tinvBottom\tgridX\tgridY\tgridTop\tglovesHeight\trArmLeft\tlHandWidth";
    putText("inventory", sRows(inventoryHeader, 31, sInventoryRow));
    EXPECT_EQ(DataTblsLoadInventory(nullptr), 0) << "31 rows";
    putText("inventory", sRows(inventoryHeader, 32, sInventoryRow));
    ASSERT_EQ(DataTblsLoadInventory(nullptr), 1);
    const std::string bin = getFile("inventory.bin");
    const char* row19 = bin.data() + 4 + 19 * 240;
    EXPECT_EQ(row19[0], 19);
    EXPECT_EQ(row19[12], 20);
    EXPECT_EQ(row19[16], 10);
    EXPECT_EQ(row19[17], 4);
    EXPECT_EQ(row19[28], 38);
    // Body slots start at byte 40 and take 20 bytes each: a 16-byte rectangle, then width and
    // height. Gloves are slot 9, so their height is at 40 + 9 * 20 + 17 = 237.
    EXPECT_EQ(row19[237], 29);
    std::int32_t rArmLeft = 0;
    std::memcpy(&rArmLeft, row19 + 40, 4);
    EXPECT_EQ(rArmLeft, 1019);
    EXPECT_EQ(row19[40 + 6 * 20 + 16], 7);

    InventoryRect panel;
    // Each screen mode has 16 inventory rows, so index 3 in mode 1 is row 3 + 16 = 19.
    ASSERT_TRUE(DataTblsGetInventoryLayout(3, 1, &panel)); // row 19
    EXPECT_EQ(panel.nLeft, 19);
    EXPECT_EQ(panel.nBottom, 20);
    InventoryGrid grid;
    ASSERT_TRUE(DataTblsGetInventoryGrid(3, 1, &grid));
    EXPECT_EQ(grid.nGridX, 10);
    EXPECT_EQ(grid.rect.nTop, 38);
    InventoryBodySlot slot;
    ASSERT_TRUE(DataTblsGetInventoryBodyLocRect(3, 1, &slot, INVENTORY_SLOT_GLOVES));
    EXPECT_EQ(slot.nHeight, 29);
    // Ten slots fill the row exactly, 40 + 10 * 20 = 240, so slot 10 would read beyond it.
    EXPECT_FALSE(DataTblsGetInventoryBodyLocRect(3, 1, &slot, 10));
    // Index 16 in mode 0 would land on the first row of mode 1, and mode 2 would start at row 32,
    // past the end. Both are refused.
    EXPECT_FALSE(DataTblsGetInventoryLayout(16, 0, &panel));
    EXPECT_FALSE(DataTblsGetInventoryLayout(0, 2, &panel));
    EXPECT_EQ(DataTblsGetInventoryRecord(31)->panel.nLeft, 31);
    EXPECT_EQ(DataTblsGetInventoryRecord(32), nullptr);
}

TEST_F(LayoutTables, ArenaHasOneRowInUse)
{
    EXPECT_EQ(DataTblsGetArenaRecord(0), nullptr) << "not loaded";
    DataTblsSetTextMode(0);
    putText("arena", "Suicide\tPlayerKill\tMonsterDeath\n-10\t20\t7\n");
    ASSERT_EQ(DataTblsLoadArena(nullptr), 1);
    ASSERT_NE(DataTblsGetArenaRecord(0), nullptr);
    EXPECT_EQ(DataTblsGetArenaRecord(0)->nSuicide, -10);
    EXPECT_EQ(DataTblsGetArenaRecord(0)->nMonsterDeath, 7);
    EXPECT_EQ(DataTblsGetArenaRecord(1), nullptr);
}
} // namespace
