// mxtool item statline: the text the property lines give for one stat on a plain ring, for a
// player of a class (line mode 1, one `line` per line, then their count).
#include <cstdio>
#include <cstring>
#include <string>

#include "cmd_item_popup.h"
#include "command.h"
#include "game_bot.h"
#include "game_data_tables.h"
#include "gameui/items/item_text.h"
#include "lang/unicode_text.h"
#include "model/items/item_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"
#include "util/excel_index.h"

namespace
{
const char kUsage[] =
    "usage: mxtool item statline [--data DATA] [--class CODE] STAT VALUE [LAYER]\n"
    "Prints the property text of one stat with its value and layer on a plain ring, as the item\n"
    "pop-up writes it for a player of the class (default war): `line TEXT` for each line, then\n"
    "`lines N`. A stat outside the stat table is refused (exit 1).\n";

int sUsage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// Item data is allocated for items only, and sFree tests the same unit type to release it. The
// class is set before the item data and the stat lists are allocated.
Unit* sMake(std::uint32_t type, std::uint32_t classId)
{
    Unit* unit = UnitsAlloc(0, type);
    unit->classId = classId;
    if (type == UNIT_ITEM)
        ItemsAllocData(0, unit);
    StatsAllocUnitStatsEx(unit, 0, nullptr, nullptr);
    return unit;
}

void sFree(Unit* unit)
{
    if (unit->unitType == UNIT_ITEM)
        ItemsFreeData(0, unit);
    UnitsFree(unit);
}

int sStatLine(int argc, char** argv)
{
    const char* data = nullptr;
    int playerClass = MxCharClassOf("war");
    int i = 1;
    // Options must come before STAT. The loop stops at the first argument without two leading
    // dashes, and each option consumes the argument after it.
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i)
    {
        if (i + 1 >= argc)
            return sUsage();
        if (!std::strcmp(argv[i], "--data"))
            data = argv[++i];
        else if (!std::strcmp(argv[i], "--class"))
        {
            if ((playerClass = MxCharClassOf(argv[++i])) < 0)
                return sUsage();
        }
        else
            return sUsage();
    }
    long stat = 0, value = 0, layer = 0;
    // The count is tested first, so argv[i + 1] and argv[i + 2] are read only when present. The
    // ranges match the 32-bit and 16-bit casts made later; an omitted LAYER stays 0.
    if (argc - i < 2 || argc - i > 3 || !MxNumberArg(argv[i], 0, 0xFFFF, &stat) ||
        !MxNumberArg(argv[i + 1], INT32_MIN, INT32_MAX, &value) ||
        (argc - i == 3 && !MxNumberArg(argv[i + 2], 0, 0xFFFF, &layer)))
        return sUsage();
    MxGameTables loaded;
    std::string error;
    if (!MxOpenGameTablesAndStrings(data, &loaded, &error))
        return std::fprintf(stderr, "refused: the game data: %s\n", error.c_str()), 1;
    if (!loaded.strings)
        return std::fprintf(stderr, "refused: the game data has no strings\n"), 1;
    // The parser lets through numbers up to 0xFFFF, so the stat is checked against the loaded
    // table before the text code gets it.
    if (stat >= DataTblsGetItemStatCostCount() || !DataTblsGetItemStatCostRecord(static_cast<std::int32_t>(stat)))
        return std::fprintf(stderr, "refused: stat %ld is outside the stat table\n", stat), 1;
    const std::int32_t ring = DataTblsGetItemIndexFromCode(ExcelMakeCode("rin"));
    if (ring < 0)
        return std::fprintf(stderr, "refused: the game data has no ring\n"), 1;

    Unit* item = sMake(UNIT_ITEM, static_cast<std::uint32_t>(ring));
    Unit* player = sMake(UNIT_PLAYER, static_cast<std::uint32_t>(playerClass));
    UChar text[ITEM_TEXT_PROPERTIES_SIZE];
    ItemTextOneStat(item, player, static_cast<std::int32_t>(stat), static_cast<std::int32_t>(value),
                    static_cast<std::uint16_t>(layer), text, ITEM_TEXT_PROPERTIES_SIZE);
    // The text is already in the local buffer, so both units can go before it is converted and
    // printed.
    sFree(item);
    sFree(player);

    // A character up to U+FFFF needs at most three bytes in UTF-8, hence the factor.
    char utf8[ITEM_TEXT_PROPERTIES_SIZE * 3];
    UnicodeToUtf8(utf8, text, sizeof utf8);
    int lines = 0;
    std::string all(utf8);
    for (std::size_t at = 0; at < all.size();)
    {
        const std::size_t end = all.find('\n', at);
        std::printf("line %s\n", all.substr(at, end == std::string::npos ? std::string::npos : end - at).c_str());
        ++lines;
        at = end == std::string::npos ? all.size() : end + 1;
    }
    std::printf("lines %d\n", lines);
    return 0;
}

// The subcommand's name becomes argv[0] of the handler, which is why both handlers start parsing
// at index 1.
int sRun(int argc, char** argv)
{
    if (argc >= 2 && !std::strcmp(argv[1], "statline"))
        return sStatLine(argc - 1, argv + 1);
    if (argc >= 2 && !std::strcmp(argv[1], "popup"))
        return ItemPopupRun(argc - 1, argv + 1);
    return sUsage();
}
} // namespace

MX_COMMAND(
    item, "item",
    "item statline [--data DATA] [--class CODE] STAT VALUE [LAYER] | item popup [OPTIONS] SPEC|--stream HEX",
    sRun);
