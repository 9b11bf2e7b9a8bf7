// Casters that space their skills by cooldowns: three skills and a sidestep under one shared
// cooldown (15, with its switch keeping the count of its third skill), and a healer of its
// wounded kin with two ranged skills of their own cooldowns (49).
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

struct Think : AiThinkView
{
    std::int32_t SkillId(int n) const { return context->monStats ? context->monStats->nSkill[n - 1] : -1; }
    bool HasSkill(int n) const { return SkillId(n) >= 0; }
    std::uint32_t SkillMode(int n) const
    {
        return context->monStats ? context->monStats->nSkillMode[n - 1] : std::uint32_t{MONMODE_SKILL1};
    }
    void Cast(int n, Unit* u) const { AiTaticsUseSkill(game, unit, SkillMode(n), SkillId(n), u, 0, 0); }
    void Within(std::int32_t n) const { AiTaticsThinkWithin(game, unit, n); }
    // A sidestep that does not start would leave no next think.
    void Sidestep(std::int32_t steps, std::int32_t orWithin) const
    {
        if (!AiTaticsSidestepToUnit(game, unit, T(), steps, 0))
            Within(orWithin);
    }
};
} // namespace

std::int32_t AiThink15(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t e = kNoDistance;
    Unit* enemy = AiFindEnemyTarget(game, unit, &e, nullptr);
    std::int32_t& phase = t.Param(1);
    std::int32_t& cooldown = t.Param(2);
    if (phase == 3)
    {
        if (t.Frame() <= cooldown || !t.HasSkill(1))
            return t.Within(20), 0;
        t.Cast(1, t.T());
        t.Within(25);
        cooldown = t.Frame() + t.P(5);
        phase = 1;
        return 0;
    }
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
    if (t.Param(3) < t.P(3) && t.Chance(t.P(1)))
    {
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
    if (c && c->param[3] == 1 && t.HasSkill(1))
    {
        t.Cast(1, SUnitGetActionTarget(game, unit));
        t.Within(30);
        c->param[3] = 0;
        return 0;
    }
    // The count of its third skill lasts the monster's life, across states.
    const std::int32_t casts = t.Param(3);
    AiSetSpecialState(game, unit, context->controlRecord, context->controlRecord->specialState);
    context->controlRecord->param[2] = casts;
    t.Within(1);
    return 0;
}

int AiSearchCbWoundedKin(SGAMEDATA*, Unit* searcher, Unit* candidate, void* data)
{
    auto* s = static_cast<AiWoundedKinSearch*>(data);
    if (!candidate || candidate == searcher || candidate->unitType != UNIT_MONSTER ||
        !UnitsIsSameSide(searcher, candidate) || StatsGetUnitAlignment(candidate) == 2 || SUnitIsDead(candidate) ||
        candidate->mode == MONMODE_DEATH)
        return 0;
    const MonStatsRecord* base = MonsterBaseRowOf(candidate);
    const std::int32_t baseId = MonsterBaseClassOf(candidate);
    if (!base || (baseId != 235 && baseId != 238))
        return 0;
    if (AiGetSquaredDistance(searcher, candidate) > s->limit)
        return 0;
    const std::int32_t life = UnitsGetHitpointPercent(candidate);
    if (life > 60)
        return 0;
    if (s->lowest < 1)
        s->lowest = kNoDistance;
    ++s->count;
    if (life < s->lowest)
        s->found = candidate, s->lowest = life;
    return 0;
}

std::int32_t AiThink49(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    Unit* target = t.T();
    if (t.Melee() || AiWasJustHit(unit))
    {
        if (t.HasSkill(3) && AiGetLifePercent(unit) < 33 && t.Frame() > t.Param(1))
        {
            t.Param(1) = t.Frame() + 4 * t.P(5);
            // The point beyond the target on the line from the monster through it.
            const std::int32_t k = t.Melee() ? 4 : 1;
            const std::int32_t tx = UnitsGetX(target), ty = UnitsGetY(target);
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
