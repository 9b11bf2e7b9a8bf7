// The tables that complete the monster classes: how a class looks ("monstats2": size,
// components and their variants, modes, light), the sound sets ("monsounds"), the
// properties given per difficulty ("monprop") and the vendors' trade multipliers ("npc").
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "util/excel_index.h"

inline constexpr std::uint32_t MONSTATS2_RECORD_SIZE = 308;
inline constexpr std::uint32_t MONSOUNDS_RECORD_SIZE = 148;
inline constexpr std::uint32_t MONPROP_RECORD_SIZE = 312;
inline constexpr std::uint32_t NPC_RECORD_SIZE = 76;
inline constexpr int MON_COMPONENT_SLOTS = 16;
inline constexpr int MON_COMPONENT_CODES = 12;
inline constexpr std::uint8_t MON_COMPONENT_NONE = 0xFF;
// The total of extra variants is kept in a byte below 255.
inline constexpr std::uint8_t MON_COMPONENT_EXTRA_MAX = 254;
inline constexpr int MONPROP_PROPERTIES = 6;
inline constexpr int MONPROP_DIFFICULTIES = 3;

struct MonStats2Record
{
    std::uint16_t wId; // monstats2 name row
    std::uint8_t pad2[2];
    std::uint32_t dwFlags; // alSel ... unflatDead bits
    std::uint8_t nSizeX;
    std::uint8_t nSizeY;
    std::uint8_t nSpawnCol;
    std::uint8_t nHeight;
    std::uint8_t nOverlayHeight;
    std::uint8_t nPixHeight;
    std::uint8_t nMeleeRng;
    std::uint8_t pad15;
    std::uint32_t dwBaseW; // raw weapon-class code
    std::uint8_t nHitClass;
    std::uint8_t nVariants[MON_COMPONENT_SLOTS];
    std::uint8_t nExtraVariants;
    std::uint8_t nComponents[MON_COMPONENT_SLOTS][MON_COMPONENT_CODES]; // compcode rows
    std::uint8_t pad230[2];
    std::uint32_t dwComponentFlags; // HD ... S8 bits
    std::uint8_t nTotalPieces;
    std::uint8_t pad237[3];
    std::uint32_t dwModeFlags;        // mDT ... mRN bits
    std::uint8_t nModeDirections[16]; // dDT ... dRN
    std::uint32_t dwModeMoves;        // A1mv ... SCmv bits
    std::uint8_t nInfernoLen;
    std::uint8_t nInfernoAnim;
    std::uint8_t nInfernoRollback;
    std::uint8_t nResurrectMode;   // monmode row
    std::uint16_t wResurrectSkill; // skills row
    std::uint16_t wHtTop;
    std::uint16_t wHtLeft;
    std::uint16_t wHtWidth;
    std::uint16_t wHtHeight;
    std::uint8_t pad278[2];
    std::int32_t dwAutomapCel;
    std::uint8_t nLocalBlood;
    std::uint8_t nBleed;
    std::uint8_t nLight;
    std::uint8_t nLightR;
    std::uint8_t nLightG;
    std::uint8_t nLightB;
    std::uint8_t nUtrans[3]; // normal, nightmare, hell
    std::uint8_t pad293[3];
    std::uint32_t dwHeart;    // raw code
    std::uint32_t dwBodyPart; // raw code
    std::uint8_t nRestore;
    std::uint8_t pad305[3];
};
static_assert(sizeof(MonStats2Record) == MONSTATS2_RECORD_SIZE);
static_assert(offsetof(MonStats2Record, dwFlags) == 4);
static_assert(offsetof(MonStats2Record, nSizeX) == 8);
static_assert(offsetof(MonStats2Record, dwBaseW) == 16);
static_assert(offsetof(MonStats2Record, nVariants) == 21);
static_assert(offsetof(MonStats2Record, nExtraVariants) == 37);
static_assert(offsetof(MonStats2Record, nComponents) == 38);
static_assert(offsetof(MonStats2Record, dwComponentFlags) == 232);
static_assert(offsetof(MonStats2Record, dwModeFlags) == 240);
static_assert(offsetof(MonStats2Record, nModeDirections) == 244);
static_assert(offsetof(MonStats2Record, dwModeMoves) == 260);
static_assert(offsetof(MonStats2Record, nResurrectMode) == 267);
static_assert(offsetof(MonStats2Record, wHtHeight) == 276);
static_assert(offsetof(MonStats2Record, dwAutomapCel) == 280);
static_assert(offsetof(MonStats2Record, nUtrans) == 290);
static_assert(offsetof(MonStats2Record, dwHeart) == 296);
static_assert(offsetof(MonStats2Record, nRestore) == 304);

struct MonSoundsRecord
{
    std::uint16_t wId; // monsounds name row
    std::uint8_t pad2[2];
    std::int32_t dwAttack1; // sounds rows
    std::int32_t dwAtt1Del;
    std::int32_t dwAtt1Prb;
    std::int32_t dwWeapon1;
    std::int32_t dwWea1Del;
    std::int32_t dwWea1Vol;
    std::int32_t dwAttack2;
    std::int32_t dwAtt2Del;
    std::int32_t dwAtt2Prb;
    std::int32_t dwWeapon2;
    std::int32_t dwWea2Del;
    std::int32_t dwWea2Vol;
    std::int32_t dwHitSound;
    std::int32_t dwHitDelay;
    std::int32_t dwDeathSound;
    std::int32_t dwDeaDelay;
    std::int32_t dwSkill[4];
    std::int32_t dwFootstep;
    std::int32_t dwFootstepLayer;
    std::int32_t dwFsCnt;
    std::int32_t dwFsOff;
    std::int32_t dwFsPrb;
    std::int32_t dwNeutral;
    std::int32_t dwNeuTime;
    std::int32_t dwInit;
    std::int32_t dwTaunt;
    std::int32_t dwFlee;
    struct Convert
    {
        std::uint8_t nMode;   // monmode row
        std::uint8_t nTarget; // monmode row
        std::uint8_t pad[2];
        std::int32_t dwSkill; // skills row
    } convert[3];
};
static_assert(sizeof(MonSoundsRecord) == MONSOUNDS_RECORD_SIZE);
static_assert(offsetof(MonSoundsRecord, dwSkill) == 68);
static_assert(offsetof(MonSoundsRecord, dwFlee) == 120);
static_assert(offsetof(MonSoundsRecord, convert) == 124);

struct MonPropEntry
{
    std::int32_t dwProp; // properties row
    std::int32_t dwPar;
    std::int32_t dwMin;
    std::int32_t dwMax;
};

struct MonPropRecord
{
    std::int32_t dwId; // monprop name row
    MonPropEntry props[MONPROP_DIFFICULTIES][MONPROP_PROPERTIES];
    std::uint8_t nChance[MONPROP_DIFFICULTIES][MONPROP_PROPERTIES];
    std::uint8_t pad310[2];
};
static_assert(sizeof(MonPropRecord) == MONPROP_RECORD_SIZE);
static_assert(offsetof(MonPropRecord, nChance) == 292);

struct NpcRecord
{
    std::int32_t dwNpc; // monstats row
    std::int32_t dwSellMult;
    std::int32_t dwBuyMult;
    std::int32_t dwRepMult;
    std::int32_t dwQuestFlag[3];
    std::int32_t dwQuestSellMult[3];
    std::int32_t dwQuestBuyMult[3];
    std::int32_t dwQuestRepMult[3];
    std::int32_t dwMaxBuy[3]; // normal, nightmare, hell
};
static_assert(sizeof(NpcRecord) == NPC_RECORD_SIZE);

// Indexes of other tables these columns look up; a null index reads as not found.
struct MonsterLooksLinks
{
    ExcelIndex* compCode;   // the compcode link table
    ExcelIndex* monMode;    // the monmode link table
    ExcelIndex* skills;     // skill names
    ExcelIndex* sounds;     // the sounds link table
    ExcelIndex* properties; // property codes
    ExcelIndex* monStats;   // monster class names
    // The MonSound row of a monster class, or -1; the monster table installs it.
    std::int32_t (*monSoundOfClass)(std::uint32_t monsterClass);
};
void DataTblsSetMonsterLooksLinks(const MonsterLooksLinks* links);

int DataTblsLoadMonStats2(HZARCHIVE archive);
int DataTblsLoadMonProp(HZARCHIVE archive);
int DataTblsLoadMonSounds(HZARCHIVE archive);
int DataTblsLoadNpc(HZARCHIVE archive);
void DataTblsFreeMonStats2();
void DataTblsFreeMonProp();
void DataTblsFreeMonSounds();
void DataTblsFreeNpc();

// The name indexes the tables fill while their text compiles (monstats names them).
ExcelIndex* DataTblsGetMonStats2Index();
ExcelIndex* DataTblsGetMonPropIndex();
ExcelIndex* DataTblsGetMonSoundsIndex();

const MonStats2Record* DataTblsGetMonStats2Record(std::int32_t row);
std::int32_t DataTblsGetMonStats2Count();
const MonPropRecord* DataTblsGetMonPropRecord(std::int32_t row);
std::int32_t DataTblsGetMonPropCount();
// Null when the table is not loaded or the row is outside it.
const MonSoundsRecord* DataTblsGetMonSoundsRecord(std::int32_t row);
std::int32_t DataTblsGetMonSoundsCount();
// The sound set a monster class names; null when either table is missing or the link is outside.
const MonSoundsRecord* DataTblsFindMonStatsRow(std::uint32_t monsterClass);
// The first vendor row of the monster class; null when none.
const NpcRecord* DataTblsFindNpcRecord(std::int32_t monsterClass);
std::int32_t DataTblsGetNpcCount();

// The FIELD_PARSE callback of the component columns: the slot comes as the offset.
void DataTblsParseMonComponent(const char* text, void* record, std::uint32_t slot, std::uint32_t length,
                               std::int32_t row, std::int32_t column);
