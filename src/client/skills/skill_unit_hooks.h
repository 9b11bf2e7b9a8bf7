// The skill effects the client units call from their own steps: once a frame before a move
// (the held lists' expiry, a running charge, the trails states leave behind a unit whose
// path entered another subtile), the player drawing's afterimages and the end of a charge
// the server signals.
#pragma once

#include <cstdint>

struct CUnit;

// Called by the players' and monsters' frame step before they move: the held lists' expiry.
void ClientSkillsBeforeMove(CUnit* unit);
// Called by the movement step before each move of a walking unit: a running charge and the
// trails of states 13 and 22 on a step that entered another subtile.
void ClientSkillsRunMoveEffects(CUnit* unit);
// State 22's trail: a flame left beside a unit that entered another subtile; the missile or null.
CUnit* ClientSkillsCreateTrailMissile(CUnit* unit);

// The charge's copies of the running unit: front 1 from the pass before the unit is drawn
// (the copies behind it on screen), 0 from the pass after it.
void ClientSkillsDrawAfterimages(CUnit* unit, std::uint32_t arg, int front);
// A running charge at its hit frame loops its run frames and counts its copies (the client
// plays no frame events during a run).
void ClientSkillsStepRunningCharge(CUnit* unit);
// The server ended the run: the record of that skill gets the ended bit; state 54 is cleared.
void ClientSkillsEndCharge(CUnit* unit, std::int32_t skill);
