// Monsters that close in on their target and strike it, with at most a sidestep, a short
// retreat or a group alarm beside the strike.
#include <algorithm>

#include "levels/dungeon.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_data.h"
#include "monsters/monster_modes.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::uint16_t kWalkFlags = AI_MOVE_NEED_LINE | AI_MOVE_WANDER | AI_MOVE_DROP_AI;
constexpr std::int32_t kRunLevel = 17;

struct Think : AiThinkView
{
    // Kept between thinks: AiThink69 marks here that it has started, AiThink38 that its last melee
    // think struck.
    std::int32_t& Param1() const { return context->controlRecord->param[0]; }

    void Strike() const { AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, T()); }
    void StartA2() const { AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK2, T()); }
    void WalkTo(Unit* u, std::uint16_t flags = kWalkFlags) const { AiTaticsWalkToUnitEx(game, unit, u, flags); }
    void MoveParams(std::int32_t type, std::int32_t speed, std::int32_t steps) const
    {
        AiTaticsSetMoveParams(unit, type, speed, steps);
    }
};

// Rows 2, 9, 12 and 19: one roll, then strike in melee or close in.
enum class Approach
{
    Walk,
    KeepDistance,
};

// One roll serves both cases: in melee it is held against P(3) for a strike, outside against P(1)
// for closing in. A roll that misses waits P(2) either way.
void sRollAndStrike(const Think& t, bool secondRollForA2, Approach approach)
{
    const std::int32_t r = t.Roll();
    if (t.Melee())
    {
        if (r >= t.P(3))
            return t.Wait(t.P(2));
        // The flag is tested first, so rows without the second attack don't step the seed again.
        // With P(4) at 70, rolls below 70 give the first attack and the rest the second.
        if (secondRollForA2 && t.Roll() >= t.P(4))
            return t.StartA2();
        return t.Strike();
    }
    if (r >= t.P(1))
        return t.Wait(t.P(2));
    if (approach == Approach::KeepDistance)
        AiTaticsWalkToKeepDistance(t.game, t.unit, t.T(), 12, 0);
    else
        t.WalkTo(t.T());
}
} // namespace

std::int32_t AiThink2(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    sRollAndStrike(Think{{game, unit, context}}, true, Approach::Walk);
    return 0;
}

std::int32_t AiThink9(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    sRollAndStrike(Think{{game, unit, context}}, false, Approach::KeepDistance);
    return 0;
}

std::int32_t AiThink12(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    sRollAndStrike(Think{{game, unit, context}}, false, Approach::Walk);
    return 0;
}

std::int32_t AiThink19(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    return AiThink12(game, unit, context);
}

std::int32_t AiThink72(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // Drawn before the melee test, so a think takes one step of the seed whichever way it goes.
    const std::int32_t r = t.Roll();
    if (t.Melee())
        r < t.P(1) ? t.Strike() : t.Wait(t.P(2));
    else if (r < t.P(3))
        AiTaticsApproachUnit(game, unit, t.T(), kWalkFlags);
    else
        t.Wait(t.P(4));
    return 0;
}

std::int32_t AiThink69(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // The first think only sets the mark and waits 5 frames; the roll and the strike begin with
    // the second.
    if (t.Param1() == 0)
    {
        t.Param1() = 1;
        t.Wait(5);
        return 0;
    }
    const std::int32_t r = t.Roll();
    if (t.Melee())
        r < t.P(1) ? t.Strike() : t.Wait(t.P(2));
    else
        r < t.P(3) ? t.WalkTo(t.T()) : t.Wait(10);
    return 0;
}

std::int32_t AiThink75(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // Undisturbed, it rolls for its action. Just hit, it passes its target on to the group and
    // then strikes or closes in without a roll.
    if (!AiWasJustHit(unit))
    {
        const std::int32_t r = t.Roll();
        if (t.Melee())
            r < t.P(1) ? t.Strike() : t.Wait(t.P(3));
        else
            r < t.P(2) ? t.WalkTo(t.T()) : t.Wait(t.P(4));
        return 0;
    }
    AiCommandNode command{};
    command.kind = 1;
    // Without a target the command carries type 6 and id -1, so that no real unit is named.
    command.param[0] = t.T() ? static_cast<std::int32_t>(t.T()->unitType) : 6;
    command.param[1] = t.T() ? static_cast<std::int32_t>(t.T()->unitId) : -1;
    AiGeneralPushCommandToGroup(game, unit, &command);
    t.Melee() ? t.Strike() : t.WalkTo(t.T());
    return 0;
}

std::int32_t AiThink38(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (t.Melee())
    {
        // It never strikes on two melee thinks running: after a strike the mark fails the first
        // test, no roll is made, and the think waits and clears it.
        if (t.Param1() == 0 && t.Roll() < t.P(1))
        {
            t.Param1() = 1;
            t.Strike();
        }
        else
        {
            t.Param1() = 0;
            t.Wait(t.P(2));
        }
        return 0;
    }
    // Leaving melee also clears the mark, so the next contact may open with a strike.
    t.Param1() = 0;
    t.Roll() < t.P(3) ? t.WalkTo(t.T(), AI_MOVE_NEED_LINE) : t.Wait(t.P(4));
    return 0;
}

std::int32_t AiThink47(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    const std::int32_t r1 = t.Roll();
    const Seed afterR1 = unit->seed;
    const std::int32_t r2 = t.Roll();
    const Seed afterR2 = unit->seed;
    // The second roll is looked at ahead; the seed moves past it only when it is used.
    unit->seed = afterR1;
    if (t.Melee())
    {
        if (r1 < t.P(2))
            return t.Strike(), 0;
        // From here the second roll counts, so the seed is set to where that roll left it.
        // Skipping this would hand the same number out again on the next roll.
        unit->seed = afterR2;
        if (r2 < t.P(4))
            AiTaticsSidestepToUnit(game, unit, t.T(), 2, 0);
        else
            t.Wait(t.P(3));
        return 0;
    }
    if (r1 < t.P(1))
        return AiTaticsWalkToKeepDistance(game, unit, t.T(), 8, 1), 0;
    // Both rolls are held against P(1). With P(1) at 40, a first roll of 60 gives up keeping
    // distance, and a second of 30 then walks right up to the target.
    unit->seed = afterR2;
    r2 < t.P(1) ? t.WalkTo(t.T()) : t.Wait(t.P(3));
    return 0;
}

std::int32_t AiThink7(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (t.Melee())
    {
        // Both rolls are drawn at once, and the first decides what the second means: below P(3) it
        // chooses between the two attacks, otherwise between a sidestep and a wait.
        const std::int32_t r1 = t.Roll();
        const std::int32_t r2 = t.Roll();
        if (r1 < t.P(3))
            r2 < t.P(4) ? t.Strike() : t.StartA2();
        else if (r2 < t.P(3))
            AiTaticsSidestepToUnit(game, unit, t.T(), 4, 0);
        else
            t.Wait(15);
        return 0;
    }
    // The more life it has lost, the faster it walks (up to 60 percent).
    const std::int32_t life = std::max(AiGetLifePercent(unit), 40);
    // At 70 percent life the bonus is 30; at 20 percent the floor of 40 holds it at 60. Life above
    // 100 would make it negative and gives 0 instead.
    t.MoveParams(0, life <= 100 ? 100 - life : 0, 0);
    AiTaticsApproachUnit(game, unit, t.T(), kWalkFlags);
    return 0;
}

std::int32_t AiThink3(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (t.Melee())
    {
        t.Roll() < t.P(4) ? t.Strike() : t.StartA2();
        return 0;
    }
    // The roll is made only when it wasn't just hit and the target is within P(2). In level 17 it
    // runs at any distance, whatever the roll says.
    const bool run = AiWasJustHit(unit) || (t.D() < t.P(2) && t.Roll() < t.P(1)) ||
                     DungeonGetLevelIdOfRoom(UnitsGetRoom(unit)) == kRunLevel;
    if (run)
    {
        t.MoveParams(0, 100, 0);
        AiTaticsRunToUnit(game, unit, t.T());
    }
    else
        AiTaticsWalkRandomly(game, unit, 3);
    return 0;
}

std::int32_t AiThink10(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    MonsterScaling scaling{};
    MonsterGetSpawnScaling(game, &scaling, UnitsGetRoom(unit), unit);
    const std::int32_t players = static_cast<std::int32_t>(scaling.playerCount);
    // Shared by the two cases that run: the long distance below and the lucky second roll near the
    // end.
    auto runIn = [&]
    {
        t.MoveParams(13, t.P(4), 0);
        AiTaticsRunToUnitWithin(game, unit, t.T(), 3);
    };
    // More players shorten the distance from which it runs in: above 17 with one player, above 8
    // with four. No roll is spent on this.
    if (t.D() > 20 - 3 * players)
        return runIn(), 0;
    const std::int32_t r = t.Roll();
    if (t.Melee())
        r < t.P(3) ? t.Strike() : t.Wait(t.P(2));
    else if (r >= t.P(1))
        t.Wait(t.P(2));
    else if (t.Roll() >= t.P(5))
        t.WalkTo(t.T());
    else
        runIn();
    return 0;
}

std::int32_t AiThink18(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    const std::int32_t r = t.Roll();
    if (t.Melee())
    {
        r < t.P(2) ? t.Strike() : t.Wait(t.P(4));
        return 0;
    }
    if (r < t.P(1))
    {
        t.MoveParams(0, 75, 0);
        AiTaticsApproachUnit(game, unit, t.T(), kWalkFlags);
        return 0;
    }
    AiNearestSearch kin{nullptr, 0, 0, 0};
    AiSearchUnits(game, unit, &kin, AiSearchCbSameBaseMonster, 1);
    const std::int32_t keep = t.P(3);
    // The found distance is squared, hence keep * keep: with P(3) at 6 it goes back to its kin
    // once the value passes 36.
    if (kin.unit && kin.distance > keep * keep)
    {
        t.MoveParams(0, 75, 0);
        t.WalkTo(kin.unit);
        return 0;
    }
    // The cast to void gives both arms of the conditional the same type, as the wait returns
    // nothing.
    t.Roll() < 25 ? (void)AiTaticsSidestepToUnit(game, unit, t.T(), 3, 0) : t.Wait(t.P(4));
    return 0;
}

std::int32_t AiThink21(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // A hit overrides the distance test below, so even a far target is walked to at once.
    if (AiWasJustHit(unit) && !t.Melee())
        return t.WalkTo(t.T()), 0;
    // Beyond P(1) it ignores the target and either strolls or waits; only inside that distance
    // does it close in.
    if (t.D() > t.P(1))
    {
        t.Roll() >= t.P(2) ? t.Wait(t.P(5)) : (void)AiTaticsWalkRandomly(game, unit, 3);
        return 0;
    }
    if (!t.Melee())
        return t.WalkTo(t.T()), 0;
    // The second roll is made only after the first has passed, and it picks between the two
    // attacks.
    if (t.Roll() < t.P(3))
    {
        t.Roll() < t.P(4) ? t.Strike() : t.StartA2();
        return 0;
    }
    // Both, in this order: the walk is the mode it ends in.
    t.Wait(t.P(5));
    t.WalkTo(t.T());
    return 0;
}

std::int32_t AiThink146(SGAMEDATA*, Unit* unit, AiThinkContext*)
{
    // Marks the unit dormant and gives it no action and no wait.
    AiSetDormant(unit, 1);
    return 0;
}
