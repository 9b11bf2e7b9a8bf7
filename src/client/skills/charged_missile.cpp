#include "client/skills/charged_missile.h"

#include "client/skills/client_skills.h"
#include "model/skills/skill_calc.h"
#include "tables/items/item_stats.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
std::int32_t sField(std::uint16_t v) { return v == 0xFFFF ? -1 : v; }

std::int32_t sChargeIndex(CUnit* unit, const SkillsRecord* row)
{
    if (!DataTblsSkillHasFlag(row, SKILLS_FLAG_PROGRESSIVE))
        return 0;
    const std::int32_t state = sField(row->wAurastate), stat = sField(row->wAurastat[0]);
    if (state < 0 || state >= DataTblsGetStatesCount() || stat < 0 || stat >= DataTblsGetItemStatCostCount())
        return 0;
    std::int32_t count = 0;
    if (!ClientSkillsGetStateStat(unit, state, stat, &count) || count < 2)
        return 0;
    return count == 2 ? 1 : 2;
}
} // namespace

std::int32_t ClientSkillsGetChargedMissile(CUnit* unit, std::int32_t skill)
{
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    if (!row)
        return -1;
    const std::uint16_t missiles[3] = {row->wCltmissilea, row->wCltmissileb, row->wCltmissilec};
    return sField(missiles[sChargeIndex(unit, row)]);
}

std::int32_t ClientSkillsGetChargedCalc(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    if (!row)
        return 0;
    return SkillsEvaluateCalc(nullptr, row->nPrgcalc[sChargeIndex(unit, row)], skill, level);
}
