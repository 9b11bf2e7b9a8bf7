// A monster's server state: the record hung on the unit (the model's MonsterData first, so
// the shared queries read it), its set-up for the game's difficulty and number of players,
// freeing it, changing its class in place, and the small per-monster values.
#pragma once

#include <cstdint>

#include "model/stats/stat_ids.h"
#include "model/units/unit.h"

struct SGAMEDATA;
struct DungeonRoom;
struct MonStatsRecord;
struct AiControlRecord;
struct MoveRequestRecord;

inline constexpr int MONSTER_MODIFIER_IDS = 9;
// LastMode before any change was kept.
inline constexpr std::uint32_t MONSTER_LAST_MODE_UNSET = 1;
inline constexpr std::int32_t MONSTER_REGEN_LIMIT = 4095;
// The class that must never die through the death mode: it drops nothing.
inline constexpr std::uint32_t MONSTER_CLASS_DEATHLESS = 344;

// The list that holds the attack stats of the current mode.
inline constexpr std::uint32_t MONSTER_ATTACK_LIST_FLAGS = 1;

struct MonsterServerData
{
    MonsterData base;
    const MonStatsRecord* monStats; // null when the class is outside the table
    std::uint16_t nameId;
    std::uint32_t typeFlags;
    std::uint8_t modifierIds[MONSTER_MODIFIER_IDS];
    std::uint16_t superUniqueIndex;
    AiControlRecord* aiRecord;
    MoveRequestRecord* moveRequest;
    void* visitorList;
    std::uint32_t orderTarget;
    std::uint32_t orderKind;
    void* spawnArea;
    std::uint32_t lastMode;
    std::uint32_t spawnLevel;
    std::uint16_t flagWord2;
    std::uint8_t initialised;     // MonsterInitMonster ran (on the first placement)
    std::uint32_t lastBurstFrame; // modifier 17's last burst
};

struct MonsterScaling
{
    std::uint32_t lifeBonus; // percent
    std::uint32_t expBonus;  // percent
    std::uint32_t skillBonus;
    std::uint32_t difficulty;
    std::uint32_t playerCount;
};

// Null for an absent unit, another type, or a monster whose record is not the server's.
MonsterServerData* MonsterGetData(Unit* unit);
// Puts the server's record on a freshly allocated monster unit (the model's part copied).
void MonsterAttachServerData(SGAMEDATA* game, Unit* unit);

void MonsterInitMonster(SGAMEDATA* game, DungeonRoom* room, Unit* unit, std::uint32_t unitId);
std::int32_t MonsterStartSpawnMode(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y);
void MonsterFreeMonsterData(SGAMEDATA* game, Unit* unit);
// Gives the monster the skill at the level: through the skill code's hook when it is installed,
// else at that base level (a skill list is made when it has none).
void MonsterAddSkill(Unit* unit, std::int32_t skillId, std::int32_t level);
void MonsterFreeAllMonsters(SGAMEDATA* game);
int MonsterChangeClass(SGAMEDATA* game, Unit* unit, std::uint32_t classId, std::uint32_t animMode);

void MonsterRollComponents(const std::uint8_t* componentSets, Unit* unit);
int MonsterHasAnyComponent(Unit* unit);
void MonsterGetSpawnScaling(SGAMEDATA* game, MonsterScaling* out, DungeonRoom* room, Unit* unit);
std::uint32_t MonsterGetPlayerCountBonus(std::uint32_t players);
// The difficulty columns count (the game's type code or its ladder flag); else column 0.
int MonsterUsesDifficultyColumns(const SGAMEDATA* game);

std::uint32_t MonsterGetLastMode(Unit* unit);
void MonsterSetLastMode(Unit* unit, std::uint32_t value);
std::uint32_t MonsterGetSpawnLevel(Unit* unit);
void MonsterSetSpawnLevel(Unit* unit, std::uint32_t levelId);
int MonsterTestFlagWord2(Unit* unit, std::uint16_t mask);
void MonsterChangeFlagWord2(Unit* unit, std::uint16_t mask, int set);
int MonsterIsMonsterUnit(Unit* unit);

// x + x * percent / 100 in 64 bits, capped at the 32-bit limits.
std::int32_t MonsterAddPercent(std::int32_t x, std::int32_t percent);
