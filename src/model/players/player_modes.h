// The modes a player unit is in, as both ends simulate them: the server runs them, a client
// predicts and draws them, and the mode messages name them by these numbers.
#pragma once

#include <cstdint>

enum PlayerMode : std::uint32_t
{
    PLRMODE_DYING = 0,
    PLRMODE_STAND = 1,
    PLRMODE_WALK = 2,
    PLRMODE_RUN = 3,
    PLRMODE_GET_HIT = 4,
    PLRMODE_TOWN_STAND = 5,
    PLRMODE_TOWN_WALK = 6,
    PLRMODE_ATTACK1 = 7,
    PLRMODE_ATTACK2 = 8,
    PLRMODE_BLOCK = 9,
    PLRMODE_CAST = 10,
    PLRMODE_DEAD = 17,
    PLRMODE_SEQUENCE = 18,
    PLRMODE_KNOCKBACK = 19,
    PLRMODE_COUNT = 20,
};
