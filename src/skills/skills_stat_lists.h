// Stat lists filled from a skill's aura or passive columns, and the fitting out of a freshly
// summoned monster from its summoning skill (stats, state, life bonus, skills, events, level).
#pragma once

#include <cstdint>

#include "model/stats/stat_ids.h"

struct SGAMEDATA;
struct Unit;
struct StatList;
struct SkillsRecord;

inline constexpr std::int32_t SKILLS_STAT_MAX_LIFE = kStatMaxLife;
inline constexpr std::int32_t SKILLS_STAT_LEVEL = kStatLevel;
inline constexpr std::int32_t SKILLS_STAT_ATTACK_RATING = kStatAttackRating;
inline constexpr std::int32_t SKILLS_STAT_DEFENSE = kStatDefense;
inline constexpr std::uint32_t SKILLS_EVENT_KEEP_ITEM_STAT = 2;

// A row of none takes the row of the skill id; zero values are not written; stat 68 also
// writes 69.
void SkillsFillSkillStatList(Unit* unit, StatList* list, const SkillsRecord* row, std::int32_t skillId,
                             std::int32_t level);
void SkillsFillPassiveStatList(Unit* unit, StatList* list, const SkillsRecord* row, std::int32_t skillId,
                               std::int32_t level);

// 0 for skill id 0 or a failed allocation, 1 when done. Equipment and modifiers go through
// hooks when set (their routines belong to the class skills and the monster code).
std::int32_t SkillsInitSummon(SGAMEDATA* game, Unit* owner, Unit* summon, std::int32_t skillId, std::int32_t level,
                              std::int32_t equipmentLevel);
// The equipment level SkillsInitSummon hands on: the given one, else min(owner level, max(3 x level, 1)).
std::int32_t SkillsGetSummonEquipmentLevel(Unit* owner, std::int32_t level, std::int32_t equipmentLevel);
using SkillsEquipMonsterFn = void (*)(SGAMEDATA* game, Unit* owner, Unit* summon, std::int32_t skillId,
                                      std::int32_t level, std::int32_t equipmentLevel, std::int32_t flags);
void SkillsSetEquipMonsterHook(SkillsEquipMonsterFn fn);
// The champion/unique modifier a summon gets (sumumod 1-42); the monster code sets it.
using SkillsAddModifierFn = void (*)(SGAMEDATA* game, Unit* summon, std::int32_t modifier, std::int32_t flag);
void SkillsSetAddModifierHook(SkillsAddModifierFn fn);

// 0 when no monlvl row fits.
std::int32_t SkillsSetSummonLevel(SGAMEDATA* game, Unit* owner, Unit* summon, std::int32_t monsterLevel,
                                  std::int32_t skillLevel);
// The level a summon gets without a monster level: min(max(owner x 3 / 4 + skill level, 1), owner).
std::int32_t SkillsGetSummonLevel(std::int32_t ownerLevel, std::int32_t skillLevel);
