// Uniques, champions and superuniques on top of the spawning core: their leaders, rolled
// or fixed modifiers, minions, and their re-creation when an idle room comes back.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;
struct RoomArea;

// x = y = 0 asks for a random position.
Unit* MonsterSpawnUnique(SGAMEDATA* game, DungeonRoom* room, RoomArea* area, std::int32_t monsterClass,
                         int mayBeChampion, std::int32_t x, std::int32_t y, int avoidEntrances);
// unitId -1: a new monster; any other: the re-created one keeps it.
Unit* MonsterSpawnUniqueBase(SGAMEDATA* game, DungeonRoom* room, RoomArea* area, std::int32_t x, std::int32_t y,
                             std::int32_t unitId, std::int32_t monsterClass, int avoidEntrances);
void MonsterRollModifiers(SGAMEDATA* game, Unit* monster, int mayBeChampion);
std::int32_t MonsterPickUniqueModifier(SGAMEDATA* game, Unit* monster, const bool used[256]);
void MonsterApplyModifiers(SGAMEDATA* game, RoomArea* area, Unit* monster, int spawnMinions, std::int32_t minimum,
                           std::int32_t maximum);
Unit* MonsterSpawnSuperUnique(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y,
                              std::int32_t row);
void MonsterMakeChampionWithMod(SGAMEDATA* game, Unit* monster, std::int32_t modifierId);
void MonsterMakeUnique(SGAMEDATA* game, Unit* monster);
Unit* MonsterRestoreUnique(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y,
                           std::int32_t monsterClass, std::uint32_t unitId, std::uint16_t nameId, int champion,
                           int superUnique, std::int32_t superUniqueRow, const std::uint8_t modifierIds[9]);
Unit* MonsterRestoreMinion(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y,
                           std::int32_t monsterClass, std::uint32_t unitId, const std::uint8_t modifierIds[9]);
