// The skill list record. Skill records are not made yet, so a list's chain is empty when
// it is freed; the skills unit frees its records here once it makes them.
#include "model/skill_list.h"

#include "model/unit.h"
#include "util/mem.h"

SkillList* SkillsAllocList(std::uint32_t pool)
{
    auto* list = static_cast<SkillList*>(POOL_ALLOC(pool, sizeof(SkillList), 0));
    *list = {};
    list->pool = pool;
    return list;
}

void SkillsFreeList(Unit* unit)
{
    if (!unit || !unit->skills)
        return;
    POOL_FREE(unit->pool, unit->skills);
    unit->skills = nullptr;
}
