// The shapeshifter's skills on the server: shapes that the same skill toggles off, a state
// that stacks a counter with every hit, states that strike or shoot around the unit every few
// frames, a finishing hit that leaves a timed state and a missile on its target, a channelled
// missile; strikes with leech and a leader heal, missile spreads (wandering bunches, a line
// across the aim, a cross, a free spot, a life by distance) and a burst; pets, spawns from
// monster data, fixed minions, a corpse that spawns others, and a conversion within a family.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct StatList;

inline constexpr std::int32_t SKILLS_STAT_SHAPE_STACK = 169;
inline constexpr std::int32_t SKILLS_STATE_SPAWN_ON_DEATH = 110;
inline constexpr std::int32_t SKILLS_STATE_FAMILY_CONVERTED = 142;
inline constexpr std::int32_t SKILLS_STATE_LEADER_SHOT = 118;
inline constexpr std::int32_t SKILLS_STATE_SUMMON_MARK = 150;
inline constexpr std::int32_t SKILLS_STAT_CONVERTED_CLASS = 355;
inline constexpr std::int32_t SKILLS_CONVERT_FAMILY = 453;
inline constexpr std::int32_t SKILLS_SPAWN_DEFAULT_CLASS = 551;

// A strike lands only on a living player or monster the caster may attack, whatever unit a
// command named: that target, or null.
Unit* SkillsGetStrikeTarget(SGAMEDATA* game, Unit* caster);

// ---- shapes, stacking and periodic states ----

std::int32_t SkillsStartFunc56(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartFunc57(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartFunc59(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoToggleShapeState(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc120(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc121(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc124(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc126(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
// The state-active steps a state names in its srvactivefunc.
std::int32_t SkillsDoFunc145(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc146(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// The mode the graphics override of the unit's transformed state names, else the default.
std::uint32_t SkillsGetShapeSkillMode(Unit* unit, std::uint32_t defaultMode);
void SkillsEndShapeState(Unit* unit, std::uint32_t state, StatList* list);
// 1 when the unit has an action target (a pending hit is queued on it), else 0.
std::int32_t SkillsAttackWithStateSkills(SGAMEDATA* game, Unit* unit, std::int32_t level);
// 1 for a level above 0 (whether or not the target took the state), else 0.
std::int32_t SkillsApplyTimedTargetState(SGAMEDATA* game, Unit* caster, Unit* target, std::int32_t frames,
                                         std::int32_t skillId, std::int32_t level);

// ---- attacks and missiles ----

std::int32_t SkillsStartFunc58(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartFunc60(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoWanderingMissilesAimed(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoWanderingMissiles(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc122(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc123(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc125(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc127(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc130(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc132(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc134(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc136(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc138(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc139(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
// n wandering missiles toward the skill target, the first aimed straight at it when asked: 1.
std::int32_t SkillsFireWanderingMissiles(SGAMEDATA* game, Unit* unit, std::int32_t count, std::int32_t missile,
                                         std::int32_t skillId, std::int32_t level, int firstAimed);
// The life a missile of total life L gets at distance d (at least 1) from its caster.
std::int32_t SkillsGetDistanceMissileLife(std::int32_t distance, std::int32_t life);

// ---- summons, spawns and conversions ----

std::int32_t SkillsStartFunc62(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartFunc63(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoSummonPet(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc115(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoSummonAtTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc128(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc131(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc133(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc135(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc137(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc140(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
bool SkillsCanReceiveState110(SGAMEDATA* game, Unit* unit);
void SkillsEndState110(Unit* unit, std::uint32_t state, StatList* list);
// The class `steps` links along NextInClass from `start`; an invalid link ends the walk as it is.
std::int32_t SkillsWalkClassChain(std::int32_t start, std::int32_t steps);
