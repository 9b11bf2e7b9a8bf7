// The missile table: one fixed 420-byte record per missile (the compiled file's layout),
// the column definitions that compile it from text, its formula columns and lookups.
// Link indexes of other tables are handed in by the loader before a text compile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables/data_tbls.h"

#include "util/excel_index.h"
#include "util/text_table.h"

inline constexpr std::uint32_t MISSILES_RECORD_SIZE = 420;
inline constexpr int MISSILES_CEL_FILE_SIZE = 64; // text of at most 63 characters
inline constexpr int MISSILES_PARAM_COUNT = 5;
inline constexpr int MISSILES_HIT_PARAM_COUNT = 3;
inline constexpr int MISSILES_SUB_MISSILE_COUNT = 3;
inline constexpr int MISSILES_HIT_SUB_MISSILE_COUNT = 4;
inline constexpr int MISSILES_LEVEL_DAMAGE_COUNT = 5;
inline constexpr int MISSILES_LEVEL_LENGTH_COUNT = 3;
// Collision types above the last known one read as it.
inline constexpr std::uint8_t MISSILES_COLLIDE_TYPE_LAST = 8;
// Velocity gained per level is in eighths.
inline constexpr std::int32_t MISSILES_VELOCITY_LEVEL_DIVISOR = 8;
// Growth step of the formula code buffer.
inline constexpr std::int32_t MISSILES_CODE_GROWTH = static_cast<std::int32_t>(DATA_TBLS_CODE_GROWTH);

enum MissilesFlag : std::uint16_t
{
    MISSILES_FLAG_LAST_COLLIDE = 1u << 0,
    MISSILES_FLAG_EXPLOSION = 1u << 1,
    MISSILES_FLAG_PIERCE = 1u << 2,
    MISSILES_FLAG_CAN_SLOW = 1u << 3,
    MISSILES_FLAG_CAN_DESTROY = 1u << 4,
    MISSILES_FLAG_CLIENT_SEND = 1u << 5,
    MISSILES_FLAG_GET_HIT = 1u << 6,
    MISSILES_FLAG_SOFT_HIT = 1u << 7,
    MISSILES_FLAG_APPLY_MASTERY = 1u << 8,
    MISSILES_FLAG_RETURN_FIRE = 1u << 9,
    MISSILES_FLAG_TOWN = 1u << 10,
    MISSILES_FLAG_SRC_TOWN = 1u << 11,
    MISSILES_FLAG_NO_MULTI_SHOT = 1u << 12,
    MISSILES_FLAG_NO_UNIQUE_MOD = 1u << 13,
    MISSILES_FLAG_HALF_2H_SRC = 1u << 14,
    MISSILES_FLAG_MISSILE_SKILL = 1u << 15,
};

// Link fields hold row numbers of other tables (0xFFFF when the name was not found);
// calc fields hold offsets into the missile code buffer, -1 for none.
struct MissilesRecord
{
    std::uint16_t wMissile; // 0
    std::uint8_t pad02[2];
    std::uint16_t wFlags; // 4, MissilesFlag bits
    std::uint8_t pad06[2];
    std::uint16_t wCltDoFunc;                                        // 8
    std::uint16_t wCltHitFunc;                                       // 10
    std::uint16_t wSrvDoFunc;                                        // 12
    std::uint16_t wSrvHitFunc;                                       // 14
    std::uint16_t wSrvDmgFunc;                                       // 16
    std::uint16_t wTravelSound;                                      // 18
    std::uint16_t wHitSound;                                         // 20
    std::uint16_t wExplosionMissile;                                 // 22
    std::uint16_t wSubMissile[MISSILES_SUB_MISSILE_COUNT];           // 24
    std::uint16_t wCltSubMissile[MISSILES_SUB_MISSILE_COUNT];        // 30
    std::uint16_t wHitSubMissile[MISSILES_HIT_SUB_MISSILE_COUNT];    // 36
    std::uint16_t wCltHitSubMissile[MISSILES_HIT_SUB_MISSILE_COUNT]; // 44
    std::uint16_t wProgSound;                                        // 52
    std::uint16_t wProgOverlay;                                      // 54
    std::int32_t nParam[MISSILES_PARAM_COUNT];                       // 56
    std::int32_t nSrvHitParam[MISSILES_HIT_PARAM_COUNT];             // 76
    std::int32_t nCltParam[MISSILES_PARAM_COUNT];                    // 88
    std::int32_t nCltHitParam[MISSILES_HIT_PARAM_COUNT];             // 108
    std::int32_t nDmgParam[2];                                       // 120
    std::int32_t nSrvCalc;                                           // 128
    std::int32_t nCltCalc;                                           // 132
    std::int32_t nSrvHitCalc;                                        // 136
    std::int32_t nCltHitCalc;                                        // 140
    std::int32_t nDmgCalc;                                           // 144
    std::uint8_t nHitClass;                                          // 148
    std::uint8_t pad149;
    std::int16_t nRange;    // 150
    std::int16_t nLevRange; // 152
    std::uint8_t nVel;      // 154
    std::uint8_t nVelLev;   // 155
    std::uint8_t nMaxVel;   // 156
    std::uint8_t pad157;
    std::int16_t nAccel;       // 158
    std::int16_t nAnimRate;    // 160
    std::int16_t nXOffset;     // 162
    std::int16_t nYOffset;     // 164
    std::int16_t nZOffset;     // 166
    std::uint32_t dwHitFlags;  // 168
    std::int16_t nResultFlags; // 172
    std::uint8_t nKnockBack;   // 174
    std::uint8_t pad175;
    std::int32_t nMinDamage;                              // 176
    std::int32_t nMaxDamage;                              // 180
    std::int32_t nMinLevDam[MISSILES_LEVEL_DAMAGE_COUNT]; // 184
    std::int32_t nMaxLevDam[MISSILES_LEVEL_DAMAGE_COUNT]; // 204
    std::int32_t nDmgSymPerCalc;                          // 224
    std::uint8_t nElemType;                               // 228, elemtypes row
    std::uint8_t pad229[3];
    std::int32_t nElemMin;                                 // 232
    std::int32_t nElemMax;                                 // 236
    std::int32_t nMinElemLev[MISSILES_LEVEL_DAMAGE_COUNT]; // 240
    std::int32_t nMaxElemLev[MISSILES_LEVEL_DAMAGE_COUNT]; // 260
    std::int32_t nElemDmgSymPerCalc;                       // 280
    std::int32_t nElemLen;                                 // 284
    std::int32_t nElemLevLen[MISSILES_LEVEL_LENGTH_COUNT]; // 288
    std::uint8_t nCltSrcTown;                              // 300
    std::uint8_t nSrcDamage;                               // 301
    std::uint8_t nSrcMissDmg;                              // 302
    std::uint8_t nHoly;                                    // 303
    std::uint8_t nLight;                                   // 304
    std::uint8_t nFlicker;                                 // 305
    std::uint8_t nRed;                                     // 306
    std::uint8_t nGreen;                                   // 307
    std::uint8_t nBlue;                                    // 308
    std::uint8_t nInitSteps;                               // 309
    std::uint8_t nActivate;                                // 310
    std::uint8_t nLoopAnim;                                // 311
    char szCelFile[MISSILES_CEL_FILE_SIZE];                // 312
    std::uint8_t nAnimLen;                                 // 376
    std::uint8_t pad377[3];
    std::int32_t nRandStart;     // 380
    std::uint8_t nSubLoop;       // 384
    std::uint8_t nSubStart;      // 385
    std::uint8_t nSubStop;       // 386
    std::uint8_t nCollideType;   // 387
    std::uint8_t nCollision;     // 388
    std::uint8_t nClientCol;     // 389
    std::uint8_t nCollideKill;   // 390
    std::uint8_t nCollideFriend; // 391
    std::uint8_t nNextHit;       // 392
    std::uint8_t nNextDelay;     // 393
    std::uint8_t nSize;          // 394
    std::uint8_t nToHit;         // 395
    std::uint8_t nAlwaysExplode; // 396
    std::uint8_t nTrans;         // 397
    std::uint8_t nQty;           // 398
    std::uint8_t pad399;
    std::int32_t nSpecialSetup; // 400
    std::uint16_t wSkill;       // 404, skill-name row
    std::uint8_t nHitShift;     // 406
    std::uint8_t pad407[5];
    std::int32_t nDamageRate;    // 412
    std::uint8_t nNumDirections; // 416
    std::uint8_t nAnimSpeed;     // 417
    std::uint8_t nLocalBlood;    // 418
    std::uint8_t pad419;
};
static_assert(sizeof(MissilesRecord) == MISSILES_RECORD_SIZE);
static_assert(offsetof(MissilesRecord, wFlags) == 4);
static_assert(offsetof(MissilesRecord, wProgOverlay) == 54);
static_assert(offsetof(MissilesRecord, nSrvCalc) == 128);
static_assert(offsetof(MissilesRecord, nHitClass) == 148);
static_assert(offsetof(MissilesRecord, dwHitFlags) == 168);
static_assert(offsetof(MissilesRecord, nDmgSymPerCalc) == 224);
static_assert(offsetof(MissilesRecord, nElemType) == 228);
static_assert(offsetof(MissilesRecord, nElemLevLen) == 288);
static_assert(offsetof(MissilesRecord, szCelFile) == 312);
static_assert(offsetof(MissilesRecord, nRandStart) == 380);
static_assert(offsetof(MissilesRecord, nCollideType) == 387);
static_assert(offsetof(MissilesRecord, nSpecialSetup) == 400);
static_assert(offsetof(MissilesRecord, nDamageRate) == 412);
static_assert(offsetof(MissilesRecord, nLocalBlood) == 418);

// The formula byte code of the table, written and read back as a code file: one of the
// loader's code buffers, so the loader can hand in its own.
using MissilesCode = DataTblsCode;

// Indexes of other tables that the columns look names and codes up in. Any may be null:
// a lookup in a missing index reads as not found.
struct MissilesLinks
{
    ExcelIndex* sounds;
    ExcelIndex* overlays;
    ExcelIndex* elemTypes;
    ExcelIndex* skillNames; // the skill-name link index (compile mode only)
    ExcelIndex* skillCalc;
    ExcelIndex* missCalc;
    MissilesCode* code; // where formula cells compile to; null for the table's own buffer
};

void DataTblsSetMissilesLinks(const MissilesLinks* links);
const ColumnDef* DataTblsGetMissilesColumnDefs();
// The missiles name index, created on first use; rows register their `Missile` name in it.
ExcelIndex* DataTblsGetMissilesIndex();

// Compiles a text table (taking the MemAlloc'd buffer in every case) and installs its rows,
// replacing any held. False when the reader refuses the text (its last error and
// TableTextGetError tell why); the table is then empty.
bool DataTblsCompileMissilesText(char* buffer, std::uint32_t size);
// Installs rows read from a compiled file: a whole number of records, copied. False, and
// nothing installed, when the size is not a multiple of the record size or the data is null.
bool DataTblsSetMissilesRows(const void* data, std::uint32_t size);
// The compiled rows (for writing the compiled file) and their count.
const MissilesRecord* DataTblsGetMissilesRows();
std::int32_t DataTblsGetMissilesCount();
// The buffer formula cells compile to (the one handed in with the links, else the table's own).
MissilesCode* DataTblsGetMissilesCode();
// Frees the code buffer (size and capacity 0), the rows and the missiles index.
void DataTblsFreeMissiles();
// Collision types past the last known one read as it; every install of rows applies this.
void DataTblsClampMissileCollideTypes(MissilesRecord* rows, std::int32_t count);

// Null for a row outside the table.
const MissilesRecord* DataTblsGetMissilesRecord(std::int32_t row);
// The row of a missile name (ignoring case); -1 when absent or the index was never filled.
std::int32_t DataTblsFindMissile(const char* name);
// Vel + VelLev * level / 8, rounding toward zero; 0 for a row outside the table.
std::int32_t DataTblsGetMissileVelocity(std::int32_t row, std::int32_t level);
// The byte code at a calc field's offset and the bytes from there to the buffer's end;
// null for -1 or any offset outside the buffer.
const std::uint8_t* DataTblsGetMissileCalcCode(std::int32_t offset, std::int32_t* length);

// Formula columns.
void DataTblsMissileCalcCompile(const char* text, void* record, std::uint32_t offset, std::uint32_t length,
                                std::int32_t row, std::int32_t column);
int DataTblsMissileCalcFunction(const char* name);
int DataTblsMissileCalcResolve(const char* name, int* isConstant, int enclosingOpcode, int enclosingOperand);

enum MissilesCalcFunction : int
{
    MISSILES_CALC_MIN = 0,
    MISSILES_CALC_MAX = 1,
    MISSILES_CALC_RAND = 2,
    MISSILES_CALC_SKILL = 3,
    MISSILES_CALC_MISS = 4,
};
