// What a unit may wear where, how two hand items combine, which hand holds the weapon in
// use, and the graphic tokens and colours its worn items give its layered drawing.
#pragma once

#include <cstdint>

struct Unit;
struct Inventory;

inline constexpr int COMPONENT_COUNT = 16;
inline constexpr std::int32_t COMPONENT_RIGHT_HAND = 5;
inline constexpr std::int32_t COMPONENT_LEFT_HAND = 6;
inline constexpr std::uint8_t COMPONENT_NONE = 255;

enum InventoryEquipCode : std::int32_t
{
    EQUIP_NO = 0,
    EQUIP_FREE = 1,
    EQUIP_OTHER_HAND_BLOCKS = 2,
    EQUIP_TAKEN = 3,
    EQUIP_OTHER_HAND_TWO_HANDED = 4,
    EQUIP_SWAP = 5,
    EQUIP_STACK = 6,
    EQUIP_SWAP_OTHER_TO_PAGE = 7,
};

std::int32_t InventoryCanEquipAt(Unit* unit, std::int32_t location, Unit* item, int ignoreRequirements);
int InventoryCanWieldTogether(const Unit* unit, const Unit* a, const Unit* b);
int InventoryGetHandWeapon(Inventory* inventory, Unit** item, std::int32_t* location, int* inUse);
Unit* InventoryGetItemByComponent(Inventory* inventory, std::int32_t component);
// The caller fills both arrays with 255 first.
void InventoryBuildComponentTokens(Unit* unit, std::uint8_t tokens[COMPONENT_COUNT],
                                   std::uint8_t colours[COMPONENT_COUNT]);
