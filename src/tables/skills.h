// The skill table ("skills", 572-byte records) and the skill-description table
// ("skilldesc", 288 bytes): their compiled layouts, the column definitions that compile
// them, their formula columns, and the lists the loader derives (skills per class, skills
// with a passive state, the summoning skills of each pet type).
// Link indexes of other tables are handed in by the loader before a text compile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "tables/data_tbls.h"

#include "util/excel_index.h"
#include "util/text_table.h"

inline constexpr std::uint32_t SKILLS_RECORD_SIZE = 572;
inline constexpr std::uint32_t SKILLDESC_RECORD_SIZE = 288;
// Either table refuses this many rows or more.
inline constexpr std::int32_t SKILLS_ROW_LIMIT = 32767;
// Player classes 0-6 have skill lists; any other charclass (0xFF: none) is in none.
inline constexpr int SKILLS_CLASS_COUNT = 7;
inline constexpr int SKILLS_FLAG_BYTES = 5;
inline constexpr std::uint8_t SKILLS_NO_CLASS = 0xFF;
// The range codes the `range` column takes, in value order.
inline constexpr int SKILLS_RANGE_CODE_COUNT = 5;
inline constexpr const char* SKILLS_RANGE_CODES[SKILLS_RANGE_CODE_COUNT] = {"none", "h2h ", "rng ", "both",
                                                                            "loc "};
// Pet-type records (224 bytes) carry the summoning skills of their type at fixed offsets.
inline constexpr std::uint32_t SKILLS_PETTYPE_RECORD_SIZE = 224;
inline constexpr std::uint32_t SKILLS_PETTYPE_SKILL_COUNT_OFFSET = 188; // 32-bit count
inline constexpr std::uint32_t SKILLS_PETTYPE_SKILL_LIST_OFFSET = 192;  // 16-bit skill rows
inline constexpr std::int32_t SKILLS_PETTYPE_SKILL_MAX = 15;
// Formula callbacks compile into a scratch buffer this large.
inline constexpr int SKILLS_CALC_SCRATCH = FORMULA_TABLE_BUFFER;

// Bit numbers of the flag bytes at offset 4 (bit n is bit n % 8 of byte n / 8).
enum SkillsFlag : int
{
    SKILLS_FLAG_DECQUANT = 0,
    SKILLS_FLAG_LOB = 1,
    SKILLS_FLAG_PROGRESSIVE = 2,
    SKILLS_FLAG_FINISHING = 3,
    SKILLS_FLAG_PASSIVE = 4,
    SKILLS_FLAG_AURA = 5,
    SKILLS_FLAG_PERIODIC = 6,
    SKILLS_FLAG_PRGSTACK = 7,
    SKILLS_FLAG_IN_TOWN = 8,
    SKILLS_FLAG_KICK = 9,
    SKILLS_FLAG_IN_GAME = 10,
    SKILLS_FLAG_REPEAT = 11,
    SKILLS_FLAG_ST_SUCCESS_ONLY = 12,
    SKILLS_FLAG_ST_SOUND_DELAY = 13,
    SKILLS_FLAG_WEAPON_SND = 14,
    SKILLS_FLAG_IMMEDIATE = 15,
    SKILLS_FLAG_NO_AMMO = 16,
    SKILLS_FLAG_ENHANCEABLE = 17,
    SKILLS_FLAG_DURABILITY = 18,
    SKILLS_FLAG_USE_ATTACK_RATE = 19,
    SKILLS_FLAG_TARGETABLE_ONLY = 20,
    SKILLS_FLAG_SEARCH_ENEMY_XY = 21,
    SKILLS_FLAG_SEARCH_ENEMY_NEAR = 22,
    SKILLS_FLAG_SEARCH_OPEN_XY = 23,
    SKILLS_FLAG_TARGET_CORPSE = 24,
    SKILLS_FLAG_TARGET_PET = 25,
    SKILLS_FLAG_TARGET_ALLY = 26,
    SKILLS_FLAG_TARGET_ITEM = 27,
    SKILLS_FLAG_ATTACK_NO_MANA = 28,
    SKILLS_FLAG_ITEM_TGT_DO = 29,
    SKILLS_FLAG_LEFT_SKILL = 30,
    SKILLS_FLAG_INTERRUPT = 31,
    SKILLS_FLAG_TGT_PLACE_CHECK = 32,
    SKILLS_FLAG_ITEM_CHECK_START = 33,
    SKILLS_FLAG_ITEM_CLT_CHECK_START = 34,
    SKILLS_FLAG_GENERAL = 35,
    SKILLS_FLAG_SCROLL = 36,
    SKILLS_FLAG_USE_MANA_ON_DO = 37,
    SKILLS_FLAG_WARP = 38,
};

// Link fields hold row numbers of other tables (0xFFFF, or 0xFF in a byte, when the name
// or code was not found); calc fields hold offsets into the skills code, -1 for none.
struct SkillsRecord
{
    std::uint16_t wSkill; // 0
    std::uint8_t pad002[2];
    std::uint8_t flags[5]; // 4, SkillsFlag bits
    std::uint8_t pad009[3];
    std::uint8_t nCharclass; // 12
    std::uint8_t pad013[3];
    std::uint8_t nAnim;       // 16
    std::uint8_t nMonanim;    // 17
    std::uint8_t nSeqtrans;   // 18
    std::uint8_t nSeqnum;     // 19
    std::uint8_t nRange;      // 20
    std::uint8_t nSelectProc; // 21
    std::uint8_t nSeqinput;   // 22
    std::uint8_t pad023;
    std::uint16_t wItypea[3];     // 24 itypea1..
    std::uint16_t wItypeb[3];     // 30 itypeb1..
    std::uint16_t wEtypea[2];     // 36 etypea1..
    std::uint16_t wEtypeb[2];     // 40 etypeb1..
    std::uint16_t wSrvstfunc;     // 44
    std::uint16_t wSrvdofunc;     // 46
    std::uint16_t wSrvprgfunc[3]; // 48 srvprgfunc1..
    std::uint8_t pad054[2];
    std::int32_t nPrgcalc[3]; // 56 prgcalc1..
    std::uint8_t nPrgdam;     // 68
    std::uint8_t pad069;
    std::uint16_t wSrvmissile;       // 70
    std::uint16_t wSrvmissilea;      // 72
    std::uint16_t wSrvmissileb;      // 74
    std::uint16_t wSrvmissilec;      // 76
    std::uint16_t wSrvoverlay;       // 78
    std::int32_t nAurafilter;        // 80
    std::uint16_t wAurastat[6];      // 84 aurastat1..
    std::int32_t nAuralencalc;       // 96
    std::int32_t nAurarangecalc;     // 100
    std::int32_t nAurastatcalc[6];   // 104 aurastatcalc1..
    std::uint16_t wAurastate;        // 128
    std::uint16_t wAuratargetstate;  // 130
    std::uint16_t wAuraevent[3];     // 132 auraevent1..
    std::uint16_t wAuraeventfunc[3]; // 138 auraeventfunc1..
    std::uint16_t wAuratgtevent;     // 144
    std::uint16_t wAuratgteventfunc; // 146
    std::uint16_t wPassivestate;     // 148
    std::uint16_t wPassiveitype;     // 150
    std::uint16_t wPassivestat[5];   // 152 passivestat1..
    std::uint8_t pad162[2];
    std::int32_t nPassivecalc[5];    // 164 passivecalc1..
    std::uint16_t wPassiveevent;     // 184
    std::uint16_t wPassiveeventfunc; // 186
    std::uint16_t wSummon;           // 188
    std::uint8_t nPettype;           // 190
    std::uint8_t nSummode;           // 191
    std::int32_t nPetmax;            // 192
    std::uint16_t wSumskill[5];      // 196 sumskill1..
    std::uint8_t pad206[2];
    std::int32_t nSumskcalc[5];   // 208 sumsk1calc..
    std::uint16_t wSumumod;       // 228
    std::uint16_t wSumoverlay;    // 230
    std::uint16_t wCltmissile;    // 232
    std::uint16_t wCltmissilea;   // 234
    std::uint16_t wCltmissileb;   // 236
    std::uint16_t wCltmissilec;   // 238
    std::uint16_t wCltmissiled;   // 240
    std::uint16_t wCltstfunc;     // 242
    std::uint16_t wCltdofunc;     // 244
    std::uint16_t wCltprgfunc[3]; // 246 cltprgfunc1..
    std::uint16_t wStsound;       // 252
    std::uint16_t wStsoundclass;  // 254
    std::uint16_t wDosound;       // 256
    std::uint16_t wDosoundA;      // 258
    std::uint16_t wDosoundB;      // 260
    std::uint16_t wCastoverlay;   // 262
    std::uint16_t wTgtoverlay;    // 264
    std::uint16_t wTgtsound;      // 266
    std::uint16_t wPrgoverlay;    // 268
    std::uint16_t wPrgsound;      // 270
    std::uint16_t wCltoverlaya;   // 272
    std::uint16_t wCltoverlayb;   // 274
    std::int32_t nCltcalc[3];     // 276 cltcalc1..
    std::uint8_t nItemTarget;     // 288
    std::uint8_t pad289;
    std::uint16_t wItemCastSound;   // 290
    std::uint16_t wItemCastOverlay; // 292
    std::uint8_t pad294[2];
    std::int32_t nPerdelay;     // 296
    std::int16_t nMaxlvl;       // 300
    std::uint16_t wResultFlags; // 302
    std::uint32_t dwHitFlags;   // 304
    std::uint32_t dwHitClass;   // 308
    std::int32_t nCalc[4];      // 312 calc1..
    std::int32_t nParam[8];     // 328 Param1..
    std::uint8_t nWeapsel;      // 360
    std::uint8_t pad361;
    std::uint16_t wItemEffect;    // 362
    std::uint16_t wItemCltEffect; // 364
    std::uint8_t pad366[2];
    std::int32_t nSkpoints;     // 368
    std::int16_t nReqlevel;     // 372
    std::int16_t nReqstr;       // 374
    std::int16_t nReqdex;       // 376
    std::int16_t nReqint;       // 378
    std::int16_t nReqvit;       // 380
    std::uint16_t wReqskill[3]; // 382 reqskill1..
    std::int16_t nStartmana;    // 388
    std::int16_t nMinmana;      // 390
    std::int16_t nManashift;    // 392
    std::int16_t nMana;         // 394
    std::int16_t nLvlmana;      // 396
    std::uint8_t nAttackrank;   // 398
    std::uint8_t nLineofsight;  // 399
    std::int32_t nDelay;        // 400
    std::uint16_t wSkilldesc;   // 404
    std::uint8_t pad406[2];
    std::int32_t nToHit;     // 408
    std::int32_t nLevToHit;  // 412
    std::int32_t nToHitCalc; // 416
    std::uint8_t nHitShift;  // 420
    std::uint8_t nSrcDam;    // 421
    std::uint8_t pad422[2];
    std::int32_t nMinDam;        // 424
    std::int32_t nMaxDam;        // 428
    std::int32_t nMinLevDam[5];  // 432 MinLevDam1..
    std::int32_t nMaxLevDam[5];  // 452 MaxLevDam1..
    std::int32_t nDmgSymPerCalc; // 472
    std::uint8_t nEType;         // 476
    std::uint8_t pad477[3];
    std::int32_t nEMin;           // 480
    std::int32_t nEMax;           // 484
    std::int32_t nEMinLev[5];     // 488 EMinLev1..
    std::int32_t nEMaxLev[5];     // 508 EMaxLev1..
    std::int32_t nEDmgSymPerCalc; // 528
    std::int32_t nELen;           // 532
    std::int32_t nELevLen[3];     // 536 ELevLen1..
    std::int32_t nELenSymPerCalc; // 548
    std::uint8_t nRestrict;       // 552
    std::uint8_t pad553;
    std::uint16_t wState[3]; // 554 state1..
    std::uint8_t nAitype;    // 560
    std::uint8_t pad561;
    std::int16_t nAibonus;  // 562
    std::int32_t nCostMult; // 564
    std::int32_t nCostAdd;  // 568
};
static_assert(sizeof(SkillsRecord) == SKILLS_RECORD_SIZE);
static_assert(offsetof(SkillsRecord, flags) == 4);
static_assert(offsetof(SkillsRecord, nCharclass) == 12);
static_assert(offsetof(SkillsRecord, nRange) == 20);
static_assert(offsetof(SkillsRecord, wItypea) == 24);
static_assert(offsetof(SkillsRecord, nPrgcalc) == 56);
static_assert(offsetof(SkillsRecord, wSrvmissile) == 70);
static_assert(offsetof(SkillsRecord, nAurafilter) == 80);
static_assert(offsetof(SkillsRecord, nAuralencalc) == 96);
static_assert(offsetof(SkillsRecord, wAurastate) == 128);
static_assert(offsetof(SkillsRecord, wPassivestate) == 148);
static_assert(offsetof(SkillsRecord, nPassivecalc) == 164);
static_assert(offsetof(SkillsRecord, wSummon) == 188);
static_assert(offsetof(SkillsRecord, nPettype) == 190);
static_assert(offsetof(SkillsRecord, nPetmax) == 192);
static_assert(offsetof(SkillsRecord, nSumskcalc) == 208);
static_assert(offsetof(SkillsRecord, wCltmissile) == 232);
static_assert(offsetof(SkillsRecord, nCltcalc) == 276);
static_assert(offsetof(SkillsRecord, nItemTarget) == 288);
static_assert(offsetof(SkillsRecord, nPerdelay) == 296);
static_assert(offsetof(SkillsRecord, dwHitFlags) == 304);
static_assert(offsetof(SkillsRecord, nCalc) == 312);
static_assert(offsetof(SkillsRecord, nParam) == 328);
static_assert(offsetof(SkillsRecord, nSkpoints) == 368);
static_assert(offsetof(SkillsRecord, wReqskill) == 382);
static_assert(offsetof(SkillsRecord, nDelay) == 400);
static_assert(offsetof(SkillsRecord, wSkilldesc) == 404);
static_assert(offsetof(SkillsRecord, nToHitCalc) == 416);
static_assert(offsetof(SkillsRecord, nMinLevDam) == 432);
static_assert(offsetof(SkillsRecord, nEType) == 476);
static_assert(offsetof(SkillsRecord, nELenSymPerCalc) == 548);
static_assert(offsetof(SkillsRecord, wState) == 554);
static_assert(offsetof(SkillsRecord, nAibonus) == 562);
static_assert(offsetof(SkillsRecord, nCostAdd) == 568);

// String fields hold string-table indexes (5382 for a key no table holds); calc fields hold
// offsets into the skilldesc code, -1 for none.
struct SkillDescRecord
{
    std::uint16_t wSkilldesc;  // 0
    std::uint8_t nSkillpage;   // 2
    std::uint8_t nSkillrow;    // 3
    std::uint8_t nSkillcolumn; // 4
    std::int8_t nListRow;      // 5, signed
    std::uint8_t nListPool;    // 6
    std::uint8_t nIconcel;     // 7
    std::uint16_t wStrName;    // 8
    std::uint16_t wStrShort;   // 10
    std::uint16_t wStrLong;    // 12
    std::uint16_t wStrAlt;     // 14
    std::uint16_t wStrMana;    // 16
    std::int16_t nDescdam;     // 18
    std::int16_t nDescatt;     // 20
    std::uint8_t pad022[2];
    std::int32_t nDdamCalc[2]; // 24 ddam calc1..
    std::uint8_t nP1dmelem;    // 32
    std::uint8_t nP2dmelem;    // 33
    std::uint8_t nP3dmelem;    // 34
    std::uint8_t pad035;
    std::int32_t nP1dmmin;         // 36
    std::int32_t nP2dmmin;         // 40
    std::int32_t nP3dmmin;         // 44
    std::int32_t nP1dmmax;         // 48
    std::int32_t nP2dmmax;         // 52
    std::int32_t nP3dmmax;         // 56
    std::uint16_t wDescmissile[3]; // 60 descmissile1..
    std::uint8_t nDescline[6];     // 66 descline1..
    std::uint8_t nDsc2line[4];     // 72 dsc2line1..
    std::uint8_t nDsc3line[7];     // 76 dsc3line1..
    std::uint8_t pad083;
    std::uint16_t wDesctexta[6]; // 84 desctexta1..
    std::uint16_t wDsc2texta[4]; // 96 dsc2texta1..
    std::uint16_t wDsc3texta[7]; // 104 dsc3texta1..
    std::uint16_t wDesctextb[6]; // 118 desctextb1..
    std::uint16_t wDsc2textb[4]; // 130 dsc2textb1..
    std::uint16_t wDsc3textb[7]; // 138 dsc3textb1..
    std::int32_t nDesccalca[6];  // 152 desccalca1..
    std::int32_t nDsc2calca[4];  // 176 dsc2calca1..
    std::int32_t nDsc3calca[7];  // 192 dsc3calca1..
    std::int32_t nDesccalcb[6];  // 220 desccalcb1..
    std::int32_t nDsc2calcb[4];  // 244 dsc2calcb1..
    std::int32_t nDsc3calcb[7];  // 260 dsc3calcb1..
};
static_assert(sizeof(SkillDescRecord) == SKILLDESC_RECORD_SIZE);
static_assert(offsetof(SkillDescRecord, nSkillpage) == 2);
static_assert(offsetof(SkillDescRecord, wStrName) == 8);
static_assert(offsetof(SkillDescRecord, nDdamCalc) == 24);
static_assert(offsetof(SkillDescRecord, nP1dmelem) == 32);
static_assert(offsetof(SkillDescRecord, nP1dmmin) == 36);
static_assert(offsetof(SkillDescRecord, wDescmissile) == 60);
static_assert(offsetof(SkillDescRecord, nDescline) == 66);
static_assert(offsetof(SkillDescRecord, nDsc3line) == 76);
static_assert(offsetof(SkillDescRecord, wDesctexta) == 84);
static_assert(offsetof(SkillDescRecord, wDsc3textb) == 138);
static_assert(offsetof(SkillDescRecord, nDesccalca) == 152);
static_assert(offsetof(SkillDescRecord, nDsc3calcb) == 260);

// Indexes of other tables that the columns and formulas look names and codes up in. Any
// may be null: a lookup in a missing index reads as not found. The pet-type rows are the
// loaded pettype records, whose skill lists the load fills.
struct SkillsLinks
{
    ExcelIndex* playerClass;
    ExcelIndex* plrMode;
    ExcelIndex* monMode;
    ExcelIndex* itemTypes;
    ExcelIndex* missiles;
    ExcelIndex* overlays;
    ExcelIndex* itemStatCost;
    ExcelIndex* states;
    ExcelIndex* events;
    ExcelIndex* sounds;
    ExcelIndex* petTypes;
    ExcelIndex* elemTypes;
    ExcelIndex* skillCalc;
    ExcelIndex* missCalc;
    std::uint8_t* petTypeRows; // SKILLS_PETTYPE_RECORD_SIZE bytes each
    std::int32_t petTypeCount;
    // Where formula cells compile to and code files are read into; null for the unit's own.
    DataTblsCode* skillsCode;
    DataTblsCode* skillDescCode;
};

void DataTblsSetSkillsLinks(const SkillsLinks* links);
const ColumnDef* DataTblsGetSkillsColumnDefs();
const ColumnDef* DataTblsGetSkillDescColumnDefs();

// Loads both tables, their code files and the derived lists: 1 on success; 0 (logged, last
// error set, nothing of the unit left installed) when a table or a name pass is refused,
// a table holds SKILLS_ROW_LIMIT rows or more, or a formula field points outside its code.
int DataTblsLoadSkills(HZARCHIVE archive);
// Frees the derived lists, both code buffers, both tables and both indexes; counts are 0.
void DataTblsFreeSkills();

// The tables' own indexes: rows register their `skill` / `skilldesc` names in them while
// a text table is compiled (outside compile mode they stay empty). Null before a load.
ExcelIndex* DataTblsGetSkillsIndex();
ExcelIndex* DataTblsGetSkillDescIndex();

const SkillsRecord* DataTblsGetSkillsRows();
std::int32_t DataTblsGetSkillsCount();
// Null for a row outside the table.
const SkillsRecord* DataTblsGetSkillsRecord(std::int32_t skill);
const SkillDescRecord* DataTblsGetSkillDescRows();
std::int32_t DataTblsGetSkillDescCount();
const SkillDescRecord* DataTblsGetSkillDescRecord(std::int32_t row);
// The row of a skill name (ignoring case); -1 when absent or the index was never filled.
std::int32_t DataTblsFindSkill(const char* name);
bool DataTblsSkillHasFlag(const SkillsRecord* record, SkillsFlag flag);

// Skills of player class 0-6 in row order; 0 and null for any other class.
std::int32_t DataTblsGetClassSkillCount(int playerClass);
const std::uint16_t* DataTblsGetClassSkillList(int playerClass);
// The largest per-class count: the stride of the per-class lists.
std::int32_t DataTblsGetLargestClassSkillCount();
// Skills with a passive state, in row order.
std::int32_t DataTblsGetPassiveSkillCount();
const std::uint16_t* DataTblsGetPassiveSkillList();

// The code buffers (the ones handed in with the links, else the unit's own), and the byte
// code at a calc field's offset with the bytes from there to the buffer's end: null for -1
// or any offset outside the buffer.
DataTblsCode* DataTblsGetSkillsCode();
DataTblsCode* DataTblsGetSkillDescCode();
const std::uint8_t* DataTblsGetSkillCalcCode(std::int32_t offset, std::int32_t* length);
const std::uint8_t* DataTblsGetSkillDescCalcCode(std::int32_t offset, std::int32_t* length);

// Formula columns.
void DataTblsSkillCalcCompile(const char* text, void* record, std::uint32_t offset, std::uint32_t length,
                              std::int32_t row, std::int32_t column);
void DataTblsSkillDescCalcCompile(const char* text, void* record, std::uint32_t offset, std::uint32_t length,
                                  std::int32_t row, std::int32_t column);
int DataTblsSkillCalcFunction(const char* name);
int DataTblsSkillCalcArgCount(int function);
int DataTblsSkillCalcResolve(const char* name, int* isConstant, int enclosingOpcode, int enclosingOperand);

enum SkillsCalcFunction : int
{
    SKILLS_CALC_MIN = 0,
    SKILLS_CALC_MAX = 1,
    SKILLS_CALC_RAND = 2,
    SKILLS_CALC_SKILL = 3,
    SKILLS_CALC_MISS = 4,
    SKILLS_CALC_STAT = 5,
    SKILLS_CALC_SKLVL = 6,
};
// Name ids of the stat kinds a "stat" call takes in place of a stat name.
inline constexpr int SKILLS_CALC_STAT_BASE = 1;
inline constexpr int SKILLS_CALC_STAT_MOD = 2;
