// Unit states: the bits kept in a unit's extended stat list, the changed marks the server
// sends from, the questions answered with the states table's per-flag masks
// (tables/states.h), and a unit's side, which its state-105 list carries.
#include <algorithm>

#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "platform/fatal.h"
#include "tables/states.h"

namespace
{
// Also the answer of StatsGetUnitAlignment for unit types above UNIT_MONSTER.
inline constexpr std::int32_t kAlignmentNeutral = 2;

// Null for a null unit, so callers test the list before they touch its arrays.
StatListEx* sList(const Unit* unit) { return unit ? StatsAsExtended(unit->stats) : nullptr; }

// Table rows and array bits have separate limits: a list rounds up to whole words, so a bit may
// exist for a number that has no row. Flag lookups for a single state go through this test first.
bool sInTable(std::int32_t state) { return state >= 0 && state < DataTblsGetStatesCount(); }

// The state's word and bit within the unit's arrays; false when the arrays do not reach it.
bool sBit(const StatListEx* list, std::int32_t state, std::int32_t* word, std::uint32_t* bit)
{
    // State 105 gives word 3 (105 / 32) and bit 9, mask 0x200, so a list with three words or fewer
    // refuses it. On refusal the two outputs stay unwritten.
    if (state < 0 || (state >> 5) >= list->stateWords || !list->stateBits)
        return false;
    *word = state >> 5;
    *bit = 1u << (state & 31);
    return true;
}

// Words of a flag mask that both the table and the unit's arrays have.
std::int32_t sMaskWords(const StatListEx* list)
{
    // Loops index both arrays with one counter, so the shorter one sets the limit.
    return std::min(list->stateWords, DataTblsGetStatesFlagSetWords());
}

int sHasFlag(const Unit* unit, int flag) { return StatesHasMaskedState(unit, DataTblsGetStatesFlagSet(flag)); }
} // namespace

// stateBits holds two arrays of stateWords words back to back: the current states, then the
// changed marks. This writes both but does not mark the unit as updated; StatesSetUnitState adds
// that.
void StatsSetStateBit(Unit* unit, std::int32_t state, int on)
{
    StatListEx* list = sList(unit);
    std::int32_t w = 0;
    std::uint32_t bit = 0;
    if (!list || !sBit(list, state, &w, &bit))
        return;
    std::uint32_t& word = list->stateBits[w];
    const bool was = (word & bit) != 0;
    // Setting a state that is already on, or clearing one that is off, leaves no changed mark.
    if (was == (on != 0))
        return;
    word = on ? word | bit : word & ~bit;
    // The mark is set for both directions, since it records that the state differs and not its new
    // value.
    list->stateBits[list->stateWords + w] |= bit;
    if (sInTable(state) && DataTblsStateHasFlag(state, STATES_FLAG_DISGUISE))
    {
        // Several disguise states can be on together, so clearing one removes the unit flag only
        // when no other is left. The search relies on the bit having been cleared above; otherwise
        // it would find the state being removed.
        if (on)
            unit->flagsEx |= UNITFLAGEX_TRANSFORMED;
        else if (!StatesHasFlagState(unit, STATES_FLAG_DISGUISE))
            unit->flagsEx &= ~UNITFLAGEX_TRANSFORMED;
    }
}

// Reads the bit alone, with no test of the unit's type or the table's row count; StatesHasState
// adds both.
int StatsTestStateBit(const Unit* unit, std::int32_t state)
{
    const StatListEx* list = sList(unit);
    std::int32_t w = 0;
    std::uint32_t bit = 0;
    return list && sBit(list, state, &w, &bit) && (list->stateBits[w] & bit) ? 1 : 0;
}

std::uint32_t* StatsGetStateBits(Unit* unit)
{
    StatListEx* list = sList(unit);
    return list ? list->stateBits : nullptr;
}
std::uint32_t* StatesGetStateArray(Unit* unit) { return StatsGetStateBits(unit); }
// The changed half starts stateWords words into the same block, so the pointer is valid only as
// long as the state bits are.
std::uint32_t* StatsGetChangedStateBits(Unit* unit)
{
    StatListEx* list = sList(unit);
    return list && list->stateBits ? list->stateBits + list->stateWords : nullptr;
}
std::uint32_t* StatesGetChangedArray(Unit* unit)
{
    MX_CHECK(unit);
    return StatsGetChangedStateBits(unit);
}

// A number outside the table does nothing at all. Inside it the unit is marked updated even when
// the bit already had the wanted value.
void StatesSetUnitState(Unit* unit, std::int32_t state, int on)
{
    if (!sInTable(state))
        return;
    StatsSetStateBit(unit, state, on);
    UnitsMarkUpdated(unit);
}

int StatesHasState(const Unit* unit, std::int32_t state)
{
    if (!unit || !sInTable(state))
        return 0;
    // Other unit types answer 0 here even if their list has the bit set.
    if (unit->unitType != UNIT_PLAYER && unit->unitType != UNIT_MONSTER && unit->unitType != UNIT_MISSILE)
        return 0;
    return StatsTestStateBit(unit, state);
}

// Touches only the mark and leaves the state itself as it is, so a state can be reported again
// without being switched.
void StatesSetChanged(Unit* unit, std::int32_t state, int on)
{
    StatListEx* list = sList(unit);
    std::int32_t w = 0;
    std::uint32_t bit = 0;
    if (sInTable(state) && list && sBit(list, state, &w, &bit))
    {
        std::uint32_t& word = list->stateBits[list->stateWords + w];
        word = on ? word | bit : word & ~bit;
    }
    UnitsMarkUpdated(unit);
}

// Forgets the marks but keeps the states; the unit is not marked updated by this.
void StatesClearChanged(Unit* unit)
{
    if (StatListEx* list = sList(unit); list && list->stateBits)
        std::fill_n(list->stateBits + list->stateWords, list->stateWords, 0u);
}

int StatesHasAnyChanged(const Unit* unit)
{
    const StatListEx* list = sList(unit);
    if (!list || !list->stateBits)
        return 0;
    const std::uint32_t* changed = list->stateBits + list->stateWords;
    return std::any_of(changed, changed + list->stateWords, [](std::uint32_t w) { return w != 0; }) ? 1 : 0;
}

// Keeps only the states whose flag lets them outlive death. The boss argument wins over the unit's
// type when the flag is chosen.
void StatesDropOnDeath(Unit* unit, int boss)
{
    MX_CHECK(unit);
    StatListEx* list = sList(unit);
    const int flag = boss                            ? STATES_FLAG_BOSSSTAYDEATH
                     : unit->unitType == UNIT_PLAYER ? STATES_FLAG_PLRSTAYDEATH
                                                     : STATES_FLAG_MONSTAYDEATH;
    const std::uint32_t* mask = DataTblsGetStatesFlagSet(flag);
    if (list && list->stateBits)
    {
        std::uint32_t* states = list->stateBits;
        std::uint32_t* changed = states + list->stateWords;
        // With no mask the count is 0, so every state is dropped.
        const std::int32_t words = mask ? sMaskWords(list) : 0;
        // Words past the table's mask keep nothing.
        for (std::int32_t i = 0; i < list->stateWords; ++i)
        {
            const std::uint32_t keep = i < words ? mask[i] : 0;
            // The mark has to be taken before the states are cut down, or the dropped bits could
            // no longer be seen. With states 0110 and keep 0010, changed gains 0100 and states
            // becomes 0010. Marks already set stay.
            changed[i] |= states[i] & ~keep;
            states[i] &= keep;
        }
    }
    UnitsMarkUpdated(unit);
}

// Here the mask names what to drop, the reverse of StatesDropOnDeath: words past the mask are left
// alone, and without a mask nothing is dropped.
void StatesDropPgsvStates(Unit* unit)
{
    MX_CHECK(unit);
    StatListEx* list = sList(unit);
    const std::uint32_t* mask = DataTblsGetStatesFlagSet(STATES_FLAG_PGSV);
    if (list && list->stateBits && mask)
    {
        std::uint32_t* states = list->stateBits;
        std::uint32_t* changed = states + list->stateWords;
        for (std::int32_t i = 0; i < sMaskWords(list); ++i)
        {
            changed[i] |= states[i] & mask[i];
            states[i] &= ~mask[i];
        }
    }
    UnitsMarkUpdated(unit);
}

// Answers from the table for a state number, whether or not the unit has that state. Any unit that
// is not a monster, null included, is judged by the player flag, and the boss flag is not
// consulted.
int StatesStaysOnDeath(const Unit* unit, std::int32_t state)
{
    if (!sInTable(state))
        return 0;
    const int flag = unit && unit->unitType == UNIT_MONSTER ? STATES_FLAG_MONSTAYDEATH : STATES_FLAG_PLRSTAYDEATH;
    return DataTblsStateHasFlag(state, flag) ? 1 : 0;
}

int StatesHasMaskedState(const Unit* unit, const std::uint32_t* mask)
{
    const StatListEx* list = sList(unit);
    if (!list || !list->stateBits || !mask)
        return 0;
    // One shared bit is enough, so the scan stops at the first word that overlaps the mask.
    for (std::int32_t i = 0; i < sMaskWords(list); ++i)
        if (list->stateBits[i] & mask[i])
            return 1;
    return 0;
}

int StatesHasFlagState(const Unit* unit, int flag)
{
    // The flag number comes from the caller, so its range is checked before it selects a mask.
    if (!unit || flag < 0 || flag >= STATES_FLAG_BITS)
        return 0;
    return sHasFlag(unit, flag);
}

// Reads the unit flag that StatsSetStateBit maintains instead of scanning the states against the
// disguise mask.
int StatesIsDisguised(const Unit* unit) { return unit && (unit->flagsEx & UNITFLAGEX_TRANSFORMED) ? 1 : 0; }

std::int32_t StatsGetUnitAlignment(Unit* unit)
{
    if (!unit || !unit->stats)
        return 0;
    // Tested before the list kind, so such a unit is neutral even with a plain stat list. One with
    // no stats at all has already returned 0.
    if (unit->unitType > UNIT_MONSTER)
        return kAlignmentNeutral;
    if (!StatsIsExtended(unit->stats))
        return 0;
    // For players and monsters the side is a stat on the list attached for STATE_ALIGNMENT, not a
    // field of the unit.
    return StatsGetListStat(StatsFindListByState(unit->stats, STATE_ALIGNMENT), kStatAlignment, 0);
}

bool UnitsIsSameSide(Unit* a, Unit* b)
{
    if (!a || !b)
        return false;
    // A unit is on its own side even when its alignment is neither 0 nor 2, which the comparison
    // below would reject.
    if (a == b)
        return true;
    return UnitsIsSameSideAlignment(StatsGetUnitAlignment(a), StatsGetUnitAlignment(b));
}

bool UnitsIsSameSideAlignment(std::int32_t a, std::int32_t b)
{
    // Equal values are not enough: 1 and 1 are not one side, and neither are 0 and 2.
    return (a == 0 && b == 0) || (a == kAlignmentNeutral && b == kAlignmentNeutral);
}

// This and the three calls below ask about a state number, not about a unit; a number outside the
// table answers 0.
int StatesIsAura(std::int32_t state) { return sInTable(state) && DataTblsStateHasFlag(state, STATES_FLAG_AURA); }
int StatesIsCurse(std::int32_t state) { return sInTable(state) && DataTblsStateHasFlag(state, STATES_FLAG_CURSE); }
int StatesIsCurable(std::int32_t state)
{
    return sInTable(state) && DataTblsStateHasFlag(state, STATES_FLAG_CURABLE);
}
int StatesIsExp(std::int32_t state) { return sInTable(state) && DataTblsStateHasFlag(state, STATES_FLAG_EXP); }

// One question per flag; rows by flag number.
int StatesHasAuraState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_AURA); }
// These calls answer 0 for a null unit or one without state bits, through StatesHasMaskedState.
int StatesHasPgsvState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_PGSV); }
int StatesHasHideState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_HIDE); }
int StatesHasActiveState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_ACTIVE); }
int StatesHasRemhitState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_REMHIT); }
int StatesHasDamblueState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_DAMBLUE); }
int StatesHasDamredState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_DAMRED); }
int StatesHasAttblueState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_ATTBLUE); }
int StatesHasAttredState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_ATTRED); }
int StatesHasRestrictState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_RESTRICT); }
int StatesHasArmblueState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_ARMBLUE); }
int StatesHasRfblueState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_RFBLUE); }
int StatesHasRcblueState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_RCBLUE); }
int StatesHasRlblueState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_RLBLUE); }
int StatesHasRpblueState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_RPBLUE); }
int StatesHasArmredState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_ARMRED); }
int StatesHasRfredState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_RFRED); }
int StatesHasRcredState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_RCRED); }
int StatesHasRlredState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_RLRED); }
int StatesHasRpredState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_RPRED); }
int StatesHasExpState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_EXP); }
int StatesHasShatterState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_SHATTER); }
int StatesHasLifeState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_LIFE); }
int StatesHasUdeadState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_UDEAD); }
int StatesHasGreenState(const Unit* unit) { return sHasFlag(unit, STATES_FLAG_GREEN); }
