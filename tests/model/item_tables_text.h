// The text of the small item tables that the item tests, fuzz targets and benchmarks
// share, and their loading through the game's own loaders into the current program folder
// (see item_tables.h for what they hold).
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tables/data_tbls.h"
#include "tables/item_affixes.h"
#include "tables/item_sets.h"
#include "tables/item_stats.h"
#include "tables/item_types.h"
#include "tables/items.h"
#include "util/excel_index.h"

// Stat rows: save bits, save add, param bits, valshift, old save bits, old save add.
struct ItemStatRow
{
    int stat, bits, add, paramBits, shift, oldBits, oldAdd;
};
inline const std::vector<ItemStatRow>& ItemTestStatRows()
{
    static const std::vector<ItemStatRow> rows = {
        {0, 10, 32, 0, 0, 8, 32}, {1, 10, 0, 0, 0, 8, 0},     {2, 10, 32, 0, 0, 8, 32},
        {3, 10, 0, 0, 0, 8, 0},   {7, 21, 0, 0, 8, 21, 0},    {9, 21, 0, 0, 8, 21, 0},
        {16, 9, 0, 0, 0, 9, 0},   {17, 9, 0, 0, 0, 9, 0},     {18, 9, 0, 0, 0, 9, 0},
        {19, 10, 0, 0, 0, 10, 0}, {21, 6, 0, 0, 0, 6, 0},     {22, 7, 0, 0, 0, 7, 0},
        {23, 6, 0, 0, 0, 6, 0},   {24, 7, 0, 0, 0, 7, 0},     {31, 11, 10, 0, 0, 10, 10},
        {39, 8, 50, 0, 0, 8, 50}, {48, 8, 0, 0, 0, 8, 0},     {49, 9, 0, 0, 0, 9, 0},
        {50, 8, 0, 0, 0, 8, 0},   {51, 9, 0, 0, 0, 9, 0},     {52, 8, 0, 0, 0, 8, 0},
        {53, 9, 0, 0, 0, 9, 0},   {54, 8, 0, 0, 0, 8, 0},     {55, 9, 0, 0, 0, 9, 0},
        {56, 8, 0, 0, 0, 8, 0},   {57, 10, 0, 0, 0, 10, 0},   {58, 10, 0, 0, 0, 10, 0},
        {59, 9, 0, 0, 0, 9, 0},   {72, 9, 0, 0, 0, 8, 0},     {73, 8, 0, 0, 0, 8, 0},
        {74, 6, 30, 0, 0, 6, 30}, {79, 9, 100, 0, 0, 9, 100}, {83, 3, 0, 3, 0, 3, 0},
        {93, 7, 20, 0, 0, 7, 20}, {107, 3, 0, 9, 0, 3, 0},    {126, 3, 0, 3, 0, 3, 0},
        {127, 3, 0, 0, 0, 3, 0},  {134, 5, 0, 0, 0, 5, 0},    {188, 3, 0, 16, 0, 3, 0},
        {194, 4, 0, 0, 0, 4, 0},  {195, 7, 0, 16, 0, 7, 0},   {204, 16, 0, 16, 0, 16, 0},
        {214, 6, 0, 0, 3, 6, 0},  {300, 32, 0, 0, 0, 32, 0},  {326, 1, 0, 0, 0, 1, 0},
        {356, 2, 0, 0, 0, 2, 0},
    };
    return rows;
}

namespace item_tables_text
{
inline constexpr int kStatRows = 360;
inline constexpr int kTypeRows = 60;
// Rows shorter than the header are padded: the loader refuses short rows.
inline std::string padded(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    auto columns = [](const std::string& line) { return std::count(line.begin(), line.end(), '\t'); };
    const auto width = lines.empty() ? 0 : columns(lines[0]);
    std::string out;
    for (std::string& line : lines)
    {
        line.append(static_cast<std::size_t>(width - std::min(width, columns(line))), '\t');
        out += line + "\n";
    }
    return out;
}

inline std::string statText()
{
    std::map<int, ItemStatRow> byStat;
    for (const ItemStatRow& r : ItemTestStatRows())
        byStat[r.stat] = r;
    std::string text = "stat\tsave bits\tsave add\tsave param bits\tvalshift\t1.09-save bits\t1.09-save add\n";
    for (int i = 0; i < kStatRows; ++i)
    {
        text += "s" + std::to_string(i);
        const auto found = byStat.find(i);
        if (found != byStat.end())
        {
            const ItemStatRow& r = found->second;
            for (int v : {r.bits, r.add, r.paramBits, r.shift, r.oldBits, r.oldAdd})
                text += "\t" + std::to_string(v);
        }
        text += "\n";
    }
    return text;
}

inline std::string typeText()
{
    std::string text =
        "code\tequiv1\trepair\tthrowable\tmaxsock1\tmaxsock25\tmaxsock40\tvarinvgfx\tinvgfx1\tinvgfx2\n";
    for (int i = 0; i < kTypeRows; ++i)
    {
        text += "t" + std::to_string(i);
        if (i == 46)
            text += "\tt45\t1\t0\t3\t4\t6";
        else if (i == 47)
            text += "\tt45\t1\t1\t0\t0\t0";
        else if (i == 51)
            text += "\tt50\t1\t0\t2\t2\t3";
        else if (i == 13)
            text += "\t\t\t\t\t\t\t2\tcharmA\tcharmB";
        text += "\n";
    }
    return text;
}

} // namespace item_tables_text

// Writes every table through `write` (name, text) and loads them; false when one is refused.
inline bool ItemTestLoadTables(const std::function<void(const std::string&, const std::string&)>& write)
{
    using namespace item_tables_text;
    auto put = [&](const std::string& name, const std::string& text) { write(name, padded(text)); };

    put("itemstatcost", statText());
    put("itemtypes", typeText());
    const std::string head =
        "code\tnormcode\ttype\tmindam\tmaxdam\t2handmindam\t2handmaxdam\tminmisdam\tmaxmisdam\t"
        "speed\tminac\tmaxac\tblock\tinvwidth\tinvheight\tdurability\tgemsockets\thasinv\t"
        "stackable\tmaxstack\tcompactsave\tquest\tquestdiffcheck\tbitfield1\tnameable\treqstr\treqdex\tlevelr"
        "eq\n";
    put("weapons", head +
                       "swd\tswn\tt46\t2\t8\t0\t0\t0\t0\t5\t\t\t\t1\t3\t30\t3\t1\t0\t0\t0\t0\t0\t1\t1\t50\t20\t5\n"
                       "swn\t\tt46\t1\t1\t0\t0\t0\t0\t0\t\t\t\t1\t3\t30\t3\t1\n"
                       "jav\t\tt47\t4\t10\t0\t0\t6\t14\t-10\t\t\t\t1\t3\t0\t0\t0\t1\t60\n");
    put("armor", head + "cap\t\tt51\t\t\t\t\t\t\t0\t3\t5\t0\t2\t2\t12\t2\t1\n"
                        "shd\t\tt51\t\t\t\t\t\t\t10\t8\t12\t20\t2\t3\t20\t4\t1\n");
    put("misc", head + "gld\t\tt4\t\t\t\t\t\t\t\t\t\t\t1\t1\t\t\t\t\t\t1\n"
                       "ear\t\tt7\t\t\t\t\t\t\t\t\t\t\t1\t1\t\t\t\t\t\t1\n"
                       "cm1\t\tt13\t\t\t\t\t\t\t\t\t\t\t1\t1\n"
                       "isc\t\tt22\t\t\t\t\t\t\t\t\t\t\t1\t1\t\t\t\t\t\t1\n"
                       "tsc\t\tt22\t\t\t\t\t\t\t\t\t\t\t1\t1\t\t\t\t\t\t1\n"
                       "tbk\t\tt18\t\t\t\t\t\t\t\t\t\t\t1\t2\t\t\t\t1\t20\n"
                       "rn1\t\tt53\t\t\t\t\t\t\t\t\t\t\t1\t1\t\t\t\t\t\t1\n"
                       "rn2\t\tt53\t\t\t\t\t\t\t\t\t\t\t1\t1\t\t\t\t\t\t1\n"
                       "qst\t\tt41\t\t\t\t\t\t\t\t\t\t\t1\t1\t\t\t\t\t\t1\t1\t1\n"
                       "amu\t\tt12\t\t\t\t\t\t\t\t\t\t\t1\t1\n"
                       "qbd\t\tt40\t\t\t\t\t\t\t\t\t\t\t1\t1\n"
                       "key\t\tt42\t\t\t\t\t\t\t\t\t\t\t1\t1\t\t\t\t1\t12\n");
    // Properties "p<n>": function and stat of up to two slots.
    put("properties", "code\tfunc1\tstat1\tset1\tval1\tfunc2\tstat2\n"
                      "p0\t1\ts0\n"             // add to stat 0
                      "p1\t5\n"                 // minimum damage
                      "p2\t6\n"                 // maximum damage
                      "p3\t7\n"                 // damage percent
                      "p4\t2\ts31\n"            // defence, after its base
                      "p5\t14\n"                // sockets
                      "p6\t1\ts39\t\t\t3\ts2\n" // one roll shared by two stats
                      "p7\t23\n"                // ethereal
                      "p8\t20\n"                // indestructible
                      "p9\t18\ts214\n"          // by time
                      "p10\t8\ts58\t1\n"        // overwrite, with its companion
                      "p11\t21\ts83\t\t4\n");   // layer from the row
    put("magicsuffix", "name\tlevelreq\nof A\t20\nof B\t30\nof C\t8\n");
    put("magicprefix", "name\tlevelreq\nP1\t12\nP2\t3\nP3\nP4\n");
    put("automagic", "name\nAuto1\nAuto2\n");
    put("sets", "index\nSet A\n");
    put("setitems", "index\tset\titem\nPiece1\tSet A\tcap\nPiece2\tSet A\tswd\n");
    put("uniqueitems", "index\tcode\nUniq1\tamu\nUniq2\tswd\n");
    DataTblsSetTextMode(0);
    if ((DataTblsLoadItemStatCost(nullptr)) != (1))
        return false;
    if ((DataTblsLoadProperties(nullptr)) != (1))
        return false;
    if ((DataTblsLoadItemTypes(nullptr)) != (1))
        return false;
    if ((DataTblsLoadItems(nullptr)) != (1))
        return false;
    if ((DataTblsLoadMagicAffixes(nullptr)) != (1))
        return false;
    if ((DataTblsLoadSets(nullptr)) != (1))
        return false;
    if ((DataTblsLoadUniqueItems(nullptr)) != (1))
        return false;
    if ((DataTblsGetItemTypesCount()) != (kTypeRows))
        return false;
    if ((DataTblsGetSetItemsCount()) != (2))
        return false;
    if ((DataTblsGetUniqueItemsCount()) != (2))
        return false;
    // The runes word "rn1 rn2" for swords.
    RunesRecord runes{};
    std::strcpy(runes.szName, "Runeword1");
    runes.nComplete = 1;
    runes.wStringIndex = 4321;
    runes.wIType[0] = 45;
    runes.nRune[0] = DataTblsGetItemIndexFromCode(ExcelMakeCode("rn1"));
    runes.nRune[1] = DataTblsGetItemIndexFromCode(ExcelMakeCode("rn2"));
    if ((DataTblsAddRuneRecord(0, &runes)) != (1))
        return false;
    return true;
}
