// A player's attributes from its class row: the starting stats of a new character, the
// level that follows its experience with the points each level hands out, and attribute
// points spent and given back. Life, mana and stamina are in 1/256 units; the class row's
// per-level and per-point factors are quarter points, so a factor f adds f x 64.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr int PLAYER_START_ACTS = 5;
// The level a character created in act n starts at.
inline constexpr std::int32_t kPlayerStartLevels[PLAYER_START_ACTS] = {1, 15, 20, 26, 32};

void PlayerInitClassStats(SGAMEDATA* game, Unit* unit, std::uint32_t act);
// After the experience changed: level and threshold follow it; each level gained adds its
// life, mana, stamina, attribute and skill points. Nothing is taken back for a loss.
void PlayerUpdateLevel(SGAMEDATA* game, Unit* unit);
// Gives the experience at which the level begins (never less than the player has).
void PlayerRaiseToLevel(SGAMEDATA* game, Unit* unit, std::int32_t level);
// 1 when a point of stat 4 went to the attribute (0 strength, 1 energy, 2 dexterity,
// 3 vitality), else 0.
int PlayerSpendStatPoint(Unit* unit, std::uint32_t attribute);
void PlayerResetStatPoints(SGAMEDATA* game, Unit* unit);
void PlayerAddStrength(Unit* unit, std::int32_t n);
void PlayerAddEnergy(Unit* unit, std::int32_t n);
void PlayerAddDexterity(Unit* unit, std::int32_t n);
void PlayerAddVitality(Unit* unit, std::int32_t n);
