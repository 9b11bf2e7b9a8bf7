// The item type table: one 228-byte record per type (the compiled file's layout), the
// `itemtypes` code index that the loader fills itself, and the type equivalence matrix
// built from each type's parents. Types inherit through `equiv1` and then `equiv2`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "util/excel_index.h"
#include "util/text_table.h"

inline constexpr std::uint32_t ITEM_TYPES_RECORD_SIZE = 228;
inline constexpr int ITEM_TYPES_INV_GFX_COUNT = 6;
inline constexpr int ITEM_TYPES_INV_GFX_SIZE = 32; // text of at most 31 characters
// The parent walk gives up (answers "no") once its stack holds more than this many types.
inline constexpr int ITEM_TYPES_WALK_STACK_LIMIT = 125;
// A walk of more steps than this is a cycle in the parents; it answers "no".
inline constexpr std::int32_t ITEM_TYPES_WALK_STEP_LIMIT = 65536;
// A `class` of this or more names no player class.
inline constexpr std::uint8_t ITEM_TYPES_PLAYER_CLASS_COUNT = 7;
inline constexpr std::uint32_t ITEM_TYPES_MATRIX_WORD_BITS = 32;

// Code-word fields hold rows of this table, 0xFFFF when the code was not found; byte
// links hold rows of the link tables, 0xFF when not found.
struct ItemTypesRecord
{
    std::uint32_t dwCode;                                             // 0
    std::uint16_t wEquiv1;                                            // 4
    std::uint16_t wEquiv2;                                            // 6
    std::int8_t nRepair;                                              // 8
    std::int8_t nBody;                                                // 9
    std::uint8_t nBodyLoc1;                                           // 10
    std::uint8_t nBodyLoc2;                                           // 11
    std::uint16_t wShoots;                                            // 12
    std::uint16_t wQuiver;                                            // 14
    std::int8_t nThrowable;                                           // 16
    std::int8_t nReload;                                              // 17
    std::int8_t nReEquip;                                             // 18
    std::int8_t nAutoStack;                                           // 19
    std::int8_t nMagic;                                               // 20
    std::int8_t nRare;                                                // 21
    std::int8_t nNormal;                                              // 22
    std::int8_t nCharm;                                               // 23
    std::int8_t nGem;                                                 // 24
    std::int8_t nBeltable;                                            // 25
    std::int8_t nMaxSock1;                                            // 26
    std::int8_t nMaxSock25;                                           // 27
    std::int8_t nMaxSock40;                                           // 28
    std::int8_t nTreasureClass;                                       // 29
    std::int8_t nRarity;                                              // 30
    std::uint8_t nStaffMods;                                          // 31
    std::int8_t nCostFormula;                                         // 32
    std::uint8_t nClass;                                              // 33
    std::uint8_t nStorePage;                                          // 34
    std::int8_t nVarInvGfx;                                           // 35
    char szInvGfx[ITEM_TYPES_INV_GFX_COUNT][ITEM_TYPES_INV_GFX_SIZE]; // 36
};
static_assert(sizeof(ItemTypesRecord) == ITEM_TYPES_RECORD_SIZE);
static_assert(offsetof(ItemTypesRecord, wEquiv1) == 4);
static_assert(offsetof(ItemTypesRecord, wShoots) == 12);
static_assert(offsetof(ItemTypesRecord, nTreasureClass) == 29);
static_assert(offsetof(ItemTypesRecord, nStaffMods) == 31);
static_assert(offsetof(ItemTypesRecord, nClass) == 33);
static_assert(offsetof(ItemTypesRecord, nVarInvGfx) == 35);
static_assert(offsetof(ItemTypesRecord, szInvGfx) == 36);

const ColumnDef* DataTblsGetItemTypesColumnDefs();
// The `itemtypes` code index (code to type), created on first use. After a load it holds
// every type's code, also when the table was read from its compiled file.
ExcelIndex* DataTblsGetItemTypesIndex();

// 1 on success; 0 when the table is refused (logged, last error set, nothing installed).
// Compile-mode links (bodylocs, playerclass, storepage) come from DataTblsSetItemsLinks (tables/items/item_links.h).
int DataTblsLoadItemTypes(HZARCHIVE archive);
// Frees the rows, the index and the matrix; the count becomes 0.
void DataTblsFreeItemTypes();

std::int32_t DataTblsGetItemTypesCount();
// Null for a type outside the table.
const ItemTypesRecord* DataTblsGetItemTypesRecord(std::int32_t type);
// The type of a code; -1 when absent.
std::int32_t DataTblsGetItemTypeFromCode(std::uint32_t code);

// Whether type i is-a type j by walking the parents of the loaded rows (the matrix is
// built from this): true for any j of 0 or less; false for i of 0 or less or outside.
bool DataTblsItemTypeIsA(std::int32_t i, std::int32_t j);
// The matrix: count rows of *wordsPerRow words, bit j of row i set when i is-a j.
// Null (and 0 words) before a load.
const std::uint32_t* DataTblsGetItemTypesMatrix(std::int32_t* wordsPerRow);
// Bit (type, equiv) of the matrix; false when either is outside the table.
bool DataTblsItemTypeMatrixIsA(std::int32_t type, std::int32_t equiv);
