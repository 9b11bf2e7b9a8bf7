// The base item table: every column at its offset, the merge of weapons, armor and misc
// into one item index, the code index and classic list, the item formulas and their
// code file, reloading from compiled files, refusals and the record services.
#include "items_fixture.h"

#include <cstring>

#include "platform/win32/kernel_object.h"
#include "util/formula.h"

namespace
{
// One number column of the item record: its header text, its byte offset, and how wide and signed
// the stored field is. The tests write a value under the header and read it back at the offset, so
// a wrong offset in the loader can't hide behind its own definitions.
struct Plain
{
    const char* column;
    std::size_t offset;
    int width;
    bool isSigned;
};
// Every plain number column, written out from the record layout.
const Plain kPlain[] = {
    {"pSpell", 148, 4, true},          {"spelldesc", 180, 1, true},      {"minac", 204, 4, true},
    {"maxac", 208, 4, true},           {"gamble cost", 212, 4, true},    {"speed", 216, 4, true},
    {"bitfield1", 220, 4, true},       {"cost", 224, 4, true},           {"minstack", 228, 4, true},
    {"maxstack", 232, 4, true},        {"spawnstack", 236, 4, true},     {"gemoffset", 240, 4, true},
    {"version", 246, 2, true},         {"auto prefix", 248, 2, true},    {"missiletype", 250, 2, true},
    {"rarity", 252, 1, true},          {"level", 253, 1, true},          {"mindam", 254, 1, false},
    {"maxdam", 255, 1, false},         {"minmisdam", 256, 1, true},      {"maxmisdam", 257, 1, true},
    {"2handmindam", 258, 1, false},    {"2handmaxdam", 259, 1, false},   {"rangeadder", 260, 1, false},
    {"strbonus", 262, 2, true},        {"dexbonus", 264, 2, true},       {"reqstr", 266, 2, true},
    {"reqdex", 268, 2, true},          {"absorbs", 270, 1, false},       {"invwidth", 271, 1, true},
    {"invheight", 272, 1, true},       {"block", 273, 1, false},         {"durability", 274, 1, false},
    {"nodurability", 275, 1, true},    {"missile", 276, 1, false},       {"component", 277, 1, true},
    {"rArm", 278, 1, false},           {"lArm", 279, 1, false},          {"torso", 280, 1, false},
    {"legs", 281, 1, false},           {"rspad", 282, 1, false},         {"lspad", 283, 1, false},
    {"2handed", 284, 1, false},        {"useable", 285, 1, true},        {"subtype", 290, 1, false},
    {"dropsfxframe", 296, 1, true},    {"unique", 297, 1, true},         {"quest", 298, 1, true},
    {"questdiffcheck", 299, 1, true},  {"transparent", 300, 1, true},    {"transtbl", 301, 1, true},
    {"lightradius", 303, 1, true},     {"belt", 304, 1, true},           {"autobelt", 305, 1, true},
    {"stackable", 306, 1, true},       {"spawnable", 307, 1, true},      {"spellicon", 308, 1, false},
    {"durwarning", 309, 1, true},      {"qntwarning", 310, 1, true},     {"hasinv", 311, 1, false},
    {"gemsockets", 312, 1, false},     {"Transmogrify", 313, 1, false},  {"TMogMin", 314, 1, false},
    {"TMogMax", 315, 1, false},        {"1or2handed", 317, 1, false},    {"gemapplytype", 318, 1, true},
    {"levelreq", 319, 1, true},        {"magic lvl", 320, 1, true},      {"Transform", 321, 1, true},
    {"InvTrans", 322, 1, true},        {"compactsave", 323, 1, false},   {"SkipName", 324, 1, true},
    {"Nameable", 325, 1, true},        {"VessaMin", 326, 1, true},       {"BramMin", 327, 1, true},
    {"TollaMin", 328, 1, true},        {"NoorMin", 329, 1, true},        {"FerrisMin", 330, 1, true},
    {"OswinMin", 331, 1, true},        {"KellMin", 332, 1, true},        {"DorranMin", 333, 1, true},
    {"SableMin", 334, 1, true},        {"PimMin", 335, 1, true},         {"LioraMin", 336, 1, true},
    {"EldonMin", 337, 1, true},        {"GrunMin", 338, 1, true},        {"MirelleMin", 339, 1, true},
    {"AnwenMin", 340, 1, true},        {"BrakkMin", 341, 1, true},       {"YsoldeMin", 342, 1, true},
    {"VessaMax", 343, 1, true},        {"BramMax", 344, 1, true},        {"TollaMax", 345, 1, true},
    {"NoorMax", 346, 1, true},         {"FerrisMax", 347, 1, true},      {"OswinMax", 348, 1, true},
    {"KellMax", 349, 1, true},         {"DorranMax", 350, 1, true},      {"SableMax", 351, 1, true},
    {"PimMax", 352, 1, true},          {"LioraMax", 353, 1, true},       {"EldonMax", 354, 1, true},
    {"GrunMax", 355, 1, true},         {"MirelleMax", 356, 1, true},     {"AnwenMax", 357, 1, true},
    {"BrakkMax", 358, 1, true},        {"YsoldeMax", 359, 1, true},      {"VessaMagicMin", 360, 1, true},
    {"BramMagicMin", 361, 1, true},    {"TollaMagicMin", 362, 1, true},  {"NoorMagicMin", 363, 1, true},
    {"FerrisMagicMin", 364, 1, true},  {"OswinMagicMin", 365, 1, true},  {"KellMagicMin", 366, 1, true},
    {"DorranMagicMin", 367, 1, true},  {"SableMagicMin", 368, 1, true},  {"PimMagicMin", 369, 1, true},
    {"LioraMagicMin", 370, 1, true},   {"EldonMagicMin", 371, 1, true},  {"GrunMagicMin", 372, 1, true},
    {"MirelleMagicMin", 373, 1, true}, {"AnwenMagicMin", 374, 1, true},  {"BrakkMagicMin", 375, 1, true},
    {"YsoldeMagicMin", 376, 1, true},  {"VessaMagicMax", 377, 1, true},  {"BramMagicMax", 378, 1, true},
    {"TollaMagicMax", 379, 1, true},   {"NoorMagicMax", 380, 1, true},   {"FerrisMagicMax", 381, 1, true},
    {"OswinMagicMax", 382, 1, true},   {"KellMagicMax", 383, 1, true},   {"DorranMagicMax", 384, 1, true},
    {"SableMagicMax", 385, 1, true},   {"PimMagicMax", 386, 1, true},    {"LioraMagicMax", 387, 1, true},
    {"EldonMagicMax", 388, 1, true},   {"GrunMagicMax", 389, 1, true},   {"MirelleMagicMax", 390, 1, true},
    {"AnwenMagicMax", 391, 1, true},   {"BrakkMagicMax", 392, 1, true},  {"YsoldeMagicMax", 393, 1, true},
    {"VessaMagicLvl", 394, 1, true},   {"BramMagicLvl", 395, 1, true},   {"TollaMagicLvl", 396, 1, true},
    {"NoorMagicLvl", 397, 1, true},    {"FerrisMagicLvl", 398, 1, true},
};

// Gives column i its test value; writing the text and checking the bytes both call it, so the two
// can't drift apart. Examples: pSpell (i = 0) gets -3500000, version (i = 12) gets 12 * 301 -
// 20000 = -16388, level (i = 16) gets -84 and mindam (i = 17) gets 67.
std::int64_t sValueFor(std::size_t i, const Plain& p)
{
    // Distinct per column, and past 16 bits for the 4-byte fields so truncation shows.
    const auto v = static_cast<std::int64_t>(i);
    // Without this case the quest column, at i = 47, would get 47 - 100 = -53 and the whole load
    // would be refused.
    if (std::string_view(p.column) == "quest")
        return 37; // a quest id plus one: the loader refuses others
    if (p.width == 4)
        return v * 70001 - 3500000;
    // Needs more than eight bits and still fits a signed 16-bit field, so a column stored as one
    // byte would show.
    if (p.width == 2)
        return v * 301 - 20000;
    // Signed bytes start below zero to show sign extension; the shift by 50 keeps the unsigned
    // ones positive. With 146 columns the largest signed value is 45, so nothing wraps.
    return p.isSigned ? v - 100 : v + 50;
}

// Base for the item tests: small link lists whose positions are the numbers the tests expect, and
// helpers that write the type table and the three item files.
class Items : public ItemsFolder
{
  protected:
    // The base SetUp must run first, because it frees the item tables and clears the links; links
    // set before it would be lost.
    void SetUp() override
    {
        ItemsFolder::SetUp();
        // The position in the list is the number stored: "frozen" is 1 and "shining" is 3. The
        // indexes are freed in the base TearDown.
        links_.states = nameIndex({"none", "frozen", "poisoned", "shining"});
        links_.itemStatCost = nameIndex({"strength", "energy", "dexterity"});
        links_.sounds = nameIndex({"none", "item_drop", "item_use"});
        links_.hitClass = codeIndex({"none", "hth", "1hss"});
        DataTblsSetItemsLinks(&links_);
    }
    // A small type table: 0 catch-all, then the types the record services look at.
    void putTypes()
    {
        // The header takes the first place, so type n is rows[1 + n] below. Types 0 to 55 exist,
        // and those not replaced have no parents.
        ItemRows rows{{"code", "equiv1", "equiv2", "class"}};
        for (int i = 0; i < 56; ++i)
            rows.push_back({"t" + std::to_string(i)});
        // Type 46 has parent 45, so "swor" counts as 46, 45 and 0. Type 38 below hangs under 45
        // too, and "tors" (51) hangs under 50.
        rows[1 + 46] = {"swor", "t45"};
        rows[1 + 38] = {"t38", "t45"};
        rows[1 + 51] = {"tors", "t50"};
        rows[1 + 10] = {"misc"};
        // Two class cases: "ele" is found in the class list, while "nope" on the next row is not
        // and must read as no class.
        rows[1 + 12] = {"cls", "t10", "", "ele"};
        rows[1 + 13] = {"ncls", "t10", "", "nope"};
        put("itemtypes", rows);
        compileMode();
        // Works on a copy so that the class list is there for the type load alone. The fixture's
        // own links are put back before this local goes out of scope.
        ItemsLinks links = links_;
        links.playerClass = codeIndex({"rng", "ele", "grv", "wrd", "brs", "shp", "shd"});
        DataTblsSetItemsLinks(&links);
        ASSERT_EQ(DataTblsLoadItemTypes(nullptr), 1);
        DataTblsSetItemsLinks(&links_);
    }
    // Writes all three files, since a load with one of them absent is refused. Compile mode is
    // left to the caller.
    void putItems(const ItemRows& weapons, const ItemRows& armor, const ItemRows& misc)
    {
        put("weapons", weapons);
        put("armor", armor);
        put("misc", misc);
    }
    ItemsLinks links_{};
};

TEST_F(Items, EveryColumnLandsAtItsOffset)
{
    // Must come before the item load: the type and type2 cells are looked up in the type table,
    // where "swor" is 46 and "misc" is 10.
    putTypes();
    std::vector<std::string> header{"code",         "flippyfile",
                                    "invfile",      "uniqueinvfile",
                                    "setinvfile",   "normcode",
                                    "ubercode",     "ultracode",
                                    "alternategfx", "BetterGem",
                                    "wclass",       "2handedwclass",
                                    "TMogType",     "NightmareUpgrade",
                                    "HellUpgrade",  "state",
                                    "cstate1",      "cstate2",
                                    "stat1",        "stat2",
                                    "stat3",        "type",
                                    "type2",        "dropsound",
                                    "usesound",     "hit class"};
    // One value under each header, in the same order. "FROZEN" shows that names match without
    // regard to case, "nothing" is in no state list, and the 40 characters don't fit their field.
    std::vector<std::string> values{"lsd",     "flplsd", "invlsd",  "invlsdu",   std::string(40, 's'),
                                    "lsd",     "9ls",    "7ls",     "alt",       "non",
                                    "1hs",     "2hs",    "tmg",     "9ls",       "xxx",
                                    "shining", "FROZEN", "nothing", "dexterity", "strength",
                                    "energy",  "swor",   "misc",    "item_use",  "item_drop",
                                    "1hss"};
    for (std::size_t i = 0; i < std::size(kPlain); ++i)
    {
        header.push_back(kPlain[i].column);
        values.push_back(std::to_string(sValueFor(i, kPlain[i])));
    }
    // The row being measured is the single weapon. Armor and misc get one short row each so that
    // the load has all its files.
    putItems({header, values}, {header, {"cap"}}, {header, {"gld"}});
    compileMode();
    ASSERT_EQ(DataTblsLoadItems(nullptr), 1);

    // Each source file is compiled by itself: weapons.bin counts its own single row, not the three
    // items of the merged table.
    const std::string bin = binRecords("weapons", 1, ITEMS_RECORD_SIZE);
    ASSERT_EQ(bin.size(), ITEMS_RECORD_SIZE);
    const char* rec = bin.data();
    for (std::size_t i = 0; i < std::size(kPlain); ++i)
        EXPECT_EQ(ItemsReadField(rec, kPlain[i].offset, kPlain[i].width, kPlain[i].isSigned),
                  sValueFor(i, kPlain[i]))
            << kPlain[i].column;
    EXPECT_STREQ(rec + 0, "flplsd");
    EXPECT_STREQ(rec + 32, "invlsd");
    EXPECT_STREQ(rec + 64, "invlsdu");
    EXPECT_EQ(std::string(rec + 96), std::string(31, 's'));
    // Codes are kept as four bytes, without a lookup: "xxx" and "non" are stored as they stand
    // although no item has them.
    const std::pair<std::size_t, const char*> codes[] = {{128, "lsd"}, {132, "lsd"}, {136, "9ls"}, {140, "7ls"},
                                                         {144, "alt"}, {188, "non"}, {192, "1hs"}, {196, "2hs"},
                                                         {200, "tmg"}, {412, "9ls"}, {416, "xxx"}};
    for (const auto& [offset, code] : codes)
        EXPECT_EQ(ItemsReadField(rec, offset, 4), ExcelMakeCode(code)) << offset;
    // Two-byte links hold positions in the lists. "dexterity" is third among the stats and reads
    // 2, "item_use" reads 2 among the sounds, and the unknown state "nothing" reads 0xFFFF.
    const std::pair<std::size_t, std::int64_t> links[] = {{152, 3}, {154, 1},  {156, 0xFFFF}, {158, 2}, {160, 0},
                                                          {162, 1}, {286, 46}, {288, 10},     {292, 2}, {294, 1}};
    for (const auto& [offset, value] : links)
        EXPECT_EQ(ItemsReadField(rec, offset, 2), value) << offset;
    EXPECT_EQ(ItemsReadField(rec, 316, 1), 2);
    // Absent formula columns hold no formula.
    for (std::size_t offset : {164, 168, 172, 176, 184})
        EXPECT_EQ(ItemsReadField(rec, offset, 4, true), -1) << offset;
    // Padding stays zero.
    for (std::size_t offset : {181, 261, 291, 302, 411, 422, 423})
        EXPECT_EQ(rec[offset], 0) << offset;
    // The record in memory matches the compiled bytes, so the merge into one table changed nothing
    // in this row.
    EXPECT_EQ(std::memcmp(DataTblsGetItemRecord(0), rec, ITEMS_RECORD_SIZE), 0);
}

TEST_F(Items, ThreeFilesMergeIntoOneItemIndex)
{
    const ItemRows header{{"code", "version", "level"}};
    ItemRows weapons = header, armor = header, misc = header;
    // "ssd" is used again in misc below, to show which row the code lookup prefers. Rows with
    // version 100 are the ones the classic list must leave out.
    weapons.insert(weapons.end(), {{"ssd", "0", "1"}, {"axe", "100", "5"}, {"sbw", "0", "3"}});
    armor.insert(armor.end(), {{"cap", "0"}, {"qui", "100"}});
    misc.insert(misc.end(), {{"gld", "0"}, {"hp1", "0"}, {"ssd", "0"}, {"key", "100"}});
    putItems(weapons, armor, misc);
    compileMode();
    ASSERT_EQ(DataTblsLoadItems(nullptr), 1);

    // The first pass checks the tables compiled from text and then reloads with the text gone; the
    // second pass repeats the checks on what came from the compiled files.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass ? "compiled files" : "text");
        const ItemsTable* table = DataTblsGetItemsTable();
        ASSERT_EQ(table->count, 9);
        // The three parts are not copies but pointers into the one row array. Weapons start at 0,
        // armor at 3 and misc at 3 + 2 = 5, and so an item index is simply the position in rows.
        EXPECT_EQ(table->weapons, table->rows);
        EXPECT_EQ(table->weaponsCount, 3);
        EXPECT_EQ(table->armor, table->rows + 3);
        EXPECT_EQ(table->armorCount, 2);
        EXPECT_EQ(table->misc, table->rows + 5);
        EXPECT_EQ(table->miscCount, 4);
        const char* order[] = {"ssd", "axe", "sbw", "cap", "qui", "gld", "hp1", "ssd", "key"};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(DataTblsGetItemRecord(i)->dwCode, ExcelMakeCode(order[i])) << i;
        EXPECT_EQ(DataTblsGetItemRecord(9), nullptr);
        // What -1 becomes as an unsigned index. It must be refused, so that a failed lookup passed
        // straight on gives null.
        EXPECT_EQ(DataTblsGetItemRecord(0xFFFFFFFFu), nullptr);

        EXPECT_EQ(DataTblsGetItemIndexFromCode(ExcelMakeCode("cap")), 3);
        EXPECT_EQ(DataTblsGetItemIndexFromCode(ExcelMakeCode("key")), 8);
        EXPECT_EQ(DataTblsGetItemIndexFromCode(ExcelMakeCode("ssd")), 0); // the first of two
        EXPECT_EQ(DataTblsGetItemIndexFromCode(ExcelMakeCode("zzz")), -1);
        // A value no lookup returns, so a call that doesn't write the index would be noticed.
        std::int32_t index = -7;
        EXPECT_EQ(DataTblsGetItemRecordByCode(ExcelMakeCode("gld"), &index), DataTblsGetItemRecord(5));
        EXPECT_EQ(index, 5);
        index = -7;
        EXPECT_EQ(DataTblsGetItemRecordByCode(ExcelMakeCode("zzz"), &index), nullptr);
        // A miss writes 0, which is also the index of the first weapon. Callers have to test the
        // returned pointer, not the index.
        EXPECT_EQ(index, 0);

        // The classic items in order, then zeros.
        const std::int32_t classic[] = {0, 2, 3, 5, 6, 7, 0, 0, 0};
        // Items 1, 4 and 8 ("axe", "qui" and "key") have version 100 and are skipped; the rest
        // close up in order. The list is as long as the item table, so three zeros follow, and
        // they can't be told from item 0 by value.
        for (int n = 0; n < 9; ++n)
            EXPECT_EQ(DataTblsGetItemLookupValue(n), classic[n]) << n;
        // Past either end the answer is -1 and not the filler zero.
        EXPECT_EQ(DataTblsGetItemLookupValue(9), -1);
        EXPECT_EQ(DataTblsGetItemLookupValue(-1), -1);

        for (const char* name : {"weapons.txt", "armor.txt", "misc.txt"})
            removeFile(name);
        // With the text removed, this load can succeed only from the compiled files.
        normalMode();
        ASSERT_EQ(DataTblsLoadItems(nullptr), 1);
    }
}

// stat(a, b) gives a * 100 + b and name id n reads 10 n, so the operands the compiler chose
// show in the result.
std::int32_t sMin(std::int32_t a, std::int32_t b, std::int32_t, void*) { return a < b ? a : b; }
std::int32_t sMax(std::int32_t a, std::int32_t b, std::int32_t, void*) { return a > b ? a : b; }
// Returns its first argument instead of a random number, so rand(7,9) is 7 on each run.
std::int32_t sRand(std::int32_t a, std::int32_t, std::int32_t, void*) { return a; }
std::int32_t sStat(std::int32_t a, std::int32_t b, std::int32_t, void*) { return a * 100 + b; }
std::int32_t sNameValue(std::int32_t id, void*) { return 10 * id; }
// The order is part of the test: the compiled code calls functions by number, and min, max, rand
// and stat are 0, 1, 2 and 3 in DataTblsItemCalcFunction. Swapping entries here would run the
// wrong function.
const FormulaFunction kFunctions[] = {{sMin, 2}, {sMax, 2}, {sRand, 2}, {sStat, 2}};

// Runs the formula that starts at an offset taken from a record field. If there is no code there,
// it records a failure and returns -99999, a value that no formula in these tests gives, so
// nothing is evaluated through a null pointer.
std::int32_t sRun(std::int32_t offset)
{
    std::int32_t length = 0;
    const std::uint8_t* code = DataTblsGetItemCalcCode(offset, &length);
    EXPECT_NE(code, nullptr) << offset;
    return code ? FormulaEvaluate(code, length, sNameValue, kFunctions, 4, nullptr) : -99999;
}

TEST_F(Items, FormulasCompileIntoTheCodeFileAndReloadWithIt)
{
    ItemRows header{{"code", "calc1", "calc2", "calc3", "len", "spelldesccalc"}};
    ItemRows weapons = header, armor = header, misc = header;
    armor.push_back({"cap"});
    // For the first formula, "dexterity" is the constant 2 and "base" is name id 1, which reads
    // 10: 2 * 100 + 10 + 3 = 213. For the length, "mod" reads 20 and "accr" reads 0, so stat gives
    // 2000.
    weapons.push_back({"ssd", "stat(dexterity, base) + 3", "", "MAX(4, 9)", "stat(mod, accr)", "rand(7,9)"});
    // "energy" is 1 and the unknown "x" is name id 0, which reads 0, so the first is 100 * 2 =
    // 200. The second breaks off after the plus. In the third, stat(strength,mod) is 0 * 100 + 20
    // = 20, and min takes the 5.
    misc.push_back({"hp1", "stat(energy,x) * 2", "1 + ", "min(stat(strength,mod),5)"});
    putItems(weapons, armor, misc);
    compileMode();
    ASSERT_EQ(DataTblsLoadItems(nullptr), 1);

    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass ? "compiled files" : "text");
        const ItemsRecord* ssd = DataTblsGetItemRecord(0);
        // Item 1 is the armor row, which has no formulas, so the misc row is item 2.
        const ItemsRecord* hp1 = DataTblsGetItemRecord(2);
        ASSERT_TRUE(ssd && hp1);
        EXPECT_EQ(ssd->nCalc[0], 0); // the first formula starts the code
        EXPECT_EQ(sRun(ssd->nCalc[0]), 213);
        // An empty cell gives -1. It can't be 0, because 0 is the real offset of the first
        // formula.
        EXPECT_EQ(ssd->nCalc[1], -1);
        EXPECT_EQ(sRun(ssd->nCalc[2]), 9);
        EXPECT_EQ(sRun(ssd->nLen), 2000); // "mod" is name id 2, anything else 0
        EXPECT_EQ(sRun(ssd->nSpellDescCalc), 7);
        EXPECT_EQ(sRun(hp1->nCalc[0]), 200);
        // A formula that fails to compile costs just its own field: the load still returned 1 and
        // the next formula of the same row works.
        EXPECT_EQ(hp1->nCalc[1], -1); // does not compile
        EXPECT_EQ(sRun(hp1->nCalc[2]), 5);
        EXPECT_EQ(hp1->nLen, -1);
        EXPECT_EQ(hp1->nSpellDescCalc, -1);
        // The code file holds exactly the code the fields point into.
        const DataTblsCode* code = DataTblsGetItemsCode();
        ASSERT_NE(code->data, nullptr);
        // The file is the bare code, without a count in front, unlike the record files.
        EXPECT_EQ(getFile("itemscode.bin"), std::string(reinterpret_cast<const char*>(code->data), code->size));
        // Code is added in column order, so the later formula of a row lies further on. The failed
        // one in between doesn't disturb the offsets.
        EXPECT_GT(hp1->nCalc[2], hp1->nCalc[0]);

        // The code file stays: the compiled records hold offsets into it, so the reload needs
        // both.
        for (const char* name : {"weapons.txt", "armor.txt", "misc.txt"})
            removeFile(name);
        normalMode();
        ASSERT_EQ(DataTblsLoadItems(nullptr), 1);
    }
}

TEST_F(Items, CalcCallbacksFollowTheFunctionNames)
{
    // Names match whole and without regard to case: "MAX" is found, while "stats" is not taken for
    // "stat". -1 means no such function.
    const std::pair<const char*, int> functions[] = {{"min", 0},    {"MAX", 1}, {"Rand", 2},  {"stat", 3},
                                                     {"skill", -1}, {"", -1},   {"stats", -1}};
    for (const auto& [name, number] : functions)
        EXPECT_EQ(DataTblsItemCalcFunction(name), number) << name;
    EXPECT_EQ(DataTblsItemCalcArgCount(0), 2);
    // The count is 2 for a number outside the table as well.
    EXPECT_EQ(DataTblsItemCalcArgCount(77), 2);

    // One name as the compiler would ask about it, with the function call it stands in. An
    // expected isConstant of 7 means that the callback must leave the flag alone.
    struct Case
    {
        const char* name;
        int opcode, operand;
        int value, isConstant;
    };
    // Inside a call of stat, a stat name becomes its row number and is marked constant, while
    // "base" and "mod" become name ids to be read when the formula runs. In another function or
    // outside a call the answer is 0 and the flag isn't touched, which the last three cases show.
    const Case cases[] = {
        {"dexterity", FORMULA_CALL, ITEMS_CALC_STAT, 2, 1},
        {"STRENGTH", FORMULA_CALL, ITEMS_CALC_STAT, 0, 1},
        {"base", FORMULA_CALL, ITEMS_CALC_STAT, 1, 0},
        {"Mod", FORMULA_CALL, ITEMS_CALC_STAT, 2, 0},
        {"accr", FORMULA_CALL, ITEMS_CALC_STAT, 0, 0},
        {"dexterity", FORMULA_CALL, ITEMS_CALC_MIN, 0, 7},
        {"base", 2, ITEMS_CALC_STAT, 0, 7},
        {"mod", 0, 0, 0, 7},
    };
    for (const Case& c : cases)
    {
        int isConstant = 7; // what the compiler had set
        EXPECT_EQ(DataTblsItemCalcName(c.name, &isConstant, c.opcode, c.operand), c.value) << c.name;
        EXPECT_EQ(isConstant, c.isConstant) << c.name << " " << c.opcode << " " << c.operand;
    }
}

TEST_F(Items, RefusedLoadsLeaveNothingInstalled)
{
    EXPECT_EQ(DataTblsGetItemRecord(0), nullptr); // before any load
    EXPECT_EQ(DataTblsGetItemLookupValue(0), -1);

    const ItemRows header{{"code", "calc1"}};
    // Weapons and misc are there and armor is not, so the load has to fail with part of its input
    // already available.
    put("weapons", {header[0], {"ssd", "1+2"}});
    put("misc", {header[0], {"gld"}});
    compileMode();
    SetLastError(0);
    EXPECT_EQ(DataTblsLoadItems(nullptr), 0); // no armor table
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A refusal leaves no part behind: rows, code index and formula code are all empty, although
    // the weapons file was good and had a formula.
    EXPECT_EQ(DataTblsGetItemsTable()->count, 0);
    EXPECT_EQ(DataTblsGetItemsTable()->rows, nullptr);
    EXPECT_EQ(DataTblsGetItemIndexFromCode(ExcelMakeCode("ssd")), -1);
    EXPECT_EQ(DataTblsGetItemsCode()->data, nullptr);

    // A compiled file whose formula field points past the code read back.
    put("armor", {header[0], {"cap"}});
    // Compiles a good set first; its record files are the ones that the next load reads beside the
    // emptied code file.
    ASSERT_EQ(DataTblsLoadItems(nullptr), 1);
    // Makes sure that the weapon really holds an offset. With -1 there, the empty code file would
    // be no contradiction and the refusal below would prove nothing.
    ASSERT_GE(DataTblsGetItemRecord(0)->nCalc[0], 0);
    normalMode();
    // With no code bytes at all, even offset 0 is past the end.
    putFile("itemscode.bin", "");
    SetLastError(0);
    EXPECT_EQ(DataTblsLoadItems(nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    // The earlier load in this test had succeeded; its table must be gone too, not kept in place
    // of the refused one.
    EXPECT_EQ(DataTblsGetItemsTable()->count, 0);
    EXPECT_EQ(DataTblsGetItemRecord(0), nullptr);
}

// The quest column is a quest id plus one: 0-41 loads, anything else is refused naming the
// file and its row.
TEST_F(Items, AQuestColumnOutsideTheQuestIdsIsRefusedWithItsRow)
{
    const ItemRows header{{"code", "quest"}};
    // Both sides of the upper limit, 41 and 42, and values below and far above the range. The text
    // goes into the quest cell as it stands.
    const struct
    {
        const char* misc;
        bool loads;
    } cases[] = {{"0", true}, {"41", true}, {"42", false}, {"-1", false}, {"200", false}};
    for (const auto& c : cases)
    {
        // "gld" is misc row 0 with an empty quest and "bks" is misc row 1. In the merged table
        // "bks" is item 3, after one weapon, one armor and "gld".
        putItems({header[0], {"ssd"}}, {header[0], {"cap"}}, {header[0], {"gld"}, {"bks", c.misc}});
        compileMode();
        EXPECT_EQ(DataTblsLoadItems(nullptr), c.loads ? 1 : 0) << c.misc;
        if (c.loads)
            EXPECT_EQ(DataTblsGetItemRecord(3)->nQuest, std::atoi(c.misc));
        else
        {
            // The message counts rows inside the misc file from 0, so it says row 1 and not the
            // merged index 3.
            EXPECT_NE(std::string(DataTblsGetLastError()).find("misc row 1 has a quest outside 0-41"),
                      std::string::npos)
                << DataTblsGetLastError();
            // The cases share one test, so the table of a case that loaded before must be gone
            // after a refusal.
            EXPECT_EQ(DataTblsGetItemsTable()->count, 0) << c.misc;
        }
    }
}

TEST_F(Items, RecordServicesReadTypesThroughTheMatrix)
{
    // The services find a type's parents and class in the type table, so it is loaded before the
    // items. The numbers 45, 46, 50 and 10 below are its rows.
    putTypes();
    const ItemRows header{{"code", "type", "type2", "ubercode", "ultracode", "quest"}};
    ItemRows weapons = header, armor = header, misc = header;
    weapons.insert(weapons.end(), {
                                      {"sw1", "swor", "", "sw2", "sw3"},      // 0 normal tier
                                      {"sw2", "swor", "", "sw2", "sw3"},      // 1 exceptional
                                      {"sw3", "swor", "", "sw2", "sw3", "1"}, // 2 elite, but a quest item
                                      {"thr", "t38", "", "thr"},              // 3 thrown
                                  });
    armor.insert(armor.end(), {{"ar1", "tors", "", "", "ar1"}}); // 4 elite armour
    misc.insert(misc.end(), {
                                {"msc", "misc", "", "msc"}, // 5 neither weapon nor armour
                                {"cl1", "cls"},             // 6 class item
                                {"cl2", "ncls"},            // 7 class code not found
                                {"ty2", "misc", "swor"},    // 8 sword by its second type
                                {"bad", "zzzz"},            // 9 no type
                            });
    putItems(weapons, armor, misc);
    compileMode();
    ASSERT_EQ(DataTblsLoadItems(nullptr), 1);

    // An item is a higher tier when its own code is its uber or ultra code: "sw2" and "ar1" are,
    // "sw1" is not. Three rows match their own code and still say no: "sw3" has a quest, "thr" is
    // of type 38 and "msc" is neither weapon nor armour.
    const bool uber[] = {false, true, false, false, true, false, false, false, false, false};
    // Only "cl1" has a type with a class that was found. "cl2" names a class outside the list,
    // which counts as none.
    const bool hasClass[] = {false, false, false, false, false, false, true, false, false, false};
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(ItemsRecordIsUberOrUltra(i), uber[i]) << i;
        EXPECT_EQ(ItemsRecordTypeHasClass(i), hasClass[i]) << i;
    }
    // One before the first item and one past the last of the ten. Even the catch-all type 0 is
    // refused for an item that doesn't exist.
    for (int outside : {-1, 10})
    {
        EXPECT_FALSE(ItemsRecordIsUberOrUltra(outside));
        EXPECT_FALSE(ItemsRecordTypeHasClass(outside));
        EXPECT_FALSE(ItemsRecordCheckItemType(outside, 0));
    }
    // Item 0 is a "swor": it matches its own type 46, the parent 45 and the catch-all 0, but not
    // the armour branch at 50.
    EXPECT_TRUE(ItemsRecordCheckItemType(0, 45));
    EXPECT_TRUE(ItemsRecordCheckItemType(0, 46));
    EXPECT_TRUE(ItemsRecordCheckItemType(0, 0));
    EXPECT_FALSE(ItemsRecordCheckItemType(0, 50));
    EXPECT_TRUE(ItemsRecordCheckItemType(3, 45));
    EXPECT_TRUE(ItemsRecordCheckItemType(4, 50));
    EXPECT_TRUE(ItemsRecordCheckItemType(8, 45)); // through type2
    // The first type still counts when a second one is given, so this item is both a 10 and a 45.
    EXPECT_TRUE(ItemsRecordCheckItemType(8, 10));
    // Its type code "zzzz" is unknown, and an item without a type doesn't match even the
    // catch-all.
    EXPECT_FALSE(ItemsRecordCheckItemType(9, 0));
    // The count is one past the last type. The -1 below is refused as well, although the plain
    // walk DataTblsItemTypeIsA says yes to a wanted type below zero.
    EXPECT_FALSE(ItemsRecordCheckItemType(0, DataTblsGetItemTypesCount()));
    EXPECT_FALSE(ItemsRecordCheckItemType(0, -1));
}

TEST_F(Items, GemsLoaderGetsWritableRows)
{
    // Starts with a gem offset of 5, so reading it through the returned rows shows that they are
    // the loaded ones.
    put("weapons", {{"code", "gemoffset"}, {"ssd", "5"}});
    put("armor", {{"code"}, {"cap"}});
    put("misc", {{"code"}, {"gcr"}});
    compileMode();
    ASSERT_EQ(DataTblsLoadItems(nullptr), 1);
    std::int32_t count = 0;
    ItemsRecord* rows = DataTblsGetItemsRecordsForGems(&count);
    // The count covers all three files, so the misc row "gcr" is item 2 and can be reached for
    // writing.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(rows[0].nGemOffset, 5);
    // Written through the returned pointer and read back through the ordinary getter on the next
    // line: both must see the same storage, because a change made to a copy would be lost.
    rows[2].nGemOffset = 0;
    EXPECT_EQ(DataTblsGetItemRecord(2)->nGemOffset, 0);
}
} // namespace
