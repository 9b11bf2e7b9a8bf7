// Single player runs the server in the same process: after each update the client's players
// and monsters take the server's own position and, where the two disagree about moving or
// standing, its mode, so the client never drifts from the game it shows.
#pragma once

struct CUnit;

// Nothing outside game type 0, for a unit the server does not have, or one without a room.
void CUnitMirrorServerUnit(CUnit* unit);
