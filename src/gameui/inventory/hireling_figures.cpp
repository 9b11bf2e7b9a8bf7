/*
 * Works out the numbers and colours the hireling panel prints, with no drawing and no stored
 * state. Both functions add up in 64 bits and narrow at the end. The damage range reads the
 * hireling's stats through a callback, while the weapon's own values come ready in HirelingWeapon.
 */
#include "gameui/inventory/hireling_figures.h"

#include <algorithm>

HirelingFigure HirelingResistance(std::int32_t stat, std::int32_t capStat, bool expansion,
                                  std::uint32_t difficulty, std::int32_t penalty, bool blue, bool red, int colour)
{
    if (blue)
        colour = 3;
    // Tested after blue, so red wins when both are set.
    if (red)
        colour = 1;
    // 64 bits: a host's stat near the end of its range must not wrap past the cap.
    std::int64_t r = stat;
    // The expansion penalty is added, so a negative one lowers the figure. In a classic game at
    // difficulty 2 a stat of 30 gives -20, shown in colour 1.
    if (expansion)
        r += penalty;
    else
        r -= difficulty == 2 ? 50 : difficulty == 1 ? 20 : 0;
    r = std::max<std::int64_t>(r, -100);
    // A cap stat of 10 gives a cap of 85; 30 would give 105 and is held at 95. Reaching the cap
    // returns colour 4 whatever was passed in.
    const std::int64_t cap = std::min<std::int64_t>(static_cast<std::int64_t>(capStat) + 75, 95);
    if (r >= cap)
        return {static_cast<std::int32_t>(cap), 0, 4};
    return {static_cast<std::int32_t>(r), 0, r < 0 ? 1 : colour};
}

HirelingFigure HirelingDamageRange(std::int32_t (*stats)(const void*, std::int32_t), const void* context,
                                   std::uint32_t hirelingClass, const HirelingWeapon& weapon, int colour)
{
    auto S = [&](std::int32_t n) -> std::int64_t { return stats ? stats(context, n) : 0; };
    const std::int64_t percent = S(25);
    if (S(18) + percent >= 1)
        colour = 3;
    else if (S(18) + percent < 0)
        colour = 1;
    std::int64_t mn = S(21), mx = S(22), bonus = 0, flat = 0;
    if (weapon.present)
    {
        if (weapon.twoHanded)
        {
            // Swaps the weapon's one-handed share of the damage for the two-handed stats 23 and
            // 24.
            mn = mn - weapon.min + S(23);
            mx = mx - weapon.max + S(24);
        }
        bonus = percent + S(0) * weapon.strBonus / 100 + S(2) * weapon.dexBonus / 100;
        flat = weapon.flat;
    }
    else
        bonus = percent + (hirelingClass == 271 ? S(2) : S(0));
    // However large the penalty, at least 10 percent remains: a bonus of -95 gives 10, not 5.
    const std::int64_t pct = bonus <= -90 ? 10 : bonus + 100;
    // With pct 150, stat 18 at 20, mn 10 and flat 3: 170 * 10 / 100 + 3 = 20. The flat part is not
    // scaled.
    std::int64_t low = (pct + S(18)) * mn / 100 + flat;
    std::int64_t high = (pct + S(17)) * mx / 100 + flat;
    const struct
    {
        std::int32_t first, second;
        int colour;
    } pairs[] = {{48, 49, 1}, {50, 51, 9}, {52, 53, 3}, {54, 55, 3}};
    // Later pairs overwrite the colour of earlier ones, so the table's order is also the colours'
    // priority.
    for (const auto& p : pairs)
    {
        low += S(p.first);
        high += S(p.second);
        if (S(p.first) || S(p.second))
            colour = p.colour;
    }
    if (S(57) || S(58))
    {
        std::int64_t length = S(101);
        if (length < 1)
            length = S(59) / std::max<std::int64_t>(S(326), 1);
        // The rate is in 256ths per unit of length: 128 over a length of 50 adds 25. The divisor
        // above is kept at 1 or more, so a zero stat 326 cannot divide by zero.
        low += (S(57) * length) >> 8;
        high += (S(58) * length) >> 8;
        colour = 2;
    }
    const auto clamp = [](std::int64_t v)
    { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {clamp(low), clamp(high), colour};
}
