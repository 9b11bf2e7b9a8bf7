// The monster class tables: classes ("monstats") with their family chains and walk speeds,
// monster types and their is-a matrix, unique modifiers, super-uniques, equipment, level
// presets, attack sequences and the parts of unique names. ("monitempercent" belongs to the
// treasure classes.)
// Every record is its compiled file's layout; derived fields are filled after the read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "lang/unicode_text.h"
#include "tables/seed.h"
#include "util/excel_index.h"
#include "util/text_table.h"

inline constexpr std::uint32_t MONSTATS_RECORD_SIZE = 424;
inline constexpr std::uint32_t MONTYPE_RECORD_SIZE = 12;
inline constexpr std::uint32_t MONUMOD_RECORD_SIZE = 32;
inline constexpr std::uint32_t SUPERUNIQUES_RECORD_SIZE = 52;
inline constexpr std::uint32_t MONEQUIP_RECORD_SIZE = 28;
inline constexpr std::uint32_t MONPRESET_RECORD_SIZE = 4;
inline constexpr std::uint32_t MONSEQ_RECORD_SIZE = 6;
inline constexpr std::uint32_t UNIQUE_NAME_RECORD_SIZE = 2;

inline constexpr int MONSTATS_DIFFICULTIES = 3;
inline constexpr int MONSTATS_SKILLS = 8;
inline constexpr int MONSTATS_AI_PARAMS = 8;
inline constexpr int MONSTATS_TREASURE_CLASSES = 4;
inline constexpr int MONSTATS_ELEMENTS = 3;
inline constexpr int MONSTATS_MISSILES = 8;
// Class and equipment rows are counted in signed 16 bits elsewhere.
inline constexpr std::int32_t MONSTATS_ROW_LIMIT = 32767;
inline constexpr std::int32_t MONEQUIP_ROW_LIMIT = 32767;
inline constexpr std::int32_t MONUMOD_ROW_LIMIT = 256;
inline constexpr std::int32_t SUPERUNIQUES_ROW_LIMIT = 512;
// Super-uniques the code refers to by a fixed number.
inline constexpr int SUPERUNIQUES_HARDCODED = 66;
inline constexpr int MONPRESET_ACTS = 5;
// A family chain is followed for at most this many steps.
inline constexpr std::int32_t MONSTATS_CHAIN_LIMIT = 255;
// Derived speeds are stored up to this.
inline constexpr std::uint32_t MONSTATS_SPEED_LIMIT = 32767;
// Classes from here on take their run speed from the run animation.
inline constexpr std::int32_t MONSTATS_RUN_ANIM_FIRST_CLASS = 410;
inline constexpr std::int32_t MONSTATS_MODE_WALK = 2;
inline constexpr std::int32_t MONSTATS_MODE_RUN = 15;
// The skill mode that plays a monseq sequence instead of one mode.
inline constexpr std::uint8_t MONSTATS_MODE_SEQUENCE = 14;
// Speed of a component file the animation data does not hold.
inline constexpr std::int32_t MONSTATS_DEFAULT_ANIM_SPEED = 256;
// Component-file names are at most this long (type, mode and weapon parts together).
inline constexpr std::size_t MONSTATS_ANIM_NAME_MAX = 8;
// The monster-type walk gives up past this many pending types.
inline constexpr int MONTYPE_STACK_LIMIT = 125;
inline constexpr std::uint16_t MONSTERS_NO_ROW = 0xFFFF;
inline constexpr std::uint32_t MONEQUIP_BLANK_ITEM = 0x20202020u; // "    "
inline constexpr std::uint8_t MONEQUIP_LOC_LAST = 10;

enum MonStatsFlag : std::uint32_t
{
    MONSTATS_FLAG_ISSPAWN = 1u << 0,
    MONSTATS_FLAG_ISMELEE = 1u << 1,
    MONSTATS_FLAG_NORATIO = 1u << 2,
    MONSTATS_FLAG_OPENDOORS = 1u << 3,
    MONSTATS_FLAG_SETBOSS = 1u << 4,
    MONSTATS_FLAG_BOSSXFER = 1u << 5,
    MONSTATS_FLAG_BOSS = 1u << 6,
    MONSTATS_FLAG_PRIMEEVIL = 1u << 7,
    MONSTATS_FLAG_NPC = 1u << 8,
    MONSTATS_FLAG_INTERACT = 1u << 9,
    MONSTATS_FLAG_INTOWN = 1u << 10,
    MONSTATS_FLAG_LUNDEAD = 1u << 11,
    MONSTATS_FLAG_HUNDEAD = 1u << 12,
    MONSTATS_FLAG_DEMON = 1u << 13,
    MONSTATS_FLAG_FLYING = 1u << 14,
    MONSTATS_FLAG_KILLABLE = 1u << 15,
    MONSTATS_FLAG_SWITCHAI = 1u << 16,
    MONSTATS_FLAG_NOMULTISHOT = 1u << 17,
    MONSTATS_FLAG_NEVERCOUNT = 1u << 18,
    MONSTATS_FLAG_PETIGNORE = 1u << 19,
    MONSTATS_FLAG_DEATHDMG = 1u << 20,
    MONSTATS_FLAG_GENERICSPAWN = 1u << 21,
    MONSTATS_FLAG_ZOO = 1u << 22,
    MONSTATS_FLAG_PLACESPAWN = 1u << 23,
    MONSTATS_FLAG_INVENTORY = 1u << 24,
    MONSTATS_FLAG_ENABLED = 1u << 25,
    MONSTATS_FLAG_NOSHLDBLOCK = 1u << 26,
    MONSTATS_FLAG_NOAURA = 1u << 27,
    MONSTATS_FLAG_RANGEDTYPE = 1u << 28,
};

// Per-difficulty columns are [normal, nightmare, hell]. Link fields hold rows of other
// tables, 0xFFFF (or -1) when the name was not found.
struct MonStatsRecord
{
    std::uint16_t wId;         // 0
    std::int16_t nBaseId;      // 2, first class of the family chain
    std::int16_t nNextInClass; // 4
    std::uint16_t wNameStr;    // 6
    std::uint16_t wDescStr;    // 8
    std::uint8_t pad10[2];
    std::uint32_t dwFlags;     // 12, MonStatsFlag bits
    std::uint32_t dwCode;      // 16, raw four-character code
    std::uint16_t wMonSound;   // 20
    std::uint16_t wUMonSound;  // 22
    std::uint16_t wMonStatsEx; // 24
    std::uint16_t wMonProp;    // 26
    std::int16_t nMonType;     // 28
    std::uint16_t wAI;         // 30
    std::int16_t nSpawn;       // 32
    std::uint8_t nSpawnX;      // 34
    std::uint8_t nSpawnY;      // 35
    std::uint8_t nSpawnMode;   // 36
    std::uint8_t pad37;
    std::int16_t nMinion[2];                     // 38
    std::uint16_t wFirstEquip;                   // 42, derived: first monequip row, 0xFFFF for none
    std::uint8_t nPartyMin;                      // 44
    std::uint8_t nPartyMax;                      // 45
    std::uint8_t nRarity;                        // 46
    std::uint8_t nMinGrp;                        // 47
    std::uint8_t nMaxGrp;                        // 48
    std::uint8_t nSparsePopulate;                // 49
    std::int16_t nVelocity;                      // 50
    std::int16_t nRun;                           // 52
    std::uint16_t wWalkSpeed;                    // 54, derived
    std::uint16_t wRunSpeed;                     // 56, derived
    std::uint16_t wMissile[MONSTATS_MISSILES];   // 58: A1, A2, S1, S2, S3, S4, C, SQ
    std::uint8_t nChainLength;                   // 74, derived
    std::uint8_t nChainPos;                      // 75, derived
    std::uint8_t nAlign;                         // 76
    std::uint8_t nTransLvl;                      // 77
    std::uint8_t nThreat;                        // 78
    std::uint8_t nAiDel[MONSTATS_DIFFICULTIES];  // 79
    std::uint8_t nAiDist[MONSTATS_DIFFICULTIES]; // 82
    std::uint8_t pad85;
    std::int16_t nAiParam[MONSTATS_AI_PARAMS][MONSTATS_DIFFICULTIES];               // 86
    std::uint16_t wTreasureClass[MONSTATS_DIFFICULTIES][MONSTATS_TREASURE_CLASSES]; // 134
    std::uint8_t nTCQuestId;                                                        // 158
    std::uint8_t nTCQuestCP;                                                        // 159
    std::uint8_t nDrain[MONSTATS_DIFFICULTIES];                                     // 160
    std::uint8_t nToBlock[MONSTATS_DIFFICULTIES];                                   // 163
    std::uint8_t nCrit;                                                             // 166
    std::uint8_t pad167;
    std::uint16_t wSkillDamage;                                    // 168
    std::int16_t nLevel[MONSTATS_DIFFICULTIES];                    // 170
    std::int16_t nMinHP[MONSTATS_DIFFICULTIES];                    // 176
    std::int16_t nMaxHP[MONSTATS_DIFFICULTIES];                    // 182
    std::int16_t nAC[MONSTATS_DIFFICULTIES];                       // 188
    std::int16_t nA1TH[MONSTATS_DIFFICULTIES];                     // 194
    std::int16_t nA2TH[MONSTATS_DIFFICULTIES];                     // 200
    std::int16_t nS1TH[MONSTATS_DIFFICULTIES];                     // 206
    std::int16_t nExp[MONSTATS_DIFFICULTIES];                      // 212
    std::int16_t nA1MinD[MONSTATS_DIFFICULTIES];                   // 218
    std::int16_t nA1MaxD[MONSTATS_DIFFICULTIES];                   // 224
    std::int16_t nA2MinD[MONSTATS_DIFFICULTIES];                   // 230
    std::int16_t nA2MaxD[MONSTATS_DIFFICULTIES];                   // 236
    std::int16_t nS1MinD[MONSTATS_DIFFICULTIES];                   // 242
    std::int16_t nS1MaxD[MONSTATS_DIFFICULTIES];                   // 248
    std::uint8_t nElMode[MONSTATS_ELEMENTS];                       // 254
    std::uint8_t nElType[MONSTATS_ELEMENTS];                       // 257
    std::uint8_t nElPct[MONSTATS_ELEMENTS][MONSTATS_DIFFICULTIES]; // 260
    std::uint8_t pad269;
    std::int16_t nElMinD[MONSTATS_ELEMENTS][MONSTATS_DIFFICULTIES]; // 270
    std::int16_t nElMaxD[MONSTATS_ELEMENTS][MONSTATS_DIFFICULTIES]; // 288
    std::int16_t nElDur[MONSTATS_ELEMENTS][MONSTATS_DIFFICULTIES];  // 306
    std::int16_t nResDm[MONSTATS_DIFFICULTIES];                     // 324
    std::int16_t nResMa[MONSTATS_DIFFICULTIES];                     // 330
    std::int16_t nResFi[MONSTATS_DIFFICULTIES];                     // 336
    std::int16_t nResLi[MONSTATS_DIFFICULTIES];                     // 342
    std::int16_t nResCo[MONSTATS_DIFFICULTIES];                     // 348
    std::int16_t nResPo[MONSTATS_DIFFICULTIES];                     // 354
    std::uint8_t nColdEffect[MONSTATS_DIFFICULTIES];                // 360
    std::uint8_t pad363;
    std::uint32_t dwSendSkills;                // 364
    std::int16_t nSkill[MONSTATS_SKILLS];      // 368
    std::uint8_t nSkillMode[MONSTATS_SKILLS];  // 384, monmode row; 14 plays a sequence
    std::int16_t nSkillSeq[MONSTATS_SKILLS];   // 392, monseq number, -1 for none
    std::uint8_t nSkillLevel[MONSTATS_SKILLS]; // 408
    std::int32_t nDamageRegen;                 // 416
    std::uint8_t nSplEndDeath;                 // 420
    std::uint8_t nSplGetModeChart;             // 421
    std::uint8_t nSplEndGeneric;               // 422
    std::uint8_t nSplClientEnd;                // 423
};
static_assert(sizeof(MonStatsRecord) == MONSTATS_RECORD_SIZE);
static_assert(offsetof(MonStatsRecord, dwFlags) == 12);
static_assert(offsetof(MonStatsRecord, nSpawnMode) == 36);
static_assert(offsetof(MonStatsRecord, wFirstEquip) == 42);
static_assert(offsetof(MonStatsRecord, wWalkSpeed) == 54);
static_assert(offsetof(MonStatsRecord, nChainLength) == 74);
static_assert(offsetof(MonStatsRecord, nAiParam) == 86);
static_assert(offsetof(MonStatsRecord, wTreasureClass) == 134);
static_assert(offsetof(MonStatsRecord, wSkillDamage) == 168);
static_assert(offsetof(MonStatsRecord, nS1MaxD) == 248);
static_assert(offsetof(MonStatsRecord, nElPct) == 260);
static_assert(offsetof(MonStatsRecord, nElMinD) == 270);
static_assert(offsetof(MonStatsRecord, nResPo) == 354);
static_assert(offsetof(MonStatsRecord, dwSendSkills) == 364);
static_assert(offsetof(MonStatsRecord, nSkillMode) == 384);
static_assert(offsetof(MonStatsRecord, nSkillSeq) == 392);
static_assert(offsetof(MonStatsRecord, nDamageRegen) == 416);

struct MonTypeRecord
{
    std::int16_t nType;     // 0
    std::int16_t nEquiv[3]; // 2
    std::uint16_t wStrSing; // 8
    std::uint16_t wStrPlur; // 10
};
static_assert(sizeof(MonTypeRecord) == MONTYPE_RECORD_SIZE);

struct MonUModRecord
{
    std::uint16_t wUniqueMod; // 0
    std::uint8_t pad2[2];
    std::uint16_t wVersion;                      // 4
    std::uint8_t nEnabled;                       // 6
    std::uint8_t nXfer;                          // 7
    std::uint8_t nChampion;                      // 8
    std::uint8_t nFPick;                         // 9
    std::uint16_t wExclude[2];                   // 10, montype rows
    std::uint16_t wCPick[MONSTATS_DIFFICULTIES]; // 14
    std::uint16_t wUPick[MONSTATS_DIFFICULTIES]; // 20
    std::uint8_t pad26[2];
    std::int32_t nConstants; // 28
};
static_assert(sizeof(MonUModRecord) == MONUMOD_RECORD_SIZE);
static_assert(offsetof(MonUModRecord, wCPick) == 14);
static_assert(offsetof(MonUModRecord, nConstants) == 28);

struct SuperUniquesRecord
{
    std::uint16_t wSuperUnique;                  // 0
    std::uint16_t wName;                         // 2
    std::int32_t nClass;                         // 4, monstats row
    std::int32_t nHcIdx;                         // 8
    std::int32_t nMod[3];                        // 12
    std::int32_t nMonSound;                      // 24
    std::int32_t nMinGrp;                        // 28
    std::int32_t nMaxGrp;                        // 32
    std::uint8_t nAutoPos;                       // 36
    std::uint8_t nEClass;                        // 37
    std::uint8_t nStacks;                        // 38
    std::uint8_t nReplaceable;                   // 39
    std::uint8_t nUTrans[MONSTATS_DIFFICULTIES]; // 40
    std::uint8_t pad43;
    std::uint16_t wTC[MONSTATS_DIFFICULTIES]; // 44
    std::uint8_t pad50[2];
};
static_assert(sizeof(SuperUniquesRecord) == SUPERUNIQUES_RECORD_SIZE);
static_assert(offsetof(SuperUniquesRecord, nMonSound) == 24);
static_assert(offsetof(SuperUniquesRecord, nUTrans) == 40);
static_assert(offsetof(SuperUniquesRecord, wTC) == 44);

struct MonEquipRecord
{
    std::int16_t nMonster; // 0
    std::uint16_t wLevel;  // 2
    std::uint8_t nOnInit;  // 4
    std::uint8_t pad5[3];
    std::uint32_t dwItem[3]; // 8, raw item codes
    std::uint8_t nLoc[3];    // 20, bodylocs rows; 0 switches the slot off
    std::uint8_t nMod[3];    // 23
    std::uint8_t pad26[2];
};
static_assert(sizeof(MonEquipRecord) == MONEQUIP_RECORD_SIZE);
static_assert(offsetof(MonEquipRecord, nLoc) == 20);

enum MonPresetKind : std::uint8_t
{
    MONPRESET_KIND_MONPLACE = 0,
    MONPRESET_KIND_MONSTER = 1,
    MONPRESET_KIND_SUPERUNIQUE = 2,
};

struct MonPresetRecord
{
    std::uint8_t nAct;  // 0, from 1
    std::uint8_t nKind; // 1, MonPresetKind
    std::uint16_t wRow; // 2, row in the kind's table
};
static_assert(sizeof(MonPresetRecord) == MONPRESET_RECORD_SIZE);

struct MonSeqRecord
{
    std::uint16_t wSequence; // 0
    std::uint8_t nMode;      // 2, monmode row
    std::uint8_t nFrame;     // 3
    std::uint8_t nDir;       // 4
    std::uint8_t nEvent;     // 5
};
static_assert(sizeof(MonSeqRecord) == MONSEQ_RECORD_SIZE);

// One monster sequence: its consecutive frame rows; the second count always equals the first.
struct MonSeqAnimRecord
{
    const MonSeqRecord* pFrames; // null for a number no row carries
    std::uint32_t dwFrames;
    std::uint32_t dwFrames2;
};

enum UniqueNameTable : int
{
    UNIQUE_NAME_TITLE = 0,
    UNIQUE_NAME_PREFIX = 1,
    UNIQUE_NAME_SUFFIX = 2,
    UNIQUE_NAME_APPELLATION = 3,
    UNIQUE_NAME_TABLES = 4,
};

using MonstersIndexGetter = ExcelIndex* (*)();

// What the monster group needs from other tables. Any index may be null and any getter may
// be null or give null: a lookup then reads as not found. Getters serve the tables that load
// inside the group (treasure classes, monstats2, monprop, monsounds) and are asked at the
// moment a loader runs.
struct MonstersLinks
{
    ExcelIndex* monMode;   // link table "monmode"
    ExcelIndex* monAi;     // link table "monai"
    ExcelIndex* monPlace;  // link table "monplace"
    ExcelIndex* elemTypes; // link table "elemtypes"
    ExcelIndex* bodyLocs;  // link table "bodylocs"
    ExcelIndex* skills;    // skill names
    ExcelIndex* missiles;  // missile names
    ExcelIndex* items;     // item codes: kept in every mode, equipment is checked against it
    MonstersIndexGetter treasureClasses;
    MonstersIndexGetter monStats2;
    MonstersIndexGetter monProp;
    MonstersIndexGetter monSounds;
    // Walk and run speeds at load come from the animation data: frame count, speed and first
    // event of a component-file name, which it may upper-case (true when found). Null reads
    // as a name not found.
    bool (*frameInfo)(char* name, std::int32_t* frames, std::int32_t* speed, std::int32_t* firstEvent);
    // The raw four-character token of a monster mode; null or 0 gives an empty part.
    std::uint32_t (*modeToken)(std::int32_t mode);
    // The raw weapon-class code of a class in a mode (the class's rows are installed when it
    // is asked); null or 0 gives "hth ".
    std::uint32_t (*weaponCode)(std::int32_t monClass, std::int32_t mode);
};

void DataTblsSetMonstersLinks(const MonstersLinks* links);

// The master load runs the group in its order (tables/master_load.cpp); this frees the
// tables of this unit: unique names, monseq, monstats, monumod, superuniques, monpreset
// and monequip.
void DataTblsFreeMonsterTables();

// The single tables (each frees what it held first; 0 leaves it empty). Loaders that read
// other tables of the group (monstats reads monseq, monequip reads monstats) expect them
// loaded first.
int DataTblsLoadUniqueNames(HZARCHIVE archive);
int DataTblsLoadMonSeq(HZARCHIVE archive);
int DataTblsLoadMonStats(HZARCHIVE archive);
int DataTblsLoadMonUMod(HZARCHIVE archive);
int DataTblsLoadSuperUniques(HZARCHIVE archive);
int DataTblsLoadMonPreset(HZARCHIVE archive);
int DataTblsLoadMonEquip(HZARCHIVE archive);
// Loaded by the master load on its own.
int DataTblsLoadMonType(HZARCHIVE archive);
void DataTblsFreeMonType();

// Name indexes (filled only while a text table is compiled).
ExcelIndex* DataTblsGetMonStatsIndex();
ExcelIndex* DataTblsGetMonTypeIndex();
ExcelIndex* DataTblsGetMonUModIndex();
ExcelIndex* DataTblsGetSuperUniquesIndex();
ExcelIndex* DataTblsGetMonSeqIndex();

// Field callbacks.
void DataTblsParseMonSkillMode(const char* text, void* record, std::uint32_t slot, std::uint32_t length,
                               std::int32_t row, std::int32_t column);
void DataTblsParseMonPresetPlace(const char* text, void* record, std::uint32_t offset, std::uint32_t length,
                                 std::int32_t row, std::int32_t column);

// Rows: null outside the table.
const MonStatsRecord* DataTblsGetMonStatsRecord(std::int32_t monClass);
std::int32_t DataTblsGetMonStatsCount();
// The `MonSound` row of a class; -1 for a class outside the table or none.
std::int32_t DataTblsGetMonSoundOfClass(std::uint32_t monClass);
// The position of a class in its family chain, with chain length and position through the
// outs; 0 and outs 0 for a class outside the table.
std::int32_t DataTblsGetMonStatsChainInfo(std::int32_t monClass, std::int32_t* length, std::int32_t* position);

const MonTypeRecord* DataTblsGetMonTypeRecord(std::int32_t type);
std::int32_t DataTblsGetMonTypeCount();
// The is-a walk over the equivalents the matrix is built from.
bool DataTblsMonTypeIsA(std::int32_t type, std::int32_t other);
// Reads the matrix: false outside the table.
bool DataTblsMonTypeMatrixTest(std::int32_t type, std::int32_t other);
const std::uint32_t* DataTblsGetMonTypeMatrix(std::int32_t* wordsPerType);

const MonUModRecord* DataTblsGetMonUModRecord(std::int32_t row);
std::int32_t DataTblsGetMonUModCount();

const SuperUniquesRecord* DataTblsGetSuperUniqueRecord(std::int32_t row);
std::int32_t DataTblsGetSuperUniqueCount();
// The first row of a fixed super-unique number 0-65; -1 for any other number.
std::int32_t DataTblsGetHardcodedSuperUnique(std::int32_t hcIdx);

const MonEquipRecord* DataTblsGetMonEquipRecord(std::int32_t row);
std::int32_t DataTblsGetMonEquipCount();

// Acts from 0: the act's first row with its row count; null and 0 for act 5 or more, an
// act no row reaches, or before the table is loaded.
const MonPresetRecord* DataTblsGetActValue(std::int32_t act, std::int32_t* count);
std::int32_t DataTblsGetMonPresetCount();
// Presets and spawning number classes, then super-uniques, then monplace rows in one space.
std::int32_t DataTblsGetMonsterIndexByKind(std::int32_t kind, std::int32_t row);

const MonSeqAnimRecord* DataTblsGetMonSeq(std::int32_t sequence);
std::int32_t DataTblsGetMonSeqCount();
const MonSeqRecord* DataTblsGetMonSeqRows(std::int32_t* count);

// The string index of a row of a unique-name table; 0 outside it.
std::uint16_t DataTblsGetUniqueNameString(UniqueNameTable table, std::int32_t row);
std::int32_t DataTblsGetUniqueNameCount(UniqueNameTable table);
// A random name part drawn from the monster's own seed (null for no monster). An empty
// string for no seed, an empty table, a string index of 0, or no string table loaded.
const UChar* DataTblsGetUniqueNamePrefix(Seed* seed);
const UChar* DataTblsGetUniqueNameSuffix(Seed* seed);
const UChar* DataTblsGetUniqueNameAppellation(Seed* seed);

// Column lists, for tools and tests.
const ColumnDef* DataTblsGetMonStatsColumnDefs();
