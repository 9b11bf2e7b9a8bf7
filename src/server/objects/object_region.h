// The game-wide memory of object placement: the seed that placement and set-up draw from,
// the shrine numbers by effect class, per level the counts and positions that keep shrines
// and wells apart, and where players arrived by waypoint.
#pragma once

#include <cstdint>

#include "tables/seed.h"

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;

inline constexpr int OBJRGN_SHRINE_CLASSES = 8;
inline constexpr int OBJRGN_MAX_SHRINES = 10;
inline constexpr int OBJRGN_MAX_WELLS = 4;
inline constexpr std::int32_t OBJRGN_ROOMS_UNCOUNTED = 0x7FFFFFFF;

struct ObjectRegionPoint
{
    std::int32_t x, y;
};

struct ObjectRegionLevel
{
    std::uint32_t act;
    std::int32_t roomsPopulated;
    std::int32_t roomCount; // OBJRGN_ROOMS_UNCOUNTED until first needed
    std::int32_t shrines2;  // shrines of number 2 placed
    std::int32_t shrinesPlaced;
    std::int32_t wellsPlaced;
    std::int32_t ambushClass; // -1 until computed
    ObjectRegionPoint wells[OBJRGN_MAX_WELLS];
    ObjectRegionPoint shrines[OBJRGN_MAX_SHRINES];
};

struct ObjectArrivalNode
{
    DungeonRoom* room;
    std::uint32_t x, y;
    ObjectArrivalNode* next;
};

struct ObjectRegion
{
    Seed seed;
    std::uint32_t shrineCounts[OBJRGN_SHRINE_CLASSES];
    std::uint32_t* shrineLists[OBJRGN_SHRINE_CLASSES];
    ObjectRegionLevel** levels; // by level id; entry 0 always null
    std::int32_t levelCount;    // entries of levels
    ObjectArrivalNode* arrivals;
};

std::uint32_t ObjRgnCreate(SGAMEDATA* game);
void ObjRgnFree(SGAMEDATA* game);
ObjectRegion* ObjRgnGet(SGAMEDATA* game);
Seed* ObjRgnGetSeed(SGAMEDATA* game);
// Null for a level id outside the table (level ids reach us from data and rooms).
ObjectRegionLevel* ObjRgnGetLevel(SGAMEDATA* game, std::int32_t levelId);
const std::uint32_t* ObjRgnGetShrineCounts(SGAMEDATA* game);
bool ObjRgnShrineForced(SGAMEDATA* game, std::int32_t levelId);
bool ObjRgnShrinesFull(SGAMEDATA* game, std::int32_t levelId);
void ObjRgnCountShrine2(SGAMEDATA* game, std::int32_t levelId);
bool ObjRgnShrineSpotFree(SGAMEDATA* game, std::int32_t levelId, std::int32_t x, std::int32_t y);
void ObjRgnAddShrine(SGAMEDATA* game, std::int32_t levelId, std::int32_t x, std::int32_t y);
bool ObjRgnWellsFull(SGAMEDATA* game, std::int32_t levelId);
bool ObjRgnWellSpotFree(SGAMEDATA* game, std::int32_t levelId, std::int32_t x, std::int32_t y);
void ObjRgnAddWell(SGAMEDATA* game, std::int32_t levelId, std::int32_t x, std::int32_t y);
void ObjRgnAddArrival(SGAMEDATA* game, Unit* player, DungeonRoom* room);
// Takes the first arrival recorded for the room (null when none); the caller frees it.
ObjectArrivalNode* ObjRgnTakeArrival(SGAMEDATA* game, DungeonRoom* room);
