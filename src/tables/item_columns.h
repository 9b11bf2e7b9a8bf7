// Shared by the affix and set units: the column lists are long runs of property slots
// whose names follow a pattern per table, so they are built once at first use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tables/column_list.h"
#include "tables/item_affixes.h"
#include "util/text_table.h"

// The link store the column definitions point into; DataTblsSetItemAffixesLinks fills it.
ItemAffixesLinks& ItemAffixesLinkStore();

// The shared column-list builder with the affix tables' own runs: the add order here is
// name, type, length, offset, link.
class ItemColumnList : public ColumnList
{
  public:
    void add(const std::string& name, std::uint32_t type, std::uint32_t length, std::uint32_t offset,
             ExcelLink link)
    {
        ColumnList::add(name, type, offset, link, length);
    }
    // Text of at most width - 1 characters.
    void text(const std::string& name, std::uint32_t width, std::uint32_t offset)
    {
        ColumnList::text(name, width, offset);
    }
    void plain(const std::string& name, std::uint32_t type, std::uint32_t offset)
    {
        add(name, type, 0, offset, nullptr);
    }
    // A property slot {code, parameter, minimum, maximum} at offset.
    void slot(const std::string& code, const std::string& param, const std::string& min,
              const std::string& max, std::uint32_t offset)
    {
        add(code, FIELD_NAME_DWORD, 0, offset, &ItemAffixesLinkStore().properties);
        add(param, FIELD_CALC, 0, offset + 4, static_cast<ExcelParseFunc>(DataTblsParsePropertyParam));
        plain(min, FIELD_DWORD, offset + 8);
        plain(max, FIELD_DWORD, offset + 12);
    }
    // count item-type code columns prefix1..prefixN, two bytes apart.
    void itemTypes(const std::string& prefix, int count, std::uint32_t offset)
    {
        for (int i = 0; i < count; ++i)
            add(prefix + std::to_string(i + 1), FIELD_CODE_WORD, 0, offset + 2 * i,
                &ItemAffixesLinkStore().itemTypes);
    }
    const ColumnDef* data() const { return defs(); }
};

// Loads a table whose rows are numbered in 16 bits: refused (logged, last error set, null)
// at ITEM_AFFIXES_ROW_LIMIT rows or more.
void* ItemAffixesLoadLimited(HZARCHIVE archive, const char* name, const ColumnDef* columns,
                             std::uint32_t recordSize, std::int32_t* count);
// The string index of a unique or set item's key; ITEM_AFFIXES_STRING_MISSING when none.
std::uint16_t ItemAffixesKeyStringIndex(const char* key);
