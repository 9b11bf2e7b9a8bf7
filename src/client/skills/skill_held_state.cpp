/*
 * Keeps a state on a unit through two private entries in that state's modifier list, a value and
 * an expiry frame. Adding creates the list and sets the state bit, renewing writes the expiry, and
 * the pass over ended lists clears both. A list that was not renewed carries no expiry entry, so
 * that pass leaves it alone.
 */
#include "client/skills/skill_held_state.h"

#include <vector>

#include "client/skills/client_skills.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "tables/states.h"

namespace
{
// Keys of the list's own entries beside the server's stats (which are 0 or above).
constexpr std::int32_t kValueKey = -1, kExpiryKey = -2;
} // namespace

bool ClientSkillsAddHeldList(CUnit* unit, std::int32_t state, std::int32_t value)
{
    if (!unit || state < 0 || state >= DataTblsGetStatesCount())
        return false;
    ClientSkillsSetStateStat(unit, state, kValueKey, value);
    // The bit is set after the list is known to exist, so a failed add leaves the state bit
    // untouched.
    if (!ClientSkillsHasStateList(unit, state))
        return false;
    CUnitSetStateBit(unit, state, true);
    return true;
}

void ClientSkillsRenewHeldList(CUnit* unit, std::int32_t state, std::int32_t frames)
{
    if (ClientSkillsHasStateList(unit, state))
        ClientSkillsSetStateStat(unit, state, kExpiryKey, static_cast<std::int32_t>(ClientSkillsFrame() + frames));
}

void ClientSkillsClearListState(CUnit* unit, std::int32_t state)
{
    if (!unit)
        return;
    ClientSkillsDropStateList(unit, state);
    CUnitSetStateBit(unit, state, false);
}

void ClientSkillsEndExpiredHeldLists(CUnit* unit)
{
    if (!unit || !unit->skills)
        return;
    const auto now = static_cast<std::int32_t>(ClientSkillsFrame());
    std::vector<std::int32_t> ended;
    for (const CStateStat& e : unit->skills->stateStats)
        if (e.stat == kExpiryKey && now - e.value >= 0)
            ended.push_back(e.state);
    // States are gathered first so that no list is dropped while stateStats is being walked.
    for (std::int32_t state : ended)
        ClientSkillsClearListState(unit, state);
}
