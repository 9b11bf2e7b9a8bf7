// Skill states: the one request through which skills put a state with its stat list on a
// unit, the curse and renewal rules, the end of a state, group removal and a few unit
// operations many skills share.
#pragma once

#include <cstdint>

#include "model/stats/stat_ids.h"

struct SGAMEDATA;
struct Unit;
struct StatList;

using SkillsStateEndFn = void (*)(Unit* unit, std::uint32_t state, StatList* list);

inline constexpr std::int32_t SKILLS_STAT_CURSE_RESIST = kStatCurseReduce;
inline constexpr std::int32_t SKILLS_STATE_CURSE_IMMUNE = 57;
inline constexpr std::uint32_t SKILLS_LIST_TIMED = 0x2;
inline constexpr std::uint32_t SKILLS_LIST_PERMANENT = 0x4;
inline constexpr std::uint32_t SKILLS_LIST_AURA = 0x8;
inline constexpr std::uint32_t SKILLS_LIST_CURSE = 0x20;
inline constexpr std::uint32_t SKILLS_LIST_EXP = 0x800;

struct SkillsStateRequest
{
    Unit* owner;
    Unit* target;
    std::int32_t skillId;
    std::int32_t level;
    std::int32_t duration; // frames; 0: no expiry
    std::int32_t statId;   // -1: none
    std::int32_t statValue;
    std::int32_t state;
    SkillsStateEndFn endCallback; // null: SkillsEndState
};

// The unit's timed lists count down at that frame: an event that players and monsters run alike.
void SkillsQueueStateExpiry(SGAMEDATA* game, Unit* unit, std::uint32_t frame);
// A list an end callback may not free while the stat code walks the chain: it ends at the next
// count-down.
void SkillsRetireList(SGAMEDATA* game, Unit* unit, StatList* list);
// The unit's aura-given lists (list flag 0x8): freed at once, or retired to the next count-down.
void SkillsDropAuraLists(Unit* unit);
void SkillsRetireAuraLists(SGAMEDATA* game, Unit* unit);

StatList* SkillsApplyState(const SkillsStateRequest& request);
StatList* SkillsApplyParamState(Unit* caster, Unit* target, std::int32_t skillId, std::int32_t level,
                                std::int32_t statId, std::int32_t state, SkillsStateEndFn endCallback);
void SkillsEndState(Unit* unit, std::uint32_t state, StatList* list);
bool SkillsRemoveStateStats(Unit* unit, std::int32_t state, int includeItself);
// A unit in state 114 pays skill costs in life (1/256 points): false, one point of life left
// and the state ended when it has too little; the state also ends once the life falls below
// Param5 of the skill that made it.
bool SkillsPayLifeCostState114(Unit* unit, std::int64_t amount);
void SkillsEndState114List(Unit* unit);
void SkillsClampVitals(Unit* unit);
void SkillsAddSpeedList(Unit* unit, std::int32_t value);
void SkillsRewindAnimation(Unit* unit, std::int32_t percent);
std::int32_t SkillsGetMeleeReach(Unit* unit);
std::int32_t SkillsGetBaseSpeed(Unit* unit);
