/*
 * Reads a progressive skill's charge count from a state's list and maps it to one of three missile
 * ids, with the first as the answer whenever no count applies.
 */
#include "client/skills/skill_charges.h"

#include "client/skills/client_skills.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
// Widened unchanged, 0xFFFF would become 65535 and pass the stat < 0 test below.
std::int32_t sField(std::uint16_t v) { return v == 0xFFFF ? -1 : v; }
} // namespace

std::int32_t ClientSkillsGetChargedMissile(CUnit* unit, std::int32_t skill)
{
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    if (!row)
        return -1;
    const std::int32_t state = sField(row->wAurastate), stat = sField(row->wAurastat[0]);
    if (!DataTblsSkillHasFlag(row, SKILLS_FLAG_PROGRESSIVE) || state < 0 || state >= DataTblsGetStatesCount() ||
        stat < 0)
        return sField(row->wCltmissilea);
    std::int32_t count = 0;
    if (!ClientSkillsGetStateStat(unit, state, stat, &count) || count < 2)
        return sField(row->wCltmissilea);
    return sField(count == 2 ? row->wCltmissileb : row->wCltmissilec);
}
