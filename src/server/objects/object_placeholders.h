// Stand-ins for the operations objects need from code that is not built yet (keys, sounds,
// monster spawns, applying damage). Each does nothing and reports that nothing happened.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;

// A key from the operator's inventory: 1 when one was used.
int ObjPlaceholderUseKey(SGAMEDATA* game, Unit* player);
Unit* ObjPlaceholderSpawnMonster(SGAMEDATA* game, DungeonRoom* room, std::uint32_t monsterClass, std::int32_t x,
                                 std::int32_t y);
void ObjPlaceholderQueueSound(Unit* unit, std::uint32_t sound);
// Hands an object's damage value to the damage code.
void ObjPlaceholderApplyDamage(SGAMEDATA* game, Unit* object, Unit* target, std::uint32_t kind,
                               std::int32_t value);
