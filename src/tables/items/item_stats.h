// The item stat cost table (one 324-byte record per stat: how it is sent, saved, shown and
// derived from other stats) and the properties table (one 46-byte record per property
// code: up to seven stats with a setter function each). Both records are the compiled
// files' layouts. The stat loader derives the links between stats after every load: the
// stats that take a stat as their op base, the op slots of the stats others read, the
// special flag bits of max life, mana and stamina, the skill-parameter width and the
// description order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "util/excel_index.h"
#include "util/text_table.h"

inline constexpr std::uint32_t ITEM_STAT_COST_RECORD_SIZE = 324;
inline constexpr std::uint32_t PROPERTIES_RECORD_SIZE = 46;
// Stat ids are 9-bit in stat lists and 511 ends a list, so a stat table stays below 512 rows.
inline constexpr std::int32_t ITEM_STAT_COST_ROW_LIMIT = 512;
inline constexpr int ITEM_STAT_DEPENDENT_COUNT = 64;
inline constexpr int ITEM_STAT_OP_SLOT_COUNT = 16;
inline constexpr int ITEM_STAT_OP_STAT_COUNT = 3;
inline constexpr int ITEM_STAT_EVENT_COUNT = 2;
inline constexpr std::uint16_t ITEM_STAT_NONE = 0xFFFF;
// Ops from this value up are unknown and cleared to 0 at load.
inline constexpr std::uint8_t ITEM_STAT_OP_LIMIT = 14;
// Row 0's stuff gives the skill-parameter width when it lies in 1..8; else this.
inline constexpr std::int32_t ITEM_STAT_PARAM_BITS_DEFAULT = 6;
inline constexpr std::int32_t ITEM_STAT_PARAM_BITS_MAX = 8;
inline constexpr int PROPERTIES_SLOT_COUNT = 7;

// The stats whose op links get their own flag bits.
inline constexpr std::int32_t ITEM_STAT_MAX_LIFE = 7;
inline constexpr std::int32_t ITEM_STAT_MAX_MANA = 9;
inline constexpr std::int32_t ITEM_STAT_MAX_STAMINA = 11;

// Bits of the flags word: the column bits, and the bits the loader sets (5 to 8).
enum ItemStatCostFlag : std::uint32_t
{
    ITEM_STAT_FLAG_SEND_OTHER = 1u << 0,
    ITEM_STAT_FLAG_SIGNED = 1u << 1,
    ITEM_STAT_FLAG_DAMAGE_RELATED = 1u << 2,
    ITEM_STAT_FLAG_ITEM_SPECIFIC = 1u << 3,
    ITEM_STAT_FLAG_DIRECT = 1u << 4,
    ITEM_STAT_FLAG_MAX_POOL = 1u << 5, // the stat is, or reads as an op stat, max life, mana or stamina
    ITEM_STAT_FLAG_MAX_LIFE = 1u << 6,
    ITEM_STAT_FLAG_MAX_MANA = 1u << 7,
    ITEM_STAT_FLAG_MAX_STAMINA = 1u << 8,
    ITEM_STAT_FLAG_UPDATE_ANIM_RATE = 1u << 9,
    ITEM_STAT_FLAG_FMIN = 1u << 10,
    ITEM_STAT_FLAG_FCALLBACK = 1u << 11,
    ITEM_STAT_FLAG_SAVED = 1u << 12,
    ITEM_STAT_FLAG_CSV_SIGNED = 1u << 13,
};
inline constexpr std::uint32_t ITEM_STAT_FLAGS_DERIVED =
    ITEM_STAT_FLAG_MAX_POOL | ITEM_STAT_FLAG_MAX_LIFE | ITEM_STAT_FLAG_MAX_MANA | ITEM_STAT_FLAG_MAX_STAMINA;

// A stat that reads this stat as one of its op stats. Free while nOp is 0.
struct ItemStatOpSlot
{
    std::uint16_t wOpBase; // the dependent stat's op base
    std::uint16_t wStat;   // the dependent stat
    std::uint8_t nOp;
    std::uint8_t nOpParam;
};
static_assert(sizeof(ItemStatOpSlot) == 6);

// Link fields hold row numbers (ITEM_STAT_NONE when the name was not found); string
// fields hold string indexes.
struct ItemStatCostRecord
{
    std::uint16_t wStat; // 0, its own row
    std::uint8_t pad02[2];
    std::uint32_t dwFlags;       // 4, ItemStatCostFlag bits
    std::uint8_t nSendBits;      // 8
    std::uint8_t nSendParamBits; // 9
    std::uint8_t nCsvBits;       // 10
    std::uint8_t nCsvParam;      // 11
    std::int32_t nDivide;        // 12
    std::int32_t nMultiply;      // 16
    std::int32_t nAdd;           // 20
    std::uint8_t nValShift;      // 24
    std::uint8_t nSaveBits;      // 25
    std::uint8_t nSaveBits109;   // 26
    std::uint8_t pad27;
    std::int32_t nSaveAdd;         // 28
    std::int32_t nSaveAdd109;      // 32
    std::uint32_t dwSaveParamBits; // 36
    std::uint8_t pad40[4];
    std::uint32_t dwMinAccr; // 44
    std::uint8_t nEncode;    // 48
    std::uint8_t pad49;
    std::uint16_t wMaxStat;                               // 50
    std::int16_t nDescPriority;                           // 52
    std::uint8_t nDescFunc;                               // 54
    std::uint8_t nDescVal;                                // 55
    std::uint16_t wDescStrPos;                            // 56
    std::uint16_t wDescStrNeg;                            // 58
    std::uint16_t wDescStr2;                              // 60
    std::uint16_t wDGrp;                                  // 62
    std::uint8_t nDGrpFunc;                               // 64
    std::uint8_t nDGrpVal;                                // 65
    std::uint16_t wDGrpStrPos;                            // 66
    std::uint16_t wDGrpStrNeg;                            // 68
    std::uint16_t wDGrpStr2;                              // 70
    std::uint16_t wItemEvent[ITEM_STAT_EVENT_COUNT];      // 72, events rows
    std::uint16_t wItemEventFunc[ITEM_STAT_EVENT_COUNT];  // 76
    std::uint8_t nKeepZero;                               // 80
    std::uint8_t nOpLinked;                               // 81, derived: an op base, or has op stats
    std::uint8_t nIsOpStat;                               // 82, derived: another stat's op stat
    std::uint8_t nOpBaseLinked;                           // 83, derived: op 4 or 5 with a valid op base
    std::uint8_t nOp;                                     // 84
    std::uint8_t nOpParam;                                // 85
    std::uint16_t wOpBase;                                // 86
    std::uint16_t wOpStat[ITEM_STAT_OP_STAT_COUNT];       // 88
    std::uint16_t wDependents[ITEM_STAT_DEPENDENT_COUNT]; // 94, derived: stats whose op base this is
    ItemStatOpSlot opSlots[ITEM_STAT_OP_SLOT_COUNT];      // 222, derived
    std::uint8_t pad318[2];
    std::uint32_t dwStuff; // 320
};
static_assert(sizeof(ItemStatCostRecord) == ITEM_STAT_COST_RECORD_SIZE);
static_assert(offsetof(ItemStatCostRecord, dwFlags) == 4);
static_assert(offsetof(ItemStatCostRecord, nDivide) == 12);
static_assert(offsetof(ItemStatCostRecord, nValShift) == 24);
static_assert(offsetof(ItemStatCostRecord, nSaveAdd) == 28);
static_assert(offsetof(ItemStatCostRecord, dwSaveParamBits) == 36);
static_assert(offsetof(ItemStatCostRecord, dwMinAccr) == 44);
static_assert(offsetof(ItemStatCostRecord, wMaxStat) == 50);
static_assert(offsetof(ItemStatCostRecord, wDescStrPos) == 56);
static_assert(offsetof(ItemStatCostRecord, wDGrp) == 62);
static_assert(offsetof(ItemStatCostRecord, wItemEvent) == 72);
static_assert(offsetof(ItemStatCostRecord, nKeepZero) == 80);
static_assert(offsetof(ItemStatCostRecord, nOp) == 84);
static_assert(offsetof(ItemStatCostRecord, wOpBase) == 86);
static_assert(offsetof(ItemStatCostRecord, wDependents) == 94);
static_assert(offsetof(ItemStatCostRecord, opSlots) == 222);
static_assert(offsetof(ItemStatCostRecord, dwStuff) == 320);

struct PropertiesRecord
{
    std::uint16_t wCode;                      // 0, its own row
    std::uint8_t nSet[PROPERTIES_SLOT_COUNT]; // 2, 1 overwrites the stat, 0 adds to it
    std::uint8_t pad9;
    std::int16_t nVal[PROPERTIES_SLOT_COUNT];  // 10
    std::uint8_t nFunc[PROPERTIES_SLOT_COUNT]; // 24, property function; 0 ends the slots
    std::uint8_t pad31;
    std::uint16_t wStat[PROPERTIES_SLOT_COUNT]; // 32, itemstatcost rows
};
static_assert(sizeof(PropertiesRecord) == PROPERTIES_RECORD_SIZE);
static_assert(offsetof(PropertiesRecord, nSet) == 2);
static_assert(offsetof(PropertiesRecord, nVal) == 10);
static_assert(offsetof(PropertiesRecord, nFunc) == 24);
static_assert(offsetof(PropertiesRecord, wStat) == 32);

// One entry of the description sort.
struct ItemStatDescEntry
{
    std::uint16_t wStat;
    std::int16_t nPriority;
};

// Indexes of other tables that the columns look up. Null reads as not found.
struct ItemStatsLinks
{
    ExcelIndex* events; // the event-name link index (compile mode only)
};

void DataTblsSetItemStatsLinks(const ItemStatsLinks* links);
const ColumnDef* DataTblsGetItemStatCostColumnDefs();
const ColumnDef* DataTblsGetPropertiesColumnDefs();
// The name indexes, created on first use (and by the loads); filled only by a text compile.
ExcelIndex* DataTblsGetItemStatCostIndex();
ExcelIndex* DataTblsGetPropertiesIndex();

// 1 on success; 0 when refused (logged, last error set, nothing installed). The stat
// table is refused at ITEM_STAT_COST_ROW_LIMIT rows or more. Properties look stat names
// up in the stat index, so in compile mode the stat table is loaded first.
int DataTblsLoadItemStatCost(HZARCHIVE archive);
void DataTblsFreeItemStatCost();
int DataTblsLoadProperties(HZARCHIVE archive);
void DataTblsFreeProperties();

// The derivation every stat load runs over the rows as read: clears the derived fields,
// cleans up op, and builds dependents, op slots and the flag bits 5 to 8.
void DataTblsLinkItemStats(ItemStatCostRecord* rows, std::int32_t count);
// The skill-parameter width a row-0 stuff value gives.
std::int32_t DataTblsStatParamBitsFromStuff(std::uint32_t stuff);
// qsort comparison of two ItemStatDescEntry: by priority, signed, ascending.
int DataTblsDescPriorityOrder(const void* first, const void* second);

const ItemStatCostRecord* DataTblsGetItemStatCostRows();
std::int32_t DataTblsGetItemStatCostCount();
// The loaded rows as the stat code reads them, once for every stat it touches: inline, so
// only this table's load and free write it.
struct ItemStatCostView
{
    const ItemStatCostRecord* rows;
    std::int32_t count;
};
extern ItemStatCostView gItemStatCostView;
// Null for a stat outside the table.
inline const ItemStatCostRecord* DataTblsGetItemStatCostRecord(std::int32_t stat)
{
    return stat >= 0 && stat < gItemStatCostView.count ? &gItemStatCostView.rows[stat] : nullptr;
}
// The stat of a name; -1 when absent or the index was never filled.
std::int32_t DataTblsFindItemStat(const char* name);
std::int32_t DataTblsGetStatParamBits();
std::uint32_t DataTblsGetStatParamMask();
// Stats with a description function, in description order.
const std::uint16_t* DataTblsGetStatDescOrder();
std::int32_t DataTblsGetStatDescOrderCount();

const PropertiesRecord* DataTblsGetPropertiesRows();
std::int32_t DataTblsGetPropertiesCount();
const PropertiesRecord* DataTblsGetPropertiesRecord(std::int32_t property);
std::int32_t DataTblsFindProperty(const char* code);
