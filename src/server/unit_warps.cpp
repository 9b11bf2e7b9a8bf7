// Warps and mode changes of server units. A warp unit (type 5) stands for one warp of its
// room; its class is the warp's id, and the room across the link holds the unit of the
// warp back, beside which the player arrives and then walks out of the warp.
#include "server/unit_warps.h"

#include "levels/dungeon.h"
#include "model/paths/line_trace.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "server/clients.h"
#include "server/combat/damage.h"
#include "server/move_messages.h"
#include "server/players/player_modes.h"
#include "server/room_population.h"
#include "server/server_units.h"
#include "server/unit_anim_events.h"
#include "tables/levels.h"

namespace
{
SUnitWarpQuestHook sWarpQuestHook = nullptr;
} // namespace

void SUnitSetWarpQuestHook(SUnitWarpQuestHook hook) { sWarpQuestHook = hook; }

bool SUnitIsQuestWarpLevel(std::int32_t levelId)
{
    for (std::int32_t level : {73, 100, 118, 128, 132})
        if (levelId == level)
            return true;
    return false;
}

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

int SUnitUseWarp(SGAMEDATA* game, Unit* player, Unit* warp)
{
    if (!game || !player || player->unitType != UNIT_PLAYER)
        return 0;
    const LvlWarpRecord* record = nullptr;
    Unit* dest = SUnitGetWarpDestination(game, warp, &record);
    if (!dest)
        return 0;
    CollisnPoint spot{UnitsGetX(dest), UnitsGetY(dest)};
    DungeonRoom* room =
        CollisnFindFreeSpot(UnitsGetRoom(dest), &spot, UnitsGetSizeX(player), TELEPORT_FREE_MASK, 0);
    if (!room)
        return 0;
    const std::int32_t destLevel = UnitsGetRoom(dest)->drlgRoom ? DungeonGetLevelIdOfRoom(UnitsGetRoom(dest)) : 0;
    if (sWarpQuestHook && SUnitIsQuestWarpLevel(destLevel) && sWarpQuestHook(game, player, warp, destLevel))
        return 1;
    if (!SUnitTeleport(game, player, room, spot.x, spot.y, 1, 1))
        return 0;
    const std::int32_t x = spot.x + (record ? record->nExitWalkX : 0);
    const std::int32_t y = spot.y + (record ? record->nExitWalkY : 0);
    PlrModesStartModeXY(game, player, nullptr, PLRMODE_WALK, x, y, 1);
    if (GameClient* client = SUnitGetPlayerClient(game, player))
        SCmdSendUnitModeToXY(client, SCMD_UNIT_MODE_TO_XY, UNIT_PLAYER, player->unitId,
                             PlrMsgModeMessageTable[PLRMODE_WALK].eventA, static_cast<std::uint16_t>(x),
                             static_cast<std::uint16_t>(y), 0, PlrMsgLifePercent(player));
    return 1;
}

int SUnitSetMode(SGAMEDATA* game, Unit* unit, std::uint32_t mode)
{
    if (!unit)
        return 0;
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
