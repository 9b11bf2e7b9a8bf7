// Generator rooms: creation and freeing, adjacency and level links, near rooms across
// level borders, warp links, and the rectangle tests the generators share.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_types.h"

DrlgRoomRecord* DrlgAllocRoom(DrlgLevel* level, std::uint32_t kind);
void DrlgAddRoomToLevel(DrlgLevel* level, DrlgRoomRecord* room);
void DrlgFreeRoom(DrlgRoomRecord* room);
void DrlgResetRoomPublic(DrlgRoomRecord* room, std::uint32_t isClientAct, std::uint32_t publicFlags);
void DrlgFreeWarpLinks(std::uint32_t pool, DrlgRoomRecord* room);
void DrlgLinkRooms(DrlgRoomRecord* a, DrlgRoomRecord* b, std::uint32_t direction);
void DrlgAddLevelLink(std::uint32_t pool, DrlgLevelLink** list, DrlgLevel* level, std::uint32_t direction,
                      std::uint32_t openFlag);
void DrlgFreeLinkList(std::uint32_t pool, DrlgLevelLink** list);

bool DrlgRectGap(const DrlgRect* a, const DrlgRect* b, std::int32_t threshold, std::int32_t* gapX,
                 std::int32_t* gapY);
bool DrlgRectsApart(const DrlgRect* a, const DrlgRect* b, std::int32_t threshold);
bool DrlgRectsTouch(const DrlgRect* a, const DrlgRect* b, std::int32_t maxGap);
bool DrlgRoomFitsLevel(const DrlgLevel* level, const DrlgRoomRecord* a, const DrlgRoomRecord* b,
                       std::int32_t threshold);
bool DrlgRectContains(const DrlgRect* rect, std::int32_t x, std::int32_t y);
bool DrlgRectContainsInclusive(const DrlgRect* rect, std::int32_t x, std::int32_t y);

std::uint32_t DrlgRoomTestType(const DrlgRoomRecord* room);
// For an outdoor room, whether it lies on the level's road (its cell's road bit); 0 otherwise.
std::uint32_t DrlgRoomIsOutdoorType(const DrlgRoomRecord* room);
std::uint32_t DrlgRoomGetSpecialMarks(const DrlgRoomRecord* room);
std::int32_t DrlgRoomGetLevelId(const DrlgRoomRecord* room);
std::int32_t DrlgRoomGetPopulateLevelId(const DrlgRoomRecord* room);
bool DrlgRoomTestKindBits(const DrlgRoomRecord* room);
std::uint32_t DrlgRoomGetNearCount(const DrlgRoomRecord* room);
void DrlgRoomSetPublic(DrlgRoomRecord* room, DungeonRoom* publicRoom);
void DrlgRoomGetLevelLight(const DrlgRoomRecord* room, std::uint8_t* intensity, std::uint8_t* red,
                           std::uint8_t* green, std::uint8_t* blue);
std::uint32_t DrlgRoomCollectPublicNear(const DrlgRoomRecord* room, DungeonRoom** out);
PresetUnit* DrlgRoomTakePresetUnits(DrlgRoomRecord* room);
PresetUnit* PresetUnitNew(DrlgRoomRecord* room, std::uint32_t pool, std::int32_t unitType, std::int32_t classId,
                          std::int32_t mode, std::int32_t x, std::int32_t y);

// False (reason on the act) when the data would take more near rooms than a level may hold.
bool DrlgComputeNearRooms(std::uint32_t pool, DrlgRoomRecord* room);
DungeonRoom* DrlgGetWarpDestination(DrlgRoomRecord* room, std::int32_t warpId, std::int32_t* destWarpId,
                                    const LvlWarpRecord** destWarpRecord);
std::int32_t DrlgRoomGetWarpLevelId(DrlgRoomRecord* room, std::int32_t warpId);
// The record of the room's active warp link for a warp class (255 for no unit).
const LvlWarpRecord* DrlgRoomGetWarpRecord(const DrlgRoomRecord* room, std::int32_t warpClassId);
