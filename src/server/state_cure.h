// The cure of states that healers, wells and shrines give: below the town and the objects,
// which both call it.
#pragma once

struct Unit;

// Every state the states table marks curable that the unit has loses its stat list; 1 when
// one did.
int NpcClearRemovableStates(Unit* unit);
// The cure of healers and wells: the poisoned and frozen lists, then the curable states; 1
// when anything was cured.
int NpcCureStates(Unit* unit);
