// Where a unit that does not move (object, item, tile) stands: the small position record
// on the unit's `position` field. Only the parts the item code needs are here so far;
// rooms and screen offsets are kept but not yet maintained by room code.
#pragma once

#include <cstdint>

struct Unit;
struct DungeonRoom;

struct StaticPosition
{
    DungeonRoom* room;
    std::int32_t screenX;
    std::int32_t screenY;
    std::uint32_t x;
    std::uint32_t y;
    std::uint8_t direction;
    std::uint8_t roomChanged;
};

// Allocates the record zeroed from the unit's pool when the unit has none.
void UnitsAllocStaticPosition(Unit* unit);
// Returns the record to the pool and clears the field. Nothing without one.
void UnitsFreeStaticPosition(Unit* unit);
// Store x or y; fatal for a null unit, nothing for a unit without a static position.
void UnitsSetStaticX(Unit* unit, std::uint32_t x);
void UnitsSetStaticY(Unit* unit, std::uint32_t y);
// 0 for a unit without a static position.
std::uint32_t UnitsGetStaticX(const Unit* unit);
std::uint32_t UnitsGetStaticY(const Unit* unit);
