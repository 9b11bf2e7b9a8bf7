// Small stat, state, overlay and class tables for the object model tests, compiled from
// text by the game's own loaders in a private program folder. Stats are rows "s<id>" and
// states rows "st<id>"; a test names only the cells it needs.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/archive/archive.h"
#include "host_path.h"
#include "tables/general_tables.h"
#include "tables/items/item_stats.h"
#include "tables/overlay.h"
#include "tables/states.h"
#include "tables/table_folder.h"

using ModelCells = std::map<std::string, std::string>;
using ModelRows = std::map<int, ModelCells>;

// Opens the sample archive the build packs beside the test programs; false without one.
inline bool ModelOpenSampleArchive(HZARCHIVE* archive)
{
    const char* bin = std::getenv("MX_BIN_DIR");
    if (!bin)
        return false;
    const std::string path = (std::filesystem::path(bin) / "Morvex II Game Data").string();
    return ZFileOpenArchive(ZoqWinPath(path).c_str(), 100, 0, archive);
}

inline void ModelFreeTables()
{
    DataTblsFreeCharStats();
    DataTblsFreeStates();
    DataTblsFreeOverlays();
    DataTblsFreeItemStatCost();
}

class ModelTables : public TableFolder
{
  protected:
    // Enough rows for every stat and state the model names by number.
    static constexpr int kStatRows = 360;
    static constexpr int kStateRows = 110;
    static constexpr int kOverlayRows = 4;

    void SetUp() override
    {
        TableFolder::SetUp();
        ModelFreeTables();
    }
    void TearDown() override
    {
        ModelFreeTables();
        TableFolder::TearDown();
    }

    // Compiles and loads the four tables; the class table has one class (0) with the
    // given rates per point.
    void loadTables(const ModelRows& stats, const ModelRows& states = {}, int manaPerMagic = 2,
                    int lifePerVitality = 3, int staminaPerVitality = 1)
    {
        putText("itemstatcost", rows("stat", "s", kStatRows, stats));
        putText("states", rows("state", "st", kStateRows, states));
        std::string overlay = "overlay\n";
        for (int i = 0; i < kOverlayRows; ++i)
            overlay += "ov" + std::to_string(i) + "\n";
        putText("overlay", overlay);
        putText("charstats", "class\tManaPerMagic\tLifePerVitality\tStaminaPerVitality\nc0\t" +
                                 std::to_string(manaPerMagic) + "\t" + std::to_string(lifePerVitality) + "\t" +
                                 std::to_string(staminaPerVitality) + "\n");
        DataTblsSetTextMode(0);
        ASSERT_EQ(DataTblsLoadItemStatCost(nullptr), 1);
        ASSERT_EQ(DataTblsLoadOverlays(nullptr), 1);
        ASSERT_EQ(DataTblsLoadStates(nullptr), 1);
        ASSERT_EQ(DataTblsLoadCharStats(nullptr), 1);
        ASSERT_EQ(DataTblsGetItemStatCostCount(), kStatRows);
        ASSERT_EQ(DataTblsGetStatesCount(), kStateRows);
    }

  private:
    // A header of every column any row names, then count rows named prefix + id.
    static std::string rows(const char* key, const char* prefix, int count, const ModelRows& cells)
    {
        std::vector<std::string> columns;
        for (const auto& [id, row] : cells)
            for (const auto& [column, value] : row)
                if (std::find(columns.begin(), columns.end(), column) == columns.end())
                    columns.push_back(column);
        std::string text = key;
        for (const std::string& c : columns)
            text += "\t" + c;
        text += "\n";
        for (int i = 0; i < count; ++i)
        {
            text += prefix + std::to_string(i);
            const auto found = cells.find(i);
            for (const std::string& c : columns)
            {
                text += "\t";
                if (found == cells.end())
                    continue;
                const auto cell = found->second.find(c);
                if (cell != found->second.end())
                    text += cell->second;
            }
            text += "\n";
        }
        return text;
    }
};
