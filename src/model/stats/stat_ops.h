// Derived stats: the item stat cost table's operations, by which a source stat changes up
// to three target stats, often scaled by an op base stat (a bonus per level, a percentage
// of an item's own value, an attribute's yield per class). Targets are always computed
// from scratch, so they stay exact however lists come and go.
#pragma once

#include <cstdint>

#include "model/stats/stat_list.h"

struct DungeonAct;

// A percentage of a value. The product is taken in 64 bits and the result saturates to
// 32, since a large stat times a large percent passes 2^31.
std::int32_t ScalePercent(std::int32_t base, std::int32_t percent);

// The value a key should have in the accumulated array of a list.
std::int32_t StatsEvaluateStat(StatList* list, std::uint32_t key);
// Recomputes the key and everything that depends on it in an extended list, stores the
// results and returns the key's value.
std::int32_t StatsRecomputeStat(StatListEx* list, std::uint32_t key, Unit* source);
// Re-evaluates in the unit's list the targets of the time-of-day operations that the
// other unit carries.
void StatsRefreshTimeOpStats(Unit* unit, Unit* other);

// The act's time of day: returns the phase and stores the time angle through units. The
// level code owns acts and installs it; without it the time-of-day operations add nothing.
using StatsTimeOfDayHook = int (*)(DungeonAct* act, int* units);
void StatsSetTimeOfDayHook(StatsTimeOfDayHook hook);

// The value of a packed by-time value ((max + 256) << 12 | (min + 256) << 2 | period) at a
// time angle in degrees; period, min and max go out through the pointers that are given.
std::int32_t ItemModsEvalByTime(std::int32_t packed, std::int32_t ignored, std::int32_t angle,
                                std::int32_t* period, std::int32_t* min, std::int32_t* max);
