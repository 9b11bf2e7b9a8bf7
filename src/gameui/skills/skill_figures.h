// The damage and attack figures of a skill as the descriptions and the character panel show
// them: weapon damage by hand, the unit's elemental damage, throwing weapons, charge states and
// the attack rating. Every product of stats a host sends is formed in 64 bits and the figure
// clamped to 32.
#pragma once

#include <cstdint>

struct Unit;
struct Skill;
struct SkillsRecord;

// The argument list of a figure function (the dual-wield split calls it per hand): the range
// and colour it adds to, two numbers whose meaning is the function's, the skill, and the weapon
// (null for the active one).
using SkillFigFn = void (*)(Unit* unit, std::int32_t* min, std::int32_t* max, std::int32_t* colour, std::int32_t a,
                            std::int32_t b, Skill* skill, std::int32_t c, Unit* weapon);

void SkillFigGetWeaponDamage(Unit* unit, std::int32_t* min, std::int32_t* max, std::int32_t* colour,
                             std::int32_t percent, std::int32_t flat, Skill* skill, std::int32_t share,
                             Unit* weapon);
void SkillFigGetElementalDamage(Unit* unit, std::int32_t* min, std::int32_t* max, std::int32_t* colour,
                                Skill* skill);
void SkillFigWeaponAndElemental(Unit* unit, std::int32_t* min, std::int32_t* max, std::int32_t* colour,
                                std::int32_t percent, std::int32_t flat, Skill* skill, std::int32_t share,
                                Unit* weapon);
void SkillFigAddWeaponShare(Unit* unit, std::int32_t* min, std::int32_t* max, std::int32_t* colour,
                            std::int32_t share, Skill* skill);
// The skill's own elemental range at the level (a burn totalled over its length).
void SkillFigGetSkillElemDamage(Unit* unit, std::int32_t skillId, const SkillsRecord* row, std::int32_t level,
                                std::int32_t* min, std::int32_t* max, std::int32_t* colour);
void SkillFigGetThrownDamage(Unit* unit, std::int32_t* min, std::int32_t* max, std::int32_t* colour,
                             std::int32_t percent, std::int32_t b, Skill* skill, std::int32_t c, Unit* weapon);
void SkillFigAddElemStats(Unit* unit, std::int32_t* min, std::int32_t* max, std::int32_t elemType);
void SkillFigAddAuraDamage(Unit* unit, std::int32_t* min, std::int32_t* max, std::int32_t* colour);
std::int32_t SkillFigGetAuraAttackBonus(Unit* player);
void SkillFigGetAttackRating(Unit* unit, std::int32_t* rating, std::int32_t* colour, std::int32_t level,
                             Skill* skill, Unit* weapon);
void SkillFigAttackAdapter(Unit* unit, std::int32_t* rating, std::int32_t* colour, std::int32_t* unused,
                           std::int32_t a, std::int32_t level, Skill* skill, std::int32_t c, Unit* weapon);
// One figure per hand: both hands for a dual-wield class with two usable weapons, else the
// main range only.
void SkillFigDualWieldSplit(Unit* unit, std::int32_t* mainMin, std::int32_t* mainMax, std::int32_t* mainColour,
                            std::int32_t* offMin, std::int32_t* offMax, std::int32_t* offColour, Skill* skill,
                            SkillFigFn fn, std::int32_t a, std::int32_t b);
Unit* SkillFigSelectOffHand(Unit* unit);
Unit* SkillFigSelectMainHand(Unit* unit);

// The element colours: 1 -> 1, 2 -> 9, 3 and 4 -> 3, 5 -> 2, 6 to 12 -> 0; -1 outside 1-12.
std::int32_t SkillFigElemColour(std::int32_t elemType);
// Always 0: the counted-skill lookup the hover notes take.
std::int32_t SpellSelCountLookup(Unit* unit, std::int32_t skillId);
