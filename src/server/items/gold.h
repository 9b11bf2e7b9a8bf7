// Gold given to a unit up to its limit (ten thousand per level), and gold dropped next to a
// unit in piles of at most two billion. What neither the unit nor the floor can take is
// handed back to the caller and logged, never lost without a word.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::int32_t GOLD_PER_LEVEL = 10000;
inline constexpr std::int32_t GOLD_PILE_MAX = 2000000000;
inline constexpr int GOLD_DROP_PILES_MAX = 32;

// Adds the amount to the unit's gold; what passes its limit is dropped beside it. The
// amount that could neither be carried nor dropped (no gold item, no free floor, more
// than 32 piles), 0 when all of it went somewhere.
std::int64_t ItemsGiveGold(SGAMEDATA* game, Unit* unit, std::int64_t amount);
// Drops the amount beside the unit in piles, at most maximum of them (and 32) into
// outItems when given: the amount left over when the floor or the table could not take it.
std::int64_t ItemsDropGold(SGAMEDATA* game, Unit* unit, std::int64_t amount, Unit** outItems, int* outCount,
                           int maximum);
std::int64_t ItemsDropGoldAtUnit(SGAMEDATA* game, Unit* unit, std::int64_t amount);
