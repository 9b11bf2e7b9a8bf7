// Cube recipes: input and output cells parsed into descriptors at compile time, the
// qualifier rules, and the refusal of a server copy of the recipes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tables/cube_recipes.h"
#include "tables/table_folder.h"

namespace
{
// Stands in for the lookup of a unique item's base item and level. Item 1 is "lsd" in the
// fixture's item index, and the level depends on the row: 20 for Blackthorn, 21 for Emberfang.
bool sUnique(std::int32_t row, std::int32_t* item, std::int32_t* level)
{
    *item = 1; // every unique is a long sword here
    *level = 20 + row;
    return true;
}

// The same for set items: item 2 is "cap", and row 0 has level 10. Values different from those of
// the uniques show which lookup was called.
bool sSet(std::int32_t row, std::int32_t* item, std::int32_t* level)
{
    *item = 2;
    *level = 10 + row;
    return true;
}

// Supplies small link indexes in place of the real item tables and compiles one recipe at a time.
// An entry's position in its index is the number the descriptors are expected to hold, so the
// order of the codes in SetUp is part of the expected results.
class CubeRecipes : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        types_ = ExcelCreateIndex(__FILE__, __LINE__);
        for (const char* code : {"weap", "armo", "gem"})
            ExcelIndexAdd(types_, ExcelMakeCode(code));
        // Positions used below: ssd is 0, lsd 1, cap 2 and gcr 3.
        items_ = ExcelCreateIndex(__FILE__, __LINE__);
        for (const char* code : {"ssd", "lsd", "cap", "gcr", "r01"})
            ExcelIndexAdd(items_, ExcelMakeCode(code));
        // Named items are found by their full name, not by a short code. Descriptors store the row
        // plus one, so Emberfang in row 1 appears as 2 and 0 stays free for "no named item".
        uniques_ = ExcelCreateIndex(__FILE__, __LINE__);
        ExcelCodeIndexAdd(uniques_, "Blackthorn");
        ExcelCodeIndexAdd(uniques_, "Emberfang");
        sets_ = ExcelCreateIndex(__FILE__, __LINE__);
        ExcelCodeIndexAdd(sets_, "Wanderer's Cap");
        classes_ = ExcelCreateIndex(__FILE__, __LINE__);
        ExcelIndexAdd(classes_, ExcelMakeCode("rng"));
        const CubeLinks links{classes_, types_, items_, uniques_, sets_, nullptr, sUnique, sSet};
        DataTblsSetCubeLinks(&links);
        DataTblsSetTextMode(0);
    }
    void TearDown() override
    {
        // The recipes go first and the links are cleared before the indexes are freed, so the
        // loader is not left with links to freed indexes.
        DataTblsFreeCubeMain();
        DataTblsSetCubeLinks(nullptr);
        for (ExcelIndex* index : {types_, items_, uniques_, sets_, classes_})
            ExcelFreeIndex(index);
        TableFolder::TearDown();
    }
    // Writes a table of one header and one row, loads it and returns record 0. The reference leads
    // into the loaded table, so it should be used before the next call replaces that table. A
    // failed load is reported by EXPECT, because ASSERT cannot be used in a function that returns
    // a value; the zeroed static record then gives the caller something valid to read.
    const CubeMainRecord& compile(const std::string& header, const std::string& row)
    {
        putText("cubemain", header + "\n" + row + "\n");
        EXPECT_EQ(DataTblsLoadCubeMain(nullptr), 1);
        static CubeMainRecord none{};
        const CubeMainRecord* record = DataTblsGetCubeMainRecord(0);
        return record ? *record : none;
    }
    ExcelIndex* types_ = nullptr;
    ExcelIndex* items_ = nullptr;
    ExcelIndex* uniques_ = nullptr;
    ExcelIndex* sets_ = nullptr;
    ExcelIndex* classes_ = nullptr;
};

TEST_F(CubeRecipes, InputCells)
{
    struct Case
    {
        const char* cell;
        std::uint8_t flags, flags2;
        std::uint16_t item, named;
        std::uint8_t quality, quantity;
    };
    // "weap" is type 0, so wItem is 0 there and the type flag alone tells it from an empty
    // descriptor. In the last two rows the first part names nothing, so the whole cell stays zero
    // and the qty=4 after it is dropped. "ANY" shows that case does not matter for this word.
    const Case cases[] = {
        {"\"any,qty=3\"", CUBE_INPUT_ITEM, 0, CUBE_ANY_ITEM, 0, 0, 3},
        {"ANY", CUBE_INPUT_ITEM, 0, CUBE_ANY_ITEM, 0, 0, 0},
        {"weap,mag,nos,upg,eli", CUBE_INPUT_ITEM_TYPE | CUBE_INPUT_NOS | CUBE_INPUT_UPG, CUBE_INPUT_ELI, 0, 0, 4,
         0},
        {"gcr,qty=2", CUBE_INPUT_ITEM, 0, 3, 0, 0, 2},
        {"Emberfang,eth", CUBE_INPUT_ITEM | CUBE_INPUT_NAMED | CUBE_INPUT_ETH, 0, 1, 2, CUBE_QUALITY_UNIQUE, 0},
        {"Wanderer's Cap", CUBE_INPUT_ITEM | CUBE_INPUT_NAMED, 0, 2, 1, CUBE_QUALITY_SET, 0},
        // An unknown qualifier ends the list; a five-letter part is only a name.
        {"lsd,sock,bogus,eth", CUBE_INPUT_ITEM | CUBE_INPUT_SOCK, 0, 1, 0, 0, 0},
        {"ssdxx,qty=4", 0, 0, 0, 0, 0, 0},
        {"nothing,qty=4", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Column numbers start at 1, so "input 3" fills inputs[2].
        const CubeInput& in =
            compile("enabled\tclass\tnuminputs\tinput 3", std::string("1\trng\t1\t") + c.cell).inputs[2];
        EXPECT_EQ(in.nFlags, c.flags) << c.cell;
        EXPECT_EQ(in.nFlags2, c.flags2) << c.cell;
        EXPECT_EQ(in.wItem, c.item) << c.cell;
        EXPECT_EQ(in.wNamed, c.named) << c.cell;
        EXPECT_EQ(in.nQuality, c.quality) << c.cell;
        EXPECT_EQ(in.nQuantity, c.quantity) << c.cell;
    }
    const std::string bin = getFile("cubemain.bin");
    // One recipe: the 4-byte count and a record of 328 bytes.
    ASSERT_EQ(bin.size(), 4u + 328);
    EXPECT_EQ(bin[4 + 3], 0) << "class rng";
    EXPECT_EQ(bin[4 + 16], 1);
}

TEST_F(CubeRecipes, OutputCells)
{
    struct Case
    {
        const char* cell;
        std::uint8_t kind, flags, quality, quantity, ilvl;
        std::uint16_t item, named, prefix2;
    };
    // qty and sock write the same nQuantity, so with "qty=2,sock=3" the later 3 remains. "Usetype"
    // stays empty because this keyword must match in case. A quantity on a unique is kept, while
    // on a set item it ends up as 0.
    const Case cases[] = {
        {"cap,sock=4", CUBE_KIND_ITEM, CUBE_OUTPUT_SOCK, 0, 4, 0, 2, 0, 0},
        {"cap,qty=2,sock=3", CUBE_KIND_ITEM, CUBE_OUTPUT_SOCK, 0, 3, 0, 2, 0, 0},
        {"armo,rar,pre=7,pre=8,pre=9,pre=10", CUBE_KIND_ITEM_TYPE, 0, 6, 0, 0, 1, 0, 8},
        {"rift portal", CUBE_KIND_RIFT_PORTAL, 0, 0, 0, 0, 0, 0, 0},
        {"usetype,reg", CUBE_KIND_USE_TYPE, CUBE_OUTPUT_REG, 0, 0, 0, 0, 0, 0},
        {"useitem,mod,rem", CUBE_KIND_USE_ITEM, CUBE_OUTPUT_MOD | CUBE_OUTPUT_REM, 0, 0, 0, 0, 0, 0},
        {"Usetype", 0, 0, 0, 0, 0, 0, 0, 0},
        // The named item's level goes to ilvl first; the ilvl column, absent here, then writes its 0.
        {"Blackthorn,qty=2", CUBE_KIND_ITEM, CUBE_OUTPUT_NAMED, CUBE_QUALITY_UNIQUE, 2, 0, 1, 1, 0},
        {"Wanderer's Cap,qty=2", CUBE_KIND_ITEM, CUBE_OUTPUT_NAMED, CUBE_QUALITY_SET, 0, 0, 2, 1, 0},
    };
    for (const Case& c : cases)
    {
        // Outputs are lettered, so "output b" is outputs[1].
        const CubeOutput& out = compile("output b", c.cell).outputs[1];
        EXPECT_EQ(out.nKind, c.kind) << c.cell;
        EXPECT_EQ(out.nFlags, c.flags) << c.cell;
        EXPECT_EQ(out.nQuality, c.quality) << c.cell;
        EXPECT_EQ(out.nQuantity, c.quantity) << c.cell;
        EXPECT_EQ(out.nILvl, c.ilvl) << c.cell;
        EXPECT_EQ(out.wItem, c.item) << c.cell;
        EXPECT_EQ(out.wNamed, c.named) << c.cell;
        EXPECT_EQ(out.wPrefix[1], c.prefix2) << c.cell;
    }
    // Blackthorn alone would give level 20; the "c ilvl" column is written after the cell and
    // replaces it with 7. The letter selects the output and the mod number counts from 1, so "c
    // mod 5" is mods[4].
    const CubeOutput& out =
        compile("output c\tc ilvl\tc mod 2 min\tc mod 5 chance\toutput", "Blackthorn\t7\t-3\t40\tcap").outputs[2];
    EXPECT_EQ(out.nILvl, 7) << "the ilvl column after the cell";
    // wMin is unsigned and holds 65533; the cast brings back the -3 from the table.
    EXPECT_EQ(static_cast<std::int16_t>(out.mods[1].wMin), -3);
    EXPECT_EQ(out.mods[4].nChance, 40);
    // An unnamed property is -1 and not 0, although the rest of an empty descriptor is zero.
    EXPECT_EQ(out.mods[0].dwProperty, -1) << "no property named";
}

TEST_F(CubeRecipes, ServerRecipesBesideTheGameDataAreRefused)
{
    putText("cubemain", "enabled\n1\n");
    ASSERT_EQ(DataTblsLoadCubeMain(nullptr), 1);
    EXPECT_EQ(DataTblsGetCubeMainCount(), 1);
    // The recipe text itself is unchanged and loaded a moment ago, so the refusal below can come
    // only from this extra file.
    putFile("cubeserver.txt", "enabled\r\n1\r\n");
    EXPECT_EQ(DataTblsLoadCubeMain(nullptr), 0);
    // The recipes loaded before are gone after the refusal, unlike the token tables, which keep
    // their old block.
    EXPECT_EQ(DataTblsGetCubeMainCount(), 0);
    EXPECT_EQ(DataTblsGetCubeMainRecord(0), nullptr);
    EXPECT_NE(std::string(DataTblsGetLastError()).find("cubeserver.txt"), std::string::npos);
}

TEST(CubeNextNumber, ReadsUpToTheNextComma)
{
    // An array instead of a pointer to a literal, because the function takes the address of a
    // non-const char pointer and moves it along the text.
    char text[] = "12,abc,7";
    char* rest = text;
    EXPECT_EQ(DataTblsCubeNextNumber(&rest), 12);
    EXPECT_STREQ(rest, "abc,7");
    // "abc" is no number and counts as 0, but the position still moves past its comma, so the next
    // call finds 7.
    EXPECT_EQ(DataTblsCubeNextNumber(&rest), 0);
    EXPECT_EQ(DataTblsCubeNextNumber(&rest), 7);
    // Without another comma the position becomes null. Calling again is allowed and gives 0, so a
    // caller must look at the pointer, not at the number, to know the list has ended.
    EXPECT_EQ(rest, nullptr);
    EXPECT_EQ(DataTblsCubeNextNumber(&rest), 0);
}
} // namespace
