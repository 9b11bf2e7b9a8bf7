// Acts of a game, the rooms each client knows (the near rooms of its current room) with
// their units, the per-frame news of those rooms, and a player's change of act or level.
#pragma once

#include "world/world_rooms.h"

#include <cstdint>

struct SGAMEDATA;
struct GameClient;
struct DungeonRoom;
struct Unit;

inline constexpr std::uint32_t ACT_CHANGE_FREE_MASK = 0x1C89;
inline constexpr std::int32_t ACT_CHANGE_SPOT_STEP = 3;
// How far from a level's start a player may be put when the start itself is taken.
inline constexpr std::int32_t ACT_CHANGE_SPOT_RADIUS = 40;

struct DungeonAct;
inline constexpr std::uint32_t LEVEL_START_FREE_MASK = 0x1C09;

// Where a unit of the size enters a level: the start tile's middle subtile moved to a free
// spot, and the room (the start room or one of its near rooms) that holds it. Null, with x
// and y untouched, when the level has no start room or no free spot lies in those rooms: the
// start comes from the level data, so a missing one is refused, never fatal.
DungeonRoom* DungeonFindLevelStartPos(DungeonAct* act, std::int32_t levelId, std::uint32_t startKind,
                                      std::int32_t* x, std::int32_t* y, std::int32_t unitSize);
// The room's units sorted by screen depth; the head of its list.
Unit* DungeonGetSortedRoomUnits(DungeonRoom* room);


// 0 when the act cannot be made (its data is missing): the reason is logged.
int LevelEnsureAct(SGAMEDATA* game, std::uint8_t act);
// Players of every later game join at the entry of this level of the first act instead of
// its town (0: the town); for hosts that put their players straight into a field or cave.
void LevelSetFirstActStartLevel(std::uint32_t levelId);
void GameStartClientAct(SGAMEDATA* game, GameClient* client);
void GameSendActStart(SGAMEDATA* game, GameClient* client);

void LevelAddRoomToClient(SGAMEDATA* game, DungeonRoom* room, GameClient* client);
// The add-room message alone.
void LevelSendAddRoom(GameClient* client, DungeonRoom* room);
void LevelRemoveRoomFromClient(SGAMEDATA* game, DungeonRoom* room, GameClient* client);
// Moves what the client knows to the near rooms of a new current room (null: none).
// `announced` is a near room whose add-room message the client already has (its start room).
void ClientsChangeRooms(SGAMEDATA* game, GameClient* client, DungeonRoom* room, DungeonRoom* announced = nullptr);
// Told when a client's player moves into a room of another level (old 0: it had no room).
using ClientsLevelChangeHook = void (*)(SGAMEDATA* game, GameClient* client, std::int32_t oldLevel,
                                        std::int32_t newLevel);
void ClientsSetLevelChangeHook(ClientsLevelChangeHook hook);
// Sends the frame's news of the client's rooms, then follows its player to a new room.
void ClientsUpdateRooms(SGAMEDATA* game, GameClient* client);
void LevelSendRoomUpdates(SGAMEDATA* game, DungeonRoom* room, GameClient* client);
void LevelSendRemovedUnits(DungeonRoom* room, GameClient* client);
void LevelEndFrameUpdates(SGAMEDATA* game);
void LevelFreeRoomUnitRefs(SGAMEDATA* game);
