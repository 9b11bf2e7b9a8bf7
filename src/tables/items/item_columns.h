// Shared by the affix and set units: the column lists are long runs of property slots
// whose names follow a pattern per table, so they are built once at first use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tables/column_list.h"
#include "tables/items/item_affixes.h"
#include "util/text_table.h"

// The link store the column definitions point into; DataTblsSetItemAffixesLinks fills it.
ItemAffixesLinks& ItemAffixesLinkStore();

// A property slot {code, parameter, minimum, maximum} at offset.
inline void ItemColumnsAddSlot(ColumnList& c, const std::string& code, const std::string& param,
                               const std::string& min, const std::string& max, std::uint32_t offset)
{
    c.add(code, FIELD_NAME_DWORD, offset, &ItemAffixesLinkStore().properties);
    c.add(param, FIELD_CALC, offset + 4, static_cast<ExcelParseFunc>(DataTblsParsePropertyParam));
    c.add(min, FIELD_DWORD, offset + 8);
    c.add(max, FIELD_DWORD, offset + 12);
}

// Loads a table whose rows are numbered in 16 bits: refused (logged, last error set, null)
// at ITEM_AFFIXES_ROW_LIMIT rows or more.
void* ItemAffixesLoadLimited(HZARCHIVE archive, const char* name, const ColumnDef* columns,
                             std::uint32_t recordSize, std::int32_t* count);
// The string index of a unique or set item's key; ITEM_AFFIXES_STRING_MISSING when none.
std::uint16_t ItemAffixesKeyStringIndex(const char* key);
