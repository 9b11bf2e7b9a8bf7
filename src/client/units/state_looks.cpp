/*
 * Reads a unit's state bits against the states table, to find the looks a disguise lends it and to
 * test it for a whole set of states at once.
 */
#include "client/units/state_looks.h"

#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "tables/states.h"

std::int32_t CUnitGetStateLooks(const CUnit* unit, std::int32_t* classId)
{
    std::uint16_t count = 0;
    const std::uint16_t* list = unit ? DataTblsGetStatesList(STATES_LIST_DISGUISE, &count) : nullptr;
    for (std::uint16_t i = 0; list && i < count; ++i)
    {
        const StatesRecord* row = DataTblsGetStatesRecord(list[i]);
        if (!row || !CUnitHasState(unit, list[i]) || (row->nGfxType != 1 && row->nGfxType != 2))
            continue;
        // Written only when a disguise is found; otherwise the caller's value stays as it was.
        if (classId)
            *classId = row->wGfxClass;
        return row->nGfxType == 2 ? CUNIT_LOOKS_PLAYER : CUNIT_LOOKS_MONSTER;
    }
    return CUNIT_LOOKS_OWN;
}

bool CUnitHasFlagState(const CUnit* unit, int flag)
{
    const std::uint32_t* set = DataTblsGetStatesFlagSet(flag);
    if (!unit || !set)
        return false;
    const std::int32_t words = DataTblsGetStatesFlagSetWords();
    constexpr std::int32_t kUnitWords = sizeof unit->states / sizeof unit->states[0];
    // Bounded by both lengths, so neither the table's set nor the unit's bits are read past their
    // end.
    for (std::int32_t w = 0; w < words && w < kUnitWords; ++w)
        if (set[w] & unit->states[w])
            return true;
    return false;
}
