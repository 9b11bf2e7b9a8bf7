// Combined values of a unit that the hit code, the character screens and the NPC services
// ask for: life in percent, attack rating, block chance, defence with bonuses, hit class,
// the weapon class of the hand, the regeneration value and the component an item shows as.
#pragma once

#include <cstdint>

struct Unit;

inline constexpr std::int32_t UNIT_BLOCK_CHANCE_LIMIT = 75;

std::int32_t UnitsGetHitpointPercent(Unit* unit);
std::int32_t UnitsGetAttackRating(Unit* player);
std::int32_t UnitsGetBlockChance(Unit* unit, int withDexterity);
int UnitsMonsterHasShield(Unit* unit);
std::int32_t UnitsGetStat31WithBonuses(Unit* unit);
std::int32_t UnitsGetHitClass(Unit* unit);
std::int32_t UnitsGetWeaponClassOfHand(Unit* unit);
std::uint32_t UnitsGetRegenValue(Unit* unit);
std::int32_t UnitsGetStat12Times10000(Unit* unit);
std::int32_t UnitsGetComponentForItem(Unit* unit, Unit* item);
