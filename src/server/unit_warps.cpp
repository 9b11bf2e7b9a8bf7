// Mode changes of server units, and finding the warp unit (type 5) across a warp: its class
// is the warp's id, and the room across the link holds the unit of the warp back.
#include "server/unit_warps.h"

#include "levels/dungeon.h"
#include "model/paths/line_trace.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "server/clients.h"
#include "server/damage_record.h"
#include "server/move_messages.h"
#include "server/room_population.h"
#include "server/server_units.h"
#include "server/unit_anim_events.h"
#include "tables/levels.h"

Unit* SUnitFindTileUnit(DungeonRoom* room, std::uint32_t classId)
{
    for (Unit* u = room ? room->units : nullptr; u; u = u->nextInRoom)
        if (u->unitType == UNIT_TILE && u->classId == classId)
            return u;
    return nullptr;
}

Unit* SUnitGetWarpDestination(SGAMEDATA* game, Unit* warp, const LvlWarpRecord** destRecord)
{
    *destRecord = nullptr;
    DungeonRoom* room = warp && warp->unitType == UNIT_TILE ? UnitsGetRoom(warp) : nullptr;
    if (!game || !room)
        return nullptr;
    std::int32_t backId = DRLG_NO_WARP;
    DungeonRoom* dest =
        DungeonGetWarpDestination(room, static_cast<std::int32_t>(warp->classId), &backId, destRecord);
    // Warps stay inside an act; a link to another one is not a way a player can go.
    if (!dest || backId == DRLG_NO_WARP || dest->act != room->act)
        return nullptr;
    // The warp back is a preset of its room: it exists once the room is populated.
    GamePopulateRoom(game, dest);
    return SUnitFindTileUnit(dest, static_cast<std::uint32_t>(backId));
}

namespace
{
SUnitModeEndHook sModeEndHook = nullptr;
SUnitModeEndHook sLeaveHook = nullptr;
} // namespace

void SUnitSetModeEndHook(SUnitModeEndHook hook) { sModeEndHook = hook; }
void SUnitSetLeaveHook(SUnitModeEndHook hook) { sLeaveHook = hook; }
void SUnitRunLeaveHook(SGAMEDATA* game, Unit* unit)
{
    if (sLeaveHook && unit)
        sLeaveHook(game, unit);
}

int SUnitSetMode(SGAMEDATA* game, Unit* unit, std::uint32_t mode)
{
    if (!unit)
        return 0;
    // Whatever the old mode held (a move's reserved spot, its death hold) ends with it.
    if (sModeEndHook)
    {
        const std::uint32_t before = unit->mode;
        sModeEndHook(game, unit);
        // A death the old mode deferred settled there and set its own mode.
        if (unit->mode != before)
            return 1;
    }
    // Hits the unit dealt in its old mode must not land after it changed.
    SUnitDmgFreePendingHits(game, unit);
    return UnitsSetAnimMode(unit, mode);
}

void SUnitResetAnimation(Unit* unit)
{
    if (!unit)
        return;
    const bool sequenceMode = (unit->unitType == UNIT_PLAYER && unit->mode == SUNIT_PLAYER_SEQUENCE_MODE) ||
                              (unit->unitType == UNIT_MONSTER && unit->mode == SUNIT_MONSTER_SEQUENCE_MODE);
    if (sequenceMode && unit->seqFrames)
    {
        UnitsStartSequence(unit);
        return;
    }
    unit->seqFrames = nullptr;
    unit->seqLength = 0;
    unit->seqPos = 0;
    if (!sequenceMode)
        UnitsInitAnimation(unit);
    unit->framePos = 0;
}
