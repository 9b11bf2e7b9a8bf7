// The unit-state table: one 60-byte record per state (the compiled file's layout), and
// what its loader derives from the flag bits: one membership set per flag and the lists
// of charge, curse, disguise, active and item-type states that the game walks.
// Link indexes of other tables are handed in before a text compile; overlays come from
// the overlay table (tables/overlay.h), which loads first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "util/excel_index.h"
#include "util/text_table.h"

inline constexpr std::uint32_t STATES_RECORD_SIZE = 60;
// State numbers travel as bytes ended by 255, so the table stays below that.
inline constexpr std::int32_t STATES_MAX_ROWS = 255;
inline constexpr int STATES_FLAG_BITS = 40;
inline constexpr int STATES_FLAG_BYTES = 5;
inline constexpr int STATES_OVERLAY_COUNT = 4;

// Bit numbers of the flag bytes at offset 16 (byte bit / 8, mask 1 << bit % 8).
enum StatesFlag : int
{
    STATES_FLAG_NOSEND = 0,
    STATES_FLAG_AURA = 1,
    STATES_FLAG_HIDE = 2,
    STATES_FLAG_TRANSFORM = 3,
    STATES_FLAG_PGSV = 4,
    STATES_FLAG_ACTIVE = 5,
    STATES_FLAG_REMHIT = 6,
    STATES_FLAG_DAMBLUE = 7,
    STATES_FLAG_DAMRED = 8,
    STATES_FLAG_ATTBLUE = 9,
    STATES_FLAG_ATTRED = 10,
    STATES_FLAG_CURSE = 11,
    STATES_FLAG_CURABLE = 12,
    STATES_FLAG_PLRSTAYDEATH = 13,
    STATES_FLAG_MONSTAYDEATH = 14,
    STATES_FLAG_BOSSSTAYDEATH = 15,
    STATES_FLAG_DISGUISE = 16,
    STATES_FLAG_RESTRICT = 17,
    STATES_FLAG_BLUE = 18,
    STATES_FLAG_ARMBLUE = 19,
    STATES_FLAG_RFBLUE = 20,
    STATES_FLAG_RCBLUE = 21,
    STATES_FLAG_RLBLUE = 22,
    STATES_FLAG_RPBLUE = 23,
    STATES_FLAG_STAMBARBLUE = 24,
    STATES_FLAG_ARMRED = 25,
    STATES_FLAG_RFRED = 26,
    STATES_FLAG_RCRED = 27,
    STATES_FLAG_RLRED = 28,
    STATES_FLAG_RPRED = 29,
    STATES_FLAG_EXP = 30,
    STATES_FLAG_SHATTER = 31,
    STATES_FLAG_LIFE = 32,
    STATES_FLAG_UDEAD = 33,
    STATES_FLAG_GREEN = 34,
    STATES_FLAG_NOOVERLAYS = 35,
    STATES_FLAG_NOCLEAR = 36,
    STATES_FLAG_BOSSINV = 37,
    STATES_FLAG_MELEEONLY = 38,
    STATES_FLAG_NOTONDEAD = 39,
};

// Link fields hold row numbers of other tables (0xFFFF, or 0xFF for the byte, when the
// name was not found).
struct StatesRecord
{
    std::uint16_t wState;                         // 0
    std::uint16_t wOverlay[STATES_OVERLAY_COUNT]; // 2
    std::uint16_t wCastOverlay;                   // 10
    std::uint16_t wRemOverlay;                    // 12
    std::uint16_t wPgsvOverlay;                   // 14
    std::uint8_t nFlags[STATES_FLAG_BYTES];       // 16, StatesFlag bits
    std::uint8_t pad21[3];
    std::uint16_t wStat;      // 24, itemstatcost row
    std::uint16_t wSetFunc;   // 26
    std::uint16_t wRemFunc;   // 28
    std::uint16_t wGroup;     // 30
    std::uint8_t nColorPri;   // 32
    std::uint8_t nColorShift; // 33
    std::uint8_t nLightR;     // 34
    std::uint8_t nLightG;     // 35
    std::uint8_t nLightB;     // 36
    std::uint8_t pad37;
    std::uint16_t wOnSound;       // 38
    std::uint16_t wOffSound;      // 40
    std::uint16_t wItemType;      // 42, itemtypes row (read signed: above 0 is an item-type state)
    std::uint8_t nItemTrans;      // 44, colors row
    std::uint8_t nGfxType;        // 45
    std::uint16_t wGfxClass;      // 46
    std::uint16_t wCltEvent;      // 48, events row
    std::uint16_t wCltEventFunc;  // 50
    std::uint16_t wCltActiveFunc; // 52
    std::uint16_t wSrvActiveFunc; // 54
    std::uint16_t wSkill;         // 56, skill-name row
    std::uint16_t wMissile;       // 58, missiles row
};
static_assert(sizeof(StatesRecord) == STATES_RECORD_SIZE);
static_assert(offsetof(StatesRecord, wCastOverlay) == 10);
static_assert(offsetof(StatesRecord, nFlags) == 16);
static_assert(offsetof(StatesRecord, wStat) == 24);
static_assert(offsetof(StatesRecord, nColorPri) == 32);
static_assert(offsetof(StatesRecord, wOnSound) == 38);
static_assert(offsetof(StatesRecord, nItemTrans) == 44);
static_assert(offsetof(StatesRecord, wGfxClass) == 46);
static_assert(offsetof(StatesRecord, wSkill) == 56);
static_assert(offsetof(StatesRecord, wMissile) == 58);

// The derived lists, in the order the loader builds them.
enum StatesList : int
{
    STATES_LIST_PGSV = 0,     // flag pgsv
    STATES_LIST_CURSE = 1,    // flag curse
    STATES_LIST_DISGUISE = 2, // flag disguise
    STATES_LIST_ACTIVE = 3,   // flag active
    STATES_LIST_ITEMTYPE = 4, // itemtype above 0
    STATES_LIST_COUNT = 5,
};

// Indexes of other tables the columns look names and codes up in; any may be null
// (a lookup then reads as not found).
struct StatesLinks
{
    ExcelIndex* itemStatCost;
    ExcelIndex* sounds;
    ExcelIndex* itemTypes;
    ExcelIndex* colors;
    ExcelIndex* events;
    ExcelIndex* skillNames; // the skill-name link index (compile mode only)
    ExcelIndex* missiles;
};

void DataTblsSetStatesLinks(const StatesLinks* links);
const ColumnDef* DataTblsGetStatesColumnDefs();

// Loads "states" with a new states index and builds the flag sets and lists. 1 on success;
// 0 when the loader refuses the file or it holds 256 rows or more (logged, last error set,
// nothing kept).
int DataTblsLoadStates(HZARCHIVE archive);
// Frees rows, index, flag sets and lists; every pointer and count back to 0.
void DataTblsFreeStates();
// Builds the flag sets and lists over rows already installed (the loader calls it).
void DataTblsBuildStatesDerived();

const StatesRecord* DataTblsGetStatesRows();
std::int32_t DataTblsGetStatesCount();
// Null for a state outside the table.
const StatesRecord* DataTblsGetStatesRecord(std::int32_t state);
// The states index: filled while the text is compiled, empty otherwise.
ExcelIndex* DataTblsGetStatesIndex();
// The row of a state name (ignoring case); -1 when absent or the index is empty.
std::int32_t DataTblsFindState(const char* name);

// The flag set of a bit: ceil(count / 32) words, state s at bit s % 32 of word s / 32.
// Null for a bit outside 0-39 or when nothing is loaded.
const std::uint32_t* DataTblsGetStatesFlagSet(int bit);
std::int32_t DataTblsGetStatesFlagSetWords();
// Whether the state is in the bit's set; 0 for a state or bit outside the table.
int DataTblsStateHasFlag(std::int32_t state, int bit);
// The state numbers of a list, in row order, and their count; null with count 0 for an
// unknown list or when nothing is loaded.
const std::uint16_t* DataTblsGetStatesList(int list, std::uint16_t* count);
