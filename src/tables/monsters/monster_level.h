// Monster level scaling: the "monlvl" percentages per level (normal and ladder sets, per
// difficulty) and the computation of a monster's hit points, armour, to-hit, damage and
// experience from its class's base values.
#pragma once

#include <cstdint>

#include "base/archive/archive.h"

inline constexpr std::uint32_t MONLVL_RECORD_SIZE = 120;
inline constexpr int MONLVL_GROUPS = 5;
inline constexpr int MONLVL_SETS = 2; // normal, ladder
inline constexpr int MONLVL_DIFFICULTIES = 3;
// Above this a percentage is divided first so that the product cannot overflow.
inline constexpr std::int32_t PERCENT_OF_LARGE = 0x100000;
inline constexpr int MONSTER_STATS_VALUES = 14;

enum MonLvlGroup : int
{
    MONLVL_AC = 0,
    MONLVL_TH = 1,
    MONLVL_HP = 2,
    MONLVL_DM = 3,
    MONLVL_XP = 4,
};

// Row n is level n: [group][normal or ladder "L-"][difficulty].
struct MonLvlRecord
{
    std::int32_t nPercent[MONLVL_GROUPS][MONLVL_SETS][MONLVL_DIFFICULTIES];
};
static_assert(sizeof(MonLvlRecord) == MONLVL_RECORD_SIZE);

enum MonsterStatsFlag : std::uint32_t
{
    MONSTER_STATS_HP = 1u << 0,
    MONSTER_STATS_AC = 1u << 1,
    MONSTER_STATS_EXP = 1u << 2,
    MONSTER_STATS_A1 = 1u << 3,
    MONSTER_STATS_A2 = 1u << 4,
    MONSTER_STATS_S1 = 1u << 5,
    MONSTER_STATS_EL1 = 1u << 6,
    MONSTER_STATS_EL2 = 1u << 7,
    MONSTER_STATS_EL3 = 1u << 8,
};

enum MonsterStatsIndex : int
{
    MONSTER_STAT_MIN_HP = 0,
    MONSTER_STAT_MAX_HP = 1,
    MONSTER_STAT_AC = 2,
    MONSTER_STAT_TO_HIT = 3,
    MONSTER_STAT_EXP = 4,
    MONSTER_STAT_A1_MIN = 5,
    MONSTER_STAT_A1_MAX = 6,
    MONSTER_STAT_A2_MIN = 7,
    MONSTER_STAT_A2_MAX = 8,
    MONSTER_STAT_S1_MIN = 9,
    MONSTER_STAT_S1_MAX = 10,
    MONSTER_STAT_EL_MIN = 11,
    MONSTER_STAT_EL_MAX = 12,
    MONSTER_STAT_EL_DUR = 13,
};

// value x percent / 100 in wrapping 32-bit arithmetic; percentages above PERCENT_OF_LARGE
// are divided by 100 first. Its own namespace: the damage code has a capped rule of the same
// name, and two inline functions of one signature must not differ.
namespace tables
{
constexpr std::int32_t PercentOf(std::int32_t value, std::int32_t percent)
{
    if (percent <= PERCENT_OF_LARGE)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) * static_cast<std::uint32_t>(percent)) /
               100;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(percent / 100) *
                                     static_cast<std::uint32_t>(value));
}
} // namespace tables

int DataTblsLoadMonLvl(HZARCHIVE archive);
void DataTblsFreeMonLvl();
const MonLvlRecord* DataTblsGetMonLvlRecord(std::int32_t level);
std::int32_t DataTblsGetMonLvlCount();

// Fills the values the flags select (the rest stay as the caller set them). 0 for a class
// outside monstats, a negative level or no monlvl rows; levels past the last row use it and
// difficulties are clamped to 0-2. Classes with noRatio give their base values unscaled.
int DataTblsComputeMonsterStats(std::int32_t monClass, int ladder, std::int32_t difficulty, std::int32_t level,
                                std::uint32_t flags, std::int32_t result[MONSTER_STATS_VALUES]);
