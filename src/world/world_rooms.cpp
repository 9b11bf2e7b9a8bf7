// The glue between the level library's rooms and acts and the object model's room and
// time-of-day hooks, the same on the server and the client: collision maps, coordinates,
// near rooms, tile stamps and the tile changes of a room laid beside a built one.
#include "world/world_rooms.h"

#include "levels/drlg/drlg.h"
#include "levels/dungeon.h"
#include "levels/environment.h"
#include "levels/tiles/room_tiles.h"
#include "levels/tiles/tile_projects.h"
#include "model/collision_map.h"
#include "model/paths/line_trace.h"
#include "model/room_hooks.h"
#include "model/stats/stat_ops.h"
#include "model/units/unit.h"
#include "world/room_digest.h"

namespace
{

CollisionMap* sGetMap(DungeonRoom* room) { return DungeonGetRoomCollisionMap(room); }
void sSetMap(DungeonRoom* room, CollisionMap* map) { DungeonSetRoomCollisionMap(room, map); }
void sGetCoords(DungeonRoom* room, std::int32_t c[8])
{
    c[0] = room->subtileRect.x;
    c[1] = room->subtileRect.y;
    c[2] = room->subtileRect.width;
    c[3] = room->subtileRect.height;
    c[4] = room->tileRect.x;
    c[5] = room->tileRect.y;
    c[6] = room->tileRect.width;
    c[7] = room->tileRect.height;
}
std::int32_t sNear(DungeonRoom* room, DungeonRoom* const** rooms)
{
    *rooms = room->nearRooms;
    return static_cast<std::int32_t>(room->nearCount);
}
bool sIsTown(DungeonRoom* room) { return room->drlgRoom && DungeonIsTownRoom(room); }
// A built room's tile changed as a near room was laid: its map swaps the tile's flags.
void sTileChanged(DungeonRoom* room, const TileEntry* t, const TileRecord* oldTile, const TileRecord* newTile)
{
    const CollisnTileEntry e{t->tileX, t->tileY, t->flags,
                             oldTile ? TileProjectsGetSubtileFlags(oldTile) : nullptr};
    CollisnReplaceTileCollision(room, &e, newTile ? TileProjectsGetSubtileFlags(newTile) : nullptr);
}
Unit** sUnitHead(DungeonRoom* room) { return DungeonGetRoomUnitListHead(room); }
Unit** sUpdatedHead(DungeonRoom* room) { return DungeonGetRoomUpdatedUnitList(room, 1); }
void sPlayers(DungeonRoom* room, std::int32_t delta)
{
    if (delta > 0)
        DungeonIncRoomCounter(room);
    else
        DungeonDecRoomCounter(room);
}
bool sIsClientRoom(DungeonRoom* room) { return (room->flags & DUNGEON_ROOM_CLIENT) != 0; }
// Level 0 is no level: a room outside generation answers -1 and its act from the act it is in.
std::int32_t sLevelId(DungeonRoom* room)
{
    const std::int32_t level = DungeonGetLevelIdOfRoom(room);
    return level > 0 ? level : -1;
}
std::int32_t sActIndex(DungeonRoom* room)
{
    const std::int32_t level = sLevelId(room);
    if (level > 0)
        return DrlgGetActFromLevelId(level);
    return room->act ? DungeonGetActNo(room->act) : -1;
}
int sTimeOfDay(DungeonAct* act, int* units)
{
    std::uint32_t u = 0;
    const std::uint32_t phase = EnvGetTimeOfDay(act, &u);
    *units = static_cast<int>(u);
    return static_cast<int>(phase);
}

} // namespace

void LevelInstallRoomHooks()
{
    static const RoomHooks hooks{sGetMap,  sSetMap,   sGetCoords,           sNear,    RoomStampTiles,
                                 sIsTown,  sUnitHead, sUpdatedHead,         sPlayers, sIsClientRoom,
                                 sLevelId, sActIndex, DungeonAddRoomUnitRef};
    RoomSetHooks(&hooks);
    DungeonSetRoomMapHooks(CollisnAllocRoomMap, CollisnFreeRoomMap);
    RoomTilesSetCollisionHook(sTileChanged);
    // The stats' time-of-day operations read the act's environment.
    StatsSetTimeOfDayHook(sTimeOfDay);
}
