// The objects levels hold (chests, doors, shrines, wells ...), the object groups level
// population picks from, and the shrines with their effects. Records are the compiled layouts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "lang/unicode_text.h"

// Byte sizes passed to the loader as the record size; the asserts below tie them to the structs.
// Change a size and its struct together.
inline constexpr std::uint32_t OBJECTS_RECORD_SIZE = 448;
inline constexpr std::uint32_t OBJGROUP_RECORD_SIZE = 52;
inline constexpr std::uint32_t SHRINES_RECORD_SIZE = 184;
// Length of the per-mode arrays and of their numbered column series, which run from 0 to 7.
inline constexpr int OBJECT_MODES = 8;
// Counts UChar units including the terminator, so a shown name has at most 63.
inline constexpr int OBJECT_SHOWN_NAME_CHARS = 64;
inline constexpr int OBJGROUP_MEMBERS = 8;
// Frame counts are 24.8 fixed point once loaded.
inline constexpr std::int32_t OBJECT_FRAME_SCALE = 256;

// The loader fills this struct by byte offset, so field order, widths and padding are part of the
// data format. Inserting or widening a field shifts whatever follows it.
struct ObjectsRecord
{
    char szName[64];
    UChar wszName[OBJECT_SHOWN_NAME_CHARS]; // shown name, from the string tables at load
    // Two characters and a terminator.
    char szToken[3];
    std::uint8_t nSpawnMax;
    std::uint8_t nSelectable[OBJECT_MODES];
    std::uint8_t nTrapProb;
    std::uint8_t pad205[3];
    std::int32_t dwSizeX;
    std::int32_t dwSizeY;
    // Whole frames in the table, multiplied by OBJECT_FRAME_SCALE during loading: 3 frames read
    // back as 768. Divide by the scale to get frames again.
    std::int32_t dwFrameCnt[OBJECT_MODES];
    std::uint16_t wFrameDelta[OBJECT_MODES];
    std::uint8_t nCycleAnim[OBJECT_MODES];
    std::uint8_t nLit[OBJECT_MODES];
    std::uint8_t nBlocksLight[OBJECT_MODES];
    std::uint8_t nHasCollision[OBJECT_MODES];
    // A single byte despite the digit in its name, so nStart follows directly at 297.
    std::uint8_t nIsAttackable0;
    std::uint8_t nStart[OBJECT_MODES];
    std::uint8_t nOrderFlag[OBJECT_MODES];
    std::uint8_t nEnvEffect;
    std::uint8_t nIsDoor;
    std::uint8_t nBlocksVis;
    std::uint8_t nOrientation;
    std::uint8_t nPreOperate;
    std::uint8_t nTrans;
    std::uint8_t nMode[OBJECT_MODES];
    std::uint8_t pad327;
    std::int32_t dwXoffset;
    std::int32_t dwYoffset;
    std::uint8_t nDraw;
    std::uint8_t nHD;
    std::uint8_t nTR;
    std::uint8_t nLG;
    std::uint8_t nRA;
    std::uint8_t nLA;
    std::uint8_t nRH;
    std::uint8_t nLH;
    std::uint8_t nSH;
    std::uint8_t nS[8]; // S1 to S8
    std::uint8_t nTotalPieces;
    std::uint8_t nXSpace;
    std::uint8_t nYSpace;
    std::uint8_t nRed;
    std::uint8_t nGreen;
    std::uint8_t nBlue;
    std::uint8_t nSubClass;
    std::int32_t dwNameOffset;
    // Has to be spelled out: the next field is a single byte, so alignment would not add this gap
    // and nMonsterOK would slide from 365 to 364.
    std::uint8_t pad364;
    std::uint8_t nMonsterOK;
    std::uint8_t nOperateRange;
    std::uint8_t nShrineFunction;
    std::uint8_t nAct;
    std::uint8_t nLockable;
    std::uint8_t nGore;
    std::uint8_t nRestore;
    std::uint8_t nRestoreVirgins;
    std::uint8_t nSync;
    std::uint8_t pad374[2];
    std::int32_t dwParm[8];
    std::uint8_t nTgtFX;
    std::uint8_t nTgtFY;
    std::uint8_t nTgtBX;
    std::uint8_t nTgtBY;
    std::uint8_t nDamage;
    std::uint8_t nCollisionSubst;
    std::uint8_t pad414[2];
    std::int32_t dwLeft;
    std::int32_t dwTop;
    std::int32_t dwWidth;
    std::int32_t dwHeight;
    std::uint8_t nBeta;
    std::uint8_t nInitFn;
    std::uint8_t nPopulateFn;
    std::uint8_t nOperateFn;
    std::uint8_t nClientFn;
    std::uint8_t nOverlay;
    std::uint8_t nBlockMissile;
    std::uint8_t nDrawUnder;
    std::uint8_t nOpenWarp;
    std::uint8_t pad441[3];
    std::int32_t dwAutoMap;
};
// The size check alone would miss two swapped fields of equal width, so the offset checks below
// pin fields along the record.
static_assert(sizeof(ObjectsRecord) == OBJECTS_RECORD_SIZE);
static_assert(offsetof(ObjectsRecord, szToken) == 192);
static_assert(offsetof(ObjectsRecord, nTrapProb) == 204);
static_assert(offsetof(ObjectsRecord, dwFrameCnt) == 216);
static_assert(offsetof(ObjectsRecord, wFrameDelta) == 248);
static_assert(offsetof(ObjectsRecord, nIsAttackable0) == 296);
static_assert(offsetof(ObjectsRecord, nMode) == 319);
static_assert(offsetof(ObjectsRecord, dwXoffset) == 328);
static_assert(offsetof(ObjectsRecord, nS) == 345);
static_assert(offsetof(ObjectsRecord, dwNameOffset) == 360);
static_assert(offsetof(ObjectsRecord, nMonsterOK) == 365);
static_assert(offsetof(ObjectsRecord, nSync) == 373);
static_assert(offsetof(ObjectsRecord, dwParm) == 376);
static_assert(offsetof(ObjectsRecord, nCollisionSubst) == 413);
static_assert(offsetof(ObjectsRecord, dwLeft) == 416);
static_assert(offsetof(ObjectsRecord, nBeta) == 432);
static_assert(offsetof(ObjectsRecord, nOpenWarp) == 440);
static_assert(offsetof(ObjectsRecord, dwAutoMap) == 444);

// One group of up to eight members. Element n of the three arrays describes the same member. The
// sizes add up to 32 + 8 + 8 + 2 + 2 = 52 bytes.
struct ObjGroupRecord
{
    std::int32_t dwId[OBJGROUP_MEMBERS];
    std::uint8_t nDensity[OBJGROUP_MEMBERS];
    std::uint8_t nProb[OBJGROUP_MEMBERS];
    std::uint8_t nShrines;
    std::uint8_t nWells;
    std::uint8_t pad50[2];
};
static_assert(sizeof(ObjGroupRecord) == OBJGROUP_RECORD_SIZE);
static_assert(offsetof(ObjGroupRecord, nShrines) == 48);

// One shrine row, stored as loaded with no conversion afterwards. The two times use different
// units: the duration is in frames, the reset time in minutes.
struct ShrinesRecord
{
    std::uint8_t nCode;
    std::uint8_t pad1[3];
    std::int32_t dwArg0;
    std::int32_t dwArg1;
    std::int32_t dwDurationInFrames;
    // One byte, so the longest reset time it can hold is 255 minutes.
    std::uint8_t nResetTimeInMinutes;
    std::uint8_t nRarity;
    // Starts at 18, right after two single bytes, and holds 31 characters plus a terminator.
    char szViewName[32];
    char szNiftyPhrase[128];
    std::uint8_t nEffectClass;
    std::uint8_t pad179;
    std::int32_t dwLevelMin;
};
// Checked as for the objects: 180 bytes up to dwLevelMin plus its 4 give 184.
static_assert(sizeof(ShrinesRecord) == SHRINES_RECORD_SIZE);
static_assert(offsetof(ShrinesRecord, szViewName) == 18);
static_assert(offsetof(ShrinesRecord, szNiftyPhrase) == 50);
static_assert(offsetof(ShrinesRecord, nEffectClass) == 178);
static_assert(offsetof(ShrinesRecord, dwLevelMin) == 180);

// The three loaders return 1 on success and 0 on failure, and each replaces its own table without
// touching the other two.
int DataTblsLoadObjects(HZARCHIVE archive);
int DataTblsLoadObjGroups(HZARCHIVE archive);
int DataTblsLoadShrines(HZARCHIVE archive);
// Freeing ends the life of the records that the matching getter handed out.
void DataTblsFreeObjects();
void DataTblsFreeObjGroups();
void DataTblsFreeShrines();

// Lookups outside a table give null (logged for objects and shrines, which every caller needs).
const ObjectsRecord* DataTblsGetObjectRecord(std::int32_t objectClass);
// Valid classes run from 0 to this count minus 1.
std::int32_t DataTblsGetObjectCount();
const ObjGroupRecord* DataTblsGetObjGroupRecord(std::int32_t group);
const ShrinesRecord* DataTblsGetShrineRecord(std::int32_t shrine);
// Bounds shrine numbers in the same way; 0 before the first load.
std::int32_t DataTblsGetShrineCount();
