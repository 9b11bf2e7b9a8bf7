// A progressive skill's missile and calc by its charges: the index is 0 for no charges or
// fewer than 2, 1 for 2 and 2 for 3 or more; any other skill takes its first.
#pragma once

#include <cstdint>

struct CUnit;

// cltmissilea, b or c by the charge index; -1 for no skill row or no missile.
std::int32_t ClientSkillsGetChargedMissile(CUnit* unit, std::int32_t skill);
// prgcalc1, 2 or 3 by the charge index, evaluated; 0 for no skill row.
std::int32_t ClientSkillsGetChargedCalc(CUnit* unit, std::int32_t skill, std::int32_t level);
