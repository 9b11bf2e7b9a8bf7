/*
 * Runs the client's do function 26 for a temporary player and records the missiles it creates. The
 * creation sink takes no context argument, so sCollect reaches the caller's list through sShots,
 * which must be set before the sink is installed. Calls therefore cannot be nested.
 */
#include "client_side_wall.h"

#include "client/missiles/client_missile.h"
#include "client/skills/client_skills.h"
#include "client/units/missile.h"
#include "client/units/unit_store.h"
#include "model/missiles/missile_data.h"

namespace
{
std::vector<ClientShot>* sShots = nullptr;

void sCollect(CUnit* m)
{
    // A missile without data is still recorded, with 0, 0 as its target.
    const CMissileData* d = MissileGetData(m);
    sShots->push_back({static_cast<std::int32_t>(m->classId), m->x, m->y, d ? d->targetX : 0, d ? d->targetY : 0});
}
} // namespace

std::vector<ClientShot> ClientWallShots(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t tx,
                                        std::int32_t ty, std::int32_t skill)
{
    std::vector<ClientShot> shots;
    CUnit* caster = CUnitCreateSimple(1, 1, x, y, "Caster");
    if (!caster)
        return shots;
    caster->room = room;
    SetPlayerUnit(caster);
    caster->targetType = 6, caster->targetId = 0;
    caster->pointX = tx, caster->pointY = ty;
    sShots = &shots;
    ClientMissileSetCreatedSink(sCollect);
    if (ClientSkillFn wall = ClientSkillsGetDoFn(26))
        wall(caster, skill, 1);
    // The sink and sShots are cleared before the local list goes out of scope, and the player is
    // unset before its unit is freed. The last step frees all client units, not just those made
    // here.
    ClientMissileSetCreatedSink(nullptr);
    sShots = nullptr;
    SetPlayerUnit(nullptr);
    CUnitFreeAllUnits();
    return shots;
}
