// Outdoor rooms (room kind 1): one 8 x 8 tile cell of an outdoor level that holds no preset.
// Its floor is plain ground, then the waypoint, shrine and theme substitutions of the level
// paint over it; the grids live from preparing the tiles until they are freed.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_generators.h"
#include "levels/drlg/drlg_types.h"

struct OutdoorRoomData
{
    DrlgGrid orientGrid;
    DrlgGrid wallGrid;
    DrlgGrid floorGrid;
    DrlgGrid roadGrid; // act index 0: one tile above and left of the room, (w + 3) x (h + 3)
    DrlgVertex* outline;
    std::uint32_t cellFlags; // the outdoor cell flags of the room's cell
    std::int32_t subType;
    std::int32_t subTheme;
    std::uint32_t themeMask;
};

// Floor value ORed into plain floor cells by level type (and id).
std::uint32_t OutdoorRoomFloorFill(std::int32_t levelType, std::int32_t levelId);

DrlgRoomRecord* OutdoorRoomCreate(DrlgLevel* level, std::int32_t x, std::int32_t y, std::int32_t width,
                                  std::int32_t height, std::uint32_t roomFlags, std::uint32_t cellFlags,
                                  std::uint32_t tileFileMask);
OutdoorRoomData* OutdoorRoomGetData(const DrlgRoomRecord* room);
void OutdoorRoomAllocData(DrlgRoomRecord* room);
void OutdoorRoomPrepareTiles(DrlgRoomRecord* room);
bool OutdoorRoomLayTiles(DrlgRoomRecord* room);
void OutdoorRoomFreeTileData(DrlgRoomRecord* room);
int OutdoorRoomLayPasses(DrlgRoomRecord* room, RoomTilesPass* out, int max);
void OutdoorRoomFreeData(DrlgRoomRecord* room);
std::uint32_t OutdoorRoomOnRoad(const DrlgRoomRecord* room);

extern const DrlgRoomKind OUTDOOR_ROOM_KIND;
