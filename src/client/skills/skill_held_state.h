// A state the client's own skill code holds on a unit through a modifier list of its own (the
// held cast and the sequence of state 12): made with the state, renewed with an expiry, and
// ended with its state when the expiry passes.
#pragma once

#include <cstdint>

struct CUnit;

// Makes the unit's list of the state (holding the value) and puts the unit into the state;
// false for no unit or a state outside the table.
bool ClientSkillsAddHeldList(CUnit* unit, std::int32_t state, std::int32_t value);
// The list ends frames from now (its expiry).
void ClientSkillsRenewHeldList(CUnit* unit, std::int32_t state, std::int32_t frames);
// The callback of such a list: the list ends and its state leaves the unit.
void ClientSkillsClearListState(CUnit* unit, std::int32_t state);
// Once a frame: the lists whose expiry passed end.
void ClientSkillsEndExpiredHeldLists(CUnit* unit);
