// A room as both sides must build it: a digest of its tile entries and of the collision map
// those tiles give (units and their footprints left out), with the map itself kept so
// that two rooms that differ can say where.
#pragma once

#include <cstdint>
#include <vector>

struct CollisionMap;
struct DungeonRoom;

inline constexpr int ROOM_DIGEST_SIZE = 20;

struct RoomDigest
{
    std::int32_t tileX = 0, tileY = 0, subX = 0, subY = 0, subW = 0, subH = 0;
    std::uint8_t tiles[ROOM_DIGEST_SIZE] = {};
    std::uint8_t map[ROOM_DIGEST_SIZE] = {};
    std::vector<std::uint16_t> masks; // subW x subH, row-major, tiles only
};

// False for a room without tiles.
bool RoomDigestOf(DungeonRoom* room, RoomDigest* out);

// A fresh map takes its room's tile walls: floors first, then walls, then shadows.
void RoomStampTiles(DungeonRoom* room, CollisionMap* map);
// The first subtile (absolute) whose tile mask differs, row by row; false when the maps agree.
bool RoomDigestFirstDifference(const RoomDigest& a, const RoomDigest& b, std::int32_t* x, std::int32_t* y);
// The first 8 bytes of a digest in hexadecimal.
void RoomDigestHex(const std::uint8_t digest[ROOM_DIGEST_SIZE], char out[17]);
