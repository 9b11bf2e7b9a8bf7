// Damage on the server: the one record every attack carries, the rolls that fill it from the
// attacker and shape it for the defender, the pending hits of melee swings, the application
// of a record to a defender with the timed states it leaves, and the defender's reaction,
// death and the experience a kill gives.
//
// Amounts are fixed point with 8 fraction bits (256 is one point of life); lengths are in
// game frames; percentages are whole numbers.
#pragma once

#include "server/damage_record.h"

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct StatList;
using StatRemoveCallback = void (*)(Unit* parentUnit, std::uint32_t state, StatList* list);

// Avoidance codes of the block and avoidance rolls.
inline constexpr std::int32_t AVOID_BLOCK = 1;
inline constexpr std::int32_t AVOID_AVOID = 2;
inline constexpr std::int32_t AVOID_DODGE = 4;
inline constexpr std::int32_t AVOID_EVADE = 8;
inline constexpr std::int32_t AVOID_WEAPON_BLOCK = 16;

inline constexpr std::int32_t DMG_INT_MAX = 0x7FFFFFFF;
inline constexpr std::int32_t DMG_INT_MIN = -0x7FFFFFFF - 1;

constexpr std::int32_t DmgClamp(std::int64_t v)
{
    return v > DMG_INT_MAX ? DMG_INT_MAX : v < DMG_INT_MIN ? DMG_INT_MIN : static_cast<std::int32_t>(v);
}

// value x percent / 100, truncating toward zero. Large values are divided first and large
// percentages are divided first, so results match the damage tables; the products are
// taken in 64 bits and a result past 32 bits is capped instead of wrapping.
constexpr std::int32_t PercentOf(std::int32_t value, std::int32_t percent)
{
    const std::int64_t v = value;
    const std::int64_t p = percent;
    if (v > 0x100000)
        return DmgClamp((v / 100) * p);
    if (p > 0x10000)
        return DmgClamp((p / 100) * v);
    return DmgClamp((v * p) / 100);
}

// (v x f) / 128 truncating; the wide form of the weapon roll divides large values first.
constexpr std::int32_t DmgScale(std::int32_t value, std::int32_t factor)
{
    return DmgClamp(std::int64_t(value) * factor / 128);
}
constexpr std::int32_t DmgScaleWide(std::int32_t value, std::int32_t factor)
{
    if (value <= 0x100000)
        return DmgClamp(std::int64_t(value) * factor / 128);
    return DmgClamp(std::int64_t(value / 128) * factor);
}

// ---- the element table ----

struct DamageElementRow
{
    char tag[5];
    std::int32_t DamageRecord::*field;
    std::int32_t resistStat;    // -1 none
    std::int32_t maxResistStat; // -1 none
    std::int32_t pierceStat;    // the attacker's; -1 none
    std::int32_t absorbPercentStat;
    std::int32_t absorbFlatStat;
    std::int32_t reductionKind; // 0 none, 1 stat 34, 2 stat 35
    bool monsterOnly;           // used only when the attacker is a plain monster
    bool multiplied;            // takes the attacker-defender multiplier
};
inline constexpr int DAMAGE_ELEMENT_ROWS = 12;
extern const DamageElementRow DamageElementTable[DAMAGE_ELEMENT_ROWS];

// ---- unit kinds as the damage code tells them apart ----

int SUnitDmgIsPlainMonster(Unit* unit);
int SUnitDmgIsHireling(Unit* unit);
int SUnitDmgIsPlayerOwned(Unit* unit);

// ---- attack damage ----

std::int32_t SUnitDmgRollRange(Unit* unit, std::int32_t min, std::int32_t max, std::int32_t percentMin,
                               std::int32_t percentMax, std::int32_t flat);
std::int32_t SUnitDmgRollStatRange(Unit* unit, std::int32_t minStat, std::int32_t maxStat,
                                   std::int32_t percentStat, std::int32_t current);
std::int32_t SUnitDmgGetWeaponDamage(Unit* unit, int useStats, Unit* item, std::int32_t min, std::int32_t max,
                                     std::int32_t percentBonus, std::int32_t flat, std::uint8_t scale);
void SUnitDmgComputeAttackDamage(SGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record,
                                 std::int32_t selectWeapon, std::uint8_t scale);
void SUnitDmgApplyDefenseModifiers(SGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record);
void SUnitDmgRollSkillDamage(Unit* unit, std::int32_t skill, std::int32_t level, DamageRecord* record);
void SUnitDmgAddSkillWeaponDamage(SGAMEDATA* game, Unit* unit, Unit* item, std::int32_t skill, std::int32_t level,
                                  DamageRecord* record);
std::int32_t SUnitDmgGetColdEffect(SGAMEDATA* game, Unit* unit);

// Runs a unit's unit events of a kind for a hit. The record is reachable from the
// callbacks through SUnitDmgGetEventRecord while they run (the event value is `total`).
std::int32_t SUnitDmgRunUnitEvents(SGAMEDATA* game, std::uint8_t kind, Unit* unit, Unit* other,
                                   DamageRecord* record);
DamageRecord* SUnitDmgGetEventRecord(SGAMEDATA* game);

// ---- hit resolution and pending hits ----


using SUnitDmgAreaFilter = std::int32_t (*)(SGAMEDATA* game, Unit* source, Unit* unit);

int SUnitDmgRollToHit(Unit* attacker, Unit* defender, std::int32_t ratingBonus, int missile);
std::int32_t SUnitDmgRollBlock(SGAMEDATA* game, Unit* attacker, Unit* defender, int missile, int useBlock);
std::int32_t SUnitDmgRollAvoidance(Unit* attacker, Unit* defender, int missile);
std::int32_t SUnitDmgGetWeaponBlockChance(Unit* unit);
std::uint32_t SUnitDmgRollHitResult(SGAMEDATA* game, Unit* attacker, Unit* defender, std::int32_t ratingBonus,
                                    std::int32_t rangeReduction);
void SUnitDmgQueuePendingHit(SGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record,
                             std::uint8_t scale);
void SUnitDmgResolvePendingHit(SGAMEDATA* game, Unit* attacker, Unit* defender);
int SUnitDmgHitUnitsAround(SGAMEDATA* game, Unit* source, std::int32_t x, std::int32_t y, std::int32_t radius,
                           DamageRecord* record, int hitLinked, int hitLinkedLinked, SUnitDmgAreaFilter filter,
                           std::uint32_t searchFlags);
// The same area hit with a unit as the attacker itself (never hit): each unit takes the
// record directly.
int SUnitDmgHitUnitsAroundFrom(SGAMEDATA* game, Unit* attacker, std::int32_t x, std::int32_t y,
                               std::int32_t radius, DamageRecord* record, std::uint32_t searchFlags);

// ---- applying damage and status effects ----

void SUnitDmgApplyDamage(SGAMEDATA* game, Unit* attacker, Unit* defender, int applyModifiers,
                         DamageRecord* record);
void SUnitDmgHealLife(Unit* unit, std::int32_t amount);
// A state for a length of frames with a stat list of its own (owned by the source, which may
// be null), replacing the unit's earlier list of that state; the callback (default: the state
// ends) runs when it expires or is taken away. Null when the unit keeps no stats.
StatList* SUnitApplyTimedState(SGAMEDATA* game, Unit* source, Unit* unit, std::int32_t state, std::int32_t length,
                               StatRemoveCallback callback);
void SUnitDmgApplyChill(Unit* attacker, Unit* defender, std::int32_t length);
// Expiry callbacks of the chilled and frozen state lists.
void SUnitDmgEndChill(Unit* unit, std::uint32_t state, StatList* list);
void SUnitDmgEndFreeze(Unit* unit, std::uint32_t state, StatList* list);

// ---- hit reactions, death and experience ----

struct KillPartyRecord
{
    Unit* victim;
    Unit* members[8];
    std::int32_t levels[8];
    std::int32_t count;
    std::int32_t levelSum;
};

void SUnitDmgResolveHitOutcome(SGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record);
int SUnitDmgSkipsHitRecovery(Unit* unit, DamageRecord* record, std::int32_t hitClass);
void SUnitDmgKillUnit(SGAMEDATA* game, Unit* victim, Unit* killer, int petDeath);
// Sets or clears the movement-skill state; clearing drops a monster's queued AI events
// and carries out a death deferred meanwhile.
void SUnitSetDeferDeathState(SGAMEDATA* game, Unit* unit, int on);
// Queues a unit's next AI event. New AI work ends a monster's movement-skill hold first
// (and so the death it deferred): every AI event a monster gets is queued here.
void SUnitQueueAiEvent(SGAMEDATA* game, Unit* unit, std::uint32_t frame, std::uint32_t param1,
                       std::uint32_t param2);
void SUnitDmgReleaseDeathObject(Unit* victim, std::int32_t objectClass);
void SUnitDmgShareKillExperience(SGAMEDATA* game, Unit* killer, Unit* victim);
std::int32_t SUnitDmgScaleExperience(SGAMEDATA* game, Unit* unit, std::int32_t unitLevel, std::int32_t victimLevel,
                                     std::int32_t experience);
void SUnitDmgGiveHirelingExperience(SGAMEDATA* game, Unit* owner, Unit* hireling, std::int32_t hirelingLevel,
                                    std::int32_t amount);
void SUnitDmgGivePlayerExperience(SGAMEDATA* game, Unit* player, std::int32_t level, std::int32_t amount);
void SUnitDmgGiveExperience(SGAMEDATA* game, Unit* unit, std::int32_t amount);
void SUnitDmgRaiseToLevel(SGAMEDATA* game, Unit* unit, std::int32_t level);
// Party iteration callback: adds a member within reach of the record's victim.
void SUnitDmgCollectPartyMember(SGAMEDATA* game, Unit* unit, void* record);
