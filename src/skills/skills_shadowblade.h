// The shadowblade's skills on the server: strikes that build up to three charges in a state,
// finishing moves that release every charge through the functions the charge's skill names
// for one, two and three charges, the charge bonuses of ordinary strikes, kicks and the
// combo, and the states that end when their bearer is hit.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DamageRecord;
struct SkillsRecord;

inline constexpr std::int32_t SKILLS_MAX_CHARGES = 3;
// A release's walk of the charge states is nested this deep at most (one per unit).
inline constexpr std::int32_t SKILLS_RELEASE_DEPTH = 8;

// Start entries 22-25 and 27.
std::int32_t SkillsStartNeedFieldTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartNeedMeleeTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartComboStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartNeedActionTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartSpeededKick(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// Do entries 33-35, 42, 46, 50 and 52.
std::int32_t SkillsDoFinishingBlow(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoChargeBuildingStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoClawStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoComboStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoChargeUpStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoReleaseFireBurst(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoStrikeOrTeleport(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// The charges' share of a hit: nothing unless the record's hit flag is set.
void SkillsAddChargeDamageBonus(Unit* attacker, DamageRecord* record);
void SkillsAddChargeEffects(Unit* attacker, DamageRecord* record);
// The finishing release: every charge state of the attacker runs its skill's release functions
// and goes. Nothing without a landed pending hit on an action target in melee range.
void SkillsReleaseCharges(SGAMEDATA* game, Unit* attacker, const DamageRecord* pending);

// One kick queued as the attacker's pending hit on the target, and a kick's damage.
void SkillsQueueKickHit(SGAMEDATA* game, Unit* attacker, Unit* target, const SkillsRecord* row,
                        std::int32_t skillId, std::int32_t level, bool finisher);
void SkillsFillKickDamage(SGAMEDATA* game, DamageRecord* record, Unit* attacker, Unit* target,
                          std::int32_t skillId, std::int32_t level);

// The combat hook: states whose row has remhit end when their bearer is hit.
void SkillsRemoveRemhitStates(Unit* unit);
