// The gravecaller's corpse missiles and the warden's charge, beside their table entries.
#pragma once

#include <cstdint>

struct CUnit;
struct DungeonRoom;

// The bodies of do 32 and do 33 at a corpse's point (x, y) of a monster class: 0 without the
// skill's missile a, the point or the class's rows; else 1.
int ClientSkillsCreateCorpseMissiles(CUnit* unit, std::int32_t skill, std::int32_t level, std::int32_t x,
                                     std::int32_t y, std::int32_t monsterClass);
int ClientSkillsCreateCorpseBurst(CUnit* unit, std::int32_t skill, std::int32_t level, std::int32_t x,
                                  std::int32_t y, std::int32_t monsterClass);

// The frame of the charge's sequence the attack hits on: the first row with an event, else 7.
std::int32_t ClientSkillsFindHitFrame(CUnit* unit);

// The unit's room or a near room holding the point; null when none does.
DungeonRoom* ClientSkillsRoomHolding(CUnit* unit, std::int32_t x, std::int32_t y);
