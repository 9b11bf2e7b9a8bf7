// Small general tables: pet types, the character classes with their start values and
// 16-bit class names, the experience curve per class, and the three difficulty levels.
// Each record is the compiled file's layout. States and overlays have their own units
// (tables/states.h, tables/overlay.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "lang/unicode_text.h"
#include "util/excel_index.h"
#include "util/text_table.h"

// ---- pet types ----

inline constexpr std::uint32_t PETTYPE_RECORD_SIZE = 224;
inline constexpr std::int32_t PETTYPE_MAX_ROWS = 255;
inline constexpr int PETTYPE_ICON_SIZE = 32;      // text of at most 31 characters
inline constexpr int PETTYPE_LAST_ICON_SIZE = 33; // micon4: at most 32 characters
inline constexpr int PETTYPE_MONSTER_ICONS = 4;
// Summoning skills listed per pet type; later ones are not listed.
inline constexpr std::int32_t PETTYPE_MAX_SKILLS = 15;

enum PetTypeFlag : std::uint8_t
{
    PETTYPE_FLAG_WARP = 1u << 0,
    PETTYPE_FLAG_RANGE = 1u << 1,
    PETTYPE_FLAG_PARTYSEND = 1u << 2,
    PETTYPE_FLAG_UNSUMMON = 1u << 3,
    PETTYPE_FLAG_AUTOMAP = 1u << 4,
    PETTYPE_FLAG_DRAWHP = 1u << 5,
};

struct PetTypeRecord
{
    std::uint32_t dwPetType; // 0
    std::uint8_t nFlags;     // 4, PetTypeFlag bits
    std::uint8_t pad05[3];
    std::uint16_t wGroup;                  // 8
    std::uint16_t wBaseMax;                // 10
    std::uint16_t wName;                   // 12, string index
    std::uint8_t nIconType;                // 14
    char szBaseIcon[PETTYPE_ICON_SIZE];    // 15
    char szMIcon1[PETTYPE_ICON_SIZE];      // 47
    char szMIcon2[PETTYPE_ICON_SIZE];      // 79
    char szMIcon3[PETTYPE_ICON_SIZE];      // 111
    char szMIcon4[PETTYPE_LAST_ICON_SIZE]; // 143
    std::uint8_t pad176[2];
    std::uint16_t wMClass[PETTYPE_MONSTER_ICONS]; // 178
    std::uint8_t pad186[2];
    std::int32_t nSkillCount;                 // 188, filled by the skills loader
    std::uint16_t wSkill[PETTYPE_MAX_SKILLS]; // 192, skill rows that summon this pet type
    std::uint8_t pad222[2];
};
static_assert(sizeof(PetTypeRecord) == PETTYPE_RECORD_SIZE);
static_assert(offsetof(PetTypeRecord, nFlags) == 4);
static_assert(offsetof(PetTypeRecord, wName) == 12);
static_assert(offsetof(PetTypeRecord, szBaseIcon) == 15);
static_assert(offsetof(PetTypeRecord, szMIcon1) == 47);
static_assert(offsetof(PetTypeRecord, szMIcon4) == 143);
static_assert(offsetof(PetTypeRecord, wMClass) == 178);
static_assert(offsetof(PetTypeRecord, nSkillCount) == 188);
static_assert(offsetof(PetTypeRecord, wSkill) == 192);

const ColumnDef* DataTblsGetPetTypeColumnDefs();
// Loads "pettype" with a new pettype index. 1 on success; 0 when the loader refuses the
// file or it holds 256 rows or more (logged, last error set, nothing kept).
int DataTblsLoadPetTypes(HZARCHIVE archive);
void DataTblsFreePetTypes();
const PetTypeRecord* DataTblsGetPetTypeRows();
std::int32_t DataTblsGetPetTypeCount();
// Null for a pet type outside the table.
const PetTypeRecord* DataTblsGetPetTypeRecord(std::int32_t petType);
// The pettype index: filled while the text is compiled, empty otherwise.
ExcelIndex* DataTblsGetPetTypeIndex();
std::int32_t DataTblsFindPetType(const char* name);
// For the skills loader, which fills each row's summoning-skill list after both load.
PetTypeRecord* DataTblsGetPetTypeRowsForSkills(std::int32_t* count);
// Appends a summoning skill to the pet type's list while it holds fewer than 15; 1 when
// listed, 0 when the list is full or the pet type is outside the table.
int DataTblsAddPetTypeSkill(std::int32_t petType, std::uint16_t skill);

// ---- character classes ----

inline constexpr std::uint32_t CHARSTATS_RECORD_SIZE = 196;
inline constexpr int CHARSTATS_NAME_LENGTH = 16; // 16-bit characters, no room kept for a terminator
inline constexpr int CHARSTATS_CLASS_SIZE = 16;  // text of at most 15 characters
inline constexpr int CHARSTATS_START_ITEMS = 10;
inline constexpr int CHARSTATS_SKILLS = 10;

struct CharStatsItem
{
    std::uint32_t dwCode; // raw item code
    std::uint8_t nLoc;    // bodylocs row
    std::uint8_t nCount;
    std::uint8_t pad06[2];
};
static_assert(sizeof(CharStatsItem) == 8);

struct CharStatsRecord
{
    UChar szName[CHARSTATS_NAME_LENGTH]; // 0, built after loading
    char szClass[CHARSTATS_CLASS_SIZE];  // 32
    std::uint8_t nStr;                   // 48
    std::uint8_t nDex;                   // 49
    std::uint8_t nInt;                   // 50
    std::uint8_t nVit;                   // 51
    std::uint8_t nStamina;               // 52
    std::uint8_t nHpAdd;                 // 53
    std::uint8_t nPercentStr;            // 54
    std::uint8_t nPercentInt;            // 55
    std::uint8_t nPercentDex;            // 56
    std::uint8_t nPercentVit;            // 57
    std::uint8_t nManaRegen;             // 58
    std::uint8_t pad59;
    std::int32_t nToHitFactor;        // 60
    std::uint8_t nWalkVelocity;       // 64
    std::uint8_t nRunVelocity;        // 65
    std::uint8_t nRunDrain;           // 66
    std::uint8_t nLifePerLevel;       // 67
    std::uint8_t nStaminaPerLevel;    // 68
    std::uint8_t nManaPerLevel;       // 69
    std::uint8_t nLifePerVitality;    // 70
    std::uint8_t nStaminaPerVitality; // 71
    std::uint8_t nManaPerMagic;       // 72
    std::uint8_t nBlockFactor;        // 73
    std::uint8_t pad74[2];
    std::uint32_t dwBaseWClass; // 76, raw weapon-class code
    std::uint8_t nStatPerLevel; // 80
    std::uint8_t pad81;
    std::uint16_t wStrAllSkills;                // 82, string indexes
    std::uint16_t wStrSkillTab[3];              // 84
    std::uint16_t wStrClassOnly;                // 90
    CharStatsItem items[CHARSTATS_START_ITEMS]; // 92
    std::uint16_t wStartSkill;                  // 172, skills rows
    std::uint16_t wSkill[CHARSTATS_SKILLS];     // 174
    std::uint8_t pad194[2];
};
static_assert(sizeof(CharStatsRecord) == CHARSTATS_RECORD_SIZE);
static_assert(offsetof(CharStatsRecord, szClass) == 32);
static_assert(offsetof(CharStatsRecord, nManaRegen) == 58);
static_assert(offsetof(CharStatsRecord, nToHitFactor) == 60);
static_assert(offsetof(CharStatsRecord, nBlockFactor) == 73);
static_assert(offsetof(CharStatsRecord, dwBaseWClass) == 76);
static_assert(offsetof(CharStatsRecord, nStatPerLevel) == 80);
static_assert(offsetof(CharStatsRecord, wStrAllSkills) == 82);
static_assert(offsetof(CharStatsRecord, wStrClassOnly) == 90);
static_assert(offsetof(CharStatsRecord, items) == 92);
static_assert(offsetof(CharStatsRecord, items) + 9 * sizeof(CharStatsItem) == 164);
static_assert(offsetof(CharStatsRecord, wStartSkill) == 172);
static_assert(offsetof(CharStatsRecord, wSkill) == 174);

// Indexes of other tables the columns look codes and names up in; any may be null.
struct CharStatsLinks
{
    ExcelIndex* bodyLocs;
    ExcelIndex* skills; // the skills table's name index
};

void DataTblsSetCharStatsLinks(const CharStatsLinks* links);
const ColumnDef* DataTblsGetCharStatsColumnDefs();
// Loads "charstats" and builds its class names. 1 on success; 0 when the loader refuses
// the file (logged, last error set, nothing kept). The string tables should be loaded
// first: without them every class is named "<class>".
int DataTblsLoadCharStats(HZARCHIVE archive);
void DataTblsFreeCharStats();
const CharStatsRecord* DataTblsGetCharStatsRows();
std::int32_t DataTblsGetCharStatsCount();
// Null for a class outside the table.
const CharStatsRecord* DataTblsGetCharStatsRecord(std::int32_t playerClass);
// For each row: the string-table text of its class text (a key), else the class text as
// "<text>"; at most nameLength 16-bit characters at nameOffset, the rest cleared.
void DataTblsBuildClassNames(void* rows, std::int32_t count, std::uint32_t recordSize, std::uint32_t classOffset,
                             std::uint32_t nameOffset, std::uint32_t nameLength);

// ---- experience ----

inline constexpr std::uint32_t EXPERIENCE_RECORD_SIZE = 32;
inline constexpr int EXPERIENCE_CLASS_COUNT = 7;

// Row 0: the highest level per class, and the ratio for levels below 1. Row k from 1: the
// experience at which level k begins, and the ratio for level k - 1.
struct ExperienceRecord
{
    std::uint32_t dwClass[EXPERIENCE_CLASS_COUNT]; // 0, in class order
    std::uint32_t dwExpRatio;                      // 28
};
static_assert(sizeof(ExperienceRecord) == EXPERIENCE_RECORD_SIZE);
static_assert(offsetof(ExperienceRecord, dwExpRatio) == 28);

const ColumnDef* DataTblsGetExperienceColumnDefs();
int DataTblsLoadExperience(HZARCHIVE archive);
void DataTblsFreeExperience();
const ExperienceRecord* DataTblsGetExperienceRows();
std::int32_t DataTblsGetExperienceCount();
// The ratio of a level from 1 to the first class's highest level (row level + 1); of row 0
// below 1; 0 above that level, past the table's end, or when nothing is loaded.
std::uint32_t DataTblsGetExpRatio(std::int32_t level);
// Classes outside 0-6 read the first class column in all three.
std::uint32_t DataTblsGetMaxLevel(std::int32_t playerClass);
// The experience at which level + 1 begins; 0 past the table's end.
std::uint32_t DataTblsGetLevelExperience(std::int32_t playerClass, std::int32_t level);
// The highest level whose beginning is not above the experience, at most the class's
// highest level and the table's last row.
std::int32_t DataTblsGetLevelFromExperience(std::int32_t playerClass, std::uint32_t experience);

// ---- difficulty levels ----

inline constexpr std::uint32_t DIFFICULTYLEVELS_RECORD_SIZE = 88;
inline constexpr std::int32_t DIFFICULTYLEVELS_ROWS = 3;

struct DifficultyLevelsRecord
{
    std::int32_t nResistPenalty;             // 0
    std::int32_t nDeathExpPenalty;           // 4
    std::int32_t nUberCodeOddsNormal;        // 8
    std::int32_t nUberCodeOddsGood;          // 12
    std::int32_t nMonsterSkillBonus;         // 16
    std::int32_t nMonsterFreezeDivisor;      // 20
    std::int32_t nMonsterColdDivisor;        // 24
    std::int32_t nAiCurseDivisor;            // 28
    std::int32_t nUltraCodeOddsNormal;       // 32
    std::int32_t nUltraCodeOddsGood;         // 36
    std::int32_t nLifeStealDivisor;          // 40
    std::int32_t nManaStealDivisor;          // 44
    std::int32_t nUniqueDamageBonus;         // 48
    std::int32_t nChampionDamageBonus;       // 52
    std::int32_t nHireableBossDamagePercent; // 56
    std::int32_t nMonsterCEDamagePercent;    // 60
    std::int32_t nStaticFieldMin;            // 64
    std::int32_t nGambleRare;                // 68
    std::int32_t nGambleSet;                 // 72
    std::int32_t nGambleUnique;              // 76
    std::int32_t nGambleUber;                // 80
    std::int32_t nGambleUltra;               // 84
};
static_assert(sizeof(DifficultyLevelsRecord) == DIFFICULTYLEVELS_RECORD_SIZE);
static_assert(offsetof(DifficultyLevelsRecord, nLifeStealDivisor) == 40);
static_assert(offsetof(DifficultyLevelsRecord, nGambleUltra) == 84);

const ColumnDef* DataTblsGetDifficultyLevelsColumnDefs();
// Loads "difficultylevels"; 0 unless it holds exactly 3 rows (logged, last error set,
// nothing kept).
int DataTblsLoadDifficultyLevels(HZARCHIVE archive);
void DataTblsFreeDifficultyLevels();
std::int32_t DataTblsGetDifficultyLevelsCount();
// The row with the difficulty clamped to the table; null when nothing is loaded.
const DifficultyLevelsRecord* DataTblsGetDifficultyLevelRecord(std::int32_t difficulty);
