// Monster class questions shared by server and client: class flags, graphic component
// tokens, direction tables, spawn and minion placement, the class for a level, difficulty
// scaling. Hireling offers are in hireling_offers.h.
#pragma once

#include <cstdint>

#include "lang/unicode_text.h"

struct DungeonRoom;
struct MonStatsRecord;
struct Unit;

int MonstersIsBoss(const MonStatsRecord* row, Unit* unit);
int MonstersIsPrimeEvil(Unit* unit);
int MonstersIsDemon(Unit* unit);
int MonstersIsUndead(Unit* unit);
int MonstersIsNpcOrInTown(Unit* unit);
int MonstersIsBaseClass78(Unit* unit, int flag);
int MonstersIsDeadOrDying(Unit* unit);

std::uint32_t MonstersCubicLevelValue(std::uint32_t level, std::uint32_t factor);
std::int32_t MonstersGetStat12Cost(Unit* unit);
std::int32_t MonstersGetSpecialKind(Unit* unit);
const UChar* MonstersGetTypeString(std::int32_t index);
void MonstersGetChainPositionValues(Unit* unit, std::int32_t* a, std::int32_t* b);
// The member at a position of a class's chain: from the chain's base along its links,
// stopping early at a missing link; -1 for a class outside the table.
std::int32_t MonstersGetChainMember(std::int32_t monClass, std::int32_t position);
std::int32_t MonstersGetDirection8(std::int32_t direction);
// False (and 0, 0) for an index outside the 32 cells.
bool MonstersGetDirectionDelta(std::int32_t index, std::int32_t* dx, std::int32_t* dy);
void MonstersSetName(Unit* unit, const std::uint16_t* name);

std::int32_t MonstersGetComponentVariantCount(Unit* unit, std::int32_t component);
std::uint32_t MonstersGetComponentTokenByClass(std::int32_t monClass, std::int32_t component,
                                               std::int32_t variant);
std::uint32_t MonstersGetComponentToken(Unit* unit, std::int32_t component, std::int32_t variant);
std::int32_t MonstersGetLightRadius(Unit* unit);
// The light radius of the item a component token names; 0 for the armour tiers and unknown codes.
std::int32_t MonstersGetComponentLightRadius(std::uint32_t code);
std::int32_t MonstersGetModeMissile(Unit* unit, int onEventFrame);

std::int32_t MonstersGetSpawnPosition(Unit* unit, int fromMonstats, std::int32_t skill, std::int32_t ignored,
                                      std::int32_t* mode, std::int32_t* x, std::int32_t* y);
using MonstersMinionChooser = std::int32_t (*)(Unit* spawner);
std::int32_t MonstersGetSpawnedMinion(Unit* spawner, std::int32_t* classSlot, std::int32_t* x, std::int32_t* y,
                                      std::int32_t* mode, std::int32_t flag, MonstersMinionChooser chooser);
std::int32_t MonstersResolveClassForLevel(DungeonRoom* room, std::int32_t monClass);
void MonstersApplyDifficultyStats(Unit* unit, int flag, std::int32_t difficulty);
// What MonstersApplyDifficultyStats does, for a caller with its own stat lists: each stat
// becomes stat x multiplier / divisor and the level is replaced; false when nothing changes
// (the expansion flag, the first difficulty, an ally).
struct MonstersStatScale
{
    std::int32_t stat, multiplier, divisor;
};
inline constexpr int MONSTERS_DIFFICULTY_SCALES = 3;
bool MonstersGetDifficultyScales(const MonStatsRecord* row, int flag, std::int32_t difficulty,
                                 MonstersStatScale (&scales)[MONSTERS_DIFFICULTY_SCALES], std::int32_t* level);
// v x multiplier / divisor without overflow; 0 for a divisor of 0.
std::int32_t MonstersScaleStat(std::int32_t v, std::int32_t multiplier, std::int32_t divisor);

void MonstersNoOpOnKill(Unit* unit);
void MonstersNoOpHook(Unit* unit);
