// Item calc expressions (the formulas of the item tables' calc columns), evaluated for a
// unit with the four item calc functions: min, max, rand and stat.
#pragma once

#include <cstdint>

struct Unit;

// 0 when there is no calc code or the offset lies outside it.
std::int32_t ItemsEvaluateCalc(Unit* unit, std::int32_t value, std::int32_t offset);
