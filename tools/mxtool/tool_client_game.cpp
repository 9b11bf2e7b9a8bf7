/*
 * Starts a client session beside a tool's server game and tears both down, the client's units and
 * session first, the server game last.
 */
#include "tool_client_game.h"

#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/units/unit_store.h"
#include "server/clients.h"
#include "tool_game.h"

void MxToolClientStart(bool expansion)
{
    GameSessionInit();
    SetExpansion(expansion);
    SetGameType(3);
}

void MxToolClientGameEnd(SGAMEDATA* game)
{
    CUnitFreeAllUnits();
    SetPlayerUnit(nullptr);
    GameSessionShutdown();
    ClientsFreeAll(game);
    MxToolGameEnd(game);
}
