// A caster that fights in volleys of three to five steps, each a sidestep or a cast of one of
// its skills at a target of its own choosing, and between volleys strikes, sidesteps, retreats
// when nearly dead or closes in. The more life it lost, the keener it volleys.
#include <algorithm>

#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_search.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_events.h"
#include "monsters/monster_modes.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"

namespace
{
// Starting value for the nearest and weakest searches, so that the first candidate beats it.
constexpr std::int32_t kFar = 0x7FFFFFFF;
constexpr std::uint32_t kAttackable = 0x4;
constexpr std::uint32_t kLineMask = 4;

struct Think : AiThinkView
{
    void Cast(int n, Unit* u) const
    {
        AiTaticsUseSkill(game, unit,
                         context->monStats ? context->monStats->nSkillMode[n - 1] : std::uint32_t{MONMODE_SKILL1},
                         SkillId(n), u, 0, 0);
    }
    // Gives 0 to m - 1 and moves the unit's seed; m must not be 0.
    std::int32_t RollOf(std::uint32_t m) const { return static_cast<std::int32_t>(SeedStep(&unit->seed) % m); }
    // Falls back to a random walk when the sidestep does not start, so that the step still tries
    // to move.
    void SidestepOrWander(std::int32_t steps) const
    {
        if (!AiTaticsSidestepToUnit(game, unit, T(), steps, 1))
            AiTaticsWalkRandomly(game, unit, 12);
    }
};

// Skill columns set from Skill1 upward, up to the first unset one.
int sSkillCount(const MonStatsRecord* row)
{
    // A gap ends the count: columns set, set, unset, set give 2. Without a row the count is 0.
    int n = 0;
    while (row && n < MONSTATS_SKILLS && row->nSkill[n] >= 0)
        ++n;
    return n;
}

// Runs one step and stores how to go on. Param 1 holds the steps left, param 2 is 0 when the next
// step is a sidestep, and param 3 is the phase AiThink50 reads: 2 resumes the volley at the next
// think, 0 does not.
void sVolleyStep(const Think& t, std::int32_t life, std::int32_t continuation)
{
    const std::int32_t f = std::max((100 - life) / 5, 0);
    // References into the control record, so changes to left and step last until the next think.
    std::int32_t& left = t.Param(1);
    std::int32_t& step = t.Param(2);
    // Taken before the decrement: with one step left this is the last, and the phase becomes 0.
    const std::int32_t phase = left == 1 ? 0 : continuation;
    --left;
    if (step == 0)
    {
        step = 2;
        t.SidestepOrWander(3);
        t.Param(3) = phase;
        return;
    }
    ++step;
    Unit* u = AiChooseVolleyTarget(t.game, t.unit, t.context->monStats, t.T());
    if (const int n = sSkillCount(t.context->monStats); n == 0)
        AiTaticsWalkRandomly(t.game, t.unit, 6);
    else
    {
        // The roll is shared out in slices of q. With 6 skills q is 16: below 16 is column 5 if
        // the difficulty and distance allow, otherwise column 4 takes all below 32, column 2 takes
        // 32 to 47 and column 1 the rest.
        const std::int32_t r = t.Roll(), q = 100 / n;
        const bool hard = t.game->difficulty >= 1;
        if (hard && (UnitsIsLineToUnitBlocked(t.unit, u, kLineMask) || t.D() >= 31))
            t.Cast(6, u);
        else if (hard && r < q && t.D() <= 14)
            t.Cast(5, u);
        else if (r < 2 * q)
            t.Cast(4, u);
        else if (r >= 3 * q)
            t.Cast(1, u);
        else
            t.Cast(2, u);
    }
    // The chance that the next step is a sidestep falls from 50 at full life to 30 near death, so
    // a wounded caster casts more often in a row.
    if (t.Chance(50 - f))
        step = 0;
    t.Param(3) = phase;
}
} // namespace

// Gathers several answers in one pass; it returns 0 throughout so that the search goes on to the
// last unit.
int AiSearchCbVolleyTargets(SGAMEDATA* game, Unit* searcher, Unit* candidate, void* data)
{
    auto* s = static_cast<AiVolleySearch*>(data);
    if (candidate == searcher || SUnitIsDead(candidate) || !(candidate->flags & kAttackable) ||
        !SUnitCanAttack(game, searcher, candidate))
        return 0;
    // Distances are squared here: 1024 is 32 squared and 225 is 15 squared.
    const std::int32_t d = AiGetSquaredDistance(searcher, candidate);
    if (d > 1024)
        return 0;
    ++s->countWithin32;
    s->countWithin15 += d <= 225;
    if (d < s->nearestDistance)
        s->nearest = candidate, s->nearestDistance = d;
    // Life is compared in whole points, without the low 8 bits. A candidate without stats counts
    // as 0 and so as the weakest.
    const std::int32_t life = candidate->stats ? StatsGetUnitStat(candidate, kStatLife, 0) >> 8 : 0;
    if (life < s->weakestLife)
        s->weakest = candidate, s->weakestLife = life;
    if (candidate->unitType == UNIT_PLAYER && d < s->nearestPlayerDistance)
        s->nearestPlayer = candidate, s->nearestPlayerDistance = d;
    return 0;
}

Unit* AiChooseVolleyTarget(SGAMEDATA* game, Unit* monster, const MonStatsRecord*, Unit* fallback)
{
    AiVolleySearch s{};
    s.nearestDistance = s.weakestLife = s.nearestPlayerDistance = kFar;
    AiSearchUnits(game, monster, &s, AiSearchCbVolleyTargets, 1);
    // The roll is made only when a candidate was found, and parameter 2 is the percentage for
    // taking the weakest.
    if (s.weakest && AiRoll(monster) < AiParamOf(game, monster, 2))
        return s.weakest;
    if (!s.nearestPlayer)
        return fallback;
    return AiRoll(monster) >= AiParamOf(game, monster, 3) ? fallback : s.weakest;
}

std::int32_t AiThink50(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    const std::int32_t life = AiGetLifePercent(unit);
    // Grows by 1 for each 5 percent of life lost: 0 at full life, 12 at 40 percent.
    const std::int32_t f = std::max((100 - life) / 5, 0);
    const bool near = t.D() < 5 && life < 21;
    // Sets 3 to 5 steps and runs the first at once, within the same think.
    const auto startVolley = [&]
    {
        t.Param(1) = 3 + t.RollOf(3);
        sVolleyStep(t, life, 2);
    };
    if (t.Melee())
    {
        // Each test in this branch draws a new roll, so the percentages apply one after the other.
        // At 40 percent life a roll of 92 or more moves away, and the next below 68 strikes.
        if (t.Roll() <= t.P(1))
            return startVolley(), 0;
        if (t.Roll() >= f + 80)
        {
            AiTaticsSetMoveParams(unit, 0, 50, 0);
            t.SidestepOrWander(3);
        }
        else if (t.Roll() < 80 - f)
            AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, t.T());
        else
            t.Cast(3, t.T());
        t.Param(3) = 0;
        return 0;
    }
    // Stands ahead of the resume test, as the melee branch does, so a target this far off breaks a
    // running volley.
    if (t.D() >= 21)
    {
        AiTaticsSetMoveParams(unit, 0, 50, 0);
        if (!AiTaticsWalkNearUnit(game, unit, t.T(), 6))
        {
            // Pending think events are removed after the failed walk, before another move is
            // tried.
            EventRemoveUnitEvents(game, unit, MONSTER_EVENT_AI, 0);
            if (!AiTaticsWalkToKeepDistance(game, unit, t.T(), 12, 6))
                AiTaticsWalkRandomly(game, unit, 12);
        }
        t.Param(3) = 0;
        return 0;
    }
    if (t.Param(3) == 2)
        return sVolleyStep(t, life, 2), 0;
    // If the retreat does not start, a single volley step is run with continuation 0, so it does
    // not carry on into the next think.
    if (near && t.Chance(40))
    {
        AiTaticsSetMoveParams(unit, 0, 50, 0);
        if (AiTaticsWalkAwayFromUnit(game, unit, t.T(), 8, 1))
            t.Param(3) = 0;
        else
            sVolleyStep(t, life, 0);
        return 0;
    }
    if (t.Chance(f + 50))
        return startVolley(), 0;
    bool moved = false;
    if (t.Chance(65))
    {
        // From distance 6 on it sidesteps; nearer, 35 percent of these tries walk up to the target
        // instead.
        if (t.Chance(65) || t.D() >= 6)
            moved = AiTaticsSidestepToUnit(game, unit, t.T(), 4, 0);
        else
        {
            AiTaticsSetMoveParams(unit, 0, 0, 4);
            moved = AiTaticsWalkToUnitEx(game, unit, t.T(), 7);
        }
    }
    // A move that does not start would leave no next think.
    if (!moved)
        t.Wait(10);
    t.Param(3) = 0;
    return 0;
}
