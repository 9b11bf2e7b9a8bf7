// The text of the small item tables that the item tests, fuzz targets and benchmarks
// share, and their loading through the game's own loaders into the current program folder
// (see item_tables.h for what they hold).
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "tables/data_tbls.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_links.h"
#include "tables/items/item_sets.h"
#include "tables/items/item_stats.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"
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
inline constexpr int kTypeRows = 80;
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

// Later columns: the body locations and player classes are codes of the link indexes
// made below (bodyLocCodes, classCodes).
inline std::string typeText()
{
    std::string text =
        "code\tequiv1\trepair\tthrowable\tmaxsock1\tmaxsock25\tmaxsock40\tvarinvgfx\tinvgfx1\tinvgfx2"
        "\tbodyloc1\tbodyloc2\tbeltable\tautostack\tclass\tshoots\tquiver\tstaffmods\tequiv2\n";
    // equiv1 .. invgfx2 (10 columns after the code), then the later ones.
    const std::map<int, std::string> extra = {
        {2, "\tt50\t1\t\t1\t1\t1\t\t\t\trarm\tlarm"},          // shield
        {37, "\tt50\t1\t\t1\t1\t1\t\t\t\thead\thead"},         // helm
        {54, "\t\t1\t1\t\t\t\t\t\t\trarm\tlarm\t\t1"},         // auto-stacking throwing knives
        {55, "\tt45\t1\t\t2\t3\t3\t\t\t\trarm\tlarm"},         // hand weapon
        {56, "\tt45\t1\t\t\t\t\t\t\t\trarm\tlarm\t\t\t\tt57"}, // bow
        {57, "\t\t\t\t\t\t\t\t\t\tlarm\tlarm\t\t\t\t\tt56"},   // arrows
        {58, "\t\t\t\t\t\t\t\t\t\tbelt\tbelt\t1"},             // potion
        {59, "\tt50\t1\t\t1\t2\t2\t\t\t\ttors\ttors"},         // body armour
        {60, "\tt55\t1\t\t\t\t\t\t\t\trarm\tlarm\t\t\tbar"},   // a class's weapon
        {67, "\tt45\t1\t\t\t\t\t\t\t\trarm\tlarm"},            // claws
    };
    for (int i = 0; i < kTypeRows; ++i)
    {
        text += "t" + std::to_string(i);
        const auto found = extra.find(i);
        if (found != extra.end())
            text += found->second;
        else if (i == 46)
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

inline const std::vector<const char*>& bodyLocCodes()
{
    static const std::vector<const char*> codes = {"none", "head", "neck", "tors", "rarm", "larm", "rrin",
                                                   "lrin", "belt", "feet", "glov", "rar2", "lar2"};
    return codes;
}
inline const std::vector<const char*>& classCodes()
{
    static const std::vector<const char*> codes = {"ama", "sor", "nec", "pal", "bar", "dru", "ass"};
    return codes;
}

// Colour rows c0 to c20, made once per process.
inline ExcelIndex* colorIndex()
{
    static ExcelIndex* index = []
    {
        ExcelIndex* colors = ExcelCreateIndex(__FILE__, __LINE__);
        for (int i = 0; i <= 20; ++i)
            ExcelIndexAdd(colors, ExcelMakeCode(("c" + std::to_string(i)).c_str()));
        return colors;
    }();
    return index;
}

// The link indexes of the item-type columns, made once per process.
inline const ItemsLinks& itemLinks()
{
    static const ItemsLinks links = []
    {
        ItemsLinks l{};
        l.bodyLocs = ExcelCreateIndex(__FILE__, __LINE__);
        for (const char* code : bodyLocCodes())
            ExcelIndexAdd(l.bodyLocs, ExcelMakeCode(code));
        l.playerClass = ExcelCreateIndex(__FILE__, __LINE__);
        for (const char* code : classCodes())
            ExcelIndexAdd(l.playerClass, ExcelMakeCode(code));
        return l;
    }();
    return links;
}

} // namespace item_tables_text

// Rows p15 to p249 without functions: items of the classic rules name codes up to 243.
inline std::string paddingProperties()
{
    std::string text;
    for (int i = 15; i < 250; ++i)
        text += "p" + std::to_string(i) + "\n";
    return text;
}

// Base items of the rule tests, after every other row so no earlier index moves. Columns
// from "code": code normcode type mindam maxdam 2hmin 2hmax minmis maxmis speed minac maxac
// block w h durability sockets hasinv stackable maxstack compactsave quest qdiff bitfield1
// nameable reqstr reqdex levelreq, then cost ... 1or2handed.
inline std::string ruleRows()
{
    auto row = [](std::initializer_list<const char*> head, int filled, std::initializer_list<const char*> tail)
    {
        std::string line;
        int n = 0;
        for (const char* v : head)
        {
            line += (n++ ? "\t" : "") + std::string(v);
        }
        for (; n < filled; ++n)
            line += "\t";
        for (const char* v : tail)
            line += "\t" + std::string(v);
        return line + "\n";
    };
    // cost gamble Transform InvTrans autobelt belt useable component alternategfx level ubercode minstack wclass 2h 1or2h
    return row({"hp1", "", "t58", "", "", "", "", "", "", "", "", "", "", "1", "1"}, 28,
               {"30", "", "", "", "0", "1", "1"}) +
           row({"hp2", "", "t58", "", "", "", "", "", "", "", "", "", "", "1", "1"}, 28,
               {"60", "", "", "", "1", "1", "1"}) +
           row({"mp1", "", "t58", "", "", "", "", "", "", "", "", "", "", "1", "1"}, 28,
               {"40", "", "", "", "1", "1", "1"}) +
           row({"axe", "", "t55", "3", "11", "", "", "", "", "", "", "", "", "1", "3", "40", "3", "1"}, 28,
               {"200", "", "2", "6", "", "", "", "5", "", "10", "ax2", "", "1hs"}) +
           row({"ax2", "", "t55", "6", "20", "", "", "", "", "", "", "", "", "1", "3", "50", "3", "1"}, 28,
               {"2000", "", "2", "6", "", "", "", "5", "", "30", "", "", "1hs"}) +
           row({"bow", "", "t56", "2", "6", "", "", "", "", "", "", "", "", "2", "3", "30"}, 28,
               {"100", "", "", "", "", "", "", "5", "", "", "", "", "bow", "1"}) +
           row({"arr", "", "t57", "", "", "", "", "", "", "", "", "", "", "1", "3", "", "", "", "1", "350"}, 28,
               {"1", "", "", "", "", "", "", "6"}) +
           row({"clw", "", "t67", "2", "5", "", "", "", "", "", "", "", "", "1", "3", "20"}, 28,
               {"150", "", "", "", "", "", "", "5", "", "", "", "", "ht1"}) +
           row({"plt", "", "t59", "", "", "", "", "", "", "", "10", "20", "", "2", "3", "30"}, 28,
               {"500", "", "5", "8"}) +
           row({"shl", "", "t2", "", "", "", "", "", "", "", "4", "6", "30", "2", "2", "20", "3", "1"}, 28,
               {"80", "", "1", "6", "", "", "", "6"}) +
           row({"rin", "", "t10", "", "", "", "", "", "", "", "", "", "", "1", "1"}, 28, {"300", "700"}) +
           row({"tkn", "", "t54", "3", "6", "", "", "3", "8", "", "", "", "", "1", "2", "", "", "", "1", "40"}, 28,
               {"2048"}) +
           row({"stf", "", "t60", "2", "9", "", "", "", "", "", "", "", "", "1", "4", "30", "2", "1"}, 28,
               {"400", "", "", "", "", "", "", "5", "", "", "", "", "stf", "", "",
                "stat(0,base)+min(3,9)*10+rand(4,4)"});
}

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
        "eq\tcost\tgamble cost\tTransform\tInvTrans\tautobelt\tbelt\tuseable\tcomponent\talternategfx\tlevel\t"
        "ubercode\tminstack\twclass\t2handed\t1or2handed\tcalc1\n";
    put("weapons", head +
                       "swd\tswn\tt46\t2\t8\t0\t0\t0\t0\t5\t\t\t\t1\t3\t30\t3\t1\t0\t0\t0\t0\t0\t1\t1\t50\t20\t5\n"
                       "swn\t\tt46\t1\t1\t0\t0\t0\t0\t0\t\t\t\t1\t3\t30\t3\t1\n"
                       "jav\t\tt47\t4\t10\t0\t0\t6\t14\t-10\t\t\t\t1\t3\t0\t0\t0\t1\t60\n");
    put("armor", head + "cap\t\tt51\t\t\t\t\t\t\t0\t3\t5\t0\t2\t2\t12\t2\t1\n"
                        "shd\t\tt51\t\t\t\t\t\t\t10\t8\t12\t20\t2\t3\t20\t4\t1\n");
    put("misc", head +
                    "gld\t\tt4\t\t\t\t\t\t\t\t\t\t\t1\t1\t\t\t\t\t\t1\n"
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
                    "key\t\tt42\t\t\t\t\t\t\t\t\t\t\t1\t1\t\t\t\t1\t12\n" +
                    ruleRows());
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
                      "p11\t21\ts83\t\t4\n"     // layer from the row
                      "p12\t14\ts194\n"         // sockets, named by their stat
                      "p13\t11\ts195\n"         // skill on an event
                      "p14\t19\ts204\n"         // charged skill
                          + paddingProperties());
    // Colours (colors rows c0-c20), price factors and item types; only Auto3 to Auto5 name
    // item types or properties, so the older rows apply nothing new.
    const std::string affixHead =
        "name\tlevelreq\ttransformcolor\tmultiply\tadd\titype1\titype2\tetype1\tmod1code\t"
        "mod1min\tmod1max\n";
    put("magicsuffix", affixHead + "of A\t20\nof B\t30\t\t2048\t100\nof C\t8\tc5\n");
    put("magicprefix", affixHead + "P1\t12\nP2\t3\tc3\t1536\t20\nP3\nP4\t\tc7\n");
    put("automagic", affixHead + "Auto1\nAuto2\nAuto3\t\tc9\t1024\t5\tt45\t\tt47\n"
                                 "Auto4\t\t\t\t\tt50\tt45\t\tp12\t1\t2\nAuto5\n");
    // Set B has six members: Piece3 switches its lists by count, Piece4 by member.
    put("sets",
        "index\tpcode2a\tpmin2a\tpmax2a\tpcode2b\tpmin2b\tpmax2b\tpcode3a\tpmin3a\tpmax3a\tpcode4a\tpmin4a\t"
        "pmax4a\tpcode5a\tpmin5a\tpmax5a\tfcode1\tfmin1\tfmax1\nSet A\nSet B\tp0\t1\t1\tp0\t2\t2\tp0\t4\t4\tp0\t8\t8\t"
        "p0\t16\t16\tp0\t100\t100\n");
    put("setitems",
        "index\tset\titem\tadd func\tchrtransform\tinvtransform\tcost mult\tcost add\taprop1a\tamin1a\t"
        "amax1a\taprop2a\tamin2a\tamax2a\taprop3a\tamin3a\tamax3a\taprop4a\tamin4a\tamax4a\taprop5a\t"
        "amin5a\tamax5a\n"
        "Piece1\tSet A\tcap\nPiece2\tSet A\tswd\n"
        "Piece3\tSet B\tplt\t2\tc4\t\t2048\t50\tp0\t1\t1\tp0\t1\t1\tp0\t1\t1\tp0\t1\t1\tp0\t1\t1\n"
        "Piece4\tSet B\tshl\t1\tc2\tc6\t1024\t0\tp0\t1\t1\tp0\t1\t1\tp0\t1\t1\tp0\t1\t1\tp0\t1\t1\n"
        "Piece5\tSet B\taxe\nPiece6\tSet B\tbow\nPiece7\tSet B\trin\nPiece8\tSet B\trin\n");
    put("uniqueitems",
        "index\tcode\tcost mult\tcost add\tchrtransform\tinvtransform\nUniq1\tamu\nUniq2\tswd\t3072\t7\tc8\n");
    DataTblsSetTextMode(0);
    DataTblsSetItemsLinks(&itemLinks());
    if ((DataTblsLoadItemStatCost(nullptr)) != (1))
        return false;
    if ((DataTblsLoadProperties(nullptr)) != (1))
        return false;
    if ((DataTblsLoadItemTypes(nullptr)) != (1))
        return false;
    if ((DataTblsLoadItems(nullptr)) != (1))
        return false;
    ItemAffixesLinks affixLinks{};
    affixLinks.properties = DataTblsGetPropertiesIndex();
    affixLinks.itemTypes = DataTblsGetItemTypesIndex();
    affixLinks.itemCodes = DataTblsGetItemsIndex();
    affixLinks.colors = colorIndex();
    DataTblsSetItemAffixesLinks(&affixLinks);
    if ((DataTblsLoadMagicAffixes(nullptr)) != (1))
        return false;
    if ((DataTblsLoadSets(nullptr)) != (1))
        return false;
    if ((DataTblsLoadUniqueItems(nullptr)) != (1))
        return false;
    if ((DataTblsGetItemTypesCount()) != (kTypeRows))
        return false;
    if ((DataTblsGetSetItemsCount()) != (8))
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
