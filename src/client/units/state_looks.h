// What a unit's states make of it on the client: the looks a disguise lends it and whether it
// holds a state of a states-table flag. The state bits are the server's; the tables say what
// they mean.
#pragma once

#include <cstdint>

struct CUnit;

inline constexpr std::int32_t CUNIT_LOOKS_OWN = -1;
inline constexpr std::int32_t CUNIT_LOOKS_PLAYER = 0;
inline constexpr std::int32_t CUNIT_LOOKS_MONSTER = 1;

// The looks of the unit's first disguise state with graphics of its own (a player's for
// gfxtype 2, a monster class's for 1) and that class; CUNIT_LOOKS_OWN without one.
std::int32_t CUnitGetStateLooks(const CUnit* unit, std::int32_t* classId);
// Whether the unit has a state in the flag's set (a flag bit of the states table).
bool CUnitHasFlagState(const CUnit* unit, int flag);
