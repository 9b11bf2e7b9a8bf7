/*
 * Reads a progressive skill's charge count from the stat list of its aura state on the unit and
 * uses it, less one, as an index into three-entry columns of the skill's row. The lookups go
 * through sCharges, whose result stays within 1 to 3, so the indexing needs no check of its own.
 */
#include "skills/skills_charges.h"

#include <algorithm>

#include "model/skills/skill_calc.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "skills/skills_dispatch.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::uint16_t kNone = 0xFFFF;

std::int32_t sCharges(Unit* unit, const SkillsRecord* row)
{
    if (!row || !unit || !DataTblsSkillHasFlag(row, SKILLS_FLAG_PROGRESSIVE))
        return 1;
    const std::int32_t state = row->wAurastate;
    if (row->wAurastate == kNone || state >= DataTblsGetStatesCount() || row->wAurastat[0] == kNone)
        return 1;
    const StatList* list = StatsGetModifierList(unit, static_cast<std::uint32_t>(state));
    if (!list)
        return 1;
    // A stat of 0 still counts as 1 charge and a stat of 5 as 3, which keeps the callers' index in
    // 0 to 2.
    return std::clamp(StatsGetListStat(list, row->wAurastat[0], 0), 1, 3);
}
} // namespace

std::int32_t SkillsGetCharges(Unit* unit, std::int32_t skillId) { return sCharges(unit, SkillsGetRow(skillId)); }

std::int32_t SkillsGetChargeMissile(Unit* unit, std::int32_t skillId)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!row)
        return -1;
    const std::uint16_t by[3] = {row->wSrvmissilea, row->wSrvmissileb, row->wSrvmissilec};
    const std::uint16_t missile = by[sCharges(unit, row) - 1];
    return missile == kNone ? -1 : missile;
}

std::int32_t SkillsEvalChargeCalc(Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!row)
        return 0;
    return SkillsEvaluateCalc(unit, row->nPrgcalc[sCharges(unit, row) - 1], skillId, level);
}
