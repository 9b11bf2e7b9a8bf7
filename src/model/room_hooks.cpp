// The room hook table and the room-of-a-subtile lookup every collision query starts with.
#include "model/room_hooks.h"

#include "model/collision_map.h"

namespace
{
// Holds one process-wide copy of the hook table and answers room questions through it.
// RoomFindForSubtile tests the given room and then its near rooms with RoomHoldsSubtile, which
// takes the rectangle from the collision map or the coordinate hook. Unset hooks lead to false,
// null or -1.
RoomHooks g_hooks{};
}

void RoomSetHooks(const RoomHooks* hooks) { g_hooks = hooks ? *hooks : RoomHooks{}; }

const RoomHooks& RoomGetHooks() { return g_hooks; }

bool RoomHoldsSubtile(DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    if (!room)
        return false;
    std::int32_t x0, y0, w, h;
    // The map's rectangle is preferred; the coordinate hook serves rooms that have no map yet.
    const CollisionMap* map = g_hooks.getMap ? g_hooks.getMap(room) : nullptr;
    if (map)
    {
        x0 = map->subX, y0 = map->subY, w = map->subW, h = map->subH;
    }
    else if (g_hooks.getCoords)
    {
        std::int32_t c[8];
        g_hooks.getCoords(room, c);
        // Just the subtile half is used. The far edges are exclusive: x0 = 40 with w = 20 holds 40
        // to 59.
        x0 = c[0], y0 = c[1], w = c[2], h = c[3];
    }
    else
    {
        return false;
    }
    // 64-bit so that rooms near the edge of the coordinate range cannot wrap.
    return x >= x0 && y >= y0 && std::int64_t{x} < std::int64_t{x0} + w && std::int64_t{y} < std::int64_t{y0} + h;
}

DungeonRoom* RoomFindForSubtile(DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    if (!room)
        return nullptr;
    if (RoomHoldsSubtile(room, x, y))
        return room;
    if (!g_hooks.getNearRooms)
        return nullptr;
    DungeonRoom* const* near = nullptr;
    const std::int32_t count = g_hooks.getNearRooms(room, &near);
    // The list may contain the room itself, which has already failed the test.
    for (std::int32_t i = 0; near && i < count; ++i)
        if (near[i] != room && RoomHoldsSubtile(near[i], x, y))
            return near[i];
    return nullptr;
}

std::int32_t RoomGetLevelId(DungeonRoom* room)
{
    return room && g_hooks.getLevelId ? g_hooks.getLevelId(room) : -1;
}

std::int32_t RoomGetActIndex(DungeonRoom* room)
{
    return room && g_hooks.getActIndex ? g_hooks.getActIndex(room) : -1;
}
