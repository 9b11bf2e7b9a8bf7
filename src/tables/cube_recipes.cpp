/*
 * Loads the "cubemain" table into one array of fixed-size records and hands out its rows by index.
 * Plain columns go straight to record fields, while input and output cells pass through two parse
 * functions that split a cell into an item part and a qualifier list and write the result into the
 * record. The parsers and the linked columns resolve names through the links in the shared state,
 * so DataTblsSetCubeLinks has to run before cells are parsed. Loading drops the former table
 * first, which ends the life of any row pointer handed out earlier.
 */
#include "tables/cube_recipes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/crt.h"
#include "platform/win32/kernel_object.h"
#include "tables/column_list.h"
#include "tables/data_tbls.h"
#include "tables/table_slot.h"
#include "util/log_thread.h"
#include "util/text_table.h"
#include "util/vrhell_file.h"

namespace
{
// The rows belong to this state and are released through DataTblsFreeTable. The links have a life
// of their own: freeing or reloading the table leaves them set.
struct CubeState
{
    CubeMainRecord* rows;
    std::int32_t count;
    CubeLinks links;
};
CubeState sCubeState;

// The order is part of the data: sQuality returns the position plus one, so "low" is 1, "mag" is 4
// and "tmp" is 9. Inserting a name in the middle would renumber those behind it.
constexpr const char* kQualities[] = {"low", "nor", "hiq", "mag", "set", "rar", "uni", "crf", "tmp"};

const ColumnDef* sCubeColumns()
{
    // Built once, on the first call, and kept for the life of the program. The linked columns hold
    // the addresses of the link fields, not their values, so links set after the list was built
    // are still seen.
    static ColumnList list = []
    {
        ColumnList l;
        l.add("enabled", FIELD_BYTE, FIELD_AT(CubeMainRecord, nEnabled));
        l.add("ladder", FIELD_BYTE, FIELD_AT(CubeMainRecord, nLadder));
        l.add("min diff", FIELD_BYTE, FIELD_AT(CubeMainRecord, nMinDiff));
        l.add("class", FIELD_CODE_BYTE, FIELD_AT(CubeMainRecord, nClass), &sCubeState.links.playerClass);
        l.add("op", FIELD_BYTE, FIELD_AT(CubeMainRecord, nOp));
        l.add("param", FIELD_DWORD, FIELD_AT(CubeMainRecord, dwParam));
        l.add("value", FIELD_DWORD, FIELD_AT(CubeMainRecord, dwValue));
        l.add("numinputs", FIELD_BYTE, FIELD_AT(CubeMainRecord, nNumInputs));
        l.add("version", FIELD_WORD, FIELD_AT(CubeMainRecord, wVersion));
        const ExcelLink input{static_cast<ExcelParseFunc>(DataTblsParseCubeInput)};
        const ExcelLink output{static_cast<ExcelParseFunc>(DataTblsParseCubeOutput)};
        // For a parsed column the place of the byte offset is taken by the number of the input,
        // which the parser receives as its index: "input 3" passes 2.
        for (int i = 0; i < CUBE_INPUTS; ++i)
            l.add(ColumnName("input %d", i + 1), FIELD_PARSE, static_cast<std::uint32_t>(i), input);
        static constexpr const char* kPrefix[CUBE_OUTPUTS] = {"", "b ", "c "};
        static constexpr const char* kName[CUBE_OUTPUTS] = {"output", "output b", "output c"};
        for (int o = 0; o < CUBE_OUTPUTS; ++o)
        {
            // Byte offset of this output inside the record; the level and mod columns below add
            // their own offset to it. The parsed column instead passes the output number.
            const auto at = static_cast<std::uint32_t>(FIELD_AT(CubeMainRecord, outputs) + sizeof(CubeOutput) * o);
            const std::string p = kPrefix[o];
            l.add(kName[o], FIELD_PARSE, static_cast<std::uint32_t>(o), output);
            l.add(p + "lvl", FIELD_BYTE, at + offsetof(CubeOutput, nLvl));
            l.add(p + "plvl", FIELD_BYTE, at + offsetof(CubeOutput, nPLvl));
            l.add(p + "ilvl", FIELD_BYTE, at + offsetof(CubeOutput, nILvl));
            for (int m = 0; m < CUBE_OUTPUT_MODS; ++m)
            {
                // The offsets 4, 6, 8 and 10 follow the layout of CubeOutputMod, whose property
                // number fills the first four bytes. "b mod 3 min", for example, is output 1, mod
                // index 2, byte 6. A change to that struct has to be repeated here.
                const auto mod =
                    static_cast<std::uint32_t>(at + offsetof(CubeOutput, mods) + sizeof(CubeOutputMod) * m);
                const std::string name = p + "mod " + std::to_string(m + 1);
                l.add(name, FIELD_NAME_DWORD, mod, &sCubeState.links.properties);
                l.add(name + " param", FIELD_WORD, mod + 4);
                l.add(name + " min", FIELD_WORD, mod + 6);
                l.add(name + " max", FIELD_WORD, mod + 8);
                l.add(name + " chance", FIELD_BYTE, mod + 10);
            }
        }
        l.finish();
        return l;
    }();
    return list.defs();
}

// The cell without its quotes, split into the item part and the qualifier list.
struct Cell
{
    std::string text;
    std::string item;
    // Points into this very object's text, so a copied Cell would still refer to the text of the
    // original.
    char* rest = nullptr; // the qualifier list inside text, or null
};

void sSplitCell(const char* text, Cell* cell)
{
    if (*text == '"')
        ++text;
    cell->text = text;
    // Cuts at the closing quote. The quoted cell "hax,qty=3" gives the item hax and the rest
    // qty=3. Blanks are not trimmed, so a blank after a comma becomes part of the next key.
    cell->text.resize(std::strcspn(cell->text.c_str(), "\""));
    const std::size_t comma = cell->text.find(',');
    cell->item = cell->text.substr(0, comma);
    // Writable on purpose: DataTblsCubeNextNumber puts zeros into the list, which is why the cell
    // is copied first.
    if (comma != std::string::npos)
        cell->rest = cell->text.data() + comma + 1;
}

std::int32_t sCode(ExcelIndex* index, const std::string& text)
{
    // A code has at most four characters; longer text gives -1 without a lookup, so the callers go
    // on to try it as a name.
    return text.size() <= 4 ? ExcelIndexFind(index, ExcelMakeCode(text.c_str())) : -1;
}

// Walks the qualifiers, handing each key and (for keys that take one) its value to apply,
// which returns false for a key it does not know: that ends the list.
template <typename Apply>
void sReadQualifiers(char* rest, Apply apply)
{
    // With "qty=3,eth" the first round reads the key qty, takes 3 and moves to "eth"; the second
    // finds no separator, applies eth and ends on a null rest.
    while (rest && *rest)
    {
        const std::size_t n = std::strcspn(rest, "=,");
        const char separator = rest[n];
        const std::string key(rest, n);
        char* after = separator ? rest + n + 1 : nullptr;
        int value = 0;
        // A value is consumed after any equals sign, even if the key ignores it, so that the next
        // round starts at the next key. A key without one gets 0.
        if (separator == '=')
            value = DataTblsCubeNextNumber(&after);
        if (!apply(key, value))
            return;
        rest = after;
    }
}

// A unique item's name, then a set item's: its row and which of the two it is.
bool sFindNamed(const std::string& name, std::int32_t* row, bool* unique)
{
    *row = ExcelCodeIndexFind(sCubeState.links.uniqueNames, name.c_str());
    *unique = *row >= 0;
    // The set names are asked only when the unique names fail, so a name found in both counts as
    // unique.
    if (!*unique)
        *row = ExcelCodeIndexFind(sCubeState.links.setItemNames, name.c_str());
    return *row >= 0;
}

int sQuality(const std::string& key)
{
    // The comparison is exact, including case. 0 means no quality, which lets callers test the
    // result directly.
    for (int i = 0; i < static_cast<int>(std::size(kQualities)); ++i)
        if (key == kQualities[i])
            return i + 1;
    return 0;
}
} // namespace

// Takes the number up to the next comma and cuts the text there in place: "3,eth" returns 3 and
// leaves rest at "eth". Without a comma, rest becomes null, which ends the reader's loop. Text
// that does not start with a number gives 0.
int DataTblsCubeNextNumber(char** rest)
{
    if (!rest || !*rest)
        return 0;
    char* text = *rest;
    char* comma = std::strchr(text, ',');
    if (comma)
    {
        *comma = '\0';
        *rest = comma + 1;
    }
    else
        *rest = nullptr;
    return std::atoi(text);
}

// The item part is tried as "any", then as an item type, an item code and a unique or set name.
// The first match wins, so a code known as both type and item means the type here. An empty or
// unmatched cell leaves the input untouched.
void DataTblsParseCubeInput(const char* text, void* record, std::uint32_t input, std::uint32_t, std::int32_t,
                            std::int32_t)
{
    if (!record || !text || !*text || input >= CUBE_INPUTS)
        return;
    CubeInput& in = static_cast<CubeMainRecord*>(record)->inputs[input];
    const CubeLinks& links = sCubeState.links;
    Cell cell;
    sSplitCell(text, &cell);
    std::int32_t found = -1;
    std::int32_t base = -1, level = 0;
    bool unique = false;
    if (cell.item.size() <= 4 && _stricmp(cell.item.c_str(), "any") == 0)
    {
        in.nFlags |= CUBE_INPUT_ITEM;
        in.wItem = CUBE_ANY_ITEM;
    }
    else if ((found = sCode(links.itemTypes, cell.item)) >= 0)
    {
        in.nFlags |= CUBE_INPUT_ITEM_TYPE;
        in.wItem = static_cast<std::uint16_t>(found);
    }
    else if ((found = sCode(links.itemCodes, cell.item)) >= 0)
    {
        in.nFlags |= CUBE_INPUT_ITEM;
        in.wItem = static_cast<std::uint16_t>(found);
    }
    else if (sFindNamed(cell.item, &found, &unique))
    {
        auto lookup = unique ? links.uniqueItem : links.setItem;
        // Without a base item the name is still recorded, and the -1 is stored as 65535 in the
        // 16-bit field.
        if (!lookup || !lookup(found, &base, &level))
            base = -1;
        in.nFlags |= CUBE_INPUT_ITEM | CUBE_INPUT_NAMED;
        in.nQuality = unique ? CUBE_QUALITY_UNIQUE : CUBE_QUALITY_SET;
        // Stored plus one, so that row 0 differs from a field left at zero.
        in.wNamed = static_cast<std::uint16_t>(found + 1);
        in.wItem = static_cast<std::uint16_t>(base);
    }
    else
        return;
    // Read after the item part, so a quality key replaces the unique or set quality given above.
    sReadQualifiers(cell.rest,
                    [&in](const std::string& key, int value)
                    {
        static constexpr std::pair<const char*, std::uint8_t> kFlags[] = {{"nos", CUBE_INPUT_NOS},
                                                                          {"sock", CUBE_INPUT_SOCK},
                                                                          {"noe", CUBE_INPUT_NOE},
                                                                          {"eth", CUBE_INPUT_ETH},
                                                                          {"upg", CUBE_INPUT_UPG}};
        static constexpr std::pair<const char*, std::uint8_t> kFlags2[] = {
            {"bas", CUBE_INPUT_BAS}, {"exc", CUBE_INPUT_EXC}, {"eli", CUBE_INPUT_ELI}, {"nru", CUBE_INPUT_NRU}};
        // Only the low eight bits are kept: 300 would be stored as 44.
        if (key == "qty")
            return in.nQuantity = static_cast<std::uint8_t>(value), true;
        if (const int quality = sQuality(key))
            return in.nQuality = static_cast<std::uint8_t>(quality), true;
        for (const auto& [name, bit] : kFlags)
            if (key == name)
                return in.nFlags |= bit, true;
        for (const auto& [name, bit] : kFlags2)
            if (key == name)
                return in.nFlags2 |= bit, true;
        return false;
    });
}

// Works like the input parser, but tries item codes before item types, so a code known as both
// gives the item here. Portal names and the two "use" words come before either.
void DataTblsParseCubeOutput(const char* text, void* record, std::uint32_t output, std::uint32_t, std::int32_t,
                             std::int32_t)
{
    if (!record || !text || !*text || output >= CUBE_OUTPUTS)
        return;
    CubeOutput& out = static_cast<CubeMainRecord*>(record)->outputs[output];
    const CubeLinks& links = sCubeState.links;
    Cell cell;
    sSplitCell(text, &cell);
    static constexpr const char* kPortals[] = {"Meadow Portal", "Rift Portal", "Rift Finale Portal"};
    std::int32_t found = -1;
    bool readQualifiers = true;
    int portal = -1;
    for (int i = 0; i < 3; ++i)
        if (_stricmp(cell.item.c_str(), kPortals[i]) == 0)
            portal = i;
    // The three portal kinds have to be consecutive and in the order of kPortals: "Rift Finale
    // Portal" gives the first kind plus 2.
    if (portal >= 0)
        out.nKind = static_cast<std::uint8_t>(CUBE_KIND_MEADOW_PORTAL + portal);
    else if (cell.item == "usetype")
        out.nKind = CUBE_KIND_USE_TYPE;
    else if (cell.item == "useitem")
        out.nKind = CUBE_KIND_USE_ITEM;
    else if ((found = sCode(links.itemCodes, cell.item)) >= 0)
    {
        out.nKind = CUBE_KIND_ITEM;
        out.wItem = static_cast<std::uint16_t>(found);
    }
    else if ((found = sCode(links.itemTypes, cell.item)) >= 0)
    {
        out.nKind = CUBE_KIND_ITEM_TYPE;
        out.wItem = static_cast<std::uint16_t>(found);
    }
    else if (bool unique = false; sFindNamed(cell.item, &found, &unique))
    {
        auto lookup = unique ? links.uniqueItem : links.setItem;
        std::int32_t base = -1, level = 0;
        if (!lookup || !lookup(found, &base, &level))
            base = -1, level = 0;
        out.nKind = CUBE_KIND_ITEM;
        out.nFlags |= CUBE_OUTPUT_NAMED;
        out.nQuality = unique ? CUBE_QUALITY_UNIQUE : CUBE_QUALITY_SET;
        out.wNamed = static_cast<std::uint16_t>(found + 1);
        out.wItem = static_cast<std::uint16_t>(base);
        out.nILvl = static_cast<std::uint8_t>(level);
        // Qualifiers are read for a unique item but skipped for a set item.
        readQualifiers = unique;
    }
    else
        return;
    if (!readQualifiers)
        return;
    // Kept outside the lambda because it runs once per qualifier: "pre=5,pre=9" has to fill slots
    // 0 and 1.
    int prefixes = 0, suffixes = 0;
    sReadQualifiers(cell.rest,
                    [&](const std::string& key, int value)
                    {
        static constexpr std::pair<const char*, std::uint8_t> kFlags[] = {{"eth", CUBE_OUTPUT_ETH},
                                                                          {"mod", CUBE_OUTPUT_MOD},
                                                                          {"uns", CUBE_OUTPUT_UNS},
                                                                          {"rem", CUBE_OUTPUT_REM},
                                                                          {"exc", CUBE_OUTPUT_EXC}};
        static constexpr std::pair<const char*, std::uint8_t> kFlags2[] = {
            {"eli", CUBE_OUTPUT_ELI}, {"rep", CUBE_OUTPUT_REP}, {"rch", CUBE_OUTPUT_RCH}};
        if (key == "qty")
            return out.nQuantity = static_cast<std::uint8_t>(value), true;
        // Shares nQuantity with qty, so the later of the two in the list decides the number.
        if (key == "sock")
            return out.nFlags |= CUBE_OUTPUT_SOCK, out.nQuantity = static_cast<std::uint8_t>(value), true;
        // Three of each fit; further ones are dropped.
        if (key == "pre")
            return (prefixes < CUBE_OUTPUT_AFFIXES
                        ? (void)(out.wPrefix[prefixes++] = static_cast<std::uint16_t>(value))
                        : (void)0),
                   true;
        if (key == "suf")
            return (suffixes < CUBE_OUTPUT_AFFIXES
                        ? (void)(out.wSuffix[suffixes++] = static_cast<std::uint16_t>(value))
                        : (void)0),
                   true;
        // Replaces the kind chosen from the item part; wItem keeps its value.
        if (key == "reg")
            return out.nKind = CUBE_KIND_USE_TYPE, out.nFlags |= CUBE_OUTPUT_REG, true;
        if (const int quality = sQuality(key))
            return out.nQuality = static_cast<std::uint8_t>(quality), true;
        for (const auto& [name, bit] : kFlags)
            if (key == name)
                return out.nFlags |= bit, true;
        for (const auto& [name, bit] : kFlags2)
            if (key == name)
                return out.nFlags2 |= bit, true;
        return false;
    });
}

// Null clears all links. Otherwise the struct is copied, but the item indexes it points to are
// not, so they have to stay alive while cells are parsed.
void DataTblsSetCubeLinks(const CubeLinks* links) { sCubeState.links = links ? *links : CubeLinks{}; }

int DataTblsLoadCubeMain(HZARCHIVE archive)
{
    // Done before any check, so a refused load leaves no table rather than the former one.
    DataTblsFreeCubeMain();
    // The recipes of a server are not game data: refuse to run beside them.
    for (const char* name : {"cubeserver.bin", "cubeserver.txt"})
    {
        char path[DATA_TBLS_PATH_SIZE];
        std::snprintf(path, sizeof path, "%s\\%s", DATA_TBLS_FOLDER, name);
        HZFILE file = nullptr;
        // Opening serves only as a test for existence; the file is closed again unread.
        if (VrHellOpenFile(archive, path, &file, 1))
        {
            VrHellCloseFile(archive, file);
            DataTblsNoteRefusal(
                "data table \"cubemain\" refused: the server's recipes \"%s\" are in the game data", name);
            // Set last, so that closing the file and logging cannot overwrite the error code.
            SetLastError(ERROR_INVALID_DATA);
            return 0;
        }
    }
    sCubeState.rows = static_cast<CubeMainRecord*>(
        DataTblsLoadTable(archive, "cubemain", sCubeColumns(), &sCubeState.count, CUBE_MAIN_RECORD_SIZE));
    if (!sCubeState.rows)
        return 0;
    // No length is passed along; the zero entry ends the list.
    static const DataTblsByteOrderEntry kWords[] = {{2, FIELD_AT(CubeMainRecord, wVersion)}, {0, 0}};
    DataTblsFixByteOrder(kWords, sCubeState.count, sCubeState.rows, CUBE_MAIN_RECORD_SIZE);
    return 1;
}

// Clearing the count together with the pointer makes the getter refuse every index until the next
// load.
void DataTblsFreeCubeMain()
{
    DataTblsFreeTable(sCubeState.rows);
    sCubeState.rows = nullptr;
    sCubeState.count = 0;
}

// Accepts 0 to count - 1; any other index, or a table not loaded, is logged and gives null. The
// pointer refers into the table itself and is valid only until the next load or free.
const CubeMainRecord* DataTblsGetCubeMainRecord(std::int32_t row)
{
    if (!sCubeState.rows || row < 0 || row >= sCubeState.count)
    {
        LogMessage("cube recipe %d is outside the table", row);
        return nullptr;
    }
    return &sCubeState.rows[row];
}

std::int32_t DataTblsGetCubeMainCount() { return sCubeState.count; }
