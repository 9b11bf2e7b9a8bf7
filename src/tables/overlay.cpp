// The overlay table: column definitions, loading and the lookups by overlay number.
#include "tables/overlay.h"

#include "tables/data_tbls.h"
#include "tables/table_slot.h"

namespace
{
// Rows, count and name index are loaded and freed as one unit.
struct OverlayState
{
    OverlayRecord* rows; // records of a DataTblsLoadTable block
    std::int32_t count;
    ExcelIndex* index;
};

OverlayState sOverlayState{};

// Address of the index slot, not of an index. The constant column table can hold it while each
// load puts a different index in the slot.
ExcelIndex** const sIndex = &sOverlayState.index;

// The first column carries the index slot, so overlay names are tied to the index. Height1 to
// Height4 map to elements 0 to 3, at offsets 92, 96, 100 and 104.
const ColumnDef sOverlayColumns[] = {
    {"overlay", FIELD_NAME_ADD_WORD, 0, FIELD_AT(OverlayRecord, wOverlay), sIndex},
    {"Filename", FIELD_ASCII, OVERLAY_FILENAME_SIZE - 1, FIELD_AT(OverlayRecord, szFilename), nullptr},
    {"version", FIELD_WORD, 0, FIELD_AT(OverlayRecord, wVersion), nullptr},
    {"Frames", FIELD_DWORD, 0, FIELD_AT(OverlayRecord, nFrames), nullptr},
    {"PreDraw", FIELD_BYTE, 0, FIELD_AT(OverlayRecord, nPreDraw), nullptr},
    {"1ofN", FIELD_DWORD, 0, FIELD_AT(OverlayRecord, n1ofN), nullptr},
    {"Dir", FIELD_BYTE, 0, FIELD_AT(OverlayRecord, nDir), nullptr},
    {"Open", FIELD_BYTE, 0, FIELD_AT(OverlayRecord, nOpen), nullptr},
    {"Beta", FIELD_BYTE, 0, FIELD_AT(OverlayRecord, nBeta), nullptr},
    {"Xoffset", FIELD_DWORD, 0, FIELD_AT(OverlayRecord, nXOffset), nullptr},
    {"Yoffset", FIELD_DWORD, 0, FIELD_AT(OverlayRecord, nYOffset), nullptr},
    {"Height1", FIELD_DWORD, 0, FIELD_AT_N(OverlayRecord, nHeight, 0), nullptr},
    {"Height2", FIELD_DWORD, 0, FIELD_AT_N(OverlayRecord, nHeight, 1), nullptr},
    {"Height3", FIELD_DWORD, 0, FIELD_AT_N(OverlayRecord, nHeight, 2), nullptr},
    {"Height4", FIELD_DWORD, 0, FIELD_AT_N(OverlayRecord, nHeight, 3), nullptr},
    {"AnimRate", FIELD_DWORD, 0, FIELD_AT(OverlayRecord, nAnimRate), nullptr},
    {"InitRadius", FIELD_DWORD, 0, FIELD_AT(OverlayRecord, nInitRadius), nullptr},
    {"Radius", FIELD_DWORD, 0, FIELD_AT(OverlayRecord, nRadius), nullptr},
    {"LoopWaitTime", FIELD_DWORD, 0, FIELD_AT(OverlayRecord, nLoopWaitTime), nullptr},
    {"Trans", FIELD_BYTE, 0, FIELD_AT(OverlayRecord, nTrans), nullptr},
    {"Red", FIELD_BYTE, 0, FIELD_AT(OverlayRecord, nRed), nullptr},
    {"Green", FIELD_BYTE, 0, FIELD_AT(OverlayRecord, nGreen), nullptr},
    {"Blue", FIELD_BYTE, 0, FIELD_AT(OverlayRecord, nBlue), nullptr},
    {"NumDirections", FIELD_BYTE, 0, FIELD_AT(OverlayRecord, nNumDirections), nullptr},
    {"LocalBlood", FIELD_BYTE, 0, FIELD_AT(OverlayRecord, nLocalBlood), nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};
} // namespace

const ColumnDef* DataTblsGetOverlayColumnDefs() { return sOverlayColumns; }

int DataTblsLoadOverlays(HZARCHIVE archive)
{
    // Also drops an index that DataTblsGetOverlayIndex created earlier, so pointers to it must not
    // be kept across a load.
    DataTblsFreeOverlays();
    // Must come before the table load, which reaches the index through the first column.
    sOverlayState.index = ExcelCreateIndex(__FILE__, __LINE__);
    std::int32_t count = 0;
    auto* rows = static_cast<OverlayRecord*>(
        DataTblsLoadTable(archive, "overlay", sOverlayColumns, &count, OVERLAY_RECORD_SIZE));
    if (!rows)
    {
        // Releases the index created above, so a failed load leaves neither rows nor index.
        DataTblsFreeOverlays();
        return 0;
    }
    sOverlayState.rows = rows;
    sOverlayState.count = count;
    return 1;
}

// Also runs at the start of a load, when rows and index may still be null. Clearing the fields
// keeps a second call from freeing the same memory again.
void DataTblsFreeOverlays()
{
    DataTblsFreeTable(sOverlayState.rows);
    sOverlayState.rows = nullptr;
    sOverlayState.count = 0;
    if (sOverlayState.index)
        ExcelFreeIndex(sOverlayState.index);
    sOverlayState.index = nullptr;
}

const OverlayRecord* DataTblsGetOverlayRows() { return sOverlayState.rows; }

std::int32_t DataTblsGetOverlayCount() { return sOverlayState.count; }

const OverlayRecord* DataTblsGetOverlayRow(std::int32_t overlay)
{
    // The count is 0 without a table, so this test also covers null rows.
    if (overlay < 0 || overlay >= sOverlayState.count)
        return nullptr;
    return &sOverlayState.rows[overlay];
}

ExcelIndex* DataTblsGetOverlayIndex()
{
    // An index made here lasts until the next load or free.
    if (!sOverlayState.index)
        sOverlayState.index = ExcelCreateIndex(__FILE__, __LINE__);
    return sOverlayState.index;
}

std::int32_t DataTblsFindOverlay(const char* name)
{
    // Does not create an index, unlike DataTblsGetOverlayIndex.
    if (!name || !sOverlayState.index)
        return -1;
    return ExcelCodeIndexFind(sOverlayState.index, name);
}

std::int32_t DataTblsGetOverlayRecord(std::int32_t overlay)
{
    const OverlayRecord* record = DataTblsGetOverlayRow(overlay);
    // A 0 can also be the stored value, so callers can't tell a missing row from a row holding 0.
    return record ? record->n1ofN : 0;
}
