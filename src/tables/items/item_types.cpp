// The item type table: column definitions, the load that fills the code index itself
// (also from a compiled file) and the equivalence matrix built by walking the parents.
#include "tables/items/item_types.h"

#include <cstring>

#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "tables/data_tbls.h"
#include "tables/items/item_links.h"
#include "tables/table_slot.h"
#include "util/mem.h"

namespace
{
// The loaded table and what is built from it. The load sets rows, count, matrix and wordsPerRow
// together at its end, and the free resets them together; index has a life of its own and can
// exist while count is still 0.
struct ItemTypesState
{
    ItemTypesRecord* rows; // a loaded table block (DataTblsFreeTable)
    std::int32_t count;
    ExcelIndex* index;
    std::uint32_t* matrix; // MemAlloc'd, count rows of wordsPerRow words
    std::int32_t wordsPerRow;
};

ItemTypesState sItemTypesState{};

// Link variables: the table's own index and the links handed in (copied here before a load).
ItemsLinks sLinks{};
// The columns hold the address of the pointer, not the index itself, so the constant column table
// stays valid when a load frees the index and creates a new one.
ExcelIndex** const sIndex = &sItemTypesState.index;
ExcelIndex** const sBodyLocs = &sLinks.bodyLocs;
ExcelIndex** const sPlayerClass = &sLinks.playerClass;
ExcelIndex** const sStorePage = &sLinks.storePage;
constexpr std::uint32_t kGfxText = ITEM_TYPES_INV_GFX_SIZE - 1;

// The code column is the key of this table's own index; equiv1, equiv2, shoots and quiver look
// their codes up in that same index, so they name rows of this table. The end entry must stay
// last.
const ColumnDef sItemTypesColumns[] = {
    {"code", FIELD_CODE_KEY, 0, FIELD_AT(ItemTypesRecord, dwCode), sIndex},
    {"equiv1", FIELD_CODE_WORD, 0, FIELD_AT(ItemTypesRecord, wEquiv1), sIndex},
    {"equiv2", FIELD_CODE_WORD, 0, FIELD_AT(ItemTypesRecord, wEquiv2), sIndex},
    {"repair", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nRepair), nullptr},
    {"body", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nBody), nullptr},
    {"bodyloc1", FIELD_CODE_BYTE, 0, FIELD_AT(ItemTypesRecord, nBodyLoc1), sBodyLocs},
    {"bodyloc2", FIELD_CODE_BYTE, 0, FIELD_AT(ItemTypesRecord, nBodyLoc2), sBodyLocs},
    {"shoots", FIELD_CODE_WORD, 0, FIELD_AT(ItemTypesRecord, wShoots), sIndex},
    {"quiver", FIELD_CODE_WORD, 0, FIELD_AT(ItemTypesRecord, wQuiver), sIndex},
    {"throwable", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nThrowable), nullptr},
    {"reload", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nReload), nullptr},
    {"reequip", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nReEquip), nullptr},
    {"autostack", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nAutoStack), nullptr},
    {"magic", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nMagic), nullptr},
    {"rare", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nRare), nullptr},
    {"normal", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nNormal), nullptr},
    {"charm", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nCharm), nullptr},
    {"gem", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nGem), nullptr},
    {"beltable", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nBeltable), nullptr},
    {"maxsock1", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nMaxSock1), nullptr},
    {"maxsock25", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nMaxSock25), nullptr},
    {"maxsock40", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nMaxSock40), nullptr},
    {"treasureclass", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nTreasureClass), nullptr},
    {"rarity", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nRarity), nullptr},
    {"staffmods", FIELD_CODE_BYTE, 0, FIELD_AT(ItemTypesRecord, nStaffMods), sPlayerClass},
    {"costformula", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nCostFormula), nullptr},
    {"class", FIELD_CODE_BYTE, 0, FIELD_AT(ItemTypesRecord, nClass), sPlayerClass},
    {"storepage", FIELD_CODE_BYTE, 0, FIELD_AT(ItemTypesRecord, nStorePage), sStorePage},
    {"varinvgfx", FIELD_BYTE, 0, FIELD_AT(ItemTypesRecord, nVarInvGfx), nullptr},
    {"invgfx1", FIELD_ASCII, kGfxText, FIELD_AT_N(ItemTypesRecord, szInvGfx, 0), nullptr},
    {"invgfx2", FIELD_ASCII, kGfxText, FIELD_AT_N(ItemTypesRecord, szInvGfx, 1), nullptr},
    {"invgfx3", FIELD_ASCII, kGfxText, FIELD_AT_N(ItemTypesRecord, szInvGfx, 2), nullptr},
    {"invgfx4", FIELD_ASCII, kGfxText, FIELD_AT_N(ItemTypesRecord, szInvGfx, 3), nullptr},
    {"invgfx5", FIELD_ASCII, kGfxText, FIELD_AT_N(ItemTypesRecord, szInvGfx, 4), nullptr},
    {"invgfx6", FIELD_ASCII, kGfxText, FIELD_AT_N(ItemTypesRecord, szInvGfx, 5), nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

// A parent field names a type when it is above 0 read as signed: 0 is the catch-all and
// 0xFFFF a code that was not found.
std::int32_t sParent(std::uint16_t field) { return static_cast<std::int16_t>(field); }

// Walks the parent links depth first from i and answers whether j is reached. With row 5 naming
// parents 3 and 4, row 4 naming none and row 3 naming 2, asking for 2 visits 5, 4, 3, 2 and
// returns true. Rows and count are parameters because the load calls this before it installs them
// in the state.
bool sIsA(const ItemTypesRecord* rows, std::int32_t count, std::int32_t i, std::int32_t j)
{
    // Tested before i, so the catch-all matches even a type outside the table, or when no table is
    // loaded.
    if (j <= 0)
        return true;
    if (i <= 0 || i >= count)
        return false;
    // A pass starts with at most the limit in entries, pops one and pushes up to two, so depth
    // peaks at the limit plus one and stays inside the array.
    std::int32_t stack[ITEM_TYPES_WALK_STACK_LIMIT + 3];
    std::int32_t depth = 0;
    stack[depth++] = i;
    for (std::int32_t steps = 0; depth > 0; ++steps)
    {
        const std::int32_t t = stack[depth - 1];
        if (t == j)
            return true;
        // A parent row outside the table ends the whole walk, not just its branch. The step limit
        // stops cycles: a type that is its own equiv1 is popped and pushed again without the depth
        // ever growing.
        if (t >= count || depth > ITEM_TYPES_WALK_STACK_LIMIT || steps >= ITEM_TYPES_WALK_STEP_LIMIT)
            return false;
        --depth;
        const std::int32_t first = sParent(rows[t].wEquiv1);
        // The second parent is read only when the first is set; a row with just equiv2 filled
        // counts as having no parents.
        if (first > 0)
        {
            stack[depth++] = first;
            const std::int32_t second = sParent(rows[t].wEquiv2);
            if (second > 0)
                stack[depth++] = second;
        }
    }
    return false;
}

void sFreeMatrix()
{
    if (sItemTypesState.matrix)
        MEM_FREE(sItemTypesState.matrix);
    sItemTypesState.matrix = nullptr;
    sItemTypesState.wordsPerRow = 0;
}
} // namespace

const ColumnDef* DataTblsGetItemTypesColumnDefs() { return sItemTypesColumns; }

// Creates the index on demand. A load or free destroys it, so a pointer kept from before either
// one must be fetched again.
ExcelIndex* DataTblsGetItemTypesIndex()
{
    if (!sItemTypesState.index)
        sItemTypesState.index = ExcelCreateIndex(__FILE__, __LINE__);
    return sItemTypesState.index;
}

int DataTblsLoadItemTypes(HZARCHIVE archive)
{
    DataTblsFreeItemTypes();
    // Links and index have to be in place before the table is read, since the columns reach both
    // through sLinks and sIndex.
    sLinks = DataTblsGetItemsLinks();
    DataTblsGetItemTypesIndex();
    std::int32_t count = 0;
    auto* rows = static_cast<ItemTypesRecord*>(
        DataTblsLoadTable(archive, "itemtypes", sItemTypesColumns, &count, ITEM_TYPES_RECORD_SIZE));
    if (!rows)
    {
        DataTblsFreeItemTypes();
        return 0;
    }
    // Other tables link types by 16-bit row numbers, 0xFFFF meaning none.
    if (count >= 0xFFFF)
    {
        DataTblsNoteRefusal("data table \"itemtypes\" refused: %d rows, more than a type link can name", count);
        // The rows are not in the state yet, so they are freed here by hand; the call after it
        // drops the new index. The error is set last so that the frees cannot replace it.
        DataTblsFreeTable(rows);
        DataTblsFreeItemTypes();
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    // In compile mode the code column has filled the index. Otherwise the codes are added in row
    // order, so that a lookup gives the row number.
    if (!DataTblsIsCompileMode())
        for (std::int32_t i = 0; i < count; ++i)
            ExcelIndexAdd(sItemTypesState.index, rows[i].dwCode);

    // One bit per type, rounded up to whole words: 32 rows take 1 word each, 33 take 2, which
    // makes 33 * 2 * 4 = 264 bytes. An empty table still allocates one byte.
    const std::int32_t words = (count + 31) / 32;
    const std::size_t bytes = static_cast<std::size_t>(count) * words * sizeof(std::uint32_t);
    auto* matrix = static_cast<std::uint32_t*>(MEM_ALLOC(bytes ? bytes : 1, 0));
    std::memset(matrix, 0, bytes);
    // Row i holds what type i is. With 2 words per row, type 3 being a 40 sets bit 8 of word 3 * 2
    // + 1 = 7. Bit 0 is set in every row, as j 0 always matches.
    for (std::int32_t i = 0; i < count; ++i)
        for (std::int32_t j = 0; j < count; ++j)
            if (sIsA(rows, count, i, j))
                matrix[static_cast<std::size_t>(i) * words + j / 32] |= 1u << (j % 32);
    sItemTypesState.rows = rows;
    sItemTypesState.count = count;
    sItemTypesState.matrix = matrix;
    sItemTypesState.wordsPerRow = words;
    return 1;
}

// Also run at the start of a load and after a failed one, so it must cope with a state that holds
// only an index.
void DataTblsFreeItemTypes()
{
    DataTblsFreeTable(sItemTypesState.rows);
    sItemTypesState.rows = nullptr;
    sItemTypesState.count = 0;
    sFreeMatrix();
    if (sItemTypesState.index)
        ExcelFreeIndex(sItemTypesState.index);
    sItemTypesState.index = nullptr;
}

std::int32_t DataTblsGetItemTypesCount() { return sItemTypesState.count; }

const ItemTypesRecord* DataTblsGetItemTypesRecord(std::int32_t type)
{
    if (type < 0 || type >= sItemTypesState.count)
        return nullptr;
    return &sItemTypesState.rows[type];
}

// The count test turns an index hit without a loaded row into -1.
std::int32_t DataTblsGetItemTypeFromCode(std::uint32_t code)
{
    const std::int32_t type = ExcelIndexFind(sItemTypesState.index, code);
    return type < sItemTypesState.count ? type : -1;
}

// Walks the parents on each call; the matrix gives the same answer for rows inside the table.
bool DataTblsItemTypeIsA(std::int32_t i, std::int32_t j)
{
    return sIsA(sItemTypesState.rows, sItemTypesState.count, i, j);
}

const std::uint32_t* DataTblsGetItemTypesMatrix(std::int32_t* wordsPerRow)
{
    if (wordsPerRow)
        *wordsPerRow = sItemTypesState.matrix ? sItemTypesState.wordsPerRow : 0;
    return sItemTypesState.matrix;
}

// Unlike the walk, an equiv below 0 or a missing table gives false here, even for equiv 0.
bool DataTblsItemTypeMatrixIsA(std::int32_t type, std::int32_t equiv)
{
    const std::int32_t count = sItemTypesState.count;
    if (!sItemTypesState.matrix || type < 0 || type >= count || equiv < 0 || equiv >= count)
        return false;
    const std::uint32_t word =
        sItemTypesState.matrix[static_cast<std::size_t>(type) * sItemTypesState.wordsPerRow + equiv / 32];
    return (word >> (equiv % 32)) & 1u;
}
