// Collision maps: one 16-bit mask per subtile of a room. The low byte comes from the
// room's tiles, the high byte from the footprints units stamp as they move. Every query
// starts at a room and reaches across its borders through the room's near rooms.
#pragma once

#include <cstdint>

struct DungeonRoom;

struct CollisionMap
{
    std::int32_t subX, subY, subW, subH;     // subtile rectangle of the room
    std::int32_t tileX, tileY, tileW, tileH; // tile rectangle
    std::uint16_t* masks;                    // subW x subH, row-major, right after the header
};

inline constexpr std::uint16_t COLLISN_OUTSIDE = 0x27; // what a subtile in no room reads as
inline constexpr std::uint16_t COLLISN_CENTRE_WALKER = 0x1000;
inline constexpr std::uint16_t COLLISN_CENTRE_PASSABLE = 0x2000;

// One room-tile entry as the level library hands it over: tile position relative to the
// room, the entry's flags word and the tile graphic's 25 flag bytes (bottom row first).
struct CollisnTileEntry
{
    std::int32_t x, y;
    std::uint32_t flags;
    const std::uint8_t* subtileFlags;
};

struct CollisnRect
{
    std::int32_t left, top, right, bottom; // inclusive
};

void CollisnAllocRoomMap(std::uint32_t pool, DungeonRoom* room);
void CollisnFreeRoomMap(std::uint32_t pool, DungeonRoom* room);
void CollisnAddRoomTiles(CollisionMap* map, DungeonRoom* room, const CollisnTileEntry* tiles, std::int32_t count);
void CollisnAddTileGraphic(CollisionMap* map, const std::uint8_t* subtileFlags, std::int32_t x, std::int32_t y);
void CollisnReplaceTileCollision(DungeonRoom* room, const CollisnTileEntry* entry, const std::uint8_t* newFlags);

std::uint16_t CollisnGetMaskAt(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask);
void CollisnSetMaskAt(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask);
void CollisnClearMaskAt(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask);

std::uint16_t CollisnGetMaskRect(DungeonRoom* room, const CollisnRect& rect, std::uint32_t mask);
int CollisnTestRect(DungeonRoom* room, const CollisnRect& rect, std::uint32_t mask);
void CollisnSetMaskRect(DungeonRoom* room, const CollisnRect& rect, std::uint32_t mask);
void CollisnClearMaskRect(DungeonRoom* room, const CollisnRect& rect, std::uint32_t mask);
std::uint16_t CollisnGetMaskInRect(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t w,
                                   std::int32_t h, std::uint32_t mask);
void CollisnSetMaskInRect(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                          std::uint32_t mask);
void CollisnClearMaskInRect(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                            std::uint32_t mask);

std::uint16_t CollisnGetMaskCross(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask);
int CollisnTestCross(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask);
void CollisnSetMaskCross(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask);
void CollisnClearMaskCross(DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask);

// Patterns 0-5 and sizes 0-3 select a footprint shape; see collision_map.cpp.
std::uint16_t CollisnGetMaskForPattern(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t pattern,
                                       std::uint32_t mask);
// 0 free, non-zero blocked: the test every path search uses.
int CollisnTestPattern(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t pattern,
                       std::uint32_t mask);
void CollisnSetMaskForPattern(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t pattern,
                              std::uint32_t mask);
void CollisnClearMaskForPattern(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t pattern,
                                std::uint32_t mask);
std::uint16_t CollisnGetMaskForSize(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t size,
                                    std::uint32_t mask);
void CollisnSetMaskForSize(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t size,
                           std::uint32_t mask);
void CollisnClearMaskForSize(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t size,
                             std::uint32_t mask);

// Footprint moves. Only bits 0x05 stop a size move; any bit stops a pattern move.
std::uint16_t CollisnTryMoveSizeFootprint(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t nx,
                                          std::int32_t ny, std::int32_t size, std::uint32_t mask,
                                          std::uint32_t blockMask);
std::uint16_t CollisnTryMovePatternFootprint(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t nx,
                                             std::int32_t ny, std::int32_t pattern, std::uint32_t mask,
                                             std::uint32_t blockMask);
std::uint16_t CollisnMoveSizeFootprintTested(DungeonRoom* oldRoom, std::int32_t x, std::int32_t y,
                                             DungeonRoom* newRoom, std::int32_t nx, std::int32_t ny,
                                             std::int32_t size, std::uint32_t mask, std::uint32_t blockMask);
std::uint16_t CollisnMoveSizeFootprint(DungeonRoom* oldRoom, std::int32_t x, std::int32_t y, DungeonRoom* newRoom,
                                       std::int32_t nx, std::int32_t ny, std::int32_t size, std::uint32_t mask);
void CollisnMovePatternFootprint(DungeonRoom* oldRoom, std::int32_t x, std::int32_t y, DungeonRoom* newRoom,
                                 std::int32_t nx, std::int32_t ny, std::int32_t pattern, std::uint32_t mask);
