// The waypoint lookups' level source over the levels table, the same for the server and the
// client: a joined client has no server of its own to install it.
#pragma once

void WaypointUseLevelsTable();
