// Treasure classes: weighted lists that item drops are picked from, built at load from one
// class per item type and level band (generated from the base items) and from the rows of
// "treasureclassex", plus the chest classes of every act and difficulty. Classes are
// numbered from 0 (the empty class) in the order they are added.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "util/excel_index.h"

inline constexpr std::uint32_t TREASURE_CLASS_EX_RECORD_SIZE = 736;
inline constexpr std::uint32_t MON_ITEM_PERCENT_RECORD_SIZE = 4;
inline constexpr int TREASURE_CLASS_EX_ITEMS = 10;
inline constexpr int TREASURE_CLASS_NAME_MAX = 31;
// Generated classes per item type: levels 3, 6, ... 96.
inline constexpr int TREASURE_CLASS_LEVEL_STEP = 3;
inline constexpr int TREASURE_CLASS_LEVEL_BANDS = 32;
inline constexpr std::int32_t TREASURE_CLASS_COUNT_LIMIT = 65535;
inline constexpr std::int32_t TREASURE_CLASS_ITEM_TYPE_EXCLUDED = 38;

enum TreasureClassItemFlag : std::uint8_t
{
    TREASURE_CLASS_UNIQUE = 1,
    TREASURE_CLASS_SET = 2,
    TREASURE_CLASS_CLASS = 4,
    TREASURE_CLASS_EXPANSION_ONLY = 16,
};

struct TreasureClassExRecord
{
    char szTreasureClass[32]; // its 33rd byte is the first of picks
    std::int32_t dwPicks;
    std::uint16_t wGroup;
    std::uint16_t wLevel;
    std::uint16_t wMagic;
    std::uint16_t wRare;
    std::uint16_t wSet;
    std::uint16_t wUnique;
    std::uint8_t pad48[4];
    std::int32_t dwNoDrop;
    char szItem[TREASURE_CLASS_EX_ITEMS][64]; // 65-byte cells, each overlapping the next by one
    std::int32_t dwProb[TREASURE_CLASS_EX_ITEMS];
};
static_assert(sizeof(TreasureClassExRecord) == TREASURE_CLASS_EX_RECORD_SIZE);
static_assert(offsetof(TreasureClassExRecord, dwNoDrop) == 52);
static_assert(offsetof(TreasureClassExRecord, szItem) == 56);
static_assert(offsetof(TreasureClassExRecord, dwProb) == 696);

struct TreasureClassItem
{
    std::uint32_t dwClassicStart;
    std::uint32_t dwExpansionStart;
    std::uint16_t wItem;  // item index, or the class number of a class entry
    std::uint16_t wExtra; // unique or set row, or a mul/ma/mg value
    std::uint8_t nFlags;  // TreasureClassItemFlag bits
    std::uint16_t wCm, wCr, wCs, wCu, wCe, wCg;
};

struct TreasureClass
{
    std::uint16_t wGroup;
    std::uint16_t wLevel;
    std::uint32_t dwEntryCount;
    std::uint32_t dwClassicTotal;
    std::uint32_t dwExpansionTotal;
    std::int32_t dwPicks;
    std::int32_t dwNoDrop;
    std::uint16_t wQuality[6]; // magic, rare, set, unique, two left 0
    TreasureClassItem* entries;
};

struct MonItemPercentRecord
{
    std::uint8_t nHeartPercent;
    std::uint8_t nBodyPartPercent;
    std::uint8_t nTreasureClassPercent;
    std::uint8_t nComponentPercent;
};
static_assert(sizeof(MonItemPercentRecord) == MON_ITEM_PERCENT_RECORD_SIZE);

// What the build reads of the item tables, handed in by the master load.
struct TreasureClassItemType
{
    int treasureClass; // its treasureclass column
    int rarity;
};
struct TreasureClassBaseItem
{
    int quest;
    int spawnable;
    int level;
    int version;
    std::int32_t type; // its own item type
};
struct TreasureClassLinks
{
    ExcelIndex* itemTypes;    // item type codes (row = type)
    ExcelIndex* itemCodes;    // base item codes (row = item index)
    ExcelIndex* uniqueNames;  // uniqueitems names
    ExcelIndex* setItemNames; // setitems names
    std::int32_t itemTypeCount;
    std::int32_t itemCount;
    bool (*itemType)(std::int32_t type, TreasureClassItemType* out);
    bool (*baseItem)(std::int32_t item, TreasureClassBaseItem* out); // false: no record
    bool (*itemIsOfType)(std::int32_t item, std::int32_t type);
    // A unique or set item's base item index (or -1) and level; false when the row is unknown.
    bool (*uniqueItem)(std::int32_t row, std::int32_t* item, std::int32_t* level);
    bool (*setItem)(std::int32_t row, std::int32_t* item, std::int32_t* level);
};
void DataTblsSetTreasureClassLinks(const TreasureClassLinks* links);

// 0 (logged) when "treasureclassex" cannot be loaded or the classes reach 65535.
int DataTblsLoadTreasureClasses(HZARCHIVE archive);
void DataTblsFreeTreasureClasses();
std::int32_t DataTblsGetTreasureClassCount();
std::int32_t DataTblsGetItemTypeTreasureClassGroups();
// The treasureclassex name index: monster and object tables link their classes through it.
ExcelIndex* DataTblsGetTreasureClassIndex();
const TreasureClass* DataTblsGetTreasureClass(std::int32_t number);
// The class to use at a level: within its group, the last one whose level is not above it.
const TreasureClass* DataTblsGetTreasureClassForLevel(std::uint16_t number, std::int32_t level);
const TreasureClass* DataTblsGetActChestTreasureClass(std::int32_t difficulty, std::int32_t act,
                                                      std::int32_t kind);

int DataTblsLoadMonItemPercent(HZARCHIVE archive);
void DataTblsFreeMonItemPercent();
const MonItemPercentRecord* DataTblsGetMonItemPercentRecord(std::int32_t row);
std::int32_t DataTblsGetMonItemPercentCount();

// Building blocks, for the loader and the tests.
TreasureClass* DataTblsAddTreasureClass(const char* name);
void DataTblsSetTreasureClassEntryCount(TreasureClass* treasureClass, std::uint32_t count);
void DataTblsSetTreasureClassEntryChance(TreasureClass* treasureClass, std::uint32_t entry, std::uint32_t chance,
                                         bool expansionOnly);
