// The tables that turn a base item into a magic, rare, unique or set item or fill its
// sockets: magic and rare affixes, unique items, gems and rune words (sets and set items
// are in tables/items/item_sets.h). Every record is the compiled file's 32-bit layout; fields
// marked derived are 0 in the file and filled by the loader after reading it.
// Link indexes of other tables are handed in before a load through ItemAffixesLinks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "tables/data_tbls.h"
#include "util/excel_index.h"
#include "util/text_table.h"

inline constexpr std::uint32_t MAGIC_AFFIX_RECORD_SIZE = 144;
inline constexpr std::uint32_t RARE_AFFIX_RECORD_SIZE = 72;
inline constexpr std::uint32_t UNIQUE_ITEMS_RECORD_SIZE = 332;
inline constexpr std::uint32_t GEMS_RECORD_SIZE = 192;
inline constexpr std::uint32_t RUNES_RECORD_SIZE = 288;
// Unique items, sets and set items keep their row number in 16 bits.
inline constexpr std::int32_t ITEM_AFFIXES_ROW_LIMIT = 32767;
// The string index of a unique or set item whose key no string table holds.
inline constexpr std::uint16_t ITEM_AFFIXES_STRING_MISSING = 5383;
// The base item records the gem load writes into: their size and where `gemoffset` lies.
inline constexpr std::uint32_t ITEM_AFFIXES_BASE_ITEM_SIZE = 424;
inline constexpr std::uint32_t ITEM_AFFIXES_GEM_OFFSET_AT = 240;
inline constexpr std::int32_t ITEM_AFFIXES_NO_GEM = -1;
// A rune file of the server must not ship with the client's data.
inline constexpr const char* RUNES_SERVER_TABLE = "runessrv";

inline constexpr int MAGIC_AFFIX_MOD_COUNT = 3;
inline constexpr int ITEM_AFFIX_ITYPE_COUNT = 7;
inline constexpr int MAGIC_AFFIX_ETYPE_COUNT = 5;
inline constexpr int RARE_AFFIX_ETYPE_COUNT = 4;
inline constexpr int UNIQUE_ITEMS_PROP_COUNT = 12;
inline constexpr int GEMS_MOD_COUNT = 3;
inline constexpr int RUNES_ITYPE_COUNT = 6;
inline constexpr int RUNES_ETYPE_COUNT = 3;
inline constexpr int RUNES_RUNE_COUNT = 6;
inline constexpr int RUNES_PROP_COUNT = 7;
inline constexpr int ITEM_AFFIX_NAME_SIZE = 32; // text of at most 31 characters
inline constexpr int GEMS_LETTER_SIZE = 6;      // at most 5
inline constexpr int RUNES_NAME_SIZE = 64;      // at most 63

// One property slot: a properties row (-1 none), its parameter, the value range.
struct ItemPropertySlot
{
    std::int32_t nProperty;
    std::int32_t nParam;
    std::int32_t nMin;
    std::int32_t nMax;
};
static_assert(sizeof(ItemPropertySlot) == 16);

// One row of "magicsuffix", "magicprefix" or "automagic". Item-type and link fields hold
// rows of their tables (0xFFFF / 0xFF when not found).
struct MagicAffixRecord
{
    char szName[ITEM_AFFIX_NAME_SIZE];            // 0
    std::uint16_t wStringIndex;                   // 32, derived
    std::uint16_t wVersion;                       // 34
    ItemPropertySlot mods[MAGIC_AFFIX_MOD_COUNT]; // 36
    std::uint8_t nSpawnable;                      // 84
    std::uint8_t pad85;
    std::uint8_t nTransformColor; // 86, colors row
    std::uint8_t pad87;
    std::int32_t nLevel;         // 88
    std::int32_t nGroup;         // 92
    std::int32_t nMaxLevel;      // 96
    std::uint8_t nRare;          // 100
    std::uint8_t nLevelReq;      // 101
    std::uint8_t nClassSpecific; // 102, playerclass row
    std::uint8_t nClass;         // 103, playerclass row
    std::uint8_t nClassLevelReq; // 104
    std::uint8_t pad105;
    std::uint16_t wIType[ITEM_AFFIX_ITYPE_COUNT];  // 106
    std::uint16_t wEType[MAGIC_AFFIX_ETYPE_COUNT]; // 120
    std::uint8_t nFrequency;                       // 130
    std::uint8_t pad131;
    std::int32_t nDivide;   // 132
    std::int32_t nMultiply; // 136
    std::int32_t nAdd;      // 140
};
static_assert(sizeof(MagicAffixRecord) == MAGIC_AFFIX_RECORD_SIZE);
static_assert(offsetof(MagicAffixRecord, wVersion) == 34);
static_assert(offsetof(MagicAffixRecord, mods) == 36);
static_assert(offsetof(MagicAffixRecord, nSpawnable) == 84);
static_assert(offsetof(MagicAffixRecord, nTransformColor) == 86);
static_assert(offsetof(MagicAffixRecord, nLevel) == 88);
static_assert(offsetof(MagicAffixRecord, nClassLevelReq) == 104);
static_assert(offsetof(MagicAffixRecord, wIType) == 106);
static_assert(offsetof(MagicAffixRecord, wEType) == 120);
static_assert(offsetof(MagicAffixRecord, nFrequency) == 130);
static_assert(offsetof(MagicAffixRecord, nDivide) == 132);

// All suffixes, then all prefixes, then the automagic rows, numbered from 1 in that order.
struct MagicAffixTable
{
    std::int32_t count;
    MagicAffixRecord* rows;
    MagicAffixRecord* suffixes;
    MagicAffixRecord* prefixes;
    MagicAffixRecord* autoMagic;
};

// One row of "raresuffix" or "rareprefix".
struct RareAffixRecord
{
    std::uint8_t pad0[12];
    std::uint16_t wStringIndex;                   // 12, derived
    std::uint16_t wVersion;                       // 14
    std::uint16_t wIType[ITEM_AFFIX_ITYPE_COUNT]; // 16
    std::uint16_t wEType[RARE_AFFIX_ETYPE_COUNT]; // 30
    char szName[ITEM_AFFIX_NAME_SIZE];            // 38
    std::uint8_t pad70[2];
};
static_assert(sizeof(RareAffixRecord) == RARE_AFFIX_RECORD_SIZE);
static_assert(offsetof(RareAffixRecord, wStringIndex) == 12);
static_assert(offsetof(RareAffixRecord, wIType) == 16);
static_assert(offsetof(RareAffixRecord, wEType) == 30);
static_assert(offsetof(RareAffixRecord, szName) == 38);

// Suffixes then prefixes, numbered from 1.
struct RareAffixTable
{
    std::int32_t count;
    RareAffixRecord* rows;
    RareAffixRecord* suffixes;
    RareAffixRecord* prefixes;
};

enum UniqueItemsFlag : std::uint32_t
{
    UNIQUE_ITEMS_FLAG_ENABLED = 1u << 0,
    UNIQUE_ITEMS_FLAG_NOLIMIT = 1u << 1,
    UNIQUE_ITEMS_FLAG_CARRY1 = 1u << 2,
    UNIQUE_ITEMS_FLAG_LADDER = 1u << 3,
};

struct UniqueItemsRecord
{
    std::uint16_t wRow;                 // 0, derived
    char szIndex[ITEM_AFFIX_NAME_SIZE]; // 2
    std::uint16_t wStringIndex;         // 34, derived
    std::uint16_t wVersion;             // 36
    std::uint8_t pad38[2];
    std::uint32_t dwCode;  // 40, base item code
    std::uint32_t dwFlags; // 44, UniqueItemsFlag bits
    std::uint16_t wRarity; // 48
    std::uint8_t pad50[2];
    std::uint16_t wLvl;                      // 52
    std::uint16_t wLvlReq;                   // 54
    std::uint8_t nChrTransform;              // 56, colors row
    std::uint8_t nInvTransform;              // 57, colors row
    char szFlippyFile[ITEM_AFFIX_NAME_SIZE]; // 58
    char szInvFile[ITEM_AFFIX_NAME_SIZE];    // 90
    std::uint8_t pad122[2];
    std::int32_t nCostMult;     // 124
    std::int32_t nCostAdd;      // 128
    std::uint16_t wDropSound;   // 132
    std::uint16_t wUseSound;    // 134
    std::uint8_t nDropSfxFrame; // 136
    std::uint8_t pad137[3];
    ItemPropertySlot props[UNIQUE_ITEMS_PROP_COUNT]; // 140
};
static_assert(sizeof(UniqueItemsRecord) == UNIQUE_ITEMS_RECORD_SIZE);
static_assert(offsetof(UniqueItemsRecord, szIndex) == 2);
static_assert(offsetof(UniqueItemsRecord, wStringIndex) == 34);
static_assert(offsetof(UniqueItemsRecord, dwCode) == 40);
static_assert(offsetof(UniqueItemsRecord, wRarity) == 48);
static_assert(offsetof(UniqueItemsRecord, wLvl) == 52);
static_assert(offsetof(UniqueItemsRecord, szFlippyFile) == 58);
static_assert(offsetof(UniqueItemsRecord, szInvFile) == 90);
static_assert(offsetof(UniqueItemsRecord, nCostMult) == 124);
static_assert(offsetof(UniqueItemsRecord, wDropSound) == 132);
static_assert(offsetof(UniqueItemsRecord, props) == 140);

struct GemsRecord
{
    char szName[ITEM_AFFIX_NAME_SIZE]; // 0
    char szLetter[GEMS_LETTER_SIZE];   // 32
    std::uint8_t pad38[2];
    std::int32_t nItem; // 40, base item row (-1 when the code names none)
    std::uint8_t pad44[2];
    std::uint8_t nNumMods;                       // 46
    std::uint8_t nTransform;                     // 47
    ItemPropertySlot weaponMods[GEMS_MOD_COUNT]; // 48
    ItemPropertySlot helmMods[GEMS_MOD_COUNT];   // 96
    ItemPropertySlot shieldMods[GEMS_MOD_COUNT]; // 144
};
static_assert(sizeof(GemsRecord) == GEMS_RECORD_SIZE);
static_assert(offsetof(GemsRecord, szLetter) == 32);
static_assert(offsetof(GemsRecord, nItem) == 40);
static_assert(offsetof(GemsRecord, nNumMods) == 46);
static_assert(offsetof(GemsRecord, weaponMods) == 48);
static_assert(offsetof(GemsRecord, helmMods) == 96);
static_assert(offsetof(GemsRecord, shieldMods) == 144);

// A rune word.
struct RunesRecord
{
    char szName[RUNES_NAME_SIZE];     // 0
    char szRuneName[RUNES_NAME_SIZE]; // 64
    std::uint8_t nComplete;           // 128
    std::uint8_t nServer;             // 129
    std::uint16_t wStringIndex;       // 130, derived
    std::uint8_t pad132[2];
    std::uint16_t wIType[RUNES_ITYPE_COUNT];  // 134
    std::uint16_t wEType[RUNES_ETYPE_COUNT];  // 146
    std::int32_t nRune[RUNES_RUNE_COUNT];     // 152, base item rows
    ItemPropertySlot props[RUNES_PROP_COUNT]; // 176
};
static_assert(sizeof(RunesRecord) == RUNES_RECORD_SIZE);
static_assert(offsetof(RunesRecord, szRuneName) == 64);
static_assert(offsetof(RunesRecord, nComplete) == 128);
static_assert(offsetof(RunesRecord, wStringIndex) == 130);
static_assert(offsetof(RunesRecord, wIType) == 134);
static_assert(offsetof(RunesRecord, wEType) == 146);
static_assert(offsetof(RunesRecord, nRune) == 152);
static_assert(offsetof(RunesRecord, props) == 176);

struct RunesTable
{
    std::int32_t count;
    RunesRecord* rows;
};

// Indexes and records of other tables that these tables look up. Any index may be null:
// a lookup in a missing index reads as not found.
struct ItemAffixesLinks
{
    ExcelIndex* properties;  // properties name index
    ExcelIndex* itemTypes;   // itemtypes code index
    ExcelIndex* itemCodes;   // base item code index
    ExcelIndex* playerClass; // playerclass code index
    ExcelIndex* colors;      // colors code index
    ExcelIndex* sounds;      // sounds name index
    // Property parameters name a skill, a monster type or a state, tried in that order.
    ExcelIndex* skills;   // skill-name index
    ExcelIndex* monTypes; // montype name index
    ExcelIndex* states;   // states name index
    // The base item records (ITEM_AFFIXES_BASE_ITEM_SIZE bytes each) whose `gemoffset`
    // the gem load sets; needed whenever gems load.
    std::uint8_t* items;
    std::int32_t itemCount;
};

void DataTblsSetItemAffixesLinks(const ItemAffixesLinks* links);
const ItemAffixesLinks* DataTblsGetItemAffixesLinks();

// The callback of every property parameter column: writes a signed 32-bit parameter at
// offset. Empty: 0; a leading '-' or digit: its decimal value up to the first non-digit;
// otherwise the number of the name in the skill, montype or states index, else 0.
void DataTblsParsePropertyParam(const char* text, void* record, std::uint32_t offset, std::uint32_t length,
                                std::int32_t row, std::int32_t column);

const ColumnDef* DataTblsGetMagicAffixColumnDefs();
const ColumnDef* DataTblsGetRareAffixColumnDefs();
const ColumnDef* DataTblsGetUniqueItemsColumnDefs();
const ColumnDef* DataTblsGetGemsColumnDefs();
const ColumnDef* DataTblsGetRunesColumnDefs();

// Loads 1 on success; 0 when refused (logged, last error set, nothing installed).
int DataTblsLoadMagicAffixes(HZARCHIVE archive);
void DataTblsFreeMagicAffixes();
int DataTblsLoadRareAffixes(HZARCHIVE archive);
void DataTblsFreeRareAffixes();
// Refused at ITEM_AFFIXES_ROW_LIMIT rows or more.
int DataTblsLoadUniqueItems(HZARCHIVE archive);
void DataTblsFreeUniqueItems();
// After the base items: sets their `gemoffset` through the links. Refused when there are
// more gem rows than base items.
int DataTblsLoadGems(HZARCHIVE archive);
void DataTblsFreeGems();
// Refused when a server rune file is in the archives.
int DataTblsLoadRunes(HZARCHIVE archive);
void DataTblsFreeRunes();

const MagicAffixTable* DataTblsGetMagicAffixTable();
// Rows from 1; null outside [1, count], and null with a log line before the table is loaded.
const MagicAffixRecord* DataTblsGetMagicAffixRecord(std::int32_t number);
const RareAffixTable* DataTblsGetRareAffixTable();
const RareAffixRecord* DataTblsGetRareAffixRecord(std::int32_t number);

// The unique-item name index, created on first use; the load fills it in every mode.
ExcelIndex* DataTblsGetUniqueItemsIndex();
const UniqueItemsRecord* DataTblsGetUniqueItemsRows();
std::int32_t DataTblsGetUniqueItemsCount();
const UniqueItemsRecord* DataTblsGetUniqueItemsRecord(std::int32_t row);
// The row of a unique item's `index` (ignoring case); -1 when absent.
std::int32_t DataTblsFindUniqueItem(const char* name);

std::int32_t DataTblsGetGemsCount();
// Null outside [0, count).
const GemsRecord* DataTblsGetGemRecord(std::int32_t row);

const RunesTable* DataTblsGetRunesTable();
// Grows the table to at least number + 1 rows (new rows zeroed) and copies the record into
// row number. 0, and nothing changed, for a negative number or when memory runs out.
int DataTblsAddRuneRecord(std::int32_t number, const RunesRecord* record);
