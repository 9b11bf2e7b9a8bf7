// Which skills a unit has and holds ready: raising a skill for skill points, granting and
// resetting skills, the left and right selection (a right-hand aura starts and stops with
// it), passive skills' states and stats, and pet limits that follow the summoning skills.
#pragma once

#include <cstdint>

#include "model/stats/stat_ids.h"

struct SGAMEDATA;
struct Unit;

inline constexpr std::int32_t SKILLS_STAT_FREE_SKILL_POINTS = kStatSkillPoints;
inline constexpr std::int32_t SKILLS_NEVER_SELECTED = 5;
inline constexpr std::int32_t SKILLS_STATE_CLEARED_ON_RIGHT = 85;
inline constexpr std::int32_t SKILLS_STAT_AURA_SKILL = kStatStateSkill;
inline constexpr std::int32_t SKILLS_STAT_AURA_LEVEL = kStatStateSkillLevel;
inline constexpr std::uint32_t SKILLS_OWN_SKILL = 0xFFFFFFFFu;

bool SkillsIsLearnableSkill(Unit* unit, std::int32_t skillId);
// The row's maxlvl, or 20 when it is 0 or less; 0 for an invalid id.
std::int32_t SkillsGetMaxLevel(std::int32_t skillId);
// What raising the own skill from a base level costs: the skpoints calc at that level, 1 without one.
std::int32_t SkillsGetRaiseCost(Unit* player, std::int32_t skillId, std::int32_t baseLevel);
// False when the points do not suffice or no record came back (the points are given back).
bool SkillsLearnSkill(Unit* player, std::int32_t skillId);
void SkillsAddSkill(Unit* unit, std::int32_t skillId, std::int32_t baseLevel, int keep);
// Refunds what every raise cost (the skpoints calc at each level up to the base level).
void SkillsResetClassSkills(SGAMEDATA* game, Unit* player);
void SkillsChangeUnitSkill(Unit* unit, int left, std::int32_t skillId, std::uint32_t ownerId);
void SkillsApplyPassiveStates(Unit* unit);
void SkillsRefreshUnitSkills(Unit* unit);
void SkillsUpdatePetLimit(SGAMEDATA* game, Unit* player, std::int32_t skillId);

// The skill-point command once sized: a CCMD_ status (2: told the client skill 0, or no points).
std::int32_t SkillsCmdAddSkillPoint(SGAMEDATA* game, Unit* player, std::int32_t skillId);
