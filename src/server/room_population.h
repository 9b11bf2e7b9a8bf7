// When a room's units are made: the first time a unit needs them (a player arriving, a warp
// or a portal looking for its partner), and again after the room was idle. The units belong
// to the code above the core (objects, idle rooms, monsters), which installs the populator
// at the server's start (GameServerInit); without one a room is only marked populated.
#pragma once

struct SGAMEDATA;
struct DungeonRoom;

// again: 0 the first time, 1 when the room comes back from idle.
using RoomPopulateFn = void (*)(SGAMEDATA* game, DungeonRoom* room, int again);
void GameSetRoomPopulator(RoomPopulateFn populate);
// Populates a room that is not populated now; a populated room is left as it is.
void GamePopulateRoom(SGAMEDATA* game, DungeonRoom* room);
