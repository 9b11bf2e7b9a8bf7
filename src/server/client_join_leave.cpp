// A player's way into the game (placing it, introducing it) and out of it (saving,
// letting the later subsystems release it, removing its unit, dropping its client).
#include "server/client_join_leave.h"

#include "levels/dungeon.h"
#include "model/paths/line_trace.h"
#include "model/room_hooks.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/fatal.h"
#include "server/act_rooms.h"
#include "server/arena.h"
#include "server/clients.h"
#include "server/game_flow_messages.h"
#include "server/message_blocks.h"
#include "server/server_env.h"
#include "server/server_units.h"
#include "server/party_records.h"
#include "server/unit_messages.h"
#include "util/log_thread.h"

namespace
{
// What a player may not start on: walls and the units standing there.

struct JoinLeaveState
{
    PlayerSaveFn save = nullptr;
    PlayerLeaveFn leave[CLIENT_LEAVE_HOOKS] = {};
    int leaveCount = 0;
};
JoinLeaveState sJoinLeave;

RosterPlayer sRosterOf(GameClient* client)
{
    Unit* p = client->playerUnit;
    const auto level = static_cast<std::uint16_t>(p->stats ? StatsGetUnitStat(p, kStatLevel, 0) : 1);
    return RosterPlayer{p->unitId, client->charClass, client->charName, level, SUnitGetPartyId(p), 0, 0};
}
} // namespace

void ClientsSetPlayerSaver(PlayerSaveFn save) { sJoinLeave.save = save; }

int ClientsSavePlayer(SGAMEDATA* game, GameClient* client, int final)
{
    return client->playerUnit && sJoinLeave.save ? sJoinLeave.save(game, client, final) : 0;
}

void GameSaveOnLeave(SGAMEDATA* game, GameClient* client)
{
    if (!ClientsSavePlayer(game, client, 1))
        return;
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c != client)
            ClientsSavePlayer(game, c, 0);
}

void ClientsAddLeaveHook(PlayerLeaveFn hook)
{
    // The server's start installs its steps at every start: a step already listed stays once.
    for (int i = 0; i < sJoinLeave.leaveCount; ++i)
        if (sJoinLeave.leave[i] == hook)
            return;
    MX_CHECK(hook && sJoinLeave.leaveCount < CLIENT_LEAVE_HOOKS);
    sJoinLeave.leave[sJoinLeave.leaveCount++] = hook;
}

void ClientsClearLeaveHooks() { sJoinLeave = JoinLeaveState{sJoinLeave.save}; }

void ClientsRunLeaveHooks(SGAMEDATA* game, GameClient* client, Unit* player)
{
    for (int i = 0; i < sJoinLeave.leaveCount; ++i)
        sJoinLeave.leave[i](game, client, player);
}

int ClientsPlaceInRoom(GameClient* client, Unit* player, SGAMEDATA* game, DungeonRoom* room, std::int32_t x,
                       std::int32_t y)
{
    MX_CHECK(client && player && game);
    DungeonRoom* start = nullptr;
    if (!room)
    {
        DungeonAct* act = game->acts[client->act];
        CollisnPoint spot{-1, -1};
        room = act ? DungeonFindLevelStartPos(act, static_cast<std::int32_t>(DungeonGetActStartLevel(act)), 0,
                                              &spot.x, &spot.y, UnitsGetSizeX(player))
                   : nullptr;
        // Level data comes from the data set: a start that is missing, or lies where no
        // position can be sent, refuses the join.
        if (!room || spot.x < 0 || spot.y < 0 || spot.x > 0xFFFF || spot.y > 0xFFFF)
        {
            LogMessage("Game: no start position in act %u for %s", client->act, client->charName);
            return 0;
        }
        x = spot.x;
        y = spot.y;
        start = room;
    }
    client->recordFlags &= static_cast<std::uint8_t>(~CLIENT_FLAG_CACHED_PLAYER);
    SUnitPlaceInRoom(player, x, y, game, room, 0);
    // The client places its player in the start room, then loads the act's graphics; the
    // rooms around follow.
    if (start)
        LevelSendAddRoom(client, start);
    SCmdSendUnitSetPosition(client, UNIT_PLAYER, player->unitId, static_cast<std::uint16_t>(UnitsGetX(player)),
                            static_cast<std::uint16_t>(UnitsGetY(player)), 1);
    SCmdSendReloadActGfx(client);
    ClientsChangeRooms(game, client, room, start);
    return 1;
}

void GamePlayerEntered(SGAMEDATA* game, GameClient* client)
{
    if (!client->playerUnit)
        return;
    const RosterPlayer self = sRosterOf(client);
    for (GameClient* other = game->clientList; other; other = other->nextInGame)
    {
        if (other == client || !other->playerUnit)
            continue;
        SCmdSendRosterAddPlayer(client, sRosterOf(other), other);
        SCmdSendRosterAddPlayer(other, self, client);
    }
    SCmdSendRosterAddPlayer(client, self, client);
    ArenaSendAllScores(game, client);
}

void GameDropClient(SGAMEDATA* game, GameClient* client, std::uint8_t reason)
{
    const std::int32_t id = client->clientId;
    char name[16], account[16];
    std::memcpy(name, client->charName, sizeof name);
    std::memcpy(account, client->accountName, sizeof account);
    name[15] = account[15] = 0;
    PlrMsgBroadcastPlayerEvent(game, reason, name, account);
    ClientsRemoveClient(game, id, 1);
    SCmdSysSendServerClosing(id);
    ServerGetTransport().close(id);
}
