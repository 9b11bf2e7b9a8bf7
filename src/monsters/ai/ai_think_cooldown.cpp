// Casters that space their skills by cooldowns: three skills and a sidestep under one shared
// cooldown (15, with its switch keeping the count of its third skill), and a healer of its
// wounded kin with two ranged skills of their own cooldowns (49), and a fighter that picks
// among four skills by a mask, keeps its distance and flees when badly hurt (28).
#include <utility>

#include "model/units/unit.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_formation.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "server/server_units.h"
#include "server/unit_messages.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::int32_t kSwitchCommand = 14;
constexpr std::int32_t kNoDistance = 0x7FFFFFFF;
constexpr std::uint16_t kWalkFlags = AI_MOVE_NEED_LINE | AI_MOVE_WANDER | AI_MOVE_DROP_AI;

// It adds no data and no constructor, which lets the thinks below build it with nested braces, the
// inner pair filling the AiThinkView base.
struct Think : AiThinkView
{
    void Within(std::int32_t n) const { AiTaticsThinkWithin(game, unit, n); }
    // A sidestep that does not start would leave no next think.
    void Sidestep(std::int32_t steps, std::int32_t orWithin) const
    {
        if (!AiTaticsSidestepToUnit(game, unit, T(), steps, 0))
            Within(orWithin);
    }
};
} // namespace

// Param(1) carries the plan from think to think: 3 means that skill 2 was cast and skill 1 must
// follow, 2 that a sidestep has prepared skill 3, and other values that nothing is pending. Both
// are references into the stored parameters, so assigning them is what saves the state.
std::int32_t AiThink15(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t e = kNoDistance;
    Unit* enemy = AiFindEnemyTarget(game, unit, &e, nullptr);
    std::int32_t& phase = t.Param(1);
    std::int32_t& cooldown = t.Param(2);
    if (phase == 3)
    {
        // While skill 1 is owed nothing else is tried, not even an attack. With P(5) = 100 and
        // skill 2 cast at frame 500, the cooldown holds 600 and skill 1 can go from frame 601.
        if (t.Frame() <= cooldown || !t.HasSkill(1))
            return t.Within(20), 0;
        t.Cast(1, t.T());
        t.Within(25);
        cooldown = t.Frame() + t.P(5);
        phase = 1;
        return 0;
    }
    // The roll comes last, so it is made just when the low life, the skill, the near enemy and the
    // cooldown all allow the cast.
    if (AiGetLifePercent(unit) < 25 && t.HasSkill(2) && e < 7 && t.Frame() > cooldown && t.Chance(20))
    {
        t.Cast(2, t.T());
        t.Within(30);
        cooldown = t.Frame() + t.P(5);
        phase = 3;
        return 0;
    }
    if (t.Melee() && t.Chance(t.P(4)))
        return AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, t.T()), 0;
    if (enemy && e < 15 && t.Chance(t.P(2)))
        return AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK2, enemy), 0;
    if (t.Chance(20))
        return t.Sidestep(6, 12), 0;
    // Skill 3 is held back by a count, not by the cooldown: each cast adds one to Param(3), and at
    // P(3) this branch closes.
    if (t.Param(3) < t.P(3) && t.Chance(t.P(1)))
    {
        // Takes two passes: the first sidesteps and sets phase 2, a later one casts and returns to
        // 1. Without skill 3 each pass ends in the sidestep.
        if (phase == 2 && t.HasSkill(3))
        {
            ++t.Param(3);
            phase = 1;
            t.Cast(3, t.T());
            t.Within(20);
        }
        else
        {
            t.Sidestep(6, 12);
            phase = 2;
        }
        return 0;
    }
    t.Within(12);
    return 0;
}

std::int32_t AiSwitch15(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    AiCommandNode* c = AiGeneralEnsureCommand(game, unit, kSwitchCommand, 0);
    // A node may be missing, hence the null check. The mark in param[3] is cleared after the cast,
    // so one mark gives one cast.
    if (c && c->param[3] == 1 && t.HasSkill(1))
    {
        t.Cast(1, SUnitGetActionTarget(game, unit));
        t.Within(30);
        c->param[3] = 0;
        return 0;
    }
    // The count of its third skill lasts the monster's life, across states.
    const std::int32_t casts = t.Param(3);
    // The count was copied before this call and is written back after it; in the other order the
    // call could overwrite it.
    AiSetSpecialState(game, unit, context->controlRecord, context->controlRecord->specialState);
    context->controlRecord->param[2] = casts;
    t.Within(1);
    return 0;
}

// Called by AiSearchUnits for each candidate, with the AiWoundedKinSearch of AiThink49 as data. It
// returns 0 on every path and leaves its answer in that structure: the accepted unit with the
// lowest life percentage.
int AiSearchCbWoundedKin(SGAMEDATA*, Unit* searcher, Unit* candidate, void* data)
{
    auto* s = static_cast<AiWoundedKinSearch*>(data);
    if (!candidate || candidate == searcher || candidate->unitType != UNIT_MONSTER ||
        !UnitsIsSameSide(searcher, candidate) || StatsGetUnitAlignment(candidate) == 2 || SUnitIsDead(candidate) ||
        candidate->mode == MONMODE_DEATH)
        return 0;
    const MonStatsRecord* base = MonsterBaseRowOf(candidate);
    const std::int32_t baseId = MonsterBaseClassOf(candidate);
    // Kin is decided by the base class, so variants that share base 235 or 238 count too.
    if (!base || (baseId != 235 && baseId != 238))
        return 0;
    // Both sides are squares: AiThink49 passes P(6) times itself, so a P(6) of 10 gives a limit of
    // 100.
    if (AiGetSquaredDistance(searcher, candidate) > s->limit)
        return 0;
    const std::int32_t life = UnitsGetHitpointPercent(candidate);
    if (life > 60)
        return 0;
    if (s->lowest < 1)
        s->lowest = kNoDistance;
    ++s->count;
    // The strict comparison keeps the first of two candidates with equal life.
    if (life < s->lowest)
        s->found = candidate, s->lowest = life;
    return 0;
}

// Tries its steps in order of urgency: skill 3 or a blow when pressed, then healing, then the
// ranged skills, then a sidestep or a wait. Param(1), Param(2) and Param(3) hold the frames that
// skills 3, 4 and 2 must pass before their next use.
std::int32_t AiThink49(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    Unit* target = t.T();
    if (t.Melee() || AiWasJustHit(unit))
    {
        if (t.HasSkill(3) && AiGetLifePercent(unit) < 33 && t.Frame() > t.Param(1))
        {
            // Set before the usability check, so a refused point also starts the cooldown, which
            // is four times P(5).
            t.Param(1) = t.Frame() + 4 * t.P(5);
            // The point beyond the target on the line from the monster through it.
            const std::int32_t k = t.Melee() ? 4 : 1;
            const std::int32_t tx = UnitsGetX(target), ty = UnitsGetY(target);
            // From (10, 10) with the target at (12, 11), a factor of 4 gives (20, 15) and a factor
            // of 1 gives (14, 12).
            const std::int32_t x = tx + k * (tx - UnitsGetX(unit)), y = ty + k * (ty - UnitsGetY(unit));
            if (MonsterCheckSkillUsable(game, unit, t.SkillId(3), nullptr, x, y))
            {
                AiTaticsUseSkill(game, unit, t.SkillMode(3), t.SkillId(3), nullptr, x, y);
                return 0;
            }
        }
        if (t.Melee() && t.Chance(t.P(1)))
            return AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, target), 0;
    }
    AiWoundedKinSearch kin{nullptr, 0, kNoDistance, t.P(6) * t.P(6)};
    AiSearchUnits(game, unit, &kin, AiSearchCbWoundedKin, 1);
    if (t.HasSkill(1) && kin.found && t.Chance(25))
        return t.Cast(1, kin.found), 0;
    // A clear line opens both ranged skills under the P(4) roll; without one just skill 4 is left,
    // under P(1). Skill 4 shares one cooldown in both cases.
    if (AiHasLineToUnit(unit, target))
    {
        if (t.Roll() < t.P(4))
        {
            if (t.HasSkill(4) && t.Frame() > t.Param(2) && t.Chance(t.P(2)))
            {
                t.Cast(4, target);
                t.Param(2) = t.Frame() + t.P(5);
                return 0;
            }
            if (t.HasSkill(2) && t.Frame() > t.Param(3) && t.Chance(t.P(3)))
            {
                t.Cast(2, target);
                t.Param(3) = t.Frame() + 20;
                return 0;
            }
        }
    }
    else if (t.Roll() < t.P(1) && t.HasSkill(4) && t.Frame() > t.Param(2) && t.Chance(t.P(2)))
    {
        t.Cast(4, target);
        t.Param(2) = t.Frame() + t.P(5);
        return 0;
    }
    if (!t.Chance(30) || !AiTaticsSidestepToUnit(game, unit, target, 4, 0))
        t.Wait(20);
    return 0;
}

// Param(1) is the phase: 0 until it is hit or engages, 1 while fighting, 2 while fleeing. Flight
// begins below 33 percent life and ends at 75, so a monster at 50 percent keeps doing whichever it
// was doing.
std::int32_t AiThink28(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& phase = t.Param(1);
    std::int32_t& hitFrom = t.Param(2);
    std::int32_t& cooldown = t.Param(3);
    const std::int32_t mask = t.P(5);
    Unit* target = t.T();
    // This cooldown counts thinks, not frames, and drops by one here on each think, before any
    // skill is tested.
    if (cooldown > 0)
        --cooldown;
    // The enemy search takes no roll: it runs only where the mask lets a cast at the enemy.
    std::int32_t e = kNoDistance;
    Unit* enemy = nullptr;
    bool searched = false;
    const auto findEnemy = [&]
    {
        // The flag is needed besides the pointer, because a search that found nothing must also
        // not be repeated.
        if (!searched)
            enemy = AiFindEnemyTarget(game, unit, &e, nullptr), searched = true;
        return enemy;
    };
    if (AiWasJustHit(unit))
    {
        if (phase == 0)
            phase = 1;
        // Keeps the greatest distance below 30 at which it was hit; the flight further down tries
        // to get beyond it.
        if (t.D() < 30 && t.D() > hitFrom)
            hitFrom = t.D();
        if (t.Melee())
        {
            if (t.Roll() < 31 && (mask & 0x1))
                t.Cast(t.Chance(50) ? 1 : 4, target);
            else
                AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, target);
            return 0;
        }
    }
    const std::int32_t life = AiGetLifePercent(unit);
    // Skill2 and Skill3 by the mask, under their shared cooldown of 11 thinks.
    const auto coolSkill = [&]
    {
        for (const auto& [bit, n] : {std::pair{0x2, 2}, std::pair{0x4, 3}})
            if ((mask & bit) && cooldown < 1 && t.Chance(t.P(4)))
            {
                t.Cast(n, target);
                cooldown = 11;
                return true;
            }
        return false;
    };
    // Needs a successful findEnemy first, as it uses the enemy unchecked.
    const auto castAtEnemy = [&] { t.Cast(t.Roll() > 49 ? 4 : 1, enemy); };
    if (phase != 2)
    {
        if (life < 33)
        {
            phase = 2;
            // If the walk does not start, the think goes on as in the fighting phase. In melee or
            // nearer than P(3) that puts the phase back to 1, and the next think with life below
            // 33 tries to flee again.
            if (AiTaticsWalkAwayFromUnit(game, unit, target, 8, 0))
                return 0;
        }
        if (t.Melee())
        {
            phase = 1;
            if (t.Roll() < t.P(1))
            {
                // The mask is tested first, so without that bit neither the search nor the roll
                // takes place. An enemy beyond 20 falls through to the wait or sidestep.
                if (!(mask & 0x1) || !findEnemy() || t.Roll() >= 31)
                    return AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, target), 0;
                if (e <= 20)
                    return castAtEnemy(), 0;
            }
            if (t.Roll() > 32)
                t.Wait(10);
            else
                t.Sidestep(4, 10);
            return 0;
        }
        // Beyond P(3) a monster still in phase 0 stays where it is, while one already roused walks
        // to its target.
        if (t.D() >= t.P(3))
        {
            if (phase != 1)
                t.Wait(15);
            else
                AiTaticsWalkToUnitEx(game, unit, target, kWalkFlags);
            return 0;
        }
        phase = 1;
        if (t.Chance(t.P(2)))
        {
            if (coolSkill())
                return 0;
            // The distance is filled in by findEnemy, so the call has to stand before the
            // comparison.
            if ((mask & 0x1) && findEnemy() && e < 21)
            {
                if (t.Roll() > 74)
                    t.Sidestep(4, 10);
                else
                    t.Cast(t.Chance(50) ? 1 : 4, enemy);
                return 0;
            }
            AiTaticsWalkToUnitEx(game, unit, target, kWalkFlags);
            return 0;
        }
        if (t.D() >= 21)
            AiTaticsWalkToUnitEx(game, unit, target, kWalkFlags);
        else if (t.D() < 9 && t.Chance(50))
            t.OrWait(AiTaticsWalkAwayFromUnit(game, unit, target, 8, 0), 10);
        else if (t.Roll() > 49)
            t.Wait(10);
        else
            t.Sidestep(4, 10);
        return 0;
    }
    if (life >= 75)
    {
        phase = 1;
        AiTaticsWalkToUnitEx(game, unit, target, kWalkFlags);
        return 0;
    }
    // It backs off until it is at least 14 away and farther than the recorded hit: with 20
    // recorded, 18 or 20 still makes it retreat and 21 does not.
    if (!(t.D() >= 14 && t.D() > hitFrom))
    {
        t.MoveParams(0, t.RunBonus(), 0);
        if (AiTaticsWalkAwayFromUnit(game, unit, target, 8, 1))
            return 0;
    }
    // Reached while fleeing when it is far enough away or the retreat did not start, so it can
    // still cast within P(3).
    if (t.D() < t.P(3) && t.Chance(t.P(2)))
    {
        if (coolSkill())
            return 0;
        if ((mask & 0x1) && findEnemy() && e <= 20)
            castAtEnemy();
        else
            t.Sidestep(4, 15);
        return 0;
    }
    t.Wait(15);
    return 0;
}
