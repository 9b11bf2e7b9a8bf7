// Skill targets and area searches: the point a skill aims at, the filter that says which
// units a skill effect may reach, and the searches over the units of the rooms near the
// caster (every unit in a radius, the nearest, the count, the next by id).
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

// Filter word bits.
namespace SkillsFilter
{
inline constexpr std::uint32_t Players = 0x1;
inline constexpr std::uint32_t Monsters = 0x2;
inline constexpr std::uint32_t UndeadOnly = 0x4;
inline constexpr std::uint32_t Missiles = 0x8;
inline constexpr std::uint32_t Objects = 0x10;
inline constexpr std::uint32_t Items = 0x20;
inline constexpr std::uint32_t Flag4 = 0x80;
inline constexpr std::uint32_t NotInTown = 0x100;
inline constexpr std::uint32_t LineFree = 0x200;
inline constexpr std::uint32_t Flag8 = 0x400;
inline constexpr std::uint32_t Dead = 0x1000;
inline constexpr std::uint32_t SkipTownRooms = 0x2000;
inline constexpr std::uint32_t NoBosses = 0x4000;
inline constexpr std::uint32_t CanAttack = 0x8000;
inline constexpr std::uint32_t Ally = 0x10000;
inline constexpr std::uint32_t InMelee = 0x20000;
inline constexpr std::uint32_t NoPrimeEvils = 0x40000;
inline constexpr std::uint32_t NoState86 = 0x80000;
inline constexpr std::uint32_t Default = 0x583;
inline constexpr std::uint32_t SearchAdd = 0xA783;
inline constexpr std::uint32_t Nearest = 0x8783;
} // namespace SkillsFilter

// The four words a radius-walk callback gets: the running count is the number of earlier
// callbacks that returned non-zero.
struct SkillsSearchContext
{
    SGAMEDATA* game;
    Unit* caster;
    std::int32_t count;
    void* argument;
};
using SkillsUnitCallback = std::int32_t (*)(SkillsSearchContext* context, Unit* unit);

bool SkillsSrvGetTargetPosition(SGAMEDATA* game, Unit* unit, std::int32_t* x, std::int32_t* y);
bool SkillsCanAffectUnit(Unit* caster, Unit* unit, std::uint32_t filter);

// The walk takes the ids of each room's units before any callback runs and looks each one
// up again before its own, so a callback may remove any unit (itself, a pet, a corpse).
void SkillsForEachUnitInRadius(SGAMEDATA* game, Unit* caster, std::int32_t x, std::int32_t y, std::int32_t radius,
                               std::uint32_t filter, SkillsUnitCallback callback, void* argument, int aura);
// The same walk; the number of callbacks that returned non-zero.
std::int32_t SkillsCountCallbacksInRadius(SGAMEDATA* game, Unit* caster, std::int32_t x, std::int32_t y,
                                          std::int32_t radius, std::uint32_t filter, SkillsUnitCallback callback,
                                          void* argument, int aura);
std::int32_t SkillsCallUnitCallback(SGAMEDATA* game, Unit* unit, SkillsUnitCallback callback, void* argument);
bool SkillsForEachUnitAtTarget(SGAMEDATA* game, std::uint32_t filter, Unit* caster, std::int32_t radius,
                               void (*callback)(Unit* unit, void* argument), void* argument);
Unit* SkillsFindNearestUnit(SGAMEDATA* game, Unit* caster, std::int32_t radius,
                            bool (*predicate)(SGAMEDATA*, Unit*));
std::int32_t SkillsCountUnitsInRadius(SGAMEDATA* game, Unit* caster, std::int32_t x, std::int32_t y,
                                      std::int32_t radius, std::uint32_t filter);
// The unit with the smallest id above lastId, else the smallest id of all: called again with
// the id it gave, it cycles through every unit in the radius.
Unit* SkillsFindUnitInRadius(SGAMEDATA* game, Unit* caster, std::int32_t x, std::int32_t y, std::int32_t radius,
                             std::uint32_t filter, std::uint32_t lastId, std::int32_t* count);

// Searches through the unit-search code (its own filter reads the word). The record comes from
// the game's pool; the caller reads `results` and frees it with SkillsFreeUnitSearch.
struct UnitFindSearch;
UnitFindSearch* SkillsStartUnitSearch(SGAMEDATA* game, Unit* caster, std::int32_t radius, std::int32_t x,
                                      std::int32_t y);
void SkillsFreeUnitSearch(SGAMEDATA* game, UnitFindSearch* search);
// Around the caster's skill target position. The found units are looked up again before each
// callback, so a callback may remove any of them. A null callback does nothing.
void SkillsForEachUnitFound(SGAMEDATA* game, std::uint32_t filter, Unit* caster, void* argument,
                            std::int32_t radius, void (*callback)(SGAMEDATA*, Unit*, Unit*, void*));

using SkillsAreaFn = std::int32_t (*)(SGAMEDATA* game, Unit* caster, Unit* unit, std::int32_t level,
                                      void* argument);
struct SkillsAreaRequest
{
    std::uint32_t filter;
    Unit* caster;
    std::int32_t skillId;
    std::int32_t x, y;
    std::int32_t radius; // 0: Param1 + (level - 1) x Param2 of the skill
    std::int32_t level;
    void* argument;
    SkillsAreaFn callback;
};
// The radius a request of radius 0 takes.
std::int32_t SkillsGetAreaRadius(std::int32_t skillId, std::int32_t level);
void SkillsRunAreaEffect(SGAMEDATA* game, const SkillsAreaRequest* request);
void SkillsRunAreaEffectArgs(SGAMEDATA* game, std::uint32_t filter, std::int32_t x, std::int32_t y, Unit* caster,
                             std::int32_t skillId, std::int32_t level, SkillsAreaFn callback);
// The first corpse within 10 of the centre unit that may be chosen as one (dead, not of the
// undead look, its class's corpse selectable).
Unit* SkillsFindCorpseNear(Unit* caster, Unit* centre, std::int32_t skillId, std::int32_t level);
