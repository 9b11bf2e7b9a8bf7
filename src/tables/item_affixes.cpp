// Magic and rare affixes, unique items, gems and rune words: column lists, loads with
// what they derive, and the accessors.
#include "tables/item_affixes.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "lang/string_table.h"
#include "platform/kernel_object.h"
#include "platform/win32_types.h"
#include "tables/item_columns.h"
#include "util/log_thread.h"
#include "util/mem.h"
#include "util/vrhell_file.h"

namespace
{
// Ownership differs by table: the magic and rare rows are merged blocks released with MEM_FREE,
// whereas uniques, gems and runes are released with DataTblsFreeTable. Mixing the two up would
// hand a block to the wrong release function.
struct ItemAffixesState
{
    ItemAffixesLinks links;
    MagicAffixTable magic;
    RareAffixTable rare;
    UniqueItemsRecord* uniques; // loaded block
    std::int32_t uniqueCount;
    ExcelIndex* uniqueIndex;
    GemsRecord* gems; // loaded block
    std::int32_t gemCount;
    RunesTable runes; // loaded block, or a block AddRuneRecord grew
};

ItemAffixesState sState{};

// Returns 0 so that a load can return the call itself. The error is set after logging, so that
// whatever the logging does cannot replace it.
int sRefuse(const char* table, const char* reason, DWORD error)
{
    LogMessage("data table \"%s\" refused: %s", table, reason);
    SetLastError(error);
    return 0;
}

// Texts read from a compiled file need not be terminated; the loader's are.
template <std::size_t N> void sTerminate(char (&text)[N])
{
    text[N - 1] = 0;
}

// No string table yet (a tool compiling tables alone) reads as a key not found.
std::uint16_t sStringIndex(const char* key)
{
    if (!StringTableIsLoaded()) return 0;
    const UChar* text = nullptr;
    return StringTableLookupKey(key, &text);
}

// Writes the low byte first and one byte at a time, so the field may lie at any offset: 300
// becomes 2C 01 00 00 and -1 becomes four FF bytes. The unsigned copy keeps the shifts free of
// sign effects.
void sPut32(std::uint8_t* field, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        field[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Decimal like the C library's conversion, saturating instead of overflowing.
std::int32_t sDecimal(const char* text)
{
    bool negative = *text == '-';
    if (negative) ++text;
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        value = value * 10 + (*text - '0');
        // The cap is one above INT32_MAX so that "-2147483648" still comes out exactly; a positive
        // value that reaches it is cut to 2147483647 below. Capping at each digit keeps the
        // product small however long the text is.
        if (value > std::int64_t{INT32_MAX} + 1) value = std::int64_t{INT32_MAX} + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<std::int32_t>(value);
}

#define AT(type, field) static_cast<std::uint32_t>(offsetof(type, field))
// The offset of slot n within the record: the start of the array plus n whole slots.
#define SLOT_AT(type, array, n)                                                                              \
    static_cast<std::uint32_t>(offsetof(type, array) + (n) * sizeof(ItemPropertySlot))

// Builds a numbered column name: "mod%dcode" with 1 gives "mod1code". A result over 63 characters
// would be cut.
std::string sNum(const char* format, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

ItemColumnList sBuildMagicColumns()
{
    // Columns get addresses inside the link store, not the indexes themselves, so links set after
    // the list is built still apply.
    ItemAffixesLinks& links = ItemAffixesLinkStore();
    ItemColumnList c;
    c.text("name", ITEM_AFFIX_NAME_SIZE, AT(MagicAffixRecord, szName));
    c.plain("version", FIELD_WORD, AT(MagicAffixRecord, wVersion));
    // The column names count from 1 and the slots from 0: "mod1code" and its three companions fill
    // mods[0].
    for (int i = 0; i < MAGIC_AFFIX_MOD_COUNT; ++i)
        c.slot(sNum("mod%dcode", i + 1), sNum("mod%dparam", i + 1), sNum("mod%dmin", i + 1),
               sNum("mod%dmax", i + 1), SLOT_AT(MagicAffixRecord, mods, i));
    c.plain("spawnable", FIELD_BYTE, AT(MagicAffixRecord, nSpawnable));
    c.add("transformcolor", FIELD_CODE_BYTE, 0, AT(MagicAffixRecord, nTransformColor), &links.colors);
    c.plain("level", FIELD_DWORD, AT(MagicAffixRecord, nLevel));
    c.plain("group", FIELD_DWORD, AT(MagicAffixRecord, nGroup));
    c.plain("maxlevel", FIELD_DWORD, AT(MagicAffixRecord, nMaxLevel));
    c.plain("rare", FIELD_BYTE, AT(MagicAffixRecord, nRare));
    c.plain("levelreq", FIELD_BYTE, AT(MagicAffixRecord, nLevelReq));
    c.add("classspecific", FIELD_CODE_BYTE, 0, AT(MagicAffixRecord, nClassSpecific), &links.playerClass);
    c.add("class", FIELD_CODE_BYTE, 0, AT(MagicAffixRecord, nClass), &links.playerClass);
    c.plain("classlevelreq", FIELD_BYTE, AT(MagicAffixRecord, nClassLevelReq));
    c.itemTypes("itype", ITEM_AFFIX_ITYPE_COUNT, AT(MagicAffixRecord, wIType));
    c.itemTypes("etype", MAGIC_AFFIX_ETYPE_COUNT, AT(MagicAffixRecord, wEType));
    c.plain("frequency", FIELD_BYTE, AT(MagicAffixRecord, nFrequency));
    c.plain("divide", FIELD_DWORD, AT(MagicAffixRecord, nDivide));
    c.plain("multiply", FIELD_DWORD, AT(MagicAffixRecord, nMultiply));
    c.plain("add", FIELD_DWORD, AT(MagicAffixRecord, nAdd));
    c.finish();
    return c;
}

ItemColumnList sBuildRareColumns()
{
    ItemColumnList c;
    c.plain("version", FIELD_WORD, AT(RareAffixRecord, wVersion));
    c.itemTypes("itype", ITEM_AFFIX_ITYPE_COUNT, AT(RareAffixRecord, wIType));
    c.itemTypes("etype", RARE_AFFIX_ETYPE_COUNT, AT(RareAffixRecord, wEType));
    c.text("name", ITEM_AFFIX_NAME_SIZE, AT(RareAffixRecord, szName));
    c.finish();
    return c;
}

ItemColumnList sBuildUniqueColumns()
{
    ItemAffixesLinks& links = ItemAffixesLinkStore();
    ItemColumnList c;
    c.text("index", ITEM_AFFIX_NAME_SIZE, AT(UniqueItemsRecord, szIndex));
    c.plain("version", FIELD_WORD, AT(UniqueItemsRecord, wVersion));
    c.plain("code", FIELD_RAWCODE, AT(UniqueItemsRecord, dwCode));
    // Four columns share dwFlags, told apart by their bit numbers: enabled 0, nolimit 1, carry1 2,
    // ladder 3. They must stay distinct, and no other column may write the field.
    c.add("carry1", FIELD_BIT, 2, AT(UniqueItemsRecord, dwFlags), nullptr);
    c.add("enabled", FIELD_BIT, 0, AT(UniqueItemsRecord, dwFlags), nullptr);
    c.add("ladder", FIELD_BIT, 3, AT(UniqueItemsRecord, dwFlags), nullptr);
    c.add("nolimit", FIELD_BIT, 1, AT(UniqueItemsRecord, dwFlags), nullptr);
    c.plain("rarity", FIELD_WORD, AT(UniqueItemsRecord, wRarity));
    c.plain("lvl", FIELD_WORD, AT(UniqueItemsRecord, wLvl));
    c.plain("lvl req", FIELD_WORD, AT(UniqueItemsRecord, wLvlReq));
    c.add("chrtransform", FIELD_CODE_BYTE, 0, AT(UniqueItemsRecord, nChrTransform), &links.colors);
    c.add("invtransform", FIELD_CODE_BYTE, 0, AT(UniqueItemsRecord, nInvTransform), &links.colors);
    c.text("flippyfile", ITEM_AFFIX_NAME_SIZE, AT(UniqueItemsRecord, szFlippyFile));
    c.text("invfile", ITEM_AFFIX_NAME_SIZE, AT(UniqueItemsRecord, szInvFile));
    c.plain("cost mult", FIELD_DWORD, AT(UniqueItemsRecord, nCostMult));
    c.plain("cost add", FIELD_DWORD, AT(UniqueItemsRecord, nCostAdd));
    c.add("dropsound", FIELD_NAME_WORD, 0, AT(UniqueItemsRecord, wDropSound), &links.sounds);
    c.add("usesound", FIELD_NAME_WORD, 0, AT(UniqueItemsRecord, wUseSound), &links.sounds);
    c.plain("dropsfxframe", FIELD_BYTE, AT(UniqueItemsRecord, nDropSfxFrame));
    for (int i = 0; i < UNIQUE_ITEMS_PROP_COUNT; ++i)
        c.slot(sNum("prop%d", i + 1), sNum("par%d", i + 1), sNum("min%d", i + 1), sNum("max%d", i + 1),
               SLOT_AT(UniqueItemsRecord, props, i));
    c.finish();
    return c;
}

ItemColumnList sBuildGemsColumns()
{
    ItemColumnList c;
    c.text("name", ITEM_AFFIX_NAME_SIZE, AT(GemsRecord, szName));
    c.text("letter", GEMS_LETTER_SIZE, AT(GemsRecord, szLetter));
    c.add("code", FIELD_CODE_DWORD, 0, AT(GemsRecord, nItem), &ItemAffixesLinkStore().itemCodes);
    c.plain("nummods", FIELD_BYTE, AT(GemsRecord, nNumMods));
    c.plain("transform", FIELD_BYTE, AT(GemsRecord, nTransform));
    // The three parts have the same column layout, so one loop serves them: the part "helm" with i
    // = 0 gives "helmmod1code", "helmmod1param" and so on, at the start of helmMods.
    struct Part
    {
        const char* name;
        std::uint32_t offset;
    };
    for (Part part : {Part{"weapon", AT(GemsRecord, weaponMods)}, Part{"helm", AT(GemsRecord, helmMods)},
                      Part{"shield", AT(GemsRecord, shieldMods)}})
        for (int i = 0; i < GEMS_MOD_COUNT; ++i)
        {
            const std::string stem = std::string(part.name) + "mod" + std::to_string(i + 1);
            c.slot(stem + "code", stem + "param", stem + "min", stem + "max",
                   part.offset + static_cast<std::uint32_t>(i * sizeof(ItemPropertySlot)));
        }
    c.finish();
    return c;
}

ItemColumnList sBuildRunesColumns()
{
    ItemColumnList c;
    c.text("name", RUNES_NAME_SIZE, AT(RunesRecord, szName));
    c.text("rune name", RUNES_NAME_SIZE, AT(RunesRecord, szRuneName));
    c.plain("complete", FIELD_BYTE, AT(RunesRecord, nComplete));
    c.plain("server", FIELD_BYTE, AT(RunesRecord, nServer));
    c.itemTypes("itype", RUNES_ITYPE_COUNT, AT(RunesRecord, wIType));
    c.itemTypes("etype", RUNES_ETYPE_COUNT, AT(RunesRecord, wEType));
    // The rune codes are consecutive 32-bit values, hence the step of 4: "rune1" is at the start
    // of nRune and "rune3" 8 bytes on.
    for (int i = 0; i < RUNES_RUNE_COUNT; ++i)
        c.add(sNum("rune%d", i + 1), FIELD_CODE_DWORD, 0, AT(RunesRecord, nRune) + 4 * i,
              &ItemAffixesLinkStore().itemCodes);
    for (int i = 0; i < RUNES_PROP_COUNT; ++i)
        c.slot(sNum("t1code%d", i + 1), sNum("t1param%d", i + 1), sNum("t1min%d", i + 1),
               sNum("t1max%d", i + 1), SLOT_AT(RunesRecord, props, i));
    c.finish();
    return c;
}

const ColumnDef* sMagicColumns()
{
    // Built on the first call and kept, since the returned pointer refers to data the list holds.
    // The four functions below work the same way.
    static const ItemColumnList list = sBuildMagicColumns();
    return list.data();
}
const ColumnDef* sRareColumns()
{
    static const ItemColumnList list = sBuildRareColumns();
    return list.data();
}
const ColumnDef* sUniqueColumns()
{
    static const ItemColumnList list = sBuildUniqueColumns();
    return list.data();
}
const ColumnDef* sGemsColumns()
{
    static const ItemColumnList list = sBuildGemsColumns();
    return list.data();
}
const ColumnDef* sRunesColumns()
{
    static const ItemColumnList list = sBuildRunesColumns();
    return list.data();
}

// Loads the tables in order into one array of their total and frees what was loaded.
// firsts[i] receives the index of table i's first row. Null when a table is refused.
void* sLoadMerged(HZARCHIVE archive, const char* const* names, int tables, const ColumnDef* columns,
                  std::uint32_t recordSize, std::int32_t* total, std::int32_t* firsts)
{
    // Sized for the longest caller, the magic affixes; merging more than three tables needs larger
    // arrays here.
    void* loaded[3] = {};
    std::int32_t counts[3] = {};
    std::uint64_t sum = 0;
    for (int i = 0; i < tables; ++i)
    {
        loaded[i] = DataTblsLoadTable(archive, names[i], columns, &counts[i], recordSize);
        if (!loaded[i])
        {
            // Kept across the frees, which may change the last error, so the caller sees why the
            // load failed.
            const DWORD error = GetLastError();
            for (int j = 0; j < i; ++j)
                DataTblsFreeTable(loaded[j]);
            SetLastError(error);
            return nullptr;
        }
        // Taken before the table's own rows are added: counts of 5, 7 and 3 give firsts of 0, 5
        // and 12 and a total of 15.
        firsts[i] = static_cast<std::int32_t>(sum);
        sum += static_cast<std::uint32_t>(counts[i]);
    }
    // Worked out in 64 bits, so the limits are tested before anything is narrowed to 32.
    const std::uint64_t bytes = sum * recordSize;
    if (sum > INT32_MAX || bytes > UINT32_MAX)
    {
        for (int i = 0; i < tables; ++i)
            DataTblsFreeTable(loaded[i]);
        sRefuse(names[0], "too many rows", ERROR_INVALID_DATA);
        return nullptr;
    }
    // At least one byte is requested, so that tables without rows still give a block: null is how
    // the caller recognises a refusal.
    auto* rows = static_cast<std::uint8_t*>(MEM_ALLOC(bytes ? bytes : 1, 0));
    for (int i = 0; i < tables; ++i)
    {
        // The record size turns a row number into a byte position. An empty table has nothing to
        // copy but is still freed below.
        if (counts[i])
            std::memcpy(rows + static_cast<std::size_t>(firsts[i]) * recordSize, loaded[i],
                        static_cast<std::size_t>(counts[i]) * recordSize);
        DataTblsFreeTable(loaded[i]);
    }
    *total = static_cast<std::int32_t>(sum);
    return rows;
}

// A table that keeps a 16-bit row number is refused at the limit.
void* sLoadLimited(HZARCHIVE archive, const char* name, const ColumnDef* columns, std::uint32_t recordSize,
                   std::int32_t* count)
{
    void* rows = DataTblsLoadTable(archive, name, columns, count, recordSize);
    if (rows && *count >= ITEM_AFFIXES_ROW_LIMIT)
    {
        DataTblsFreeTable(rows);
        LogMessage("data table \"%s\" has %d rows; its rows are numbered below %d", name, *count,
                   ITEM_AFFIXES_ROW_LIMIT);
        *count = 0;
        sRefuse(name, "too many rows", ERROR_INVALID_DATA);
        return nullptr;
    }
    return rows;
}
} // namespace

// Opens the file-local check to other tables. On success the caller owns the rows and releases
// them with DataTblsFreeTable.
void* ItemAffixesLoadLimited(HZARCHIVE archive, const char* name, const ColumnDef* columns,
                             std::uint32_t recordSize, std::int32_t* count)
{
    return sLoadLimited(archive, name, columns, recordSize, count);
}

std::uint16_t ItemAffixesKeyStringIndex(const char* key)
{
    const std::uint16_t index = sStringIndex(key);
    // Unique items store this marker for a name without a string, whereas affixes and rune words
    // keep the plain 0 from sStringIndex.
    return index ? index : ITEM_AFFIXES_STRING_MISSING;
}

// Hands out the store itself, not a copy, because the column builders take addresses of its
// members.
ItemAffixesLinks& ItemAffixesLinkStore()
{
    return sState.links;
}

void DataTblsSetItemAffixesLinks(const ItemAffixesLinks* links)
{
    // Assigns into the existing store, which keeps the addresses held by the column lists valid.
    // Null clears the links.
    sState.links = links ? *links : ItemAffixesLinks{};
}

const ItemAffixesLinks* DataTblsGetItemAffixesLinks()
{
    return &sState.links;
}

// Turns a property parameter into a number and writes it at the given offset. Empty or null text
// stores 0, and without a record nothing happens.
void DataTblsParsePropertyParam(const char* text, void* record, std::uint32_t offset, std::uint32_t,
                                std::int32_t, std::int32_t)
{
    if (!record) return;
    std::int32_t value = 0;
    if (text && *text)
    {
        // The first character decides: text starting with a digit or '-' is read as a number and
        // never looked up as a name.
        if (*text == '-' || (*text >= '0' && *text <= '9'))
            value = sDecimal(text);
        else
        {
            value = 0;
            // The order matters for a name that several indexes hold: skills win over monster
            // types, and those over states. A name found in none leaves 0.
            for (const ExcelIndex* index : {sState.links.skills, sState.links.monTypes, sState.links.states})
            {
                const std::int32_t number = ExcelCodeIndexFind(index, text);
                if (number >= 0)
                {
                    value = number;
                    break;
                }
            }
        }
    }
    // Written bytewise, as record plus offset need not be aligned for a 32-bit store.
    sPut32(static_cast<std::uint8_t*>(record) + offset, value);
}

const ColumnDef* DataTblsGetMagicAffixColumnDefs()
{
    return sMagicColumns();
}

const ColumnDef* DataTblsGetRareAffixColumnDefs()
{
    return sRareColumns();
}

const ColumnDef* DataTblsGetUniqueItemsColumnDefs()
{
    return sUniqueColumns();
}

const ColumnDef* DataTblsGetGemsColumnDefs()
{
    return sGemsColumns();
}

const ColumnDef* DataTblsGetRunesColumnDefs()
{
    return sRunesColumns();
}

int DataTblsLoadMagicAffixes(HZARCHIVE archive)
{
    // Dropping the old rows first means that a refused load leaves the table empty, not stale.
    DataTblsFreeMagicAffixes();
    // This order fixes the affix numbers, which count through the merged rows: suffixes, then
    // prefixes, then automagic. Reordering the names would renumber affixes and mislabel the three
    // pointers set below.
    static const char* const kNames[] = {"magicsuffix", "magicprefix", "automagic"};
    std::int32_t count = 0;
    std::int32_t firsts[3] = {};
    auto* rows = static_cast<MagicAffixRecord*>(
        sLoadMerged(archive, kNames, 3, sMagicColumns(), MAGIC_AFFIX_RECORD_SIZE, &count, firsts));
    if (!rows) return 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        // The terminator must be in place before the name is used as a lookup key.
        sTerminate(rows[i].szName);
        rows[i].wStringIndex = sStringIndex(rows[i].szName);
    }
    // Filled by position, so this must follow the field order of MagicAffixTable. The three
    // pointers lead into the one block; rows is the pointer to free.
    sState.magic = {count, rows, rows + firsts[0], rows + firsts[1], rows + firsts[2]};
    return 1;
}

void DataTblsFreeMagicAffixes()
{
    if (sState.magic.rows) MEM_FREE(sState.magic.rows);
    sState.magic = {};
}

int DataTblsLoadRareAffixes(HZARCHIVE archive)
{
    DataTblsFreeRareAffixes();
    // As with the magic affixes, the order sets the numbering: rare suffixes come first.
    static const char* const kNames[] = {"raresuffix", "rareprefix"};
    std::int32_t count = 0;
    std::int32_t firsts[2] = {};
    auto* rows = static_cast<RareAffixRecord*>(
        sLoadMerged(archive, kNames, 2, sRareColumns(), RARE_AFFIX_RECORD_SIZE, &count, firsts));
    if (!rows) return 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        sTerminate(rows[i].szName);
        rows[i].wStringIndex = sStringIndex(rows[i].szName);
    }
    sState.rare = {count, rows, rows + firsts[0], rows + firsts[1]};
    return 1;
}

void DataTblsFreeRareAffixes()
{
    if (sState.rare.rows) MEM_FREE(sState.rare.rows);
    sState.rare = {};
}

// The address stays the same across loads, but the rows it leads to are replaced, so row pointers
// must not be kept over a load or free.
const MagicAffixTable* DataTblsGetMagicAffixTable()
{
    return &sState.magic;
}

const MagicAffixRecord* DataTblsGetMagicAffixRecord(std::int32_t number)
{
    // Asking too early is logged and sets an error, unlike a number out of range, which quietly
    // gives null. Merged tables without rows still have a block and so count as loaded.
    if (!sState.magic.rows)
    {
        LogMessage("magic affix %d asked for before the affix tables are loaded", number);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // Numbers start at 1. With 5 suffixes and 7 prefixes, number 1 is the first suffix and 6 the
    // first prefix, held in rows[5]; 0 gives null.
    if (number < 1 || number > sState.magic.count) return nullptr;
    return &sState.magic.rows[number - 1];
}

const RareAffixTable* DataTblsGetRareAffixTable()
{
    return &sState.rare;
}

const RareAffixRecord* DataTblsGetRareAffixRecord(std::int32_t number)
{
    if (!sState.rare.rows)
    {
        LogMessage("rare affix %d asked for before the affix tables are loaded", number);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    if (number < 1 || number > sState.rare.count) return nullptr;
    return &sState.rare.rows[number - 1];
}

ExcelIndex* DataTblsGetUniqueItemsIndex()
{
    // Made on demand, so the index can be handed out before the table is loaded. Loading or
    // freeing the unique items discards it, which makes a pointer obtained earlier invalid.
    if (!sState.uniqueIndex) sState.uniqueIndex = ExcelCreateIndex(__FILE__, __LINE__);
    return sState.uniqueIndex;
}

int DataTblsLoadUniqueItems(HZARCHIVE archive)
{
    DataTblsFreeUniqueItems();
    // Has to follow the free above, which destroys the previous index.
    ExcelIndex* index = DataTblsGetUniqueItemsIndex();
    std::int32_t count = 0;
    auto* rows = static_cast<UniqueItemsRecord*>(
        ItemAffixesLoadLimited(archive, "uniqueitems", sUniqueColumns(), UNIQUE_ITEMS_RECORD_SIZE, &count));
    if (!rows)
    {
        // The index was created before the rows were loaded, so it is freed again here; the load's
        // error is saved around that.
        const DWORD error = GetLastError();
        DataTblsFreeUniqueItems();
        SetLastError(error);
        return 0;
    }
    for (std::int32_t i = 0; i < count; ++i)
    {
        UniqueItemsRecord& row = rows[i];
        row.wRow = static_cast<std::uint16_t>(i);
        sTerminate(row.szIndex);
        sTerminate(row.szFlippyFile);
        sTerminate(row.szInvFile);
        // Names enter the index in row order and after sTerminate, since both this call and the
        // string lookup read szIndex as a terminated text.
        ExcelCodeIndexAdd(index, row.szIndex);
        row.wStringIndex = ItemAffixesKeyStringIndex(row.szIndex);
    }
    sState.uniques = rows;
    sState.uniqueCount = count;
    return 1;
}

void DataTblsFreeUniqueItems()
{
    DataTblsFreeTable(sState.uniques);
    sState.uniques = nullptr;
    sState.uniqueCount = 0;
    if (sState.uniqueIndex) ExcelFreeIndex(sState.uniqueIndex);
    sState.uniqueIndex = nullptr;
}

const UniqueItemsRecord* DataTblsGetUniqueItemsRows()
{
    return sState.uniques;
}

std::int32_t DataTblsGetUniqueItemsCount()
{
    return sState.uniqueCount;
}

const UniqueItemsRecord* DataTblsGetUniqueItemsRecord(std::int32_t row)
{
    if (row < 0 || row >= sState.uniqueCount) return nullptr;
    return &sState.uniques[row];
}

std::int32_t DataTblsFindUniqueItem(const char* name)
{
    // Without an index, before a first load or after a free, the answer is -1, as it is for a null
    // name.
    if (!name || !sState.uniqueIndex) return -1;
    return ExcelCodeIndexFind(sState.uniqueIndex, name);
}

// Besides loading the gems, this writes into the base item records behind the links, so the links
// must already point at the loaded items.
int DataTblsLoadGems(HZARCHIVE archive)
{
    DataTblsFreeGems();
    std::int32_t count = 0;
    auto* rows = static_cast<GemsRecord*>(
        DataTblsLoadTable(archive, "gems", sGemsColumns(), &count, GEMS_RECORD_SIZE));
    if (!rows) return 0;
    std::uint8_t* items = sState.links.items;
    // Without items the count is 0: a gem table with rows is then refused, while an empty one
    // still loads.
    const std::int32_t itemCount = items ? sState.links.itemCount : 0;
    // Keeps the reset loop below inside the item array, as that loop uses gem row numbers as item
    // numbers.
    if (count > itemCount)
    {
        DataTblsFreeTable(rows);
        LogMessage("data table \"gems\" has %d rows for %d base items", count, itemCount);
        return sRefuse("gems", "more gem rows than base items", ERROR_INVALID_DATA);
    }
    // Finds the gem field of an item by byte arithmetic on raw records; sPut32 then writes it
    // whatever its alignment.
    auto gemOffset = [items](std::int32_t item) {
        return items + static_cast<std::size_t>(item) * ITEM_AFFIXES_BASE_ITEM_SIZE +
               ITEM_AFFIXES_GEM_OFFSET_AT;
    };
    // All resets come before any link: a reset of a later row must not undo the link
    // an earlier gem made to that item.
    for (std::int32_t g = 0; g < count; ++g)
        sPut32(gemOffset(g), ITEM_AFFIXES_NO_GEM);
    for (std::int32_t g = 0; g < count; ++g)
    {
        sTerminate(rows[g].szName);
        sTerminate(rows[g].szLetter);
        const std::int32_t item = rows[g].nItem;
        // -1 marks a gem row without a base item; it stays in the table unlinked.
        if (item == -1) continue;
        if (item < 0 || item >= itemCount)
        {
            LogMessage("data table \"gems\" row %d names base item %d of %d; left unlinked", g, item,
                       itemCount);
            continue;
        }
        // The item now holds its gem's row number. If two gems name the same item, the later row
        // wins.
        sPut32(gemOffset(item), g);
    }
    sState.gems = rows;
    sState.gemCount = count;
    return 1;
}

void DataTblsFreeGems()
{
    DataTblsFreeTable(sState.gems);
    sState.gems = nullptr;
    sState.gemCount = 0;
}

std::int32_t DataTblsGetGemsCount()
{
    return sState.gemCount;
}

const GemsRecord* DataTblsGetGemRecord(std::int32_t row)
{
    if (row < 0 || row >= sState.gemCount) return nullptr;
    return &sState.gems[row];
}

int DataTblsLoadRunes(HZARCHIVE archive)
{
    DataTblsFreeRunes();
    // Finding the server's table in one of these three forms is enough to refuse the load; the
    // file is closed without being read.
    for (const char* extension : {".txt", ".bin", ".xls"})
    {
        char path[DATA_TBLS_PATH_SIZE];
        std::snprintf(path, sizeof path, "%s\\%s%s", DATA_TBLS_FOLDER, RUNES_SERVER_TABLE, extension);
        HZFILE file = nullptr;
        if (VrHellOpenFile(archive, path, &file, 1))
        {
            VrHellCloseFile(archive, file);
            LogMessage("data table \"runes\": %s must not be in the client's data", path);
            return sRefuse("runes", "the server's rune table is present", ERROR_INVALID_DATA);
        }
    }
    std::int32_t count = 0;
    auto* rows = static_cast<RunesRecord*>(
        DataTblsLoadTable(archive, "runes", sRunesColumns(), &count, RUNES_RECORD_SIZE));
    if (!rows) return 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        sTerminate(rows[i].szName);
        sTerminate(rows[i].szRuneName);
        rows[i].wStringIndex = sStringIndex(rows[i].szName);
    }
    // The count and rows are set together once the texts are terminated and the string indexes
    // filled.
    sState.runes = {count, rows};
    return 1;
}

void DataTblsFreeRunes()
{
    DataTblsFreeTable(sState.runes.rows);
    sState.runes = {};
}

const RunesTable* DataTblsGetRunesTable()
{
    return &sState.runes;
}

// Stores a copy of the record at a row number counted from 0, replacing the row there or growing
// the table to reach it. The string index is taken from the record as it stands, not looked up.
int DataTblsAddRuneRecord(std::int32_t number, const RunesRecord* record)
{
    if (number < 0 || !record) return 0;
    RunesTable& runes = sState.runes;
    // With 10 rows, number 12 grows the table to 13: rows 10 and 11 are zeroed, and 12 receives
    // the record. Growing may move the block, so row pointers obtained before may no longer be
    // valid.
    if (number >= runes.count)
    {
        // Widened before adding 1, so that INT32_MAX does not overflow; the size is then tested
        // against the 32-bit argument MemRealloc is given.
        const std::uint64_t rows = static_cast<std::uint64_t>(number) + 1;
        const std::uint64_t bytes = DATA_TBLS_COUNT_SIZE + rows * RUNES_RECORD_SIZE;
        if (bytes > UINT32_MAX) return 0;
        // The rows keep the loaded block's shape: its count word, then the records.
        std::uint8_t* block =
            runes.rows ? reinterpret_cast<std::uint8_t*>(runes.rows) - DATA_TBLS_COUNT_SIZE : nullptr;
        auto* grown = static_cast<std::uint8_t*>(
            MemRealloc(0, block, static_cast<std::uint32_t>(bytes), __FILE__, __LINE__, 0));
        if (!grown) return 0;
        // The count word in front of the records is kept in step with runes.count.
        sPut32(grown, static_cast<std::int32_t>(rows));
        auto* records = reinterpret_cast<RunesRecord*>(grown + DATA_TBLS_COUNT_SIZE);
        // Clears just the gap between the old end and the new row; when number equals the old
        // count, the length is 0.
        std::memset(records + runes.count, 0,
                    static_cast<std::size_t>(number - runes.count) * RUNES_RECORD_SIZE);
        runes.rows = records;
        runes.count = number + 1;
    }
    std::memcpy(&runes.rows[number], record, RUNES_RECORD_SIZE);
    return 1;
}
