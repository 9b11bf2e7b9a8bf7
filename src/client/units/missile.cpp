/*
 * Keeps a missile's client record and the model unit inside it, which holds the seed, animation
 * and path. MissileGetData makes both on first use, and the setters go through it, so they need no
 * separate set-up. ClientMissileUnitFree takes everything down again, including the light still
 * shown.
 */
#include "client/units/missile.h"

#include "client/looks/light_map.h"
#include "client/units/unit_store.h"
#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "model/units/unit.h"
#include "tables/seed.h"

namespace
{
// The model unit that carries the frame words, seed, animation and path.
Unit* sMakeBody(CUnit* unit)
{
    auto* body = new Unit{};
    body->unitType = UNIT_MISSILE;
    body->classId = unit->classId;
    body->unitId = unit->id;
    body->initSeed = unit->initSeed;
    // Seeded from the unit's own initial seed, so equal seeds give equal draws.
    SeedSet(&body->seed, unit->initSeed, SEED_START_HIGH);
    body->animSpeed = 256;
    MissileAllocData(body);
    return body;
}
} // namespace

CMissileData* MissileGetData(CUnit* unit)
{
    if (!unit || unit->type != CUNIT_MISSILE)
        return nullptr;
    if (!unit->missile)
    {
        unit->missile = new CMissileData;
        unit->missile->body = sMakeBody(unit);
    }
    return unit->missile;
}

void ClientMissileUnitFree(CUnit* unit)
{
    if (!unit || !unit->missile)
        return;
    // A light whose owner has gone would stay where it was.
    if (unit->missile->shown)
        FadeOutLight(unit->missile->shown);
    if (Unit* body = unit->missile->body)
    {
        // Stream, data and path are reached through the body, so they go before it is deleted.
        MissileFreeStream(body);
        MissileFreeData(body);
        // The path never joined a room's lists or collision maps (see the creation).
        PathFree(0, UnitsGetPath(body));
        delete body;
    }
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
        // The id is cleared too, so no old owner's id stays behind.
        d->ownerType = -1, d->ownerId = 0;
        return;
    }
    d->ownerType = static_cast<std::int32_t>(type), d->ownerId = id;
}

void MissileRandomStartPhase(CUnit* missile)
{
    CMissileData* d = MissileGetData(missile);
    if (!d)
        return;
    Unit* body = d->body;
    // Lengths are in 256ths of a frame: 2560 is 10 frames, and a draw of 37 gives frame 7, stored
    // as 1792.
    const std::uint32_t n = static_cast<std::uint32_t>(body->frameCount) / 256;
    if (n == 0)
        return;
    const std::uint32_t r = SeedStep(&body->seed);
    const std::uint32_t frame = (n & (n - 1)) == 0 ? r & (n - 1) : r % n;
    body->framePos = static_cast<std::int32_t>(frame * 256);
}
