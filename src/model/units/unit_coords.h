// A unit's tile position, inline: the AI's searches read it for every unit of the near rooms.
#pragma once

#include <cstdint>

#include "model/paths/dynamic_path.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"

// What UnitsGetCoords gives, for a unit that is not null: a static record's tile, a path's
// tile, or 0, 0 for a unit without its record.
inline UnitPoint UnitsPointOf(const Unit* unit)
{
    if (UnitsIsStaticType(unit->unitType))
    {
        const auto* pos = static_cast<const StaticPosition*>(unit->position);
        return pos ? UnitPoint{static_cast<std::int32_t>(pos->x), static_cast<std::int32_t>(pos->y)}
                   : UnitPoint{0, 0};
    }
    if (unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER || unit->unitType == UNIT_MISSILE)
    {
        const auto* path = static_cast<const DynamicPath*>(unit->position);
        return path ? UnitPoint{static_cast<std::int32_t>(path->x >> 16), static_cast<std::int32_t>(path->y >> 16)}
                    : UnitPoint{0, 0};
    }
    return {0, 0};
}
