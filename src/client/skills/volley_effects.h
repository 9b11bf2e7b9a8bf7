// The volley and the orbiting swarm's missile, for the do functions and the tests.
#pragma once

#include <cstdint>

struct CUnit;

// n missiles of a class from the unit at its skill target, missile i on the seeded path of
// argument i; with firstAtTarget the first goes straight at the target. 0 without a target.
int ClientSkillsFireVolley(CUnit* unit, std::int32_t n, std::int32_t classId, std::int32_t skill,
                           std::int32_t level, std::int32_t animSpeed, bool firstAtTarget, bool noTurn);
// One missile at a seeded point of the eight around the unit, moving along the orbit.
CUnit* ClientSkillsCreateOrbitMissile(CUnit* unit, std::int32_t skill, std::int32_t level);
