// The small item tables beside the base items: the gamble list sorted by item level with
// its level bounds, the item-ratio rows that weigh item qualities, the spell books, and
// the superior and low-quality name rows. Each record is its compiled file's layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "tables/table_slot.h"
#include "util/text_table.h"

inline constexpr std::uint32_t GAMBLE_RECORD_SIZE = 12;
inline constexpr std::uint32_t ITEM_RATIO_RECORD_SIZE = 68;
inline constexpr std::uint32_t BOOKS_RECORD_SIZE = 32;
inline constexpr std::uint32_t LOW_QUALITY_ITEMS_RECORD_SIZE = 34;
inline constexpr std::uint32_t QUALITY_ITEMS_RECORD_SIZE = 112;
inline constexpr int GAMBLE_LEVEL_BOUNDS = 100;
// Bound 0 of the gamble list is fixed.
inline constexpr std::int32_t GAMBLE_BOUND_ZERO = 2;
inline constexpr int ITEM_QUALITY_TEXT_SIZE = 32; // text of at most 31 characters

struct GambleRecord
{
    std::uint32_t dwCode;     // 0
    std::uint32_t nLevel;     // 4, derived: the base item's level
    std::uint32_t nItemIndex; // 8, derived
};
static_assert(sizeof(GambleRecord) == GAMBLE_RECORD_SIZE);
static_assert(offsetof(GambleRecord, nItemIndex) == 8);

// Entries 0 to bounds[L] - 1 of items are the gamble items of level L or less.
struct GambleTable
{
    std::int32_t count;
    std::uint32_t* items; // item indexes sorted by level; null when empty
    std::int32_t bounds[GAMBLE_LEVEL_BOUNDS];
};

struct ItemRatioRecord
{
    std::int32_t nUnique;           // 0
    std::int32_t nUniqueDivisor;    // 4
    std::int32_t nUniqueMin;        // 8
    std::int32_t nRare;             // 12
    std::int32_t nRareDivisor;      // 16
    std::int32_t nRareMin;          // 20
    std::int32_t nSet;              // 24
    std::int32_t nSetDivisor;       // 28
    std::int32_t nSetMin;           // 32
    std::int32_t nMagic;            // 36
    std::int32_t nMagicDivisor;     // 40
    std::int32_t nMagicMin;         // 44
    std::int32_t nHiQuality;        // 48
    std::int32_t nHiQualityDivisor; // 52
    std::int32_t nNormal;           // 56
    std::int32_t nNormalDivisor;    // 60
    std::uint16_t wVersion;         // 64
    std::int8_t nUber;              // 66
    std::int8_t nClassSpecific;     // 67
};
static_assert(sizeof(ItemRatioRecord) == ITEM_RATIO_RECORD_SIZE);
static_assert(offsetof(ItemRatioRecord, wVersion) == 64);
static_assert(offsetof(ItemRatioRecord, nClassSpecific) == 67);

struct BooksRecord
{
    std::uint16_t wName;    // 0
    std::int8_t nSpellIcon; // 2
    std::uint8_t pad3;
    std::int32_t nPSpell;            // 4
    std::int32_t nScrollSkill;       // 8, skill row (-1 not found)
    std::int32_t nBookSkill;         // 12
    std::int32_t nBaseCost;          // 16
    std::int32_t nCostPerCharge;     // 20
    std::uint32_t dwScrollSpellCode; // 24
    std::uint32_t dwBookSpellCode;   // 28
};
static_assert(sizeof(BooksRecord) == BOOKS_RECORD_SIZE);
static_assert(offsetof(BooksRecord, nScrollSkill) == 8);
static_assert(offsetof(BooksRecord, dwBookSpellCode) == 28);

struct LowQualityItemsRecord
{
    char szName[ITEM_QUALITY_TEXT_SIZE]; // 0, string key of the name prefix
    std::uint16_t wNameStr;              // 32, derived: string index of szName
};
static_assert(sizeof(LowQualityItemsRecord) == LOW_QUALITY_ITEMS_RECORD_SIZE);
static_assert(offsetof(LowQualityItemsRecord, wNameStr) == 32);

inline constexpr int QUALITY_ITEMS_MOD_COUNT = 2;
struct QualityItemsMod
{
    std::int32_t nCode; // properties row (-1 not found)
    std::int32_t nParam;
    std::int32_t nMin;
    std::int32_t nMax;
};
struct QualityItemsRecord
{
    std::int8_t nArmor;   // 0
    std::int8_t nWeapon;  // 1
    std::int8_t nShield;  // 2
    std::int8_t nScepter; // 3
    std::int8_t nWand;    // 4
    std::int8_t nStaff;   // 5
    std::int8_t nBow;     // 6
    std::int8_t nBoots;   // 7
    std::int8_t nGloves;  // 8
    std::int8_t nBelt;    // 9
    std::int8_t nNumMods; // 10
    std::uint8_t pad11;
    QualityItemsMod mods[QUALITY_ITEMS_MOD_COUNT];                  // 12
    char szEffect[QUALITY_ITEMS_MOD_COUNT][ITEM_QUALITY_TEXT_SIZE]; // 44
    std::uint16_t wEffectStr[QUALITY_ITEMS_MOD_COUNT];              // 108, derived: string indexes
};
static_assert(sizeof(QualityItemsRecord) == QUALITY_ITEMS_RECORD_SIZE);
static_assert(offsetof(QualityItemsRecord, mods) == 12);
static_assert(offsetof(QualityItemsRecord, szEffect) == 44);
static_assert(offsetof(QualityItemsRecord, wEffectStr) == 108);

template <typename Record>
using ItemListTable = TableSlot<Record>;
using BooksTable = ItemListTable<BooksRecord>;
using LowQualityItemsTable = ItemListTable<LowQualityItemsRecord>;
using QualityItemsTable = ItemListTable<QualityItemsRecord>;
using ItemRatioTable = ItemListTable<ItemRatioRecord>;

const ColumnDef* DataTblsGetGambleColumnDefs();
const ColumnDef* DataTblsGetItemRatioColumnDefs();
const ColumnDef* DataTblsGetBooksColumnDefs();
const ColumnDef* DataTblsGetLowQualityItemsColumnDefs();
const ColumnDef* DataTblsGetQualityItemsColumnDefs();

// Each: 1 on success; 0 when refused (logged, last error set, nothing installed). The
// gamble list needs the base items loaded first; books and qualityitems take their
// compile-mode links from DataTblsSetItemsLinks.
int DataTblsLoadGamble(HZARCHIVE archive);
int DataTblsLoadItemRatio(HZARCHIVE archive);
int DataTblsLoadBooks(HZARCHIVE archive);
int DataTblsLoadLowQualityItems(HZARCHIVE archive);
int DataTblsLoadQualityItems(HZARCHIVE archive);
void DataTblsFreeGamble();
void DataTblsFreeItemRatio();
void DataTblsFreeBooks();
void DataTblsFreeLowQualityItems();
void DataTblsFreeQualityItems();

const GambleTable* DataTblsGetGambleTable();
const ItemRatioTable* DataTblsGetItemRatioTable();
// The ratio row for a base item (the second value is ignored); null when no row matches,
// and (logged, last error set) for a version other than 0 or 100.
const ItemRatioRecord* DataTblsGetItemRatioRecord(std::int32_t itemIndex, std::int32_t unused,
                                                  std::int32_t version);
const BooksTable* DataTblsGetBooksTable();
const BooksRecord* DataTblsGetBookRecord(std::int32_t index);
const LowQualityItemsTable* DataTblsGetLowQualityItemsTable();
const LowQualityItemsRecord* DataTblsGetLowQualityItemRecord(std::int32_t index);
const QualityItemsTable* DataTblsGetQualityItemsTable();
const QualityItemsRecord* DataTblsGetQualityItemRecord(std::int32_t index);
