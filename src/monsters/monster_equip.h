// A monster's own items: made by code for the monster and worn at a body location, as the
// monster equipment table and the summons' set-up give them.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

// The worn item, or null for a unit that is no monster, an unknown code, location 0 or a
// location that refuses the item (the item made then goes again).
Unit* MonsterEquipItemByCode(SGAMEDATA* game, Unit* unit, std::uint32_t code, std::uint32_t bodyLoc,
                             std::int32_t itemLevel, std::uint32_t quality);
