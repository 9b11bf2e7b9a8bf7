// The charge a progressive skill has built up picks its missile and its calc: the count the
// skill's aura state holds in its stat gives index 0 (none or fewer than 2), 1 (2) or 2 (3 on).
#pragma once

#include <cstdint>

struct CUnit;

// The charge index of a progressive skill with a valid state and stat; 0 for any other skill.
std::int32_t ClientSkillsGetChargeIndex(CUnit* unit, std::int32_t skill);
// cltmissilea, b or c by the charge index (a for other skills); -1 for an invalid skill or a
// column naming none.
std::int32_t ClientSkillsGetChargedMissile(CUnit* unit, std::int32_t skill);
// prgcalc1, 2 or 3 chosen the same way, evaluated at the level; 0 for an invalid skill.
std::int32_t ClientSkillsGetChargedCalc(CUnit* unit, std::int32_t skill, std::int32_t level);
