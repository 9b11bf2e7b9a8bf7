// Room status: how close a room is to a player, from 0 (a player in it) to 4 (nobody
// near). References at levels 0-3 spread outward through the near-room lists; rising to
// a status loads, prepares or builds what the status needs.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_types.h"

inline constexpr std::uint8_t DRLG_PREBUILD_CLIENT = 5;
inline constexpr std::uint8_t DRLG_PREBUILD_SERVER = 7;

void DrlgRoomAddStatusRef(DrlgRoomRecord* room, int level);
void DrlgRoomReleaseStatusRef(DrlgRoomRecord* room, int level);
void DrlgMoveRoomRef(DrlgRoomRecord* oldRoom, DrlgRoomRecord* newRoom);
void DrlgAddRoomRefAt(DrlgAct* act, std::int32_t levelId, std::int32_t tileX, std::int32_t tileY,
                      DrlgRoomRecord* hintRoom);
void DrlgReleaseRoomRefAt(DrlgAct* act, std::int32_t levelId, std::int32_t tileX, std::int32_t tileY,
                          DrlgRoomRecord* hintRoom);
DungeonRoom* DrlgRoomEnsureBuilt(DrlgRoomRecord* room);
void DrlgRoomBuild(std::uint32_t pool, DrlgRoomRecord* room);
DungeonRoom* DrlgGetRoomAtPos(DrlgAct* act, std::int32_t tileX, std::int32_t tileY);
void DrlgActInitStatusLists(DrlgAct* act);
void DrlgActUpdate(DrlgAct* act);
bool DrlgRoomMayFree(const DrlgRoomRecord* room);
void DrlgRoomSetPinned(DrlgRoomRecord* room, int allowFree);
void DrlgRoomRecomputeStatus(DrlgRoomRecord* room);
void DrlgRoomSetStatus(DrlgRoomRecord* room, std::uint8_t status);
// Unlinks a room from its status list (before it is freed).
void DrlgRoomUnlinkStatus(DrlgRoomRecord* room);
