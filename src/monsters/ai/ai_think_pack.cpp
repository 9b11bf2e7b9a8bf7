// Monsters that answer what happens around them: a pack that flees a comrade's death and
// attacks on its leader's word (6), a charger that builds up over several thinks and seeks
// company when hurt (8), a pack whose leader orders a charge (20), and a scavenger that eats
// soft corpses (71).
#include <algorithm>

#include "levels/dungeon.h"
#include "levels/drlg/drlg_types.h"
#include "model/monster_class.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_events.h"
#include "monsters/monster_modes.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"

namespace
{
// The only command kind acted on here. AiThink6 discards other kinds, AiThink20 leaves them in
// place and ignores them.
constexpr std::int32_t kCommandAttack = 1;
constexpr std::uint16_t kFearSound = 17;
constexpr std::uint32_t kLooksSoft = 1u << 12;
constexpr std::uint32_t kFlagHired = 0x200;
constexpr std::uint16_t kWalkFlags = AI_MOVE_NEED_LINE | AI_MOVE_WANDER | AI_MOVE_DROP_AI;

struct Think : AiThinkView
{
    void Walk(Unit* u, std::uint16_t flags, std::int32_t wait = 10) const
    {
        OrWait(AiTaticsWalkToUnitEx(game, unit, u, flags), wait);
    }
    void Wander(std::int32_t r, std::int32_t wait = 10) const
    {
        OrWait(AiTaticsWalkRandomly(game, unit, r), wait);
    }
    void StartOn(std::uint32_t mode, Unit* u) const { OrWait(AiTaticsStartModeOnUnit(game, unit, mode, u), 10); }
    // A leader is recognised by being its own target unit in the general AI data.
    bool IsOwnLeader() const { return AiGeneralGetTargetUnit(unit) == unit; }
    // The leader sends its group, and itself, into the attack.
    void OrderAttack() const
    {
        // The order goes to the leader as well, so its own thinks also pass through the command
        // branch.
        AiCommandNode command{};
        command.kind = kCommandAttack;
        AiGeneralPushCommandToGroup(game, unit, &command);
        AiGeneralPushCommand(game, unit, &command);
    }
};

// A monster still dying within 14 of the unit, on a near room's ring of recent deaths.
bool sDyingNear(SGAMEDATA* game, Unit* unit)
{
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(UnitsGetRoom(unit), &near, &count);
    for (std::uint32_t n = 0; n < count; ++n)
    {
        if (!near[n])
            continue;
        // The ring is read from slot 1 to 4. It holds unit ids, and an id that no longer resolves
        // to a monster is skipped.
        for (int k = 1; k <= 4; ++k)
        {
            Unit* m = SUnitFindUnit(game, UNIT_MONSTER, near[n]->deathRing[k]);
            // Only the death mode itself frightens. Once the body has come to rest in the dead
            // mode, it no longer counts.
            if (m && m != unit && m->mode == MONMODE_DEATH &&
                AiGetDistanceToXY(unit, UnitsGetX(m), UnitsGetY(m)) < 15)
                return true;
        }
    }
    return false;
}
} // namespace

std::int32_t AiThink6(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (unit->mode == MONMODE_DEATH || unit->mode == MONMODE_DEAD)
        return 0;
    // Kept from before the flight attempt, because the test further down must see the mode in
    // which the unit came into this think.
    const std::uint32_t startMode = unit->mode;
    // Clearing the pending AI events leaves what is arranged below as the next think. Each path
    // after this therefore has to start an action or a wait.
    EventRemoveUnitEvents(game, unit, MONSTER_EVENT_AI, 0);
    // Its AI events are gone: without a room to fear in it still needs a next think.
    if (!UnitsGetRoom(unit))
        return t.Wait(10), 0;
    std::int32_t& fled = t.Param(1);
    if (sDyingNear(game, unit))
    {
        // Remembered past the flight: the next time the unit reaches the ordinary melee step it
        // strikes without hesitating, and that clears the mark.
        fled = 1;
        // An attack order still queued would pull the unit back towards the target on its next
        // think.
        AiGeneralClearCommands(game, unit);
        t.MoveParams(0, 50, 0);
        // If the walk cannot start, the unit falls through to its usual choices, since returning
        // here would leave it without a next think.
        if (AiTaticsWalkAwayFromUnit(game, unit, t.T(), 12, 1))
        {
            // About one flight in twenty is accompanied by the sound.
            if (SeedStep(&unit->seed) % 20 == 0)
                SUnitQueueSound(unit, kFearSound, nullptr);
            return 0;
        }
    }
    // A unit in the middle of another action is not interrupted and only asks to think again.
    if (startMode != MONMODE_NEUTRAL)
        return t.Wait(10), 0;
    if (const AiCommandNode* command = AiGeneralGetCurrentCommand(unit))
    {
        if (command->kind != kCommandAttack)
        {
            AiGeneralRemoveCurrentCommand(game, unit);
            return t.Wait(10), 0;
        }
        if (!t.Melee())
        {
            // An order whose walk cannot start is dropped, so the unit does not try the same
            // blocked path for ever.
            if (!AiTaticsWalkToUnitEx(game, unit, t.T(), 0))
                AiGeneralRemoveCurrentCommand(game, unit), t.Wait(10);
        }
        else if (t.Roll() >= t.P(3))
            t.Wait(5);
        else if (t.Roll() >= t.P(4))
            t.StartOn(MONMODE_ATTACK2, t.T());
        else
            t.StartOn(MONMODE_ATTACK1, t.T());
        return 0;
    }
    // Being hit from out of reach overrides the usual distance limit of aip2 and sends the unit
    // straight at its target.
    if (!t.Melee() && AiWasJustHit(unit))
        return t.Walk(t.T(), 0), 0;
    // Only the leader gives the order, and only with the target nearer than 15. It marks the order
    // with its second skill mode, and the attack follows on later thinks.
    if (t.D() < 15 && t.IsOwnLeader() && t.Chance(t.P(1)))
    {
        t.OrderAttack();
        return t.StartOn(MONMODE_SKILL2, t.T()), 0;
    }
    if (!t.Melee())
    {
        if (t.D() <= t.P(2))
            t.Walk(t.T(), kWalkFlags);
        else if (t.Roll() > 29)
            t.Wait(10);
        else
            t.Wander(3);
        return 0;
    }
    // A unit that has not just fled hesitates on a roll of aip3 or more, either waiting or showing
    // its second skill mode.
    if (fled == 0 && t.Roll() >= t.P(3))
    {
        if (t.Roll() > 29)
            t.Wait(10);
        else
            t.StartOn(MONMODE_SKILL2, t.T());
        return 0;
    }
    fled = 0;
    t.StartOn(t.Chance(t.P(4)) ? MONMODE_ATTACK1 : MONMODE_ATTACK2, t.T());
    return 0;
}

// Collects the nearest living monster of alignment 0. Returning 0 for each candidate lets the
// search go on, and the strict comparison keeps the first of two at equal distance. Distances are
// squared.
int AiSearchCbNearestMonster(SGAMEDATA*, Unit* searcher, Unit* candidate, void* data)
{
    auto* s = static_cast<AiNearestSearch*>(data);
    if (!candidate || candidate == searcher || candidate->unitType != UNIT_MONSTER ||
        StatsGetUnitAlignment(candidate) != 0 || MonstersIsDeadOrDying(candidate))
        return 0;
    const std::int32_t d = AiGetSquaredDistance(searcher, candidate);
    if (d < s->distance)
        s->unit = candidate, s->distance = d;
    return 0;
}

std::int32_t AiThink8(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // Counts the thinks of one build-up cycle. Setting it to 0 anywhere below makes the next think
    // start afresh and remove both charge states.
    std::int32_t& n = t.Param(1);
    std::int32_t& charged = t.Param(2);
    std::int32_t& searches = t.Param(3);
    const bool first = t.P(6) == 1;
    if (n == 0)
    {
        StatesSetUnitState(unit, 90, 0);
        StatesSetUnitState(unit, 91, 0);
        charged = 0;
    }
    ++n;
    // The think on which the count reaches aip5 is spent on the overlay that announces the charge.
    // Thinks after it are charged.
    if (n == t.P(5))
    {
        UnitsSetOverlay(unit, first ? 150 : 46, 0);
        // The added 1 keeps the wait above zero when the delay is 0 or there is no row. The modulo
        // keeps the difficulty inside the three columns.
        const std::int32_t aidel = context->monStats ? context->monStats->nAiDel[game->difficulty % 3] : 0;
        return t.Wait(aidel + 1), 0;
    }
    if (n > t.P(5))
    {
        StatesSetUnitState(unit, first ? 90 : 91, 1);
        charged = 1;
    }
    // Only fruitless searches are counted, and the count is not reset here. A hurt monster goes on
    // seeking company as long as it finds some, but gives up for good after seven failures.
    if (searches < 7 && AiGetLifePercent(unit) < t.P(1))
    {
        AiNearestSearch s{nullptr, 0x7FFFFFFF, 0, 0};
        AiSearchUnits(game, unit, &s, AiSearchCbNearestMonster, 1);
        if (s.unit)
            return t.Walk(s.unit, 0), 0;
        ++searches;
    }
    if (t.D() >= 5 && charged == 0 && t.Chance(t.P(2)))
        return t.OrWait(AiTaticsSidestepToUnit(game, unit, t.T(), 0, 0), 10), 0;
    if (t.Melee())
    {
        // The charge is spent on Skill1, and both counters return to 0 so that the next think
        // clears the charge state.
        if (charged == 1 && t.HasSkill(1))
        {
            t.Cast(1, t.T());
            n = charged = 0;
            return 0;
        }
        if (t.Chance(t.P(3)))
            return t.StartOn(t.Roll() >= t.P(7) ? MONMODE_ATTACK1 : MONMODE_ATTACK2, t.T()), 0;
    }
    else if (charged || t.Chance(t.P(4)))
        return t.Walk(t.T(), 0), 0;
    // Limits how long a charge is held, with at least six thinks after aip5. For aip5 = 10 the
    // cycle ends once n passes 24, for aip5 = 20 once it passes 26. The test is reached only on
    // thinks that neither moved nor attacked.
    if (n > std::max(24 - t.P(5), 6) + t.P(5))
        n = charged = 0;
    t.Wait(15);
    return 0;
}

std::int32_t AiThink20(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    std::int32_t& sidestepped = t.Param(1);
    // The leader gives no new order while it still has a command, so orders do not pile up.
    if (!AiGeneralGetCurrentCommand(unit) && t.D() < 20 && t.IsOwnLeader() && t.Chance(t.P(5)))
        t.OrderAttack();
    // The command is read again because the leader may just have given itself one, which it then
    // follows in this same think.
    if (const AiCommandNode* command = AiGeneralGetCurrentCommand(unit);
        command && command->kind == kCommandAttack)
    {
        // Skill1 in melee fulfils the order, so the order is removed before the cast. Until then
        // each think walks on towards the target.
        if (t.Melee() && t.HasSkill(1))
        {
            AiGeneralRemoveCurrentCommand(game, unit);
            return t.Cast(1, t.T()), 0;
        }
        t.MoveParams(2, 100, 0);
        if (!AiTaticsWalkToUnitEx(game, unit, t.T(), 0))
            AiGeneralRemoveCurrentCommand(game, unit), t.Wait(10);
        return 0;
    }
    if (!t.Melee())
    {
        // An approach begins with one sidestep and then turns to walking.
        if (sidestepped == 0)
        {
            t.OrWait(AiTaticsSidestepToUnit(game, unit, t.T(), 0, 0), 10);
            sidestepped = 1;
            return 0;
        }
        t.MoveParams(2, 0, 4);
        t.Walk(t.T(), kWalkFlags);
        // A roll of 11 or more allows another sidestep next time. On a lower roll the next
        // approach is a walk again.
        if (t.Roll() >= 11)
            sidestepped = 0;
        return 0;
    }
    if (t.Roll() >= t.P(1))
        return t.Wait(t.P(3)), 0;
    if (t.HasSkill(1) && t.Chance(t.P(4)))
        return t.Cast(1, t.T()), 0;
    t.StartOn(t.Roll() >= t.P(2) ? MONMODE_ATTACK2 : MONMODE_ATTACK1, t.T());
    return 0;
}

// Finds the nearest corpse fit to eat. The caller sets distance to its squared radius, which
// serves as an inclusive limit and shrinks with each find. At equal distance the later candidate
// wins.
int AiSearchCbSoftCorpse(SGAMEDATA*, Unit* searcher, Unit* candidate, void* data)
{
    auto* s = static_cast<AiNearestSearch*>(data);
    if (!candidate || candidate == searcher || candidate->unitType != UNIT_MONSTER ||
        !(candidate->flags & UNITFLAG_SELECTABLE) || (candidate->flags & kFlagHired) ||
        !MonstersIsDeadOrDying(candidate) || StatesHasUdeadState(candidate) ||
        StatsGetUnitAlignment(candidate) != 0)
        return 0;
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(candidate->classId));
    // The soft flag lies in the second table, reached through the class row. A corpse lacking
    // either row is passed over.
    const MonStats2Record* looks = row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
    if (!looks || !(looks->dwFlags & kLooksSoft))
        return 0;
    const std::int32_t d = AiGetSquaredDistance(searcher, candidate);
    if (d <= s->distance)
        s->unit = candidate, s->distance = d;
    return 0;
}

std::int32_t AiThink71(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // The course of a meal is 2 walking to the corpse, 3 standing at it, 4 having eaten, 5
    // leaving, and then 0 again.
    std::int32_t& phase = t.Param(1);
    std::int32_t& corpseId = t.Param(2);
    std::int32_t& tries = t.Param(3);
    const auto reset = [&] { phase = corpseId = tries = 0; };
    const auto resetAndWander = [&]
    {
        reset();
        t.Wander(8, 8);
    };
    const auto approach = [&](Unit* c)
    {
        t.OrWait(AiTaticsWalkToUnitWithin(game, unit, c, 1), 8);
        phase = 2;
        corpseId = static_cast<std::int32_t>(c->unitId);
        tries = 0;
    };
    // The corpse is kept by id and looked up on each think, because it may have been removed in
    // the meantime.
    Unit* corpse = phase == 2 || phase == 3
                       ? SUnitFindUnit(game, UNIT_MONSTER, static_cast<std::uint32_t>(corpseId))
                       : nullptr;
    switch (phase)
    {
    case 2:
        // The search also accepts monsters that are still falling, but here the body must be in
        // the dead mode. One that is still dying or already gone is given up.
        if (!corpse || corpse->mode != MONMODE_DEAD)
            return resetAndWander(), 0;
        // Squared distance: 4 is close enough, 5 is not.
        if (AiGetSquaredDistance(unit, corpse) >= 5)
        {
            // tries starts at 0, so six more walks may follow the first approach. The think after
            // those gives the corpse up.
            if (tries > 5)
                return resetAndWander(), 0;
            t.OrWait(AiTaticsWalkToUnitWithin(game, unit, corpse, 1), 8);
            ++tries;
            return 0;
        }
        phase = 3;
        return t.Wait(8), 0;
    case 3:
        // Checked once more, since the corpse may have changed during the wait before this phase.
        if (!t.HasSkill(1) || !corpse || corpse->mode != MONMODE_DEAD)
            return resetAndWander(), 0;
        t.Cast(1, corpse);
        phase = 4;
        return 0;
    case 4:
        // With the target in melee it backs off and stays in phase 4. Only out of reach does it
        // use the second attack mode and move on.
        if (t.Melee())
            t.OrWait(AiTaticsWalkAwayFromUnit(game, unit, t.T(), 8, 1), 8);
        else
            t.StartOn(MONMODE_ATTACK2, t.T()), phase = 5;
        return 0;
    case 5:
        t.OrWait(AiTaticsWalkAwayFromUnit(game, unit, t.T(), 16, 1), 8);
        phase = 0;
        return 0;
    default:
        break;
    }
    // aip6 is a plain radius and is squared to match the callback, so 10 becomes 100.
    AiNearestSearch s{nullptr, t.P(6) * t.P(6), 0, 0};
    AiSearchUnits(game, unit, &s, AiSearchCbSoftCorpse, 1);
    Unit* c = s.unit;
    if (phase == 1)
    {
        if (c)
        {
            corpseId = static_cast<std::int32_t>(c->unitId);
            if (s.distance < 3)
                return t.Wait(8), phase = 3, tries = 0, 0;
            t.OrWait(AiTaticsWalkToUnitWithin(game, unit, c, 1), 8);
            phase = 2, tries = 0;
            return 0;
        }
        // The reset alone would leave no next think.
        if (t.Roll() < 20)
            return reset(), t.Wait(8), 0;
        return t.Wander(8, 8), 0;
    }
    // A corpse at squared distance 8 or less gets two chances, first aip2 and then aip5 below. One
    // farther off gets only the second.
    if (c && s.distance < 9 && t.Chance(t.P(2)))
        return approach(c), 0;
    if (c && t.Chance(t.P(5)))
        return approach(c), 0;
    // One roll serves both cases, against aip1 in melee and aip3 out of it. The last offer of the
    // corpse, against aip4, draws a new one.
    const std::int32_t r = t.Roll();
    if (t.Melee())
        return r >= t.P(1) ? t.Wait(15) : t.StartOn(MONMODE_ATTACK1, t.T()), 0;
    if (r < t.P(3))
        return t.Walk(t.T(), 0, 8), 0;
    if (!c || t.Roll() >= t.P(4))
        return t.Wait(8), 0;
    approach(c);
    return 0;
}
