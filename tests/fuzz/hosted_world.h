// The set-up the game-play targets share: game "Fuzz" hosted by client 1 for "Aldric", a row
// of hand-made rooms lent to it as act 0, and bare player units freed by the target's own
// hook. The end takes every unit out of the game, unlocks it and clears the hook, before the
// rooms and then the game itself go.
#pragma once

#include <optional>

#include "levels/drlg/drlg_types.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "server/clients.h"
#include "server/player_modes.h"
#include "server/server_units.h"
#include "server/social/relations.h"
#include "server_fuzz.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"

namespace server_fuzz
{

class HostedWorld
{
    std::optional<Session> session_; // first in, last out: the game outlives the rooms it borrows

  public:
    // game stays null when the sample tables are missing or the host refused the game.
    HostedWorld(int roomCount, void (*freePlayer)(SGAMEDATA*, Unit*))
        : hooks_{InitBarePlayer, nullptr, freePlayer, nullptr, nullptr}
    {
        if (!SampleTablesBesideProgram())
            return;
        session_.emplace();
        game = session_->HostGame("Aldric");
        if (!game)
            return;
        rooms.Make(roomCount, 40);
        game->acts[0] = rooms.act.get();
        SUnitSetTypeHooks(UNIT_PLAYER, &hooks_);
    }
    ~HostedWorld()
    {
        if (!game)
            return;
        ReleaseGameWorld(game);
        if (townLent_)
            rooms.rooms[0]->drlgRoom = nullptr;
        GameUnlockGame(game);
        SUnitSetTypeHooks(UNIT_PLAYER, nullptr);
    }
    HostedWorld(const HostedWorld&) = delete;
    HostedWorld& operator=(const HostedWorld&) = delete;

    // The first room becomes part of level 1, the first act's town.
    void LendTownLevel()
    {
        town_.levelId = 1;
        townRoom_.level = &town_;
        rooms.rooms[0]->drlgRoom = &townRoom_;
        townLent_ = true;
    }

    SGAMEDATA* game = nullptr;
    ServerTestRooms rooms;

  private:
    SUnitTypeHooks hooks_;
    DrlgLevel town_{};
    DrlgRoomRecord townRoom_{};
    bool townLent_ = false;
};

// Client clientId (1 is the host's own) plays a standing character of the level at x, y of
// room with 100 life and 50 mana (and the gold, when not 0), known to the other players;
// null when the client or the unit cannot be made.
inline Unit* JoinStandingPlayer(SGAMEDATA* game, std::uint8_t clientId, const char* name, DungeonRoom* room, int x,
                                int y, std::int32_t level, std::int32_t gold = 0)
{
    GameClient* c =
        clientId == 1 ? ClientsFindInGame(game, 1) : ClientsNewClient(game, clientId, 1, name, "", 0, 0);
    if (!c)
        return nullptr;
    Unit* u = SUnitCreateUnit(UNIT_PLAYER, 1, x, y, game, room, SUNIT_CREATE_PLACE, PLRMODE_STAND, 0);
    if (!u)
        return nullptr;
    StatsSetUnitStat(u, 12, level, 0);
    if (gold)
        StatsSetUnitStat(u, kStatGold, gold, 0);
    StatsSetUnitStat(u, 7, 100 << 8, 0);
    StatsSetUnitStat(u, 6, 50 << 8, 0);
    c->playerUnit = u;
    c->state = CLIENT_IN_GAME;
    PlayerListIntroducePlayer(game, u);
    return u;
}
} // namespace server_fuzz
