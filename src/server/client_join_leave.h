// A client's player coming into the game and going out of it: placing the player at its
// act's start, introducing players to each other, saving on leave, and the hooks through
// which later subsystems (parties, pets, stores, quests, trade) let go of a leaving player.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct GameClient;
struct Unit;
struct DungeonRoom;

// The character code saves a player: 1 when it was saved. final: the player leaves or the
// game ends. Without it nothing is saved.
using PlayerSaveFn = int (*)(SGAMEDATA* game, GameClient* client, int final);
void ClientsSetPlayerSaver(PlayerSaveFn save);
int ClientsSavePlayer(SGAMEDATA* game, GameClient* client, int final);
// The leaving player first, with the final flag; when that worked every other player too.
void GameSaveOnLeave(SGAMEDATA* game, GameClient* client);

// Called for a leaving client's player before its unit is removed, in the order added.
using PlayerLeaveFn = void (*)(SGAMEDATA* game, GameClient* client, Unit* player);
inline constexpr int CLIENT_LEAVE_HOOKS = 8;
void ClientsAddLeaveHook(PlayerLeaveFn hook);
void ClientsClearLeaveHooks();
void ClientsRunLeaveHooks(SGAMEDATA* game, GameClient* client, Unit* player);

// Places the player (null room: its act's start level) and sends its position; its
// companions follow with ClientsPlacePlayer (server/game/player_entry.h).
// 0 when the act has no start position for it: the caller refuses the join.
int ClientsPlaceInRoom(GameClient* client, Unit* player, SGAMEDATA* game, DungeonRoom* room, std::int32_t x,
                       std::int32_t y);
void GamePlayerEntered(SGAMEDATA* game, GameClient* client);

// Drops a client: tells it the server is closing, removes its record and closes the
// connection. The game's lock must be held.
// Every in-game client hears the player event with the reason (0: lost), then the client
// is removed with its save and its connection closed.
void GameDropClient(SGAMEDATA* game, GameClient* client, std::uint8_t reason = 0);
