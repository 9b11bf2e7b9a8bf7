// Line traces over the collision maps and the searches for a free spot near a point.
#pragma once

#include <cstdint>

struct DungeonRoom;
struct FieldCursor;

struct CollisnPoint
{
    std::int32_t x, y;
};

// 0 when no subtile of the line from start to *end has a bit of the mask; 1 with *end on
// the first one that does, or on the first subtile outside every room. A start in no room
// gives 1 with *end = start.
int CollisnTraceLine(DungeonRoom* room, const CollisnPoint* start, CollisnPoint* end, std::uint32_t mask);

// The nearest subtile (Manhattan, ring by ring) where the size shape reads none of the mask
// bits, and (with a field centre) from which the expanding field's walk to the centre meets
// none of the field mask. Returns the room of the spot, *point moved there. When nothing is
// free: with fallback, the room of the starting point with *point unchanged; else null.
// found (optional) tells the two answers of the fallback apart.
DungeonRoom* CollisnFindFreeSpotEx(DungeonRoom* room, CollisnPoint* point, const CollisnPoint* fieldCentre,
                                   std::int32_t size, std::uint32_t mask, std::uint32_t fieldMask, int fallback,
                                   std::int32_t maxDistance, std::int32_t step, bool* found = nullptr);
DungeonRoom* CollisnFindFreeSpot(DungeonRoom* room, CollisnPoint* point, std::int32_t size, std::uint32_t mask,
                                 int fallback);
DungeonRoom* CollisnFindFreeSpotInRadius(DungeonRoom* room, CollisnPoint* point, std::int32_t size,
                                         std::uint32_t mask, int fallback, std::int32_t maxDistance);
DungeonRoom* CollisnFindFreeSpotSpaced(DungeonRoom* room, CollisnPoint* point, std::int32_t size,
                                       std::uint32_t mask, std::int32_t step);
DungeonRoom* CollisnFindFreeSpotNear(DungeonRoom* room, CollisnPoint* point, const CollisnPoint* fieldCentre,
                                     std::int32_t size, std::uint32_t mask, std::uint32_t fieldMask);
// Grid search for a free (size + 2) square; *outRoom null when none was found.
void CollisnFindFreeSpotAround(DungeonRoom* room, CollisnPoint* point, std::int32_t size, std::uint32_t mask,
                               DungeonRoom** outRoom);
