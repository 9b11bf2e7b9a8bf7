#include "client/units/missile.h"

#include "client/units/unit_store.h"

CUnit* CreateClientMissile(const MissileCreateParams& p)
{
    std::int32_t x = p.x, y = p.y;
    if (!(p.flags & MISSILE_F_AT_XY))
    {
        if (!p.source)
            return nullptr;
        x = p.source->x, y = p.source->y;
    }
    CUnit* unit = CreateLocalUnit(static_cast<std::uint32_t>(p.classId), x, y, CUNIT_MISSILE, 0);
    if (!unit)
        return nullptr;
    CMissileData* d = MissileGetData(unit);
    d->flags = p.flags;
    d->level = p.level;
    if (p.flags & MISSILE_F_TARGET_XY)
        d->targetX = p.targetX, d->targetY = p.targetY;
    else
        d->targetX = x, d->targetY = y;
    d->seedLow = unit->initSeed;
    d->seedHigh = 666;
    if (p.owner)
        UnitsSetOwnerTypeAndId(unit, p.owner->type, p.owner->id);
    return unit;
}

CMissileData* MissileGetData(CUnit* unit)
{
    if (!unit || unit->type != CUNIT_MISSILE)
        return nullptr;
    if (!unit->missile)
        unit->missile = new CMissileData;
    return unit->missile;
}

void ClientMissileUnitFree(CUnit* unit)
{
    if (!unit)
        return;
    delete unit->missile;
    unit->missile = nullptr;
}

void UnitsSetOwnerTypeAndId(CUnit* missile, std::uint32_t type, std::uint32_t id)
{
    CMissileData* d = MissileGetData(missile);
    if (!d)
        return;
    if (type >= CUNIT_TYPES)
    {
        d->ownerType = -1, d->ownerId = 0;
        return;
    }
    d->ownerType = static_cast<std::int32_t>(type), d->ownerId = id;
}

void MissileRandomStartPhase(CUnit* missile)
{
    CMissileData* d = MissileGetData(missile);
    const std::uint32_t n = d ? d->animLength / 256 : 0;
    if (n == 0)
        return;
    const std::uint64_t v = static_cast<std::uint64_t>(d->seedLow) * 0x6AC690C5u + d->seedHigh;
    d->seedLow = static_cast<std::uint32_t>(v);
    d->seedHigh = static_cast<std::uint32_t>(v >> 32);
    const std::uint32_t frame = (n & (n - 1)) == 0 ? d->seedLow & (n - 1) : d->seedLow % n;
    d->animPosition = frame * 256;
}
