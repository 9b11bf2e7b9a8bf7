// Stand-ins for the operations objects need from code that is not built yet (monster
// spawns): each does nothing and reports that nothing happened. The key use goes to the item
// code and the sound one queues the unit's sound through the server units.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;

// A key from the operator's main grid: 1 when one was used (its count lowered, the last removed).
int ObjPlaceholderUseKey(SGAMEDATA* game, Unit* player);
Unit* ObjPlaceholderSpawnMonster(SGAMEDATA* game, DungeonRoom* room, std::uint32_t monsterClass, std::int32_t x,
                                 std::int32_t y);
void ObjPlaceholderQueueSound(Unit* unit, std::uint32_t sound);
