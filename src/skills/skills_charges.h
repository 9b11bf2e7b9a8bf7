// Charges of a skill on a unit: a progressive skill counts its charges (1 to 3) in the state
// it builds up, and picks its missile and its calc by that count.
#pragma once

#include <cstdint>

struct Unit;

// 1 to 3; 1 for a skill that is not progressive or whose charge state or stat is not valid.
std::int32_t SkillsGetCharges(Unit* unit, std::int32_t skillId);
// srvmissilea, b or c by the charges; -1 for a skill outside the table.
std::int32_t SkillsGetChargeMissile(Unit* unit, std::int32_t skillId);
// prgcalc1, 2 or 3 by the charges, for the unit at that level; 0 for a skill outside the table.
std::int32_t SkillsEvalChargeCalc(Unit* unit, std::int32_t skillId, std::int32_t level);
