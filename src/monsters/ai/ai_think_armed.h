// The last brains' shared step: an action that did not start leaves its monster without a next
// think, so the think waits instead; a think that means to stop says so with the dormant mark.
#pragma once

#include "monsters/ai/ai_invariant.h"
#include "model/skills/skill_list.h"
#include "model/units/unit.h"
#include "monsters/ai/ai_tactics.h"

inline void AiKeepArmed(SGAMEDATA* game, Unit* unit, std::int32_t frames)
{
    if (AiIsFrozenMonster(game, unit))
        AiTaticsStopAndIdle(game, unit, frames);
}

// A unit's hands; null for a unit without a skill list.
inline Skill* AiLeftSkillOf(Unit* unit)
{
    return unit && unit->skills ? SkillsListGetLeft(unit->skills) : nullptr;
}
inline Skill* AiRightSkillOf(Unit* unit)
{
    return unit && unit->skills ? SkillsListGetRight(unit->skills) : nullptr;
}
