// Objects a room gets when it first comes to life: its preset objects, the object groups of
// its level placed by the populate functions, or a room theme; and the special presets.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;

inline constexpr std::uint32_t OBJECT_POPULATE_FUNCTIONS = 10;
inline constexpr std::uint32_t OBJECT_PRESET_NOTHING = 573;
inline constexpr std::uint32_t OBJECT_PRESET_FIRST = 574;
inline constexpr std::uint32_t OBJECT_PRESET_END = 583;
// Unit flags of objects made from a room's preset list.
inline constexpr std::uint32_t OBJFLAG_FROM_PRESET = 0x1000000 | 0x2000000;

// The object part of a room's first population: preset objects, then population proper.
void ObjectsSpawnRoomPresets(SGAMEDATA* game, DungeonRoom* room);
void ObjectsPopulateRoom(SGAMEDATA* game, DungeonRoom* room);
Unit* ObjectsCreateSpecialPreset(SGAMEDATA* game, DungeonRoom* room, std::uint32_t presetId, std::int32_t x,
                                 std::int32_t y, std::uint32_t mode);
Unit* ObjectsPlaceAtRandom(SGAMEDATA* game, std::uint32_t classId, std::int32_t sizeX, std::int32_t sizeY,
                           DungeonRoom* room);
// The server's gore level; objects whose Gore is above it are never placed (start value 2).
void ObjectsSetGoreLevel(std::uint8_t level);
std::uint8_t ObjectsGetGoreLevel();

void ObjectsInstallPresetHooks();
