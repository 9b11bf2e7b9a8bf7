// A player taking a warp unit (type 5): the room across the link holds the unit of the warp
// back, beside which the player arrives and then walks out of the warp.
#include "server/players/player_warps.h"

#include "levels/dungeon.h"
#include "model/paths/line_trace.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "server/clients.h"
#include "server/move_messages.h"
#include "server/player_modes.h"
#include "server/server_units.h"
#include "server/unit_anim_events.h"
#include "server/unit_warps.h"
#include "server/pets/pets.h"
#include "tables/levels.h"

namespace
{
// Null until the quest code installs its hook; a warp into a quest level then works like any
// other.
SUnitWarpQuestHook sWarpQuestHook = nullptr;
} // namespace

void SUnitSetWarpQuestHook(SUnitWarpQuestHook hook) { sWarpQuestHook = hook; }

// Level 0, which SUnitUseWarp passes for a room without a drlgRoom, is not in the list and so
// never reaches the hook.
bool SUnitIsQuestWarpLevel(std::int32_t levelId)
{
    for (std::int32_t level : {73, 100, 118, 128, 132})
        if (levelId == level)
            return true;
    return false;
}

// The warp across, the free spot and the quest hook are all settled before the player is moved, so
// a return of 0 leaves it where it was.
int SUnitUseWarp(SGAMEDATA* game, Unit* player, Unit* warp)
{
    if (!game || !player || player->unitType != UNIT_PLAYER)
        return 0;
    const LvlWarpRecord* record = nullptr;
    Unit* dest = SUnitGetWarpDestination(game, warp, &record);
    if (!dest)
        return 0;
    // Starts as the far warp's own position and is moved to the free spot found for the player's
    // size.
    CollisnPoint spot{UnitsGetX(dest), UnitsGetY(dest)};
    DungeonRoom* room =
        CollisnFindFreeSpot(UnitsGetRoom(dest), &spot, UnitsGetSizeX(player), TELEPORT_FREE_MASK, 0);
    if (!room)
        return 0;
    const std::int32_t destLevel = UnitsGetRoom(dest)->drlgRoom ? DungeonGetLevelIdOfRoom(UnitsGetRoom(dest)) : 0;
    // The hook's yes also returns 1: the warp was used, though the player was not moved here.
    if (sWarpQuestHook && SUnitIsQuestWarpLevel(destLevel) && sWarpQuestHook(game, player, warp, destLevel))
        return 1;
    if (!PlayerPetsTeleport(game, player, room, spot.x, spot.y, 1, 1))
        return 0;
    // The walk starts from the spot found, not from the warp: spot 100, 200 with an exit walk of
    // 3, -2 leads to 103, 198. Without a record the target is the spot itself.
    const std::int32_t x = spot.x + (record ? record->nExitWalkX : 0);
    const std::int32_t y = spot.y + (record ? record->nExitWalkY : 0);
    PlrModesStartModeXY(game, player, nullptr, PLRMODE_WALK, x, y, 1);
    if (GameClient* client = SUnitGetPlayerClient(game, player))
        SCmdSendUnitModeToXY(client, SCMD_UNIT_MODE_TO_XY, UNIT_PLAYER, player->unitId,
                             PlrMsgModeMessageTable[PLRMODE_WALK].eventA, static_cast<std::uint16_t>(x),
                             static_cast<std::uint16_t>(y), 0, PlrMsgLifePercent(player));
    return 1;
}
