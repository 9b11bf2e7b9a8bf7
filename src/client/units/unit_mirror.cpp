#include "client/units/unit_mirror.h"

#include "client/act/state_outlets.h"
#include "client/act/game_clock.h"
#include "client/units/player.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"

namespace
{
bool sNear(DungeonRoom* from, DungeonRoom* to)
{
    if (from == to)
        return true;
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(from, &near, &count);
    for (std::uint32_t i = 0; near && i < count; ++i)
        if (near[i] == to)
            return true;
    return false;
}

// The mode the client takes, or -1 to keep its own.
std::int32_t sMonsterMode(std::int32_t server, std::int32_t client)
{
    if (server == 1 && (client == 2 || client == 15))
        return 1;
    if ((server == 15 || server == 2) && client == 1)
        return server;
    return -1;
}

std::int32_t sPlayerMode(std::int32_t server, std::int32_t client, bool town)
{
    if ((server == 1 || server == 5) && (client == 2 || client == 3 || client == 6))
        return town ? 5 : 1;
    if ((server == 2 || server == 6) && (client == 1 || client == 5))
        return town ? 6 : 2;
    if (server == 3 && (client == 1 || client == 3 || client == 5))
        return 3;
    return -1;
}
} // namespace

void CUnitMirrorServerUnit(CUnit* unit)
{
    if (GetGameType() != GAME_SINGLE || !unit || !unit->room)
        return;
    ClientServerUnit s;
    if (!StateFindServerUnit(unit->type, unit->id, &s))
        return;
    if (s.x != unit->x || s.y != unit->y)
    {
        DungeonRoom* room = CUnitFindRoomForUnit(s.x, s.y);
        if (!room || !sNear(unit->room, room))
            return;
        if (unit->type == CUNIT_PLAYER)
            PlayerPlaceOther(unit, s.x, s.y);
        else
            CUnitPlaceUnit(unit, s.x, s.y, 0);
    }
    if (s.mode == unit->mode)
        return;
    std::int32_t mode = -1;
    if (unit->type == CUNIT_MONSTER)
        mode = sMonsterMode(s.mode, unit->mode);
    else if (unit->type == CUNIT_PLAYER && s.mode != 18)
        mode = sPlayerMode(s.mode, unit->mode, DungeonIsTownRoom(unit->room));
    // A unit in the sequence mode follows the server's.
    if (mode < 0 && unit->mode == 19)
        mode = s.mode;
    if (mode < 0)
        return;
    CUnitSetMode(unit, mode);
    // A player the server stands has ended its walk: a path left running on the client would hold
    // back the action queued for the walk's end for ever.
    if (unit->player && (mode == 1 || mode == 5))
        unit->player->path.active = false;
}
