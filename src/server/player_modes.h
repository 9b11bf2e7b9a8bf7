// Player modes on the server: a player is always in one of twenty modes; every change goes
// through the two starters (toward a point, toward a unit), which ask whether the current
// mode may be left and whether the player may act, then run the mode's start function.
// The mode's events (player_events.h) drive it frame by frame until it ends.
#pragma once

#include <cstdint>

#include "model/players/player_modes.h"
#include "model/stats/stat_ids.h"

struct SGAMEDATA;
struct Skill;
struct Unit;

inline constexpr std::int32_t PLRSTAT_LIFE = kStatLife;
inline constexpr std::int32_t PLRSTAT_STAMINA = kStatStamina;
inline constexpr std::int32_t PLRSTAT_STAMINA_MAX = kStatMaxStamina;
inline constexpr std::int32_t PLRSTATE_NO_ACT = 54;
inline constexpr std::uint32_t PLRMODE_RUN_PATH_TYPE = 8;
inline constexpr std::int32_t PLRMODE_KNOCKBACK_STEPS = 5;
inline constexpr std::int32_t PLRMODE_CHAIN_FRAMES = 5;
inline constexpr std::uint32_t PLRMODE_HISTORY = 20;
inline constexpr std::uint32_t PLRMODE_HISTORY_MS = 25;
inline constexpr std::int64_t PLRMODE_HISTORY_SPACING = 46; // squared subtiles

using PlrModeStartXYFn = std::uint32_t (*)(SGAMEDATA* game, Unit* unit, std::uint32_t mode, std::int32_t x,
                                           std::int32_t y);
using PlrModeStartUnitFn = std::uint32_t (*)(SGAMEDATA* game, Unit* unit, std::uint32_t mode, Unit* target);
struct PlrModeStartRow
{
    PlrModeStartXYFn toXY;
    PlrModeStartUnitFn toUnit;
};
// Mutable for the rows a library above fills at the server's start (dying, dead).
extern PlrModeStartRow PlrModeStartTable[PLRMODE_COUNT];
void PlrModesSetStartRow(std::uint32_t mode, PlrModeStartRow row);
// 1 keeps the mode, 2 ends it.
using PlrModeStepFn = std::uint32_t (*)(SGAMEDATA* game, Unit* unit, std::uint32_t value1, std::uint32_t value2);
extern const PlrModeStepFn PlrModeEventTable[PLRMODE_COUNT];

std::uint32_t PlrModesStartModeXY(SGAMEDATA* game, Unit* unit, Skill* skill, std::uint32_t mode, std::int32_t x,
                                  std::int32_t y, int forced);
std::uint32_t StartModeID(SGAMEDATA* game, Unit* unit, Skill* skill, std::uint32_t mode, std::uint32_t targetType,
                          std::uint32_t targetId, int forced);
int PlrModesCanChangeMode(SGAMEDATA* game, Unit* unit, std::uint32_t requested);
int PlrModesMayAct(SGAMEDATA* game, Unit* unit, std::uint32_t requested, int check, Skill* skill);
std::uint32_t PlrModesSetNeutral(SGAMEDATA* game, Unit* unit, std::uint32_t fallback);
std::uint32_t PlrModesStartPath(SGAMEDATA* game, Unit* unit, std::uint32_t mode);
std::uint32_t PlrModesPathStep(SGAMEDATA* game, Unit* unit, std::uint32_t value1, std::uint32_t value2);
std::uint32_t PlrModesSkillStep(SGAMEDATA* game, Unit* unit, std::uint32_t value1, std::uint32_t value2);
std::uint32_t PlrModesKeepMode(SGAMEDATA* game, Unit* unit, std::uint32_t value1, std::uint32_t value2);
bool PlrModesIsTown(Unit* unit);

// The skill code above: the start step when a skill mode starts (0 refuses; the skill code has
// then put the player back in a neutral mode), the do step at its action frames, and the
// check of what a client's skill command names before any mode starts (0 refuses). Without
// them a skill mode plays its animation and ends.
struct PlrModeSkillHooks
{
    std::int32_t (*startSkill)(SGAMEDATA* game, Unit* unit);
    void (*doSkill)(SGAMEDATA* game, Unit* unit);
    int (*checkCommand)(SGAMEDATA* game, Unit* player, Skill* skill, Unit* target, std::int32_t x, std::int32_t y);
};
// Copied; null clears them.
void PlrModesSetSkillHooks(const PlrModeSkillHooks* hooks);
const PlrModeSkillHooks& PlrModesGetSkillHooks();

// Retrying an interaction when a walk toward its unit ends; the command code installs it.
void PlrModesSetInteractHook(int (*interact)(Unit* player, std::uint32_t type, std::uint32_t id, int flag,
                                             SGAMEDATA* game));
