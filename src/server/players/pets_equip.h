// The player dresses its hireling: the command takes the cursor item onto the hireling (and
// the item it wore there back to the cursor), or takes a worn item off the hireling. Items
// move as themselves, ids kept: nothing is copied, nothing is lost when a step fails.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::uint16_t HIRELING_SOUND_REFUSED = 85;
inline constexpr std::uint16_t HIRELING_SOUND_CANNOT = 86;
inline constexpr std::uint16_t HIRELING_SOUND_EQUIPPED = 87;

// Whether an item of the item's types suits a hireling of the monster class.
bool HirelingItemSuits(std::uint32_t hirelingClass, Unit* item);
// The body location the item takes on the hireling: the first of its type's two, the second
// for a shield on class 359.
std::int32_t HirelingItemBodyLoc(std::uint32_t hirelingClass, Unit* item);

// Every item the hireling wears goes back to the player, into its grid, else onto the floor
// beside it (an item that finds neither stays on the cursor); the number handed back.
int HirelingReturnItems(SGAMEDATA* game, Unit* player, Unit* hireling);

// 0x61 {u16 body location}.
int CCmdHirelingEquip(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
