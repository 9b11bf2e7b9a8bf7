// A player's death: the gold and experience it costs, the corpse that keeps the dead
// player's equipped and cursor items, and taking that corpse back. The dying mode takes
// the penalty; the dead mode leaves the corpse.
#pragma once

#include <cstdint>

#include "model/stats/stat_ids.h"

struct DungeonRoom;
struct SGAMEDATA;
struct Unit;

inline constexpr std::int32_t PLRSTAT_LEVEL = kStatLevel;
inline constexpr std::int32_t PLRSTAT_EXPERIENCE = kStatExperience;
inline constexpr std::int32_t PLRSTAT_GOLD = kStatGold;
inline constexpr std::int32_t PLRSTAT_STASH_GOLD = kStatStashGold;
inline constexpr std::int32_t PLRSTAT_GOLD_LOST = kStatGoldLost;
inline constexpr std::int32_t PLAYER_STASH_GOLD_MAX = 2500000;
inline constexpr std::int32_t PLAYER_CORPSES_MAX = 16;
inline constexpr std::int32_t CORPSE_STATE = 7;
inline constexpr std::uint32_t CORPSE_NODE_KIND = 1;
inline constexpr std::uint32_t CORPSE_FLAG_EX = 0x1000;
inline constexpr std::int32_t CORPSE_TAKE_RANGE = 9;

std::int32_t PlayerCarriedGoldLimit(Unit* unit);
// The name other players know: the unit's own, else its client's character name.
const char* PlayerKnownName(SGAMEDATA* game, Unit* player);
// Puts an item held by no inventory onto the floor beside the unit; false when no floor takes it.
bool PlayerPutItemOnFloor(SGAMEDATA* game, Unit* unit, Unit* item);
// Both store 0 for a value that is negative or above the limit.
void PlayerSetCarriedGold(Unit* unit, std::int64_t value);
void PlayerSetStashGold(Unit* unit, std::int64_t value);

// Puts the dying and dead starts into the player mode table (the server's start calls it).
void PlrDeathInstallModes();
std::uint32_t PlrModesStartDeath(SGAMEDATA* game, Unit* unit, std::uint32_t mode, Unit* killer);
std::uint32_t PlrModesStartDeathXY(SGAMEDATA* game, Unit* unit, std::uint32_t mode, std::int32_t x,
                                   std::int32_t y);
std::uint32_t PlrModesStartDead(SGAMEDATA* game, Unit* unit, std::uint32_t mode, std::int32_t x, std::int32_t y);
void PlayerApplyDeathPenalty(SGAMEDATA* game, Unit* unit, Unit* killer);
// 1 when the amount was dropped beside the unit (also for 0), 0 when refused.
int PlayerDropGold(SGAMEDATA* game, Unit* unit, std::uint32_t unitId, std::int64_t amount);
// Null when the player has its full count of corpses: its items and gold go to the floor.
Unit* PlrModesCreateCorpse(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y, DungeonRoom* room);
void PlrModesDropCorpseGold(SGAMEDATA* game, Unit* unit, Unit* corpse, std::int64_t amount);
void PlrModesClearOnDeath(SGAMEDATA* game, Unit* unit);
// 1 when the corpse's items went to the taker; the corpse is gone then.
std::uint32_t PlrModesTakeCorpse(SGAMEDATA* game, Unit* taker, Unit* corpse);
void PlayerCancelInteractionOnDeath(SGAMEDATA* game, Unit* unit);
// Moves a corpse that came back with its owner's character to a free spot near the
// position, dead and linked to its owner again.
void PlayerPlaceCorpse(SGAMEDATA* game, DungeonRoom* room, std::uint32_t corpseId, std::int32_t x, std::int32_t y);
// The corpses the player's inventory still names.
std::int32_t PlayerCountCorpses(SGAMEDATA* game, Unit* unit);
