// The item tables of the sample data set: compiled with the links the master load builds,
// then held to what the rest of the game needs of them (fixed type ids, fixed item codes,
// an item ratio for every item, gamble and book rows, names and tiers that resolve).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "lang/string_table.h"
#include "tables/items/item_lists.h"
#include "tables/items/item_stats.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"
#include "tables/master_load.h"
#include "tables/table_folder.h"

namespace
{
namespace fs = std::filesystem;


std::uint32_t sCode(const char* text) { return ExcelMakeCode(text); }

// Loads the whole sample set anew for each test. The ASSERTs in SetUp end it at the first refused
// table; the test body is then skipped, while TearDown still runs.
class ItemsSample : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        ASSERT_TRUE(stageSampleSet()) << "the sample tables are built with the project";
        // The master load gives the link tables and the stat and property names.
        DataTblsSetTextMode(0);
        // Has to come before the links: the indexes handed over below belong to the tables this
        // call loads.
        ASSERT_EQ(DataTblsLoadAll(nullptr, 0, 0), 1) << DataTblsGetLastError();
        ItemsLinks links{};
        links.itemStatCost = DataTblsGetItemStatCostIndex();
        links.properties = DataTblsGetPropertiesIndex();
        links.sounds = gpDataTables->soundsIndex;
        links.hitClass = gpDataTables->hitClassIndex;
        links.bodyLocs = gpDataTables->bodyLocsIndex;
        links.playerClass = gpDataTables->playerClassIndex;
        links.storePage = gpDataTables->storePageIndex;
        links.skills = gpDataTables->skillsLinkIndex;
        DataTblsSetItemsLinks(&links);
        // Types go before items, whose wType is a type row, and items go before gamble, whose
        // entries are item indexes.
        ASSERT_EQ(DataTblsLoadItemTypes(nullptr), 1) << DataTblsGetLastError();
        ASSERT_EQ(DataTblsLoadItems(nullptr), 1) << DataTblsGetLastError();
        ASSERT_EQ(DataTblsLoadBooks(nullptr), 1) << DataTblsGetLastError();
        ASSERT_EQ(DataTblsLoadQualityItems(nullptr), 1) << DataTblsGetLastError();
        ASSERT_EQ(DataTblsLoadLowQualityItems(nullptr), 1) << DataTblsGetLastError();
        ASSERT_EQ(DataTblsLoadItemRatio(nullptr), 1) << DataTblsGetLastError();
        ASSERT_EQ(DataTblsLoadGamble(nullptr), 1) << DataTblsGetLastError();
    }
    // Frees in the reverse order of loading. The links are dropped before DataTblsFreeAllTables,
    // so the item loaders aren't left holding indexes of freed tables.
    void TearDown() override
    {
        DataTblsFreeGamble();
        DataTblsFreeItemRatio();
        DataTblsFreeLowQualityItems();
        DataTblsFreeQualityItems();
        DataTblsFreeBooks();
        DataTblsFreeItems();
        DataTblsFreeItemTypes();
        DataTblsSetItemsLinks(nullptr);
        DataTblsFreeAllTables();
        TableFolder::TearDown();
    }
    // Gives null for an unknown code. The index is thrown away because a miss sets it to 0, which
    // is also a real item; the pointer is what tells the two apart.
    static const ItemsRecord* byCode(const char* code)
    {
        std::int32_t index = 0;
        return DataTblsGetItemRecordByCode(sCode(code), &index);
    }
    static std::int32_t typeOf(const char* code) { return DataTblsGetItemTypeFromCode(sCode(code)); }
};

TEST_F(ItemsSample, ItemTypesSitAtTheirFixedIds)
{
    // The highest id used below is 88, so the table needs at least 89 rows.
    ASSERT_GE(DataTblsGetItemTypesCount(), 89);
    // Ids the code relies on, with the codes the other tables name them by.
    const std::pair<std::int32_t, const char*> fixed[] = {
        {2, "shld"},  {3, "tors"},  {4, "gold"},  {5, "arrw"},  {6, "bolt"},  {7, "ear"},
        {10, "ring"}, {11, "amul"}, {13, "chrm"}, {15, "boot"}, {16, "glov"}, {18, "book"},
        {19, "belt"}, {20, "gem"},  {22, "scro"}, {24, "scep"}, {25, "wand"}, {26, "staf"},
        {27, "bow"},  {28, "axe"},  {30, "swor"}, {33, "spea"}, {34, "pole"}, {35, "xbow"},
        {37, "helm"}, {41, "key"},  {45, "weap"}, {50, "armo"}, {51, "shlk"}, {52, "misc"},
        {53, "sock"}, {58, "jewl"}, {74, "rune"}, {76, "hpot"}, {80, "mpot"}, {81, "rpot"}};
    // Looks up by code and compares the id, so a row inserted higher in the table shows as a shift
    // of the ids after it. A code with no row reads as -1.
    for (const auto& [id, code] : fixed)
        EXPECT_EQ(typeOf(code), id) << code;
    // A claim that type reaches of through its parents, directly or over several steps.
    struct IsA
    {
        std::int32_t type, of;
    };
    // Some rules build on others: 88 is a 67 and 67 is a 45, so 88 counts as a weapon too. In the
    // same way 70 is a 2, and 2 is both a 51 and a 50.
    const IsA rules[] = {{2, 51},  {2, 50},  {3, 50},  {37, 50}, {15, 50}, {16, 50}, {19, 50}, {38, 45}, {20, 53},
                         {74, 53}, {58, 53}, {42, 48}, {43, 48}, {44, 48}, {27, 45}, {35, 45}, {30, 45}, {76, 9},
                         {80, 9},  {81, 9},  {67, 45}, {88, 67}, {70, 2},  {71, 37}, {72, 37}, {69, 51}};
    for (const IsA& rule : rules)
        EXPECT_TRUE(DataTblsItemTypeMatrixIsA(rule.type, rule.of)) << rule.type << " is-a " << rule.of;
    // The other direction: a matrix with too many bits set would pass all the rules above, so two
    // pairs that must not hold are checked as well.
    EXPECT_FALSE(DataTblsItemTypeMatrixIsA(38, 50));
    EXPECT_FALSE(DataTblsItemTypeMatrixIsA(20, 45));
    // The class-restricted groups, class by class.
    const std::set<std::int32_t> groups[] = {{60, 85, 86, 87}, {64, 68},     {62, 69},    {63, 70},
                                             {61, 71},         {66, 72, 73}, {65, 67, 88}};
    // Goes over the whole table, so a type that gains a class without being listed in a group
    // fails as well as a listed one that loses it.
    for (std::int32_t type = 0; type < DataTblsGetItemTypesCount(); ++type)
    {
        // The position of a group is the class number, 0 to 6, and 0xFF stands for no class. Type
        // 86 is in the first group and expects 0; type 45 is in none and expects 0xFF. The groups
        // don't overlap, so the order of the search doesn't matter.
        std::int32_t expected = 0xFF;
        for (std::int32_t cls = 0; cls < 7; ++cls)
            if (groups[cls].count(type))
                expected = cls;
        EXPECT_EQ(DataTblsGetItemTypesRecord(type)->nClass, expected) << type;
        EXPECT_NE(DataTblsGetItemTypesRecord(type)->nStorePage, 0xFE) << type;
    }
}

TEST_F(ItemsSample, FixedItemCodesHaveRows)
{
    const char* fixed[] = {
        "gld", "ear", "box", "hp1", "hp2", "hp3", "hp4", "hp5", "mp1", "mp2", "mp3", "mp4", "mp5", "rvl", "rvs",
        "isc", "tsc", "ibk", "tbk", "aqv", "cqv", "rin", "amu", "lsd", "leg", "hdm", "toa", "gcw", "gcr", "gcg",
        "gcb", "gcy", "gcv", "opm", "gpm", "neg", "tr1", "tr2", "g33", "j34", "ass", "xyz", "hst", "msf", "vip",
        "qf1", "qf2", "qey", "qbr", "qhr", "bks", "bkd", "d33", "g34", "vps", "skc", "gsv", "gsr", "gsb", "gsy",
        "gsg", "gsw", "sku", "trs", "bbb", "mss", "hfh", "gpv", "gpr", "gpb", "gpy", "gpg", "gpw", "skz", "gzv",
        "glr", "glb", "gly", "glg", "glw", "skl", "cm2", "std", "ice", "ktr", "wrb", "axf", "ces", "clw", "btl",
        "skr", "9ar", "9wb", "9xf", "9cs", "9lw", "9tw", "9qr", "7ar", "7wb", "7xf", "7cs", "7lw", "7tw", "7qr",
        "bsd", "tow", "fld", "hbt", "tax", "hgl", "vou", "crn", "pk1", "pk2", "pk3", "bey", "fed", "ceh", "dhn",
        "mbr", "tes", "bet", "axe", "fla", "hax", "mac", "scm", "buc", "lrg", "kit", "sml", "sbw", "jav", "sst",
        "wnd", "scp", "ssd", "cap", "qui", "gfr", "gfb"};
    // EXPECT and not ASSERT, so one run names all the missing codes.
    for (const char* code : fixed)
        EXPECT_NE(byCode(code), nullptr) << code;
    // Rune codes have two digits: 7 becomes "r07" and 12 becomes "r12".
    for (int rune = 1; rune <= 25; ++rune)
        EXPECT_NE(byCode(("r" + std::string(rune < 10 ? "0" : "") + std::to_string(rune)).c_str()), nullptr)
            << rune;
    // Six prefixes with fifteen one-character tiers each, from "am1" to "drf": 90 codes.
    for (const char* prefix : {"am", "ob", "ne", "pa", "ba", "dr"})
        for (const char tier : std::string("123456789abcdef"))
            EXPECT_NE(byCode((prefix + std::string(1, tier)).c_str()), nullptr) << prefix << tier;
    // The codes the affix tables name, with the kinds they expect.
    const std::pair<const char*, const char*> shared[] = {
        {"ssd", "swor"}, {"lsd", "swor"}, {"hax", "axe"},  {"sbw", "bow"},  {"sst", "staf"}, {"cap", "helm"},
        {"qui", "tors"}, {"buc", "shld"}, {"rin", "ring"}, {"amu", "amul"}, {"gcr", "gem"},  {"gfr", "gem"},
        {"gsr", "gem"},  {"gcb", "gem"},  {"gfb", "gem"},  {"gsb", "gem"},  {"r01", "rune"}, {"r05", "rune"}};
    // The item's own type must be the named one, not just a descendant of it. An item without a
    // row compares as -1 and is not dereferenced.
    for (const auto& [code, type] : shared)
        EXPECT_EQ(byCode(code) ? byCode(code)->wType : -1, typeOf(type)) << code;
    // Quest items carry the id of the quest that handles them plus one.
    const std::pair<const char*, int> quests[] = {{"hdm", 4},  {"bks", 5},  {"box", 10}, {"hst", 10}, {"qf2", 17},
                                                  {"g33", 18}, {"j34", 19}, {"hfh", 25}, {"tr2", 34}};
    // With the plus one, 4 on "hdm" stands for quest id 3.
    for (const auto& [code, quest] : quests)
        EXPECT_EQ(byCode(code)->nQuest, quest) << code;
    // The guardians' equipment upgrades by tier.
    for (const char* code : {"bsd", "tow", "fld", "hbt", "tax", "hgl", "vou", "crn"})
    {
        // Both higher tiers must lead to a real row here. The sweep over all items in the next
        // test also accepts a blank tier code, which would leave these without an upgrade.
        const ItemsRecord* item = byCode(code);
        EXPECT_NE(DataTblsGetItemIndexFromCode(item->dwUberCode), -1) << code;
        EXPECT_NE(DataTblsGetItemIndexFromCode(item->dwUltraCode), -1) << code;
    }
}

TEST_F(ItemsSample, EveryItemResolvesItsLinksAndHasARatio)
{
    const ItemsTable* table = DataTblsGetItemsTable();
    // The three counts show that each source file gave at least one row to the merged table.
    ASSERT_GT(table->weaponsCount, 0);
    ASSERT_GT(table->armorCount, 0);
    ASSERT_GT(table->miscCount, 0);
    // Two placeholder codes that stand for nothing: "xxx" in the upgrade columns and "non" in the
    // better gem column. They are accepted below without an item row.
    const std::uint32_t none = sCode("xxx"), noGem = sCode("non");
    // A blank cell or an absent column names nothing.
    const auto empty = [](std::uint32_t code) { return code == 0 || code == ExcelMakeCode(""); };
    for (std::int32_t i = 0; i < table->count; ++i)
    {
        const ItemsRecord& item = table->rows[i];
        // Unpacks the code for the failure trace, lowest byte first. The fifth character stays
        // zero and ends the string.
        char code[5] = {};
        for (int c = 0; c < 4; ++c)
            code[c] = static_cast<char>(item.dwCode >> (8 * c));
        SCOPED_TRACE(code);
        // The lookup returns the first row with a code, so the second of two equal codes would
        // give a smaller number than i.
        EXPECT_EQ(DataTblsGetItemIndexFromCode(item.dwCode), i) << "codes are unique";
        // Stops the test here because the matrix answers no for a type outside the table, which
        // would quietly skip the weapon check below.
        ASSERT_LT(item.wType, DataTblsGetItemTypesCount());
        EXPECT_NE(item.wNameStr, DATA_TBLS_STRING_MISSING);
        EXPECT_LE(item.nMinAc, item.nMaxAc);
        EXPECT_EQ(item.nTransmogrify, 0);
        // A tier code may be blank; if it isn't, it has to be the code of an item, or an upgrade
        // would lead nowhere.
        for (std::uint32_t tier : {item.dwUberCode, item.dwUltraCode, item.dwNormCode})
            EXPECT_TRUE(empty(tier) || DataTblsGetItemIndexFromCode(tier) >= 0);
        for (std::uint32_t upgrade : {item.dwNightmareUpgrade, item.dwHellUpgrade})
            EXPECT_TRUE(upgrade == none || DataTblsGetItemIndexFromCode(upgrade) >= 0);
        EXPECT_TRUE(empty(item.dwBetterGem) || item.dwBetterGem == noGem ||
                    DataTblsGetItemIndexFromCode(item.dwBetterGem) >= 0);
        // The hit class is required of weapons alone; other items may leave it at 0xFF, the
        // not-found value of a one-byte link.
        if (DataTblsItemTypeMatrixIsA(item.wType, ITEM_TYPE_WEAPON))
        {
            EXPECT_NE(item.nHitClass, 0xFF);
        }
        // The not-found value of a two-byte link, so every item must name a sound that the sounds
        // table has.
        EXPECT_NE(item.wDropSound, 0xFFFF);
        // 20 and 74 are the fixed ids of "gem" and "rune"; both must count as type 53, "sock".
        if (item.wType == 20 || item.wType == 74)
        {
            EXPECT_TRUE(DataTblsItemTypeMatrixIsA(item.wType, 53));
        }
        // Each item is looked up under both versions, whatever its own version column says.
        for (std::int32_t version : {0, 100})
            EXPECT_NE(DataTblsGetItemRatioRecord(i, 0, version), nullptr) << version;
        for (int s = 0; s < ITEMS_STAT_COUNT; ++s)
        {
            // -1 means the slot has no formula, and then its stat may be missing. A slot with a
            // formula must name a stat that was found.
            if (item.nCalc[s] != -1)
            {
                EXPECT_NE(item.wStat[s], 0xFFFF) << "stat " << s;
            }
        }
    }
    // One item of each kind: "9ss" is a higher tier, "ssd" is a normal one, and the type of "ob1"
    // belongs to a class.
    EXPECT_TRUE(ItemsRecordIsUberOrUltra(DataTblsGetItemIndexFromCode(sCode("9ss"))));
    EXPECT_FALSE(ItemsRecordIsUberOrUltra(DataTblsGetItemIndexFromCode(sCode("ssd"))));
    EXPECT_TRUE(ItemsRecordTypeHasClass(DataTblsGetItemIndexFromCode(sCode("ob1"))));
}

TEST_F(ItemsSample, GambleBooksAndQualityRows)
{
    const GambleTable* gamble = DataTblsGetGambleTable();
    // The next two lines read entries 0 and 1 without another check.
    ASSERT_GE(gamble->count, 2);
    // Gamble entries are positions in the merged item table, not codes, so the code is looked up
    // first. The cast matches the unsigned entry.
    EXPECT_EQ(gamble->items[0], static_cast<std::uint32_t>(DataTblsGetItemIndexFromCode(sCode("rin"))));
    EXPECT_EQ(gamble->items[1], static_cast<std::uint32_t>(DataTblsGetItemIndexFromCode(sCode("amu"))));
    // Scrolls and tomes: "tsc" is books row 0, "isc" row 1.
    ASSERT_EQ(DataTblsGetBooksTable()->count, 2);
    EXPECT_EQ(DataTblsGetBookRecord(0)->dwScrollSpellCode, sCode("tsc"));
    EXPECT_EQ(DataTblsGetBookRecord(0)->dwBookSpellCode, sCode("tbk"));
    EXPECT_EQ(DataTblsGetBookRecord(1)->dwScrollSpellCode, sCode("isc"));
    EXPECT_EQ(DataTblsGetBookRecord(1)->dwBookSpellCode, sCode("ibk"));
    for (std::int32_t row = 0; row < 2; ++row)
        EXPECT_NE(DataTblsGetBookRecord(row)->wName, DATA_TBLS_STRING_MISSING);

    const QualityItemsTable* quality = DataTblsGetQualityItemsTable();
    ASSERT_GT(quality->count, 0);
    EXPECT_LE(quality->count, 10);
    for (std::int32_t row = 0; row < quality->count; ++row)
    {
        const QualityItemsRecord& record = quality->rows[row];
        EXPECT_NE(record.mods[0].nCode, -1) << row;
        EXPECT_NE(record.wEffectStr[0], 0) << row;
        // Holds both ways: a second mod needs a count of 2, and a count of 2 needs a second mod.
        EXPECT_EQ(record.mods[1].nCode != -1, record.nNumMods == 2) << row;
    }
    // Stays true once a row matches, so "Cracked" may be in any row.
    bool cracked = false;
    for (std::int32_t row = 0; row < DataTblsGetLowQualityItemsTable()->count; ++row)
    {
        EXPECT_NE(DataTblsGetLowQualityItemRecord(row)->wNameStr, 0) << row;
        cracked = cracked || std::string(DataTblsGetLowQualityItemRecord(row)->szName) == "Cracked";
    }
    EXPECT_TRUE(cracked);
}
} // namespace

namespace
{
// Collects the kinds and events that the data really uses, then asks for each number expected.
// Sets make repeats harmless, and numbers beyond the expected ones are not refused.
TEST_F(ItemsSample, EveryUseKindAndItemEventHasItsItemOrStat)
{
    std::set<std::int32_t> kinds;
    // Needs no count: the record getter gives null past the last item, and that ends the loop.
    for (std::uint32_t i = 0;; ++i)
    {
        const ItemsRecord* item = DataTblsGetItemRecord(i);
        if (!item)
            break;
        kinds.insert(item->nPSpell);
    }
    for (std::int32_t kind = 1; kind <= 11; ++kind)
        EXPECT_TRUE(kinds.count(kind)) << "no item of use kind " << kind;
    std::set<std::int32_t> entries;
    // Looks at the first event slot of each stat. A zero event means the slot is unused, so its
    // function number is not collected.
    for (std::int32_t stat = 0; stat < DataTblsGetItemStatCostCount(); ++stat)
        if (const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(stat); row && row->wItemEvent[0])
            entries.insert(row->wItemEventFunc[0]);
    // The list has gaps: nothing is asked for 1 to 5 or for 22 to 27.
    for (std::int32_t entry : {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 28, 29, 30, 31})
        EXPECT_TRUE(entries.count(entry)) << "no stat runs item event " << entry;
}
} // namespace
