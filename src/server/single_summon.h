// The one summon of a kind an owner keeps (a replace kills or removes the one before).
#pragma once

#include <cstdint>

#include "model/units/unit.h"

// The summon's unit id, 0xFFFFFFFF for none.
inline std::uint32_t SUnitGetSingleSummonId(const Unit* unit)
{
    return unit ? unit->singleSummonMark - 1 : 0xFFFFFFFFu;
}
inline void SUnitSetSingleSummonId(Unit* unit, std::uint32_t id)
{
    if (unit)
        unit->singleSummonMark = id + 1;
}
