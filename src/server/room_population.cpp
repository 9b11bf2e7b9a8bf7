// Room population: the core keeps the flags, the populator makes the units.
#include "server/room_population.h"

#include "levels/dungeon.h"

namespace
{
RoomPopulateFn sPopulate = nullptr;
} // namespace

void GameSetRoomPopulator(RoomPopulateFn populate) { sPopulate = populate; }

void GamePopulateRoom(SGAMEDATA* game, DungeonRoom* room)
{
    if ((room->flags & DUNGEON_ROOM_POPULATED_ONCE) && (room->flags & DUNGEON_ROOM_POPULATED))
        return;
    if (sPopulate)
        sPopulate(game, room, (room->flags & DUNGEON_ROOM_POPULATED_ONCE) ? 1 : 0);
    room->flags |= DUNGEON_ROOM_POPULATED_ONCE | DUNGEON_ROOM_POPULATED;
}
