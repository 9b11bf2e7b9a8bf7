// The small item tables: their column definitions and loads, the gamble list sorted by
// item level, the item-ratio choice and the string indexes of the quality names.
#include "tables/items/item_lists.h"

#include <algorithm>
#include <cstring>

#include "lang/string_table.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "tables/data_tbls.h"
#include "tables/items/items.h"
#include "tables/table_slot.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
// Row arrays are loaded table blocks (DataTblsFreeTable); the gamble items are MemAlloc'd.
struct ItemListsState
{
    GambleTable gamble;
    ItemRatioTable itemRatio;
    BooksTable books;
    LowQualityItemsTable lowQuality;
    QualityItemsTable quality;
    // The column definitions below hold addresses inside this member, so it must stay in static
    // storage and be refreshed before a load that compiles text.
    ItemsLinks links; // the compile-mode links, taken at each load
};

ItemListsState sItemListsState{};

// Callback of the "name" column of books: the cell's text goes in as a key and its string index is
// stored as a word.
std::int32_t sStringIndex(const char* key) { return DataTblsGetStringIndex(key); }

constexpr ExcelLink sString{static_cast<ExcelFuncWord>(sStringIndex)};
// Longest text a column may store: one less than the field, which leaves the last byte for the
// terminator.
constexpr std::uint32_t kText = ITEM_QUALITY_TEXT_SIZE - 1;
// These are addresses of the link slots, not the indexes themselves. The slots' contents change
// with every load while their addresses stay fixed, so the constant column tables below still
// reach the current index.
ExcelIndex** const sSkills = &sItemListsState.links.skills;
ExcelIndex** const sProperties = &sItemListsState.links.properties;

// Only the code comes from the file. The level and the item index of each row are filled in by
// DataTblsLoadGamble.
const ColumnDef sGambleColumns[] = {
    {"code", FIELD_RAWCODE, 0, FIELD_AT(GambleRecord, dwCode), nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

const ColumnDef sItemRatioColumns[] = {
    {"Unique", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nUnique), nullptr},
    {"UniqueDivisor", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nUniqueDivisor), nullptr},
    {"UniqueMin", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nUniqueMin), nullptr},
    {"Rare", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nRare), nullptr},
    {"RareDivisor", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nRareDivisor), nullptr},
    {"RareMin", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nRareMin), nullptr},
    {"Set", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nSet), nullptr},
    {"SetDivisor", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nSetDivisor), nullptr},
    {"SetMin", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nSetMin), nullptr},
    {"Magic", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nMagic), nullptr},
    {"MagicDivisor", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nMagicDivisor), nullptr},
    {"MagicMin", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nMagicMin), nullptr},
    {"HiQuality", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nHiQuality), nullptr},
    {"HiQualityDivisor", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nHiQualityDivisor), nullptr},
    {"Normal", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nNormal), nullptr},
    {"NormalDivisor", FIELD_DWORD, 0, FIELD_AT(ItemRatioRecord, nNormalDivisor), nullptr},
    {"Version", FIELD_WORD, 0, FIELD_AT(ItemRatioRecord, wVersion), nullptr},
    {"Uber", FIELD_BYTE, 0, FIELD_AT(ItemRatioRecord, nUber), nullptr},
    {"Class Specific", FIELD_BYTE, 0, FIELD_AT(ItemRatioRecord, nClassSpecific), nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

const ColumnDef sBooksColumns[] = {
    {"name", FIELD_FUNC_WORD, 0, FIELD_AT(BooksRecord, wName), sString},
    {"spellicon", FIELD_BYTE, 0, FIELD_AT(BooksRecord, nSpellIcon), nullptr},
    {"pSpell", FIELD_DWORD, 0, FIELD_AT(BooksRecord, nPSpell), nullptr},
    {"scrollskill", FIELD_NAME_DWORD, 0, FIELD_AT(BooksRecord, nScrollSkill), sSkills},
    {"bookskill", FIELD_NAME_DWORD, 0, FIELD_AT(BooksRecord, nBookSkill), sSkills},
    {"basecost", FIELD_DWORD, 0, FIELD_AT(BooksRecord, nBaseCost), nullptr},
    {"costpercharge", FIELD_DWORD, 0, FIELD_AT(BooksRecord, nCostPerCharge), nullptr},
    {"scrollspellcode", FIELD_RAWCODE, 0, FIELD_AT(BooksRecord, dwScrollSpellCode), nullptr},
    {"bookspellcode", FIELD_RAWCODE, 0, FIELD_AT(BooksRecord, dwBookSpellCode), nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

const ColumnDef sLowQualityColumns[] = {
    {"Name", FIELD_ASCII, kText, FIELD_AT(LowQualityItemsRecord, szName), nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

// A mod column's offset is the start of its slot in mods plus the field's offset inside the slot.
// effect2 lies ITEM_QUALITY_TEXT_SIZE bytes after effect1, as the second text of szEffect, so both
// columns must keep the same text size.
const ColumnDef sQualityColumns[] = {
    {"armor", FIELD_BYTE, 0, FIELD_AT(QualityItemsRecord, nArmor), nullptr},
    {"weapon", FIELD_BYTE, 0, FIELD_AT(QualityItemsRecord, nWeapon), nullptr},
    {"shield", FIELD_BYTE, 0, FIELD_AT(QualityItemsRecord, nShield), nullptr},
    {"scepter", FIELD_BYTE, 0, FIELD_AT(QualityItemsRecord, nScepter), nullptr},
    {"wand", FIELD_BYTE, 0, FIELD_AT(QualityItemsRecord, nWand), nullptr},
    {"staff", FIELD_BYTE, 0, FIELD_AT(QualityItemsRecord, nStaff), nullptr},
    {"bow", FIELD_BYTE, 0, FIELD_AT(QualityItemsRecord, nBow), nullptr},
    {"boots", FIELD_BYTE, 0, FIELD_AT(QualityItemsRecord, nBoots), nullptr},
    {"gloves", FIELD_BYTE, 0, FIELD_AT(QualityItemsRecord, nGloves), nullptr},
    {"belt", FIELD_BYTE, 0, FIELD_AT(QualityItemsRecord, nBelt), nullptr},
    {"nummods", FIELD_BYTE, 0, FIELD_AT(QualityItemsRecord, nNumMods), nullptr},
    {"mod1code", FIELD_NAME_DWORD, 0, FIELD_AT_N(QualityItemsRecord, mods, 0) + FIELD_AT(QualityItemsMod, nCode),
     sProperties},
    {"mod1param", FIELD_DWORD, 0, FIELD_AT_N(QualityItemsRecord, mods, 0) + FIELD_AT(QualityItemsMod, nParam),
     nullptr},
    {"mod1min", FIELD_DWORD, 0, FIELD_AT_N(QualityItemsRecord, mods, 0) + FIELD_AT(QualityItemsMod, nMin),
     nullptr},
    {"mod1max", FIELD_DWORD, 0, FIELD_AT_N(QualityItemsRecord, mods, 0) + FIELD_AT(QualityItemsMod, nMax),
     nullptr},
    {"mod2code", FIELD_NAME_DWORD, 0, FIELD_AT_N(QualityItemsRecord, mods, 1) + FIELD_AT(QualityItemsMod, nCode),
     sProperties},
    {"mod2param", FIELD_DWORD, 0, FIELD_AT_N(QualityItemsRecord, mods, 1) + FIELD_AT(QualityItemsMod, nParam),
     nullptr},
    {"mod2min", FIELD_DWORD, 0, FIELD_AT_N(QualityItemsRecord, mods, 1) + FIELD_AT(QualityItemsMod, nMin),
     nullptr},
    {"mod2max", FIELD_DWORD, 0, FIELD_AT_N(QualityItemsRecord, mods, 1) + FIELD_AT(QualityItemsMod, nMax),
     nullptr},
    {"effect1", FIELD_ASCII, kText, FIELD_AT(QualityItemsRecord, szEffect), nullptr},
    {"effect2", FIELD_ASCII, kText,
     static_cast<std::uint32_t>(offsetof(QualityItemsRecord, szEffect) + ITEM_QUALITY_TEXT_SIZE), nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

template <typename Record>
int sLoadList(HZARCHIVE archive, const char* name, const ColumnDef* columns, ItemListTable<Record>* table)
{
    // This has to come before the load: the columns look names up through this copy, and a stale
    // one would resolve them in the indexes of an earlier load. Gamble skips this helper because
    // its one column uses no link.
    sItemListsState.links = DataTblsGetItemsLinks();
    return table->load(archive, name, columns);
}

// A text field of the compiled file, read without trusting it to hold its terminator.
// Without string tables (a tool compiling tables) every name reads as index 0.
std::uint16_t sLookupKey(const char* field)
{
    if (!StringTableIsLoaded())
        return 0;
    // One byte more than the field, so a field filled to its last byte still ends in a terminator.
    // The copy takes the whole field whatever its text length, so callers must pass a field of
    // exactly ITEM_QUALITY_TEXT_SIZE bytes.
    char key[ITEM_QUALITY_TEXT_SIZE + 1];
    std::memcpy(key, field, ITEM_QUALITY_TEXT_SIZE);
    key[ITEM_QUALITY_TEXT_SIZE] = 0;
    const UChar* text = nullptr;
    return StringTableLookupKey(key, &text);
}
} // namespace

const ColumnDef* DataTblsGetGambleColumnDefs() { return sGambleColumns; }

const ColumnDef* DataTblsGetItemRatioColumnDefs() { return sItemRatioColumns; }

const ColumnDef* DataTblsGetBooksColumnDefs() { return sBooksColumns; }

const ColumnDef* DataTblsGetLowQualityItemsColumnDefs() { return sLowQualityColumns; }

const ColumnDef* DataTblsGetQualityItemsColumnDefs() { return sQualityColumns; }

// The base items must be loaded first, since each row's code is looked up among them. Builds two
// things from the rows: the item indexes in level order, and for each level the number of items at
// or below it. The old table is dropped at the start, so a refused load leaves an empty table, not
// the previous one.
int DataTblsLoadGamble(HZARCHIVE archive)
{
    DataTblsFreeGamble();
    std::int32_t count = 0;
    auto* rows = static_cast<GambleRecord*>(
        DataTblsLoadTable(archive, "gamble", sGambleColumns, &count, GAMBLE_RECORD_SIZE));
    if (!rows)
        return 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        std::int32_t index = 0;
        const ItemsRecord* item = DataTblsGetItemRecordByCode(rows[i].dwCode, &index);
        // One unknown code refuses the whole table; rows are not skipped, so the stored count
        // always equals the file's row count.
        if (!item)
        {
            char code[EXCEL_CODE_LENGTH + 1];
            for (int c = 0; c < EXCEL_CODE_LENGTH; ++c)
            {
                // The lowest byte is the first character: a code whose low byte is 0x72 starts
                // with 'r'. Bytes outside printable ASCII are logged as '?'; those from 0x80 up
                // fail one of the two tests whether char is signed or not.
                const auto ch = static_cast<char>(rows[i].dwCode >> (8 * c));
                code[c] = ch >= ' ' && ch < 0x7F ? ch : '?';
            }
            code[EXCEL_CODE_LENGTH] = 0;
            DataTblsNoteRefusal("data table \"gamble\" refused: row %d names \"%s\", which is no base item", i + 1,
                                code);
            DataTblsFreeTable(rows);
            // Set after the log call and the free, so that neither can overwrite the error the
            // caller reads.
            SetLastError(ERROR_INVALID_DATA);
            return 0;
        }
        // With the level copied into the row, the sort and the bounds below need no further lookup
        // in the base items.
        rows[i].nLevel = static_cast<std::uint8_t>(item->nLevel);
        rows[i].nItemIndex = static_cast<std::uint32_t>(index);
    }
    // Equal levels keep their file order, so every run sorts the same way.
    std::stable_sort(rows, rows + count,
                     [](const GambleRecord& a, const GambleRecord& b) { return a.nLevel < b.nLevel; });

    GambleTable& table = sItemListsState.gamble;
    if (count > 0)
    {
        // Only the item indexes outlive the load, in sorted order. With no rows, items stays null.
        table.items = static_cast<std::uint32_t*>(MEM_ALLOC(static_cast<std::size_t>(count) * 4, 0));
        for (std::int32_t i = 0; i < count; ++i)
            table.items[i] = rows[i].nItemIndex;
    }
    table.count = count;
    // Entry 0 is a fixed constant, not a count; the counted entries start at level 1.
    table.bounds[0] = GAMBLE_BOUND_ZERO;
    std::int32_t next = 0;
    // bounds[level] is the number of items whose level is at most that level, so those items are
    // the first bounds[level] entries. Levels 1, 3, 3, 7 give 1 at levels 1 and 2, 3 at levels 3
    // to 6, and 4 from level 7 on. The rows must be sorted already, because next only moves
    // forward. With no rows the loop is skipped and the entries keep their reset values.
    for (std::uint32_t level = 1; count > 0 && level < GAMBLE_LEVEL_BOUNDS; ++level)
    {
        while (next < count && rows[next].nLevel <= level)
            ++next;
        table.bounds[level] = next;
    }
    // The rows were only working storage; the gamble table holds no pointer into them.
    DataTblsFreeTable(rows);
    return 1;
}

void DataTblsFreeGamble()
{
    GambleTable& table = sItemListsState.gamble;
    if (table.items)
        MEM_FREE(table.items);
    // Clears the pointer along with the count and bounds, so a second call finds nothing to free.
    table = {};
}

// The address stays the same across loads, but the items array behind it is freed by the next load
// or free, so callers should not keep that pointer.
const GambleTable* DataTblsGetGambleTable() { return &sItemListsState.gamble; }

int DataTblsLoadItemRatio(HZARCHIVE archive)
{
    DataTblsFreeItemRatio();
    return sLoadList(archive, "itemratio", sItemRatioColumns, &sItemListsState.itemRatio);
}

void DataTblsFreeItemRatio() { sItemListsState.itemRatio.free(); }

const ItemRatioTable* DataTblsGetItemRatioTable() { return &sItemListsState.itemRatio; }

// Picks the row whose class and uber flags both equal the item's and whose version is the highest
// not above the one asked for. The second parameter is ignored. An unknown version logs and sets
// the last error; when no row matches, the result is null with neither.
const ItemRatioRecord* DataTblsGetItemRatioRecord(std::int32_t itemIndex, std::int32_t, std::int32_t version)
{
    if (version != ITEMS_VERSION_CLASSIC && version != ITEMS_VERSION_EXPANSION)
    {
        LogMessage("item ratio asked for version %d; only 0 and 100 exist", version);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Both flags are reduced to exactly 0 or 1 because they are compared for equality with the
    // row's bytes; a row holding any other value there never matches.
    const std::int8_t classSpecific = ItemsRecordTypeHasClass(itemIndex) ? 1 : 0;
    const std::int8_t uber = ItemsRecordIsUberOrUltra(itemIndex) ? 1 : 0;
    const ItemRatioTable& table = sItemListsState.itemRatio;
    const ItemRatioRecord* best = nullptr;
    for (std::int32_t i = 0; i < table.count; ++i)
    {
        const ItemRatioRecord& row = table.rows[i];
        // A version 0 row also serves version 100, but not the reverse. With matching rows of
        // versions 0 and 100, asking for 0 gives the first and asking for 100 gives the second;
        // with only the version 0 row, both get it.
        if (row.nClassSpecific != classSpecific || row.nUber != uber || row.wVersion > version)
            continue;
        // The later of two rows of one version wins.
        if (!best || row.wVersion >= best->wVersion)
            best = &row;
    }
    return best;
}

// The name's string index is itself a column here, so no pass over the rows follows the load as it
// does for the two quality tables.
int DataTblsLoadBooks(HZARCHIVE archive)
{
    DataTblsFreeBooks();
    return sLoadList(archive, "books", sBooksColumns, &sItemListsState.books);
}

void DataTblsFreeBooks() { sItemListsState.books.free(); }

const BooksTable* DataTblsGetBooksTable() { return &sItemListsState.books; }

const BooksRecord* DataTblsGetBookRecord(std::int32_t index) { return sItemListsState.books.at(index); }

int DataTblsLoadLowQualityItems(HZARCHIVE archive)
{
    DataTblsFreeLowQualityItems();
    LowQualityItemsTable& table = sItemListsState.lowQuality;
    if (!sLoadList(archive, "lowqualityitems", sLowQualityColumns, &table))
        return 0;
    // The string index is no column of this table, so it is looked up after each load. The string
    // tables must be loaded before this runs: otherwise every row gets 0, and nothing here looks
    // the names up again later.
    for (std::int32_t i = 0; i < table.count; ++i)
        table.rows[i].wNameStr = sLookupKey(table.rows[i].szName);
    return 1;
}

void DataTblsFreeLowQualityItems() { sItemListsState.lowQuality.free(); }

const LowQualityItemsTable* DataTblsGetLowQualityItemsTable() { return &sItemListsState.lowQuality; }

const LowQualityItemsRecord* DataTblsGetLowQualityItemRecord(std::int32_t index)
{
    return sItemListsState.lowQuality.at(index);
}

int DataTblsLoadQualityItems(HZARCHIVE archive)
{
    DataTblsFreeQualityItems();
    QualityItemsTable& table = sItemListsState.quality;
    if (!sLoadList(archive, "qualityitems", sQualityColumns, &table))
        return 0;
    // Effect e of a row pairs with wEffectStr[e]. An empty effect text is not looked up and its
    // index keeps the value the load left there, unlike the low quality names, which are all
    // looked up.
    for (std::int32_t i = 0; i < table.count; ++i)
        for (int e = 0; e < QUALITY_ITEMS_MOD_COUNT; ++e)
            if (table.rows[i].szEffect[e][0])
                table.rows[i].wEffectStr[e] = sLookupKey(table.rows[i].szEffect[e]);
    return 1;
}

void DataTblsFreeQualityItems() { sItemListsState.quality.free(); }

const QualityItemsTable* DataTblsGetQualityItemsTable() { return &sItemListsState.quality; }

const QualityItemsRecord* DataTblsGetQualityItemRecord(std::int32_t index)
{
    return sItemListsState.quality.at(index);
}
