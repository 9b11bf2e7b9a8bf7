/*
 * Finds the room that holds the point, trying the given room before its near rooms, then walks
 * that one room's unit list for a dead monster of the class.
 */
#include "server/server_units_at.h"

#include <algorithm>
#include <cstdlib>

#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "server/server_units.h"

namespace
{
bool sContains(const DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    DungeonRoomCoords c{};
    DungeonGetRoomCoords(room, &c);
    // The far edges are excluded: a room at x 40 with width 8 holds 40 to 47.
    return x >= c.subtileX && y >= c.subtileY && x < c.subtileX + c.subtileWidth &&
           y < c.subtileY + c.subtileHeight;
}
} // namespace

int SUnitIsDeadMonsterAt(SGAMEDATA*, DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t monsterClass)
{
    if (!room || monsterClass < 0)
        return 0;
    DungeonRoom* at = sContains(room, x, y) ? room : nullptr;
    for (std::uint32_t i = 0; !at && i < room->nearCount; ++i)
        if (room->nearRooms[i] && sContains(room->nearRooms[i], x, y))
            at = room->nearRooms[i];
    if (!at)
        return 0;
    for (Unit* u = *DungeonGetRoomUnitListHead(at); u; u = u->nextInRoom)
    {
        if (u->unitType != UNIT_MONSTER || static_cast<std::int32_t>(u->classId) != monsterClass)
            continue;
        // A size of 0 counts as 1 and matches the exact subtile only; size 2 also takes a point
        // one subtile away, as the distance must stay below 2.
        const std::int32_t reach = std::max<std::int32_t>(UnitsGetSizeX(u), 1);
        if (std::abs(UnitsGetX(u) - x) < reach && std::abs(UnitsGetY(u) - y) < reach && SUnitIsDead(u))
            return 1;
    }
    return 0;
}
