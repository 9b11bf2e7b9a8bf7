// Mode events and the position resync: the server's mode messages become events for the
// unit's type, and the position a server reports corrects the client's within a tolerance.
#pragma once

#include <cstdint>

struct CUnit;

struct ModeEventParams
{
    std::uint32_t word[7] = {};
};
// Hands the event to the unit's type (whose handlers land with their issues). The result is 1.
int DispatchUnitModeEvent(int event, CUnit* unit, const ModeEventParams& params, int fromServer);
// The last event each unit type got (tests, and the types' issues as they land).
int CUnitLastModeEvent(std::uint32_t type);
// Forgets the last events, as if no unit had had one.
void CUnitForgetModeEvents();

// The tolerance in subtiles a reported position may differ by, for tolerance mode 0 to 2.
int ResyncTolerance(const CUnit* unit, int toleranceMode, std::uint32_t roundTripMs);
// Corrects a unit to a server position; the current player is never moved: it reports its
// own position back (CCmdResyncPosition).
void ResyncUnitPosition(CUnit* unit, std::int32_t x, std::int32_t y, int toleranceMode, std::int32_t aimX,
                        std::int32_t aimY);

// Walks a unit to a point two or more subtiles off (a monster only when its class walks);
// another player runs there, or with resyncInstead is resynced. A unit that does not move
// stops its path.
void CUnitResyncOrWalk(CUnit* unit, std::int32_t x, std::int32_t y, bool resyncInstead);
