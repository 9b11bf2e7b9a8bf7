// Putting items on and taking them off body locations, exchanging worn items with the
// cursor item and switching weapon sets. Every operation either completes or leaves each
// item where it was: the new place is taken before the old one is given up.
#pragma once

#include <cstdint>
#include "proto/server_messages.h"

struct SGAMEDATA;
struct Unit;
struct GameClient;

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
// Into hand 4 or 5 while the other hand's item goes into the main grid and the item of
// the hand onto the cursor.
int ItemModeSwapEquippedItemB(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t location,
                              int* outReason);
int ItemModeSwitchWeapons(SGAMEDATA* game, Unit* player, int* outReason);
// Re-equips a grid item (a thrown stack's replacement); the cursor is not touched.
int ItemModeEquipFromInventory(SGAMEDATA* game, Unit* player, std::uint32_t itemId, std::int32_t location);
void ItemModeCheckThrowSkills(Unit* unit);

// What an item is to a unit's hands when two items are to be worn side by side.
struct ItemHandTraits
{
    bool type27, type35, type5, type6, type51;
    bool weapon, twoHanded, dualWielder, throwable, pairable;
};
ItemHandTraits ItemModeGetHandTraits(const Unit* unit, const Unit* item);
bool ItemModeCanWearTogether(const ItemHandTraits& added, const ItemHandTraits& worn);
// Where a picked-up item can be worn at once; 1 and *location when there is such a place.
int ItemModeFindFreeBodyLoc(Unit* unit, Unit* item, std::int32_t* location, int ignoreRequirements);
// Puts the item on where it can be worn; 1 when worn, 0 and the item untouched otherwise.
int ItemModeAutoEquip(SGAMEDATA* game, Unit* player, Unit* item, int ignoreRequirements);

void SCmdSendWeaponSwitch(GameClient* client);
