// Magic and rare affixes, unique items, gems and rune words: column lists, loads with
// what they derive, and the accessors.
#include "tables/items/item_affixes.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "lang/string_table.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "tables/items/item_columns.h"
#include "tables/table_slot.h"
#include "util/log_thread.h"
#include "util/mem.h"
#include "util/vrhell_file.h"

namespace
{
// Builds the column lists for the magic, rare, unique, gem and rune tables, loads those tables,
// and hands their rows to callers. A load frees the previous table, reads rows through a column
// list made on first use, terminates the texts, fills in derived fields such as string indexes,
// and stores the result in one file-wide state object. That object also holds the links that name
// and code columns are resolved through, so the links have to be set before a load that depends on
// them. The gem load goes further and writes gem numbers back into the base items the links point
// to.
struct ItemAffixesState
{
    // Column definitions keep the addresses of these members, so new links are assigned into this
    // object and the object itself stays where it is.
    ItemAffixesLinks links;
    MagicAffixTable magic;
    RareAffixTable rare;
    UniqueItemsRecord* uniques; // loaded block
    std::int32_t uniqueCount;
    // Made on demand by DataTblsGetUniqueItemsIndex and dropped together with the rows, since its
    // entries are the names of those rows.
    ExcelIndex* uniqueIndex;
    GemsRecord* gems; // loaded block
    std::int32_t gemCount;
    RunesTable runes; // loaded block, or a block AddRuneRecord grew
};

// Value-initialized, so before a first load the row pointers are null and the counts 0, which is
// what the accessors test for.
ItemAffixesState sState{};

// Texts read from a compiled file need not be terminated; the loader's are.
template <std::size_t N>
void sTerminate(char (&text)[N])
{
    // The last character is overwritten unconditionally: a text that fills the whole array loses
    // its final character, and a shorter one is unchanged.
    text[N - 1] = 0;
}

// No string table yet (a tool compiling tables alone) reads as a key not found.
std::uint16_t sStringIndex(const char* key)
{
    // A result of 0 is stored as it is by the affix and rune loads, while
    // ItemAffixesKeyStringIndex turns it into ITEM_AFFIXES_STRING_MISSING.
    if (!StringTableIsLoaded())
        return 0;
    const UChar* text = nullptr;
    return StringTableLookupKey(key, &text);
}

// Stores the value low byte first, one byte at a time, so the field needs no alignment. For
// example, 258 becomes the bytes 2, 1, 0, 0.
void sPut32(std::uint8_t* field, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        field[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Decimal like the C library's conversion, saturating instead of overflowing.
std::int32_t sDecimal(const char* text)
{
    // The sign is remembered and applied at the end, so the digits accumulate as a positive number
    // in 64 bits.
    bool negative = *text == '-';
    if (negative)
        ++text;
    std::int64_t value = 0;
    // Stops at the first character that is not a digit: "12ab" gives 12, and a lone "-" gives 0.
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        value = value * 10 + (*text - '0');
        // Capping inside the loop keeps a long run of digits from overflowing the 64-bit value.
        // The cap is one above INT32_MAX so that "-2147483648" still comes out exactly.
        if (value > std::int64_t{INT32_MAX} + 1)
            value = std::int64_t{INT32_MAX} + 1;
    }
    if (negative)
        value = -value;
    // Only a positive value can still be one too large here: "2147483648" becomes 2147483647,
    // while the same digits with a minus sign fit.
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<std::int32_t>(value);
}

// The format must hold exactly one %d. With "mod%dcode" and 1 it gives "mod1code"; a result longer
// than 63 characters would be cut.
std::string sNum(const char* format, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// One list serves the suffix, prefix and automagic tables, which is what lets their rows be merged
// into a single array.
ColumnList sBuildMagicColumns()
{
    // Links are passed as addresses of the store's members, so the list may be built before the
    // links themselves are set.
    ItemAffixesLinks& links = ItemAffixesLinkStore();
    ColumnList c;
    c.text("name", ITEM_AFFIX_NAME_SIZE, FIELD_AT(MagicAffixRecord, szName));
    c.add("version", FIELD_WORD, FIELD_AT(MagicAffixRecord, wVersion));
    // Column numbers start at 1 and array elements at 0: "mod2min" belongs to mods[1].
    for (int i = 0; i < MAGIC_AFFIX_MOD_COUNT; ++i)
        ItemColumnsAddSlot(c, sNum("mod%dcode", i + 1), sNum("mod%dparam", i + 1), sNum("mod%dmin", i + 1),
                           sNum("mod%dmax", i + 1), FIELD_AT_N(MagicAffixRecord, mods, i));
    c.add("spawnable", FIELD_BYTE, FIELD_AT(MagicAffixRecord, nSpawnable));
    c.add("transformcolor", FIELD_CODE_BYTE, FIELD_AT(MagicAffixRecord, nTransformColor), &links.colors);
    c.add("level", FIELD_DWORD, FIELD_AT(MagicAffixRecord, nLevel));
    c.add("group", FIELD_DWORD, FIELD_AT(MagicAffixRecord, nGroup));
    c.add("maxlevel", FIELD_DWORD, FIELD_AT(MagicAffixRecord, nMaxLevel));
    c.add("rare", FIELD_BYTE, FIELD_AT(MagicAffixRecord, nRare));
    c.add("levelreq", FIELD_BYTE, FIELD_AT(MagicAffixRecord, nLevelReq));
    c.add("classspecific", FIELD_CODE_BYTE, FIELD_AT(MagicAffixRecord, nClassSpecific), &links.playerClass);
    c.add("class", FIELD_CODE_BYTE, FIELD_AT(MagicAffixRecord, nClass), &links.playerClass);
    c.add("classlevelreq", FIELD_BYTE, FIELD_AT(MagicAffixRecord, nClassLevelReq));
    // The step of 2 is the size of one 16-bit type code, so "itype3" lands 4 bytes past the start
    // of wIType.
    c.addSeries("itype%d", 1, ITEM_AFFIX_ITYPE_COUNT, FIELD_CODE_WORD, FIELD_AT(MagicAffixRecord, wIType), 2,
                &ItemAffixesLinkStore().itemTypes);
    c.addSeries("etype%d", 1, MAGIC_AFFIX_ETYPE_COUNT, FIELD_CODE_WORD, FIELD_AT(MagicAffixRecord, wEType), 2,
                &ItemAffixesLinkStore().itemTypes);
    c.add("frequency", FIELD_BYTE, FIELD_AT(MagicAffixRecord, nFrequency));
    c.add("divide", FIELD_DWORD, FIELD_AT(MagicAffixRecord, nDivide));
    c.add("multiply", FIELD_DWORD, FIELD_AT(MagicAffixRecord, nMultiply));
    c.add("add", FIELD_DWORD, FIELD_AT(MagicAffixRecord, nAdd));
    c.finish();
    return c;
}

// Used for both rare tables. Column order here differs from the magic list, but a column finds its
// field by offset, not by its position in the list.
ColumnList sBuildRareColumns()
{
    ColumnList c;
    c.add("version", FIELD_WORD, FIELD_AT(RareAffixRecord, wVersion));
    c.addSeries("itype%d", 1, ITEM_AFFIX_ITYPE_COUNT, FIELD_CODE_WORD, FIELD_AT(RareAffixRecord, wIType), 2,
                &ItemAffixesLinkStore().itemTypes);
    c.addSeries("etype%d", 1, RARE_AFFIX_ETYPE_COUNT, FIELD_CODE_WORD, FIELD_AT(RareAffixRecord, wEType), 2,
                &ItemAffixesLinkStore().itemTypes);
    c.text("name", ITEM_AFFIX_NAME_SIZE, FIELD_AT(RareAffixRecord, szName));
    c.finish();
    return c;
}

ColumnList sBuildUniqueColumns()
{
    ItemAffixesLinks& links = ItemAffixesLinkStore();
    ColumnList c;
    c.text("index", ITEM_AFFIX_NAME_SIZE, FIELD_AT(UniqueItemsRecord, szIndex));
    c.add("version", FIELD_WORD, FIELD_AT(UniqueItemsRecord, wVersion));
    // Kept as a raw code with no link, unlike the gem and rune item codes, which are resolved to
    // numbers through itemCodes.
    c.add("code", FIELD_RAWCODE, FIELD_AT(UniqueItemsRecord, dwCode));
    // The four flag columns share dwFlags, and the last argument picks the bit: nolimit is 1,
    // carry1 is 2 and ladder is 3, while enabled takes the default. A new flag needs a bit of its
    // own.
    c.add("carry1", FIELD_BIT, FIELD_AT(UniqueItemsRecord, dwFlags), nullptr, 2);
    c.add("enabled", FIELD_BIT, FIELD_AT(UniqueItemsRecord, dwFlags));
    c.add("ladder", FIELD_BIT, FIELD_AT(UniqueItemsRecord, dwFlags), nullptr, 3);
    c.add("nolimit", FIELD_BIT, FIELD_AT(UniqueItemsRecord, dwFlags), nullptr, 1);
    c.add("rarity", FIELD_WORD, FIELD_AT(UniqueItemsRecord, wRarity));
    c.add("lvl", FIELD_WORD, FIELD_AT(UniqueItemsRecord, wLvl));
    c.add("lvl req", FIELD_WORD, FIELD_AT(UniqueItemsRecord, wLvlReq));
    c.add("chrtransform", FIELD_CODE_BYTE, FIELD_AT(UniqueItemsRecord, nChrTransform), &links.colors);
    c.add("invtransform", FIELD_CODE_BYTE, FIELD_AT(UniqueItemsRecord, nInvTransform), &links.colors);
    c.text("flippyfile", ITEM_AFFIX_NAME_SIZE, FIELD_AT(UniqueItemsRecord, szFlippyFile));
    c.text("invfile", ITEM_AFFIX_NAME_SIZE, FIELD_AT(UniqueItemsRecord, szInvFile));
    c.add("cost mult", FIELD_DWORD, FIELD_AT(UniqueItemsRecord, nCostMult));
    c.add("cost add", FIELD_DWORD, FIELD_AT(UniqueItemsRecord, nCostAdd));
    c.add("dropsound", FIELD_NAME_WORD, FIELD_AT(UniqueItemsRecord, wDropSound), &links.sounds);
    c.add("usesound", FIELD_NAME_WORD, FIELD_AT(UniqueItemsRecord, wUseSound), &links.sounds);
    c.add("dropsfxframe", FIELD_BYTE, FIELD_AT(UniqueItemsRecord, nDropSfxFrame));
    for (int i = 0; i < UNIQUE_ITEMS_PROP_COUNT; ++i)
        ItemColumnsAddSlot(c, sNum("prop%d", i + 1), sNum("par%d", i + 1), sNum("min%d", i + 1),
                           sNum("max%d", i + 1), FIELD_AT_N(UniqueItemsRecord, props, i));
    c.finish();
    return c;
}

ColumnList sBuildGemsColumns()
{
    ColumnList c;
    c.text("name", ITEM_AFFIX_NAME_SIZE, FIELD_AT(GemsRecord, szName));
    c.text("letter", GEMS_LETTER_SIZE, FIELD_AT(GemsRecord, szLetter));
    // Resolved through itemCodes to a base item number, which DataTblsLoadGems later uses to find
    // the item to link.
    c.add("code", FIELD_CODE_DWORD, FIELD_AT(GemsRecord, nItem), &ItemAffixesLinkStore().itemCodes);
    c.add("nummods", FIELD_BYTE, FIELD_AT(GemsRecord, nNumMods));
    c.add("transform", FIELD_BYTE, FIELD_AT(GemsRecord, nTransform));
    struct Part
    {
        const char* name;
        std::uint32_t offset;
    };
    // The three parts repeat the same slot names behind their own prefix, such as "helmmod2code",
    // whose slot starts one ItemPropertySlot past helmMods.
    for (Part part :
         {Part{"weapon", FIELD_AT(GemsRecord, weaponMods)}, Part{"helm", FIELD_AT(GemsRecord, helmMods)},
          Part{"shield", FIELD_AT(GemsRecord, shieldMods)}})
        for (int i = 0; i < GEMS_MOD_COUNT; ++i)
        {
            const std::string stem = std::string(part.name) + "mod" + std::to_string(i + 1);
            ItemColumnsAddSlot(c, stem + "code", stem + "param", stem + "min", stem + "max",
                               part.offset + static_cast<std::uint32_t>(i * sizeof(ItemPropertySlot)));
        }
    c.finish();
    return c;
}

ColumnList sBuildRunesColumns()
{
    ColumnList c;
    c.text("name", RUNES_NAME_SIZE, FIELD_AT(RunesRecord, szName));
    c.text("rune name", RUNES_NAME_SIZE, FIELD_AT(RunesRecord, szRuneName));
    c.add("complete", FIELD_BYTE, FIELD_AT(RunesRecord, nComplete));
    c.add("server", FIELD_BYTE, FIELD_AT(RunesRecord, nServer));
    c.addSeries("itype%d", 1, RUNES_ITYPE_COUNT, FIELD_CODE_WORD, FIELD_AT(RunesRecord, wIType), 2,
                &ItemAffixesLinkStore().itemTypes);
    c.addSeries("etype%d", 1, RUNES_ETYPE_COUNT, FIELD_CODE_WORD, FIELD_AT(RunesRecord, wEType), 2,
                &ItemAffixesLinkStore().itemTypes);
    // Rune codes are 32-bit, hence the step of 4: "rune3" is stored 8 bytes past the start of
    // nRune.
    for (int i = 0; i < RUNES_RUNE_COUNT; ++i)
        c.add(sNum("rune%d", i + 1), FIELD_CODE_DWORD, FIELD_AT(RunesRecord, nRune) + 4 * i,
              &ItemAffixesLinkStore().itemCodes);
    for (int i = 0; i < RUNES_PROP_COUNT; ++i)
        ItemColumnsAddSlot(c, sNum("t1code%d", i + 1), sNum("t1param%d", i + 1), sNum("t1min%d", i + 1),
                           sNum("t1max%d", i + 1), FIELD_AT_N(RunesRecord, props, i));
    c.finish();
    return c;
}

// The list is a function-local static: it is built on the first call, and the definitions it
// returns stay valid for later loads. The four functions below work the same way.
const ColumnDef* sMagicColumns()
{
    static const ColumnList list = sBuildMagicColumns();
    return list.defs();
}
const ColumnDef* sRareColumns()
{
    static const ColumnList list = sBuildRareColumns();
    return list.defs();
}
const ColumnDef* sUniqueColumns()
{
    static const ColumnList list = sBuildUniqueColumns();
    return list.defs();
}
const ColumnDef* sGemsColumns()
{
    static const ColumnList list = sBuildGemsColumns();
    return list.defs();
}
const ColumnDef* sRunesColumns()
{
    static const ColumnList list = sBuildRunesColumns();
    return list.defs();
}

// Loads the tables in order into one array of their total and frees what was loaded.
// firsts[i] receives the index of table i's first row. Null when a table is refused.
void* sLoadMerged(HZARCHIVE archive, const char* const* names, int tables, const ColumnDef* columns,
                  std::uint32_t recordSize, std::int32_t* total, std::int32_t* firsts)
{
    // Room for three tables, so the tables argument must not exceed 3, and firsts needs at least
    // that many entries.
    void* loaded[3] = {};
    std::int32_t counts[3] = {};
    std::uint64_t sum = 0;
    for (int i = 0; i < tables; ++i)
    {
        loaded[i] = DataTblsLoadTable(archive, names[i], columns, &counts[i], recordSize);
        if (!loaded[i])
        {
            // The error of the failed load is saved first, because freeing the earlier tables
            // could replace it.
            const DWORD error = GetLastError();
            for (int j = 0; j < i; ++j)
                DataTblsFreeTable(loaded[j]);
            SetLastError(error);
            return nullptr;
        }
        // The running sum before adding a table is the index of its first row: tables of 10, 20
        // and 5 rows get 0, 10 and 30, and a total of 35.
        firsts[i] = static_cast<std::int32_t>(sum);
        sum += static_cast<std::uint32_t>(counts[i]);
    }
    // Computed in 64 bits so that the limits below are tested on the true size, not on a wrapped
    // one.
    const std::uint64_t bytes = sum * recordSize;
    // The total is handed out as a signed 32-bit count. This test also covers the narrowed values
    // in firsts, which are not used for copying until it has passed.
    if (sum > INT32_MAX || bytes > UINT32_MAX)
    {
        for (int i = 0; i < tables; ++i)
            DataTblsFreeTable(loaded[i]);
        // Comes after the frees so that the error it reports is the last one set.
        DataTblsRefuse(ERROR_INVALID_DATA, "data table \"%s\" refused: too many rows", names[0]);
        return nullptr;
    }
    // At least one byte is requested even when the tables hold no rows, since callers take a null
    // result as a refused load. The merged block has no count word in front, so it is released
    // with MEM_FREE and not with DataTblsFreeTable.
    auto* rows = static_cast<std::uint8_t*>(MEM_ALLOC(bytes ? bytes : 1, 0));
    for (int i = 0; i < tables; ++i)
    {
        if (counts[i])
            std::memcpy(rows + static_cast<std::size_t>(firsts[i]) * recordSize, loaded[i],
                        static_cast<std::size_t>(counts[i]) * recordSize);
        // A source table is released as soon as its rows are copied, or at once if it had none.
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
        // The rows go before the refusal is reported, so freeing cannot disturb the last error.
        // The count is cleared after the log line that prints it, leaving the caller with 0 rows.
        DataTblsFreeTable(rows);
        LogMessage("data table \"%s\" has %d rows; its rows are numbered below %d", name, *count,
                   ITEM_AFFIXES_ROW_LIMIT);
        *count = 0;
        DataTblsRefuse(ERROR_INVALID_DATA, "data table \"%s\" refused: too many rows", name);
        return nullptr;
    }
    return rows;
}
} // namespace

void* ItemAffixesLoadLimited(HZARCHIVE archive, const char* name, const ColumnDef* columns,
                             std::uint32_t recordSize, std::int32_t* count)
{
    return sLoadLimited(archive, name, columns, recordSize, count);
}

std::uint16_t ItemAffixesKeyStringIndex(const char* key)
{
    // 0 covers both a key that is not found and a string table that is not loaded, so the two
    // cases give the same marker.
    const std::uint16_t index = sStringIndex(key);
    return index ? index : ITEM_AFFIXES_STRING_MISSING;
}

ItemAffixesLinks& ItemAffixesLinkStore() { return sState.links; }

// The structure is copied, so the caller's own may go away, but the indexes and items it points to
// are still shared and must outlive their use here. Null clears the links. Column lists already
// built see the new links without being rebuilt.
void DataTblsSetItemAffixesLinks(const ItemAffixesLinks* links)
{
    sState.links = links ? *links : ItemAffixesLinks{};
}

const ItemAffixesLinks* DataTblsGetItemAffixesLinks() { return &sState.links; }

// Column parser for property parameters. A text starting with a digit or a minus sign is read as a
// number, and other text is looked up as a name. Empty text and unknown names both store 0.
void DataTblsParsePropertyParam(const char* text, void* record, std::uint32_t offset, std::uint32_t, std::int32_t,
                                std::int32_t)
{
    if (!record)
        return;
    std::int32_t value = 0;
    if (text && *text)
    {
        if (*text == '-' || (*text >= '0' && *text <= '9'))
            value = sDecimal(text);
        else
        {
            value = 0;
            // The order decides when a name occurs in more than one index: a skill wins over a
            // monster type, and a monster type over a state.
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
    // Reached for empty text too, so the field is written whenever there is a record.
    sPut32(static_cast<std::uint8_t*>(record) + offset, value);
}

const ColumnDef* DataTblsGetMagicAffixColumnDefs() { return sMagicColumns(); }

const ColumnDef* DataTblsGetRareAffixColumnDefs() { return sRareColumns(); }

const ColumnDef* DataTblsGetUniqueItemsColumnDefs() { return sUniqueColumns(); }

const ColumnDef* DataTblsGetGemsColumnDefs() { return sGemsColumns(); }

const ColumnDef* DataTblsGetRunesColumnDefs() { return sRunesColumns(); }

// Returns 1 on success and 0 on failure. The old table is freed before the new one is read, so a
// failed load leaves the magic affixes empty.
int DataTblsLoadMagicAffixes(HZARCHIVE archive)
{
    DataTblsFreeMagicAffixes();
    // This order fixes the affix numbers and must match the use of firsts below: suffixes come
    // first, then prefixes, then automagic.
    static const char* const kNames[] = {"magicsuffix", "magicprefix", "automagic"};
    std::int32_t count = 0;
    std::int32_t firsts[3] = {};
    auto* rows = static_cast<MagicAffixRecord*>(
        sLoadMerged(archive, kNames, 3, sMagicColumns(), MAGIC_AFFIX_RECORD_SIZE, &count, firsts));
    if (!rows)
        return 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        // Has to come before the lookup, which reads the name as a terminated string.
        sTerminate(rows[i].szName);
        rows[i].wStringIndex = sStringIndex(rows[i].szName);
    }
    // The last three pointers lead into the same block as rows and are not freed separately. A
    // table with no rows has the same start as whatever follows it.
    sState.magic = {count, rows, rows + firsts[0], rows + firsts[1], rows + firsts[2]};
    return 1;
}

void DataTblsFreeMagicAffixes()
{
    if (sState.magic.rows)
        MEM_FREE(sState.magic.rows);
    // Clears the count and the pointers into the block together with rows, so nothing keeps
    // pointing at freed memory.
    sState.magic = {};
}

// Works like the magic load with two tables, suffixes before prefixes, so rare affix numbers run
// through the suffixes first.
int DataTblsLoadRareAffixes(HZARCHIVE archive)
{
    DataTblsFreeRareAffixes();
    static const char* const kNames[] = {"raresuffix", "rareprefix"};
    std::int32_t count = 0;
    std::int32_t firsts[2] = {};
    auto* rows = static_cast<RareAffixRecord*>(
        sLoadMerged(archive, kNames, 2, sRareColumns(), RARE_AFFIX_RECORD_SIZE, &count, firsts));
    if (!rows)
        return 0;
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
    if (sState.rare.rows)
        MEM_FREE(sState.rare.rows);
    sState.rare = {};
}

// The address stays the same across loads while the contents change; row pointers copied out of it
// end with the next load or free.
const MagicAffixTable* DataTblsGetMagicAffixTable() { return &sState.magic; }

// Affix numbers start at 1 and run through the merged array: with 3 suffixes loaded, number 4 is
// rows[3], the first prefix. A table that is not loaded is logged and sets the last error, while a
// number out of range, 0 included, just returns null.
const MagicAffixRecord* DataTblsGetMagicAffixRecord(std::int32_t number)
{
    if (!sState.magic.rows)
    {
        LogMessage("magic affix %d asked for before the affix tables are loaded", number);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    if (number < 1 || number > sState.magic.count)
        return nullptr;
    return &sState.magic.rows[number - 1];
}

const RareAffixTable* DataTblsGetRareAffixTable() { return &sState.rare; }

// Same numbering and same two kinds of null result as the magic version, over the merged rare
// rows.
const RareAffixRecord* DataTblsGetRareAffixRecord(std::int32_t number)
{
    if (!sState.rare.rows)
    {
        LogMessage("rare affix %d asked for before the affix tables are loaded", number);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    if (number < 1 || number > sState.rare.count)
        return nullptr;
    return &sState.rare.rows[number - 1];
}

// Creates an empty index if there is none, so it can be asked for before the items are loaded.
// Loading or freeing the unique items discards that index, so a pointer must be fetched again
// afterwards.
ExcelIndex* DataTblsGetUniqueItemsIndex()
{
    if (!sState.uniqueIndex)
        sState.uniqueIndex = ExcelCreateIndex(__FILE__, __LINE__);
    return sState.uniqueIndex;
}

int DataTblsLoadUniqueItems(HZARCHIVE archive)
{
    DataTblsFreeUniqueItems();
    // Must follow the free above, which drops the old index; this call makes a fresh one.
    ExcelIndex* index = DataTblsGetUniqueItemsIndex();
    std::int32_t count = 0;
    // Goes through the limited load because the row number is kept in the 16-bit wRow.
    auto* rows = static_cast<UniqueItemsRecord*>(
        ItemAffixesLoadLimited(archive, "uniqueitems", sUniqueColumns(), UNIQUE_ITEMS_RECORD_SIZE, &count));
    if (!rows)
    {
        // The new index already exists at this point, so the failure path frees it too, and the
        // load error is put back afterwards.
        const DWORD error = GetLastError();
        DataTblsFreeUniqueItems();
        SetLastError(error);
        return 0;
    }
    for (std::int32_t i = 0; i < count; ++i)
    {
        UniqueItemsRecord& row = rows[i];
        row.wRow = static_cast<std::uint16_t>(i);
        // The texts are terminated before the index and the string lookup read szIndex.
        sTerminate(row.szIndex);
        sTerminate(row.szFlippyFile);
        sTerminate(row.szInvFile);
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
    // With the count at 0, DataTblsGetUniqueItemsRecord refuses any row before it touches the null
    // pointer.
    sState.uniqueCount = 0;
    if (sState.uniqueIndex)
        ExcelFreeIndex(sState.uniqueIndex);
    sState.uniqueIndex = nullptr;
}

const UniqueItemsRecord* DataTblsGetUniqueItemsRows() { return sState.uniques; }

std::int32_t DataTblsGetUniqueItemsCount() { return sState.uniqueCount; }

// Rows are numbered from 0 here, unlike affix numbers.
const UniqueItemsRecord* DataTblsGetUniqueItemsRecord(std::int32_t row)
{
    if (row < 0 || row >= sState.uniqueCount)
        return nullptr;
    return &sState.uniques[row];
}

// Returns -1 for a null name or when no index exists, and unlike DataTblsGetUniqueItemsIndex it
// does not create one.
std::int32_t DataTblsFindUniqueItem(const char* name)
{
    if (!name || !sState.uniqueIndex)
        return -1;
    return ExcelCodeIndexFind(sState.uniqueIndex, name);
}

// Needs the base items in the links: besides keeping the rows, it stores in a base item the number
// of the gem row that names it.
int DataTblsLoadGems(HZARCHIVE archive)
{
    DataTblsFreeGems();
    std::int32_t count = 0;
    auto* rows =
        static_cast<GemsRecord*>(DataTblsLoadTable(archive, "gems", sGemsColumns(), &count, GEMS_RECORD_SIZE));
    if (!rows)
        return 0;
    std::uint8_t* items = sState.links.items;
    // Without base items the count is taken as 0, so a gem table with rows is refused and an empty
    // one is accepted.
    const std::int32_t itemCount = items ? sState.links.itemCount : 0;
    // The reset loop below writes to one base item per gem row, starting at item 0, so more gems
    // than items would run past the end of the items.
    if (count > itemCount)
    {
        DataTblsFreeTable(rows);
        LogMessage("data table \"gems\" has %d rows for %d base items", count, itemCount);
        return DataTblsRefuse(ERROR_INVALID_DATA, "data table \"gems\" refused: more gem rows than base items");
    }
    // Address of an item's gem field: the item number times the base item size, plus the field's
    // place inside the item.
    auto gemOffset = [items](std::int32_t item)
    { return items + static_cast<std::size_t>(item) * ITEM_AFFIXES_BASE_ITEM_SIZE + ITEM_AFFIXES_GEM_OFFSET_AT; };
    // All resets come before any link: a reset of a later row must not undo the link
    // an earlier gem made to that item.
    for (std::int32_t g = 0; g < count; ++g)
        sPut32(gemOffset(g), ITEM_AFFIXES_NO_GEM);
    for (std::int32_t g = 0; g < count; ++g)
    {
        sTerminate(rows[g].szName);
        sTerminate(rows[g].szLetter);
        const std::int32_t item = rows[g].nItem;
        // -1 marks a gem row with no base item; the row is kept and simply not linked.
        if (item == -1)
            continue;
        // A bad number costs the row its link but does not fail the load; the test guards the
        // write below.
        if (item < 0 || item >= itemCount)
        {
            LogMessage("data table \"gems\" row %d names base item %d of %d; left unlinked", g, item, itemCount);
            continue;
        }
        // If two gem rows name the same item, the later row wins: rows 2 and 7 both naming item 40
        // leave 7 there.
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

std::int32_t DataTblsGetGemsCount() { return sState.gemCount; }

const GemsRecord* DataTblsGetGemRecord(std::int32_t row)
{
    if (row < 0 || row >= sState.gemCount)
        return nullptr;
    return &sState.gems[row];
}

// Refuses to load if the server's rune table can be opened in any of three forms. The old runes
// are freed first, so a refusal leaves the table empty.
int DataTblsLoadRunes(HZARCHIVE archive)
{
    DataTblsFreeRunes();
    for (const char* extension : {".txt", ".bin", ".xls"})
    {
        char path[DATA_TBLS_PATH_SIZE];
        std::snprintf(path, sizeof path, "%s\\%s%s", DATA_TBLS_FOLDER, RUNES_SERVER_TABLE, extension);
        HZFILE file = nullptr;
        // Opening serves only as a test of presence, so the file is closed again before the load
        // is refused.
        if (VrHellOpenFile(archive, path, &file, 1))
        {
            VrHellCloseFile(archive, file);
            LogMessage("data table \"runes\": %s must not be in the client's data", path);
            return DataTblsRefuse(ERROR_INVALID_DATA,
                                  "data table \"runes\" refused: the server's rune table is present");
        }
    }
    std::int32_t count = 0;
    auto* rows =
        static_cast<RunesRecord*>(DataTblsLoadTable(archive, "runes", sRunesColumns(), &count, RUNES_RECORD_SIZE));
    if (!rows)
        return 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        sTerminate(rows[i].szName);
        sTerminate(rows[i].szRuneName);
        rows[i].wStringIndex = sStringIndex(rows[i].szName);
    }
    sState.runes = {count, rows};
    return 1;
}

// Handles loaded and grown tables alike, because DataTblsAddRuneRecord keeps the count word in
// front of the rows.
void DataTblsFreeRunes()
{
    DataTblsFreeTable(sState.runes.rows);
    sState.runes = {};
}

const RunesTable* DataTblsGetRunesTable() { return &sState.runes; }

// Puts a copy of the record at a row numbered from 0, replacing the row there or growing the table
// to reach it. Returns 0 for a negative number, a null record, or a size or allocation failure.
int DataTblsAddRuneRecord(std::int32_t number, const RunesRecord* record)
{
    if (number < 0 || !record)
        return 0;
    RunesTable& runes = sState.runes;
    if (number >= runes.count)
    {
        // Widened before adding 1, so the largest 32-bit number does not overflow.
        const std::uint64_t rows = static_cast<std::uint64_t>(number) + 1;
        const std::uint64_t bytes = DATA_TBLS_COUNT_SIZE + rows * RUNES_RECORD_SIZE;
        if (bytes > UINT32_MAX)
            return 0;
        // The rows keep the loaded block's shape: its count word, then the records.
        std::uint8_t* block =
            runes.rows ? reinterpret_cast<std::uint8_t*>(runes.rows) - DATA_TBLS_COUNT_SIZE : nullptr;
        // The block may move when it grows, so row pointers taken earlier must be fetched again
        // from the table.
        auto* grown = static_cast<std::uint8_t*>(
            MemRealloc(0, block, static_cast<std::uint32_t>(bytes), __FILE__, __LINE__, 0));
        if (!grown)
            return 0;
        // The count word in front of the rows is brought up to the new row count, in step with
        // runes.count.
        sPut32(grown, static_cast<std::int32_t>(rows));
        auto* records = reinterpret_cast<RunesRecord*>(grown + DATA_TBLS_COUNT_SIZE);
        // Clears the rows skipped over. Adding number 12 to a table of 10 makes 13 rows: 10 and 11
        // are zeroed here, and 12 is filled by the copy below.
        std::memset(records + runes.count, 0, static_cast<std::size_t>(number - runes.count) * RUNES_RECORD_SIZE);
        runes.rows = records;
        runes.count = number + 1;
    }
    std::memcpy(&runes.rows[number], record, RUNES_RECORD_SIZE);
    return 1;
}
