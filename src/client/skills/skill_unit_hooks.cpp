/*
 * Runs the move-time effects of a unit in a fixed order, with the path's crossed flag as a signal
 * that both trails read before it is cleared.
 */
#include "client/skills/skill_unit_hooks.h"

#include "client/skills/skill_held_state.h"
#include "client/skills/wall_ring_effects.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"

void ClientSkillsBeforeMove(CUnit* unit) { ClientSkillsEndExpiredHeldLists(unit); }

void ClientSkillsRunMoveEffects(CUnit* unit)
{
    // Comes before the path check, so a charge steps even without a crossing.
    ClientSkillsStepRunningCharge(unit);
    CPlayerPath* path = CUnitGetPath(unit);
    if (!path || !path->crossed)
        return;
    // Each trail reads the crossing; it is spent once they all have.
    if (CUnitHasState(unit, 13))
        ClientSkillsCreateStateTrailMissile(unit);
    if (CUnitHasState(unit, 22))
        ClientSkillsCreateTrailMissile(unit);
    path->crossed = false;
}
