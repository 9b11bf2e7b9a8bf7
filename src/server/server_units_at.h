// What stands at a point of a room: the dead monsters a chained monster looks for beside its
// own room.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;

// 1 when a dead monster of the class lies on the subtile (x, y) (within its footprint) in the
// room that holds the point, the given room or one near it; 0 otherwise.
int SUnitIsDeadMonsterAt(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y,
                         std::int32_t monsterClass);
