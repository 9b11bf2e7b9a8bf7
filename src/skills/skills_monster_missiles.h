// The monsters' missile skills: chain and component variants of one missile, the frame
// missile, a hit then a missile, the aligned shot, the held inferno, the 16-point ring, the
// shot at the target, wandering missiles, the fan, the nova, the bow stats' arrows and the
// trail laid while walking.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct SkillsRecord;

inline constexpr std::int32_t SKILLS_TRAIL_MISSILE = 143;
inline constexpr std::int32_t SKILLS_TRAIL_SKILL = 173;
inline constexpr std::int32_t SKILLS_INFERNO_DEFAULT_LEN = 11;
inline constexpr std::int32_t SKILLS_COMPONENT_S3 = 10;
inline constexpr std::int32_t SKILLS_COMPONENT_S4 = 11;

// Start entry 53.
std::int32_t SkillsStartInferno(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
// Do entries 85, 88, 92, 93, 95 and 152, 99, 101, 102, 105, 106, 110, 148, 149.
std::int32_t SkillsDoChainMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFrameMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoHitThenMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoAlignedMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoInferno(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoRingMissiles(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoMissileAtTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoMonsterWanderingMissiles(SGAMEDATA* game, Unit* unit, std::int32_t skillId,
                                              std::int32_t level);
std::int32_t SkillsDoMissileFan(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoMissileNova(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc110(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoComponentMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoComponentMissileB(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// The inferno's helpers; the rewind is shared with the class skill of the same held attack.
void SkillsRewindInfernoAnim(const SkillsRecord* row, Unit* unit);
void SkillsEndInferno(SGAMEDATA* game, Unit* unit);
void SkillsSetInfernoMissileRange(Unit* caster, Unit* missile, std::int32_t skillId, std::int32_t level);
// Creation callback: most of a cast's missiles wander, each its own reproducible way.
void SkillsWanderingMissileInit(Unit* missile, std::uint32_t index);
// The 16-point ring's offsets and the fan's step across the aiming line, for the tests' tables.
void SkillsGetSmallRingPoint(std::int32_t k, std::int32_t* x, std::int32_t* y);
void SkillsGetFanStep(std::int32_t dx, std::int32_t dy, std::int32_t* sx, std::int32_t* sy);
// Each walk frame under state 22: missile 143 of skill 173 a step ahead of a unit on a new subtile.
void SkillsFireTrailMissile(SGAMEDATA* game, Unit* unit);
