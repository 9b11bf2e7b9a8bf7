// The town's panels in the UI's parts: the NPC menu and its store, and the waypoint panel;
// the server's NPC, store and waypoint messages handed to them.
#pragma once

void TownPanelsInstall();
