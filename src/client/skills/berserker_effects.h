// The berserker's client skills beyond the tables' numbers: the ends of the leaps and the
// rush that the server's 0xA5 brings, the collision a landing gives back, the rush's turned
// figure, and the leap's arc.
#pragma once

#include <cstdint>

struct CUnit;

// The server ended a leap (srvdofunc 77, 78) or a rush (76).
void ClientSkillsLeapEnd(CUnit* unit);
void ClientSkillsEndRushSkill(CUnit* unit, std::int32_t skill);
// The unit's normal masks back; the spot it held at x, y (both non-zero) is given back.
void ClientSkillsRestoreCollision(CUnit* unit, std::int32_t x, std::int32_t y);
// The rush draws its player once more turned (21 directions before the figure, 42 after).
void ClientSkillsDrawTurnedUnit(CUnit* unit, std::uint32_t light, int before);

// The arc of a leap of d subtiles at the path velocity v (whole units): its frames and the
// gravity the motion gets (at least 500).
struct ClientLeapArc
{
    std::int32_t frames, gravity;
};
ClientLeapArc ClientSkillsLeapArcFor(std::int32_t distance, std::int32_t velocity);
