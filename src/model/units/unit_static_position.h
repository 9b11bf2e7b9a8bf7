// The plain coordinates of a unit that does not move (object, item, tile), for the
// item code; the record and the rest of the position calls are model/units/unit_position.h.
#pragma once

#include <cstdint>

#include "model/units/unit_position.h"

// 0 for a unit without a static position.
std::uint32_t UnitsGetStaticX(const Unit* unit);
std::uint32_t UnitsGetStaticY(const Unit* unit);
