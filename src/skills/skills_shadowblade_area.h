// The shadowblade's area and missile skills: bursts and hits around a point or the caster,
// missiles over a circle, a ring from the target, novas whose missiles wander or zig-zag,
// sprays and missiles near the target. The random spreads run on seeds the clients can repeat.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct SkillsSearchContext;

inline constexpr std::int32_t SKILLS_ZIGZAG_MISSILE = 568;
inline constexpr std::int32_t SKILLS_NOVA_PARAM_ROW = 280;
inline constexpr std::int32_t SKILLS_ZIGZAG_TURN_EVERY = 15;
inline constexpr std::int32_t SKILLS_SPRAY_SPAN = 40;

// Do entries 36-41, 43, 53, 54, 142 and 143.
std::int32_t SkillsDoMissileRingAtTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoNovaAtTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoChargedBurst(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoMissilesInCircle(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoChargeMissileAtTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoMissileSpray(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoMissilesNearTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoDamageAround(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoHitAroundOutsideTown(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoHitAround(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoZigzagNovaAtTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// Missiles from the caster toward random points near its skill target; 0 without a target point.
std::int32_t SkillsFireMissilesNearTarget(SGAMEDATA* game, Unit* caster, Unit* owner, std::int32_t missileClass,
                                          std::int32_t count, std::int32_t spread, std::int32_t skillId,
                                          std::int32_t level);

// Radius-walk callbacks: the argument is a damage record (a copy is applied to the unit).
std::int32_t SkillsApplyDamageCopy(SkillsSearchContext* context, Unit* unit);
// Creation callbacks of the novas' missiles; the argument seeds the missile's path.
void SkillsWanderPathCallback(Unit* missile, std::uint32_t argument);
void SkillsZigzagPathCallback(Unit* missile, std::uint32_t argument);
