// The cube recipes: what the item cube turns a set of input items into. Cells hold a small
// language (an item part, then comma-separated qualifiers, some with '=' and a number) that
// two column callbacks parse into fixed descriptors when the table compiles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "util/excel_index.h"

inline constexpr std::uint32_t CUBE_MAIN_RECORD_SIZE = 328;
inline constexpr int CUBE_INPUTS = 7;
inline constexpr int CUBE_OUTPUTS = 3;
inline constexpr int CUBE_OUTPUT_AFFIXES = 3;
inline constexpr int CUBE_OUTPUT_MODS = 5;
inline constexpr std::uint16_t CUBE_ANY_ITEM = 0xFFFF;

enum CubeInputFlag : std::uint8_t
{
    CUBE_INPUT_ITEM = 1,
    CUBE_INPUT_ITEM_TYPE = 2,
    CUBE_INPUT_NOS = 4,
    CUBE_INPUT_SOCK = 8,
    CUBE_INPUT_ETH = 16,
    CUBE_INPUT_NOE = 32,
    CUBE_INPUT_NAMED = 64,
    CUBE_INPUT_UPG = 128,
};
enum CubeInputFlag2 : std::uint8_t
{
    CUBE_INPUT_BAS = 1,
    CUBE_INPUT_EXC = 2,
    CUBE_INPUT_ELI = 4,
    CUBE_INPUT_NRU = 8,
};
enum CubeOutputFlag : std::uint8_t
{
    CUBE_OUTPUT_MOD = 1,
    CUBE_OUTPUT_SOCK = 2,
    CUBE_OUTPUT_ETH = 4,
    CUBE_OUTPUT_NAMED = 8,
    CUBE_OUTPUT_UNS = 16,
    CUBE_OUTPUT_REM = 32,
    CUBE_OUTPUT_REG = 64,
    CUBE_OUTPUT_EXC = 128,
};
enum CubeOutputFlag2 : std::uint8_t
{
    CUBE_OUTPUT_ELI = 1,
    CUBE_OUTPUT_REP = 2,
    CUBE_OUTPUT_RCH = 4,
};
enum CubeOutputKind : std::uint8_t
{
    CUBE_KIND_MEADOW_PORTAL = 1,
    CUBE_KIND_RIFT_PORTAL = 2,
    CUBE_KIND_RIFT_FINALE_PORTAL = 3,
    CUBE_KIND_ITEM = 252,
    CUBE_KIND_ITEM_TYPE = 253,
    CUBE_KIND_USE_ITEM = 254,
    CUBE_KIND_USE_TYPE = 255,
};
// Qualities, for inputs and outputs: low, nor, hiq, mag, set, rar, uni, crf, tmp.
inline constexpr std::uint8_t CUBE_QUALITY_SET = 5;
inline constexpr std::uint8_t CUBE_QUALITY_UNIQUE = 7;

struct CubeInput
{
    std::uint8_t nFlags;
    std::uint8_t nFlags2;
    std::uint16_t wItem;
    std::uint16_t wNamed; // unique or set row + 1
    std::uint8_t nQuality;
    std::uint8_t nQuantity;
};
static_assert(sizeof(CubeInput) == 8);

struct CubeOutputMod
{
    std::int32_t dwProperty;
    std::uint16_t wParam;
    std::uint16_t wMin;
    std::uint16_t wMax;
    std::uint8_t nChance;
    std::uint8_t pad;
};
static_assert(sizeof(CubeOutputMod) == 12);

struct CubeOutput
{
    std::uint8_t nFlags;
    std::uint8_t nFlags2;
    std::uint16_t wItem;
    std::uint16_t wNamed;
    std::uint8_t nQuality;
    std::uint8_t nQuantity;
    std::uint8_t nKind;
    std::uint8_t nLvl;
    std::uint8_t nPLvl;
    std::uint8_t nILvl;
    std::uint16_t wPrefix[CUBE_OUTPUT_AFFIXES];
    std::uint16_t wSuffix[CUBE_OUTPUT_AFFIXES];
    CubeOutputMod mods[CUBE_OUTPUT_MODS];
};
static_assert(sizeof(CubeOutput) == 84);
static_assert(offsetof(CubeOutput, wPrefix) == 12);
static_assert(offsetof(CubeOutput, mods) == 24);

struct CubeMainRecord
{
    std::uint8_t nEnabled;
    std::uint8_t nLadder;
    std::uint8_t nMinDiff;
    std::uint8_t nClass; // playerclass row
    std::uint8_t nOp;
    std::uint8_t pad5[3];
    std::int32_t dwParam;
    std::int32_t dwValue;
    std::uint8_t nNumInputs;
    std::uint8_t pad17;
    std::uint16_t wVersion;
    CubeInput inputs[CUBE_INPUTS];
    CubeOutput outputs[CUBE_OUTPUTS];
};
static_assert(sizeof(CubeMainRecord) == CUBE_MAIN_RECORD_SIZE);
static_assert(offsetof(CubeMainRecord, inputs) == 20);
static_assert(offsetof(CubeMainRecord, outputs) == 76);

// What the cells name, handed in before a compile: a null index reads as not found.
struct CubeLinks
{
    ExcelIndex* playerClass;
    ExcelIndex* itemTypes;    // item type codes (row = type)
    ExcelIndex* itemCodes;    // base item codes (row = item index)
    ExcelIndex* uniqueNames;  // uniqueitems names
    ExcelIndex* setItemNames; // setitems names
    ExcelIndex* properties;   // property codes
    // A unique or set item's base item row (or -1) and level.
    bool (*uniqueItem)(std::int32_t row, std::int32_t* item, std::int32_t* level);
    bool (*setItem)(std::int32_t row, std::int32_t* item, std::int32_t* level);
};
void DataTblsSetCubeLinks(const CubeLinks* links);

// Refuses (0, logged) a server copy of the recipes ("cubeserver.bin" or ".txt") beside them.
int DataTblsLoadCubeMain(HZARCHIVE archive);
void DataTblsFreeCubeMain();
// Null (logged) for a missing table or a row outside it.
const CubeMainRecord* DataTblsGetCubeMainRecord(std::int32_t row);
std::int32_t DataTblsGetCubeMainCount();

// Column callbacks: the input (0-6) or output (0-2) number comes as the offset.
void DataTblsParseCubeInput(const char* text, void* record, std::uint32_t input, std::uint32_t length,
                            std::int32_t row, std::int32_t column);
void DataTblsParseCubeOutput(const char* text, void* record, std::uint32_t output, std::uint32_t length,
                             std::int32_t row, std::int32_t column);
// atoi of the text up to the next ',' (made a zero byte); *rest moves past it, or to null.
int DataTblsCubeNextNumber(char** rest);
