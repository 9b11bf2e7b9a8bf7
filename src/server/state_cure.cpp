/*
 * Cures a unit by finding the stat list that belongs to a state, unlinking it and freeing it; a
 * unit that is null or has no stats gives 0.
 */
#include "server/state_cure.h"

#include <cstdint>
#include <initializer_list>

#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "tables/states.h"

int NpcClearRemovableStates(Unit* unit)
{
    if (!unit || !unit->stats)
        return 0;
    int removed = 0;
    // A state that is set but has no modifier list is passed over and does not count as removed.
    for (std::int32_t state = 0; state < DataTblsGetStatesCount(); ++state)
        if (StatesHasState(unit, state) && StatesIsCurable(state))
            if (StatList* list = StatsGetModifierList(unit, static_cast<std::uint32_t>(state)))
            {
                StatsUnlinkList(list);
                StatsFreeList(list);
                removed = 1;
            }
    return removed;
}

int NpcCureStates(Unit* unit)
{
    constexpr std::uint32_t kPoisoned = 2, kFrozen = 1;
    if (!unit || !unit->stats)
        return 0;
    int cured = 0;
    // These two lists go whether or not the states table marks their states curable.
    for (std::uint32_t state : {kPoisoned, kFrozen})
        if (StatList* list = StatsGetModifierList(unit, state))
        {
            StatsUnlinkList(list);
            StatsFreeList(list);
            cured = 1;
        }
    return NpcClearRemovableStates(unit) | cured;
}
