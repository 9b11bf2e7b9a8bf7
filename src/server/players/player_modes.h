#pragma once
// The player modes live in the server's core now; this path keeps old includes working.
#include "server/player_modes.h"
