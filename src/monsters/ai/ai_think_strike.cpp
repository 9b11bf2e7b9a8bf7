// Monsters that close in on their target and strike it, with at most one skill beside their
// attacks: pacing by frame, one-shot strikes, phases of skill and melee, a timed explosion.
#include <algorithm>
#include <cstdlib>

#include "levels/dungeon.h"
#include "model/skills/skill_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_data.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_region.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"

namespace
{
constexpr std::uint16_t kWalkFlags = AI_MOVE_NEED_LINE | AI_MOVE_WANDER | AI_MOVE_DROP_AI;
constexpr std::int32_t kStateStunned = 12;
constexpr std::int32_t kLastPlainLevel = 39;
constexpr std::uint32_t kAttackableFlags = UNITFLAG_SELECTABLE | UNITFLAG_TARGETABLE | UNITFLAG_TARGETABLE2;
constexpr std::uint32_t kOwnSkill = 0xFFFFFFFF;

// Adds shorthands but no fields to the view, so each think can build one afresh. The double braces
// at the callers fill the base as an aggregate, which a constructor added here would break.
struct Think : AiThinkView
{

    void Strike(Unit* u = nullptr) const { AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, u ? u : T()); }
    void WalkTo(Unit* u, std::uint16_t flags = kWalkFlags) const { AiTaticsWalkToUnitEx(game, unit, u, flags); }
    void Cast(int n, std::uint32_t mode) const { AiTaticsUseSkill(game, unit, mode, SkillId(n), T(), 0, 0); }
    void Cast(int n) const
    {
        // Skills count from 1 and the mode array from 0, so skill 2 reads nSkillMode[1].
        Cast(n, context->monStats ? context->monStats->nSkillMode[n - 1] : std::uint32_t{MONMODE_SKILL1});
    }
    // The level with bonuses of the monster's skill; 0 when it has none.
    std::int32_t SkillLevel(int n, bool ownOnly) const
    {
        if (!HasSkill(n))
            return 0;
        Skill* s = ownOnly ? SkillsGetSkillByIdAndOwner(unit, SkillId(n), kOwnSkill)
                           : SkillsGetSkillById(unit, SkillId(n));
        return s ? SkillsGetSkillLevel(unit, s, 1) : 0;
    }
};

// Rows 78 and 79: strikes along one axis of the target, paced by aip3.
void sAxisStrike(const Think& t, bool xAxis)
{
    // Both bounds are inclusive: with P(1) at 3 and P(2) at 10 it acts at distances 3 to 10.
    if (t.D() < t.P(1) || t.D() > t.P(2))
        return t.Wait(40);
    const std::int32_t off = xAxis ? UnitsGetX(t.unit) - UnitsGetX(t.T()) : UnitsGetY(t.unit) - UnitsGetY(t.T());
    // The target may be up to 2 off on the tested axis: with the monster at x 100, a target at 102
    // passes and one at 103 does not. Param(1) holds the frame after which the next strike is
    // open.
    if (std::abs(off) > 2 || t.Frame() <= t.Param(1))
        return t.Wait(30);
    // The pause starts before the style is known, so a style 1 monster without its skill also sits
    // it out. At frame 1000 with P(3) at 50, the next attempt is open from frame 1051.
    t.Param(1) = t.Frame() + t.P(3);
    if (AiGetLevelAttackStyle(t.game, t.unit) != 1)
        return t.Strike();
    if (!t.HasSkill(1))
        return t.Wait(30);
    t.Cast(1);
}
} // namespace

// The style is settled once per region and kept there, so monsters of one level share it. A
// negative aiVariant means it has not been settled yet.
std::int32_t AiGetLevelAttackStyle(SGAMEDATA* game, Unit* unit)
{
    const std::int32_t levelId = DungeonGetLevelIdOfRoom(UnitsGetRoom(unit));
    MonsterRegion* region = game ? MonsterRegionGet(MonsterRegionTableOf(game), levelId) : nullptr;
    // Without a region (a hand-made room) the choice cannot be kept: the plain style.
    if (!region)
        return 0;
    if (region->aiVariant >= 0)
        return region->aiVariant;
    // Up to level 39 the style is 0 and the seed is left alone; from 40 on it is 0, 1 or 2, drawn
    // from the seed of whichever monster asks first.
    region->aiVariant = levelId > kLastPlainLevel ? static_cast<std::int32_t>(SeedStep(&unit->seed) % 3) : 0;
    return region->aiVariant;
}

std::int32_t AiThink78(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    sAxisStrike(Think{{game, unit, context}}, true);
    return 0;
}

std::int32_t AiThink79(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    sAxisStrike(Think{{game, unit, context}}, false);
    return 0;
}

std::int32_t AiThink87(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (!t.Melee())
        return t.Wait(40), 0;
    t.Chance(t.P(1)) ? t.Strike() : t.Wait(t.P(2));
    return 0;
}

// Param(1) is one timer for both casts, at range and in melee, so either one holds back the other
// for P(6) frames.
std::int32_t AiThink89(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    const std::int32_t level = t.SkillLevel(1, true);
    const bool stunned = StatesHasState(unit, kStateStunned);
    // The skill's level is also its reach, at least 1: level 6 casts below distance 6. State 12
    // blocks this ranged cast but not the one in melee.
    if (t.HasSkill(1) && !t.Melee() && t.D() < std::max(level, 1) && !stunned && t.Frame() > t.Param(1) &&
        t.Chance(t.P(1)))
    {
        t.Param(1) = t.Frame() + t.P(6);
        return t.Cast(1), 0;
    }
    // Cleared by the same think that saw it, so the ranged cast loses one turn and not the whole
    // length of the state.
    if (stunned)
        StatesSetUnitState(unit, kStateStunned, 0);
    if (t.Melee())
    {
        if (t.HasSkill(1) && t.Frame() > t.Param(1) && t.Chance(t.P(2)))
        {
            t.Param(1) = t.Frame() + t.P(6);
            return t.Cast(1), 0;
        }
        if (t.Chance(t.P(3)))
            return t.Strike(), 0;
        if (t.Chance(t.P(5)))
            return AiTaticsSidestepToUnit(game, unit, t.T(), 3, 0), 0;
        return t.Wait(5), 0;
    }
    if (t.Chance(t.P(4)))
        return t.WalkTo(t.T()), 0;
    t.Wait(10);
    return 0;
}

std::int32_t AiThink90(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // One roll serves both cases: a roll of 60 strikes in melee but only waits at range.
    const std::int32_t r = t.Roll();
    if (t.Melee() && r < 80)
        t.Strike();
    else if (!t.Melee() && r < 50)
        t.WalkTo(t.T());
    else
        t.Wait(10);
    return 0;
}

// Param(1) is the phase, 0 for skill and 1 for melee; Param(2) counts the actions left in it;
// Param(3) is the frame before which it only waits. With P(1) at 3 and P(4) at 2 it casts three
// times, strikes twice and begins again.
std::int32_t AiThink93(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (t.Param(2) == 0)
        t.Param(2) = t.P(1);
    if (t.Frame() < t.Param(3))
        return t.Wait(10), 0;
    std::int32_t pause = 0;
    // Without the skill, phase 0 goes to the strikes below, which then refill their count from
    // P(1) and stay in phase 0.
    if (t.Param(1) == 0 && t.HasSkill(1))
    {
        t.Cast(1);
        if (--t.Param(2) < 1)
        {
            t.Param(1) = 1;
            t.Param(2) = t.P(4);
            pause = t.P(3);
        }
        else
            pause = t.P(2);
    }
    else
    {
        t.Strike();
        if (--t.Param(2) < 1)
        {
            t.Param(1) = 0;
            t.Param(2) = t.P(1);
            pause = t.P(5);
        }
        else
            pause = t.P(6);
    }
    t.Param(3) = t.Frame() + pause;
    return 0;
}

std::int32_t AiThink95(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // The search gets the address of d and may replace it, so the tests below need not measure the
    // distance to T().
    std::int32_t d = t.D();
    Unit* enemy = AiFindEnemyTarget(game, unit, &d, nullptr);
    if (d < 8 && t.Chance(t.P(4)))
    {
        // The walk drops the AI events; when it does not start, nothing would wake the monster.
        if (!AiTaticsWalkAwayFromUnit(game, unit, t.T(), 16, 1))
            t.Wait(t.P(5));
        return 0;
    }
    // The bands overlap: with P(6) at 20 it may walk nearer from distance 15 on, while a strike
    // stays open up to 19.
    if (d > t.P(6) - 6 && t.Chance(t.P(1)))
        return AiTaticsWalkNearUnit(game, unit, t.T(), 4), 0;
    if (enemy && d < t.P(6))
    {
        t.Chance(t.P(2)) ? t.Strike(enemy) : t.Wait(t.P(5));
        return 0;
    }
    // With nothing to strike it keeps to its kind, walking to the nearest one if that is farther
    // than P(3). The unit stays null when the search finds none.
    AiNearestSearch kin{nullptr, 0x7FFFFFFF, 0, 0};
    AiSearchUnits(game, unit, &kin, AiSearchCbSameBaseMonster, 1);
    if (kin.unit && kin.distance > t.P(3))
        return t.WalkTo(kin.unit), 0;
    t.Wait(t.P(5));
    return 0;
}

std::int32_t AiThink97(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (t.Param(1))
        return t.Wait(50), 0;
    if (!t.Melee())
        return t.Wait(10), 0;
    // Set before the strike and not cleared here, so later thinks end at the wait above.
    t.Param(1) = 1;
    t.Strike();
    return 0;
}

std::int32_t AiThink98(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (t.Melee())
        return t.Strike(), 0;
    // The more life it has lost, the faster it walks.
    const std::int32_t life = std::max(AiGetLifePercent(unit), 0);
    // Life of 40 percent gives 30, none left gives 50, and anything above 100 gives 0. This is set
    // ahead of the walk it is meant for.
    AiTaticsSetMoveParams(unit, 0, life > 100 ? 0 : (100 - life) >> 1, 0);
    t.WalkTo(t.T());
    return 0;
}

std::int32_t AiThink114(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    unit->flags |= kAttackableFlags;
    if (t.Melee())
    {
        t.Chance(t.P(1)) ? t.Strike() : t.Wait(t.P(2));
        return 0;
    }
    // The cast covers the gap between melee and P(3): with P(3) at 15, distances 6 to 14.
    if (t.HasSkill(2) && AiHasClearPathTo(unit, t.T()) && t.D() >= 6 && t.D() < t.P(3) && t.Chance(t.P(4)))
        return t.Cast(2), 0;
    if (t.Chance(t.P(5)))
        t.WalkTo(t.T(), 0);
    else if (t.Chance(t.P(6)))
        AiTaticsWalkToKeepDistance(game, unit, t.T(), 4, 0);
    else
        t.Wait(t.P(7));
    return 0;
}

std::int32_t AiThink116(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    constexpr std::int32_t kAttackCommand = 1;
    bool commanded = false;
    bool melee = t.Melee();
    if (AiCommandNode* c = AiGeneralGetCurrentCommand(unit))
    {
        // An order names its unit by type and id and runs out when the frame reaches param[2].
        // Whatever yields no living unit, a command of another kind included, is removed below.
        Unit* u = c->kind == kAttackCommand && c->param[2] > t.Frame()
                      ? SUnitFindUnit(game, static_cast<std::uint32_t>(c->param[0]),
                                      static_cast<std::uint32_t>(c->param[1]))
                      : nullptr;
        if (u && !SUnitIsDead(u))
        {
            commanded = true;
            if (u != t.T())
            {
                // Melee was measured for the old target, so it is asked again for the ordered one.
                melee = UnitsIsInMeleeRange(unit, u, 0) != 0;
                context->target = u;
            }
        }
        else
            AiGeneralRemoveCurrentCommand(game, unit);
    }
    if (!melee)
    {
        if (!commanded && t.Roll() >= t.P(3))
            return t.Wait(t.P(4)), 0;
        return t.WalkTo(t.T(), 0), 0;
    }
    if (!commanded && t.Roll() >= t.P(1))
        return t.Wait(t.P(2)), 0;
    if (t.Chance(t.P(2)))
        AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK2, t.T());
    else
        t.Strike();
    return 0;
}

std::int32_t AiThink117(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // Param(1) at 0 means the countdown has not begun. Once melee starts it, the monster stops
    // following even if the target gets away.
    if (t.Param(1) == 0)
    {
        if (t.Melee())
        {
            t.Param(1) = t.Frame() + t.P(5);
            return t.Wait(t.P(2)), 0;
        }
        t.Chance(t.P(3)) ? t.WalkTo(t.T(), 0) : t.Wait(t.P(2));
        return 0;
    }
    // With the countdown begun at frame 500 and P(5) at 25, it dies at the first think from frame
    // 526 on.
    if (t.Frame() > t.Param(1))
        AiTaticsStartModeOnUnit(game, unit, MONMODE_DEATH, t.T());
    else
        t.Wait(t.P(2));
    return 0;
}

std::int32_t AiThink123(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // Calls the tactic directly because Strike would put T() in place of the null unit. The cast
    // to void lets both arms of the choice have the same type.
    t.Chance(t.P(1)) ? (void)AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, nullptr) : t.Wait(15);
    return 0;
}

std::int32_t AiThink124(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    const bool stunned = StatesHasState(unit, kStateStunned);
    // Unlike row 89, a level of 0 leaves no reach at all, and no timer spaces the casts.
    if (t.HasSkill(1) && t.D() < std::max(t.SkillLevel(1, false), 0) && t.Roll() < t.P(3) && !stunned)
        return t.Cast(1), 0;
    if (stunned)
        StatesSetUnitState(unit, kStateStunned, 0);
    const std::int32_t r = t.Roll();
    if (t.Melee() && r < t.P(1))
        t.Strike();
    else if (!t.Melee() && r < t.P(2))
        AiTaticsWalkToUnit(game, unit, t.T());
    else
        t.Wait(t.P(4));
    return 0;
}

std::int32_t AiThink125(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // This roll decides whether it acts at all; in melee a second roll picks between strike and
    // skill.
    const std::int32_t r = t.Roll();
    if (t.Melee())
    {
        if (r >= t.P(1))
            return t.Wait(t.P(4)), 0;
        // Its skill always plays in the second attack mode.
        t.Roll() >= t.P(3) ? t.Strike() : t.Cast(1, MONMODE_ATTACK2);
        return 0;
    }
    r < t.P(2) ? (void)AiTaticsWalkToUnit(game, unit, t.T()) : t.Wait(t.P(4));
    return 0;
}

std::int32_t AiThink62(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t d = t.D(), melee = context->targetInMelee;
    Unit* enemy = AiFindEnemyTarget(game, unit, &d, &melee);
    // Strikes whatever enemy the search returns below distance 25, in melee or not, and otherwise
    // stays put.
    enemy&& d < 25 ? t.Strike(enemy) : t.Wait(50);
    return 0;
}
