// Monsters that do one thing: an effect that acts at random (42), one that lives to a set frame
// (86), one that attacks once and dies (88), one that walks to its quest's point and dies there
// (91), one that picks its attack by where its target stands (99).
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "monsters/ai/ai_late_hooks.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"

namespace
{
// Counts the monster's treasure as dropped already.
constexpr std::uint32_t kTreasureDroppedFlag = 0x00020000;
// Caps the repeat walks of row 91. With the first walk that makes four at most, after which the
// monster dies wherever it stands.
constexpr std::int32_t kQuestPointWalks = 3;

// Only starts the death mode. Rows that must leave no treasure set kTreasureDroppedFlag before
// calling it; row 86 does not.
void sDie(SGAMEDATA* game, Unit* unit) { AiTaticsStartModeAtXY(game, unit, MONMODE_DEATH, 0, 0); }
} // namespace

std::int32_t AiThink42(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const AiThinkView t{game, unit, context};
    if (t.Chance(20))
        AiTaticsStartModeAtXY(game, unit, MONMODE_SKILL1, 0, 0);
    else
        t.Wait(30);
    return 0;
}

// Param(1) holds the last frame the monster lives through and is only read here. With 100 stored
// it still acts at frame 100 and dies at its first think from 101 on.
std::int32_t AiThink86(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const AiThinkView t{game, unit, context};
    // A difference, not an order: frame counters wrap.
    if (t.Frame() - t.Param(1) > 0)
        return sDie(game, unit), 0;
    if (t.T() && t.D() < 25 && t.Chance(60))
        t.Cast(1, t.T());
    else
        t.Wait(10);
    return 0;
}

// Param(2) remembers that the one attack has started, so the next think goes to the death. The
// attack is aimed at a spot 10 to the low-x side, not at a unit.
std::int32_t AiThink88(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const AiThinkView t{game, unit, context};
    if (t.Param(2) != 1)
    {
        AiTaticsStartModeAtXY(game, unit, MONMODE_ATTACK1, UnitsGetX(unit) - 10, UnitsGetY(unit));
        t.Param(2) = 1;
        return 0;
    }
    unit->flags |= kTreasureDroppedFlag;
    sDie(game, unit);
    return 0;
}

// Param(1) is the stage: 0 not set up, 1 about to set out, 2 on the way. No stage advances while
// the point is unknown, there is no target, or the target is 20 or more away.
std::int32_t AiThink91(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const AiThinkView t{game, unit, context};
    const AiLateHooks& hooks = AiGetLateHooks();
    std::int32_t x = 0, y = 0;
    if (!hooks.record28Point || !hooks.record28Point(game, unit, &x, &y))
        return t.Wait(10), 0;
    if (t.Param(1) == 0)
        t.Param(1) = 1, t.Param(2) = 0, t.Param(3) = 0;
    if (!t.T())
        return t.Wait(10), 0;
    if (t.D() >= 20)
        return t.Wait(40), 0;
    if (t.Param(1) == 1)
    {
        t.OrWait(AiTaticsMoveToXY(game, unit, x, y), 10);
        t.Param(1) = 2;
        return 0;
    }
    if (t.Param(1) != 2)
        return t.Wait(40), 0;
    // Within 1 of the point counts as arrived. A longer gap starts another walk until Param(2)
    // reaches the cap, so a blocked monster cannot retry for ever.
    if (AiGetDistanceToPoint(unit, x, y) > 1 && t.Param(2) < kQuestPointWalks)
    {
        ++t.Param(2);
        t.MoveParams(1, 0, 0);
        t.OrWait(AiTaticsMoveToXY(game, unit, x, y), 10);
        return 0;
    }
    unit->flags |= kTreasureDroppedFlag;
    sDie(game, unit);
    // Runs after giving up as well as after a real arrival, since both reach the same death.
    if (hooks.record28OnArrival)
        hooks.record28OnArrival(game, unit);
    return 0;
}

// The treasure flag is set at every think, so it holds however the monster dies later. Param(1)
// turns 1 at the first contact within 4 and never goes back; Param(2) is the frame that must pass
// before the next positioned attack.
std::int32_t AiThink99(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const AiThinkView t{game, unit, context};
    unit->flags |= kTreasureDroppedFlag;
    Unit* target = t.T();
    if (target && t.D() <= 4)
    {
        if (t.Param(1) == 0)
        {
            t.Param(1) = 1, t.Param(2) = t.Frame();
            AiTaticsStartModeOnUnit(game, unit, MONMODE_SKILL2, target);
            return 0;
        }
        if (t.Melee() && t.Frame() - t.Param(2) > 0)
        {
            UnitPoint m{}, p{};
            UnitsGetCoords(unit, &m);
            UnitsGetCoords(target, &p);
            // Compares the monster's spot with the target's. Against a target at (10, 10),
            // standing at (12, 8) picks ATTACK1, (8, 12) picks ATTACK2, and (8, 8) or (12, 12)
            // picks SKILL1. Sharing the same spot gives ATTACK1. An attack begun at frame 100
            // stores 135, so the next can come at 136.
            if (m.x >= p.x && m.y <= p.y)
                AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, target), t.Param(2) = t.Frame() + 35;
            else if (m.x <= p.x && m.y >= p.y)
                AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK2, target), t.Param(2) = t.Frame() + 35;
            else
                AiTaticsStartModeOnUnit(game, unit, MONMODE_SKILL1, target), t.Param(2) = t.Frame() + 5;
            return 0;
        }
        // Fills the thinks in which the target is near but out of melee reach or the stored frame
        // has not passed.
        AiTaticsStartModeOnUnit(game, unit, MONMODE_SKILL1, target);
        return 0;
    }
    if (t.Param(1) == 0)
        return t.Wait(15), 0;
    t.OrWait(AiTaticsStartModeOnUnit(game, unit, MONMODE_SKILL1, target), 15);
    return 0;
}
