// Room regions: a room's cells split into areas one can walk between without crossing a
// wall, as rectangles with ids unique in the level and merged across room borders.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_types.h"

inline constexpr std::uint32_t REGION_ID_MASK = 0x0FFFFFFF;
inline constexpr std::uint32_t REGION_FILLED = 0x10000000;
inline constexpr std::uint32_t REGION_SPECIAL = 0x20000000;

void DrlgRegionsBuild(DrlgRoomRecord* room, const DrlgGrid* orientGrid, const DrlgGrid* cellGrid,
                      DrlgGrid* markGrid);
void DrlgRegionsSingle(DrlgRoomRecord* room);
void DrlgRegionsFree(DrlgRoomRecord* room);
const RegionRect* DrlgRegionAtTile(const DrlgRoomRecord* room, std::int32_t x, std::int32_t y);
const RegionRect* DrlgRegionAtSubtile(const DrlgRoomRecord* room, std::int32_t x, std::int32_t y);
std::int32_t DrlgRegionIdAtSubtile(const DrlgRoomRecord* room, std::int32_t x, std::int32_t y);
const RegionRect* DrlgRoomRegions(const DrlgRoomRecord* room);
void DrlgRegionTagEntry(const DrlgRoomRecord* room, TileEntry* entry, std::int32_t x, std::int32_t y);
// The rectangle a tile entry's region value names (0 names none).
const RegionRect* DrlgRegionOfTag(const DrlgRoomRecord* room, std::uint32_t tag);
void DrlgRegionRename(DrlgRoomRecord* room, std::uint32_t oldId, std::uint32_t newId);
