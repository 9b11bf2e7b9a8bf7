// The ranger's skills, which many rows of other classes use too: a hit or a shot with the
// skill's numbers, sequences of shots and strikes from one mode, a line of missiles, missiles
// through a target and a chain shot, a state on the units around, and two summons.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::int32_t SKILLS_SUMMON_MODIFIER = 21;
inline constexpr std::int32_t SKILLS_SUMMON_OVERLAY = 171;
inline constexpr std::int32_t SKILLS_STATE_SUMMONED = 93;
inline constexpr std::int32_t SKILLS_SUMMON_FIRST_THINK_SHORT = 20;
inline constexpr std::uint32_t SKILLS_LINE_FLAGGED = 0x10000;

// Start entries 4-10 and 37.
std::int32_t SkillsStartNeedAmmunition(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartNeedTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartQueueSkillHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartWeaponHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartShotSequence(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartStrikeSequence(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartLightningHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartFixedStrikes(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// Do entries 6-8 and 10-16.
std::int32_t SkillsDoStateAround(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoSkillHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoMissileLine(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoAimedMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoMissilesThroughTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoShotSequence(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoStrikeSequence(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoChainShot(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoBoundSummon(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoPetSummon(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// Adds its argument to the new missile's damage percent (stat 25); 0 adds nothing.
void SkillsAddDamagePercentCallback(Unit* missile, std::uint32_t argument);
// srvmissilea for a hand weapon of class 1 or a negative class, else srvmissileb; -1 when
// that names no missile row.
std::int32_t SkillsGetWeaponMissile(Unit* unit, std::int32_t skillId);
// The first point and the step of a line of n missiles across the aim from (x, y) to (tx, ty).
void SkillsGetMissileLine(std::int32_t x, std::int32_t y, std::int32_t tx, std::int32_t ty, std::int32_t n,
                          std::int32_t* firstX, std::int32_t* firstY, std::int32_t* stepX, std::int32_t* stepY);
