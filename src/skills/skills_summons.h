// Summoned monsters: placed at a point, bound to their owner as a pet with their own AI
// state, their first think 25 frames on.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;

inline constexpr std::uint32_t SKILLS_SUMMON_AT_POINT = 0x1;
inline constexpr std::uint32_t SKILLS_SUMMON_REPLACE = 0x2;
inline constexpr std::uint32_t SKILLS_SUMMON_NO_RETRY = 0x4;
inline constexpr std::uint32_t SKILLS_SUMMON_UNMARKED = 0x8;
inline constexpr std::uint32_t SKILLS_SUMMON_FIRST_THINK = 25;

struct SkillsSummonRequest
{
    std::uint32_t flags;
    Unit* owner;
    std::int32_t monsterClass;
    std::int32_t aiState;
    std::int32_t mode;
    std::int32_t x, y;
    std::int32_t petType;
    std::int32_t petLimit; // below 1 counts as 1
};

// None when no monster could be placed (a replace without an owner is refused too).
Unit* SkillsSummonMonster(SGAMEDATA* game, const SkillsSummonRequest& request);

// The class a summoning skill makes, with its mode and point: a monster caster's own spawn
// columns with fromMonstats, else the skill's summon column at the unit; -1 for none.
std::int32_t SkillsGetSummonClass(Unit* unit, int fromMonstats, std::int32_t skillId, std::int32_t level,
                                  std::int32_t* mode, std::int32_t* x, std::int32_t* y);

// The one call of the monster spawning core: the monster exactly at (x, y) without class
// modifiers or minions, or with search 4 (rings of 3 to 12 subtiles) when ringSearch is set.
Unit* SkillsSpawnSummon(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t cls,
                        std::int32_t mode, int ringSearch);
