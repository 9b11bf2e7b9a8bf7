// A unit's states (curses, auras, disguises): one bit per row of the states table in the
// unit's extended stat list, with a second array marking the bits that changed since the
// server last told its clients. The table's per-flag masks answer the questions.
#pragma once

#include <cstdint>

struct Unit;

// Fixed states of the object model.
inline constexpr std::uint32_t STATE_OWNER = 98;      // modifier list with stats 353 and 354
inline constexpr std::uint32_t STATE_ALIGNMENT = 105; // modifier list with stat 172

void StatsSetStateBit(Unit* unit, std::int32_t state, int on);
int StatsTestStateBit(const Unit* unit, std::int32_t state);
std::uint32_t* StatsGetStateBits(Unit* unit);
std::uint32_t* StatesGetStateArray(Unit* unit);
std::uint32_t* StatsGetChangedStateBits(Unit* unit);
std::uint32_t* StatesGetChangedArray(Unit* unit);

void StatesSetUnitState(Unit* unit, std::int32_t state, int on);
int StatesHasState(const Unit* unit, std::int32_t state);
void StatesSetChanged(Unit* unit, std::int32_t state, int on);
void StatesClearChanged(Unit* unit);
int StatesHasAnyChanged(const Unit* unit);
void StatesDropOnDeath(Unit* unit, int boss);
void StatesDropPgsvStates(Unit* unit);
int StatesStaysOnDeath(const Unit* unit, std::int32_t state);
int StatesHasMaskedState(const Unit* unit, const std::uint32_t* mask);
int StatesHasFlagState(const Unit* unit, int flag);
int StatesIsDisguised(const Unit* unit);
std::int32_t StatsGetUnitAlignment(Unit* unit);
bool UnitsIsSameSide(Unit* a, Unit* b);
// Two alignments of one side: both 0, or both the players' side (2).
bool UnitsIsSameSideAlignment(std::int32_t a, std::int32_t b);

int StatesIsAura(std::int32_t state);
int StatesIsCurse(std::int32_t state);
int StatesIsCurable(std::int32_t state);
int StatesIsExp(std::int32_t state);

int StatesHasAuraState(const Unit* unit);
int StatesHasPgsvState(const Unit* unit);
int StatesHasHideState(const Unit* unit);
int StatesHasActiveState(const Unit* unit);
int StatesHasRemhitState(const Unit* unit);
int StatesHasDamblueState(const Unit* unit);
int StatesHasDamredState(const Unit* unit);
int StatesHasAttblueState(const Unit* unit);
int StatesHasAttredState(const Unit* unit);
int StatesHasRestrictState(const Unit* unit);
int StatesHasArmblueState(const Unit* unit);
int StatesHasRfblueState(const Unit* unit);
int StatesHasRcblueState(const Unit* unit);
int StatesHasRlblueState(const Unit* unit);
int StatesHasRpblueState(const Unit* unit);
int StatesHasArmredState(const Unit* unit);
int StatesHasRfredState(const Unit* unit);
int StatesHasRcredState(const Unit* unit);
int StatesHasRlredState(const Unit* unit);
int StatesHasRpredState(const Unit* unit);
int StatesHasExpState(const Unit* unit);
int StatesHasShatterState(const Unit* unit);
int StatesHasLifeState(const Unit* unit);
int StatesHasUdeadState(const Unit* unit);
int StatesHasGreenState(const Unit* unit);
