// Preset rooms: generator rooms of kind 2 whose tiles and units come from the map of their
// preset area. Their views over the map are private copies of the room's cells, so the
// edge and layer bits a room marks never reach the shared map (nor another game).
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_generators.h"
#include "levels/drlg/drlg_types.h"
#include "levels/presets/preset_file.h"

struct PresetPlacement;

inline constexpr std::uint32_t PRESET_ROOM_SINGLE = 0x1;
inline constexpr std::uint32_t PRESET_ROOM_FIXED = 0x2;
inline constexpr int PRESET_ROOM_MARKERS = 6;
inline constexpr std::uint32_t PRESET_EDGE_BITS = 0x84;
inline constexpr std::uint32_t PRESET_LAYER_BIT = 0x40000;

struct PresetRoomData
{
    std::int32_t def;
    std::int32_t fileIndex;
    PresetPlacement* placement;
    std::uint32_t flags;
    DrlgGrid walls[PRESET_MAX_WALL_LAYERS];
    DrlgGrid orientations[PRESET_MAX_WALL_LAYERS];
    DrlgGrid floors[PRESET_MAX_FLOOR_LAYERS];
    DrlgGrid shadow;
    std::uint32_t* tag;
    std::int32_t (*markers)[2];
    std::int32_t markerCount;
};

// What the game server does with the units a preset room hands over; installed by the
// server. Without a hook the units stay on the room's list and are only counted.
struct PresetRoomUnitHooks
{
    void (*unitHandedOver)(DrlgRoomRecord* room, PresetUnit* unit);
};
void PresetRoomSetUnitHooks(const PresetRoomUnitHooks* hooks);
// Units handed over while no hook was installed (process-wide).
std::uint64_t PresetRoomUnhookedUnits();

PresetRoomData* PresetRoomGetData(const DrlgRoomRecord* room);
void PresetRoomAllocData(DrlgRoomRecord* room);
void PresetRoomFreeData(DrlgRoomRecord* room);
void PresetRoomFreeGrids(std::uint32_t pool, DrlgRoomRecord* room);
void PresetRoomReleaseGrids(DrlgRoomRecord* room);
int PresetRoomLayPasses(DrlgRoomRecord* room, RoomTilesPass* out, int max);
bool PresetRoomPopulate(DrlgRoomRecord* room);
void PresetRoomInitGrids(DrlgRoomRecord* room);
bool PresetRoomBuildTiles(DrlgRoomRecord* room);
// Gives every wall of the room's tiles its fade link: the area of the map's walls it joins.
void PresetLinkWallAreas(DrlgRoomRecord* room);
inline constexpr std::uint32_t PRESET_POP_FADE_MS = 500;
// Pops for a player at subtile (x, y) in room (client): the pop the player stands in fades its
// wall pieces out in every near preset room, the others fade back in; force re-times a pop
// already hidden (the player has just entered another room).
void PresetRoomUpdate(DrlgRoomRecord* room, std::int32_t x, std::int32_t y, int force);
// Starts the fade of one pop entry's wall pieces (main index) in a built room; rect in level
// tiles, grown by one tile on every side.
void PresetRoomSetPopTiles(DrlgRoomRecord* room, std::uint32_t mainIndex, const std::int32_t rect[4],
                           std::uint32_t time, int restore);
void PresetAddColumnObjects(PresetPlacement* placement, std::uint32_t pool, std::int32_t x, std::int32_t y);
void PresetAddRowObjects(PresetPlacement* placement, std::uint32_t pool, std::int32_t column,
                         const DrlgGrid* grid);

extern const DrlgRoomKind PRESET_ROOM_KIND;
