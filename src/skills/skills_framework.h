// The framework's own skills that class skills reuse through their rows: the plain attack
// (melee or missile weapon), a hit with the skill's base damage, an attack that leaves
// states on the target and the attacker, throwing a hand's weapon and unsummoning a pet.
#pragma once

#include <cstdint>

#include "model/stats/stat_ids.h"

struct SGAMEDATA;
struct Unit;

inline constexpr std::int32_t SKILLS_STAT_BOW_MISSILE = kStatArrowLevel;
inline constexpr std::int32_t SKILLS_STAT_BOW_MISSILE_B = kStatBoltLevel;
inline constexpr std::int32_t SKILLS_STAT_ATTACK_RATING_BONUS = kStatToHitBonus;
inline constexpr std::int32_t SKILLS_STAT_THROWABLE = kStatThrowable;
inline constexpr std::int32_t SKILLS_ITEM_TYPE_LOBBED = 38;
inline constexpr std::int32_t SKILLS_MISSILE_BOW_STAT = 27;
inline constexpr std::int32_t SKILLS_MISSILE_BOW_STAT_B = 41;
inline constexpr std::int32_t SKILLS_MISSILE_CLASS7 = 31;

// Start entries 1, 2, 3 and 65.
std::int32_t SkillsStartAttack(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartBaseDamageHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartUnsummon(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartCheckAmmunition(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
// Do entries 1-5.
std::int32_t SkillsDoAttack(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoStateAttack(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoThrow(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoUnsummon(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoThrowOther(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// The missile a missile-weapon attack fires: 27 with stat 157 (its value the level), 41 with
// stat 158, 31 for weapon class 7, else 0.
std::int32_t SkillsGetAttackRateKind(Unit* unit, std::int32_t* level);
// The missile the plain attack's shot fires: that kind, or for 0 and 31 the skill's
// srvmissilea (the level left as given); -1 when that names no missile.
std::int32_t SkillsGetAttackMissile(Unit* unit, std::int32_t skillId, std::int32_t* level);

// The state-skill attack a melee-only state asks for: a hit queued on the action target with
// the to-hit of the skills the unit's disguise states carry (the shapeshifter's file).
std::int32_t SkillsAttackWithStateSkills(SGAMEDATA* game, Unit* unit, std::int32_t level);
