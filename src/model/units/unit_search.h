// How units find each other: searches over the rooms around a point with a filter, the
// nearest unit, units near a point by footprint, distances between units and points, melee
// reach, object reach and line tests between footprints. All distances are in subtiles.
#pragma once

#include <cstdint>

struct DungeonRoom;
struct FieldCursor;
struct Unit;

using UnitFindCallback = int (*)(Unit* unit, void* argument);

struct UnitFindSearch
{
    std::uint32_t pool;
    Unit** results;
    DungeonRoom* room;
    UnitFindCallback callback; // null: UnitFindsTestUnit with the argument as UnitFindFilter
    void* argument;
    std::uint32_t searchFlags;
    std::uint32_t count;
    std::uint32_t capacity;
    std::int32_t x, y;
    std::int32_t radius;
};

inline constexpr std::uint32_t UNITFIND_SKIP_TOWN_ROOMS = 0x2000;
inline constexpr std::uint32_t UNITFIND_RESULT_STEP = 15;

enum UnitFindOption : std::uint32_t
{
    UNITFIND_PLAYERS = 0x0001,
    UNITFIND_MONSTERS = 0x0002,
    UNITFIND_UNDEAD = 0x0004,
    UNITFIND_MISSILES = 0x0008,
    UNITFIND_OBJECTS = 0x0010,
    UNITFIND_ITEMS = 0x0020,
    UNITFIND_MAX_COUNT = 0x0040,
    UNITFIND_FLAG_TARGETABLE = 0x0080,
    UNITFIND_NOT_IN_TOWN = 0x0100,
    UNITFIND_FIELD_CLEAR = 0x0200,
    UNITFIND_FLAG_TARGETABLE2 = 0x0400,
    UNITFIND_REJECT_CALLBACK = 0x0800,
    UNITFIND_DEAD = 0x1000,
};

struct UnitFindFilter
{
    std::uint32_t filterFlags;
    Unit* skipUnit;
    std::int32_t x, y;
    std::int32_t radius;
    std::int32_t maxCount;
    std::int32_t count;
    FieldCursor* field;
    int (*reject)(Unit* unit, UnitFindFilter* filter);
};

void UnitFindsInitSearch(std::uint32_t pool, UnitFindSearch* search, DungeonRoom* room, std::int32_t x,
                         std::int32_t y, std::int32_t radius, UnitFindCallback callback, void* argument);
std::uint32_t UnitFindsRunSearch(UnitFindSearch* search);
void UnitFindsFreeSearch(UnitFindSearch* search);
int UnitFindsTestUnit(Unit* unit, UnitFindFilter* filter);
// filter(candidate, unit) accepts; maxDistance 0 means 0x10000.
Unit* UnitFindsFindNearest(Unit* unit, std::int32_t x, std::int32_t y, std::int32_t maxDistance,
                           int (*filter)(Unit* candidate, Unit* unit));
Unit* UnitFindsFindInNearRooms(DungeonRoom* room, std::uint32_t unitType, std::uint32_t classId);
int UnitFindsIsInNearRooms(Unit* unit, Unit* other);
Unit* UnitsFindNearPoint(DungeonRoom* room, std::int32_t x, std::int32_t y, UnitFindCallback callback,
                         void* argument, std::int32_t radiusClass);

std::int32_t UnitsGetDistance(Unit* a, Unit* b);
// The same for axis distances (0 or more) and the two units' sizes.
std::int32_t UnitsDistanceForOffsets(std::int32_t dx, std::int32_t dy, std::int32_t sizeA, std::int32_t sizeB);
std::int32_t UnitsGetEdgeDistance(Unit* a, Unit* b);
std::int32_t UnitsGetDistanceToPoint(Unit* unit, std::int32_t x, std::int32_t y);
int UnitsIsNearPointList(Unit* unit, const std::int32_t point[2], std::int32_t r);
int UnitsIsInObjectRange(Unit* unit, Unit* object);

std::int32_t UnitsGetMeleeRange(Unit* unit);
int UnitsIsInMeleeRange(Unit* attacker, Unit* target, std::int32_t extra);
int UnitsTestLineBetweenFootprints(std::int32_t x1, std::int32_t y1, std::int32_t size1, std::int32_t x2,
                                   std::int32_t y2, std::int32_t size2, DungeonRoom* room, std::uint32_t mask);
int UnitsIsLineToPointBlocked(Unit* unit, std::int32_t x, std::int32_t y, std::uint32_t mask);
int UnitsIsLineToUnitBlocked(Unit* a, Unit* b, std::uint32_t mask);
int UnitsIsLineToUnitBlockedEx(Unit* a, Unit* b, std::uint32_t mask);
