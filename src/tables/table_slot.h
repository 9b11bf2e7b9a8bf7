// What every table unit keeps of a loaded table, and the offset of a field
// for its column definitions. The records are a DataTblsLoadTable block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables/data_tbls.h"
#include "util/excel_index.h"

// The byte offset of a record's field, as column definitions hold it.
#define FIELD_AT(Record, field) static_cast<std::uint32_t>(offsetof(Record, field))
// The offset of element n of an array field.
#define FIELD_AT_N(Record, field, n)                                                                              \
    static_cast<std::uint32_t>(offsetof(Record, field) + (n) * sizeof(Record::field[0]))

// The records of a table loaded with its record type's size; null (count 0) when refused.
template <typename Record>
Record* TableLoadRows(HZARCHIVE archive, const char* name, const ColumnDef* columns, std::int32_t* count,
                      std::uint32_t recordSize = sizeof(Record))
{
    *count = 0;
    return static_cast<Record*>(DataTblsLoadTable(archive, name, columns, count, recordSize));
}

template <typename Record>
void TableFreeRows(Record*& rows, std::int32_t& count)
{
    DataTblsFreeTable(rows);
    rows = nullptr;
    count = 0;
}

// A row inside the table, or null.
template <typename Record>
Record* TableRowAt(Record* rows, std::int32_t count, std::int32_t row)
{
    return rows && row >= 0 && row < count ? &rows[row] : nullptr;
}

template <typename Record>
struct TableSlot
{
    Record* rows;
    std::int32_t count;
    ExcelIndex* index; // the name index its columns fill while compiling; null when none

    // Frees the rows it held, then loads them; a refusal leaves it empty. The index stays.
    int load(HZARCHIVE archive, const char* name, const ColumnDef* columns,
             std::uint32_t recordSize = sizeof(Record))
    {
        TableFreeRows(rows, count);
        rows = TableLoadRows<Record>(archive, name, columns, &count, recordSize);
        return rows != nullptr;
    }
    // The rows, the count and the index.
    void free()
    {
        TableFreeRows(rows, count);
        if (index)
            ExcelFreeIndex(index);
        index = nullptr;
    }
    // Refuses what was loaded: frees the slot, keeps why, and gives 0.
    int refuse(const char* name, const char* rule)
    {
        const std::int32_t rows = count;
        free();
        return DataTblsRefuse(ERROR_INVALID_DATA, "data table \"%s\" refused: %d rows, %s", name, rows, rule);
    }
    ExcelIndex* ensureIndex()
    {
        if (!index)
            index = ExcelCreateIndex(__FILE__, __LINE__);
        return index;
    }
    const Record* at(std::int32_t row) const { return TableRowAt<const Record>(rows, count, row); }
    Record* at(std::int32_t row) { return TableRowAt(rows, count, row); }
};
