// The warden's strikes: a weapon strike queued as a pending hit with the striker's share of it
// paid out of its own life, the shield strike, the charge that strikes on arrival, the strike
// that cycles its element, the hit that turns a monster for a while, two missile skills, the
// shield test and the melee damage a defender reflects.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct StatList;
struct DamageRecord;

inline constexpr std::int32_t SKILLS_STATE_CHARGING = 18;
inline constexpr std::int32_t SKILLS_STATE_CONVERTED_LEVEL = 109;
inline constexpr std::int32_t SKILLS_STATE_SHIELD_BONUS = 101;
inline constexpr std::int32_t SKILLS_OVERLAY_CHARGE_HIT = 147;
inline constexpr std::int32_t SKILLS_STAT_REFLECT = 131;
inline constexpr std::int32_t SKILLS_CHARGE_FRAME_DEFAULT = 7;

// Start entries 29, 31, 35 and 36.
std::int32_t SkillsStartWeaponStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartChargeStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartElementCycleStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartFunc36(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// Do entries 64, 67, 73, 79, 80 and 150.
std::int32_t SkillsDoSelfDamageShare(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoChargeStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc73(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoConvertOnHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc80(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoShieldStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// The first row of the used skill's sequence whose event is the strike (1), counted from 0;
// 7 when the unit has no sequence rows or none strikes.
std::int32_t SkillsGetChargeStrikeFrame(Unit* unit);
// The striker's share of a pending hit: base x percent / 100 in 64 bits.
std::int32_t SkillsSelfDamageShare(std::int32_t base, std::int32_t percent);
// The end of a conversion: the monster's side, level and life come back.
void SkillsEndConversion(Unit* unit, std::uint32_t state, StatList* list);
// A melee hit that landed: the defender's stat 131 percent of its physical damage goes back
// to the attacker (an eighth of it, rounded, against players and special monsters).
void SkillsReflectDamage(SGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record);
