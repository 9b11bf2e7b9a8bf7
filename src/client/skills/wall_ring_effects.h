// The wall, ring and shower effects' own routines beside their table entries: the timed
// missile, the missile's animation speed for its life, the trail of state 13 and return fire.
#pragma once

#include <cstdint>

struct CUnit;

// Animation speed = the row's AnimLen x 256 / frames (nothing for 0 frames).
void ClientSkillsSetMissileAnimSpeed(CUnit* missile, std::int32_t frames);
// Missile a (or b on an odd draw) to the skill's point living max(calc1, 1) frames; null none.
CUnit* ClientSkillsFireTimedMissile(CUnit* unit, std::int32_t skill, std::int32_t level);
// A unit under state 13 whose path entered another subtile leaves the skill's missile there.
CUnit* ClientSkillsCreateStateTrailMissile(CUnit* unit);
// State event 1: a missile of a "ReturnFire" row that hit the unit is answered at its owner.
std::uint32_t ClientSkillsReturnFire(std::uint32_t kind, CUnit* unit, CUnit* hit, std::uint32_t value,
                                     std::uint32_t skill, std::uint32_t level);
