// The figures of the hireling panel: a resistance against its cap, and the damage range of the
// hireling's weapon with its bonuses, each with the colour it is shown in.
#pragma once

#include <cstdint>

struct HirelingFigure
{
    std::int32_t low = 0, high = 0; // high is the damage's upper end; a resistance has low only
    int colour = 0;
};

// stat is the resistance (39, 41, 43 or 45), capStat its cap's value; penalty is what the
// difficulty's level record adds in an expansion game (classic games take 20 or 50 off).
HirelingFigure HirelingResistance(std::int32_t stat, std::int32_t capStat, bool expansion,
                                  std::uint32_t difficulty, std::int32_t penalty, bool blue, bool red, int colour);

// The weapon on location 4, as the damage range reads it.
struct HirelingWeapon
{
    bool present = false, twoHanded = false;
    std::int32_t min = 0, max = 0;           // its stats 21 and 22
    std::int32_t strBonus = 0, dexBonus = 0; // its strength and dexterity bonus columns
    std::int32_t flat = 0;                   // stat 111 of its own list
};
// stats reads the hireling's stat n.
HirelingFigure HirelingDamageRange(std::int32_t (*stats)(const void* context, std::int32_t stat),
                                   const void* context, std::uint32_t hirelingClass, const HirelingWeapon& weapon,
                                   int colour);
