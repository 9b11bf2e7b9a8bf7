// The gravecaller's and the shapeshifter's skill events: damage dealt back to a cursed
// striker, healing for the one it struck, absorbing pools, drains that feed a monster and its
// target, and a slow on whoever strikes; with the healing routines they share.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::int32_t SKILLS_DRAIN_PET_CLASS = 290;
inline constexpr std::int32_t SKILLS_DRAIN_PET_TYPE = 3;

// The life actually added (1/256 points): nothing for an amount below 1, no more than the
// room below the maximum.
std::int32_t SkillsHealUnit(Unit* unit, std::int32_t amount);
// The healing a player drinks that is left for the player once its drain pet took its share.
std::int32_t SkillsShareHealingWithPet(SGAMEDATA* game, Unit* player, std::int32_t amount);

// Event entries 4, 5, 22, 23, 25, 26 and 27.
std::int32_t SkillsEventFunc4(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other, std::int32_t value,
                              std::uint32_t skillId, std::uint32_t level);
std::int32_t SkillsEventFunc5(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other, std::int32_t value,
                              std::uint32_t skillId, std::uint32_t level);
std::int32_t SkillsEventFunc22(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other, std::int32_t value,
                               std::uint32_t skillId, std::uint32_t level);
std::int32_t SkillsEventFunc23(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other, std::int32_t value,
                               std::uint32_t skillId, std::uint32_t level);
std::int32_t SkillsEventFunc25(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other, std::int32_t value,
                               std::uint32_t skillId, std::uint32_t level);
std::int32_t SkillsEventFunc26(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other, std::int32_t value,
                               std::uint32_t skillId, std::uint32_t level);
std::int32_t SkillsEventFunc27(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other, std::int32_t value,
                               std::uint32_t skillId, std::uint32_t level);
