// The one road every placed monster takes: a spawn request finds a free subtile for the
// class near a point, makes the unit, counts it in its level's region, gives it its side,
// runs the class's own set-up and places its minion party. The wrappers build the request.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;

// A piece of a room that population fills as one: an alert word, a tile rectangle (left, top, right,
// bottom in tiles), the room it lies in, an in-use word (non-zero: taken) and the next.
struct RoomArea
{
    std::int32_t alert; // first: the AI reads a monster's area as its alert word
    std::int32_t left, top, right, bottom;
    DungeonRoom* room;
    std::uint32_t inUse;
    RoomArea* next;
};

enum SpawnFlag : std::uint16_t
{
    SPAWN_TEST_ONLY = 0x0001,   // find a position, report success, make nothing
    SPAWN_NO_SETUP = 0x0002,    // skip the class set-up
    SPAWN_RING_SET_0 = 0x0004,  // ring minions use ring set 0
    SPAWN_UNCOUNTED = 0x0008,   // not counted in the region
    SPAWN_GIVEN_ID = 0x0020,    // the unit keeps UnitId (monsters of idle rooms)
    SPAWN_NO_MINIONS = 0x0040,  // no minion party
    SPAWN_IGNORE_BLOCK = 0x0080 // accept a blocked position
};

struct SpawnRequest
{
    SGAMEDATA* game;
    DungeonRoom* room;
    RoomArea* area;
    std::int32_t monsterClass;
    std::int32_t mode;
    std::uint32_t unitId;
    std::int32_t x, y;
    std::int32_t searchRadius; // -1 the exact point, n >= 1 rings of 3 .. 3n, 0 never places
    std::uint16_t flags;
};

// What a test-only request gives when it found a place: not a unit, only non-null.
inline Unit* const SPAWN_TEST_FOUND = reinterpret_cast<Unit*>(1);

Unit* MonsterSpawnCore(SpawnRequest* request);

Unit* MonsterSpawn(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t monsterClass,
                   std::int32_t mode, std::int32_t searchRadius, std::uint16_t flags);
Unit* MonsterSpawnEx(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t monsterClass,
                     std::int32_t mode, std::uint32_t unitId, std::int32_t searchRadius, std::uint16_t flags);
Unit* MonsterSpawnDefaultMode(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y,
                              std::int32_t monsterClass, std::int32_t mode, std::uint16_t flags);
Unit* MonsterSpawnInArea(SGAMEDATA* game, DungeonRoom* room, RoomArea* area, std::int32_t x, std::int32_t y,
                         std::int32_t monsterClass, std::int32_t mode, std::int32_t searchRadius,
                         std::uint16_t flags);
Unit* MonsterSpawnNearUnit(SGAMEDATA* game, Unit* unit, std::int32_t monsterClass, std::int32_t mode,
                           std::int32_t searchRadius, std::uint16_t flags);
Unit* MonsterSpawnNearUnitInArea(SGAMEDATA* game, RoomArea* area, Unit* unit, std::int32_t monsterClass,
                                 std::int32_t mode, std::int32_t searchRadius, std::uint16_t flags);
// Only in generated levels, the class replaced by its variant for the level; else null.
Unit* MonsterSpawnLevelClassNearUnit(SGAMEDATA* game, Unit* unit, std::int32_t monsterClass, std::int32_t mode,
                                     std::int32_t searchRadius, std::uint16_t flags);

// 1 when the point suits the class's own footprint rule.
int MonsterCheckSpawnPosition(std::int32_t monsterClass, DungeonRoom* room, std::int32_t x, std::int32_t y,
                              int spawning);
// 1 when at least one monster was placed around the leader.
int MonsterSpawnRing(SGAMEDATA* game, Unit* leader, std::int32_t monsterClass, std::int32_t mode,
                     std::int32_t count, int ringSet, std::uint16_t flags);
// A free random position of the room (or area) for the class, up to 20 tries.
int MonsterFindSpawnPosition(SGAMEDATA* game, DungeonRoom* room, RoomArea* area, std::int32_t monsterClass,
                             std::int32_t* outX, std::int32_t* outY, int avoidEntrances);

// The room or near room that holds the subtile; null when none does.
DungeonRoom* MonsterRoomAt(DungeonRoom* room, std::int32_t x, std::int32_t y);
