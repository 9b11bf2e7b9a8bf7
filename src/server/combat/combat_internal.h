// Shared pieces of the damage code: stat and state numbers and small unit queries.
#pragma once

#include <cstdint>

#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "server/combat/combat_hooks.h"
#include "server/combat/damage.h"

struct MonStatsRecord;
struct MonStats2Record;
struct DifficultyLevelsRecord;

namespace combat
{
enum Stat : std::int32_t
{
    kStr = 0,
    kDex = 2,
    kLife = 6,
    kMaxLife = 7,
    kMana = 8,
    kMaxMana = 9,
    kStamina = 10,
    kLevel = 12,
    kExperience = 13,
    kMaxDmgPct = 17,
    kMinDmgPct = 18,
    kAttackRating = 19,
    kMinDmg = 21,
    kMaxDmg = 22,
    kMinDmg2 = 23,
    kMaxDmg2 = 24,
    kDmgPct = 25,
    kExpDelta = 29,
    kDefense = 31,
    kDefMissile = 32,
    kDefMelee = 33,
    kReduction = 34,
    kMagicReduction = 35,
    kLifeDrainMin = 60,
    kPerFrameLife = 74,
    kExpPct = 85,
    kLastBlock = 95,
    kBlockSpeed = 102,
    kHalfFreeze = 118,
    kCannotFreeze = 153,
    kSkillOfState = 350,
    kLastLifeSent = 352,
};

enum State : std::int32_t
{
    kFrozen = 1,
    kPoisoned = 2,
    kChilled = 11,
    kStunned = 21,
    kDefenseZero = 52,
    kHold = 54,
    kNoHeal = 92,
    kChillLook = 107,
    kBurning = 115,
};

inline std::int32_t St(const Unit* u, std::int32_t stat) { return u ? StatsGetUnitStat(u, stat, 0) : 0; }
inline std::int32_t BaseSt(const Unit* u, std::int32_t stat) { return u ? StatsGetUnitBaseStat(u, stat, 0) : 0; }

inline bool IsPlayer(const Unit* u) { return u && u->unitType == UNIT_PLAYER; }
inline bool IsMonster(const Unit* u) { return u && u->unitType == UNIT_MONSTER; }

const MonStatsRecord* MonRow(const Unit* u);
const MonStats2Record* MonLooks(const Unit* u);
const DifficultyLevelsRecord* Difficulty(SGAMEDATA* game);
bool MonHasModeFlag(const Unit* u, int mode); // monstats2 mode flags (block, hit, knockback)
int HasTypeFlag(Unit* u, std::int32_t flag);
Unit* AiTarget(Unit* u);

// Queues the type-12 event that ends a unit's expired state lists at a frame.
void QueueStateExpiry(SGAMEDATA* game, Unit* unit, std::uint32_t frame);
// The remove callback of plain timed states: the state bit goes with the list.
void EndPlainState(Unit* unit, std::uint32_t state, StatList* list);
} // namespace combat
