// A character's waypoints: one bit per waypoint behind a 16-bit header, a
// 16-byte image that save files and messages carry byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t WAYPOINT_IMAGE_SIZE = 16;
inline constexpr std::uint16_t WAYPOINT_COUNT = 112;
inline constexpr std::uint16_t WAYPOINT_HEADER_VALID = 258;
inline constexpr std::uint16_t WAYPOINT_HEADER_OLD = 257; // with 0: rebuilt empty when read
inline constexpr std::uint16_t WAYPOINT_NONE = 255;

// The record is its image: a little-endian header word, then seven words of waypoint bits.
struct WaypointRecord
{
    std::uint8_t bytes[WAYPOINT_IMAGE_SIZE];
};
static_assert(sizeof(WaypointRecord) == WAYPOINT_IMAGE_SIZE);

WaypointRecord* WaypointAlloc(std::uint32_t pool);
void WaypointFree(std::uint32_t pool, WaypointRecord* record);
// Waypoint numbers come from the levels table, so one of 112 or more is refused
// (tested as clear, never set) rather than trusted.
std::uint16_t WaypointTestFlag(const WaypointRecord* record, std::uint16_t n);
void WaypointSetFlag(WaypointRecord* record, std::uint16_t n);
// False, leaving the record as it was, for an image whose header is not 0, 257 or 258.
bool WaypointReadImage(WaypointRecord* record, const std::uint8_t source[WAYPOINT_IMAGE_SIZE]);
void WaypointWriteImage(WaypointRecord* record, std::uint8_t destination[WAYPOINT_IMAGE_SIZE]);
// 258 is valid (true); 0 and 257 are rewritten as 258 (false). Anything else in memory is our bug.
bool WaypointValidateHeader(WaypointRecord* record);

// The levels table tells the waypoint lookups each level's waypoint byte once it is loaded;
// until then no level has a waypoint.
struct WaypointLevelSource
{
    std::uint32_t (*levelCount)();
    // False when the level has no row; else the row's waypoint byte (255: none).
    bool (*levelWaypoint)(std::uint32_t levelId, std::uint8_t* waypoint);
};
void WaypointSetLevelSource(const WaypointLevelSource* source);
// out = 255 first; true when the level exists and has a waypoint below 255.
bool WaypointGetIndexOfLevel(std::uint32_t levelId, std::uint16_t* waypoint);
// out = 0 first; the first level from 1 upwards whose waypoint byte is the number.
bool WaypointGetLevelIdOfIndex(std::uint16_t waypoint, std::uint32_t* levelId);
