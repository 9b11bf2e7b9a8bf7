// A joining player's entry into the world: placed in its room, then its hireling and its
// corpse and saved companions made again beside it.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct GameClient;
struct Unit;
struct DungeonRoom;

// Places the player as ClientsPlaceInRoom does (null room: its act's start level), then
// its companions; 0 when the act has no start position for it: the caller refuses the join.
int ClientsPlacePlayer(GameClient* client, Unit* player, SGAMEDATA* game, DungeonRoom* room, std::int32_t x,
                       std::int32_t y);

// Once the client is in the game: its own pets and those of every other player. They were
// made while it was still loading, when the pet messages went only to the clients in the game.
void ClientsTellPetsOnEntry(SGAMEDATA* game, GameClient* client);
