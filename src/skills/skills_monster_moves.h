// The monsters' moves: burrowing out of and back into the collision map, a leap over the
// target that strikes on landing, a path to the target, a jump to the path's end, and a curse
// picked at random. A leap holds its landing spot and state 54 until it lands or its mode ends.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::uint32_t SKILLS_LEAP_PREPARED = 0x80;
inline constexpr std::uint32_t SKILLS_LEAP_FLYING = 0x101;
inline constexpr std::uint32_t SKILLS_LEAP_SPOT_MASK = 0x100;
inline constexpr std::uint32_t SKILLS_LEAP_LANDED_FOOTPRINT = 0x100;
inline constexpr std::uint32_t SKILLS_LEAP_LANDED_BLOCK = 0x3C01;
inline constexpr std::int32_t SKILLS_RANDOM_CURSES[5] = {66, 72, 82, 87, 91};

// Start entries 43, 44, 45, 47 and 48.
std::int32_t SkillsStartBurrow(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartUnburrow(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartLeaveBurrow(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartLeap(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsStartPathToTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// Do entries 89, 98 and 112.
std::int32_t SkillsDoLeap(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoTeleportToPathTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoRandomCurse(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// A leap's mode ended before it landed (a hit, a stun, a death, the unit's removal): the
// landing spot is freed, the unit's masks and path type come back and the record is cleared.
// State 54 is left to the caller, which settles a death deferred meanwhile.
void SkillsEndLeap(SGAMEDATA* game, Unit* unit);
// What any held monster move gives back at its mode's end: the leap's and start 49's.
void SkillsEndMonsterMove(SGAMEDATA* game, Unit* unit);
