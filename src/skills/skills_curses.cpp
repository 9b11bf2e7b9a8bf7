#include "skills/skills_curses.h"

#include "model/units/unit.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "skills/skills_states.h"

void SkillsEndAiCurse(Unit* unit, std::uint32_t state, StatList* list)
{
    if (!unit)
        return;
    // The plain state end removes the state's kept events.
    if (unit->unitType == UNIT_MONSTER && unit->game)
        AiSetSpecialState(unit->game, unit, AiGeneralGetRecord(unit), 0);
    SkillsEndState(unit, state, list);
}
