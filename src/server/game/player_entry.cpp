// A joining player's entry, above the pet and hireling code it restores.
#include "server/game/player_entry.h"

#include "server/client_join_leave.h"
#include "server/clients.h"
#include "server/pets/pets.h"
#include "server/players/player_units.h"
#include "server/town/hire.h"

int ClientsPlacePlayer(GameClient* client, Unit* player, SGAMEDATA* game, DungeonRoom* room, std::int32_t x,
                       std::int32_t y)
{
    // A failed placement returns before any companion is made, so a refused join leaves none
    // behind.
    if (!ClientsPlaceInRoom(client, player, game, room, x, y))
        return 0;
    NpcHireRestoreFromNodes(game, player);
    PlayerRestoreCompanions(game, player);
    NpcRestoreSavedHireling(game, player);
    NpcHireMoveWithOwner(game, player);
    PlayerRestoreGolem(game, player);
    return 1;
}

void ClientsTellPetsOnEntry(SGAMEDATA* game, GameClient* client)
{
    if (!game || !client || !client->playerUnit)
        return;
    // The newcomer is sent the pets of each client that has a unit. Its own are covered by the
    // same walk if it is already linked into the list.
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->playerUnit)
            PlayerPetsSendPets(client, c->playerUnit);
}
