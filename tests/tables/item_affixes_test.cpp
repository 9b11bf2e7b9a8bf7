// The affix, unique, set, gem and rune tables compiled from small text tables: columns
// land at their offsets in the compiled files, the merged affix tables number their rows
// from 1, the loaders derive row numbers, names, set members and base-item gem links, and
// bad input (row limits, more gems than items, a server rune file) is refused cleanly.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "lang/string_table.h"
#include "platform/path.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_sets.h"
#include "tables/table_folder.h"

namespace
{
std::uint32_t sCode(const char* text) { return ExcelMakeCode(text); }

// Assembles up to eight bytes, lowest first: 64 00 gives 100. The cast to an unsigned byte stops a
// value such as 0xFF from spreading its sign over the higher bits, and at() throws on a file that
// is too short instead of reading past its end.
std::uint64_t sBytes(const std::string& image, std::size_t at, int width)
{
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= std::uint64_t{static_cast<std::uint8_t>(image.at(at + i))} << (8 * i);
    return v;
}

// One cell of a one-row fixture and what its field in the compiled file must hold.
struct Cell
{
    const char* column;
    const char* text;
    std::size_t offset;
    int width;          // bytes; 0 for a text field
    // A negative number is given as its bit pattern at the field's width, so -3 in four bytes is
    // 0xFFFFFFFD. Cells that share a byte each carry the whole byte's value.
    std::uint64_t want; // the field's bytes, little-endian
};

std::string sRow(const std::vector<Cell>& cells)
{
    std::string header, row;
    for (const Cell& c : cells)
    {
        header += (header.empty() ? "" : "\t") + std::string(c.column);
        // The header can test for emptiness because column names are never empty, but a first cell
        // may be. Testing row the same way would then drop the next tab and shift the values one
        // column left, so the first cell is known by its address, which needs the loop to run by
        // reference.
        row += (&c == &cells.front() ? "" : "\t") + std::string(c.text);
    }
    return header + "\n" + row + "\n";
}

// Writes the low width bytes of value, lowest first, and drops the rest. It never grows the
// string, so at + width must already lie within it.
void sPut(std::string& bytes, std::size_t at, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// A string table file whose string index i has keys[i] as its key and text.
std::string sStringTable(const std::vector<std::string>& keys)
{
    const auto count = static_cast<std::uint32_t>(keys.size());
    // More than twice as many slots as keys, so a free one is always left and the probing below
    // must end: 8 keys get 17 slots. An empty key list still gets one slot.
    const std::uint32_t slots = count * 2 + 1;
    // The layout is the header, a two-byte slot number for each string index, the hash slots, then
    // the key texts from dataStart on.
    const std::uint32_t dataStart = STRING_TABLE_HEADER_SIZE + 2 * count + slots * STRING_TABLE_SLOT_SIZE;
    std::string bytes(dataStart, '\0');
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t slot = StringTableKeyHash(keys[i].c_str()) % slots;
        // On a collision the key moves to the next slot, wrapping from the last to the first,
        // until a slot whose first byte is still 0 turns up.
        while (bytes[STRING_TABLE_HEADER_SIZE + 2 * count + slot * STRING_TABLE_SLOT_SIZE] != 0)
            slot = (slot + 1) % slots;
        const std::size_t at = STRING_TABLE_HEADER_SIZE + 2 * count + slot * STRING_TABLE_SLOT_SIZE;
        // This array leads from a string index to its hash slot, so a key's place in the list
        // fixes its index wherever the hash puts it.
        sPut(bytes, STRING_TABLE_HEADER_SIZE + 2 * i, slot, 2);
        sPut(bytes, at + STRING_TABLE_SLOT_USED, 1, 1);
        sPut(bytes, at + STRING_TABLE_SLOT_INDEX, i, 2);
        // Key and string share one copy of the text. Both offsets are the current end of the file,
        // so they have to be taken before the text is appended at the end of the loop; the first
        // key lands exactly at dataStart.
        sPut(bytes, at + STRING_TABLE_SLOT_KEY, static_cast<std::uint32_t>(bytes.size()), 4);
        sPut(bytes, at + STRING_TABLE_SLOT_STRING, static_cast<std::uint32_t>(bytes.size()), 4);
        // The length counts the terminating zero, so "pad" is stored as 4.
        sPut(bytes, at + STRING_TABLE_SLOT_LENGTH, static_cast<std::uint32_t>(keys[i].size() + 1), 2);
        bytes += keys[i] + '\0';
    }
    sPut(bytes, STRING_TABLE_HEADER_COUNT, count, 2);
    sPut(bytes, STRING_TABLE_HEADER_SLOTS, slots, 4);
    sPut(bytes, STRING_TABLE_HEADER_DATA_START, dataStart, 4);
    // No probe run can be longer than the number of slots, so this limit never ends a lookup
    // early.
    sPut(bytes, STRING_TABLE_HEADER_MAX_PROBES, slots, 4);
    sPut(bytes, STRING_TABLE_HEADER_FILE_END, static_cast<std::uint32_t>(bytes.size()), 4);
    // Taken only after the last append, since growing the string may move its buffer. The checksum
    // covers the texts from dataStart to the end and leaves out the header, which is why it can be
    // stored there afterwards.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    sPut(bytes, STRING_TABLE_HEADER_CRC, StringTableCrc16(data + dataStart, bytes.size() - dataStart), 2);
    return bytes;
}

// What a link field of two or four bytes holds when its name isn't found. 0 can't serve for that,
// being the number of the first entry in an index.
constexpr std::uint64_t kNone16 = 0xFFFF, kNone32 = 0xFFFFFFFF;

// Supplies by hand the indexes and base items that the loaders link against. Entries are numbered
// from 0 in the order SetUp adds them, so "dex" is property 1 and "gcr" is item 3, and the
// expected link values in the tests rest on that order. A new name therefore belongs at the end of
// its list. Tables, links and strings are process-wide, so TearDown clears them after each test.
class ItemAffixesTest : public TableFolder
{
  protected:
    ExcelIndex* properties = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* itemTypes = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* itemCodes = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* playerClass = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* colors = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* sounds = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* skills = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* monTypes = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* states = ExcelCreateIndex(__FILE__, __LINE__);
    // The registered links hold a raw pointer into this buffer, so it is resized only through
    // setItems, which registers them again.
    std::vector<std::uint8_t> items;

    void SetUp() override
    {
        TableFolder::SetUp();
        for (const char* name : {"str", "dex", "res-fire", "skill"})
            ExcelCodeIndexAdd(properties, name);
        // Item types, item codes, classes and colors are keyed by the packed number of their code,
        // while properties, sounds, skills, monster types and states are keyed by name.
        for (const char* code : {"weap", "armo", "shld", "helm", "ring", "amul", "rune"})
            ExcelIndexAdd(itemTypes, sCode(code));
        for (const char* code : {"ssd", "lsd", "cap", "gcr", "gfr", "r01", "r02"})
            ExcelIndexAdd(itemCodes, sCode(code));
        for (const char* code : {"rng", "ele", "grv", "wrd", "brs", "shp", "shd"})
            ExcelIndexAdd(playerClass, sCode(code));
        for (const char* code : {"whit", "lgry", "dgry", "blac", "lblu"})
            ExcelIndexAdd(colors, sCode(code));
        for (const char* name : {"none", "item_drop", "gem_use"})
            ExcelCodeIndexAdd(sounds, name);
        // "Frozen" is skill 3 here and state 1 below, so a parameter of that name shows which
        // index was asked first.
        for (const char* name : {"Attack", "Kick", "Firebolt", "Frozen"})
            ExcelCodeIndexAdd(skills, name);
        for (const char* name : {"undead", "demon"})
            ExcelCodeIndexAdd(monTypes, name);
        for (const char* name : {"none", "frozen", "poisoned", "Blessed"})
            ExcelCodeIndexAdd(states, name);
        // Seven records, one for each item code above, so that a code's number is also its base
        // item's row.
        setItems(7);
    }
    void TearDown() override
    {
        // A string table left loaded would give real indexes to later tests that expect their keys
        // to be missing, so unloading repeats until none is left.
        while (StringTableIsLoaded())
            StringTableUnload();
        freeAll();
        // The links are cleared before the indexes are freed, so they never point at freed memory.
        DataTblsSetItemAffixesLinks(nullptr);
        for (ExcelIndex* index :
             {properties, itemTypes, itemCodes, playerClass, colors, sounds, skills, monTypes, states})
            ExcelFreeIndex(index);
        TableFolder::TearDown();
    }
    // A test loads only some of these tables, so each free also runs on tables that were never
    // loaded.
    static void freeAll()
    {
        DataTblsFreeMagicAffixes();
        DataTblsFreeRareAffixes();
        DataTblsFreeUniqueItems();
        DataTblsFreeSets();
        DataTblsFreeGems();
        DataTblsFreeRunes();
    }
    // Base item records with every gemoffset at 77, so what the gem load writes shows.
    void setItems(std::int32_t count)
    {
        items.assign(static_cast<std::size_t>(count) * ITEM_AFFIXES_BASE_ITEM_SIZE, 0);
        // The bytes 4D 00 00 00 are 77 in a little-endian field. No gem row in these tests has
        // that number, so a 77 found later means that nothing was written.
        for (std::int32_t i = 0; i < count; ++i)
            std::memcpy(
                &items[static_cast<std::size_t>(i) * ITEM_AFFIXES_BASE_ITEM_SIZE + ITEM_AFFIXES_GEM_OFFSET_AT],
                "\x4d\0\0\0", 4);
        // The fields are filled by position, and the nine indexes share one type, so two of them
        // swapped would still compile and link the wrong names.
        ItemAffixesLinks links{properties, itemTypes, itemCodes, playerClass,  colors, sounds,
                               skills,     monTypes,  states,    items.data(), count};
        DataTblsSetItemAffixesLinks(&links);
    }
    // Base and patch string tables of the program folder, loaded (beside the tables, as
    // names resolve ignoring case).
    void loadStrings(const std::vector<std::string>& keys)
    {
        const auto folder = excel().parent_path().parent_path() / "local" / "lng" / "ENG";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "string.tbl", std::ios::binary) << sStringTable(keys);
        // The patch table holds no keys, so any index a test finds comes from the base table.
        std::ofstream(folder / "patchstring.tbl", std::ios::binary) << sStringTable({});
        // The files were written without the path cache's knowledge, so it is flushed before the
        // load looks for them.
        PathCacheFlush();
        ASSERT_EQ(StringTableLoad(0, "ENG", 0), 1);
    }
    std::int32_t gemOffset(std::int32_t item) const
    {
        std::int32_t v;
        std::memcpy(
            &v, &items[static_cast<std::size_t>(item) * ITEM_AFFIXES_BASE_ITEM_SIZE + ITEM_AFFIXES_GEM_OFFSET_AT],
            4);
        return v;
    }
    // Compiles the one-row fixture of a table and checks each cell's field in its .bin.
    // Derived fields, given as {offset, width}, must be 0 in the file.
    void expectCells(const char* table, const std::vector<Cell>& cells, int (*load)(HZARCHIVE),
                     const std::vector<std::pair<std::size_t, int>>& zeros)
    {
        putText(table, sRow(cells));
        // Mode 0 compiles the text and writes the .bin file; mode 1 loads from the .bin.
        DataTblsSetTextMode(0);
        ASSERT_EQ(load(nullptr), 1) << table;
        DataTblsSetTextMode(1);
        const std::string image = getFile(std::string(table) + ".bin");
        ASSERT_GE(image.size(), 4u);
        // The file opens with a four-byte row count, 1 here, and the record follows. That is why 4
        // is added to each record offset below.
        EXPECT_EQ(sBytes(image, 0, 4), 1u) << table;
        for (const Cell& c : cells)
        {
            if (c.width == 0)
                EXPECT_STREQ(image.c_str() + 4 + c.offset, c.text) << table << " " << c.column;
            else
                EXPECT_EQ(sBytes(image, 4 + c.offset, c.width), c.want) << table << " " << c.column;
        }
        // Derived fields are filled in memory after compiling, so the file must still hold 0 even
        // where the loaded record has a value.
        for (auto [offset, width] : zeros)
            EXPECT_EQ(sBytes(image, 4 + offset, width), 0u) << table << " derived at " << offset;
    }
};

TEST_F(ItemAffixesTest, PropertyParameterIsNumberOrSkillMonTypeStateName)
{
    struct Case
    {
        const char* text;
        std::int32_t want;
    };
    // Text that starts with a digit or '-' is read as a number up to the first other character and
    // held within the 32-bit range, so "12abc" gives 12. Other text is looked up as a name, "+3"
    // included. An unknown name gives 0, which is also the number of the first skill.
    const Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"-5", -5},
        {"12abc", 12},
        {"-", 0},
        {"007", 7},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"kick", 1},
        {"Frozen", 3}, // a skill wins over a state of the same name
        {"demon", 1},
        {"poisoned", 2},
        {"blessed", 3},
        {"nobody", 0},
        {"+3", 0},
    };
    for (const Case& c : cases)
    {
        std::uint8_t record[12];
        // The fill makes stray writes visible: bytes 3 and 8, on either side of the four-byte
        // field at 4, must keep 0xAA.
        std::memset(record, 0xAA, sizeof record);
        DataTblsParsePropertyParam(c.text, record, 4, 0, 0, 0);
        std::int32_t got;
        std::memcpy(&got, record + 4, 4);
        EXPECT_EQ(got, c.want) << (c.text ? c.text : "(absent)");
        EXPECT_EQ(record[3], 0xAA);
        EXPECT_EQ(record[8], 0xAA);
    }
    DataTblsParsePropertyParam("5", nullptr, 4, 0, 0, 0); // no record: nothing happens

    // Without link indexes every name reads as 0.
    DataTblsSetItemAffixesLinks(nullptr);
    // Starts at -1 so that a 0 shows the field was written and not merely left alone.
    std::int32_t got = -1;
    DataTblsParsePropertyParam("kick", &got, 0, 0, 0, 0);
    EXPECT_EQ(got, 0);
}

TEST_F(ItemAffixesTest, MagicAffixColumnsLandAtTheirOffsets)
{
    // The loader merges three tables and refuses if one is missing, so the other two get a single
    // row each. The count of 3 at the end is one row from each.
    putText("magicprefix", "name\nSharp\n");
    putText("automagic", "name\nRangers\n");
    // Link columns hold positions: "dgry" is the third color, so 2. "nothing" is no property and
    // leaves all bits set. The mods lie 16 bytes apart from 36, which puts mod3code at 36 + 2 * 16
    // = 68.
    expectCells("magicsuffix",
                {{"name", "of Might", 0, 0, 0},
                 {"version", "100", 34, 2, 100},
                 {"mod1code", "dex", 36, 4, 1},
                 {"mod1param", "firebolt", 40, 4, 2},
                 {"mod1min", "-3", 44, 4, 0xFFFFFFFD},
                 {"mod1max", "70000", 48, 4, 70000},
                 {"mod2code", "nothing", 52, 4, kNone32},
                 {"mod3code", "res-fire", 68, 4, 2},
                 {"mod3param", "12", 72, 4, 12},
                 {"mod3min", "5", 76, 4, 5},
                 {"mod3max", "9", 80, 4, 9},
                 {"spawnable", "1", 84, 1, 1},
                 {"transformcolor", "dgry", 86, 1, 2},
                 {"level", "12", 88, 4, 12},
                 {"group", "301", 92, 4, 301},
                 {"maxlevel", "40", 96, 4, 40},
                 {"rare", "1", 100, 1, 1},
                 {"levelreq", "9", 101, 1, 9},
                 {"classspecific", "wrd", 102, 1, 3},
                 {"class", "shd", 103, 1, 6},
                 {"classlevelreq", "6", 104, 1, 6},
                 {"itype1", "armo", 106, 2, 1},
                 {"itype7", "rune", 118, 2, 6},
                 {"etype1", "helm", 120, 2, 3},
                 {"etype5", "ring", 128, 2, 4},
                 {"frequency", "4", 130, 1, 4},
                 {"divide", "1024", 132, 4, 1024},
                 {"multiply", "3", 136, 4, 3},
                 {"add", "-2", 140, 4, 0xFFFFFFFE}},
                DataTblsLoadMagicAffixes, {{32, 2}});
    EXPECT_EQ(DataTblsGetMagicAffixTable()->count, 3);
}

TEST_F(ItemAffixesTest, MagicAffixesMergeSuffixesPrefixesAutomagicFromOne)
{
    // The levels run from 1 to 6 across the three files in merge order, so each row's level equals
    // its number in the merged table. The loop below relies on this.
    putText("magicsuffix", "name\tlevel\nof Might\t1\nof Skill\t2\n");
    putText("magicprefix", "name\tlevel\nSharp\t3\nSturdy\t4\nBright\t5\n");
    putText("automagic", "name\tlevel\tclass\nRangers\t6\trng\n");
    EXPECT_EQ(DataTblsGetMagicAffixRecord(1), nullptr) << "not loaded yet";
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadMagicAffixes(nullptr), 1);
    const MagicAffixTable* table = DataTblsGetMagicAffixTable();
    ASSERT_EQ(table->count, 6);
    EXPECT_EQ(table->suffixes, table->rows);
    // Prefixes start after the 2 suffixes and automagic after 2 + 3 rows. These are positions from
    // 0, while record numbers count from 1, so record 3 is rows[2], "Sharp".
    EXPECT_EQ(table->prefixes, table->rows + 2);
    EXPECT_EQ(table->autoMagic, table->rows + 5);
    for (std::int32_t n = 1; n <= 6; ++n)
        EXPECT_EQ(DataTblsGetMagicAffixRecord(n)->nLevel, n);
    EXPECT_STREQ(DataTblsGetMagicAffixRecord(1)->szName, "of Might");
    EXPECT_STREQ(DataTblsGetMagicAffixRecord(3)->szName, "Sharp");
    // "rng" is class 0, a real class, so a row without one needs a different value: 0xFF, as the
    // next check shows.
    EXPECT_EQ(DataTblsGetMagicAffixRecord(6)->nClass, 0);
    EXPECT_EQ(DataTblsGetMagicAffixRecord(5)->nClass, 0xFF) << "an absent link column reads as none";
    EXPECT_EQ(DataTblsGetMagicAffixRecord(0), nullptr);
    EXPECT_EQ(DataTblsGetMagicAffixRecord(7), nullptr);
    // Absent parameter columns still run their callback: 0.
    EXPECT_EQ(DataTblsGetMagicAffixRecord(1)->mods[0].nParam, 0);
    // Unlike the parameter, an absent property must not read as 0, since that is "str".
    EXPECT_EQ(DataTblsGetMagicAffixRecord(1)->mods[0].nProperty, -1);

    // Read back from the compiled files alone, the rows are the same.
    std::vector<std::uint8_t> compiled(reinterpret_cast<const std::uint8_t*>(table->rows),
                                       reinterpret_cast<const std::uint8_t*>(table->rows + 6));
    // The rows were copied out above because the next load rebuilds the table they came from. With
    // one text file removed, that load can only succeed from the compiled files.
    DataTblsSetTextMode(1);
    removeFile("magicprefix.txt");
    ASSERT_EQ(DataTblsLoadMagicAffixes(nullptr), 1);
    ASSERT_EQ(DataTblsGetMagicAffixTable()->count, 6);
    EXPECT_EQ(std::memcmp(DataTblsGetMagicAffixTable()->rows, compiled.data(), compiled.size()), 0);

    // A missing table refuses the whole merge and leaves nothing loaded.
    removeFile("automagic.bin");
    EXPECT_EQ(DataTblsLoadMagicAffixes(nullptr), 0);
    // The suffix and prefix files are still there, so this also shows that no partly merged table
    // stays behind.
    EXPECT_EQ(DataTblsGetMagicAffixTable()->rows, nullptr);
    EXPECT_EQ(DataTblsGetMagicAffixRecord(1), nullptr);
}

TEST_F(ItemAffixesTest, RareAffixesMergeSuffixesThenPrefixes)
{
    putText("raresuffix", "version\titype1\titype7\tetype1\tetype4\tname\n"
                          "100\tweap\tamul\tshld\tring\tbite\n");
    putText("rareprefix", "name\nBeast\nGrim\n");
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadRareAffixes(nullptr), 1);
    const std::string image = getFile("raresuffix.bin");
    ASSERT_EQ(image.size(), 4u + RARE_AFFIX_RECORD_SIZE);
    // The types are two-byte fields: itype1 at 16 puts itype7 at 16 + 6 * 2 = 28, and etype1 at 30
    // puts etype4 at 36. "weap" is type 0, so the absent itype2 at 18 must hold 0xFFFF to differ
    // from it.
    EXPECT_EQ(sBytes(image, 4 + 14, 2), 100u);
    EXPECT_EQ(sBytes(image, 4 + 16, 2), 0u);
    EXPECT_EQ(sBytes(image, 4 + 28, 2), 5u);
    EXPECT_EQ(sBytes(image, 4 + 30, 2), 2u);
    EXPECT_EQ(sBytes(image, 4 + 36, 2), 4u);
    EXPECT_STREQ(image.c_str() + 4 + 38, "bite");
    EXPECT_EQ(sBytes(image, 4 + 18, 2), kNone16);

    const RareAffixTable* table = DataTblsGetRareAffixTable();
    ASSERT_EQ(table->count, 3);
    EXPECT_EQ(table->prefixes, table->rows + 1);
    EXPECT_STREQ(DataTblsGetRareAffixRecord(1)->szName, "bite");
    EXPECT_STREQ(DataTblsGetRareAffixRecord(3)->szName, "Grim");
    EXPECT_EQ(DataTblsGetRareAffixRecord(0), nullptr);
    EXPECT_EQ(DataTblsGetRareAffixRecord(4), nullptr);
    DataTblsFreeRareAffixes();
    // The table itself can still be fetched after the free; it is just empty, and record lookups
    // give null.
    EXPECT_EQ(DataTblsGetRareAffixTable()->count, 0);
    EXPECT_EQ(DataTblsGetRareAffixRecord(1), nullptr);
}

TEST_F(ItemAffixesTest, UniqueItemsColumnsRowsAndNames)
{
    // enabled, carry1 and ladder share the byte at 44, so each of the three expects the whole
    // byte: two bits set, and none for ladder, which is 0. Properties lie 16 bytes apart from 140,
    // which puts prop12 at 140 + 11 * 16 = 316. The unknown color "xxxx" gives 0xFF.
    expectCells("uniqueitems",
                {{"index", "Cinderfang", 2, 0, 0},
                 {"version", "100", 36, 2, 100},
                 {"code", "ssd", 40, 4, sCode("ssd")},
                 {"enabled", "1", 44, 1, 0x1 | 0x4},
                 {"carry1", "1", 44, 1, 0x1 | 0x4},
                 {"ladder", "0", 44, 1, 0x1 | 0x4},
                 {"rarity", "3", 48, 2, 3},
                 {"lvl", "17", 52, 2, 17},
                 {"lvl req", "12", 54, 2, 12},
                 {"chrtransform", "lblu", 56, 1, 4},
                 {"invtransform", "xxxx", 57, 1, 0xFF},
                 {"flippyfile", "flpssd", 58, 0, 0},
                 {"invfile", "invssdu", 90, 0, 0},
                 {"cost mult", "5", 124, 4, 5},
                 {"cost add", "5000", 128, 4, 5000},
                 {"dropsound", "item_drop", 132, 2, 1},
                 {"usesound", "gem_use", 134, 2, 2},
                 {"dropsfxframe", "12", 136, 1, 12},
                 {"prop1", "str", 140, 4, 0},
                 {"par1", "attack", 144, 4, 0},
                 {"min1", "10", 148, 4, 10},
                 {"max1", "20", 152, 4, 20},
                 {"prop12", "skill", 316, 4, 3},
                 {"par12", "kick", 320, 4, 1},
                 {"min12", "1", 324, 4, 1},
                 {"max12", "2", 328, 4, 2}},
                DataTblsLoadUniqueItems, {{0, 2}, {34, 2}});

    // "rin" is not among the item codes, yet its row is kept and counted.
    putText("uniqueitems", "index\tcode\nCinderfang\tssd\nGlimmer Band\trin\nStone Brow\tcap\n");
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadUniqueItems(nullptr), 1);
    DataTblsSetTextMode(1);
    ASSERT_EQ(DataTblsLoadUniqueItems(nullptr), 1) << "normal mode fills the index too";
    ASSERT_EQ(DataTblsGetUniqueItemsCount(), 3);
    for (std::int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(DataTblsGetUniqueItemsRecord(i)->wRow, i);
        // No string table is loaded here: every key reads as missing.
        EXPECT_EQ(DataTblsGetUniqueItemsRecord(i)->wStringIndex, ITEM_AFFIXES_STRING_MISSING);
    }
    // The lookup ignores case and returns the row number, or -1 for an unknown name, as 0 is a
    // valid row.
    EXPECT_EQ(DataTblsFindUniqueItem("glimmer band"), 1);
    EXPECT_EQ(DataTblsFindUniqueItem("Stone Brow"), 2);
    EXPECT_EQ(DataTblsFindUniqueItem("Nothing"), -1);
    EXPECT_EQ(DataTblsGetUniqueItemsRecord(3), nullptr);
    EXPECT_EQ(DataTblsGetUniqueItemsRecord(-1), nullptr);
}

TEST_F(ItemAffixesTest, RowLimitRefusesUniquesSetsAndSetItems)
{
    std::string many = "index\tset\n";
    // Writes exactly the limit, which is already one row too many. The names run from n0 to
    // n32766.
    for (int i = 0; i < ITEM_AFFIXES_ROW_LIMIT; ++i)
        many += "n" + std::to_string(i) + "\t\n";
    putText("uniqueitems", many);
    putText("setitems", many);
    putText("sets", "index\nFirst\n");
    DataTblsSetTextMode(0);
    EXPECT_EQ(DataTblsLoadUniqueItems(nullptr), 0);
    EXPECT_EQ(DataTblsGetUniqueItemsCount(), 0);
    EXPECT_EQ(DataTblsGetUniqueItemsRows(), nullptr);
    EXPECT_EQ(DataTblsLoadSets(nullptr), 0) << "set items at the limit";
    EXPECT_EQ(DataTblsGetSetsRows(), nullptr);
    EXPECT_EQ(DataTblsGetSetsCount(), 0);

    putText("sets", many);
    putText("setitems", "index\nOne\n");
    EXPECT_EQ(DataTblsLoadSets(nullptr), 0) << "sets at the limit";
    // The single set item was fine by itself, but a refused sets table leaves neither of the two
    // loaded.
    EXPECT_EQ(DataTblsGetSetItemsCount(), 0);

    // One row fewer loads.
    many.resize(many.rfind("n32766"));
    // The text was cut at its last row, n32766, which leaves n0 to n32765: 32766 rows, with 32765
    // as the last row number.
    putText("uniqueitems", many);
    EXPECT_EQ(DataTblsLoadUniqueItems(nullptr), 1);
    EXPECT_EQ(DataTblsGetUniqueItemsCount(), ITEM_AFFIXES_ROW_LIMIT - 1);
    EXPECT_EQ(DataTblsGetUniqueItemsRecord(32765)->wRow, 32765);
}

TEST_F(ItemAffixesTest, SetColumnsLandAtTheirOffsets)
{
    // One loader reads both tables, so sets can't be compiled without set items. This item names
    // the set and gives it the single member counted below.
    putText("setitems", "index\tset\nLone\tHollow Guard\n");
    // Each property takes 16 bytes, and the a and b entries alternate: pcode2a at 16 and pcode2b
    // at 32 put pcode3a at 48 and pcode5b at 16 + 7 * 16 = 128. The index column becomes the row
    // number, 0 here. The 24 bytes from 272 stay zero in the file.
    expectCells("sets",
                {{"index", "Hollow Guard", 0, 2, 0},
                 {"version", "100", 4, 2, 100},
                 {"pcode2a", "dex", 16, 4, 1},
                 {"pparam2a", "-7", 20, 4, 0xFFFFFFF9},
                 {"pmin2a", "3", 24, 4, 3},
                 {"pmax2a", "4", 28, 4, 4},
                 {"pcode2b", "str", 32, 4, 0},
                 {"pcode3a", "skill", 48, 4, 3},
                 {"pcode5b", "res-fire", 128, 4, 2},
                 {"pmax5b", "60", 140, 4, 60},
                 {"fcode1", "str", 144, 4, 0},
                 {"fparam1", "undead", 148, 4, 0},
                 {"fcode8", "dex", 256, 4, 1},
                 {"fparam8", "frozen", 260, 4, 3},
                 {"fmin8", "8", 264, 4, 8},
                 {"fmax8", "9", 268, 4, 9},
                 // The name key is a string index: 5382 when no string table has it.
                 {"name", "HollowGuard", 2, 2, DATA_TBLS_STRING_MISSING}},
                DataTblsLoadSets, {{12, 4}, {272, 8}, {280, 8}, {288, 8}});
    ASSERT_EQ(DataTblsGetSetsCount(), 1);
    EXPECT_EQ(DataTblsGetSetsRecord(0)->nMembers, 1);
    EXPECT_EQ(DataTblsFindSet("hollow guard"), 0);

    // "Hollow Guard" is resolved to its row in sets, whose text is still in the folder and is
    // compiled again by the same load. The unknown sound "nope" gives 0xFFFF, since 0 is the sound
    // "none". The a and b properties alternate from 280, which puts aprop5b at 280 + 9 * 16 = 424.
    expectCells("setitems",
                {{"index", "Hollow Helm", 2, 0, 0},
                 {"item", "cap", 40, 4, sCode("cap")},
                 {"set", "Hollow Guard", 44, 2, 0},
                 {"lvl", "11", 48, 2, 11},
                 {"lvl req", "8", 50, 2, 8},
                 {"rarity", "70000", 52, 4, 70000},
                 {"cost mult", "3", 56, 4, 3},
                 {"cost add", "75", 60, 4, 75},
                 {"chrtransform", "whit", 64, 1, 0},
                 {"invtransform", "blac", 65, 1, 3},
                 {"flippyfile", "flpcap", 66, 0, 0},
                 {"invfile", "invcaps", 98, 0, 0},
                 {"dropsound", "gem_use", 130, 2, 2},
                 {"usesound", "nope", 132, 2, kNone16},
                 {"dropsfxframe", "7", 134, 1, 7},
                 {"add func", "2", 135, 1, 2},
                 {"prop1", "res-fire", 136, 4, 2},
                 {"par1", "kick", 140, 4, 1},
                 {"min1", "1", 144, 4, 1},
                 {"max1", "2", 148, 4, 2},
                 {"prop9", "dex", 264, 4, 1},
                 {"max9", "99", 276, 4, 99},
                 {"aprop1a", "str", 280, 4, 0},
                 {"apar1a", "demon", 284, 4, 1},
                 {"amin1a", "4", 288, 4, 4},
                 {"amax1a", "5", 292, 4, 5},
                 {"aprop1b", "dex", 296, 4, 1},
                 {"aprop5b", "skill", 424, 4, 3},
                 {"apar5b", "33", 428, 4, 33},
                 {"amin5b", "6", 432, 4, 6},
                 {"amax5b", "7", 436, 4, 7}},
                DataTblsLoadSets, {{0, 2}, {34, 4}, {46, 2}});
    // The sets name index lives only while the sets text is compiled; it was this time.
    EXPECT_EQ(DataTblsGetSetItemsRecord(0)->wSet, 0);
}

TEST_F(ItemAffixesTest, SetsLinkTheFirstSixMembersInRowOrder)
{
    // The versions differ, so a set item's wSetVersion shows which set it was copied from.
    putText("sets", "index\tversion\nWarden Kit\t100\nEmpty Set\t0\nRanger Pack\t7\n");
    std::string items = "index\tset\n";
    const char* members[] = {"Warden Kit", "Ranger Pack", "Warden Kit", "Nowhere",
                             "Warden Kit", "Warden Kit",  "Warden Kit", "",
                             "Warden Kit", "Warden Kit",  "Ranger Pack"};
    // The item's number is its row. "Warden Kit" is named by rows 0, 2, 4, 5, 6, 8 and 9, one more
    // than a set can link; row 3 names no existing set, and row 7 leaves the cell empty.
    for (std::size_t i = 0; i < std::size(members); ++i)
        items += "item" + std::to_string(i) + "\t" + members[i] + "\n";
    putText("setitems", items);
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadSets(nullptr), 1);
    // Compiled once, the same links come out of the compiled files alone.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass ? "normal mode" : "compile mode");
        ASSERT_EQ(DataTblsGetSetsCount(), 3);
        ASSERT_EQ(DataTblsGetSetItemsCount(), 11);
        const SetsRecord* kit = DataTblsGetSetsRecord(0);
        ASSERT_EQ(kit->nMembers, 6);
        const std::int32_t kitRows[] = {0, 2, 4, 5, 6, 8};
        for (std::int32_t m = 0; m < 6; ++m)
        {
            const SetItemsRecord* item = DataTblsGetSetMember(0, m);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->wRow, kitRows[m]);
            EXPECT_EQ(item->wMember, m);
            EXPECT_EQ(item->wSetVersion, 100);
        }
        EXPECT_EQ(DataTblsGetSetMember(0, 6), nullptr);
        // Row 9 still knows its set but is not linked: it gets no version and keeps wMember 0, the
        // same number as the first member. wMember alone therefore doesn't prove membership.
        const SetItemsRecord* seventh = DataTblsGetSetItemsRecord(9);
        EXPECT_EQ(seventh->wSet, 0);
        EXPECT_EQ(seventh->wMember, 0);
        EXPECT_EQ(seventh->wSetVersion, 0);
        EXPECT_EQ(DataTblsGetSetsRecord(1)->nMembers, 0);
        EXPECT_EQ(DataTblsGetSetMember(1, 0), nullptr);
        const SetsRecord* pack = DataTblsGetSetsRecord(2);
        ASSERT_EQ(pack->nMembers, 2);
        // "Ranger Pack" is named by rows 1 and 10, so its second member is row 10.
        EXPECT_EQ(DataTblsGetSetMember(2, 1)->wRow, 10);
        EXPECT_EQ(DataTblsGetSetMember(2, 1)->wMember, 1);
        EXPECT_EQ(DataTblsGetSetMember(2, 1)->wSetVersion, 7);
        // An unknown set name and an empty cell end the same way, in SET_ITEMS_NO_SET. 0 would
        // mean "Warden Kit".
        for (std::int32_t unlinked : {3, 7})
        {
            EXPECT_EQ(DataTblsGetSetItemsRecord(unlinked)->wSet, SET_ITEMS_NO_SET);
            EXPECT_EQ(DataTblsGetSetItemsRecord(unlinked)->wMember, 0);
        }
        EXPECT_EQ(DataTblsFindSetItem("ITEM10"), 10);
        EXPECT_EQ(DataTblsGetSetItemsRecord(4)->wStringIndex, ITEM_AFFIXES_STRING_MISSING);
        // Sets up the next pass: with both text files gone, the reload has only the compiled
        // files, and the checks above run on them again.
        DataTblsSetTextMode(1);
        removeFile("sets.txt");
        removeFile("setitems.txt");
        ASSERT_EQ(DataTblsLoadSets(nullptr), 1);
    }
    DataTblsFreeSets();
    EXPECT_EQ(DataTblsGetSetsCount(), 0);
    EXPECT_EQ(DataTblsGetSetMember(0, 0), nullptr);
    EXPECT_EQ(DataTblsFindSetItem("item1"), -1);
}

TEST_F(ItemAffixesTest, GemColumnsAndBaseItemGemOffsets)
{
    // Each of the three groups holds three mods of 16 bytes: weapon from 48, helm from 48 + 48 =
    // 96, shield from 144. So shieldmod3code is at 144 + 2 * 16 = 176.
    expectCells("gems",
                {{"name", "Chipped Ruby", 0, 0, 0},
                 {"letter", "Ru", 32, 0, 0},
                 {"code", "gcr", 40, 4, 3},
                 {"nummods", "1", 46, 1, 1},
                 {"transform", "8", 47, 1, 8},
                 {"weaponmod1code", "res-fire", 48, 4, 2},
                 {"weaponmod1param", "kick", 52, 4, 1},
                 {"weaponmod1min", "3", 56, 4, 3},
                 {"weaponmod1max", "4", 60, 4, 4},
                 {"weaponmod3code", "dex", 80, 4, 1},
                 {"helmmod1code", "str", 96, 4, 0},
                 {"helmmod2max", "11", 124, 4, 11},
                 {"shieldmod1code", "skill", 144, 4, 3},
                 {"shieldmod3code", "dex", 176, 4, 1},
                 {"shieldmod3param", "poisoned", 180, 4, 2},
                 {"shieldmod3min", "1", 184, 4, 1},
                 {"shieldmod3max", "2", 188, 4, 2}},
                DataTblsLoadGems, {});

    // Items: 0 ssd, 1 lsd, 2 cap, 3 gcr, 4 gfr, 5 r01, 6 r02.
    putText("gems",
            "name\tcode\nChipped Ruby\tgcr\nFlawed Ruby\tgfr\nLost\tzzz\nAlso Chipped\tgcr\nFirst Rune\tr01\n");
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadGems(nullptr), 1);
    ASSERT_EQ(DataTblsGetGemsCount(), 5);
    EXPECT_EQ(DataTblsGetGemRecord(2)->nItem, -1);
    // Rows 0 to 4 reset items 0 to 4; named items carry the last gem row that names them,
    // also item 4, named by gem 1 before gem row 4 came to reset it.
    const std::int32_t want[] = {-1, -1, -1, 3, 1, 4, 77};
    for (std::int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(gemOffset(i), want[i]) << "item " << i;
    EXPECT_EQ(DataTblsGetGemRecord(5), nullptr);
    EXPECT_EQ(DataTblsGetGemRecord(-1), nullptr);

    // Five gem rows now face four items, and the reset for row 4 would write past the buffer.
    // setItems also put every offset back to 77, so the last check shows that the refusal comes
    // before the first write.
    setItems(4);
    EXPECT_EQ(DataTblsLoadGems(nullptr), 0) << "more gem rows than base items";
    EXPECT_EQ(DataTblsGetGemsCount(), 0);
    EXPECT_EQ(gemOffset(0), 77) << "nothing written on refusal";
}

TEST_F(ItemAffixesTest, RuneColumnsAndTheServerFileRefusal)
{
    // The two-byte types run from 134, so itype6 is at 144, and the four-byte runes run from 152.
    // "none" is no item type here and the empty rune6 names no item, so both hold all bits set.
    expectCells("runes",
                {{"name", "Runeword1", 0, 0, 0},
                 {"rune name", "Ember Oath", 64, 0, 0},
                 {"complete", "1", 128, 1, 1},
                 {"server", "0", 129, 1, 0},
                 {"itype1", "weap", 134, 2, 0},
                 {"itype6", "helm", 144, 2, 3},
                 {"etype1", "shld", 146, 2, 2},
                 {"etype3", "none", 150, 2, kNone16},
                 {"rune1", "r01", 152, 4, 5},
                 {"rune2", "r02", 156, 4, 6},
                 {"rune6", "", 172, 4, kNone32},
                 {"t1code1", "str", 176, 4, 0},
                 {"t1param1", "Firebolt", 180, 4, 2},
                 {"t1min1", "1", 184, 4, 1},
                 {"t1max1", "3", 188, 4, 3},
                 {"t1code7", "res-fire", 272, 4, 2},
                 {"t1max7", "30", 284, 4, 30}},
                DataTblsLoadRunes, {{130, 2}});
    ASSERT_EQ(DataTblsGetRunesTable()->count, 1);

    // The file holds just "x", so its presence under one of these extensions is enough to refuse
    // the load.
    for (const char* extension : {".txt", ".bin", ".xls"})
    {
        const std::string file = std::string(RUNES_SERVER_TABLE) + extension;
        putFile(file, "x");
        EXPECT_EQ(DataTblsLoadRunes(nullptr), 0) << file;
        EXPECT_EQ(DataTblsGetRunesTable()->rows, nullptr);
        // Removed in each turn so that every extension is tried alone. The load after the loop
        // then succeeds, which shows that a refusal has no lasting effect.
        removeFile(file);
    }
    EXPECT_EQ(DataTblsLoadRunes(nullptr), 1);
}

TEST_F(ItemAffixesTest, NameKeysGiveTheirStringIndexes)
{
    // "pad" takes index 0, so a key that is found gives at least 1 and can't be confused with the
    // 0 of a missing affix or rune key. The strings are loaded before the tables because the
    // indexes are looked up during each table's load.
    loadStrings({"pad", "of Might", "Sharp", "bite", "Cinderfang", "Hollow Guard", "Vigil Helm", "Runeword1"});
    putText("magicsuffix", "name\nof Might\nof MIGHT\n");
    putText("magicprefix", "name\nSharp\n");
    putText("automagic", "name\nnone\n");
    putText("raresuffix", "name\nbite\n");
    putText("rareprefix", "name\nGrim\n");
    putText("uniqueitems", "index\nCinderfang\nNobody\n");
    putText("sets", "index\tname\nHollow Guard\tHollow Guard\nOther\tNothing\n");
    putText("setitems", "index\tset\nVigil Helm\tHollow Guard\nVigil Boot\tOther\n");
    putText("runes", "name\nRuneword1\nRuneword9\n");
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadMagicAffixes(nullptr), 1);
    ASSERT_EQ(DataTblsLoadRareAffixes(nullptr), 1);
    ASSERT_EQ(DataTblsLoadUniqueItems(nullptr), 1);
    ASSERT_EQ(DataTblsLoadSets(nullptr), 1);
    ASSERT_EQ(DataTblsLoadRunes(nullptr), 1);
    // Keys compare exactly; an affix or rune key that is missing reads as 0.
    EXPECT_EQ(DataTblsGetMagicAffixRecord(1)->wStringIndex, 1);
    EXPECT_EQ(DataTblsGetMagicAffixRecord(2)->wStringIndex, 0);
    EXPECT_EQ(DataTblsGetMagicAffixRecord(3)->wStringIndex, 2);
    EXPECT_EQ(DataTblsGetRareAffixRecord(1)->wStringIndex, 3);
    EXPECT_EQ(DataTblsGetRareAffixRecord(2)->wStringIndex, 0);
    EXPECT_EQ(DataTblsGetUniqueItemsRecord(0)->wStringIndex, 4);
    // Unique items don't fall back to 0 as affixes do: a missing key gets its own marker. Set
    // items use the same marker, and sets use DATA_TBLS_STRING_MISSING.
    EXPECT_EQ(DataTblsGetUniqueItemsRecord(1)->wStringIndex, ITEM_AFFIXES_STRING_MISSING);
    EXPECT_EQ(DataTblsGetSetsRecord(0)->wName, 5);
    EXPECT_EQ(DataTblsGetSetsRecord(1)->wName, DATA_TBLS_STRING_MISSING);
    EXPECT_EQ(DataTblsGetSetItemsRecord(0)->wStringIndex, 6);
    EXPECT_EQ(DataTblsGetSetItemsRecord(1)->wStringIndex, ITEM_AFFIXES_STRING_MISSING);
    EXPECT_EQ(DataTblsGetRunesTable()->rows[0].wStringIndex, 7);
    EXPECT_EQ(DataTblsGetRunesTable()->rows[1].wStringIndex, 0);
}

TEST_F(ItemAffixesTest, AddRuneRecordGrowsWithZeroedRows)
{
    putText("runes", "name\tcomplete\nRuneword1\t1\nRuneword2\t1\n");
    DataTblsSetTextMode(0);
    ASSERT_EQ(DataTblsLoadRunes(nullptr), 1);
    RunesRecord added{};
    std::strcpy(added.szName, "Added");
    added.nServer = 1;
    // Row 4 of a two-row table: the count goes to 5, the first two rows are kept, and rows 2 and
    // 3, which nobody supplied, must be all zero.
    ASSERT_EQ(DataTblsAddRuneRecord(4, &added), 1);
    const RunesTable* runes = DataTblsGetRunesTable();
    ASSERT_EQ(runes->count, 5);
    EXPECT_STREQ(runes->rows[1].szName, "Runeword2");
    const RunesRecord zero{};
    for (int i : {2, 3})
        EXPECT_EQ(std::memcmp(&runes->rows[i], &zero, sizeof zero), 0) << i;
    EXPECT_EQ(std::memcmp(&runes->rows[4], &added, sizeof added), 0);
    std::uint32_t word;
    // The block keeps its row count in the four bytes before the first row, the same order as in a
    // compiled file, so growing the table has to update it along with count.
    std::memcpy(&word, reinterpret_cast<const std::uint8_t*>(runes->rows) - 4, 4);
    EXPECT_EQ(word, 5u) << "the block's count word follows";

    added.nComplete = 9;
    // Row 1 exists, so it is overwritten in place and the count stays at 5. A negative row is
    // refused.
    ASSERT_EQ(DataTblsAddRuneRecord(1, &added), 1);
    EXPECT_EQ(runes->count, 5);
    EXPECT_EQ(runes->rows[1].nComplete, 9);
    EXPECT_EQ(DataTblsAddRuneRecord(-1, &added), 0);

    DataTblsFreeRunes();
    ASSERT_EQ(DataTblsAddRuneRecord(0, &added), 1) << "a table never loaded starts empty";
    EXPECT_EQ(DataTblsGetRunesTable()->count, 1);
}
} // namespace
