// The shadowblade's states, summons and conversion: a repeating missile kept open by a state,
// self states, summons placed at the caster or the target point, the shadow with its stats,
// items and lifetime, monsters turned to the caster's side for a while, and the equipping of
// monsters from the monster equipment table.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct StatList;
struct SkillsRecord;

inline constexpr std::int32_t SKILLS_STATE_CONVERTED = 53;
inline constexpr std::int32_t SKILLS_STATE_LEVEL_CAP = 109;
inline constexpr std::uint32_t SKILLS_AI_STATE_CONVERTED = 11;
inline constexpr std::uint32_t SKILLS_AI_STATE_AURA_TARGET = 10;
// A leader chain longer than this, or one that comes back to a unit, gives no owner.
inline constexpr std::int32_t SKILLS_OWNER_CHAIN_MAX = 16;

// Start entries 26 and 28.
std::int32_t SkillsStartTimedMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartSelfState(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
// Do entries 44, 45, 47, 49 and 51.
std::int32_t SkillsDoSummonAtCaster(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoPlaceSummonAtTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoStateWithTargetAura(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoSummonShadow(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoConvertInRadius(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// The repeating missile's one shot when its pace allows: 1 when fired.
std::int32_t SkillsFireTimedMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
void SkillsEndRepeatState(Unit* unit, std::uint32_t state, StatList* list);
void SkillsEndConvertState(Unit* unit, std::uint32_t state, StatList* list);

// The owner is the first unit up the caster's leader chain that is no monster; none (no
// summon) when the chain ends, loops or runs long. x or y of 0 is the caster's position.
Unit* SkillsSummonAtPosition(SGAMEDATA* game, Unit* caster, std::int32_t x, std::int32_t y,
                             const SkillsRecord* row, std::int32_t skillId, std::int32_t level);
Unit* SkillsFindSummonOwner(Unit* caster);

// Items of the monster's class rows of monequip at or below the table level; a blank code
// takes the owner's item at that location. With initOnly only a class marked oninit.
void SkillsEquipMonster(SGAMEDATA* game, Unit* owner, Unit* monster, std::int32_t unused, std::int32_t tableLevel,
                        std::int32_t itemLevel, int initOnly);
