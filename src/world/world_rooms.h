// The rooms and acts of the level library behind the object model's room and time-of-day
// hooks, for the server, the client and the tools alike.
#pragma once

// Once at start-up, before any act is made.
void LevelInstallRoomHooks();
