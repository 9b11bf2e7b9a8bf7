// The level tables: one row per level id ("levels", and "leveldefs", a second column set
// over the same text), the tile files of each level type ("lvltypes"), preset areas
// ("lvlprest"), warp tiles ("lvlwarp"), maze sizes ("lvlmaze"), tile substitutions
// ("lvlsub") and the automap cells built from "automap". Records are the compiled
// files' layouts; what does not fit that layout on this build is kept beside the rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "lang/unicode_text.h"
#include "util/excel_index.h"
#include "util/text_table.h"

inline constexpr std::uint32_t LEVELS_RECORD_SIZE = 544;
inline constexpr std::uint32_t LEVEL_DEFS_RECORD_SIZE = 156;
inline constexpr std::uint32_t LVL_TYPES_RECORD_SIZE = 1928;
inline constexpr std::uint32_t LVL_PREST_RECORD_SIZE = 432;
inline constexpr std::uint32_t LVL_WARP_RECORD_SIZE = 48;
inline constexpr std::uint32_t LVL_MAZE_RECORD_SIZE = 28;
inline constexpr std::uint32_t LVL_SUB_RECORD_SIZE = 348;
inline constexpr std::uint32_t AUTOMAP_RECORD_SIZE = 44;
inline constexpr std::uint32_t AUTOMAP_CELL_SIZE = 32;

// The levels table holds fewer rows than this.
inline constexpr std::int32_t LEVELS_MAX_ROWS = 1024;
inline constexpr int LEVELS_MONSTERS = 25;
inline constexpr int LEVELS_CHAMPIONS = 4;
inline constexpr int LEVELS_OBJECT_GROUPS = 8;
inline constexpr int LEVELS_TEXT_SIZE = 40;  // ASCII fields, terminator included
inline constexpr int LEVELS_SHOWN_SIZE = 40; // 16-bit shown names, terminator included
inline constexpr int LEVEL_DEFS_VIS = 8;
// What the level generators can lay out; a leveldefs or lvlmaze row beyond it is refused at
// load. Sizes and offsets are in tiles; the largest sample level is 200 tiles on a side, and an
// outdoor level's road search grows with its area (a 977-tile level took 13 s).
inline constexpr std::int32_t LEVEL_MAX_SIZE = 256;
inline constexpr std::int32_t LEVEL_MAX_OFFSET = 16384; // either sign
inline constexpr std::int32_t LVL_MAZE_MAX_ROOMS = 256;
inline constexpr std::int32_t LVL_MAZE_MAX_ROOM_SIZE = 256;
inline constexpr int LVL_TYPES_FILES = 32;
inline constexpr int LVL_PREST_FILES = 6;
inline constexpr int LVL_FILE_SIZE = 60; // tile and preset file fields, terminator included
inline constexpr int LVL_SUB_RUNTIME_SIZE = 204;
inline constexpr int LVL_SUB_RULES = 5;
inline constexpr int AUTOMAP_CELS = 4;
inline constexpr int AUTOMAP_LEVEL_TYPES = 36;
inline constexpr int AUTOMAP_TILE_TYPES = 20;
// Style or sequence of an automap cell that matches any.
inline constexpr std::uint8_t AUTOMAP_ANY = 255;
inline constexpr const char* LVL_TILE_FOLDER = "DATA\\GLOBAL\\TILES";

struct LevelsRecord
{
    std::uint8_t nId; // 0
    std::uint8_t pad1;
    std::uint8_t nPal;       // 2
    std::uint8_t nAct;       // 3
    std::uint8_t nTeleport;  // 4
    std::uint8_t nRain;      // 5
    std::uint8_t nMud;       // 6
    std::uint8_t nNoPer;     // 7
    std::uint8_t nIsInside;  // 8
    std::uint8_t nDrawEdges; // 9
    std::uint8_t pad10[2];
    std::int32_t nWarpDist;                     // 12
    std::uint16_t wMonLvl[3];                   // 16
    std::uint16_t wMonLvlEx[3];                 // 22
    std::int32_t nMonDen[3];                    // 28, normal, nightmare, hell
    std::uint8_t nMonUMin[3];                   // 40
    std::uint8_t nMonUMax[3];                   // 43
    std::uint8_t nMonWndr;                      // 46
    std::uint8_t nMonSpcWalk;                   // 47
    std::uint8_t nQuest;                        // 48
    std::uint8_t nRangedSpawn;                  // 49
    std::uint8_t nNumMon;                       // 50
    std::uint8_t nNumNormMon;                   // 51, derived: leading mon entries that are not negative
    std::uint8_t nNumNMon;                      // 52, derived, nmon
    std::uint8_t nNumUMon;                      // 53, derived, umon
    std::int16_t wMon[LEVELS_MONSTERS];         // 54, monstats rows
    std::int16_t wNMon[LEVELS_MONSTERS];        // 104
    std::int16_t wUMon[LEVELS_MONSTERS];        // 154
    std::int16_t wCMon[LEVELS_CHAMPIONS];       // 204
    std::uint16_t wCPct[LEVELS_CHAMPIONS];      // 212
    std::uint16_t wCAmt[LEVELS_CHAMPIONS];      // 220
    std::uint8_t nWaypoint;                     // 228
    std::uint8_t nObjGrp[LEVELS_OBJECT_GROUPS]; // 229
    std::uint8_t nObjPrb[LEVELS_OBJECT_GROUPS]; // 237
    char szLevelName[LEVELS_TEXT_SIZE];         // 245
    char szLevelWarp[LEVELS_TEXT_SIZE];         // 285
    char szEntryFile[LEVELS_TEXT_SIZE];         // 325
    std::uint8_t pad365;
    UChar wszLevelName[LEVELS_SHOWN_SIZE]; // 366, derived
    UChar wszLevelWarp[LEVELS_SHOWN_SIZE]; // 446, derived
    std::uint8_t pad526[2];
    std::int32_t nThemes;      // 528
    std::int32_t nFloorFilter; // 532
    std::int32_t nBlankScreen; // 536
    std::uint8_t nSoundEnv;    // 540
    std::uint8_t pad541[3];
};
static_assert(sizeof(LevelsRecord) == LEVELS_RECORD_SIZE);
static_assert(offsetof(LevelsRecord, nWarpDist) == 12);
static_assert(offsetof(LevelsRecord, wMonLvlEx) == 22);
static_assert(offsetof(LevelsRecord, nMonDen) == 28);
static_assert(offsetof(LevelsRecord, nMonUMin) == 40);
static_assert(offsetof(LevelsRecord, nNumMon) == 50);
static_assert(offsetof(LevelsRecord, wMon) == 54);
static_assert(offsetof(LevelsRecord, wNMon) == 104);
static_assert(offsetof(LevelsRecord, wUMon) == 154);
static_assert(offsetof(LevelsRecord, wCMon) == 204);
static_assert(offsetof(LevelsRecord, wCAmt) == 220);
static_assert(offsetof(LevelsRecord, nWaypoint) == 228);
static_assert(offsetof(LevelsRecord, nObjPrb) == 237);
static_assert(offsetof(LevelsRecord, szLevelName) == 245);
static_assert(offsetof(LevelsRecord, szEntryFile) == 325);
static_assert(offsetof(LevelsRecord, wszLevelName) == 366);
static_assert(offsetof(LevelsRecord, wszLevelWarp) == 446);
static_assert(offsetof(LevelsRecord, nThemes) == 528);
static_assert(offsetof(LevelsRecord, nSoundEnv) == 540);

struct LevelDefsRecord
{
    std::uint32_t dwQuestFlag;          // 0
    std::uint32_t dwQuestFlagEx;        // 4
    std::int32_t nLayer;                // 8
    std::int32_t nSizeX[3];             // 12, normal, nightmare, hell
    std::int32_t nSizeY[3];             // 24
    std::int32_t nOffsetX;              // 36
    std::int32_t nOffsetY;              // 40
    std::int32_t nDepend;               // 44
    std::int32_t nDrlgType;             // 48
    std::int32_t nLevelType;            // 52
    std::int32_t nSubType;              // 56
    std::int32_t nSubTheme;             // 60
    std::int32_t nSubWaypoint;          // 64
    std::int32_t nSubShrine;            // 68
    std::int32_t nVis[LEVEL_DEFS_VIS];  // 72
    std::int32_t nWarp[LEVEL_DEFS_VIS]; // 104
    std::uint8_t nIntensity;            // 136
    std::uint8_t nRed;                  // 137
    std::uint8_t nGreen;                // 138
    std::uint8_t nBlue;                 // 139
    std::int32_t nPortal;               // 140
    std::int32_t nPosition;             // 144
    std::int32_t nSaveMonsters;         // 148
    std::int32_t nLOSDraw;              // 152
};
static_assert(sizeof(LevelDefsRecord) == LEVEL_DEFS_RECORD_SIZE);
static_assert(offsetof(LevelDefsRecord, nSizeY) == 24);
static_assert(offsetof(LevelDefsRecord, nDrlgType) == 48);
static_assert(offsetof(LevelDefsRecord, nSubShrine) == 68);
static_assert(offsetof(LevelDefsRecord, nVis) == 72);
static_assert(offsetof(LevelDefsRecord, nWarp) == 104);
static_assert(offsetof(LevelDefsRecord, nIntensity) == 136);
static_assert(offsetof(LevelDefsRecord, nPortal) == 140);
static_assert(offsetof(LevelDefsRecord, nLOSDraw) == 152);

struct LvlTypesRecord
{
    char szFile[LVL_TYPES_FILES][LVL_FILE_SIZE]; // 0
    std::uint8_t nAct;                           // 1920, 1 to 5
    std::uint8_t pad1921[3];
    std::int32_t nExpansion; // 1924
};
static_assert(sizeof(LvlTypesRecord) == LVL_TYPES_RECORD_SIZE);
static_assert(offsetof(LvlTypesRecord, nAct) == 1920);
static_assert(offsetof(LvlTypesRecord, nExpansion) == 1924);

struct LvlPrestRecord
{
    std::int32_t nDef;        // 0
    std::int32_t nLevelId;    // 4
    std::int32_t nPopulate;   // 8
    std::int32_t nLogicals;   // 12
    std::int32_t nOutdoors;   // 16
    std::int32_t nAnimate;    // 20
    std::int32_t nKillEdge;   // 24
    std::int32_t nFillBlanks; // 28
    std::int32_t nExpansion;  // 32
    std::uint8_t pad36[4];
    std::int32_t nSizeX;                         // 40
    std::int32_t nSizeY;                         // 44
    std::int32_t nAutoMap;                       // 48
    std::int32_t nScan;                          // 52
    std::int32_t nPops;                          // 56
    std::int32_t nPopPad;                        // 60
    std::int32_t nFiles;                         // 64
    char szFile[LVL_PREST_FILES][LVL_FILE_SIZE]; // 68
    std::uint32_t dwDt1Mask;                     // 428
};
static_assert(sizeof(LvlPrestRecord) == LVL_PREST_RECORD_SIZE);
static_assert(offsetof(LvlPrestRecord, nExpansion) == 32);
static_assert(offsetof(LvlPrestRecord, nSizeX) == 40);
static_assert(offsetof(LvlPrestRecord, nFiles) == 64);
static_assert(offsetof(LvlPrestRecord, szFile) == 68);
static_assert(offsetof(LvlPrestRecord, dwDt1Mask) == 428);

struct LvlWarpRecord
{
    std::int32_t nId;         // 0
    std::int32_t nSelectX;    // 4
    std::int32_t nSelectY;    // 8
    std::int32_t nSelectDX;   // 12
    std::int32_t nSelectDY;   // 16
    std::int32_t nExitWalkX;  // 20
    std::int32_t nExitWalkY;  // 24
    std::int32_t nOffsetX;    // 28
    std::int32_t nOffsetY;    // 32
    std::int32_t nLitVersion; // 36
    std::int32_t nTiles;      // 40
    char szDirection[2];      // 44
    std::uint8_t pad46[2];
};
static_assert(sizeof(LvlWarpRecord) == LVL_WARP_RECORD_SIZE);
static_assert(offsetof(LvlWarpRecord, nTiles) == 40);
static_assert(offsetof(LvlWarpRecord, szDirection) == 44);

struct LvlMazeRecord
{
    std::int32_t nLevel;    // 0
    std::int32_t nRooms[3]; // 4, normal, nightmare, hell
    std::int32_t nSizeX;    // 16
    std::int32_t nSizeY;    // 20
    std::int32_t nMerge;    // 24
};
static_assert(sizeof(LvlMazeRecord) == LVL_MAZE_RECORD_SIZE);
static_assert(offsetof(LvlMazeRecord, nMerge) == 24);

struct LvlSubRecord
{
    std::int32_t nType;                         // 0
    char szFile[LVL_FILE_SIZE];                 // 4
    std::int32_t nCheckAll;                     // 64
    std::int32_t nBordType;                     // 68
    std::uint32_t dwDt1Mask;                    // 72
    std::int32_t nGridSize;                     // 76
    std::uint8_t runtime[LVL_SUB_RUNTIME_SIZE]; // 80, left zero: see LvlSubRuntime
    std::int32_t nProb[LVL_SUB_RULES];          // 284
    std::int32_t nTrials[LVL_SUB_RULES];        // 304
    std::int32_t nMax[LVL_SUB_RULES];           // 324
    std::int32_t nExpansion;                    // 344
};
static_assert(sizeof(LvlSubRecord) == LVL_SUB_RECORD_SIZE);
static_assert(offsetof(LvlSubRecord, szFile) == 4);
static_assert(offsetof(LvlSubRecord, nGridSize) == 76);
static_assert(offsetof(LvlSubRecord, runtime) == 80);
static_assert(offsetof(LvlSubRecord, nProb) == 284);
static_assert(offsetof(LvlSubRecord, nTrials) == 304);
static_assert(offsetof(LvlSubRecord, nMax) == 324);
static_assert(offsetof(LvlSubRecord, nExpansion) == 344);

// What level generation keeps for a lvlsub row while the table is loaded. The 32-bit
// record has room for pointers here; on this build they live beside the rows instead.
struct LvlSubRuntime
{
    void* preset;       // the row's preset file, loaded for a hosted game
    void* substitution; // level generation's own data for the row, freed by its hook
};

struct AutomapRecord
{
    char szLevelName[16];        // 0
    char szTileName[8];          // 16
    std::uint8_t nStyle;         // 24
    std::uint8_t nStartSequence; // 25
    std::uint8_t nEndSequence;   // 26
    std::uint8_t pad27;
    std::int32_t nCel[AUTOMAP_CELS]; // 28
};
static_assert(sizeof(AutomapRecord) == AUTOMAP_RECORD_SIZE);
static_assert(offsetof(AutomapRecord, nStyle) == 24);
static_assert(offsetof(AutomapRecord, nCel) == 28);

struct AutomapCell
{
    std::uint32_t dwLevelType;
    std::uint32_t dwTileType;
    std::uint8_t nStyle;
    std::uint8_t nStartSequence;
    std::uint8_t nEndSequence;
    std::uint8_t pad11;
    std::int32_t nCel[AUTOMAP_CELS];
    std::uint32_t dwCelCount; // leading cels that are not -1, 1 to 4
};
static_assert(sizeof(AutomapCell) == AUTOMAP_CELL_SIZE);

// Indexes of other tables that the columns look names up in; a null index reads as not found.
struct LevelsLinks
{
    ExcelIndex* monStats; // monster lists of "levels"
};
void DataTblsSetLevelsLinks(const LevelsLinks* links);

// What the level tables need of level generation, installed by it. Without hooks no preset
// is loaded, and a hosted game's lvlsub load is refused.
struct LevelPresetHooks
{
    // Finds the preset file in the cache (adding a reference) or loads it, storing it in
    // *slot; 1 when it loaded with content. A preset stored without content is still released.
    int (*allocMap)(void** slot, int reserved, const char* path);
    // Drops one reference to the preset in *slot and clears the slot.
    void (*releaseFile)(void** slot);
    // Frees what level generation keeps for the row (its preset files included).
    void (*tileSubstFree)(LvlSubRecord* row, LvlSubRuntime* runtime);
};
void DataTblsSetLevelPresetHooks(const LevelPresetHooks* hooks);

// Loaders: 1 on success; 0 when refused (logged, last error set) with nothing installed.
// "leveldefs" reads as many rows as "levels" holds, so it loads after it.
int DataTblsLoadLevels(HZARCHIVE archive);
int DataTblsLoadLevelDefs(HZARCHIVE archive);
int DataTblsLoadLvlTypes(HZARCHIVE archive);
int DataTblsLoadLvlPrest(HZARCHIVE archive);
int DataTblsLoadLvlWarp(HZARCHIVE archive);
int DataTblsLoadLvlMaze(HZARCHIVE archive);
int DataTblsLoadLvlSub(HZARCHIVE archive, int hostedGame);
int DataTblsLoadAutomap(HZARCHIVE archive);
void DataTblsFreeLevels();
void DataTblsFreeLevelDefs();
void DataTblsFreeLvlTypes();
void DataTblsFreeLvlPrest();
void DataTblsFreeLvlWarp();
void DataTblsFreeLvlMaze();
void DataTblsFreeLvlSub();
void DataTblsFreeAutomap();

const ColumnDef* DataTblsGetLevelsColumnDefs();
const ColumnDef* DataTblsGetLevelDefsColumnDefs();

// Rows and counts, for those that keep them in the shared tables record.
const LevelsRecord* DataTblsGetLevelsRows();
std::int32_t DataTblsGetLevelsCount();
const LevelDefsRecord* DataTblsGetLevelDefsRows();
const LvlPrestRecord* DataTblsGetLvlPrestRows();
std::int32_t DataTblsGetLvlPrestCount();
std::int32_t DataTblsGetLvlTypesCount();
std::int32_t DataTblsGetLvlWarpCount();
std::int32_t DataTblsGetLvlMazeCount();
std::int32_t DataTblsGetLvlSubCount();
std::int32_t DataTblsGetAutomapCellCount();

// Level ids count from 1: row 0 is no level.
const LevelsRecord* DataTblsGetLevelRecord(std::int32_t levelId);
std::int32_t DataTblsGetLevelRain(std::int32_t levelId);
std::int32_t DataTblsGetLevelNoPer(std::int32_t levelId);
std::int32_t DataTblsGetLevelMud(std::int32_t levelId);
// 1 for a difficulty above 2 or a level id outside the table.
std::int32_t DataTblsGetLevelMonsterLevel(std::int32_t levelId, std::uint8_t difficulty, int expansion);
// Row 0 included; null outside the levels count.
const LevelDefsRecord* DataTblsGetLevelDefRecord(std::int32_t levelId);
// The level ids whose `Portal` is set, in row order.
const std::int32_t* DataTblsGetPortalLevels(std::int32_t* count);
// The bit of a level among the first 32 portal levels; 0 for any other level.
std::uint32_t DataTblsGetPortalLevelBit(std::int32_t levelId);

// Null (logged, last error set) before the load or for a type outside the table.
const LvlTypesRecord* DataTblsGetLvlTypesRecord(std::int32_t levelType);
bool DataTblsIsLvlTypeOfAct(std::int32_t levelType, std::int32_t act);
// Copies file n (0 for `File 1`) into the buffer; an empty buffer for n outside 0-31 or a
// type outside the table.
void DataTblsGetLvlTypeFile(std::int32_t levelType, std::int32_t fileNumber, char* buffer, std::size_t size);

const LvlPrestRecord* DataTblsGetLvlPrestRecord(std::int32_t row);
const LvlPrestRecord* DataTblsFindLvlPrestByDef(std::int32_t levelId);
// The first row of the id whose direction matches: 'b' on either side matches any.
// Null (logged, last error set) when none does.
const LvlWarpRecord* DataTblsGetLvlWarpRecord(std::int32_t levelId, char direction);
// Null (logged, last error set) when no row has the level.
const LvlMazeRecord* DataTblsGetLvlMazeRecord(std::int32_t levelId);
// The first row of a substitution type; null (logged, last error set) for a negative type,
// a type above the largest, or before the load.
const LvlSubRecord* DataTblsGetLvlSubRecord(std::int32_t type);
// The run-time data kept beside a lvlsub row; null outside the table.
LvlSubRuntime* DataTblsGetLvlSubRuntime(std::int32_t row);

// A cel of the first matching cell, drawn from the automap seed; -1 when none matches.
std::int32_t DataTblsGetAutomapCell(std::int32_t levelType, std::int32_t tileType, std::int32_t style,
                                    std::int32_t sequence);
// Position of a name in the automap name lists; -1 when absent.
std::int32_t DataTblsFindAutomapLevelType(const char* name);
std::int32_t DataTblsFindAutomapTileType(const char* name);

// Turns '/' into '\' and, for a name of 2 or more characters, puts the tile folder and '\'
// before it, in place. False, with the name unchanged, when the result would not fit size.
bool DataTblsFixTilePath(char* name, std::size_t size);
