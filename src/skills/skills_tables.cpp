#include "skills/skills_tables.h"

namespace
{
struct SkillsTablesState
{
    const SkillsFunctionTables* tables = &SkillsBuiltInTables;
    SkillsRunRecord ran{};
};
SkillsTablesState sState;
} // namespace

// Every entry is empty until the class, item and monster skills fill theirs: start 1-3 and 65,
// do 1-5 the framework's own skills; the rest by class as their rows say.
constexpr SkillsFunctionTables SkillsBuiltInTables{};

void SkillsSetFunctionTables(const SkillsFunctionTables* tables)
{
    sState.tables = tables ? tables : &SkillsBuiltInTables;
}

const SkillsFunctionTables& SkillsGetFunctionTables() { return *sState.tables; }

SkillsSkillFn SkillsGetStartFunc(std::int32_t index)
{
    return index >= 0 && index < SKILLS_START_TABLE_SIZE ? sState.tables->start[index] : nullptr;
}

SkillsSkillFn SkillsGetDoFunc(std::int32_t index)
{
    return index >= 0 && index < SKILLS_DO_TABLE_SIZE ? sState.tables->doFn[index] : nullptr;
}

SkillsEventFn SkillsGetEventFunc(std::int32_t index)
{
    return index >= 0 && index < SKILLS_EVENT_TABLE_SIZE ? sState.tables->event[index] : nullptr;
}

SkillsRunRecord& SkillsGetRunRecord() { return sState.ran; }
void SkillsResetRunRecord() { sState.ran = {}; }
