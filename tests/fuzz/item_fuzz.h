// The item tables of the item tests, loaded once per fuzz process in a private program
// folder, and item units made and freed with everything hung on them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/item_tables_text.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_static_position.h"
#include "platform/path.h"
#include "tables/layout_tables.h"
#include "util/library.h"

// The work sits in the initializer of a static, so it runs on the first call only and later calls
// return the stored result.
inline bool ItemFuzzTables()
{
    // A plain static array, since the exit handler captures nothing and must still be able to read
    // the path when the process ends.
    static char root[256];
    static const bool ready = []
    {
        // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
        // afterwards.
        std::string pattern = "/tmp/mxfuzz-items-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        const std::filesystem::path excel = std::filesystem::path(pattern) / "DATA" / "GLOBAL" / "EXCEL";
        std::filesystem::create_directories(excel);
        if (!EmuSetProgramFolder(pattern.c_str()))
            std::abort();
        UtilLibraryInit(0, 0);
        std::snprintf(root, sizeof root, "%s", pattern.c_str());
        std::atexit(
            []
            {
            std::error_code ec;
            // The error code form does not throw on a failed removal, which would end the process
            // from an exit handler.
            std::filesystem::remove_all(root, ec);
        });
        // Writes one table with each line feed turned into CR LF. The temporary stream closes at
        // the end of its statement, so the file is complete before the path cache is flushed.
        auto write = [&](const std::string& name, const std::string& text)
        {
            std::string crlf;
            for (char c : text)
                crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            std::ofstream(excel / (name + ".txt"), std::ios::binary) << crlf;
            PathCacheFlush();
        };
        const bool loaded = ItemTestLoadTables(write);
        // Layouts for the placement searches: every row 10 x 4, belts of 4 to 16 boxes.
        std::string inventory = "invLeft\tgridX\tgridY\n", belts = "numboxes\n";
        for (int i = 0; i < 32; ++i)
            inventory += std::to_string(i) + "\t10\t4\n";
        // Box counts cycle through 4, 8, 12 and 16: row 6 gets 4 + 2 * 4 = 12.
        for (int i = 0; i < 15; ++i)
            belts += std::to_string(4 + (i % 4) * 4) + "\n";
        write("inventory", inventory);
        write("belts", belts);
        return loaded && DataTblsLoadInventory(nullptr) == 1 && DataTblsLoadBelts(nullptr) == 1;
    }();
    return ready;
}

// Builds an item outside any game, without an inventory. The caller owns it and hands it to
// ItemFuzzFree.
inline Unit* ItemFuzzMake(std::uint32_t classId, std::uint32_t id)
{
    Unit* unit = UnitsAlloc(0, UNIT_ITEM);
    unit->unitId = id;
    unit->classId = classId;
    ItemsAllocData(0, unit);
    UnitsAllocStaticPosition(unit);
    StatsAllocUnitStatsEx(unit, 0, nullptr, nullptr);
    return unit;
}

// Accepts null. The inventory, if the item gained one, and the other parts go before the unit,
// because they are reached through it.
inline void ItemFuzzFree(Unit* unit)
{
    if (!unit)
        return;
    if (unit->inventory)
        InventoryFree(unit->inventory);
    ItemsFreeData(0, unit);
    UnitsFreeStaticPosition(unit);
    UnitsFree(unit);
}
