// The small item tables: the gamble list sorted by level with its bounds, the item-ratio
// choice by kind and version, and the books and quality rows at their offsets.
#include "items_fixture.h"

#include <cstring>

#include "platform/win32/kernel_object.h"

namespace
{
// Compiles small text tables in a scratch folder, loads them through the item loaders, and checks
// both the rows in memory and the bytes of the compiled file. The tables depend on one another, so
// order counts: links first, then item types, then items, then the tables that name item codes.
// putItems covers the item step and also switches to compile mode. Loaded tables and links are
// shared state reached through the DataTbls getters, so a later load or free changes what an
// earlier getter call stood for.
class ItemLists : public ItemsFolder
{
  protected:
    // Base items of the given codes and levels (and types, for the ratio kinds).
    void putItems(const ItemRows& rows)
    {
        // Rows may stop short of this header: {"a30", "30"} gives a code and a level and leaves
        // type and ubercode out.
        ItemRows weapons{{"code", "level", "type", "ubercode"}};
        weapons.insert(weapons.end(), rows.begin(), rows.end());
        put("weapons", weapons);
        // This table has no level column, which is why cap sorts as level 0 in the gamble test.
        put("armor", {{"code"}, {"cap"}});
        put("misc", {{"code"}, {"gld"}});
        compileMode();
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_EQ(DataTblsLoadItems(nullptr), 1);
    }
};

TEST_F(ItemLists, GambleEntriesSortByLevelWithBounds)
{
    // Levels run 30, 1, 5, 1, so file order differs from level order, and the tie between b01 and
    // d01 shows whether the sort is stable.
    putItems({{"a30", "30"}, {"b01", "1"}, {"c05", "5"}, {"d01", "1"}});
    put("gamble", {{"code"}, {"a30"}, {"b01"}, {"c05"}, {"d01"}, {"cap"}});
    ASSERT_EQ(DataTblsLoadGamble(nullptr), 1);
    const GambleTable* table = DataTblsGetGambleTable();
    ASSERT_EQ(table->count, 5);
    // Levels 0 (cap), 1, 1, 5, 30; equal levels keep their file order.
    const std::uint32_t items[] = {4, 1, 3, 2, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table->items[i], items[i]) << i;
    // The first bound is 2 here and also for the empty table in the next test, so it does not
    // follow from the entries.
    EXPECT_EQ(table->bounds[0], 2);
    // From level 1 up, a bound is the number of entries at or below that level, an exclusive end
    // into items. With sorted levels 0, 1, 1, 5, 30, levels 1 to 4 give 3, levels 5 to 29 give 4,
    // and 30 upwards gives 5.
    for (int level = 1; level < GAMBLE_LEVEL_BOUNDS; ++level)
        EXPECT_EQ(table->bounds[level], level < 5 ? 3 : level < 30 ? 4 : 5) << level;
}

TEST_F(ItemLists, GambleRefusesCodesOfNoItemAndTakesAnEmptyFile)
{
    putItems({{"ssd", "1"}});
    // The first code is a real item and the second is not: one unknown code refuses the whole
    // file, not just its row.
    put("gamble", {{"code"}, {"ssd"}, {"zzz"}});
    // Cleared first so that the error read below must come from this load.
    SetLastError(0);
    EXPECT_EQ(DataTblsLoadGamble(nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    // After a refusal the getter still returns a table, with a zero count and null items, so
    // callers can test the count without a null check.
    EXPECT_EQ(DataTblsGetGambleTable()->count, 0);
    EXPECT_EQ(DataTblsGetGambleTable()->items, nullptr);

    normalMode();
    // Four zero bytes are a row count of 0 with no records behind it. That is a valid file, unlike
    // the refused one above.
    putFile("gamble.bin", std::string(4, '\0'));
    ASSERT_EQ(DataTblsLoadGamble(nullptr), 1);
    const GambleTable* table = DataTblsGetGambleTable();
    EXPECT_EQ(table->count, 0);
    EXPECT_EQ(table->items, nullptr);
    EXPECT_EQ(table->bounds[0], 2);
    for (int level = 1; level < GAMBLE_LEVEL_BOUNDS; ++level)
        EXPECT_EQ(table->bounds[level], 0) << level;
}

TEST_F(ItemLists, ItemRatioPicksTheRowOfTheItemsKindAndVersion)
{
    // Types: 0 catch-all, 10 a class type, 45 weapon, 46 sword.
    ItemRows types{{"code", "equiv1", "class"}};
    // Index 0 is the header, so type n sits at types[1 + n]; the 47 rows give types 0 to 46, and
    // two of them are replaced below.
    for (int i = 0; i < 47; ++i)
        types.push_back({"t" + std::to_string(i)});
    // The class cell makes type 10 a class type. Its code must be in the playerClass index, so the
    // links are set before the types compile.
    types[1 + 10] = {"cls", "", "rng"};
    // The equiv1 cell places swor under type 45, which makes its items weapons without giving them
    // that type directly.
    types[1 + 46] = {"swor", "t45"};
    put("itemtypes", types);
    ItemsLinks links{};
    links.playerClass = codeIndex({"rng", "ele"});
    DataTblsSetItemsLinks(&links);
    compileMode();
    ASSERT_EQ(DataTblsLoadItemTypes(nullptr), 1);
    // 0 plain sword, 1 exceptional sword, 2 class item, 3 no type.
    putItems({{"ssd", "1", "swor", "xsd"}, {"xsd", "20", "swor", "xsd"}, {"cit", "3", "cls"}, {"zip", "1"}});

    // The Unique column serves as a tag here: its value is the row's position from 1, so the tests
    // can tell which row was picked.
    put("itemratio", {{"Unique", "Version", "Uber", "Class Specific"},
                      {"1", "0", "0", "0"},
                      {"2", "100", "0", "0"},
                      {"3", "0", "1", "0"},
                      {"4", "100", "1", "0"},
                      {"5", "100", "1", "0"}, // a later row of one version wins
                      {"6", "0", "0", "1"},
                      {"7", "100", "0", "1"}});
    ASSERT_EQ(DataTblsLoadItemRatio(nullptr), 1);
    ASSERT_EQ(DataTblsGetItemRatioTable()->count, 7);
    struct Case
    {
        std::int32_t item, version, unique;
    };
    // Item 1 is its own ubercode, so it takes the Uber rows: 3 at version 0, and at version 100
    // both 4 and 5 match and 5 wins. Item 2 takes the class rows. Item 3 has no type and item 99
    // does not exist; both fall back to the plain rows.
    const Case cases[] = {{0, 0, 1}, {0, 100, 2}, {1, 0, 3},   {1, 100, 5},
                          {2, 0, 6}, {2, 100, 7}, {3, 100, 2}, {99, 0, 1}};
    for (const Case& c : cases)
    {
        // The middle argument is an arbitrary number; the expected row depends on the item and the
        // version alone.
        const ItemRatioRecord* row = DataTblsGetItemRatioRecord(c.item, 12345, c.version);
        ASSERT_NE(row, nullptr) << c.item << " " << c.version;
        EXPECT_EQ(row->nUnique, c.unique) << c.item << " " << c.version;
    }
    SetLastError(0);
    // A version that is neither 0 nor 100 is refused with an error, even for a valid item.
    EXPECT_EQ(DataTblsGetItemRatioRecord(0, 0, 50), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Only version-100 rows: a classic request finds none.
    put("itemratio", {{"Unique", "Version"}, {"1", "100"}});
    // This load replaces the seven rows above. The new row has no Uber or Class Specific column,
    // yet item 0 finds it, so absent cells count as 0.
    ASSERT_EQ(DataTblsLoadItemRatio(nullptr), 1);
    EXPECT_EQ(DataTblsGetItemRatioRecord(0, 0, 0), nullptr);
    EXPECT_NE(DataTblsGetItemRatioRecord(0, 0, 100), nullptr);
}

TEST_F(ItemLists, ItemRatioColumnsLandAtTheirOffsets)
{
    // Listed in the order of the record: column i is a four-byte value at offset 4 * i, so the
    // order here is part of the check.
    const char* columns[] = {
        "Unique",    "UniqueDivisor",    "UniqueMin", "Rare",         "RareDivisor",  "RareMin",
        "Set",       "SetDivisor",       "SetMin",    "Magic",        "MagicDivisor", "MagicMin",
        "HiQuality", "HiQualityDivisor", "Normal",    "NormalDivisor"};
    std::vector<std::string> header, values;
    for (std::size_t i = 0; i < std::size(columns); ++i)
    {
        header.push_back(columns[i]);
        // The first value is -7, which shows the sign is kept; from the second on (99993) each is
        // too large for 16 bits.
        values.push_back(std::to_string(100000 * static_cast<int>(i) - 7));
    }
    header.insert(header.end(), {"Version", "Uber", "Class Specific"});
    values.insert(values.end(), {"100", "-3", "1"});
    put("itemratio", {header, values});
    compileMode();
    ASSERT_EQ(DataTblsLoadItemRatio(nullptr), 1);
    const std::string bin = binRecords("itemratio", 1, ITEM_RATIO_RECORD_SIZE);
    ASSERT_EQ(bin.size(), ITEM_RATIO_RECORD_SIZE);
    for (std::size_t i = 0; i < std::size(columns); ++i)
        EXPECT_EQ(ItemsReadField(bin.data(), 4 * i, 4, true), 100000 * static_cast<int>(i) - 7) << columns[i];
    // Sixteen columns of four bytes end at 64, where the version word starts, followed by two
    // single bytes.
    EXPECT_EQ(ItemsReadField(bin.data(), 64, 2), 100);
    EXPECT_EQ(ItemsReadField(bin.data(), 66, 1, true), -3);
    EXPECT_EQ(ItemsReadField(bin.data(), 67, 1), 1);
}

TEST_F(ItemLists, BooksColumnsLandAtTheirOffsets)
{
    ItemsLinks links{};
    // The names get numbers 0, 1 and 2 in this order. The cell "scroll of insight" still finds 2
    // despite its case, and "nothing" finds no skill and compiles to -1.
    links.skills = nameIndex({"attack", "Scroll of Return", "Scroll of Insight"});
    DataTblsSetItemsLinks(&links);
    put("books", {{"spellicon", "pSpell", "scrollskill", "bookskill", "basecost", "costpercharge",
                   "scrollspellcode", "bookspellcode"},
                  {"-2", "70000", "scroll of insight", "nothing", "300000", "-5", "isc", "ibk"},
                  {"1", "1", "Scroll of Return", "Scroll of Return", "1", "2", "tsc", "tbk"}});
    compileMode();
    ASSERT_EQ(DataTblsLoadBooks(nullptr), 1);
    const std::string bin = binRecords("books", 2, BOOKS_RECORD_SIZE);
    ASSERT_EQ(bin.size(), 2 * BOOKS_RECORD_SIZE);
    const char* rec = bin.data();
    EXPECT_EQ(ItemsReadField(rec, 0, 2), 0); // absent string column
    EXPECT_EQ(ItemsReadField(rec, 2, 1, true), -2);
    // Padding between the one-byte icon and the four-byte field at 4 must be zero.
    EXPECT_EQ(rec[3], 0);
    EXPECT_EQ(ItemsReadField(rec, 4, 4, true), 70000);
    EXPECT_EQ(ItemsReadField(rec, 8, 4, true), 2);
    EXPECT_EQ(ItemsReadField(rec, 12, 4, true), -1);
    EXPECT_EQ(ItemsReadField(rec, 16, 4, true), 300000);
    EXPECT_EQ(ItemsReadField(rec, 20, 4, true), -5);
    EXPECT_EQ(ItemsReadField(rec, 24, 4), ExcelMakeCode("isc"));
    EXPECT_EQ(ItemsReadField(rec, 28, 4), ExcelMakeCode("ibk"));
    ASSERT_EQ(DataTblsGetBooksTable()->count, 2);
    EXPECT_EQ(DataTblsGetBookRecord(1)->nBookSkill, 1);
    // The index equal to the count is the first one out of range; it and negative indexes give
    // null.
    EXPECT_EQ(DataTblsGetBookRecord(2), nullptr);
    EXPECT_EQ(DataTblsGetBookRecord(-1), nullptr);
}

TEST_F(ItemLists, QualityAndLowQualityRows)
{
    ItemsLinks links{};
    links.properties = nameIndex({"ac%", "dmg%", "att"});
    DataTblsSetItemsLinks(&links);
    const char* flags[] = {"armor", "weapon", "shield", "scepter", "wand",   "staff",
                           "bow",   "boots",  "gloves", "belt",    "nummods"};
    // The eleven flags get -5 to 5, so each byte differs and the negative ones show that the bytes
    // are signed.
    std::vector<std::string> header(std::begin(flags), std::end(flags)), values;
    for (std::size_t i = 0; i < std::size(flags); ++i)
        values.push_back(std::to_string(static_cast<int>(i) - 5));
    header.insert(header.end(), {"mod1code", "mod1param", "mod1min", "mod1max", "mod2code", "mod2param", "mod2min",
                                 "mod2max", "effect1", "effect2"});
    values.insert(values.end(),
                  {"dmg%", "-1", "200000", "300000", "ATT", "4", "5", "6", "ModStr1", std::string(40, 'e')});
    // The second row fills just its first cell, to show what empty cells compile to.
    put("qualityitems", {header, values, {"1"}});
    put("lowqualityitems", {{"Name"}, {"Cracked"}, {std::string(35, 'n')}});
    compileMode();
    ASSERT_EQ(DataTblsLoadQualityItems(nullptr), 1);
    ASSERT_EQ(DataTblsLoadLowQualityItems(nullptr), 1);

    const std::string bin = binRecords("qualityitems", 2, QUALITY_ITEMS_RECORD_SIZE);
    ASSERT_EQ(bin.size(), 2 * QUALITY_ITEMS_RECORD_SIZE);
    const char* rec = bin.data();
    for (std::size_t i = 0; i < std::size(flags); ++i)
        EXPECT_EQ(ItemsReadField(rec, i, 1, true), static_cast<int>(i) - 5) << flags[i];
    // Eight four-byte fields from offset 12 to 43. "dmg%" is property 1 and "ATT" matches "att",
    // property 2.
    const std::int64_t mods[] = {1, -1, 200000, 300000, 2, 4, 5, 6};
    for (std::size_t i = 0; i < std::size(mods); ++i)
        EXPECT_EQ(ItemsReadField(rec, 12 + 4 * i, 4, true), mods[i]) << i;
    EXPECT_STREQ(rec + 44, "ModStr1");
    // The effect fields are 32 bytes each, at 44 and 76. The 40-letter text is cut to 31 letters
    // so the terminator fits.
    EXPECT_EQ(std::string(rec + 76), std::string(31, 'e'));
    // The string indexes are derived at load, never stored (no string tables here: 0).
    EXPECT_EQ(ItemsReadField(rec, 108, 4), 0);
    ASSERT_EQ(DataTblsGetQualityItemsTable()->count, 2);
    EXPECT_STREQ(DataTblsGetQualityItemRecord(0)->szEffect[0], "ModStr1");
    // An empty property cell must be -1, since 0 is a real property, "ac%" here.
    EXPECT_EQ(DataTblsGetQualityItemRecord(1)->mods[0].nCode, -1);
    EXPECT_EQ(DataTblsGetQualityItemRecord(2), nullptr);

    const std::string low = binRecords("lowqualityitems", 2, LOW_QUALITY_ITEMS_RECORD_SIZE);
    ASSERT_EQ(low.size(), 2 * LOW_QUALITY_ITEMS_RECORD_SIZE);
    EXPECT_STREQ(low.data(), "Cracked");
    // Offset 34 is the start of the second record, whose 35-letter name is cut to 31.
    EXPECT_EQ(std::string(low.data() + 34), std::string(31, 'n'));
    ASSERT_EQ(DataTblsGetLowQualityItemsTable()->count, 2);
    EXPECT_STREQ(DataTblsGetLowQualityItemRecord(0)->szName, "Cracked");
    EXPECT_EQ(DataTblsGetLowQualityItemRecord(0)->wNameStr, 0);
    EXPECT_EQ(DataTblsGetLowQualityItemRecord(-1), nullptr);

    DataTblsFreeQualityItems();
    DataTblsFreeLowQualityItems();
    // After a free the table getter still works and reports no rows, and record lookups give null.
    EXPECT_EQ(DataTblsGetQualityItemsTable()->count, 0);
    EXPECT_EQ(DataTblsGetLowQualityItemRecord(0), nullptr);
}
} // namespace
