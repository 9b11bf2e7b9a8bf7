/*
 * Sends a player to a level, fills that level's rooms with units and kills its monsters, so that a
 * test can set up and clear a place by command. The installer registers three handlers by name;
 * each returns 0 without an answer when it cannot act, and 1 once it has answered. Populate and
 * killall take the level from the room the player stands in, so a goto decides what a later
 * command works on.
 */
#include "server/game/level_test_commands.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "model/units/monster_modes.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/objects/object_travel.h"
#include "server/room_population.h"
#include "server/server_units.h"
#include "server/test_commands.h"
#include "tables/levels.h"

namespace
{
DrlgLevel* sLevelOf(Unit* player, std::int32_t* levelId)
{
    DungeonRoom* room = player ? UnitsGetRoom(player) : nullptr;
    if (!room || !room->drlgRoom)
        return nullptr;
    *levelId = DungeonGetLevelIdOfRoom(room);
    return room->drlgRoom->level;
}

int sGoto(SGAMEDATA* game, Unit* player, const char* arguments)
{
    char* end = nullptr;
    const long level = std::strtol(arguments, &end, 10);
    // The whole argument must be one number: "12x" stops at the x and is refused, as is an empty
    // argument, where strtol consumes nothing. The level count is an exclusive upper bound.
    if (end == arguments || *end || level < 1 || level >= DataTblsGetLevelsCount() || !player ||
        player->unitType != UNIT_PLAYER || SUnitIsDead(player) || !SUnitGetPlayerClient(game, player))
        return 0;
    const std::int32_t act = DrlgGetActFromLevelId(static_cast<std::int32_t>(level));
    // The last act is open only in an expansion game.
    if (act < 0 || act >= GAME_ACTS || (act == GAME_ACTS - 1 && !game->expansion))
        return 0;
    if (!LevelWarpPlayerToLevel(game, player, static_cast<std::int32_t>(level), 0))
        return 0;
    TestCommandsAnswer(player, ("goto " + std::to_string(level)).c_str());
    return 1;
}

int sPopulate(SGAMEDATA* game, Unit* player, const char*)
{
    std::int32_t levelId = 0;
    DrlgLevel* level = sLevelOf(player, &levelId);
    if (!level)
        return 0;
    DungeonAct* act = UnitsGetRoom(player)->act;
    int rooms = 0;
    for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
    {
        // A reference keeps the room built while nobody stands near it.
        if (!r->publicRoom)
            DungeonAddRoomRefAt(act, levelId, r->tileRect.x, r->tileRect.y, nullptr);
        // The reference may still leave the room unbuilt; such a room is skipped and not counted
        // in the answer.
        if (!r->publicRoom)
            continue;
        GamePopulateRoom(game, r->publicRoom);
        ++rooms;
    }
    TestCommandsAnswer(player, ("populated " + std::to_string(rooms) + " rooms").c_str());
    return 1;
}

int sKillAll(SGAMEDATA* game, Unit* player, const char*)
{
    std::int32_t levelId = 0;
    DrlgLevel* level = sLevelOf(player, &levelId);
    if (!level)
        return 0;
    // Ids are gathered before anything is killed, so no room list is walked while deaths change
    // it. Sorting makes the order independent of how rooms and units are linked.
    std::vector<std::uint32_t> ids;
    for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
        for (Unit* u = r->publicRoom ? r->publicRoom->units : nullptr; u; u = u->nextInRoom)
            if (u->unitType == UNIT_MONSTER && u->mode != MONMODE_DEATH && u->mode != MONMODE_DEAD &&
                !SUnitDmgIsPlayerOwned(u))
                ids.push_back(u->unitId);
    std::sort(ids.begin(), ids.end());
    int killed = 0;
    // Each is looked up again: a death may take others with it.
    for (std::uint32_t id : ids)
        if (Unit* m = SUnitFindUnit(game, UNIT_MONSTER, id);
            m && m->mode != MONMODE_DEATH && m->mode != MONMODE_DEAD)
        {
            SUnitDmgKillUnit(game, m, player, 0);
            // Counts by the mode after the call. A monster that fell with an earlier one fails the
            // test above and is not counted.
            killed += m->mode == MONMODE_DEATH || m->mode == MONMODE_DEAD;
        }
    TestCommandsAnswer(player, ("killed " + std::to_string(killed)).c_str());
    return 1;
}
} // namespace

void GameInstallLevelTestCommands()
{
    TestCommandsAdd("goto", sGoto);
    TestCommandsAdd("populate", sPopulate);
    TestCommandsAdd("killall", sKillAll);
}
