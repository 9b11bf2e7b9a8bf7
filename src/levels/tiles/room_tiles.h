// Room tiles: the wall, floor and shadow entries of a built room, chosen from the room's
// tile files by three keys and a weighted draw from the room's seed, with the flags the
// cell bits give, the special cells (warps, wall units) and the edges two rooms share.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_types.h"

// Cell value bits.
inline constexpr std::uint32_t CELL_WALL = 0x1;
inline constexpr std::uint32_t CELL_FLOOR = 0x2;
inline constexpr std::uint32_t CELL_SHARED_EDGE = 0x4;
inline constexpr std::uint32_t CELL_SHADOW = 0x8000000;
inline constexpr std::uint32_t CELL_SPECIAL = 0x80000000;
inline constexpr std::uint32_t CellSubIndex(std::uint32_t v) { return (v >> 8) & 0xFF; }
inline constexpr std::uint32_t CellMainIndex(std::uint32_t v) { return (v >> 20) & 0x3F; }
inline constexpr std::uint32_t CellLayer(std::uint32_t v) { return (v >> 18) & 0x3; }
inline constexpr std::uint32_t CellValue(std::uint32_t main, std::uint32_t sub)
{
    return (main & 0x3F) << 20 | (sub & 0xFF) << 8;
}

inline constexpr std::uint32_t TILE_BLANK_MAIN = 30;
inline constexpr std::uint32_t TILE_FALLBACK_ORIENTATION = 10;
inline constexpr std::uint32_t WALL_UNIT_ROWS = 34;

struct WallUnitRow
{
    std::uint8_t main;
    std::uint8_t sub;
    std::uint8_t orientation9;
    std::int16_t classId;
    std::uint8_t unitType;
    std::int8_t dx;
    std::int8_t dy;
};
extern const WallUnitRow WALL_UNIT_TABLE[WALL_UNIT_ROWS];

extern const char* const DRLG_ROOM_TILE_FILES[3];

void RoomTilesAlloc(DrlgRoomRecord* room);
void RoomTilesCountCells(DrlgRoomRecord* room, const DrlgGrid* grid, int fillBlank, int skipLastColumn,
                         int skipLastRow);
void RoomTilesCountExtras(DrlgRoomRecord* room, const DrlgGrid* wallGrid, const DrlgGrid* orientGrid,
                          int skipLastColumn, int skipLastRow);
// Allocates the entry arrays and lays the shared-edge cells the room owns, merged from the
// pieces every room brings there; false when the room was refused.
bool RoomTilesAllocArrays(DrlgRoomRecord* room);
void RoomTilesGrowShadows(std::uint32_t pool, RoomTiles* roomTiles, std::uint32_t extra);
// False when the room was refused (a missing tile, more entries than counted).
bool RoomTilesLayCells(DrlgRoomRecord* room, const DrlgGrid* wallGrid, const DrlgGrid* orientGrid, int fillBlank,
                       int skipLastColumn, int skipLastRow);
// Null when neither the key nor the fallback tile (10, 0, 0) is in the room's files; the
// room's act then carries the reason.
const TileRecord* RoomTilesChooseTile(DrlgRoomRecord* room, std::uint32_t orientation, std::uint32_t cellValue);
// An entry of a room that has its public room changed as a near room was laid (only the
// former merge does this): hidden (newTile null) or given another tile. The collision code
// follows it through this hook.
using RoomTilesCollisionFn = void (*)(DungeonRoom* room, const TileEntry* entry, const TileRecord* oldTile,
                                      const TileRecord* newTile);
void RoomTilesSetCollisionHook(RoomTilesCollisionFn fn);
// Benchmarks only: lay shared edges the former way, where the first room built lays a
// shared cell and the rooms built after it merge into its entry (so the order matters).
void RoomTilesSetMergeByBuildOrder(bool on);
// The wall pieces other rooms lay on this room's rim (its far row and column, mostly),
// merged as their owners lay them, whether those rooms are built or not; fn gets each with
// its absolute tile position.
void RoomTilesForEachSharedWall(DrlgRoomRecord* room,
                                void (*fn)(void*, const TileEntry*, std::int32_t, std::int32_t), void* context);
TileEntry* RoomTilesAddWall(DrlgRoomRecord* room, TileEntry** chain, std::int32_t x, std::int32_t y,
                            std::uint32_t cellValue, const TileRecord* tile, std::uint32_t orientation);
TileEntry* RoomTilesAddFloor(DrlgRoomRecord* room, TileEntry** chain, std::int32_t x, std::int32_t y,
                             std::uint32_t cellValue, const TileRecord* tile);
TileEntry* RoomTilesAddShadow(DrlgRoomRecord* room, TileEntry** chain, std::int32_t x, std::int32_t y,
                              std::uint32_t cellValue, const TileRecord* tile);
TileEntry* RoomTilesAddShadowAt(DrlgRoomRecord* room, std::int32_t x, std::int32_t y, std::uint32_t cellValue);
void RoomTilesFillEntry(DrlgRoomRecord* room, TileEntry* entry, std::int32_t x, std::int32_t y,
                        std::uint32_t cellValue, const TileRecord* tile);
void RoomTilesSetFlags(DrlgRoomRecord* room, TileEntry* entry, std::uint32_t cellValue, std::uint32_t orientation,
                       std::int32_t x, std::int32_t y);
void RoomTilesInitGeneration(DrlgRoomRecord* room);
bool RoomTilesLay(DrlgRoomRecord* room);
// False when a tile file cannot be loaded or a tile list would pass 32 files.
bool RoomTilesLoadFiles(DrlgRoomRecord* room);
void RoomTilesFree(DrlgRoomRecord* room);
void RoomTilesFreeRoom(DrlgRoomRecord* room, int keepPublic);
void RoomTilesAddWarpUnit(DrlgRoomRecord* room, std::int32_t x, std::int32_t y, std::uint32_t cellValue,
                          std::uint32_t orientation);
void RoomTilesAddWallUnits(DrlgRoomRecord* room, TileEntry* entry, std::uint32_t cellValue, std::int32_t x,
                           std::int32_t y, std::uint32_t orientation);
std::uint32_t RoomTilesConvertOrientation(std::uint32_t value);
// Switches a warp's floor between its lit and its normal look.
void RoomTilesShowWarp(DrlgRoomRecord* room, std::int32_t warpId, bool lit);
