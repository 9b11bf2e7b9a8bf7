/*
 * Gives a unit that stands still its coordinates, kept in a pool record hung on the untyped
 * position field. Reads and writes go through one helper that checks the type first, since on
 * moving types the same field holds a path. Until the record is allocated, writes are dropped and
 * reads give 0.
 */
#include "model/unit_static_position.h"

#include <cstring>

#include "model/unit.h"
#include "platform/process.h"
#include "util/mem.h"

namespace
{
StaticPosition* sPosition(const Unit* unit)
{
    if (!unit || !UnitsIsStaticType(unit->unitType)) return nullptr;
    return static_cast<StaticPosition*>(unit->position);
}
} // namespace

void UnitsAllocStaticPosition(Unit* unit)
{
    MX_CHECK(unit != nullptr);
    // A second call keeps the record and its coordinates instead of leaking it.
    if (unit->position) return;
    void* block = PoolAlloc(unit->pool, sizeof(StaticPosition), __FILE__, __LINE__, 0);
    MX_CHECK(block != nullptr);
    std::memset(block, 0, sizeof(StaticPosition));
    unit->position = block;
}

void UnitsFreeStaticPosition(Unit* unit)
{
    if (!unit || !unit->position || !UnitsIsStaticType(unit->unitType)) return;
    PoolFree(unit->pool, unit->position, __FILE__, __LINE__, 0);
    unit->position = nullptr;
}

void UnitsSetStaticX(Unit* unit, std::uint32_t x)
{
    MX_CHECK(unit != nullptr);
    if (StaticPosition* p = sPosition(unit)) p->x = x;
}

void UnitsSetStaticY(Unit* unit, std::uint32_t y)
{
    MX_CHECK(unit != nullptr);
    if (StaticPosition* p = sPosition(unit)) p->y = y;
}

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
