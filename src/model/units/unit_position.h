// Where a unit stands, whatever record holds it: a DynamicPath for units that move by
// themselves, a StaticPosition for objects, items and tile units; and the unit's place in
// its room's unit list and updated list.
#pragma once

#include <cstdint>

struct DungeonRoom;
struct Unit;

// Reached through unit->position for static unit types. It refers to the room but does not own it:
// freeing the record leaves the room alone.
struct StaticPosition
{
    DungeonRoom* room;
    // UnitsSetStaticPosition derives these as (x - y) * 16 and (x + y) * 8; UnitsSetStaticX and
    // UnitsSetStaticY leave them unchanged.
    std::int32_t screenX, screenY;
    // Whole coordinates without fraction bits; the precise getters shift them up by 16, so only
    // values up to 65535 survive that intact.
    std::uint32_t x, y;
    std::uint8_t direction;
    std::uint8_t roomChanged;
};

struct UnitPoint
{
    std::int32_t x, y;
};

StaticPosition* UnitsGetStaticPosition(Unit* unit);
std::uint32_t UnitsGetPreciseX(Unit* unit);
std::uint32_t UnitsGetPreciseY(Unit* unit);
void UnitsGetCoords(Unit* unit, UnitPoint* point);
std::int32_t UnitsGetX(Unit* unit);
std::int32_t UnitsGetY(Unit* unit);
std::int32_t UnitsGetScreenX(Unit* unit);
std::int32_t UnitsGetScreenY(Unit* unit);
void UnitsGetScreenCoords(Unit* unit, UnitPoint* point);
DungeonRoom* UnitsGetRoom(Unit* unit);
void* UnitsClearPositionRoom(Unit* unit);
void UnitsSetStaticX(Unit* unit, std::uint32_t x);
void UnitsSetStaticY(Unit* unit, std::uint32_t y);
void UnitsSetStaticPosition(Unit* unit, DungeonRoom* room, std::uint32_t x, std::uint32_t y);
std::int32_t UnitsGetDirection(Unit* unit);
int UnitsHasRoomChanged(Unit* unit);
void UnitsSetRoomChanged(Unit* unit, int on);
void UnitsSetTargetUnit(Unit* unit, Unit* target);
void UnitsFaceTowards(Unit* unit, std::int32_t x, std::int32_t y);
std::int32_t UnitsGetDirectionTo(Unit* unit, std::int32_t x, std::int32_t y);
std::int32_t UnitsGetDirectionToTarget(Unit* unit);

std::int32_t UnitsGetSizeX(Unit* unit);
std::int32_t UnitsGetSizeY(Unit* unit);
std::uint32_t UnitsGetCollisionMask(Unit* unit);
void UnitsSetCollision(Unit* unit, DungeonRoom* room, std::int32_t x, std::int32_t y);
void UnitsClearCollision(Unit* unit);
void UnitsAllocStaticPosition(Unit* unit);
void UnitsFreeStaticPosition(Unit* unit);

// Needs the room and coordinates already stored in the unit's record, and a unit that is in no
// room list.
int UnitsAddToRoom(Unit* unit, DungeonRoom* room);
void UnitsRemoveFromRoom(Unit* unit);
// Also takes the unit off the room's lists; a path unit loses its points and coordinates as well,
// while a static unit keeps its x and y.
void UnitsDetachFromRoom(Unit* unit);
void UnitsRemoveFromUpdatedList(Unit* unit);
void UnitsClearUpdatedList(DungeonRoom* room);
int UnitsIsInRoomList(DungeonRoom* room, Unit* unit);
void UnitsSortRoomUnits(DungeonRoom* room);
