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

StatList* SkillsApplyState(const SkillsStateRequest& request);
StatList* SkillsApplyParamState(Unit* caster, Unit* target, std::int32_t skillId, std::int32_t level,
                                std::int32_t statId, std::int32_t state, SkillsStateEndFn endCallback);
void SkillsEndState(Unit* unit, std::uint32_t state, StatList* list);
bool SkillsRemoveStateStats(Unit* unit, std::int32_t state, int includeItself);
void SkillsClampVitals(Unit* unit);
void SkillsAddSpeedList(Unit* unit, std::int32_t value);
void SkillsRewindAnimation(Unit* unit, std::int32_t percent);
std::int32_t SkillsGetMeleeReach(Unit* unit);
std::int32_t SkillsGetBaseSpeed(Unit* unit);
