/*
 * Loads the level tables and the automap table into one static state and answers lookups by level,
 * type or row. Each loader frees its old table, reads rows through a column list, checks or
 * rewrites them where needed and only then installs them, so a refused table leaves nothing
 * behind. Leveldefs depends on the levels count and must be loaded after levels; the links and
 * preset hooks have to be set before the loads that use them. Substitution rows get a parallel
 * run-time block, and automap rows are converted into numeric cells grouped by level type. Automap
 * lookups also advance a shared random seed.
 */
#include "tables/levels.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lang/string_table.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "tables/column_list.h"
#include "tables/data_tbls.h"
#include "tables/quest_record.h"
#include "tables/seed.h"
#include "tables/table_slot.h"
#include "util/folders.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
// Types no lvlsub row may exceed: the first-row array is sized by the largest.
constexpr std::int32_t LVL_SUB_TYPE_LIMIT = 0xFFFF;

// The cells of one level type as a half-open range: first is included, end is not. Both are -1
// when the type has no cells.
struct AutomapRange
{
    std::int32_t first;
    std::int32_t end;
};

struct LevelsState
{
    LevelsRecord* levels;
    std::int32_t levelsCount;
    LevelDefsRecord* levelDefs;
    std::int32_t levelDefsCount; // rows in the file, at least the levels count
    // Level numbers whose leveldefs row has a nonzero Portal, in rising order; null when there are
    // none. A level's position here decides its bit in DataTblsGetPortalLevelBit.
    std::int32_t* portalLevels;  // MemAlloc'd
    std::int32_t portalCount;
    LvlTypesRecord* lvlTypes;
    std::int32_t lvlTypesCount;
    LvlPrestRecord* lvlPrest;
    std::int32_t lvlPrestCount;
    LvlWarpRecord* lvlWarp;
    std::int32_t lvlWarpCount;
    LvlMazeRecord* lvlMaze;
    std::int32_t lvlMazeCount;
    LvlSubRecord* lvlSub;
    std::int32_t lvlSubCount;
    LvlSubRuntime* lvlSubRuntime; // one per row, MemAlloc'd
    std::int32_t* lvlSubFirstRow; // one per type up to the largest, MemAlloc'd; null when it is 0
    std::int32_t lvlSubLargestType;
    AutomapCell* automapCells; // MemAlloc'd
    std::int32_t automapCellCount;
    AutomapRange automapRanges[AUTOMAP_LEVEL_TYPES];
    // Seeded at each automap load and advanced by each lookup that finds a cell.
    Seed automapSeed;
    LevelsLinks links;
    LevelPresetHooks hooks;
};
LevelsState sState;
// The column lists keep this address instead of the index itself, so they can be built before the
// link is set and see a later change of it.
ExcelIndex** const sMonStats = &sState.links.monStats;

// The position is the level type number that cells and lookups use. Names are compared exactly
// with the table's text, so a changed spelling here makes the load refuse rows that use the name.
constexpr const char* kLevelTypeNames[AUTOMAP_LEVEL_TYPES] = {
    "None",        "1 Town",      "1 Wilderness", "1 Cave",      "1 Crypt",     "1 Monestary",
    "1 Courtyard", "1 Barracks",  "1 Jail",       "1 Cathedral", "1 Catacombs", "1 Varizozo",
    "2 Town",      "2 Sewer",     "2 Harem",      "2 Basement",  "2 Desert",    "2 Tomb",
    "2 Lair",      "2 Arcane",    "3 Town",       "3 Jungle",    "3 Dockside",  "3 Spider",
    "3 Dungeon",   "3 Sewer",     "4 Town",       "4 Mesa",      "4 Lava",      "5 Town",
    "5 Siege",     "5 Barricade", "5 Temple",     "5 Ice",       "5 Dizo",      "5 Lava",
};
// The position is the tile type number; order and spelling matter as for the level types.
constexpr const char* kTileTypeNames[AUTOMAP_TILE_TYPES] = {
    "fl",  "wl",  "wr", "wtlr", "wtll", "wtr", "wbl", "wbr", "wld", "wrd",
    "wle", "wre", "co", "sh",   "tr",   "rf",  "ld",  "rd",  "fd",  "fi",
};

// Column lists whose names are built from a prefix and a number.

const ColumnDef* sLevelsColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        // Literal record offsets, which must match LevelsRecord. The normal monster levels for the
        // three difficulties are consecutive words at 16 to 20 and their Ex counterparts at 22 to
        // 26. No column fills offsets 1, 10 and 11.
        const struct
        {
            const char* name;
            std::uint32_t type;
            std::uint32_t offset;
        } plain[] = {
            {"Id", FIELD_BYTE, 0},          {"Pal", FIELD_BYTE, 2},          {"Act", FIELD_BYTE, 3},
            {"Teleport", FIELD_BYTE, 4},    {"Rain", FIELD_BYTE, 5},         {"Mud", FIELD_BYTE, 6},
            {"NoPer", FIELD_BYTE, 7},       {"IsInside", FIELD_BYTE, 8},     {"DrawEdges", FIELD_BYTE, 9},
            {"WarpDist", FIELD_DWORD, 12},  {"MonLvl1", FIELD_WORD, 16},     {"MonLvl2", FIELD_WORD, 18},
            {"MonLvl3", FIELD_WORD, 20},    {"MonLvl1Ex", FIELD_WORD, 22},   {"MonLvl2Ex", FIELD_WORD, 24},
            {"MonLvl3Ex", FIELD_WORD, 26},  {"MonDen", FIELD_DWORD, 28},     {"MonDen(N)", FIELD_DWORD, 32},
            {"MonDen(H)", FIELD_DWORD, 36}, {"MonUMin", FIELD_BYTE, 40},     {"MonUMin(N)", FIELD_BYTE, 41},
            {"MonUMin(H)", FIELD_BYTE, 42}, {"MonUMax", FIELD_BYTE, 43},     {"MonUMax(N)", FIELD_BYTE, 44},
            {"MonUMax(H)", FIELD_BYTE, 45}, {"MonWndr", FIELD_BYTE, 46},     {"MonSpcWalk", FIELD_BYTE, 47},
            {"Quest", FIELD_BYTE, 48},      {"rangedspawn", FIELD_BYTE, 49}, {"NumMon", FIELD_BYTE, 50},
        };
        for (const auto& c : plain)
            l.add(c.name, c.type, c.offset);
        // The monster columns hold names that are linked through the monster index into 16-bit
        // values. The loader later counts the leading values that are not negative.
        l.addSeries("mon%d", 1, LEVELS_MONSTERS, FIELD_NAME_WORD, FIELD_AT(LevelsRecord, wMon), 2, sMonStats);
        l.addSeries("nmon%d", 1, LEVELS_MONSTERS, FIELD_NAME_WORD, FIELD_AT(LevelsRecord, wNMon), 2, sMonStats);
        l.addSeries("umon%d", 1, LEVELS_MONSTERS, FIELD_NAME_WORD, FIELD_AT(LevelsRecord, wUMon), 2, sMonStats);
        l.addSeries("cmon%d", 1, LEVELS_CHAMPIONS, FIELD_NAME_WORD, FIELD_AT(LevelsRecord, wCMon), 2, sMonStats);
        l.addSeries("cpct%d", 1, LEVELS_CHAMPIONS, FIELD_WORD, FIELD_AT(LevelsRecord, wCPct), 2);
        l.addSeries("camt%d", 1, LEVELS_CHAMPIONS, FIELD_WORD, FIELD_AT(LevelsRecord, wCAmt), 2);
        l.add("Waypoint", FIELD_BYTE, FIELD_AT(LevelsRecord, nWaypoint));
        // Object groups are numbered from 0 in the column names, while the monster columns above
        // start at 1.
        l.addSeries("ObjGrp%d", 0, LEVELS_OBJECT_GROUPS, FIELD_BYTE, FIELD_AT(LevelsRecord, nObjGrp), 1);
        l.addSeries("ObjPrb%d", 0, LEVELS_OBJECT_GROUPS, FIELD_BYTE, FIELD_AT(LevelsRecord, nObjPrb), 1);
        l.text("LevelName", LEVELS_TEXT_SIZE, FIELD_AT(LevelsRecord, szLevelName));
        l.text("LevelWarp", LEVELS_TEXT_SIZE, FIELD_AT(LevelsRecord, szLevelWarp));
        l.text("EntryFile", LEVELS_TEXT_SIZE, FIELD_AT(LevelsRecord, szEntryFile));
        l.add("Themes", FIELD_DWORD, FIELD_AT(LevelsRecord, nThemes));
        l.add("FloorFilter", FIELD_DWORD, FIELD_AT(LevelsRecord, nFloorFilter));
        l.add("BlankScreen", FIELD_DWORD, FIELD_AT(LevelsRecord, nBlankScreen));
        l.add("SoundEnv", FIELD_BYTE, FIELD_AT(LevelsRecord, nSoundEnv));
        return l;
    }();
    // Names are pointed at once the list has its final home.
    static const ColumnDef* const defs = list.finish();
    return defs;
}

const ColumnDef* sLevelDefsColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        // The order of this list is the record layout: each name takes the next 4 bytes. "Layer",
        // the third, lands at offset 8 and "LevelType", the fourteenth, at 52, so a name added or
        // moved shifts the offsets of those after it.
        const char* const dwords[] = {"QuestFlag", "QuestFlagEx", "Layer",    "SizeX",     "SizeX(N)",
                                      "SizeX(H)",  "SizeY",       "SizeY(N)", "SizeY(H)",  "OffsetX",
                                      "OffsetY",   "Depend",      "DrlgType", "LevelType", "SubType",
                                      "SubTheme",  "SubWaypoint", "SubShrine"};
        std::uint32_t at = 0;
        for (const char* name : dwords)
        {
            l.add(name, FIELD_DWORD, at);
            at += 4;
        }
        l.addSeries("Vis%d", 0, LEVEL_DEFS_VIS, FIELD_DWORD, FIELD_AT(LevelDefsRecord, nVis), 4);
        l.addSeries("Warp%d", 0, LEVEL_DEFS_VIS, FIELD_DWORD, FIELD_AT(LevelDefsRecord, nWarp), 4);
        l.add("Intensity", FIELD_BYTE, FIELD_AT(LevelDefsRecord, nIntensity));
        l.add("Red", FIELD_BYTE, FIELD_AT(LevelDefsRecord, nRed));
        l.add("Green", FIELD_BYTE, FIELD_AT(LevelDefsRecord, nGreen));
        l.add("Blue", FIELD_BYTE, FIELD_AT(LevelDefsRecord, nBlue));
        l.add("Portal", FIELD_DWORD, FIELD_AT(LevelDefsRecord, nPortal));
        l.add("Position", FIELD_DWORD, FIELD_AT(LevelDefsRecord, nPosition));
        l.add("SaveMonsters", FIELD_DWORD, FIELD_AT(LevelDefsRecord, nSaveMonsters));
        l.add("LOSDraw", FIELD_DWORD, FIELD_AT(LevelDefsRecord, nLOSDraw));
        return l;
    }();
    // Names are pointed at once the list has its final home.
    static const ColumnDef* const defs = list.finish();
    return defs;
}

const ColumnDef* sLvlTypesColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        // The stride of 60 has to equal LVL_FILE_SIZE, because sFixRowPaths walks the same array
        // in steps of that size. These column names have a space before the number; the lvlprest
        // ones do not.
        for (int i = 0; i < LVL_TYPES_FILES; ++i)
            l.text(ColumnName("File %d", i + 1), LVL_FILE_SIZE, FIELD_AT(LvlTypesRecord, szFile) + 60 * i);
        l.add("Act", FIELD_BYTE, FIELD_AT(LvlTypesRecord, nAct));
        l.add("Expansion", FIELD_DWORD, FIELD_AT(LvlTypesRecord, nExpansion));
        return l;
    }();
    // Names are pointed at once the list has its final home.
    static const ColumnDef* const defs = list.finish();
    return defs;
}

const ColumnDef* sLvlPrestColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        // Offset 36 has no column, so the values go on at 40 after "Expansion".
        const std::pair<const char*, std::uint32_t> dwords[] = {
            {"Def", 0},        {"LevelId", 4},  {"Populate", 8},  {"Logicals", 12},
            {"Outdoors", 16},  {"Animate", 20}, {"KillEdge", 24}, {"FillBlanks", 28},
            {"Expansion", 32}, {"SizeX", 40},   {"SizeY", 44},    {"AutoMap", 48},
            {"Scan", 52},      {"Pops", 56},    {"PopPad", 60},   {"Files", 64},
        };
        for (const auto& [name, offset] : dwords)
            l.add(name, FIELD_DWORD, offset);
        for (int i = 0; i < LVL_PREST_FILES; ++i)
            l.text(ColumnName("File%d", i + 1), LVL_FILE_SIZE, FIELD_AT(LvlPrestRecord, szFile) + 60 * i);
        l.add("Dt1Mask", FIELD_DWORD, FIELD_AT(LvlPrestRecord, dwDt1Mask));
        return l;
    }();
    // Names are pointed at once the list has its final home.
    static const ColumnDef* const defs = list.finish();
    return defs;
}

// The offsets must follow LvlWarpRecord. "Direction" is text of a single character, and the warp
// lookup compares just that first character.
const ColumnDef sLvlWarpColumns[] = {
    {"Id", FIELD_DWORD, 0, 0, nullptr},
    {"SelectX", FIELD_DWORD, 0, 4, nullptr},
    {"SelectY", FIELD_DWORD, 0, 8, nullptr},
    {"SelectDX", FIELD_DWORD, 0, 12, nullptr},
    {"SelectDY", FIELD_DWORD, 0, 16, nullptr},
    {"ExitWalkX", FIELD_DWORD, 0, 20, nullptr},
    {"ExitWalkY", FIELD_DWORD, 0, 24, nullptr},
    {"OffsetX", FIELD_DWORD, 0, 28, nullptr},
    {"OffsetY", FIELD_DWORD, 0, 32, nullptr},
    {"LitVersion", FIELD_DWORD, 0, 36, nullptr},
    {"Tiles", FIELD_DWORD, 0, 40, nullptr},
    {"Direction", FIELD_ASCII, 1, 44, nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

const ColumnDef sLvlMazeColumns[] = {
    {"Level", FIELD_DWORD, 0, 0, nullptr},    {"Rooms", FIELD_DWORD, 0, 4, nullptr},
    {"Rooms(N)", FIELD_DWORD, 0, 8, nullptr}, {"Rooms(H)", FIELD_DWORD, 0, 12, nullptr},
    {"SizeX", FIELD_DWORD, 0, 16, nullptr},   {"SizeY", FIELD_DWORD, 0, 20, nullptr},
    {"Merge", FIELD_DWORD, 0, 24, nullptr},   {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

// No column covers the record's runtime bytes; DataTblsLoadLvlSub clears them after reading.
const ColumnDef* sLvlSubColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        l.add("Type", FIELD_DWORD, FIELD_AT(LvlSubRecord, nType));
        l.text("File", LVL_FILE_SIZE, FIELD_AT(LvlSubRecord, szFile));
        l.add("CheckAll", FIELD_DWORD, FIELD_AT(LvlSubRecord, nCheckAll));
        l.add("BordType", FIELD_DWORD, FIELD_AT(LvlSubRecord, nBordType));
        l.add("Dt1Mask", FIELD_DWORD, FIELD_AT(LvlSubRecord, dwDt1Mask));
        l.add("GridSize", FIELD_DWORD, FIELD_AT(LvlSubRecord, nGridSize));
        l.addSeries("Prob%d", 0, LVL_SUB_RULES, FIELD_DWORD, FIELD_AT(LvlSubRecord, nProb), 4);
        l.addSeries("Trials%d", 0, LVL_SUB_RULES, FIELD_DWORD, FIELD_AT(LvlSubRecord, nTrials), 4);
        l.addSeries("Max%d", 0, LVL_SUB_RULES, FIELD_DWORD, FIELD_AT(LvlSubRecord, nMax), 4);
        l.add("Expansion", FIELD_DWORD, FIELD_AT(LvlSubRecord, nExpansion));
        return l;
    }();
    // Names are pointed at once the list has its final home.
    static const ColumnDef* const defs = list.finish();
    return defs;
}

// The lengths 15 and 7 leave one byte free before the next field, at 16 and 24; the loader writes
// the terminators there. Offset 27 has no column.
const ColumnDef sAutomapColumns[] = {
    {"LevelName", FIELD_ASCII, 15, 0, nullptr},  {"TileName", FIELD_ASCII, 7, 16, nullptr},
    {"Style", FIELD_BYTE, 0, 24, nullptr},       {"StartSequence", FIELD_BYTE, 0, 25, nullptr},
    {"EndSequence", FIELD_BYTE, 0, 26, nullptr}, {"Cel1", FIELD_DWORD, 0, 28, nullptr},
    {"Cel2", FIELD_DWORD, 0, 32, nullptr},       {"Cel3", FIELD_DWORD, 0, 36, nullptr},
    {"Cel4", FIELD_DWORD, 0, 40, nullptr},       {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

template <typename T>
void sFreeBlock(T*& block)
{
    // The pointer is taken by reference and set to null, so freeing the same member twice does
    // nothing the second time.
    if (block)
        MEM_FREE(block);
    block = nullptr;
}

// Refuses a loaded table: frees its rows, notes why, returns 0.
template <typename Record>
int sRefuse(Record* rows, const char* format, const char* table, std::int32_t row, const char* detail)
{
    // The rows are gone after this call, so callers return its result at once and must not have
    // installed the rows yet.
    DataTblsFreeTable(rows);
    char reason[DATA_TBLS_ERROR_SIZE];
    // The row number and the detail are passed in this order, so every format needs one %d
    // followed by one %s, as in "row %d has %s".
    std::snprintf(reason, sizeof reason, format, row, detail);
    return DataTblsRefuse(ERROR_INVALID_DATA, "data table \"%s\" refused: %s", table, reason);
}

// A lookup the tables cannot answer: the caller gets null.
__attribute__((format(printf, 1, 2))) std::nullptr_t sLookupFailed(const char* format, ...)
{
    char text[DATA_TBLS_ERROR_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LogMessage("%s", text);
    // Set after the logging, so that writing the log line cannot replace the error the caller
    // sees.
    SetLastError(ERROR_INVALID_DATA);
    // The null pointer type converts to any record pointer, which lets the various lookups return
    // this call directly.
    return nullptr;
}

// Rows flagged for the expansion keep their names when it is not installed.
bool sFixRowPaths(char (*files)[LVL_FILE_SIZE], int n, std::int32_t expansion)
{
    // Such rows skip the length and terminator checks as well, so later readers of their names
    // must limit the length themselves.
    if (expansion != 0 && !IsExpansionInstalled())
        return true;
    // Names before a failing one have already been changed. That does no harm because the callers
    // refuse the whole table.
    for (int i = 0; i < n; ++i)
        if (!DataTblsFixTilePath(files[i], LVL_FILE_SIZE))
            return false;
    return true;
}

// Exact, case-sensitive search; the position found is the type number, and -1 means that the name
// is unknown.
std::int32_t sFindName(const char* const* names, int n, const char* name)
{
    for (int i = 0; i < n; ++i)
        if (std::strcmp(names[i], name) == 0)
            return i;
    return -1;
}

// The text of a string key; null, for an empty name, when no string table holds the key
// or none is loaded.
const UChar* sShownName(const char* key)
{
    // Without string tables there are no shown names, so they have to be loaded before the levels
    // table for level names to appear.
    if (!key[0] || !StringTableIsLoaded())
        return nullptr;
    const UChar* text = nullptr;
    // A key found nowhere comes back as its remembered untranslated text, under index 0.
    if (StringTableLookupKey(key, &text) == 0 && text == StringTableUntranslated(key))
        return nullptr;
    return text;
}

void sReleaseLvlSubPresets()
{
    // The loop condition also covers a run-time block that was never allocated. Entries without a
    // preset are passed over, as are all entries when no release hook is set, so the hooks must
    // stay set until the table is freed.
    for (std::int32_t row = 0; sState.lvlSubRuntime && row < sState.lvlSubCount; ++row)
        if (sState.lvlSubRuntime[row].preset && sState.hooks.releaseFile)
            sState.hooks.releaseFile(&sState.lvlSubRuntime[row].preset);
}
} // namespace

// The links are copied into place and null clears them. The column lists point at this copy, so
// they follow the change.
void DataTblsSetLevelsLinks(const LevelsLinks* links) { sState.links = links ? *links : LevelsLinks{}; }

// The hooks are copied; null clears them. Set them before a hosted load of lvlsub and keep them
// until that table has been freed, since the free uses them too.
void DataTblsSetLevelPresetHooks(const LevelPresetHooks* hooks)
{
    sState.hooks = hooks ? *hooks : LevelPresetHooks{};
}

const ColumnDef* DataTblsGetLevelsColumnDefs() { return sLevelsColumns(); }

const ColumnDef* DataTblsGetLevelDefsColumnDefs() { return sLevelDefsColumns(); }

// Turns slashes into backslashes in place and puts the tile folder in front of names of two or
// more characters: "x/y.dt1" becomes the folder, a backslash and "x\y.dt1". Shorter names get no
// folder. A false result leaves the name untouched. Call it once for a name, since a second call
// would add the folder again.
bool DataTblsFixTilePath(char* name, std::size_t size)
{
    if (!name || size == 0)
        return false;
    const std::size_t length = strnlen(name, size);
    if (length == size)
        return false; // no terminator inside the field
    const std::size_t folder = std::strlen(LVL_TILE_FOLDER);
    // The two extra bytes are for the backslash and the terminator. With a folder of 10 characters
    // and a 60-byte field, a name of 48 just fits: 10 + 1 + 48 + 1 = 60.
    if (length >= 2 && folder + 1 + length + 1 > size)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (name[i] == '/')
            name[i] = '\\';
    if (length >= 2)
    {
        // The old and new places overlap, so this has to be memmove, and it must come before the
        // folder is copied over the start of the field. The extra byte carries the terminator
        // along.
        std::memmove(name + folder + 1, name, length + 1);
        std::memcpy(name, LVL_TILE_FOLDER, folder);
        name[folder] = '\\';
    }
    return true;
}

int DataTblsLoadLevels(HZARCHIVE archive)
{
    DataTblsFreeLevels();
    std::int32_t count = 0;
    auto* rows = TableLoadRows<LevelsRecord>(archive, "levels", sLevelsColumns(), &count);
    if (!rows)
        return 0;
    // The row count takes the place of the row number in the message.
    if (count >= LEVELS_MAX_ROWS)
        return sRefuse(rows, "%d rows, %s", "levels", count, "not fewer than 1024");
    for (std::int32_t i = 0; i < count; ++i)
    {
        LevelsRecord& row = rows[i];
        // The shown names are not read from the table but made here from the string tables, so
        // whatever the file holds in these bytes is cleared first.
        std::memset(row.wszLevelName, 0, sizeof row.wszLevelName);
        std::memset(row.wszLevelWarp, 0, sizeof row.wszLevelWarp);
        // The compiled text fields are terminated; a damaged file must not run past them.
        row.szLevelName[LEVELS_TEXT_SIZE - 1] = 0;
        row.szLevelWarp[LEVELS_TEXT_SIZE - 1] = 0;
        row.szEntryFile[LEVELS_TEXT_SIZE - 1] = 0;
        UnicodeCopyN(row.wszLevelName, sShownName(row.szLevelName), LEVELS_SHOWN_SIZE);
        UnicodeCopyN(row.wszLevelWarp, sShownName(row.szLevelWarp), LEVELS_SHOWN_SIZE);
        row.wszLevelName[LEVELS_SHOWN_SIZE - 1] = 0;
        row.wszLevelWarp[LEVELS_SHOWN_SIZE - 1] = 0;
        // Counts the entries before the first negative one: 5, 9, -1, 12 gives 2, so an entry
        // after a gap is not counted. The result is at most LEVELS_MONSTERS.
        const auto leading = [](const std::int16_t* list)
        {
            std::uint8_t n = 0;
            while (n < LEVELS_MONSTERS && list[n] >= 0)
                ++n;
            return n;
        };
        row.nNumNormMon = leading(row.wMon);
        row.nNumNMon = leading(row.wNMon);
        row.nNumUMon = leading(row.wUMon);
        // The quests attach a level's units to the quest its column names (0 none).
        if (row.nQuest >= QUEST_GAME_IDS)
            return sRefuse(rows, "row %d has %s", "levels", i, "a Quest outside the quest ids 0-40");
    }
    // Reached only when every row has passed; until then the state stays empty and sRefuse can
    // free the rows.
    sState.levels = rows;
    sState.levelsCount = count;
    return 1;
}

// Load the levels table first: its count is the least number of rows accepted here and the limit
// of the portal scan. Without it the count is 0 and no portal levels are found.
int DataTblsLoadLevelDefs(HZARCHIVE archive)
{
    DataTblsFreeLevelDefs();
    std::int32_t count = 0;
    auto* rows = TableLoadRows<LevelDefsRecord>(archive, "leveldefs", sLevelDefsColumns(), &count);
    if (!rows)
        return 0;
    // Rows are read through the levels count: a shorter file would be read past.
    if (count < sState.levelsCount)
        return sRefuse(rows, "%d rows, fewer than %s", "leveldefs", count, "the levels table");
    // Checks every row of the file, including those beyond the levels count.
    for (std::int32_t i = 0; i < count; ++i)
    {
        const LevelDefsRecord& r = rows[i];
        // The three sizes come from the plain, (N) and (H) columns.
        for (int d = 0; d < 3; ++d)
            if (r.nSizeX[d] < 0 || r.nSizeX[d] > LEVEL_MAX_SIZE || r.nSizeY[d] < 0 || r.nSizeY[d] > LEVEL_MAX_SIZE)
                return sRefuse(rows, "row %d has %s", "leveldefs", i, "a size outside 0-256 tiles");
        if (r.nOffsetX < -LEVEL_MAX_OFFSET || r.nOffsetX > LEVEL_MAX_OFFSET || r.nOffsetY < -LEVEL_MAX_OFFSET ||
            r.nOffsetY > LEVEL_MAX_OFFSET)
            return sRefuse(rows, "row %d has %s", "leveldefs", i, "an offset outside -16384-16384 tiles");
    }
    // Counted first so that the block can be allocated at its exact size. With no portals nothing
    // is allocated and the pointer stays null from the free above.
    std::int32_t portals = 0;
    for (std::int32_t i = 0; i < sState.levelsCount; ++i)
        portals += rows[i].nPortal != 0;
    if (portals > 0)
    {
        sState.portalLevels =
            static_cast<std::int32_t*>(MEM_ALLOC(sizeof(std::int32_t) * static_cast<std::uint32_t>(portals), 0));
        // Collects the level numbers in row order: if only levels 4 and 9 have a Portal, the list
        // is 4, 9.
        std::int32_t n = 0;
        for (std::int32_t i = 0; i < sState.levelsCount; ++i)
            if (rows[i].nPortal != 0)
                sState.portalLevels[n++] = i;
    }
    sState.portalCount = portals;
    sState.levelDefs = rows;
    sState.levelDefsCount = count;
    return 1;
}

int DataTblsLoadLvlTypes(HZARCHIVE archive)
{
    DataTblsFreeLvlTypes();
    std::int32_t count = 0;
    auto* rows = TableLoadRows<LvlTypesRecord>(archive, "lvltypes", sLvlTypesColumns(), &count);
    if (!rows)
        return 0;
    // Rewrites the file names of each row in place, so the installed table holds complete tile
    // paths. One name that does not fit refuses the whole table.
    for (std::int32_t i = 0; i < count; ++i)
        if (!sFixRowPaths(rows[i].szFile, LVL_TYPES_FILES, rows[i].nExpansion))
            return sRefuse(rows, "row %d has %s", "lvltypes", i, "a file name too long for its tile path");
    sState.lvlTypes = rows;
    sState.lvlTypesCount = count;
    return 1;
}

int DataTblsLoadLvlPrest(HZARCHIVE archive)
{
    DataTblsFreeLvlPrest();
    std::int32_t count = 0;
    auto* rows = TableLoadRows<LvlPrestRecord>(archive, "lvlprest", sLvlPrestColumns(), &count);
    if (!rows)
        return 0;
    // Same treatment as in lvltypes: paths are completed in place, and a single misfit refuses the
    // table.
    for (std::int32_t i = 0; i < count; ++i)
        if (!sFixRowPaths(rows[i].szFile, LVL_PREST_FILES, rows[i].nExpansion))
            return sRefuse(rows, "row %d has %s", "lvlprest", i, "a file name too long for its tile path");
    sState.lvlPrest = rows;
    sState.lvlPrestCount = count;
    return 1;
}

int DataTblsLoadLvlWarp(HZARCHIVE archive)
{
    DataTblsFreeLvlWarp();
    // Installed without row checks; the lookup searches by id and never uses a field as an index.
    sState.lvlWarp = TableLoadRows<LvlWarpRecord>(archive, "lvlwarp", sLvlWarpColumns, &sState.lvlWarpCount);
    return sState.lvlWarp != nullptr;
}

int DataTblsLoadLvlMaze(HZARCHIVE archive)
{
    DataTblsFreeLvlMaze();
    std::int32_t count = 0;
    auto* rows = TableLoadRows<LvlMazeRecord>(archive, "lvlmaze", sLvlMazeColumns, &count);
    if (!rows)
        return 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const LvlMazeRecord& r = rows[i];
        // The room counts are those of the plain, (N) and (H) columns.
        for (std::int32_t n : r.nRooms)
            if (n < 0 || n > LVL_MAZE_MAX_ROOMS)
                return sRefuse(rows, "row %d has %s", "lvlmaze", i, "a room count outside 0-256");
        if (r.nSizeX < 0 || r.nSizeX > LVL_MAZE_MAX_ROOM_SIZE || r.nSizeY < 0 || r.nSizeY > LVL_MAZE_MAX_ROOM_SIZE)
            return sRefuse(rows, "row %d has %s", "lvlmaze", i, "a room size outside 0-256 tiles");
    }
    sState.lvlMaze = rows;
    sState.lvlMazeCount = count;
    return 1;
}

// Loads the substitution rows, builds the first-row index by type and, for a hosted game, loads
// the preset of each row that names one. Failures before the install free the local blocks by
// hand; failures after it go through DataTblsFreeLvlSub.
int DataTblsLoadLvlSub(HZARCHIVE archive, int hostedGame)
{
    DataTblsFreeLvlSub();
    // Checked before reading anything, because the presets at the end cannot be loaded without
    // this hook. The former table is already gone by then.
    if (hostedGame && !sState.hooks.allocMap)
    {
        DataTblsNoteRefusal("data table \"lvlsub\" refused: a hosted game needs level generation's preset loader");
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    std::int32_t count = 0;
    auto* rows = TableLoadRows<LvlSubRecord>(archive, "lvlsub", sLvlSubColumns(), &count);
    if (!rows)
        return 0;
    std::int32_t largest = 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const std::int32_t type = rows[i].nType;
        if (type < 0 || type > LVL_SUB_TYPE_LIMIT)
            return sRefuse(rows, "row %d has %s", "lvlsub", i, "a type outside 0-65535");
        // Run-time bytes are level generation's; nothing from the file may seem to be there.
        std::memset(rows[i].runtime, 0, sizeof rows[i].runtime);
        // Ends the name inside its field, which the strlen below relies on.
        rows[i].szFile[LVL_FILE_SIZE - 1] = 0;
        if (type > largest)
            largest = type;
    }
    // Stays null when type 0 is the only one; the lookup then takes row 0, where that type must
    // start.
    std::int32_t* firstRow = nullptr;
    if (largest > 0)
    {
        // One entry more than the largest type, because the array is indexed by the type itself.
        const auto entries = static_cast<std::uint32_t>(largest) + 1;
        firstRow = static_cast<std::int32_t*>(MEM_ALLOC(sizeof(std::int32_t) * entries, 0));
        std::memset(firstRow, 0, sizeof(std::int32_t) * entries);
        std::vector<bool> seen(entries, false);
        // Starting at 0 lets leading rows of type 0 keep their cleared entry, which is already
        // right. Types 0, 0, 1, 1, 2 give first rows 0, 2, 4, while 0, 1, 0 is refused at row 2.
        std::int32_t previous = 0;
        for (std::int32_t i = 0; i < count; ++i)
        {
            const std::int32_t type = rows[i].nType;
            if (type != previous)
            {
                // A type met again after others would move its first row.
                if (seen[static_cast<std::size_t>(type)])
                {
                    // The index is not in the state yet and sRefuse frees only the rows, so it is
                    // released here.
                    MEM_FREE(firstRow);
                    return sRefuse(rows, "row %d %s", "lvlsub", i, "repeats a type after other types");
                }
                firstRow[type] = i;
            }
            seen[static_cast<std::size_t>(type)] = true;
            previous = type;
        }
    }
    // Only names that got the tile folder name a preset file.
    std::vector<bool> named(static_cast<std::size_t>(count), false);
    for (std::int32_t i = 0; i < count; ++i)
    {
        LvlSubRecord& row = rows[i];
        // Repeats the conditions under which a name gets its folder: sFixRowPaths skips expansion
        // rows when the expansion is not installed, and DataTblsFixTilePath adds nothing to names
        // under two characters. Keep the three in step.
        named[static_cast<std::size_t>(i)] =
            (row.nExpansion == 0 || IsExpansionInstalled()) && std::strlen(row.szFile) >= 2;
        if (!sFixRowPaths(&row.szFile, 1, row.nExpansion))
        {
            if (firstRow)
                MEM_FREE(firstRow);
            return sRefuse(rows, "row %d has %s", "lvlsub", i, "a file name too long for its tile path");
        }
    }
    // An empty table still gets one entry, so the allocation size is never 0.
    auto* runtime = static_cast<LvlSubRuntime*>(
        MEM_ALLOC(sizeof(LvlSubRuntime) * static_cast<std::uint32_t>(count > 0 ? count : 1), 0));
    // Clearing matters: a null preset is how the release loop knows that a row has nothing loaded.
    std::memset(runtime, 0, sizeof(LvlSubRuntime) * static_cast<std::uint32_t>(count > 0 ? count : 1));
    // Installed before any preset is loaded, so that a failure further down can be undone by
    // DataTblsFreeLvlSub, which releases the presets loaded up to then.
    sState.lvlSub = rows;
    sState.lvlSubCount = count;
    sState.lvlSubRuntime = runtime;
    sState.lvlSubFirstRow = firstRow;
    sState.lvlSubLargestType = largest;
    // Other games have a complete table at this point, with the presets still null.
    if (!hostedGame)
        return 1;
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (!named[static_cast<std::size_t>(i)])
            continue;
        if (!sState.hooks.allocMap(&runtime[i].preset, 0, rows[i].szFile))
        {
            // The name is copied because the free below destroys the row that holds it, and the
            // message still needs it.
            char name[LVL_FILE_SIZE];
            std::memcpy(name, rows[i].szFile, sizeof name);
            DataTblsFreeLvlSub();
            DataTblsNoteRefusal("data table \"lvlsub\" refused: row %d's preset \"%s\" has no content", i, name);
            SetLastError(ERROR_INVALID_DATA);
            return 0;
        }
    }
    return 1;
}

// Translates the text rows into cells with numeric types, then records the range of cells for each
// level type. The rows are only a source and are freed at the end; the cells stay.
int DataTblsLoadAutomap(HZARCHIVE archive)
{
    DataTblsFreeAutomap();
    // The seed starts afresh on each load, before the table is read, so this happens even when the
    // load fails.
    SeedInit(&sState.automapSeed);
    SeedInitLow(&sState.automapSeed, 0);
    std::int32_t count = 0;
    auto* rows = TableLoadRows<AutomapRecord>(archive, "automap", sAutomapColumns, &count);
    if (!rows)
        return 0;
    auto* cells = static_cast<AutomapCell*>(
        MEM_ALLOC(sizeof(AutomapCell) * static_cast<std::uint32_t>(count > 0 ? count : 1), 0));
    std::memset(cells, 0, sizeof(AutomapCell) * static_cast<std::uint32_t>(count > 0 ? count : 1));
    // Until the end of the load both blocks are held only by local pointers, so a refusal has to
    // free the cells as well as the rows.
    const auto refuse = [&](std::int32_t row, const char* detail)
    {
        MEM_FREE(cells);
        return sRefuse(rows, "row %d %s", "automap", row, detail);
    };
    for (std::int32_t i = 0; i < count; ++i)
    {
        AutomapRecord& row = rows[i];
        row.szLevelName[sizeof row.szLevelName - 1] = 0;
        row.szTileName[sizeof row.szTileName - 1] = 0;
        // Text that starts with '0' means type 0 without a search; other text must equal a name in
        // the list.
        const std::int32_t levelType =
            row.szLevelName[0] == '0' ? 0 : sFindName(kLevelTypeNames, AUTOMAP_LEVEL_TYPES, row.szLevelName);
        if (levelType < 0)
            return refuse(i, "names an unknown level type");
        const std::int32_t tileType =
            row.szTileName[0] == '0' ? 0 : sFindName(kTileTypeNames, AUTOMAP_TILE_TYPES, row.szTileName);
        if (tileType < 0)
            return refuse(i, "names an unknown tile type");
        AutomapCell& cell = cells[i];
        cell.dwLevelType = static_cast<std::uint32_t>(levelType);
        cell.dwTileType = static_cast<std::uint32_t>(tileType);
        cell.nStyle = row.nStyle;
        cell.nStartSequence = row.nStartSequence;
        cell.nEndSequence = row.nEndSequence;
        std::memcpy(cell.nCel, row.nCel, sizeof cell.nCel);
        // The cells were cleared, so the count starts at 0 and stops at the first -1: cels 12, 13,
        // -1, -1 give 2.
        while (cell.dwCelCount < AUTOMAP_CELS && cell.nCel[cell.dwCelCount] != -1)
            ++cell.dwCelCount;
        // A cell without cels would leave the random choice in DataTblsGetAutomapCell nothing to
        // pick from.
        if (cell.dwCelCount == 0)
            return refuse(i, "has no cel");
    }
    for (AutomapRange& range : sState.automapRanges)
        range = {-1, -1};
    // Cells of one level type must be neighbours, since a type has just one range. Level types 1,
    // 1, 2 give type 1 the range 0 to 2 and type 2 the range 2 to 3, ends not included.
    for (std::int32_t i = 0; i < count; ++i)
    {
        AutomapRange& range = sState.automapRanges[cells[i].dwLevelType];
        if (i > 0 && cells[i].dwLevelType == cells[i - 1].dwLevelType)
        {
            range.end = i + 1;
            continue;
        }
        // The type had a range and another type came between. The ranges written so far lie in the
        // shared state, so they are reset before the cells are freed.
        if (range.first != -1)
        {
            for (AutomapRange& r : sState.automapRanges)
                r = {-1, -1};
            return refuse(i, "repeats a level type after other level types");
        }
        range = {i, i + 1};
    }
    // The cells hold copies of what they need, so nothing points into the rows any more.
    DataTblsFreeTable(rows);
    sState.automapCells = cells;
    sState.automapCellCount = count;
    return 1;
}

void DataTblsFreeLevels() { TableFreeRows(sState.levels, sState.levelsCount); }

// The portal list is derived from these rows and goes with them.
void DataTblsFreeLevelDefs()
{
    TableFreeRows(sState.levelDefs, sState.levelDefsCount);
    sFreeBlock(sState.portalLevels);
    sState.portalCount = 0;
}

void DataTblsFreeLvlTypes() { TableFreeRows(sState.lvlTypes, sState.lvlTypesCount); }

void DataTblsFreeLvlPrest() { TableFreeRows(sState.lvlPrest, sState.lvlPrestCount); }

void DataTblsFreeLvlWarp() { TableFreeRows(sState.lvlWarp, sState.lvlWarpCount); }

void DataTblsFreeLvlMaze() { TableFreeRows(sState.lvlMaze, sState.lvlMazeCount); }

// Order matters: the presets and the substitution data are released through the hooks while the
// rows and the run-time block still exist, and only then is the memory freed. It also serves as
// the undo for a hosted load that fails halfway.
void DataTblsFreeLvlSub()
{
    sReleaseLvlSubPresets();
    // The run-time block is installed together with the rows, so testing it covers both.
    if (sState.hooks.tileSubstFree && sState.lvlSubRuntime)
        for (std::int32_t row = 0; row < sState.lvlSubCount; ++row)
            sState.hooks.tileSubstFree(&sState.lvlSub[row], &sState.lvlSubRuntime[row]);
    TableFreeRows(sState.lvlSub, sState.lvlSubCount);
    sFreeBlock(sState.lvlSubRuntime);
    sFreeBlock(sState.lvlSubFirstRow);
    sState.lvlSubLargestType = 0;
}

void DataTblsFreeAutomap()
{
    sFreeBlock(sState.automapCells);
    sState.automapCellCount = 0;
    // Stale ranges would point into freed cells.
    for (AutomapRange& range : sState.automapRanges)
        range = {-1, -1};
}

// Null before a load. The rows belong to this module and are gone after the next free or load of
// the table; the same holds for the other row getters.
const LevelsRecord* DataTblsGetLevelsRows() { return sState.levels; }

std::int32_t DataTblsGetLevelsCount() { return sState.levelsCount; }

const LevelDefsRecord* DataTblsGetLevelDefsRows() { return sState.levelDefs; }

const LvlPrestRecord* DataTblsGetLvlPrestRows() { return sState.lvlPrest; }

std::int32_t DataTblsGetLvlPrestCount() { return sState.lvlPrestCount; }

std::int32_t DataTblsGetLvlTypesCount() { return sState.lvlTypesCount; }

std::int32_t DataTblsGetLvlWarpCount() { return sState.lvlWarpCount; }

std::int32_t DataTblsGetLvlMazeCount() { return sState.lvlMazeCount; }

std::int32_t DataTblsGetLvlSubCount() { return sState.lvlSubCount; }

std::int32_t DataTblsGetAutomapCellCount() { return sState.automapCellCount; }

const LevelsRecord* DataTblsGetLevelRecord(std::int32_t levelId)
{
    // Row 0 is not served as a level, so ids start at 1; DataTblsGetLevelDefRecord does accept 0.
    if (!sState.levels || levelId < 1 || levelId >= sState.levelsCount)
        return nullptr;
    return &sState.levels[levelId];
}

// An unknown level reads as 0, as it does in the two functions that follow.
std::int32_t DataTblsGetLevelRain(std::int32_t levelId)
{
    const LevelsRecord* row = DataTblsGetLevelRecord(levelId);
    return row ? row->nRain : 0;
}

std::int32_t DataTblsGetLevelNoPer(std::int32_t levelId)
{
    const LevelsRecord* row = DataTblsGetLevelRecord(levelId);
    return row ? row->nNoPer : 0;
}

std::int32_t DataTblsGetLevelMud(std::int32_t levelId)
{
    const LevelsRecord* row = DataTblsGetLevelRecord(levelId);
    return row ? row->nMud : 0;
}

// Picks the monster level by difficulty 0 to 2 from the Ex columns or the plain ones. An unknown
// level or a higher difficulty gives 1, not 0.
std::int32_t DataTblsGetLevelMonsterLevel(std::int32_t levelId, std::uint8_t difficulty, int expansion)
{
    const LevelsRecord* row = DataTblsGetLevelRecord(levelId);
    if (!row || difficulty > 2)
        return 1;
    return expansion ? row->wMonLvlEx[difficulty] : row->wMonLvl[difficulty];
}

const LevelDefsRecord* DataTblsGetLevelDefRecord(std::int32_t levelId)
{
    // Leveldefs may have more rows than levels. Ids past the levels count are refused even when a
    // row exists, so the levels table must still be loaded.
    if (!sState.levelDefs || levelId < 0 || levelId >= sState.levelsCount || levelId >= sState.levelDefsCount)
        return nullptr;
    return &sState.levelDefs[levelId];
}

// The count pointer may be null. The list belongs to this module, is null when there are no
// portals and lasts until leveldefs is freed or loaded again.
const std::int32_t* DataTblsGetPortalLevels(std::int32_t* count)
{
    if (count)
        *count = sState.portalCount;
    return sState.portalLevels;
}

std::uint32_t DataTblsGetPortalLevelBit(std::int32_t levelId)
{
    // A 32-bit result has room for the first 32 portal levels; later ones give 0, like levels
    // without a portal. With the list 4, 9, level 9 is at position 1 and gives the value 2.
    for (std::int32_t i = 0; sState.portalLevels && i < sState.portalCount && i < 32; ++i)
        if (sState.portalLevels[i] == levelId)
            return 1u << i;
    return 0;
}

const LvlTypesRecord* DataTblsGetLvlTypesRecord(std::int32_t levelType)
{
    if (!sState.lvlTypes)
        return sLookupFailed("level type %d asked before the lvltypes table is loaded", levelType);
    if (levelType < 0 || levelType >= sState.lvlTypesCount)
        return sLookupFailed("level type %d is outside the lvltypes table of %d rows", levelType,
                             sState.lvlTypesCount);
    return &sState.lvlTypes[levelType];
}

// A level type outside the table gives false and is also logged by the record lookup.
bool DataTblsIsLvlTypeOfAct(std::int32_t levelType, std::int32_t act)
{
    const LvlTypesRecord* row = DataTblsGetLvlTypesRecord(levelType);
    return row && row->nAct == act;
}

void DataTblsGetLvlTypeFile(std::int32_t levelType, std::int32_t fileNumber, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return;
    // The buffer is emptied first, so each refusal below leaves a valid empty string.
    buffer[0] = 0;
    if (fileNumber < 0 || fileNumber >= LVL_TYPES_FILES)
        return;
    const LvlTypesRecord* row = DataTblsGetLvlTypesRecord(levelType);
    if (!row)
        return;
    // The precision keeps the read inside the field even without a terminator, which can happen
    // for expansion rows whose names were not checked at load. A small buffer gets a shortened
    // name.
    std::snprintf(buffer, size, "%.*s", LVL_FILE_SIZE - 1, row->szFile[fileNumber]);
}

const LvlPrestRecord* DataTblsGetLvlPrestRecord(std::int32_t row)
{
    if (!sState.lvlPrest || row < 0 || row >= sState.lvlPrestCount)
        return nullptr;
    return &sState.lvlPrest[row];
}

// Compares the row's LevelId, not its Def, and returns the first match in file order.
const LvlPrestRecord* DataTblsFindLvlPrestByDef(std::int32_t levelId)
{
    for (std::int32_t i = 0; sState.lvlPrest && i < sState.lvlPrestCount; ++i)
        if (sState.lvlPrest[i].nLevelId == levelId)
            return &sState.lvlPrest[i];
    return nullptr;
}

const LvlWarpRecord* DataTblsGetLvlWarpRecord(std::int32_t levelId, char direction)
{
    for (std::int32_t i = 0; sState.lvlWarp && i < sState.lvlWarpCount; ++i)
    {
        const LvlWarpRecord& row = sState.lvlWarp[i];
        // 'b' matches on either side: a request for 'b' takes any row with the id, and a row
        // marked 'b' answers any request. Otherwise the letters must be equal. The first match in
        // file order wins.
        if (row.nId == levelId &&
            (direction == 'b' || row.szDirection[0] == 'b' || row.szDirection[0] == direction))
            return &row;
    }
    return sLookupFailed("no lvlwarp row for id %d, direction '%c'", levelId, direction);
}

// Searches by the row's Level value, because the row number is not the level; a failed search is
// logged.
const LvlMazeRecord* DataTblsGetLvlMazeRecord(std::int32_t levelId)
{
    for (std::int32_t i = 0; sState.lvlMaze && i < sState.lvlMazeCount; ++i)
        if (sState.lvlMaze[i].nLevel == levelId)
            return &sState.lvlMaze[i];
    return sLookupFailed("no lvlmaze row for level %d", levelId);
}

// Returns the first row of a type; the type's other rows follow it directly, which the load has
// enforced.
const LvlSubRecord* DataTblsGetLvlSubRecord(std::int32_t type)
{
    if (type < 0)
        return sLookupFailed("lvlsub type %d is negative", type);
    if (!sState.lvlSub)
        return sLookupFailed("lvlsub type %d asked before the table is loaded", type);
    if (type > sState.lvlSubLargestType)
        return sLookupFailed("lvlsub type %d is above the largest type %d", type, sState.lvlSubLargestType);
    // No index exists when the largest type is 0, and that type starts at row 0.
    const std::int32_t row = sState.lvlSubFirstRow ? sState.lvlSubFirstRow[type] : 0;
    // Also catches an empty table, where row 0 is not below a count of 0.
    if (row >= sState.lvlSubCount)
        return sLookupFailed("lvlsub type %d has no row in a table of %d rows", type, sState.lvlSubCount);
    return &sState.lvlSub[row];
}

// Takes a row number, not a type: entry n belongs to row n of the table. The pointer is writable
// and lasts until the table is freed.
LvlSubRuntime* DataTblsGetLvlSubRuntime(std::int32_t row)
{
    if (!sState.lvlSubRuntime || row < 0 || row >= sState.lvlSubCount)
        return nullptr;
    return &sState.lvlSubRuntime[row];
}

// Returns the cel for a tile, or -1 when no cell fits. Level type 0 is never looked up. The first
// fitting cell in table order wins, so a row with wildcards hides the narrower rows after it.
std::int32_t DataTblsGetAutomapCell(std::int32_t levelType, std::int32_t tileType, std::int32_t style,
                                    std::int32_t sequence)
{
    if (levelType <= 0 || levelType >= AUTOMAP_LEVEL_TYPES || !sState.automapCells)
        return -1;
    const AutomapRange& range = sState.automapRanges[levelType];
    if (range.first < 0)
        return -1;
    for (std::int32_t i = range.first; i < range.end && i < sState.automapCellCount; ++i)
    {
        const AutomapCell& cell = sState.automapCells[i];
        if (static_cast<std::int32_t>(cell.dwTileType) != tileType)
            continue;
        if (cell.nStyle != AUTOMAP_ANY && cell.nStyle != style)
            continue;
        // Both ends count: start 2 and end 4 accept the sequences 2, 3 and 4. When the start is
        // the wildcard, the end is ignored.
        if (cell.nStartSequence != AUTOMAP_ANY && (sequence < cell.nStartSequence || sequence > cell.nEndSequence))
            continue;
        // One of the cell's cels is chosen at random, so the same request may give different cels.
        // The draw changes the shared seed, which makes this lookup more than a read of the table.
        const std::int32_t at = SeedRandom(&sState.automapSeed, static_cast<std::int32_t>(cell.dwCelCount));
        return cell.nCel[at];
    }
    return -1;
}

// A null or unknown name gives -1. Unlike the loader, this does not treat text starting with '0'
// as type 0.
std::int32_t DataTblsFindAutomapLevelType(const char* name)
{
    return name ? sFindName(kLevelTypeNames, AUTOMAP_LEVEL_TYPES, name) : -1;
}

// Uses the same list as the loader, so the result matches the tile types stored in the cells.
std::int32_t DataTblsFindAutomapTileType(const char* name)
{
    return name ? sFindName(kTileTypeNames, AUTOMAP_TILE_TYPES, name) : -1;
}
