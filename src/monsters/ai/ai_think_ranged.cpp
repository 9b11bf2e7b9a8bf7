// Monsters that fight from a distance: they hold their enemy within a band, shoot or cast
// from there, and back off when it comes too close.
#include <cstdlib>

#include "model/paths/dynamic_path.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_modes.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"

namespace
{
// Decides what a distance-keeping monster does in a single think. Each AiThink function wraps its
// arguments in Think, measures the gap to its target, and runs through its branches in order until
// one issues an action or a wait, so the order of the tests is the order of priority. Distances,
// chances and waits come from the monster's own P(n) values. Row 63 alone carries something from
// one think to the next, in Param(1), and it alone turns the monster through the quadrant table.
struct Think : AiThinkView
{
    // A roll of another modulus than 100; 0 when there is nothing to roll over.
    std::int32_t RollOf(std::int32_t m) const
    {
        // The unsigned modulus gives 0 to m - 1. The guard on m keeps a zero out of the division,
        // and in that case the seed is not advanced.
        return m > 0 ? static_cast<std::int32_t>(SeedStep(&unit->seed) % static_cast<std::uint32_t>(m)) : 0;
    }
};

// The facing of each quadrant of a 64-way direction, for row 63's turn onto an axis.
constexpr std::int32_t kQuadrantFacing[4] = {31, 49, 0, 17};

// Splits the 64 directions into four arcs of 16, each around an axis: 57 to 63 with 0 to 8, then 9
// to 24, 25 to 40 and 41 to 56. The mask also folds values outside the circle, so -4 becomes 60
// and falls in quadrant 0.
std::int32_t sQuadrant(std::int32_t d)
{
    d &= 63;
    if (d <= 8 || d >= 57)
        return 0;
    return d <= 24 ? 1 : d <= 40 ? 2 : 3;
}
} // namespace

// Snaps a direction to one of four fixed facings: 20 lies in quadrant 1 and gives 49.
std::int32_t AiRangedFacingOf(std::int32_t direction) { return kQuadrantFacing[sQuadrant(direction)]; }

std::int32_t AiThink33(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (!t.HasSkill(1) || !t.Chance(t.P(1)))
        return t.Wait(t.P(2)), 0;
    // The offset runs from -P(3) to P(3) - 1, so P(3) = 5 scatters the cast by -5 to 4 on each
    // axis. With P(3) at 0 or below, the cast lands on the monster's own spot.
    const std::int32_t spread = 2 * t.P(3);
    const std::int32_t dx = spread > 0 ? t.RollOf(spread) - t.P(3) : 0;
    const std::int32_t dy = spread > 0 ? t.RollOf(spread) - t.P(3) : 0;
    t.CastAt(1, UnitsGetX(unit) + dx, UnitsGetY(unit) + dy);
    return 0;
}

// The search gets d by address, and the tests below use whatever it holds afterwards. A blocked
// retreat falls through to the later branches, so a cornered monster can still attack.
std::int32_t AiThink35(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t d = t.D();
    Unit* enemy = AiFindEnemyTarget(game, unit, &d, nullptr);
    if (!enemy)
    {
        if (!t.Chance(50) || !AiTaticsSidestepToUnit(game, unit, t.T(), 3, 0))
            t.Wait(t.P(3));
        return 0;
    }
    if (!t.Melee() && AiWasJustHit(unit))
        return t.Strike(enemy), 0;
    if (d < 6 && t.Chance(t.P(4)))
    {
        AiTaticsSetMoveParams(unit, 0, 100, 0);
        if (AiTaticsRunAwayFromUnit(game, unit, enemy, 12, 1))
            return 0;
    }
    // A P(8) below 1 turns this slow approach off, leaving the run beyond P(5) as the only way in.
    if (t.P(8) >= 1 && d > t.P(8) && t.Chance(t.P(1)))
    {
        AiTaticsSetMoveParams(unit, 0, 10, 0);
        // A walk that does not start would leave the monster without a next think.
        if (!AiTaticsWalkToUnitWithin(game, unit, enemy, t.LowByte(8)))
            t.Wait(t.P(3));
        return 0;
    }
    if (d > t.P(5))
    {
        AiTaticsSetMoveParams(unit, 0, 100, 0);
        if (!AiTaticsRunToUnitWithin(game, unit, enemy, t.LowByte(5)))
            t.Wait(t.P(3));
        return 0;
    }
    if (!t.Chance(t.P(2)))
        return t.Wait(t.P(3)), 0;
    // Later skills are rolled for only when the earlier ones fail. With all three set, P(6) = 30
    // and P(7) = 50 give skill 2 30 times in 100, skill 3 35 times and skill 1 the other 35.
    if (t.HasSkill(2) && t.Chance(t.P(6)))
        t.Cast(2, enemy);
    else if (t.HasSkill(3) && t.Chance(t.P(7)))
        t.Cast(3, enemy);
    else if (t.HasSkill(1))
        t.Cast(1, enemy);
    else
        t.Strike(enemy);
    return 0;
}

std::int32_t AiThink37(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t d = t.D();
    if (AiWasJustHit(unit))
        if (Unit* e = AiFindEnemyTarget(game, unit, &d, nullptr))
            return t.Strike(e), 0;
    std::int32_t e = t.D();
    Unit* f = AiFindEnemyTarget(game, unit, &e, nullptr);
    // One roll serves both branches, against P(1) when an enemy is nearer than 20 and against P(3)
    // otherwise. The sidestep below draws a fresh one.
    const std::int32_t r = t.Roll();
    if (f && e < 20)
    {
        if (r < t.P(1))
            t.Strike(f);
        else if (t.Roll() > 19)
            t.Wait(t.P(2));
        else if (!AiTaticsSidestepToUnit(game, unit, t.T(), 3, 0))
            t.Wait(t.P(2));
        return 0;
    }
    if (r < t.P(3) && AiTaticsWalkToKeepDistance(game, unit, t.T(), t.P(4), t.P(5)))
        return 0;
    t.Wait(20);
    return 0;
}

std::int32_t AiThink63(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // Pays off the pause stored by the last cast. It is cleared as it is used, so one cast costs
    // one extra wait.
    if (t.Param(1) >= 1)
    {
        t.Wait(t.Param(1));
        t.Param(1) = 0;
        return 0;
    }
    Unit* target = t.T();
    UnitsSetTargetUnit(unit, target);
    const std::int32_t mx = UnitsGetX(unit), my = UnitsGetY(unit);
    const std::int32_t tx = UnitsGetX(target), ty = UnitsGetY(target);
    const std::int32_t dx = std::abs(tx - mx), dy = std::abs(ty - my);
    // Looks along the axis with the larger gap: dx = 3 and dy = 10 aim at (mx, ty), straight along
    // y. Equal gaps go to x.
    const std::int32_t d = dx < dy ? UnitsGetDirectionTo(unit, mx, ty) : UnitsGetDirectionTo(unit, tx, my);
    if (DynamicPath* path = UnitsGetPath(unit))
        PathSetDirectionNow(path, AiRangedFacingOf(d));
    // Being within 6 on either axis counts as lined up with the target, however long the other gap
    // is, up to P(1).
    if ((dx < 6 || dy < 6) && t.HasSkill(1) && t.D() < t.P(1) && t.Chance(t.P(2)))
    {
        t.Cast(1, target);
        t.Param(1) = t.P(3);
        return 0;
    }
    t.Wait(t.P(4));
    return 0;
}

std::int32_t AiThink64(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t d = t.D();
    Unit* enemy = AiFindEnemyTarget(game, unit, &d, nullptr);
    const auto walkWithin = [&](Unit* u)
    {
        AiTaticsSetMoveParams(unit, 0, 10, 0);
        if (!AiTaticsWalkToUnitWithin(game, unit, u, t.LowByte(2)))
            t.Wait(t.P(8));
    };
    if (enemy)
    {
        if (d > t.P(2) && t.Chance(t.P(3)))
            return walkWithin(enemy), 0;
        if (d <= t.P(4) && t.Chance(t.P(5)))
        {
            AiTaticsSetMoveParams(unit, 0, 25, 0);
            if (!AiTaticsWalkAwayFromUnit(game, unit, enemy, 5, 1))
                t.Strike(t.T());
            return 0;
        }
        if (d < t.P(6) && t.Chance(t.P(1)))
            return t.Strike(enemy), 0;
    }
    else
        d = t.D();
    if (d > t.P(2) && t.Chance(t.P(3)))
        return walkWithin(t.T()), 0;
    if (!t.Chance(t.P(7)) || !AiTaticsSidestepToUnit(game, unit, t.T(), 4, 0))
        t.Wait(t.P(8));
    return 0;
}
