// Putting items on and taking them off body locations, exchanging worn items with the
// cursor item and switching weapon sets. Every operation either completes or leaves each
// item where it was: the new place is taken before the old one is given up.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::int32_t BODYLOC_FIRST = 1;
inline constexpr std::int32_t BODYLOC_LAST = 12;
inline constexpr std::int32_t BODYLOC_ALT_RIGHT = 11;
inline constexpr std::int32_t BODYLOC_ALT_LEFT = 12;

// 1 when the cursor item is worn at the location; *outReason 1 when the request named
// something absent or in another state.
int ItemModeEquipItem(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t location,
                      int ignoreRequirements, int* outReason);
// Into hand 4 or 5 while the other hand's item goes to the cursor.
int ItemModeEquipItemB(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t location,
                       int ignoreRequirements, int* outReason);
int ItemModeUnequipToCursor(SGAMEDATA* game, Unit* unit, std::int32_t location, int leaving, int* outReason);
int ItemModeSwapEquippedItem(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t location,
                             int ignoreRequirements, int* outReason);
int ItemModeSwitchWeapons(SGAMEDATA* game, Unit* player, int* outReason);
void ItemModeCheckThrowSkills(Unit* unit);
