// The skill function tables: the start table (srvstfunc), the do table (srvdofunc, the item
// effect column, the states' srvactivefunc and missiles' do indexes) and the skill event
// table (the aura, target, passive and item event columns). The built-in tables are constant;
// the dispatch reads them through one pointer so that tests can hand in tables of their own.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::int32_t SKILLS_START_TABLE_SIZE = 91;
inline constexpr std::int32_t SKILLS_DO_TABLE_SIZE = 191;
inline constexpr std::int32_t SKILLS_EVENT_TABLE_SIZE = 50;

// Start and do functions: 0 refuses a start or reports that a do step did nothing.
using SkillsSkillFn = std::int32_t (*)(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
// Event functions: 1 when they acted. They are the unit events' own callbacks; the hit's damage
// record, when there is one, is SUnitDmgGetEventRecord's while they run.
using SkillsEventFn = std::int32_t (*)(SGAMEDATA* game, std::uint8_t kind, Unit* unit, Unit* other,
                                       std::int32_t value, std::uint32_t value1, std::uint32_t value2);

struct SkillsFunctionTables
{
    SkillsSkillFn start[SKILLS_START_TABLE_SIZE];
    SkillsSkillFn doFn[SKILLS_DO_TABLE_SIZE];
    SkillsEventFn event[SKILLS_EVENT_TABLE_SIZE];
};

// The built-in tables; the class and monster skills fill their rows as they land.
extern const SkillsFunctionTables SkillsBuiltInTables;

// What the dispatch calls through; null puts the built-in tables back.
void SkillsSetFunctionTables(const SkillsFunctionTables* tables);
const SkillsFunctionTables& SkillsGetFunctionTables();

// Null for an index outside the table or an empty entry.
SkillsSkillFn SkillsGetStartFunc(std::int32_t index);
SkillsSkillFn SkillsGetDoFunc(std::int32_t index);
SkillsEventFn SkillsGetEventFunc(std::int32_t index);

// Which entries ran since the last reset (for the sweep's report).
struct SkillsRunRecord
{
    bool start[SKILLS_START_TABLE_SIZE];
    bool doFn[SKILLS_DO_TABLE_SIZE];
    bool event[SKILLS_EVENT_TABLE_SIZE];
    std::uint32_t startsAccepted; // start steps that returned non-zero
    std::uint32_t dosActed;       // do steps that returned non-zero
};
SkillsRunRecord& SkillsGetRunRecord();
void SkillsResetRunRecord();
