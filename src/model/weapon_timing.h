// How many frames (8.8 fixed point) a unit's attack with a weapon lasts, from the unit's
// attack animation for the weapon's class and the weapon's speed stats.
#pragma once

#include <cstdint>

struct Unit;

inline constexpr std::int32_t ITEM_ATTACK_MODE = 7;
inline constexpr std::int32_t ITEM_ATTACK_NO_ANIMATION = 45;

std::int32_t ItemsGetAttackFrames(Unit* unit, Unit* weapon);
