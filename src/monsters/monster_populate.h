// Room population: a newly opened room fills with groups drawn from its level's region,
// now and then a unique or champion pack; the monsters that preset maps name; and rare
// wanderers in rooms no player sees. All of it replays from the game's and rooms' seeds.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;
struct MonsterRegion;
struct MonStatsRecord;
struct RoomArea;

enum MonsterSpawnKind : int
{
    SPAWN_KIND_UNIQUE = 0,
    SPAWN_KIND_GROUP_1 = 1,
    SPAWN_KIND_GROUP = 2,
};

void MonsterPopulateRoom(SGAMEDATA* game, DungeonRoom* room);
int MonsterPickSpawnKind(MonsterRegion* region, DungeonRoom* room);
std::int32_t MonsterPickClass(SGAMEDATA* game, MonsterRegion* region, DungeonRoom* room,
                              const MonStatsRecord** outRow, std::int32_t chance, int forUnique);
void MonsterSpawnChampionPack(SGAMEDATA* game, Unit* leader, RoomArea* area, std::int32_t monsterClass);
void MonsterSpawnWanderer(SGAMEDATA* game, DungeonRoom* room);
// index: a class below the monstats count, then superuniques, then preset codes.
Unit* MonsterSpawnRoomMonster(SGAMEDATA* game, DungeonRoom* room, std::int32_t index, std::int32_t x,
                              std::int32_t y, std::int32_t mode);
// The room's monster presets (its first activation).
void MonsterSpawnRoomPresets(SGAMEDATA* game, DungeonRoom* room);
// The room-activation step: wanderers every time, presets and population the first time.
void MonstersOnRoomActivated(SGAMEDATA* game, DungeonRoom* room, int again);

// Off: no monster is placed by population, wanderers or presets but the town's people.
void MonstersSetPopulationOn(bool on);
bool MonstersPopulationOn();
// The room's one population area (made on first use, kept with the game's regions).
RoomArea* MonsterRoomAreas(SGAMEDATA* game, DungeonRoom* room);
