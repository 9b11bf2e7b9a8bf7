// Monsters that seize and carry a victim, one that rises again, and the corpse search the
// monster AI uses. A held pair links each unit to the other as its owner.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::int32_t SKILLS_HOLDER_BASE = 492;
inline constexpr std::int32_t SKILLS_HELD_BASE_A = 435;
inline constexpr std::int32_t SKILLS_HELD_BASE_B = 441;
inline constexpr std::int32_t SKILLS_STATE_HOLDING = 143;
inline constexpr std::uint32_t SKILLS_AI_STATE_HOLDING = 16;
inline constexpr std::int32_t SKILLS_HOLDER_LET_GO_PERCENT = 9;

// Start entry 61, do entries 129 and 147.
std::int32_t SkillsStartRiseAgain(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoSeizeOrDrop(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFollowLinkedUnit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// Only a holder class and a class it can hold form a pair; other calls do nothing.
void SkillsGrabUnit(SGAMEDATA* game, Unit* holder, Unit* unit, std::int32_t skillId, std::int32_t level);
// The holder dies when it lets go with 9 percent of its life or less.
void SkillsReleaseGrabbedUnit(SGAMEDATA* game, Unit* holder, Unit* unit, std::int32_t skillId);

// The first selectable corpse within the radius that the unit may attack; none otherwise.
// Do 141: every corpse around the caster bursts with the corpse burst's blast (skill 285).
std::int32_t SkillsDoBurstCorpsesAround(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
Unit* SkillsFindCorpseInRadius(SGAMEDATA* game, Unit* unit, std::int32_t unused, std::int32_t radius);
