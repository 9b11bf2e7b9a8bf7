// Missile damage: the damage record rebuilt from a missile's own stats when it hits, the
// element part of its row's EType for area hits, the damage functions that reshape the
// record, and its delivery to the target through the combat code (server/combat/damage.h).
#pragma once

#include <cstdint>

struct DamageRecord;
struct SGAMEDATA;
struct Unit;

// Missile element types (the row's EType).
inline constexpr std::int32_t MISSILE_ELEM_TYPES = 13;

std::int32_t MissModeRollStatRange(Unit* missile, std::int32_t minStat, std::int32_t maxStat,
                                   std::int32_t percentStat);
void MissModeFillDamage(SGAMEDATA* game, Unit* missile, Unit* target, DamageRecord* record);
std::int32_t MissModeFillElemDamage(SGAMEDATA* game, Unit* missile, Unit* target, DamageRecord* record);
void MissModeSetElemLength(Unit* missile, DamageRecord* record, std::int32_t value);
void MissModeClearDamageParts(Unit* missile, DamageRecord* record);
void MissModeAddElemDamage(Unit* missile, DamageRecord* record, std::int32_t amount);
void MissModeApplyHit(SGAMEDATA* game, Unit* missile, Unit* target, DamageRecord* record);
void MissModeDeliverHit(SGAMEDATA* game, Unit* missile, Unit* target, DamageRecord* record);
// Runs the row's damage function (numbers 1 to 14; others do nothing).
void MissModeRunDamageFunction(SGAMEDATA* game, Unit* missile, Unit* target, DamageRecord* record);
// The dispatcher's damage step: fill, the row's damage function, apply.
void MissModeDamageTarget(SGAMEDATA* game, Unit* missile, Unit* target);
// The owner's to-hit roll against the target for a missile with a to-hit bonus.
int MissModeRollToHit(Unit* owner, Unit* target, std::int32_t ratingBonus);
// Every unit within radius of the missile takes a copy of the record, the owner attacking.
void MissModeAreaDamage(SGAMEDATA* game, Unit* missile, std::int32_t radius, DamageRecord* record);
