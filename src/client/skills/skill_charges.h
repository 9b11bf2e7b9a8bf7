// The missile a skill's charges choose: progressive skills count their charges in a stat of
// their state's modifier list, and each count picks one of the skill's client missiles.
#pragma once

#include <cstdint>

struct CUnit;

// cltmissilea, b or c by the charge index (0 below 2 charges, 1 at 2, 2 from 3) for a
// progressive skill with a valid state and stat, else cltmissilea; -1 for no skill or none.
std::int32_t ClientSkillsGetChargedMissile(CUnit* unit, std::int32_t skill);
