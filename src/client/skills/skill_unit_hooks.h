// What the skill code does for a unit once a frame before its move: the held lists' expiry
// and the trails that states leave behind a unit whose path entered another subtile.
#pragma once

struct CUnit;

// Called by the players' and monsters' frame step before they move.
void ClientSkillsBeforeMove(CUnit* unit);
