// Sets and their member set items. The compiled files hold the records as laid out
// below; the loader links each set to up to six members in set-item row order, keeping
// the members as set-item row numbers (not pointers) in the set record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables/items/item_affixes.h"

inline constexpr std::uint32_t SETS_RECORD_SIZE = 296;
inline constexpr std::uint32_t SET_ITEMS_RECORD_SIZE = 440;
inline constexpr int SETS_MEMBER_MAX = 6;
inline constexpr int SETS_PARTIAL_PROP_COUNT = 8; // 2a, 2b, 3a, 3b, 4a, 4b, 5a, 5b
inline constexpr int SETS_FULL_PROP_COUNT = 8;
inline constexpr int SET_ITEMS_PROP_COUNT = 9;
inline constexpr int SET_ITEMS_ADD_PROP_COUNT = 10; // 1a, 1b ... 5a, 5b
// A set item's `set` that names no set.
inline constexpr std::uint16_t SET_ITEMS_NO_SET = 0xFFFF;

struct SetsRecord
{
    std::uint16_t wIndex;   // 0, the set's number in the sets name index
    std::uint16_t wName;    // 2, string index
    std::uint16_t wVersion; // 4
    std::uint8_t pad6[6];
    std::int32_t nMembers;                                  // 12, derived: members linked
    ItemPropertySlot partialProps[SETS_PARTIAL_PROP_COUNT]; // 16
    ItemPropertySlot fullProps[SETS_FULL_PROP_COUNT];       // 144
    std::uint32_t dwMembers[SETS_MEMBER_MAX];               // 272, derived: set-item rows
};
static_assert(sizeof(SetsRecord) == SETS_RECORD_SIZE);
static_assert(offsetof(SetsRecord, wVersion) == 4);
static_assert(offsetof(SetsRecord, nMembers) == 12);
static_assert(offsetof(SetsRecord, partialProps) == 16);
static_assert(offsetof(SetsRecord, fullProps) == 144);
static_assert(offsetof(SetsRecord, dwMembers) == 272);

struct SetItemsRecord
{
    std::uint16_t wRow;                 // 0, derived
    char szIndex[ITEM_AFFIX_NAME_SIZE]; // 2
    std::uint16_t wSetVersion;          // 34, derived: its set's version
    std::uint16_t wStringIndex;         // 36, derived
    std::uint8_t pad38[2];
    std::uint32_t dwItem;                                // 40, base item code
    std::uint16_t wSet;                                  // 44, sets row (SET_ITEMS_NO_SET when not found)
    std::uint16_t wMember;                               // 46, derived: member number in its set
    std::uint16_t wLvl;                                  // 48
    std::uint16_t wLvlReq;                               // 50
    std::int32_t nRarity;                                // 52
    std::int32_t nCostMult;                              // 56
    std::int32_t nCostAdd;                               // 60
    std::uint8_t nChrTransform;                          // 64, colors row
    std::uint8_t nInvTransform;                          // 65, colors row
    char szFlippyFile[ITEM_AFFIX_NAME_SIZE];             // 66
    char szInvFile[ITEM_AFFIX_NAME_SIZE];                // 98
    std::uint16_t wDropSound;                            // 130
    std::uint16_t wUseSound;                             // 132
    std::uint8_t nDropSfxFrame;                          // 134
    std::uint8_t nAddFunc;                               // 135
    ItemPropertySlot props[SET_ITEMS_PROP_COUNT];        // 136
    ItemPropertySlot addProps[SET_ITEMS_ADD_PROP_COUNT]; // 280
};
static_assert(sizeof(SetItemsRecord) == SET_ITEMS_RECORD_SIZE);
static_assert(offsetof(SetItemsRecord, wSetVersion) == 34);
static_assert(offsetof(SetItemsRecord, wStringIndex) == 36);
static_assert(offsetof(SetItemsRecord, dwItem) == 40);
static_assert(offsetof(SetItemsRecord, wSet) == 44);
static_assert(offsetof(SetItemsRecord, nRarity) == 52);
static_assert(offsetof(SetItemsRecord, nChrTransform) == 64);
static_assert(offsetof(SetItemsRecord, szFlippyFile) == 66);
static_assert(offsetof(SetItemsRecord, wDropSound) == 130);
static_assert(offsetof(SetItemsRecord, nAddFunc) == 135);
static_assert(offsetof(SetItemsRecord, props) == 136);
static_assert(offsetof(SetItemsRecord, addProps) == 280);

const ColumnDef* DataTblsGetSetsColumnDefs();
const ColumnDef* DataTblsGetSetItemsColumnDefs();
// The name indexes, created on first use. The sets index is filled by a text compile of
// "sets" (set items look their `set` up in it); the set-item index by every load.
ExcelIndex* DataTblsGetSetsIndex();
ExcelIndex* DataTblsGetSetItemsIndex();

// Sets, then set items, then the member links. 1 on success; 0 when refused (logged, last
// error set, nothing installed): either table at ITEM_AFFIXES_ROW_LIMIT rows or more.
int DataTblsLoadSets(HZARCHIVE archive);
void DataTblsFreeSets();

// Links set items to their sets over rows as read: a set item whose set exists and has
// fewer than SETS_MEMBER_MAX members becomes the next member; the rest stay unlinked.
void DataTblsLinkSetItems(SetsRecord* sets, std::int32_t setCount, SetItemsRecord* items, std::int32_t itemCount);

const SetsRecord* DataTblsGetSetsRows();
std::int32_t DataTblsGetSetsCount();
const SetsRecord* DataTblsGetSetsRecord(std::int32_t row);
const SetItemsRecord* DataTblsGetSetItemsRows();
std::int32_t DataTblsGetSetItemsCount();
const SetItemsRecord* DataTblsGetSetItemsRecord(std::int32_t row);
// Member number of a set; null outside [0, nMembers) or for a set outside the table.
const SetItemsRecord* DataTblsGetSetMember(std::int32_t set, std::int32_t member);
// Rows of a name (ignoring case); -1 when absent.
std::int32_t DataTblsFindSet(const char* name);
std::int32_t DataTblsFindSetItem(const char* name);
