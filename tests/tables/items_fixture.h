// A program folder for the item table tests: text tables written from rows of cells,
// compiled files read back as bytes, and every item table freed around each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "table_folder.h"
#include "tables/items/item_lists.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"

using ItemRows = std::vector<std::vector<std::string>>;

// Rows shorter than the header are padded with empty cells.
inline std::string ItemsText(const ItemRows& rows)
{
    std::string text;
    const std::size_t width = rows.empty() ? 0 : rows[0].size();
    for (const auto& row : rows)
    {
        for (std::size_t i = 0; i < std::max(width, row.size()); ++i)
            text += (i ? "\t" : "") + (i < row.size() ? row[i] : std::string());
        text += "\n";
    }
    return text;
}

// Little-endian field of a byte image; sign-extended when asked.
inline std::int64_t ItemsReadField(const void* base, std::size_t offset, int width, bool isSigned = false)
{
    const auto* p = static_cast<const std::uint8_t*>(base) + offset;
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= std::uint32_t{p[i]} << (8 * i);
    if (!isSigned)
        return v;
    if (width == 1)
        return static_cast<std::int8_t>(v);
    if (width == 2)
        return static_cast<std::int16_t>(v);
    return static_cast<std::int32_t>(v);
}

inline void ItemsFreeAll()
{
    DataTblsFreeGamble();
    DataTblsFreeItemRatio();
    DataTblsFreeBooks();
    DataTblsFreeLowQualityItems();
    DataTblsFreeQualityItems();
    DataTblsFreeItems();
    DataTblsFreeItemTypes();
    DataTblsSetItemsLinks(nullptr);
}

class ItemsFolder : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        ItemsFreeAll();
    }
    void TearDown() override
    {
        ItemsFreeAll();
        for (ExcelIndex* index : indexes_)
            ExcelFreeIndex(index);
        TableFolder::TearDown();
    }
    void compileMode() { DataTblsSetTextMode(0); }
    void normalMode() { DataTblsSetTextMode(1); }
    void put(const std::string& name, const ItemRows& rows) { putText(name, ItemsText(rows)); }
    // A code or name link index of another table, freed after the test.
    ExcelIndex* codeIndex(std::initializer_list<const char*> codes)
    {
        ExcelIndex* index = ExcelCreateIndex(__FILE__, __LINE__);
        for (const char* code : codes)
            ExcelIndexAdd(index, ExcelMakeCode(code));
        indexes_.push_back(index);
        return index;
    }
    ExcelIndex* nameIndex(std::initializer_list<const char*> names)
    {
        ExcelIndex* index = ExcelCreateIndex(__FILE__, __LINE__);
        for (const char* name : names)
            ExcelCodeIndexAdd(index, name);
        indexes_.push_back(index);
        return index;
    }
    // The records of a compiled file (after its 4-byte count), checking the count.
    std::string binRecords(const std::string& table, std::uint32_t count, std::uint32_t recordSize)
    {
        const std::string bytes = getFile(table + ".bin");
        EXPECT_EQ(bytes.size(), 4 + std::size_t{count} * recordSize) << table;
        if (bytes.size() < 4)
            return {};
        EXPECT_EQ(ItemsReadField(bytes.data(), 0, 4), count) << table;
        return bytes.substr(4);
    }

  private:
    std::vector<ExcelIndex*> indexes_;
};
