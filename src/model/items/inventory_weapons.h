// The weapon in use and the hands: which of the items at body locations 4 and 5 is the
// active weapon, and whether the hands hold a two-handed one.
#pragma once

#include <cstdint>

struct Unit;
struct Inventory;

inline constexpr std::int32_t INVENTORY_RIGHT_HAND = 4;
inline constexpr std::int32_t INVENTORY_LEFT_HAND = 5;

// 2 two-handed, 1 one-or-two-handed for the unit, -1 otherwise.
std::int32_t InventoryGetTwoHandMode(const Unit* unit, Inventory* inventory);
void InventoryGetWieldedPair(const Unit* unit, Inventory* inventory, Unit** slot, std::int32_t location);
Unit* InventoryGetActiveWeapon(Inventory* inventory);
Unit* InventoryGetOtherWeapon(Inventory* inventory);
void InventoryOnWeaponEquipped(Inventory* inventory, Unit* item);
void InventoryOnWeaponRemoved(Inventory* inventory, Unit* item);
int InventoryGetHandItemType51(Inventory* inventory, Unit** item);
