/*
 * Walks a game's monster hash and tests each unit's mode, room, states and event list to find the
 * living monsters that nothing will run again.
 */
#include "monsters/ai/ai_invariant.h"

#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_events.h"
#include "monsters/monster_modes.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/timed_events.h"

int AiIsFrozenMonster(SGAMEDATA*, Unit* unit)
{
    if (!unit || unit->unitType != UNIT_MONSTER)
        return 0;
    if (unit->mode == MONMODE_DEATH || unit->mode == MONMODE_DEAD)
        return 0;
    // Not yet placed, or held back with an idle room: nothing runs it by design.
    if (!UnitsGetRoom(unit))
        return 0;
    if (StatesHasState(unit, SUNIT_STATE_MOVE_SKILL) || AiIsDormant(unit))
        return 0;
    // One queued frame, end or AI event is enough to clear the monster; events of other types do
    // not count.
    for (auto* e = static_cast<const EventNode*>(unit->events); e; e = e->nextOfUnit)
        if (e->type == MONSTER_EVENT_FRAME || e->type == MONSTER_EVENT_END || e->type == MONSTER_EVENT_AI)
            return 0;
    return 1;
}

int AiCountFrozenMonsters(SGAMEDATA* game, std::vector<std::uint32_t>* frozenIds)
{
    if (!game)
        return 0;
    int count = 0;
    for (Unit* head : game->unitHash[UNIT_MONSTER])
        for (Unit* unit = head; unit; unit = unit->nextInHash)
            if (AiIsFrozenMonster(game, unit))
            {
                ++count;
                // Ids are appended and the list is not emptied first, so a vector used twice still
                // holds the ids of the earlier call.
                if (frozenIds)
                    frozenIds->push_back(unit->unitId);
            }
    return count;
}
