// Curses on the server: the request every curse goes through (cast skills, items, shouts and
// monsters), the checks of who may be cursed, the curses that put a monster's AI into a
// state of its own, and the gravecaller's do entries that curse an area or move units to
// the other side for a while.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct StatList;

inline constexpr std::int32_t SKILLS_CURSE_SLOTS = 6;
inline constexpr std::int32_t SKILLS_CURSE_EVENTS = 3;
inline constexpr std::uint32_t SKILLS_TARGET_LIST_SIDE1 = 9;
inline constexpr std::int32_t SKILLS_ITEM_CURSE_SKILL = 71;

struct SkillsCurseRequest
{
    SGAMEDATA* game;
    Unit* caster;
    std::uint32_t aiCurse;        // non-zero: the curse changes the target's AI
    std::uint32_t updateAnimRate; // non-zero: a stat of the curse changes the animation rate
    std::int32_t skillId;
    std::int32_t level;
    std::int32_t duration;                  // frames
    std::int32_t stats[SKILLS_CURSE_SLOTS]; // -1 ends the list
    std::int32_t values[SKILLS_CURSE_SLOTS];
    std::int32_t state;
    std::int32_t eventKinds[SKILLS_CURSE_EVENTS];
    std::int32_t eventFuncs[SKILLS_CURSE_EVENTS];
};

// The AI special state a curse state puts a monster in (23, 27 and 56), 0 for any other.
std::uint32_t SkillsGetCurseAiState(std::int32_t state);
// A lowered resistance on an immune monster (base 100 or more, not special, not a player)
// counts a fifth.
std::int32_t SkillsAdjustCurseResistValue(Unit* unit, std::int32_t stat, std::int32_t value);
bool SkillsCanCurseUnit(SGAMEDATA* game, Unit* caster, Unit* unit);
// 1 when the curse took hold.
std::int32_t SkillsApplyCurse(Unit* target, const SkillsCurseRequest* request);
void SkillsSetCurseAiState(SGAMEDATA* game, Unit* caster, Unit* unit, std::int32_t skillId);
// The state's kept events go, a monster's AI goes back to its plain state, and the state ends.
void SkillsEndAiCurse(Unit* unit, std::uint32_t state, StatList* list);
// An item's curse of skill 71; nothing when the table is shorter.
void SkillsApplySkill71Curse(SGAMEDATA* game, Unit* caster, Unit* target, std::int32_t level);
// The request from a skill's aura columns; `firstSlot` 1 leaves slot 1 empty, events only
// when asked. The duration is divided by the difficulty's AI curse divisor when `divide`.
SkillsCurseRequest SkillsFillCurseRequest(SGAMEDATA* game, Unit* caster, std::int32_t skillId, std::int32_t level,
                                          int firstSlot, bool events, bool divide);

// A struck unique's curse: the units around the monster it may attack, within the skill's
// aura range (1 to 40), take its aura state and stats.
void SkillsCurseAroundMonster(SGAMEDATA* game, Unit* monster, std::int32_t skillId, std::int32_t level);

// Do entries 30, 59 and 61.
std::int32_t SkillsDoCurse(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc59(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);
std::int32_t SkillsDoFunc61(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level);

bool SkillsIsAttackableSide0Unit(SGAMEDATA* game, Unit* caster, Unit* unit);
bool SkillsIsState11Target(SGAMEDATA* game, Unit* caster, Unit* unit);
void SkillsEndSide1State(Unit* unit, std::uint32_t state, StatList* list);
void SkillsEndSide1CurseState(Unit* unit, std::uint32_t state, StatList* list);
