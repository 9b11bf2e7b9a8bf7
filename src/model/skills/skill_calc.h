// Skill calcs (the compiled expressions of the skills and skilldesc tables' calc columns)
// with the named values and functions they read, and the level formulas of the skills
// table: damage, elemental damage and duration, to-hit, mana cost, masteries, kicks.
#pragma once

#include <cstdint>

struct Unit;

inline constexpr std::int32_t SKILLS_CALC_CODE_LAST = 72;
inline constexpr std::int32_t SKILLS_NO_CALC = -1;

std::int32_t SkillsEvaluateCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsEvaluateDescCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsGetCalcParam(Unit* unit, std::int32_t code, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsGetPassiveCalcByStat(Unit* unit, std::int32_t skillId, std::int32_t level, std::int32_t kind);

std::int32_t SkillsSumLevelBrackets(std::int32_t level, std::int32_t b1, std::int32_t b2, std::int32_t b3,
                                    std::int32_t b4, std::int32_t b5);
// min(a + (b - a) * (110 * L / (L + 6)) / 100, b).
std::int32_t SkillsRisingCurve(std::int32_t a, std::int32_t b, std::int32_t level);
std::int32_t SkillsGetDiminishingParam12(std::int32_t level, std::int32_t skillId);
std::int32_t SkillsGetDiminishingParam34(std::int32_t level, std::int32_t skillId);
std::int32_t SkillsGetDiminishingParam56(std::int32_t level, std::int32_t skillId);
std::int32_t SkillsGetElemMinDamage(Unit* unit, std::int32_t skillId, std::int32_t level, int withMastery);
std::int32_t SkillsGetElemMaxDamage(Unit* unit, std::int32_t skillId, std::int32_t level, int withMastery);
std::int32_t SkillsGetElemLength(Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsGetToHit(Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsGetMinDamage(Unit* unit, std::int32_t skillId, std::int32_t level, int withWeapon);
std::int32_t SkillsGetMaxDamage(Unit* unit, std::int32_t skillId, std::int32_t level, int withWeapon);
// The kick minimum (minimum non-zero) or maximum, 8.8.
std::int32_t SkillsGetKickDamage(Unit* unit, int minimum);
std::int32_t SkillsGetElemMastery(Unit* unit, std::int32_t element, std::int32_t value);
std::int32_t SkillsGetManaCost(std::int32_t skillId, std::int32_t level);
std::int32_t SkillsGetManaCostShifted(std::int32_t skillId, std::int32_t level);
std::int32_t SkillsGetAuraBonus(Unit* unit, std::int32_t skillId);
