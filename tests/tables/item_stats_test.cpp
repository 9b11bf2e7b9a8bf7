// The stat and property tables compiled from small text tables: every column lands at its
// offset in the compiled file, a reload gives the same rows, the links between stats come
// out as the loader derives them, and bad tables are refused cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "table_folder.h"
#include "tables/items/item_stats.h"

namespace
{
// Builds tab-separated stat and property tables, compiles them through the loaders, and reads
// single fields back out of the compiled bytes; a second group of tests runs the link step
// directly on rows built in memory. The loaded tables, the installed links and the text mode are
// shared state, so the fixture frees both tables before and after its tests. The stat table has to
// be compiled before the properties, whose cells name its stats. Layout offsets are written out by
// hand here, so a change to a record must be repeated in these lists.
std::uint32_t sRead(const void* base, std::size_t offset, int width)
{
    // There is no length check: offset + width must stay inside the buffer.
    const auto* p = static_cast<const std::uint8_t*>(base) + offset;
    std::uint32_t v = 0;
    // Joins the bytes lowest first, so neither alignment nor the byte order of the host matters:
    // 70 11 01 00 in hex gives 70000. Width may be at most 4.
    for (int i = 0; i < width; ++i)
        v |= std::uint32_t{p[i]} << (8 * i);
    return v;
}

// A header line and rows, tab-separated.
std::string sTable(const std::vector<std::string>& lines)
{
    std::string text;
    // The last line gets its newline too.
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Rows named s0, s1, ... with the cells given for some of them (header "stat" + columns).
std::string sStats(int count, const std::string& columns, const std::vector<std::pair<int, std::string>>& cells)
{
    std::vector<std::string> lines{"stat\t" + columns};
    // Tabs between columns are one fewer than the columns, and a row needs one more before its
    // first cell, hence tabs + 1 below. For "descfunc\tdescpriority" an unlisted row is its name
    // and two tabs.
    const auto tabs = static_cast<int>(std::count(columns.begin(), columns.end(), '\t'));
    for (int i = 0; i < count; ++i)
    {
        std::string row = "s" + std::to_string(i);
        std::string rest(static_cast<std::size_t>(tabs + 1), '\t');
        // The text replaces the whole row after the name, so it must carry its own tabs: {0,
        // "1\t5"} becomes s0, 1, 5. If a row is listed twice, the later entry wins.
        for (const auto& [at, text] : cells)
            if (at == i)
                rest = "\t" + text;
        lines.push_back(row + rest);
    }
    return sTable(lines);
}

class ItemStats : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        // Clears whatever an earlier test in this process may have left loaded.
        DataTblsFreeItemStatCost();
        DataTblsFreeProperties();
        events_ = ExcelCreateIndex(__FILE__, __LINE__);
        // The index numbers names in the order they are added, so kill is 2; the expected
        // itemevent1 value relies on this.
        for (const char* name : {"none", "domeleeattack", "kill"})
            ExcelCodeIndexAdd(events_, name);
        ItemStatsLinks links{events_};
        DataTblsSetItemStatsLinks(&links);
    }
    void TearDown() override
    {
        // The tables and the links go first and the index last, so the loader is not left pointing
        // at a freed index.
        DataTblsFreeItemStatCost();
        DataTblsFreeProperties();
        DataTblsSetItemStatsLinks(nullptr);
        ExcelFreeIndex(events_);
        TableFolder::TearDown();
    }
    // Compiles the text (compile mode) and loads the stat table from it.
    int compileStats(const std::string& text)
    {
        putText("itemstatcost", text);
        // Mode 0 compiles the text and writes the .bin file; mode 1 reads the .bin file alone.
        DataTblsSetTextMode(0);
        return DataTblsLoadItemStatCost(nullptr);
    }
    ExcelIndex* events_ = nullptr;
};

// Offsets and widths of the compiled layout, written out apart from the column definitions.
struct Plain
{
    const char* column;
    // A byte offset in the record, except in kFlagBits, where it is a bit number in the flags word
    // at byte 4 and width is unused.
    std::size_t offset;
    int width;
};
// A column's position in this list picks its test value through sValueFor, and the test finds it
// again by the same position.
const Plain kPlainStat[] = {
    {"send bits", 8, 1},
    {"send param bits", 9, 1},
    {"csvbits", 10, 1},
    {"csvparam", 11, 1},
    {"divide", 12, 4},
    {"multiply", 16, 4},
    {"add", 20, 4},
    {"valshift", 24, 1},
    {"save bits", 25, 1},
    {"1.09-save bits", 26, 1},
    {"save add", 28, 4},
    {"1.09-save add", 32, 4},
    {"save param bits", 36, 4},
    {"minaccr", 44, 4},
    {"encode", 48, 1},
    {"descpriority", 52, 2},
    {"descfunc", 54, 1},
    {"descval", 55, 1},
    {"dgrp", 62, 2},
    {"dgrpfunc", 64, 1},
    {"dgrpval", 65, 1},
    {"itemeventfunc1", 76, 2},
    {"itemeventfunc2", 78, 2},
    {"keepzero", 80, 1},
    {"op param", 85, 1},
    {"stuff", 320, 4},
};
const Plain kFlagBits[] = {
    {"send other", 0, 0}, {"signed", 1, 0},         {"damagerelated", 2, 0}, {"itemspecific", 3, 0},
    {"direct", 4, 0},     {"updateanimrate", 9, 0}, {"fmin", 10, 0},         {"fcallback", 11, 0},
    {"saved", 12, 0},     {"csvsigned", 13, 0},
};
// These cells hold stat names and compile to the row number of that stat, or 0xFFFF when there is
// no such stat.
const Plain kLinks[] = {
    {"maxstat", 50, 2}, {"op base", 86, 2}, {"op stat1", 88, 2}, {"op stat2", 90, 2}, {"op stat3", 92, 2}};
const Plain kStrings[] = {{"descstrpos", 56, 2}, {"descstrneg", 58, 2}, {"descstr2", 60, 2},
                          {"dgrpstrpos", 66, 2}, {"dgrpstrneg", 68, 2}, {"dgrpstr2", 70, 2}};

// Takes the column's position in kPlainStat. Position 4 with width 4 gives 380004, position 15
// with width 2 gives 4815, and position 0 with width 1 gives 100. Four-byte values start above
// 65535 and two-byte values above 255. One-byte values still fit up to position 155.
std::uint32_t sValueFor(std::size_t i, int width)
{
    // Distinct per column and wide enough that a truncated field shows.
    return width == 4   ? static_cast<std::uint32_t>(i * 70001 + 100000)
           : width == 2 ? static_cast<std::uint32_t>(i * 301 + 300)
                        : static_cast<std::uint32_t>(i + 100);
}
} // namespace

TEST_F(ItemStats, EveryStatColumnLandsAtItsOffsetAndReloadsUnchanged)
{
    std::string header = "stat";
    std::string first = "life";     // row 0: every plain column, every flag set
    std::string second = "maxlife"; // row 1: links forward and back, strings, events
    for (const Plain& p : kPlainStat)
    {
        header += std::string("\t") + p.column;
        // The position is found by pointer subtraction, which works because p is a reference into
        // the array; a copied p would break it.
        first += "\t" + std::to_string(sValueFor(&p - kPlainStat, p.width));
        second += "\t";
    }
    for (const Plain& f : kFlagBits)
    {
        header += std::string("\t") + f.column;
        first += "\t1";
        // Row 1 sets just bit 11, so a flag that leaked over from row 0, where all are set, would
        // show.
        second += std::string("\t") + (f.offset == 11 ? "1" : "0");
    }
    // One cell per entry of kLinks, in the same order. "third" is a row defined further down, so
    // names must resolve forwards as well as back, and "THIRD" must match without regard to case.
    const char* linkCells[] = {"maxlife", "third", "life", "nosuchstat", "THIRD"};
    for (std::size_t i = 0; i < std::size(kLinks); ++i)
    {
        header += std::string("\t") + kLinks[i].column;
        first += "\t";
        second += std::string("\t") + linkCells[i];
    }
    header += "\titemevent1\titemevent2\top";
    // Row 0 leaves both events empty and has op 0, so it adds no links of its own.
    first += "\t\t\t0";
    second += "\tkill\tnosuchevent\t1";
    // As many tabs as the header has, so every cell after the name is empty.
    const std::string third =
        "third" + std::string(static_cast<std::size_t>(std::count(header.begin(), header.end(), '\t')), '\t');
    ASSERT_EQ(compileStats(sTable({header, first, second, third})), 1);
    ASSERT_EQ(DataTblsGetItemStatCostCount(), 3);

    const std::string bin = getFile("itemstatcost.bin");
    // The file is a four-byte row count followed by the records.
    ASSERT_EQ(bin.size(), 4 + 3 * ITEM_STAT_COST_RECORD_SIZE);
    EXPECT_EQ(sRead(bin.data(), 0, 4), 3u);
    const char* row0 = bin.data() + 4;
    const char* row1 = row0 + ITEM_STAT_COST_RECORD_SIZE;
    EXPECT_EQ(sRead(row0, 0, 2), 0u);
    EXPECT_EQ(sRead(row1, 0, 2), 1u) << "the stat column stores the row's own number";
    for (const Plain& p : kPlainStat)
        EXPECT_EQ(sRead(row0, p.offset, p.width), sValueFor(&p - kPlainStat, p.width)) << p.column;
    std::uint32_t flags = 0;
    for (const Plain& f : kFlagBits)
        flags |= 1u << f.offset;
    EXPECT_EQ(sRead(row0, 4, 4), flags);
    EXPECT_EQ(sRead(row1, 4, 4), 1u << 11);
    // The row numbers for linkCells in order: maxlife is 1, third 2, life 0, the unknown name
    // 0xFFFF, and THIRD 2 again.
    const std::uint32_t linked[] = {1, 2, 0, 0xFFFF, 2};
    for (std::size_t i = 0; i < std::size(kLinks); ++i)
        EXPECT_EQ(sRead(row1, kLinks[i].offset, 2), linked[i]) << kLinks[i].column;
    // String keys need the string tables, which this process does not load: the string
    // columns are checked by their definitions, and absent they compile to 0.
    for (const Plain& s : kStrings)
    {
        EXPECT_EQ(sRead(row1, s.offset, 2), 0u) << s.column;
        const ColumnDef* def = DataTblsGetItemStatCostColumnDefs();
        // Stops on the end marker as well, so a column missing from the definitions fails the type
        // check below instead of running past the array.
        while (def->type != FIELD_END && std::strcmp(def->name, s.column) != 0)
            ++def;
        EXPECT_EQ(def->type, static_cast<std::uint32_t>(FIELD_FUNC_WORD)) << s.column;
        EXPECT_EQ(def->offset, s.offset) << s.column;
        EXPECT_NE(def->link.funcWord, nullptr) << s.column;
    }
    EXPECT_EQ(sRead(row1, 72, 2), 2u) << "itemevent1 through the events index";
    EXPECT_EQ(sRead(row1, 74, 2), 0xFFFFu);
    EXPECT_EQ(sRead(row1, 84, 1), 1u);
    // Padding, and the derived bytes, are zero in the file.
    for (std::size_t at : {2, 3, 27, 40, 41, 42, 43, 49, 81, 82, 83, 94, 222, 318, 319})
        EXPECT_EQ(sRead(row1, at, 1), 0u) << "byte " << at;

    // In memory the links are derived: stat 1 (op 1, base 2, op stat s0) sits in row 2's
    // dependents and row 0's first op slot.
    const ItemStatCostRecord* rows = DataTblsGetItemStatCostRows();
    EXPECT_EQ(rows[2].wDependents[0], 1);
    EXPECT_EQ(rows[0].opSlots[0].wStat, 1);
    EXPECT_EQ(DataTblsFindItemStat("MaxLife"), 1);
    // Copied out because the reload below installs its own rows. The copy includes the derived
    // fields, which the file does not hold.
    std::vector<std::uint8_t> compiled(reinterpret_cast<const std::uint8_t*>(rows),
                                       reinterpret_cast<const std::uint8_t*>(rows + 3));

    // Normal play reads the compiled file alone and derives the same rows.
    removeFile("itemstatcost.txt");
    DataTblsSetTextMode(1);
    ASSERT_EQ(DataTblsLoadItemStatCost(nullptr), 1);
    ASSERT_EQ(DataTblsGetItemStatCostCount(), 3);
    // Compares whole records, so padding and derived bytes must also come out the same on both
    // paths.
    EXPECT_EQ(std::memcmp(DataTblsGetItemStatCostRows(), compiled.data(), compiled.size()), 0);
    EXPECT_EQ(DataTblsFindItemStat("maxlife"), -1) << "names are known only while compiling";
}

// Links derived over rows in memory: each case sets op columns on a few of 32 rows.
struct OpRow
{
    // The row that owns the op columns; it must be below the row count passed to sLinked.
    int stat;
    std::uint8_t op;
    std::uint16_t base;
    std::uint16_t opStats[3];
    std::uint8_t param;
};

std::vector<ItemStatCostRecord> sLinked(std::initializer_list<OpRow> ops, int count = 32)
{
    std::vector<ItemStatCostRecord> rows(static_cast<std::size_t>(count));
    std::memset(rows.data(), 0, rows.size() * sizeof(ItemStatCostRecord));
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        // Zero is a real stat number, so a cleared row would name stat 0 as its base and as all
        // three op stats. ITEM_STAT_NONE has to be written in explicitly.
        rows[i].wOpBase = ITEM_STAT_NONE;
        for (std::uint16_t& s : rows[i].wOpStat)
            s = ITEM_STAT_NONE;
    }
    for (const OpRow& op : ops)
    {
        ItemStatCostRecord& row = rows[static_cast<std::size_t>(op.stat)];
        row.nOp = op.op;
        row.wOpBase = op.base;
        // Copies by the size of the record's array, so OpRow::opStats must keep the same length
        // and element type.
        std::memcpy(row.wOpStat, op.opStats, sizeof row.wOpStat);
        row.nOpParam = op.param;
    }
    DataTblsLinkItemStats(rows.data(), count);
    return rows;
}

TEST(ItemStatLinks, OpBaseAndOpStatsLinkBothWays)
{
    constexpr std::uint16_t N = ITEM_STAT_NONE;
    // Stat 20 has op 2, base stat 10, op stat 7 and parameter 9. The result is spread over three
    // rows: 10 lists 20 as a dependent, 7 gets an op slot describing the op, and 20 gets the marks
    // and flags.
    auto rows = sLinked({{20, 2, 10, {7, N, N}, 9}});
    EXPECT_EQ(rows[10].wDependents[0], 20);
    EXPECT_EQ(rows[10].wDependents[1], N);
    const ItemStatOpSlot& slot = rows[7].opSlots[0];
    EXPECT_EQ(slot.wOpBase, 10);
    EXPECT_EQ(slot.wStat, 20);
    EXPECT_EQ(slot.nOp, 2);
    EXPECT_EQ(slot.nOpParam, 9);
    // An op of 0 marks a slot as unused.
    EXPECT_EQ(rows[7].opSlots[1].nOp, 0);
    // nOpLinked goes on the base and on the stat that owns the op, while nIsOpStat goes on the
    // stat the op acts on.
    EXPECT_EQ(rows[10].nOpLinked, 1);
    EXPECT_EQ(rows[20].nOpLinked, 1);
    EXPECT_EQ(rows[7].nOpLinked, 0);
    EXPECT_EQ(rows[7].nIsOpStat, 1);
    EXPECT_EQ(rows[10].nIsOpStat, 0);
    EXPECT_EQ(rows[20].nOpBaseLinked, 0) << "only ops 4 and 5";
    // Op stat 7 selects the life bit; the next test shows 9 selecting mana and 11 stamina, each
    // together with the pool bit.
    EXPECT_EQ(rows[20].dwFlags, ITEM_STAT_FLAG_MAX_POOL | ITEM_STAT_FLAG_MAX_LIFE);
    EXPECT_EQ(rows[7].dwFlags, 0u) << "the bits go on the dependent stat";
    for (int i = 0; i < 32; ++i)
    {
        // Unused dependent entries must read as ITEM_STAT_NONE, because 0 would mean stat 0.
        if (i != 10)
        {
            EXPECT_EQ(rows[static_cast<std::size_t>(i)].wDependents[0], N) << i;
        }
    }
}

TEST(ItemStatLinks, SpecialBitsOpCleanupAndStops)
{
    constexpr std::uint16_t N = ITEM_STAT_NONE;
    auto rows = sLinked({
        {9, 1, 3, {1, N, N}, 0},    // stat 9 itself
        {21, 4, 2, {11, N, N}, 0},  // op stat 11; op 4 with a valid base
        {22, 5, N, {9, N, N}, 0},   // op 5 without a base
        {23, 15, 2, {7, N, N}, 0},  // unknown op
        {24, 3, 2, {N, 5, N}, 0},   // the first op stat is missing: no slot at all
        {25, 3, 40, {6, 99, 5}, 0}, // base out of range; the loop stops at 99
        {26, 2, 7, {8, N, N}, 0},   // base 7 is not an op stat: no bits
    });
    // Row 9's op stat is 1, which selects nothing, so the mana bits come from its own number.
    EXPECT_EQ(rows[9].dwFlags, ITEM_STAT_FLAG_MAX_POOL | ITEM_STAT_FLAG_MAX_MANA);
    EXPECT_EQ(rows[21].dwFlags, ITEM_STAT_FLAG_MAX_POOL | ITEM_STAT_FLAG_MAX_STAMINA);
    // Row 21 gets this mark for op 4 with a valid base; row 22 has op 5 but no base, and so does
    // not.
    EXPECT_EQ(rows[21].nOpBaseLinked, 1);
    EXPECT_EQ(rows[22].dwFlags, ITEM_STAT_FLAG_MAX_POOL | ITEM_STAT_FLAG_MAX_MANA);
    EXPECT_EQ(rows[22].nOpBaseLinked, 0);
    // A missing base does not block the op slot: row 22 still fills one in stat 9, with
    // ITEM_STAT_NONE as its base.
    EXPECT_EQ(rows[9].opSlots[0].wStat, 22);
    EXPECT_EQ(rows[9].opSlots[0].wOpBase, N);
    EXPECT_EQ(rows[26].dwFlags, 0u);
    // Row 26 gets no flag bits, yet it is still listed as a dependent of its base.
    EXPECT_EQ(rows[7].wDependents[0], 26);

    EXPECT_EQ(rows[23].nOp, 0) << "ops of 14 and up are cleared";
    // The op is cleared before links are made from it, so row 23 leaves no slot in its op stat 7.
    EXPECT_EQ(rows[7].opSlots[0].nOp, 0);
    EXPECT_EQ(rows[23].nOpLinked, 0);
    EXPECT_EQ(rows[2].wDependents[0], 21);
    // Rows 21, 23 and 24 all name base 2. With 23 dropped, 24 takes the second entry and leaves no
    // gap.
    EXPECT_EQ(rows[2].wDependents[1], 24) << "23 took no dependent slot";

    // The op stat list is read up to the first entry that names no row. Row 24 starts with a
    // missing one and row 25 stops at 99, outside the 32 rows, so neither reaches its entry for
    // stat 5.
    EXPECT_EQ(rows[5].opSlots[0].nOp, 0);
    EXPECT_EQ(rows[5].nIsOpStat, 0);
    // Being a dependent is not enough for the mark: row 24 is listed under base 2 but filled no op
    // slot.
    EXPECT_EQ(rows[24].nOpLinked, 0);
    EXPECT_EQ(rows[6].opSlots[0].wStat, 25);
    // The bad base 40 is ignored, while the link to op stat 6 made before the stop still counts.
    EXPECT_EQ(rows[25].nOpLinked, 1);
}

TEST(ItemStatLinks, FullListsDropFurtherLinksAndStaleDerivedBytesAreCleared)
{
    constexpr std::uint16_t N = ITEM_STAT_NONE;
    std::vector<ItemStatCostRecord> rows(100);
    std::memset(rows.data(), 0, rows.size() * sizeof(ItemStatCostRecord));
    // Rows 1 to 99 all use stat 0 as both base and op stat, far more than its lists can hold.
    for (int i = 1; i < 100; ++i)
    {
        rows[static_cast<std::size_t>(i)].nOp = 1;
        rows[static_cast<std::size_t>(i)].wOpBase = 0;
        rows[static_cast<std::size_t>(i)].wOpStat[0] = 0;
        // Ends the op stat list after one entry; the third entry is still 0 from the memset and
        // must not be reached.
        rows[static_cast<std::size_t>(i)].wOpStat[1] = N;
    }
    // Garbage where derived fields go, as a hand-made compiled file could hold.
    rows[0].nIsOpStat = 7;
    // One derived set of bits and one that comes from the table: relinking must clear the first
    // and keep the second.
    rows[0].dwFlags = ITEM_STAT_FLAGS_DERIVED | ITEM_STAT_FLAG_SAVED;
    rows[50].opSlots[3].nOp = 2;
    DataTblsLinkItemStats(rows.data(), 100);
    // Rows are linked in ascending order, so entry k holds stat k + 1, and links that come after
    // the list is full are dropped.
    for (int k = 0; k < ITEM_STAT_DEPENDENT_COUNT; ++k)
        EXPECT_EQ(rows[0].wDependents[k], k + 1);
    for (int k = 0; k < ITEM_STAT_OP_SLOT_COUNT; ++k)
        EXPECT_EQ(rows[0].opSlots[k].wStat, k + 1);
    EXPECT_EQ(rows[17].nOpLinked, 1) << "marked even though the op slots were full";
    EXPECT_EQ(rows[0].dwFlags, ITEM_STAT_FLAG_SAVED);
    // Set afresh to 1 rather than added to the stale 7.
    EXPECT_EQ(rows[0].nIsOpStat, 1);
    EXPECT_EQ(rows[50].opSlots[3].nOp, 0);
}

TEST_F(ItemStats, ParamWidthComesFromRowZerosStuff)
{
    struct Case
    {
        const char* stuff;
        std::int32_t bits;
        std::uint32_t mask;
    };
    // Widths 1, 6 and 8 are taken as given, while 0, 9 and -1 fall back to 6. The mask has that
    // many low bits set: 6 gives 63 and 8 gives 255.
    for (const Case& c : {Case{"0", 6, 63}, Case{"9", 6, 63}, Case{"8", 8, 255}, Case{"1", 1, 1},
                          Case{"-1", 6, 63}, Case{"6", 6, 63}})
    {
        // Row 1 holds 3 throughout, a width that would be seen if any row but the first were used.
        ASSERT_EQ(compileStats(sStats(2, "stuff", {{0, c.stuff}, {1, "3"}})), 1) << c.stuff;
        EXPECT_EQ(DataTblsGetStatParamBits(), c.bits) << c.stuff;
        EXPECT_EQ(DataTblsGetStatParamMask(), c.mask) << c.stuff;
    }
    DataTblsFreeItemStatCost();
    EXPECT_EQ(DataTblsGetStatParamBits(), 6);
}

TEST_F(ItemStats, DescriptionOrderSortsDescribedStatsBySignedPriority)
{
    // The priority is a 16-bit cell read as signed, so 65535 sorts as -1. Row 1 has the lowest
    // priority, -9, but its descfunc of 0 keeps it out of the list.
    ASSERT_EQ(compileStats(
                  sStats(6, "descfunc\tdescpriority",
                         {{0, "1\t5"}, {1, "0\t-9"}, {2, "2\t-3"}, {3, "1\t5"}, {4, "1\t65535"}, {5, "3\t200"}})),
              1);
    ASSERT_EQ(DataTblsGetStatDescOrderCount(), 5) << "row 1 has no description function";
    const std::uint16_t* order = DataTblsGetStatDescOrder();
    const std::uint16_t expected[] = {2, 4, 0, 3, 5}; // -3, -1, 5, 5, 200; ties in row order
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(order[i], expected[i]) << i;

    ItemStatDescEntry low{1, -2}, high{2, 300}, same{3, -2};
    EXPECT_EQ(DataTblsDescPriorityOrder(&low, &high), -1);
    EXPECT_EQ(DataTblsDescPriorityOrder(&high, &low), 1);
    // Equal priorities compare as 0 even for different stats, so the comparison does not settle
    // ties by itself.
    EXPECT_EQ(DataTblsDescPriorityOrder(&low, &same), 0);

    // With nothing described, the order from the previous load must go away: the count is 0 and
    // the pointer null.
    ASSERT_EQ(compileStats(sStats(2, "descfunc", {})), 1);
    EXPECT_EQ(DataTblsGetStatDescOrderCount(), 0);
    EXPECT_EQ(DataTblsGetStatDescOrder(), nullptr);
}

TEST_F(ItemStats, TablesOfTooManyRowsOrNoFileAreRefusedWithNothingInstalled)
{
    // The limit is exclusive: 511 rows load and 512 do not. The 8 in row 0 sets a parameter width
    // other than the default, so the reset to 6 after the refusal can be seen.
    ASSERT_EQ(compileStats(sStats(ITEM_STAT_COST_ROW_LIMIT - 1, "stuff", {{0, "8"}})), 1);
    EXPECT_EQ(DataTblsGetItemStatCostCount(), 511);

    SetLastError(0);
    EXPECT_EQ(compileStats(sStats(ITEM_STAT_COST_ROW_LIMIT, "stuff", {{0, "8"}})), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(DataTblsGetItemStatCostCount(), 0);
    EXPECT_EQ(DataTblsGetItemStatCostRows(), nullptr);
    EXPECT_EQ(DataTblsGetItemStatCostRecord(0), nullptr);
    EXPECT_EQ(DataTblsGetStatParamBits(), 6);
    // The names go with the rows, although s0 was known after the first load.
    EXPECT_EQ(DataTblsFindItemStat("s0"), -1);

    // The same file read back in play is refused too.
    DataTblsSetTextMode(1);
    // The 511-row compile would have loaded here, so the refusal shows that the rejected compile
    // replaced its .bin file.
    EXPECT_EQ(DataTblsLoadItemStatCost(nullptr), 0);
    removeFile("itemstatcost.bin");
    SetLastError(0);
    EXPECT_EQ(DataTblsLoadItemStatCost(nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DataTblsLoadProperties(nullptr), 0);
    EXPECT_EQ(DataTblsGetPropertiesCount(), 0);
}

TEST_F(ItemStats, PropertiesLandAtTheirOffsetsAndNameStatsOfTheStatTable)
{
    // Stat names are known just while compiling, so this must run first, and the mode stays at
    // compile for the properties load.
    ASSERT_EQ(compileStats(sStats(4, "stuff", {})), 1); // s0 .. s3
    std::string header = "code";
    std::string row = "str";
    // Each of the seven groups gets its own values: group 5 has set 1, val -5000, func 25 and stat
    // s1. Group 7 names an unknown stat.
    for (int k = 1; k <= 7; ++k)
    {
        header += "\tset" + std::to_string(k) + "\tval" + std::to_string(k) + "\tfunc" + std::to_string(k) +
                  "\tstat" + std::to_string(k);
        row += "\t" + std::to_string(k % 2) + "\t" + std::to_string(-1000 * k) + "\t" + std::to_string(k + 20) +
               "\t" + (k == 7 ? "nosuchstat" : "s" + std::to_string(k % 4));
    }
    // Seven groups of four cells, all empty.
    const std::string empty(28, '\t');
    putText("properties", sTable({header, row, "dex" + empty, "Res-Fire" + empty}));
    ASSERT_EQ(DataTblsLoadProperties(nullptr), 1);
    ASSERT_EQ(DataTblsGetPropertiesCount(), 3);

    const std::string bin = getFile("properties.bin");
    ASSERT_EQ(bin.size(), 4 + 3 * PROPERTIES_RECORD_SIZE);
    const char* r0 = bin.data() + 4;
    // k counts from 0 here but from 1 in the column names. The set bytes start at 2, the val words
    // at 10, the func bytes at 24 and the stat words at 32.
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_EQ(sRead(r0, 2 + k, 1), static_cast<std::uint32_t>((k + 1) % 2)) << "set" << k + 1;
        // sRead returns unsigned bits, so the cast restores the sign: 0xE4A8 becomes -7000.
        EXPECT_EQ(static_cast<std::int16_t>(sRead(r0, 10 + 2 * k, 2)), -1000 * (k + 1)) << "val" << k + 1;
        EXPECT_EQ(sRead(r0, 24 + k, 1), static_cast<std::uint32_t>(k + 21)) << "func" << k + 1;
        EXPECT_EQ(sRead(r0, 32 + 2 * k, 2), k == 6 ? 0xFFFFu : static_cast<std::uint32_t>((k + 1) % 4))
            << "stat" << k + 1;
    }
    // Seven one-byte cells leave an odd byte before the words that follow, at 9 and again at 31;
    // both must be zero.
    EXPECT_EQ(sRead(r0, 9, 1), 0u);
    EXPECT_EQ(sRead(r0, 31, 1), 0u);
    // The first word of a record is its own row number, here 2 for the third row, as in the stat
    // table.
    EXPECT_EQ(sRead(bin.data() + 4 + 2 * PROPERTIES_RECORD_SIZE, 0, 2), 2u);
    EXPECT_EQ(sRead(bin.data() + 4 + 2 * PROPERTIES_RECORD_SIZE, 32, 2), 0xFFFFu) << "an empty stat cell";
    EXPECT_EQ(DataTblsFindProperty("res-fire"), 2);
    EXPECT_EQ(DataTblsFindProperty("nope"), -1);
    EXPECT_EQ(DataTblsGetPropertiesRecord(0)->nVal[6], -7000);
    EXPECT_EQ(DataTblsGetPropertiesRecord(3), nullptr);

    // Skips the row count so that only the records are compared.
    std::vector<char> compiled(bin.begin() + 4, bin.end());
    removeFile("properties.txt");
    DataTblsSetTextMode(1);
    ASSERT_EQ(DataTblsLoadProperties(nullptr), 1);
    // Property rows in memory match the file byte for byte, so nothing is derived at load, unlike
    // the stat rows.
    EXPECT_EQ(std::memcmp(DataTblsGetPropertiesRows(), compiled.data(), compiled.size()), 0);
    DataTblsFreeProperties();
    EXPECT_EQ(DataTblsGetPropertiesRows(), nullptr);
    EXPECT_EQ(DataTblsGetPropertiesCount(), 0);
}
