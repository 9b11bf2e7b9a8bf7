// A progressive skill's missile by the charges its state holds: a for fewer than two, b for
// two, c for three or more.
#include "client/skills/monster_skill_kit.h"
#include "tables/skills.h"
#include "tables/states.h"

std::int32_t ClientSkillsGetChargedMissile(CUnit* unit, std::int32_t skill)
{
    const SkillsRecord* row = monster_fx::Row(skill);
    if (!row)
        return -1;
    const std::int32_t a = row->wCltmissilea == 0xFFFF ? -1 : row->wCltmissilea;
    const bool charged = DataTblsSkillHasFlag(row, SKILLS_FLAG_PROGRESSIVE) && row->wAurastate != 0xFFFF &&
                         row->wAurastate < DataTblsGetStatesCount() && row->wAurastat[0] != 0xFFFF;
    if (!charged)
        return a;
    std::int32_t count = 0;
    if (!ClientSkillsGetStateStat(unit, row->wAurastate, row->wAurastat[0], &count) || count < 2)
        return a;
    const std::uint16_t column = count == 2 ? row->wCltmissileb : row->wCltmissilec;
    return column == 0xFFFF ? -1 : column;
}
