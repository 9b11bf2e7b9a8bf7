// The warden's auras: every period the aura event runs the do step again, which renews the
// aura's states on the caster and on the units around it (stats, elemental damage, or life
// and mana from the corpses around). Monsters holding these skills run the same code.
#pragma once

#include <cstdint>

#include "skills/skills_states.h"

struct SGAMEDATA;
struct Unit;
struct StatList;
struct DamageRecord;
struct SkillsSearchContext;

inline constexpr std::int32_t SKILLS_AURA_SLOTS = 6;
inline constexpr std::int32_t SKILLS_STATE_AURA_PAID = 85;
inline constexpr std::int32_t SKILLS_STATE_CORPSE_FED = 99;
inline constexpr std::int32_t SKILLS_STATE_AURA_CHANCE = 107;
inline constexpr std::int32_t SKILLS_STATE_SHORTENED = 2;
inline constexpr std::int32_t SKILLS_STAT_SHORTEN_STATES = 110;

// What an aura hands to the unit callbacks of its area search.
struct SkillsAuraContext
{
    std::int32_t state;
    std::int32_t skill;
    std::int32_t level;
    std::int32_t duration;
    std::int32_t stats[SKILLS_AURA_SLOTS];
    std::int32_t values[SKILLS_AURA_SLOTS];
    std::int32_t count;
    StatList* list;
    std::int32_t extra;
    SkillsStateEndFn endCallback;
    const DamageRecord* record;
};

// Do entries 65, 66, 81 and 82.
std::int32_t SkillsDoStatAura(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoDamageAura(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc81(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoCorpseAura(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

// The context's state and slots on one unit: 1, or 0 when no state list could be made.
std::int32_t SkillsApplyAuraToUnit(SkillsSearchContext* context, Unit* unit);

void SkillsEndOwnAuraState(Unit* unit, std::uint32_t state, StatList* list);
void SkillsEndAuraState107(Unit* unit, std::uint32_t state, StatList* list);
