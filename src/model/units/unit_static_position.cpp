/*
 * Reads coordinates from the StaticPosition record of units whose type is static, and answers 0
 * for the others.
 */
#include "model/units/unit_static_position.h"

#include "model/units/unit.h"

namespace
{
const StaticPosition* sPosition(const Unit* unit)
{
    // The type decides which record position points to, so it is tested before the cast.
    if (!unit || !UnitsIsStaticType(unit->unitType))
        return nullptr;
    return static_cast<const StaticPosition*>(unit->position);
}
} // namespace

std::uint32_t UnitsGetStaticX(const Unit* unit)
{
    const StaticPosition* p = sPosition(unit);
    return p ? p->x : 0;
}

std::uint32_t UnitsGetStaticY(const Unit* unit)
{
    const StaticPosition* p = sPosition(unit);
    return p ? p->y : 0;
}
