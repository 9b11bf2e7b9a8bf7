// The hireling table: one row per hireling kind (`id`), version, act, difficulty and level
// step. Lookups tell classic rows (version 0) from expansion rows (version 100) by their
// first argument; searches continue after a row an earlier call returned (null: from the start).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "util/excel_index.h"

inline constexpr std::uint32_t HIRELING_RECORD_SIZE = 280;
inline constexpr int HIRELING_SKILLS = 6;
inline constexpr int HIRELING_IDS = 256;
inline constexpr std::uint16_t HIRELING_VERSION_EXPANSION = 100;
// Name keys: 33-byte fields where the last byte of the first is the first of the second.
inline constexpr int HIRELING_NAME_FIELD = 33;
inline constexpr int HIRELING_NAME_KEY_MAX = 31;

struct HirelingRecord
{
    std::uint16_t wVersion;
    std::uint8_t pad2[2];
    std::int32_t dwId;
    std::int32_t dwClass;
    std::int32_t dwAct;
    std::int32_t dwDifficulty;
    std::int32_t dwSeller;
    std::int32_t dwGold;
    std::int32_t dwLevel;
    std::int32_t dwExpPerLvl;
    std::int32_t dwHp;
    std::int32_t dwHpPerLvl;
    std::int32_t dwDefense;
    std::int32_t dwDefPerLvl;
    std::int32_t dwStr;
    std::int32_t dwStrPerLvl;
    std::int32_t dwDex;
    std::int32_t dwDexPerLvl;
    std::int32_t dwAr;
    std::int32_t dwArPerLvl;
    std::int32_t dwShare;
    std::int32_t dwDmgMin;
    std::int32_t dwDmgMax;
    std::int32_t dwDmgPerLvl;
    std::int32_t dwResist;
    std::int32_t dwResistPerLvl;
    std::int32_t dwDefaultChance;
    std::int32_t dwHead;
    std::int32_t dwTorso;
    std::int32_t dwWeapon;
    std::int32_t dwShield;
    std::int32_t dwSkill[HIRELING_SKILLS]; // skills rows
    std::int32_t dwChance[HIRELING_SKILLS];
    std::int32_t dwChancePerLvl[HIRELING_SKILLS];
    std::uint8_t nMode[HIRELING_SKILLS];
    std::uint8_t nLevel[HIRELING_SKILLS];
    std::uint8_t nLvlPerLvl[HIRELING_SKILLS];
    std::uint8_t nHireDesc; // hiredesc row
    char szNameFirst[32];   // its 33rd byte is szNameLast[0]
    char szNameLast[HIRELING_NAME_FIELD];
    std::uint16_t wNameFirst; // string indexes, filled at load
    std::uint16_t wNameLast;
};
static_assert(sizeof(HirelingRecord) == HIRELING_RECORD_SIZE);
static_assert(offsetof(HirelingRecord, dwId) == 4);
static_assert(offsetof(HirelingRecord, dwShield) == 116);
static_assert(offsetof(HirelingRecord, dwSkill) == 120);
static_assert(offsetof(HirelingRecord, nMode) == 192);
static_assert(offsetof(HirelingRecord, nHireDesc) == 210);
static_assert(offsetof(HirelingRecord, szNameFirst) == 211);
static_assert(offsetof(HirelingRecord, szNameLast) == 243);
static_assert(offsetof(HirelingRecord, wNameFirst) == 276);

struct HirelingLinks
{
    ExcelIndex* skills;   // skill names (compile mode)
    ExcelIndex* hireDesc; // the hiredesc link table
};
void DataTblsSetHirelingLinks(const HirelingLinks* links);

// Loads "hireling" and fills the name indexes and first rows. With the expansion installed
// a name key no string table holds, an empty name range or an id of 256 or more refuses the
// table (0, logged).
int DataTblsLoadHirelings(HZARCHIVE archive);
void DataTblsFreeHirelings();
std::int32_t DataTblsGetHirelingCount();

// The row of the id whose level is the highest not above the level asked (the first row of
// the id when all are above); null for an id outside 0-255 or without rows.
const HirelingRecord* DataTblsGetHirelingRecord(int expansion, std::int32_t id, std::int32_t level);
// The next row whose name range holds the string index.
const HirelingRecord* DataTblsFindHirelingValue(int expansion, std::uint16_t stringIndex,
                                                const HirelingRecord* after);
// The next row of the monster class.
const HirelingRecord* DataTblsFindHirelingEntry(int expansion, std::int32_t monsterClass,
                                                const HirelingRecord* after);
// The next row of the seller in difficulty (from 0).
const HirelingRecord* DataTblsFindHirelingRecordEx(int expansion, std::int32_t seller, std::int32_t difficulty,
                                                   const HirelingRecord* after);
// The next row of act and difficulty (both from 0); after a row with a level, of that level too.
const HirelingRecord* DataTblsFindHirelingRecord(int expansion, std::int32_t act, std::int32_t difficulty,
                                                 const HirelingRecord* after);
