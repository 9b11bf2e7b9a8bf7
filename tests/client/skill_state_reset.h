// The client's units, missiles, effect counts, skills and sounds as at a program's start, the
// skills reading their frame from the test's clock: where every skill effect suite begins.
#pragma once

#include <cstdint>

#include "client/missiles/client_missile.h"
#include "client/skills/client_skills.h"
#include "client/units/client_effects.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"

inline void ClientSkillStateReset(std::uint32_t (*frame)())
{
    CUnitClearTables();
    ClientMissileResetCounts();
    ClientResetEffectCounts();
    ClientSkillsSetFrameSource(frame);
    ClientSkillsReset();
    UnitSndReset();
}
