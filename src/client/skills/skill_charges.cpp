#include "client/skills/skill_charges.h"

#include "client/skills/client_skills.h"
#include "model/skills/skill_calc.h"
#include "tables/items/item_stats.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::uint16_t kNone = 0xFFFF;
}

std::int32_t ClientSkillsGetChargeIndex(CUnit* unit, std::int32_t skill)
{
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    if (!row || !DataTblsSkillHasFlag(row, SKILLS_FLAG_PROGRESSIVE))
        return 0;
    const std::int32_t state = row->wAurastate, stat = row->wAurastat[0];
    if (row->wAurastate == kNone || state >= DataTblsGetStatesCount() || row->wAurastat[0] == kNone ||
        stat >= DataTblsGetItemStatCostCount())
        return 0;
    std::int32_t count = 0;
    if (!ClientSkillsGetStateStat(unit, state, stat, &count) || count < 2)
        return 0;
    return count == 2 ? 1 : 2;
}

std::int32_t ClientSkillsGetChargedMissile(CUnit* unit, std::int32_t skill)
{
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    if (!row)
        return -1;
    const std::uint16_t columns[3] = {row->wCltmissilea, row->wCltmissileb, row->wCltmissilec};
    const std::uint16_t v = columns[ClientSkillsGetChargeIndex(unit, skill)];
    return v == kNone ? -1 : v;
}

std::int32_t ClientSkillsGetChargedCalc(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    if (!row)
        return 0;
    return SkillsEvaluateCalc(nullptr, row->nPrgcalc[ClientSkillsGetChargeIndex(unit, skill)], skill, level);
}
