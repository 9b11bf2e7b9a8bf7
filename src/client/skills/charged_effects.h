// The charged and scattered missiles' own routines beside their table entries: the scatter
// in a circle and the two path callbacks of the rings with paths.
#pragma once

#include <cstdint>

struct CUnit;

// Tries of the scatter in a circle: r x r, at most this many (a larger radius keeps its spread).
inline constexpr std::int64_t CLIENT_SKILL_CIRCLE_TRIES_MAX = 4096;

// Missiles standing at points drawn in the circle of radius r around (cx, cy), from a local
// seed of the seed value; only points in the unit's room or its near rooms get one.
void ClientSkillsScatterMissilesInCircle(CUnit* unit, std::uint32_t seedValue, std::int32_t classId,
                                         std::int32_t cx, std::int32_t cy, std::int32_t radius, std::int32_t skill,
                                         std::int32_t level);
// Creation callbacks: life cut to 77, the missile's seed from the argument, path type 10; the
// first lets the path compute its points, the second lays a zig-zag itself.
void ClientSkillsSeededPath(CUnit* missile, std::uint32_t argument);
void ClientSkillsZigZagPath(CUnit* missile, std::uint32_t argument);
