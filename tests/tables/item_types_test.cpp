// The item type table: columns at their offsets, the code index filled from a compiled
// file, and the equivalence matrix built from the parents (equiv2 only after equiv1).
#include "items_fixture.h"

#include <cstring>
#include <set>

#include "platform/win32/kernel_object.h"

namespace
{
// One number column and where its value must sit in a record. Width and isSigned go to
// ItemsReadField, which sign-extends a narrow field when asked, so a negative byte compares equal
// to the negative number that was written.
struct Plain
{
    const char* column;
    std::size_t offset;
    int width;
    bool isSigned;
};
// Written out from the record layout, independently of the column definitions.
const Plain kPlain[] = {
    {"repair", 8, 1, true},         {"body", 9, 1, true},       {"throwable", 16, 1, true},
    {"reload", 17, 1, true},        {"reequip", 18, 1, true},   {"autostack", 19, 1, true},
    {"magic", 20, 1, true},         {"rare", 21, 1, true},      {"normal", 22, 1, true},
    {"charm", 23, 1, true},         {"gem", 24, 1, true},       {"beltable", 25, 1, true},
    {"maxsock1", 26, 1, true},      {"maxsock25", 27, 1, true}, {"maxsock40", 28, 1, true},
    {"treasureclass", 29, 1, true}, {"rarity", 30, 1, true},    {"costformula", 32, 1, true},
    {"varinvgfx", 35, 1, true},
};

class ItemTypes : public ItemsFolder
{
  protected:
    // Rows of {code, equiv1, equiv2}.
    void putTypes(const ItemRows& rows)
    {
        // The header row sets the width: ItemsText pads shorter rows, so {"any"} is written with
        // empty equiv1 and equiv2 cells.
        ItemRows text{{"code", "equiv1", "equiv2"}};
        text.insert(text.end(), rows.begin(), rows.end());
        put("itemtypes", text);
    }
    // Turns one matrix row back into a set of type numbers. Row t starts at word t * words, and
    // type j is bit j % 32 of word j / 32, so with two words per row type 33 is bit 1 of the
    // second word. Neither the type nor the matrix pointer is checked here, so a table must be
    // loaded first.
    static std::set<std::int32_t> row(std::int32_t type)
    {
        std::set<std::int32_t> bits;
        std::int32_t words = 0;
        const std::uint32_t* matrix = DataTblsGetItemTypesMatrix(&words);
        // Goes over whole words and not just the known types, so a stray bit past the last type
        // also shows up in the set.
        for (std::int32_t j = 0; j < words * 32; ++j)
            if (matrix[type * words + j / 32] & (1u << (j % 32)))
                bits.insert(j);
        return bits;
    }
};

TEST_F(ItemTypes, EveryColumnLandsAtItsOffset)
{
    // A link reads as the position of its code in these lists: "rarm" gives 3, "shd" gives 6 and
    // "misc" gives 2.
    ItemsLinks links{};
    links.bodyLocs = codeIndex({"none", "head", "tors", "rarm"});
    links.playerClass = codeIndex({"rng", "ele", "grv", "wrd", "brs", "shp", "shd"});
    links.storePage = codeIndex({"armo", "weap", "misc"});
    DataTblsSetItemsLinks(&links);

    std::vector<std::string> header{"code",     "equiv1",   "equiv2",    "shoots", "quiver",
                                    "bodyloc1", "bodyloc2", "staffmods", "class",  "storepage"};
    std::vector<std::string> values{"bow", "weap", "miss", "arr", "bow", "rarm", "tors", "grv", "shd", "misc"};
    for (std::size_t i = 0; i < std::size(kPlain); ++i)
    {
        header.push_back(kPlain[i].column);
        // Runs from -50 for the first column to 76 for the nineteenth: distinct values that fit a
        // signed byte, with negatives to show sign extension.
        values.push_back(std::to_string(-50 + static_cast<int>(i) * 7));
    }
    for (int g = 1; g <= ITEM_TYPES_INV_GFX_COUNT; ++g)
    {
        header.push_back("invgfx" + std::to_string(g));
        // The sixth name is longer than its field on purpose, to show the cut.
        values.push_back(g == 6 ? std::string(40, 'x') : "invbow" + std::to_string(g));
    }
    // Rows are weap 0, miss 1, bow 2 and arr 3. The bow row names itself and the later arr, so
    // codes have to resolve whatever the row order is; "nope" is no row at all.
    put("itemtypes", {header, {"weap"}, {"miss"}, values, {"arr", "miss", "nope"}});
    compileMode();
    ASSERT_EQ(DataTblsLoadItemTypes(nullptr), 1);

    const std::string bin = binRecords("itemtypes", 4, ITEM_TYPES_RECORD_SIZE);
    ASSERT_EQ(bin.size(), 4 * ITEM_TYPES_RECORD_SIZE);
    const char* rec = bin.data() + 2 * ITEM_TYPES_RECORD_SIZE;
    EXPECT_EQ(ItemsReadField(rec, 0, 4), ExcelMakeCode("bow"));
    EXPECT_EQ(ItemsReadField(rec, 4, 2), 0);  // weap
    EXPECT_EQ(ItemsReadField(rec, 6, 2), 1);  // miss
    EXPECT_EQ(ItemsReadField(rec, 12, 2), 3); // arr, a later row
    EXPECT_EQ(ItemsReadField(rec, 14, 2), 2); // itself
    EXPECT_EQ(ItemsReadField(rec, 10, 1), 3);
    EXPECT_EQ(ItemsReadField(rec, 11, 1), 2);
    EXPECT_EQ(ItemsReadField(rec, 31, 1), 2);
    EXPECT_EQ(ItemsReadField(rec, 33, 1), 6);
    EXPECT_EQ(ItemsReadField(rec, 34, 1), 2);
    for (std::size_t i = 0; i < std::size(kPlain); ++i)
        EXPECT_EQ(ItemsReadField(rec, kPlain[i].offset, kPlain[i].width, kPlain[i].isSigned),
                  -50 + static_cast<int>(i) * 7)
            << kPlain[i].column;
    for (int g = 0; g < 5; ++g)
        EXPECT_STREQ(rec + 36 + 32 * g, ("invbow" + std::to_string(g + 1)).c_str());
    // The sixth name starts at 36 + 5 * 32 = 196. Building the string stops at the first zero, so
    // 31 characters also show that the terminator is there.
    EXPECT_EQ(std::string(rec + 36 + 160), std::string(31, 'x')); // cut to fit its 32 bytes
    // A code missing from its index, and absent link columns, read as not found.
    const char* last = bin.data() + 3 * ITEM_TYPES_RECORD_SIZE;
    EXPECT_EQ(ItemsReadField(last, 6, 2), 0xFFFF);
    EXPECT_EQ(ItemsReadField(last, 33, 1), 0xFF);
    EXPECT_EQ(std::memcmp(DataTblsGetItemTypesRecord(2), rec, ITEM_TYPES_RECORD_SIZE), 0);
}

// Parents: 2 -> 1, 3 -> 2, 4 -> 2 and 5; 6 has only an equiv2 (ignored), 7 has equiv1 = the
// catch-all, so its equiv2 is ignored too.
const ItemRows kTree = {
    {"any"},
    {"top"},
    {"mid", "top"},
    {"low", "mid"},
    {"two", "mid", "oth"},
    {"oth"},
    {"nop", "", "top"},
    {"zer", "any", "top"},
};
// The entry at i is what type i counts as: itself, the catch-all 0 and its ancestors. Type 4
// reaches 2 and 5 directly and 1 through 2, which gives {0, 1, 2, 4, 5}.
const std::set<std::int32_t> kExpected[] = {{0},    {0, 1}, {0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2, 4, 5},
                                            {0, 5}, {0, 6}, {0, 7}};

TEST_F(ItemTypes, MatrixFollowsParentsFromTextAndFromCompiledFile)
{
    putTypes(kTree);
    compileMode();
    ASSERT_EQ(DataTblsLoadItemTypes(nullptr), 1);
    // The first pass checks the table compiled from text; its last lines reload from the compiled
    // file, and the second pass holds that table to the same answers.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass ? "compiled file" : "text");
        ASSERT_EQ(DataTblsGetItemTypesCount(), 8);
        std::int32_t words = 0;
        ASSERT_NE(DataTblsGetItemTypesMatrix(&words), nullptr);
        EXPECT_EQ(words, 1);
        for (std::int32_t i = 0; i < 8; ++i)
        {
            EXPECT_EQ(row(i), kExpected[i]) << "type " << i;
            for (std::int32_t j = 0; j < 8; ++j)
                EXPECT_EQ(DataTblsItemTypeMatrixIsA(i, j), kExpected[i].count(j) == 1) << i << " " << j;
        }
        EXPECT_EQ(DataTblsGetItemTypeFromCode(ExcelMakeCode("two")), 4);
        EXPECT_EQ(DataTblsGetItemTypeFromCode(ExcelMakeCode("xyz")), -1);
        // A row outside the table is refused even for the catch-all. The walk further down
        // differs: it says yes to type 0 whatever the first type is.
        EXPECT_FALSE(DataTblsItemTypeMatrixIsA(8, 0));
        EXPECT_FALSE(DataTblsItemTypeMatrixIsA(3, -1));
        // The walk itself: j of 0 or less always, i of 0 or less or outside never.
        EXPECT_TRUE(DataTblsItemTypeIsA(99, 0));
        EXPECT_TRUE(DataTblsItemTypeIsA(-3, -1));
        EXPECT_FALSE(DataTblsItemTypeIsA(0, 0 + 1));
        EXPECT_FALSE(DataTblsItemTypeIsA(8, 1));

        // Read back without the text: the loader fills the code index itself.
        removeFile("itemtypes.txt");
        normalMode();
        ASSERT_EQ(DataTblsLoadItemTypes(nullptr), 1);
    }
}

TEST_F(ItemTypes, MatrixRowsSpanWordsAndCyclesEnd)
{
    ItemRows rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({"t" + std::to_string(i)});
    // The chain 39 -> 33 -> 2 crosses from the second word of the row into the first, so parents
    // must be merged over both words.
    rows[39] = {"t39", "t33"};
    rows[33] = {"t33", "t2"};
    // 5 and 6 name each other; 7 reaches the loop.
    rows[5] = {"t5", "t6"};
    rows[6] = {"t6", "t5"};
    rows[7] = {"t7", "t5"};
    putTypes(rows);
    compileMode();
    ASSERT_EQ(DataTblsLoadItemTypes(nullptr), 1);
    std::int32_t words = 0;
    const std::uint32_t* matrix = DataTblsGetItemTypesMatrix(&words);
    ASSERT_EQ(words, 2);
    // Bits 0 and 2 make 5 in the first word; types 33 and 39 become bits 1 and 7 of the second.
    EXPECT_EQ(matrix[39 * 2 + 0], (1u << 0) | (1u << 2));
    EXPECT_EQ(matrix[39 * 2 + 1], (1u << (33 - 32)) | (1u << (39 - 32)));
    EXPECT_EQ(row(7), (std::set<std::int32_t>{0, 5, 6, 7}));
    // Type 8 can't be reached from the 5-6 loop, so this returns only if the walk stops by itself.
    EXPECT_FALSE(DataTblsItemTypeIsA(7, 8));
}

TEST_F(ItemTypes, MissingOrDamagedFilesAreRefused)
{
    compileMode();
    // Cleared first, so the code read below can't be left over from an earlier call.
    SetLastError(0);
    EXPECT_EQ(DataTblsLoadItemTypes(nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DataTblsGetItemTypesCount(), 0);
    EXPECT_EQ(DataTblsGetItemTypesMatrix(nullptr), nullptr);

    normalMode();
    // The count says 2 but the bytes of one record follow, so the size doesn't match. The explicit
    // length 4 keeps the zero bytes of the count in the string.
    putFile("itemtypes.bin", std::string("\x02\0\0\0", 4) + std::string(ITEM_TYPES_RECORD_SIZE, '\0'));
    EXPECT_EQ(DataTblsLoadItemTypes(nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(DataTblsGetItemTypesRecord(0), nullptr);

    // A compiled file of no rows is a valid empty table.
    putFile("itemtypes.bin", std::string("\0\0\0\0", 4));
    EXPECT_EQ(DataTblsLoadItemTypes(nullptr), 1);
    EXPECT_EQ(DataTblsGetItemTypesCount(), 0);
    EXPECT_FALSE(DataTblsItemTypeMatrixIsA(0, 0));
}
} // namespace
