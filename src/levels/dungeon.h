// The public face of level generation: the act a game or the client owns, and the public
// rooms that units live in, made for every built generator room and freed with it.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_types.h"

inline constexpr std::uint32_t DUNGEON_IDLE_CHECKS_TO_FREE = 11;
inline constexpr std::uint32_t DUNGEON_CLIENT_GROWTH = 4;
inline constexpr std::int32_t DUNGEON_ARENA_NONE = 0;

// Null (reason in DungeonGetLastError) when the act's tile files or its start level are
// refused; nothing of the act is left then.
DungeonAct* DungeonAllocAct(std::uint8_t actIndex, std::uint32_t seed, std::uint32_t isClient, void* owner,
                            std::uint8_t difficulty, std::uint32_t pool, std::uint32_t startLevelId,
                            DrlgRoomRevealedFn roomRevealedCallback, DrlgTownFn townCallback);
void DungeonFreeAct(DungeonAct* act);
// Every public room gets its collision map as it is made and loses it when freed; the
// collision code installs both (null: rooms have no map).
using DungeonRoomMapFn = void (*)(std::uint32_t pool, DungeonRoom* room);
void DungeonSetRoomMapHooks(DungeonRoomMapFn alloc, DungeonRoomMapFn free);
// The reason the calling thread's last DungeonAllocAct was refused.
const char* DungeonGetLastError();
std::uint32_t DungeonGetActPool(const DungeonAct* act);
DrlgAct* DungeonGetActDrlg(const DungeonAct* act);
std::uint8_t DungeonGetActNo(const DungeonAct* act);
std::uint32_t DungeonGetActStartLevel(const DungeonAct* act);
DungeonRoom* DungeonGetFirstRoom(const DungeonAct* act);
void DungeonSetActRoomCallback(DungeonAct* act, DungeonNewRoomFn callback);
// Told of each public room just before it is freed, alone or with its act, so that whoever
// points into it lets go first.
void DungeonSetActRoomGoneCallback(DungeonAct* act, DungeonNewRoomFn callback);
std::uint32_t DungeonGetActRandomLevelId(const DungeonAct* act);

DungeonRoom* DungeonAllocRoom(DungeonAct* act, DrlgRoomRecord* drlgRoom, const DungeonRoomCoords* coords,
                              RoomTiles* tileLists, std::uint32_t seedValue, std::uint32_t flags);
void DungeonRemoveRoom(DungeonAct* act, DungeonRoom* room);

DungeonRoom* DungeonFindRoomInAct(const DungeonAct* act, std::int32_t x, std::int32_t y);
bool DungeonRectContains(const DrlgRect* rect, std::int32_t x, std::int32_t y);
DungeonRoom* DungeonGetRoomAtPos(DungeonAct* act, std::int32_t tileX, std::int32_t tileY);
DungeonRoom* DungeonFindLevelStartRoom(DungeonAct* act, std::int32_t levelId, std::uint32_t startKind,
                                       std::int32_t* tileX, std::int32_t* tileY);
void DungeonAddRoomRefAt(DungeonAct* act, std::int32_t levelId, std::int32_t tileX, std::int32_t tileY,
                         DungeonRoom* hintRoom);
void DungeonReleaseRoomRefAt(DungeonAct* act, std::int32_t levelId, std::int32_t tileX, std::int32_t tileY,
                             DungeonRoom* hintRoom);
void DungeonMoveRoomRef(DungeonRoom* oldRoom, DungeonRoom* newRoom);
void DungeonMoveLevelRef(DungeonRoom* oldRoom, DungeonRoom* newRoom);
void DungeonFreeInactiveLevels(DungeonAct* act);

DungeonRoom** DungeonGetNearRooms(DungeonRoom* room, DungeonRoom*** array, std::uint32_t* count);
using DungeonRoomFn = int (*)(DungeonRoom* room, void* arg);
int DungeonForEachNearRoom(DungeonRoom* room, DungeonRoomFn callback, void* arg);
bool DungeonAreNearRoomsReady(const DungeonRoom* room);
void DungeonAddRoomClient(DungeonRoom* room, GameClient* client);
void DungeonRemoveRoomClient(DungeonRoom* room, GameClient* client);
std::uint32_t DungeonAdvanceRoomCounter(DungeonRoom* room);
bool DungeonCheckRoomStatus(DungeonAct* act, DungeonRoom* room);

Unit** DungeonGetRoomUnitListHead(DungeonRoom* room);
// The unit record is not the level code's to read: its owner gives the room link and the
// screen y (UnitsGetScreenY) a room's units are ordered by.
struct DungeonUnitOrder
{
    Unit* (*next)(Unit* unit);
    std::int32_t (*screenY)(Unit* unit);
};
// The room's units by ascending screen y, units of equal y in their list order (the first
// capacity of them in out); returns how many were written.
std::uint32_t DungeonGetSortedRoomUnits(DungeonRoom* room, const DungeonUnitOrder& order, Unit** out,
                                        std::uint32_t capacity);
Unit** DungeonGetRoomUpdatedUnitList(DungeonRoom* room, int markChanged);
void DungeonIncRoomCounter(DungeonRoom* room);
void DungeonDecRoomCounter(DungeonRoom* room);
void DungeonAddRoomUnitRef(DungeonRoom* room, std::uint32_t unitType, std::uint32_t unitId);
RoomUnitRef* DungeonGetRoomUnitRefs(DungeonRoom* room);
RoomUnitRef** DungeonGetRoomRefListAddr(DungeonRoom* room);
void DungeonFreeRoomUnitRefs(DungeonRoom* room);
PresetUnit* DungeonTakeRoomPresetUnits(DungeonRoom* room);
// The client's pop update for a player at subtile (x, y) in room; force when the player has
// just entered another room.
void DungeonUpdatePresetRoom(DungeonRoom* room, std::int32_t x, std::int32_t y, int force);

void DungeonGetRoomCoords(const DungeonRoom* room, DungeonRoomCoords* out);
void DungeonGetRoomScreenRect(const DungeonRoom* room, std::int32_t out[4]);
TileEntry* DungeonGetRoomTileList1(const DungeonRoom* room, std::uint32_t* count);
TileEntry* DungeonGetRoomTileList2(const DungeonRoom* room, std::uint32_t* count);
TileEntry* DungeonGetRoomTileList3(const DungeonRoom* room, std::uint32_t* count);
CollisionMap* DungeonGetRoomCollisionMap(const DungeonRoom* room);
void DungeonSetRoomCollisionMap(DungeonRoom* room, CollisionMap* map);
std::int32_t DungeonGetLevelIdOfRoom(const DungeonRoom* room);
std::int32_t DungeonGetRoomLevelIdEx(const DungeonRoom* room);
std::int32_t DungeonGetRoomWarpLevelId(DungeonRoom* room, std::int32_t warpId);
// The built room across the room's warp of this id, with the id and record of the warp back
// there (the unit that stands for it is the server's to find); null for no such link.
DungeonRoom* DungeonGetWarpDestination(DungeonRoom* room, std::int32_t warpId, std::int32_t* destWarpId,
                                       const LvlWarpRecord** destWarpRecord);
void DungeonGetRoomLevelLight(const DungeonRoom* room, std::uint8_t* intensity, std::uint8_t* red,
                              std::uint8_t* green, std::uint8_t* blue);
bool DungeonIsTownLevel(std::int32_t levelId);
bool DungeonIsTownRoom(const DungeonRoom* room);
std::int32_t DungeonGetTownLevelId(std::int32_t actIndex);
int DungeonStubReturnZero(const DungeonRoom* room);
bool DungeonTestRoomFlag2(const DungeonRoom* room);
void DungeonSetRoomFlag2(DungeonRoom* room, int on);
bool DungeonTestRoomFlag4(const DungeonRoom* room);
std::uint32_t DungeonTestRoomType(const DungeonRoom* room);
// An outdoor room on its level's road (fatal on a null room); 0 for every other room.
std::uint32_t DungeonIsOutdoorRoom(const DungeonRoom* room);
bool DungeonTestRoomKindBits(const DungeonRoom* room);
const RegionRect* DungeonGetRoomRegions(const DungeonRoom* room);
const RegionRect* DungeonGetRegionAt(const DungeonRoom* room, std::int32_t x, std::int32_t y);
std::int32_t DungeonGetRegionIdAt(const DungeonRoom* room, std::int32_t x, std::int32_t y);
// The record of the room's warp that a warp unit of this class stands for (255: no unit).
const LvlWarpRecord* DungeonGetRoomWarpRecord(const DungeonRoom* room, std::int32_t warpClassId);
std::int32_t DungeonCountLevelRooms(DungeonAct* act, std::int32_t levelId);
DrlgLevel* DungeonGetRoomLevelExtra(const DungeonRoom* room);
void DungeonShowWarpLitTiles(DungeonRoom* room, std::int32_t warpId);
void DungeonShowWarpNormalTiles(DungeonRoom* room, std::int32_t warpId);
void DungeonAnimateRoomTiles(DungeonRoom* room);
void DungeonSyncRoomAnimations(DungeonAct* act, DungeonRoom* fromRoom, DungeonRoom* toRoom);
void DungeonSetRoomStatusFlag(DungeonRoom* room, int allowFree);
DrlgRoomRecord* DungeonGetDrlgRoom(const DungeonRoom* room);
std::uint32_t DungeonGetPortalLevelMask(std::int32_t levelId);
void DungeonPushRingValue(std::uint32_t* record, std::uint32_t value); // record: index, then four slots

void DungeonSubtileToScreen(std::int32_t* x, std::int32_t* y);
void DungeonSubtileToMapPos(std::int32_t* x, std::int32_t* y);
void DungeonTileToScreen(std::int32_t* x, std::int32_t* y);
void DungeonTileCornerToScreen(std::int32_t x, std::int32_t y, std::int32_t* sx, std::int32_t* sy);
void DungeonScreenToTile(std::int32_t sx, std::int32_t sy, std::int32_t* x, std::int32_t* y);
void DungeonScreenToSubtile(std::int32_t* x, std::int32_t* y);
void DungeonTileToSubtile(std::int32_t* x, std::int32_t* y);
