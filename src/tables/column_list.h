// Column lists built in code, for tables whose columns run in numbered series
// ("Skill1" to "Skill9"): the definitions keep their names for the life of the list.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "util/text_table.h"

// A numbered column name: ColumnName("item%dloc", 3) is "item3loc".
inline std::string ColumnName(const char* format, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

class ColumnList
{
  public:
    ColumnList() = default;
    // A finished list points into its own names: it moves, it is not copied.
    ColumnList(const ColumnList&) = delete;
    ColumnList& operator=(const ColumnList&) = delete;
    ColumnList(ColumnList&&) = default;
    ColumnList& operator=(ColumnList&&) = default;

    void add(const std::string& name, std::uint32_t type, std::uint32_t offset, ExcelLink link = nullptr,
             std::uint32_t length = 0)
    {
        names_.emplace_back(name.begin(), name.end());
        names_.back().push_back('\0');
        defs_.push_back({nullptr, type, length, offset, link});
    }
    // Definitions written out in full; their names are copied.
    void add(std::initializer_list<ColumnDef> defs)
    {
        for (const ColumnDef& d : defs)
            add(d.name, d.type, d.offset, d.link, d.length);
    }
    // Text of at most fieldSize - 1 characters.
    void text(const std::string& name, std::uint32_t fieldSize, std::uint32_t offset)
    {
        add(name, FIELD_ASCII, offset, nullptr, fieldSize - 1);
    }
    // count columns named format % (first + i), each step bytes after the one before.
    void addSeries(const char* format, int first, int count, std::uint32_t type, std::uint32_t offset,
                   std::uint32_t step, ExcelLink link = nullptr)
    {
        for (int i = 0; i < count; ++i)
            add(ColumnName(format, first + i), type, offset + step * static_cast<std::uint32_t>(i), link);
    }
    // Ends the list; the result stays valid while the list lives and is not added to.
    const ColumnDef* finish()
    {
        defs_.push_back({EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr});
        for (std::size_t i = 0; i < names_.size(); ++i)
            defs_[i].name = names_[i].data();
        return defs_.data();
    }
    const ColumnDef* defs() const { return defs_.data(); }

  private:
    std::vector<ColumnDef> defs_;
    std::vector<std::vector<char>> names_;
};
