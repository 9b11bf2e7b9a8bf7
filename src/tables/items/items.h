// The base item table: "weapons", "armor" and "misc" share one 424-byte record (the
// compiled files' layout) and are merged, in that order, into one item table whose
// position is the item index. The `items` code index maps codes to item indexes; the
// formula columns compile into the "itemscode" byte code. Also the record-based item
// services that need no game unit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "tables/data_tbls.h"
#include "tables/items/item_links.h"
#include "tables/items/item_types.h"
#include "util/excel_index.h"
#include "util/text_table.h"

inline constexpr std::uint32_t ITEMS_RECORD_SIZE = 424;
inline constexpr int ITEMS_FILE_NAME_SIZE = 32; // text of at most 31 characters
inline constexpr int ITEMS_STAT_COUNT = 3;
// The vendors with per-item store columns, in vendor-index order.
inline constexpr int ITEMS_VENDOR_COUNT = 17;
// Classic item list slots are 16-bit item indexes.
inline constexpr std::int32_t ITEMS_MAX_COUNT = 0xFFFF;
inline constexpr const char* ITEMS_CODE_FILE = "itemscode";
inline constexpr std::uint16_t ITEMS_VERSION_CLASSIC = 0;
inline constexpr std::uint16_t ITEMS_VERSION_EXPANSION = 100;

// Item types with fixed meanings in the record services.
inline constexpr std::int32_t ITEM_TYPE_THROWN = 38;
inline constexpr std::int32_t ITEM_TYPE_WEAPON = 45;
inline constexpr std::int32_t ITEM_TYPE_ARMOR = 50;

// Link fields hold rows of other tables (0xFFFF when the name was not found); calc fields
// hold offsets into the item formula code, -1 for none.
struct ItemsRecord
{
    char szFlippyFile[ITEMS_FILE_NAME_SIZE];    // 0
    char szInvFile[ITEMS_FILE_NAME_SIZE];       // 32
    char szUniqueInvFile[ITEMS_FILE_NAME_SIZE]; // 64
    char szSetInvFile[ITEMS_FILE_NAME_SIZE];    // 96
    std::uint32_t dwCode;                       // 128
    std::uint32_t dwNormCode;                   // 132
    std::uint32_t dwUberCode;                   // 136
    std::uint32_t dwUltraCode;                  // 140
    std::uint32_t dwAlternateGfx;               // 144
    std::int32_t nPSpell;                       // 148
    std::uint16_t wState;                       // 152
    std::uint16_t wCState1;                     // 154
    std::uint16_t wCState2;                     // 156
    std::uint16_t wStat[ITEMS_STAT_COUNT];      // 158
    std::int32_t nCalc[ITEMS_STAT_COUNT];       // 164
    std::int32_t nLen;                          // 176
    std::int8_t nSpellDesc;                     // 180
    std::uint8_t pad181;
    std::uint16_t wSpellDescStr;   // 182
    std::int32_t nSpellDescCalc;   // 184
    std::uint32_t dwBetterGem;     // 188
    std::uint32_t dwWClass;        // 192
    std::uint32_t dw2HandedWClass; // 196
    std::uint32_t dwTMogType;      // 200
    std::int32_t nMinAc;           // 204
    std::int32_t nMaxAc;           // 208
    std::int32_t nGambleCost;      // 212
    std::int32_t nSpeed;           // 216
    std::int32_t nBitField1;       // 220
    std::int32_t nCost;            // 224
    std::int32_t nMinStack;        // 228
    std::int32_t nMaxStack;        // 232
    std::int32_t nSpawnStack;      // 236
    std::int32_t nGemOffset;       // 240, the gem row naming this item once the gems are loaded
    std::uint16_t wNameStr;        // 244
    std::uint16_t wVersion;        // 246
    std::int16_t nAutoPrefix;      // 248
    std::int16_t nMissileType;     // 250
    std::int8_t nRarity;           // 252
    std::int8_t nLevel;            // 253
    std::uint8_t nMinDam;          // 254
    std::uint8_t nMaxDam;          // 255
    std::int8_t nMinMisDam;        // 256
    std::int8_t nMaxMisDam;        // 257
    std::uint8_t n2HandMinDam;     // 258
    std::uint8_t n2HandMaxDam;     // 259
    std::uint8_t nRangeAdder;      // 260
    std::uint8_t pad261;
    std::int16_t nStrBonus;    // 262
    std::int16_t nDexBonus;    // 264
    std::int16_t nReqStr;      // 266
    std::int16_t nReqDex;      // 268
    std::uint8_t nAbsorbs;     // 270
    std::int8_t nInvWidth;     // 271
    std::int8_t nInvHeight;    // 272
    std::uint8_t nBlock;       // 273
    std::uint8_t nDurability;  // 274
    std::int8_t nNoDurability; // 275
    std::uint8_t nMissile;     // 276
    std::int8_t nComponent;    // 277
    std::uint8_t nRArm;        // 278
    std::uint8_t nLArm;        // 279
    std::uint8_t nTorso;       // 280
    std::uint8_t nLegs;        // 281
    std::uint8_t nRSpad;       // 282
    std::uint8_t nLSpad;       // 283
    std::uint8_t n2Handed;     // 284
    std::int8_t nUseable;      // 285
    std::uint16_t wType;       // 286, an itemtypes row
    std::uint16_t wType2;      // 288
    std::uint8_t nSubType;     // 290
    std::uint8_t pad291;
    std::uint16_t wDropSound;    // 292
    std::uint16_t wUseSound;     // 294
    std::int8_t nDropSfxFrame;   // 296
    std::int8_t nUnique;         // 297
    std::int8_t nQuest;          // 298, 0 for items that may drop at random
    std::int8_t nQuestDiffCheck; // 299
    std::int8_t nTransparent;    // 300
    std::int8_t nTransTbl;       // 301
    std::uint8_t pad302;
    std::int8_t nLightRadius;                        // 303
    std::int8_t nBelt;                               // 304
    std::int8_t nAutoBelt;                           // 305
    std::int8_t nStackable;                          // 306
    std::int8_t nSpawnable;                          // 307
    std::uint8_t nSpellIcon;                         // 308
    std::int8_t nDurWarning;                         // 309
    std::int8_t nQntWarning;                         // 310
    std::uint8_t nHasInv;                            // 311
    std::uint8_t nGemSockets;                        // 312
    std::uint8_t nTransmogrify;                      // 313
    std::uint8_t nTMogMin;                           // 314
    std::uint8_t nTMogMax;                           // 315
    std::uint8_t nHitClass;                          // 316
    std::uint8_t n1or2Handed;                        // 317
    std::int8_t nGemApplyType;                       // 318
    std::int8_t nLevelReq;                           // 319
    std::int8_t nMagicLvl;                           // 320
    std::int8_t nTransform;                          // 321
    std::int8_t nInvTrans;                           // 322
    std::uint8_t nCompactSave;                       // 323
    std::int8_t nSkipName;                           // 324
    std::int8_t nNameable;                           // 325
    std::int8_t nVendorMin[ITEMS_VENDOR_COUNT];      // 326
    std::int8_t nVendorMax[ITEMS_VENDOR_COUNT];      // 343
    std::int8_t nVendorMagicMin[ITEMS_VENDOR_COUNT]; // 360
    std::int8_t nVendorMagicMax[ITEMS_VENDOR_COUNT]; // 377
    std::int8_t nVendorMagicLvl[ITEMS_VENDOR_COUNT]; // 394
    std::uint8_t pad411;
    std::uint32_t dwNightmareUpgrade; // 412
    std::uint32_t dwHellUpgrade;      // 416
    std::int8_t nPermStoreItem;       // 420
    std::int8_t nMultiBuy;            // 421
    std::uint8_t pad422[2];
};
static_assert(sizeof(ItemsRecord) == ITEMS_RECORD_SIZE);
static_assert(offsetof(ItemsRecord, dwCode) == 128);
static_assert(offsetof(ItemsRecord, wState) == 152);
static_assert(offsetof(ItemsRecord, nCalc) == 164);
static_assert(offsetof(ItemsRecord, wSpellDescStr) == 182);
static_assert(offsetof(ItemsRecord, nGemOffset) == 240);
static_assert(offsetof(ItemsRecord, wNameStr) == 244);
static_assert(offsetof(ItemsRecord, nRangeAdder) == 260);
static_assert(offsetof(ItemsRecord, nStrBonus) == 262);
static_assert(offsetof(ItemsRecord, wType) == 286);
static_assert(offsetof(ItemsRecord, wDropSound) == 292);
static_assert(offsetof(ItemsRecord, nLightRadius) == 303);
static_assert(offsetof(ItemsRecord, nHitClass) == 316);
static_assert(offsetof(ItemsRecord, nVendorMin) == 326);
static_assert(offsetof(ItemsRecord, nVendorMagicLvl) == 394);
static_assert(offsetof(ItemsRecord, dwNightmareUpgrade) == 412);
static_assert(offsetof(ItemsRecord, nMultiBuy) == 421);

// The merged item table. The three parts point into rows.
struct ItemsTable
{
    std::int32_t count;
    ItemsRecord* rows;
    ItemsRecord* weapons;
    std::int32_t weaponsCount;
    ItemsRecord* armor;
    std::int32_t armorCount;
    ItemsRecord* misc;
    std::int32_t miscCount;
    std::uint16_t* classicItems; // count slots: the version-0 items in order, then zeros
};

const ColumnDef* DataTblsGetItemsColumnDefs();
// The `items` code index (code to item index), created on first use; after a load it
// holds every item's code, also when the tables were read from their compiled files.
ExcelIndex* DataTblsGetItemsIndex();

// 1 on success; 0 when a table is refused (logged, last error set, nothing installed).
int DataTblsLoadItems(HZARCHIVE archive);
// Frees the rows, the index, the classic list and the formula code; counts become 0.
void DataTblsFreeItems();

// The descriptor; count 0 and null rows before a load.
const ItemsTable* DataTblsGetItemsTable();
// Null when the index is not below the count (and, logged, before a load).
const ItemsRecord* DataTblsGetItemRecord(std::uint32_t index);
// Null and *index 0 when the code is not in the index.
const ItemsRecord* DataTblsGetItemRecordByCode(std::uint32_t code, std::int32_t* index);
std::int32_t DataTblsGetItemIndexFromCode(std::uint32_t code);
// Slot n of the classic item list; -1 outside [0, count) (logged before a load).
std::int32_t DataTblsGetItemLookupValue(std::int32_t n);
// The merged rows, writable, for the gems loader that sets `gemoffset`; null before a load.
ItemsRecord* DataTblsGetItemsRecordsForGems(std::int32_t* count);

// The item formula code that the calc fields point into.
const DataTblsCode* DataTblsGetItemsCode();
// The byte code of a calc field and the bytes left after it; null for -1 or a bad offset.
const std::uint8_t* DataTblsGetItemCalcCode(std::int32_t offset, std::int32_t* length);

// Formula callbacks of the item calc columns.
enum ItemsCalcFunction : int
{
    ITEMS_CALC_MIN = 0,
    ITEMS_CALC_MAX = 1,
    ITEMS_CALC_RAND = 2,
    ITEMS_CALC_STAT = 3,
};
inline constexpr int ITEMS_CALC_ARG_COUNT = 2;
inline constexpr int ITEMS_CALC_NAME_MAX = 32;
enum ItemsCalcName : int
{
    ITEMS_CALC_NAME_OTHER = 0,
    ITEMS_CALC_NAME_BASE = 1,
    ITEMS_CALC_NAME_MOD = 2,
};
int DataTblsItemCalcFunction(const char* name);
int DataTblsItemCalcArgCount(int function);
int DataTblsItemCalcName(const char* name, int* isConstant, int enclosingOpcode, int enclosingOperand);
void DataTblsParseItemCalc(const char* text, void* record, std::uint32_t offset, std::uint32_t length,
                           std::int32_t row, std::int32_t column);

// Record services by item index.
// The base item's type exists and its `class` is a player class.
bool ItemsRecordTypeHasClass(std::int32_t itemIndex);
// An exceptional or elite item that may drop: is-a 50 or 45, code equal to its uber or
// ultra code, type not 38, quest 0.
bool ItemsRecordIsUberOrUltra(std::int32_t itemIndex);
// The base item's type or second type is-a the given type.
bool ItemsRecordCheckItemType(std::int32_t itemIndex, std::int32_t itemType);
