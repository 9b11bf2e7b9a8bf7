// Skill damage and hits: the skill's rolled physical and elemental damage written into a
// damage record, the hit rolls, applying a record to one unit or to every unit in a radius,
// and three effects on the target's mode: a stun, a forced attack, a queued hit resolved now.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DamageRecord;
struct SkillsRecord;

inline constexpr std::int32_t SKILLS_RANDOM_ELEMENT_LENGTH = 50;
inline constexpr std::int32_t SKILLS_STATE_STUNNED = 21;
inline constexpr std::int32_t SKILLS_STATE_NO_HIT = 54;

// The minimum when max - min is 0 or less (no seed step).
std::int32_t SkillsRollBetween(Unit* unit, std::int32_t minimum, std::int32_t maximum);
std::int32_t SkillsRollDamage(Unit* unit, DamageRecord* record, std::int32_t skillId, std::int32_t level);
void SkillsSetSkillDamage(Unit* unit, DamageRecord* record, std::int32_t skillId, std::int32_t level);
void SkillsAddElementalDamage(Unit* unit, DamageRecord* record, std::int32_t elementType, std::int32_t amount,
                              std::int32_t length, std::int32_t* resistStat, std::int32_t* element);
void SkillsSetElementalLength(Unit* unit, DamageRecord* record, std::int32_t length, std::int32_t skillId);
std::uint32_t SkillsRollSkillHit(SGAMEDATA* game, Unit* attacker, Unit* target, const SkillsRecord* row,
                                 std::int32_t skillId, std::int32_t level, DamageRecord* record,
                                 std::int32_t extra);
std::uint32_t SkillsRollHitWithFlags(SGAMEDATA* game, Unit* attacker, Unit* target, std::uint32_t resultFlags,
                                     std::int32_t toHit, DamageRecord* record, std::int32_t extra);
void SkillsGetSummonerSkillDamage(Unit* monster, std::uint32_t reserved, std::int32_t out[3]);
void SkillsApplyDamageToUnit(SGAMEDATA* game, Unit* attacker, Unit* target, const DamageRecord* record);
std::int32_t SkillsDamageUnitsInRadius(SGAMEDATA* game, Unit* caster, std::int32_t x, std::int32_t y,
                                       std::int32_t radius, const DamageRecord* record, std::uint32_t filter);
bool SkillsResolveAttack(SGAMEDATA* game, Unit* unit);
// Resolves the attacker's pending hit on the target and notes on its used skill whether it
// landed (target id 1, else 0), for the steps that follow a strike.
void SkillsResolveHitAndNoteIt(SGAMEDATA* game, Unit* attacker, Unit* target);
std::int32_t SkillsStunMonster(SGAMEDATA* game, Unit* attacker, Unit* target, std::int32_t frames);
// 0 for a missing game, unit or other unit.
std::int32_t SkillsForceAttack(SGAMEDATA* game, Unit* unit, Unit* other);
