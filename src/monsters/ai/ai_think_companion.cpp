// Pets that keep beside their leader, usually the player whose skill called them: they follow
// it when it walks or runs, jump back when it gets far, and fight the enemies near it (108 with
// or without corpses, 109, 110 and 111 that help their leader, 112).
#include <algorithm>

#include "levels/dungeon.h"
#include "model/players/player_modes.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_late_hooks.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_armed.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/monster_events.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "tables/skills.h"
#include "model/stats/stat_ids.h"

namespace
{
constexpr std::uint32_t kNoCorpseClass = 420;
constexpr std::uint32_t kManaHelper = 427;
constexpr std::uint32_t kLifeHelper = 426;
// While the pet has this state, sWithCorpses leaves corpses alone and goes straight to the fight.
constexpr std::int32_t kStateNoCorpse = 138;
constexpr std::int32_t kStateFleeing = 2;

// Run x 100 / Velocity - 100, at most 100; 100 without a velocity.
std::int32_t sRunSpeed(const AiThinkView& t)
{
    const MonStatsRecord* row = t.context->monStats;
    // The early return also keeps a zero velocity out of the division below.
    if (!row || row->nVelocity <= 0)
        return 100;
    // Velocity 4 with Run 6 gives 600 / 4 - 100 = 50; with Run 10 it gives 150, which is cut to
    // 100.
    return std::min(100, row->nRun * 100 / row->nVelocity - 100);
}

bool sInTown(Unit* unit) { return DungeonIsTownRoom(UnitsGetRoom(unit)); }

// The leader's mode says how to follow it: walk after it, or hurry; 0 when it stands.
int sLeaderModeRule(const AiThinkView& t, Unit* leader, std::int32_t hurry, int run)
{
    // The result of the follow call is passed up, so on 0 a caller can tell that no follow started
    // and try its next step.
    if (leader->mode == PLRMODE_WALK || leader->mode == PLRMODE_TOWN_WALK)
        return AiPetFollowOwner(t.game, leader, t.unit, 0, 0, 0, 0);
    if (leader->mode == PLRMODE_RUN)
        return AiPetFollowOwner(t.game, leader, t.unit, 0, run, hurry, 0);
    return 0;
}

// sLeaderOutOfTown and s112 write the id to Param(3) on each think that finds a leader, so the
// player can still be looked up when the leader is gone. An id of 0 means that none was stored and
// gives null.
Unit* sStoredPlayer(const AiThinkView& t)
{
    return t.Param(3) ? SUnitFindUnit(t.game, UNIT_PLAYER, static_cast<std::uint32_t>(t.Param(3))) : nullptr;
}

// Counts from the current game frame: with 4 at frame 200 the event is due at frame 204.
void sQueueFrame(const AiThinkView& t, std::int32_t frames)
{
    EventAddUnitEvent(t.game, t.unit, MONSTER_EVENT_FRAME, t.game->frameCount + frames, 0, 0);
}

// Row 108's skill toward the leader's place when it is far; 1 when it cast.
bool sCastToLeader(const AiThinkView& t, Unit* leader, int column, std::int32_t eventIn, std::int32_t idle)
{
    // A missing skill is the one case that gives false, so the caller goes on to its walking
    // rules; once the cast is ordered the think is over.
    if (!t.HasSkill(column))
        return false;
    t.CastAt(column, UnitsGetX(leader), UnitsGetY(leader));
    sQueueFrame(t, eventIn);
    AiTaticsIdle(t.game, t.unit, idle);
    return true;
}

// Its own candidate within the limit with a clear path, else the leader's.
Unit* sCandidate(const AiThinkView& t, Unit* leader, std::int32_t limit, bool byReport, std::int32_t* melee)
{
    // The melee flag is written just before a unit is returned, so callers set it to 0 first and
    // can rely on a set flag meaning that there is a unit.
    std::int32_t d = AI_NO_DISTANCE, m = 0;
    Unit* own = AiTaticsFindTargetWithin(t.game, t.unit, t.context->controlRecord, &d, &m, limit);
    if (own && AiHasClearPathTo(t.unit, own))
        return *melee = UnitsIsInMeleeRange(t.unit, own, 0), own;
    // The first search may have written a distance for a unit that was then turned down, so the
    // start value is restored before the second search.
    d = AI_NO_DISTANCE;
    Unit* theirs = AiFindTarget(t.game, leader, t.context->controlRecord, &d, &m);
    // The search made for the leader can turn up this pet itself, which must not become its own
    // target.
    if (!theirs || theirs == t.unit)
        return nullptr;
    // Row 108 with corpses trusts the distance that the leader's search reported; without corpses
    // the distance is measured again from the pet.
    const std::int32_t measure = byReport ? d : AiGetUnitDistance(t.unit, theirs);
    if (measure < limit && AiHasClearPathTo(t.unit, theirs))
        return *melee = UnitsIsInMeleeRange(t.unit, theirs, 0), theirs;
    return nullptr;
}

// The leader, or null once the think is done: without one the pet casts its skill of the
// slot at the player it stored, or waits; in town it only follows.
Unit* sLeaderOutOfTown(const AiThinkView& t, int slot)
{
    // Callers must stop on null, because the cast, the follow or the wait has then been ordered
    // here already.
    Unit* leader = AiGeneralGetTargetUnit(t.unit);
    if (!leader)
    {
        if (Unit* p = sStoredPlayer(t); p && t.HasSkill(slot))
        {
            t.CastAt(slot, UnitsGetX(p), UnitsGetY(p));
            sQueueFrame(t, 6);
            AiTaticsIdle(t.game, t.unit, 8);
            return nullptr;
        }
        t.Wait(10);
        return nullptr;
    }
    // Refreshed on each think with a leader, so that sStoredPlayer has an id to work with once the
    // leader is lost.
    t.Param(3) = static_cast<std::int32_t>(leader->unitId);
    if (sInTown(t.unit))
    {
        // The null target keeps enemies out of the choice while the pet is in town.
        if (!AiPetChooseFollowKind(t.game, t.unit, nullptr, leader, 0, 0, 6))
            t.Wait(33);
        return nullptr;
    }
    return leader;
}

// Works as a ladder on the distance to the leader, from the farthest band inward, and a step that
// does not start lets the next one try. With P(5) = 30, P(3) = 12 and a distance of 40, it first
// tries to follow at a run, then by the leader's mode, and after that it looks at the enemy.
void sNoCorpses(const AiThinkView& t)
{
    Unit* leader = sLeaderOutOfTown(t, 1);
    if (!leader)
        return;
    const std::int32_t limit = t.P(4);
    std::int32_t melee = 0;
    Unit* c = sCandidate(t, leader, limit, false, &melee);
    const std::int32_t d = UnitsGetEdgeDistance(leader, t.unit);
    if (d >= 51 && sCastToLeader(t, leader, 1, 4, 10))
        return;
    if (d > t.P(5) && AiPetFollowOwner(t.game, leader, t.unit, 0, 1, 100, 0))
        return;
    if (d > t.P(3) && sLeaderModeRule(t, leader, 100, 1))
        return;
    if (AiPetChooseFollowKind(t.game, t.unit, c, leader, melee, 1, 6))
        return;
    if (c)
    {
        if (melee)
        {
            AiTaticsStartModeOnUnit(t.game, t.unit, MONMODE_ATTACK1, c);
            return AiTaticsIdle(t.game, t.unit, t.P(1));
        }
        // An enemy is chased just while it is within the limit of the leader, so that the pet is
        // not drawn off; for one farther out it walks back toward the leader from a distance of 11
        // on.
        if (AiGetUnitDistance(leader, c) < limit)
        {
            // The movement parameters have to be set before the run is ordered, since the run call
            // itself takes no speed.
            t.MoveParams(0, sRunSpeed(t), 0);
            if (AiTaticsRunToUnit(t.game, t.unit, c))
                return;
        }
        else if (d >= 11 && AiTaticsWalkToKeepDistance(t.game, t.unit, leader, 8, 6))
            return;
    }
    else if (t.Chance(t.P(2)) && AiTaticsWalkRandomly(t.game, t.unit, 10))
        return;
    t.Wait(15);
}

// The last step of sWithCorpses. A set melee flag must come with a unit, because the attack below
// uses it unchecked; sCandidate and the reset in sWithCorpses keep the two in step.
void sFight(const AiThinkView& t, Unit* c, std::int32_t melee)
{
    if (!melee)
    {
        if (c)
        {
            t.MoveParams(0, sRunSpeed(t), 0);
            if (!AiTaticsRunToUnit(t.game, t.unit, c))
                t.Wait(15);
            return;
        }
        if (!t.Chance(t.P(2)))
            return t.Wait(15);
        t.OrWait(AiTaticsWalkRandomly(t.game, t.unit, 10), 15);
        return;
    }
    AiTaticsStartModeOnUnit(t.game, t.unit, MONMODE_ATTACK1, c);
    AiTaticsIdle(t.game, t.unit, t.P(1));
}

// Uses the same distance bands as sNoCorpses, but beyond P(5), or with a moving leader beyond the
// limit, a follow that does not start ends in a wait instead of falling through to the fight.
void sWithCorpses(const AiThinkView& t)
{
    Unit* leader = sLeaderOutOfTown(t, 2);
    if (!leader)
        return;
    const std::int32_t limit = t.P(4);
    std::int32_t melee = 0;
    Unit* c = sCandidate(t, leader, limit, true, &melee);
    const std::int32_t d = UnitsGetEdgeDistance(leader, t.unit);
    // The enemy is dropped when both it and the pet are beyond the limit from the leader. With a
    // limit of 20 and the pet at 25, an enemy 22 from the leader is dropped and one at 18 is kept.
    // The flag is cleared along with it for sFight.
    if (c && d > limit && AiGetUnitDistance(leader, c) > limit)
        c = nullptr, melee = 0;
    if (d >= 51 && sCastToLeader(t, leader, 2, 2, 10))
        return;
    if (d > t.P(5))
    {
        if (!AiPetFollowOwner(t.game, leader, t.unit, 0, 1, 100, 0))
            t.Wait(15);
        return;
    }
    // A standing leader is left out on purpose of this branch: sLeaderModeRule would give 0 for it
    // and the pet would wait here instead of going on to fight.
    if (d > limit &&
        (leader->mode == PLRMODE_WALK || leader->mode == PLRMODE_RUN || leader->mode == PLRMODE_TOWN_WALK))
    {
        if (!sLeaderModeRule(t, leader, 100, 1))
            t.Wait(15);
        return;
    }
    if (AiPetChooseFollowKind(t.game, t.unit, c, leader, melee, 1, 6))
        return;
    if (t.HasSkill(1) && !StatesHasState(t.unit, kStateNoCorpse))
    {
        // A present enemy is fought first unless the P(3) chance comes up or Param(1) shows that a
        // run to a corpse has begun. That mark makes later thinks look for a corpse again before
        // the pet turns to fighting.
        if (!t.Chance(t.P(3)) && c && t.Param(1) == 0)
        {
            t.Param(1) = 0;
            return sFight(t, c, melee);
        }
        const AiLateHooks& hooks = AiGetLateHooks();
        // The hook may be unset, which counts as no corpse and leads to the plain fight.
        Unit* corpse = hooks.findCorpseInRadius ? hooks.findCorpseInRadius(t.game, leader, 10) : nullptr;
        // The corpse is searched for around the leader but must also be near the pet: a limit of
        // 25 halves to 12, so 11 passes and 12 does not.
        if (corpse && UnitsGetEdgeDistance(corpse, t.unit) < limit / 2)
        {
            // A corpse in reach gets skill 1 even with an enemy in melee; one out of reach is run
            // to just when no enemy is in melee, otherwise the pet attacks that enemy.
            if (UnitsIsInMeleeRange(t.unit, corpse, 0))
            {
                t.Param(1) = 0;
                return t.Cast(1, corpse);
            }
            if (!melee)
            {
                t.Param(1) = 1;
                t.Param(2) = static_cast<std::int32_t>(corpse->unitId);
                t.OrWait(AiTaticsRunToUnit(t.game, t.unit, corpse), 15);
                return;
            }
            AiTaticsStartModeOnUnit(t.game, t.unit, MONMODE_ATTACK1, c);
            return AiTaticsIdle(t.game, t.unit, t.P(1));
        }
    }
    else
        t.Param(1) = 0;
    sFight(t, c, melee);
}

// Works from enemy to leader: it may first step back from an enemy in melee, then teleports or
// follows by distance, and leaves what remains to AiPetChooseFollowKind.
void s109(const AiThinkView& t)
{
    Unit* leader = AiGeneralGetTargetUnit(t.unit);
    if (!leader)
        return t.Wait(10);
    std::int32_t dist = AI_NO_DISTANCE, melee = 0;
    Unit* c = AiTaticsFindTargetWithin(t.game, t.unit, t.context->controlRecord, &dist, &melee, 24);
    if (c && melee && t.Chance(t.P(1)) && AiTaticsWalkAwayFromUnit(t.game, t.unit, c, 6, 1))
        return;
    // On this chance the enemy is ignored for one think, and the flag goes too since both are
    // handed to the choice below.
    if (t.Chance(t.P(2)))
        c = nullptr, melee = 0;
    const std::int32_t d = UnitsGetEdgeDistance(t.unit, leader);
    // The teleport runs just beyond P(3), and when it fails the pet still gets to follow by the
    // leader's mode.
    if (d > t.P(3) &&
        SUnitTeleport(t.game, t.unit, UnitsGetRoom(leader), UnitsGetX(leader), UnitsGetY(leader), 0, 0))
        return t.Wait(25);
    if (d > t.P(4) && sLeaderModeRule(t, leader, 60, 0))
        return;
    if (!AiPetChooseFollowKind(t.game, t.unit, c, leader, melee, 0, 6))
        t.Wait(25);
}

void s110(const AiThinkView& t)
{
    Unit* leader = AiGeneralGetTargetUnit(t.unit);
    if (!leader)
        return t.Wait(25);
    // Keeping up with the leader comes before the town check, so it holds in town as well.
    if (UnitsGetEdgeDistance(t.unit, leader) >= t.P(5) && AiPetFollowOwner(t.game, leader, t.unit, 3, 0, 0, 6))
        return;
    if (sInTown(t.unit))
    {
        if (!AiPetChooseFollowKind(t.game, t.unit, nullptr, leader, 0, 0, 6))
            t.Wait(t.P(3));
        return;
    }
    std::int32_t d = AI_NO_DISTANCE, melee = 0;
    Unit* enemy = AiFindEnemyTarget(t.game, t.unit, &d, &melee);
    // An enemy at exactly P(2) is already too far.
    if (enemy && d >= t.P(2))
        enemy = nullptr, melee = 0;
    if (AiPetChooseFollowKind(t.game, t.unit, enemy, leader, melee, 0, 6))
        return;
    if (enemy)
    {
        // An enemy with this state or a poison resistance of 100 is walked away from; the branches
        // that approach it or cast at it are then not reached.
        if (StatesHasState(enemy, kStateFleeing) || StatsGetUnitStat(enemy, kStatResistPoison, 0) == 100)
        {
            if (AiTaticsWalkAwayFromUnit(t.game, t.unit, enemy, t.P(4), 0))
                return;
        }
        else if (!melee)
        {
            if (AiTaticsWalkToUnitEx(t.game, t.unit, enemy, 7))
                return;
        }
        else if (t.Param(2) + t.P(1) - t.Frame() < 0 && t.HasSkill(1))
        {
            t.Cast(1, enemy);
            t.Param(2) = t.Frame();
            return;
        }
    }
    t.Wait(t.P(3));
}

void s111(const AiThinkView& t)
{
    Unit* leader = AiGeneralGetTargetUnit(t.unit);
    // Without a leader it has nobody to help; it looks again as a leaderless row 110 does.
    if (!leader)
        return t.Wait(25);
    if (UnitsGetEdgeDistance(t.unit, leader) >= t.P(5) && AiPetFollowOwner(t.game, leader, t.unit, 3, 0, 0, 6))
        return;
    // A dead target is treated as none, so the step away further down is not spent on it.
    Unit* target = t.T() && !SUnitIsDead(t.T()) ? t.T() : nullptr;
    Unit* c = nullptr;
    std::int32_t melee = 0;
    const std::int32_t id = t.SkillId(1);
    if (id > 0)
        if (Skill* s = SkillsGetSkillById(t.unit, id))
        {
            const SkillsRecord* r = DataTblsGetSkillsRecord(id);
            const std::int32_t level = SkillsGetSkillLevel(t.unit, s, 1);
            // A missing record counts as 0 and is raised to 5, while a result of 80 is lowered to
            // 50.
            const std::int32_t radius =
                std::clamp(r ? SkillsEvaluateCalc(t.unit, r->nAurarangecalc, id, level) : 0, 5, 50);
            const AiLateHooks& hooks = AiGetLateHooks();
            Unit* corpse = hooks.findCorpseInRadius ? hooks.findCorpseInRadius(t.game, leader, radius) : nullptr;
            // The radius was measured around the leader; this second limit is measured from the
            // pet. Without the skill or such a corpse the candidate stays null, and a non-null one
            // implies a positive skill id for the cast below.
            if (corpse && UnitsGetEdgeDistance(corpse, t.unit) < t.P(2))
                c = corpse, melee = UnitsIsInMeleeRange(t.unit, corpse, 0);
        }
    if (AiPetChooseFollowKind(t.game, t.unit, c, leader, melee, 0, 6))
        return;
    // Other classes have no test of need and act on any corpse they find; 427 needs the leader's
    // mana below its maximum, 426 its life.
    bool need = true;
    if (t.unit->classId == kManaHelper)
        need = StatsGetUnitStat(leader, kStatMana, 0) < StatsGetUnitStat(leader, kStatMaxMana, 0);
    else if (t.unit->classId == kLifeHelper)
        need = StatsGetUnitStat(leader, kStatLife, 0) < StatsGetUnitStat(leader, kStatMaxLife, 0);
    // Uses the same cooldown arithmetic as s110, with the frame of the last use in Param(2).
    if (c && melee && need && t.Param(2) + t.P(1) - t.Frame() < 0)
    {
        AiTaticsUseSkill(t.game, t.unit, MONMODE_SKILL1, id, c, 0, 0);
        t.Param(2) = t.Frame();
        return;
    }
    if (target && UnitsIsInMeleeRange(t.unit, target, 0) && t.Chance(25) &&
        AiTaticsWalkAwayFromUnit(t.game, t.unit, target, t.P(4), 0))
        return;
    if (c && need && AiTaticsWalkToUnitEx(t.game, t.unit, c, 7))
        return;
    t.Wait(t.P(3));
}

// Splits the distance to the leader into bands: from 51 it jumps, from 29 to 50 it follows and
// does nothing else, from 19 to 28 it follows a moving leader, and if no follow starts or it is
// nearer it looks for a fight.
void s112(const AiThinkView& t)
{
    Unit* leader = AiGeneralGetTargetUnit(t.unit);
    if (!leader)
    {
        // A jump that finds no spot waits before it tries again.
        Unit* p = sStoredPlayer(t);
        if (!p || !AiPetFollowOwner(t.game, p, t.unit, 3, 0, 0, 0))
            t.Wait(10);
        return;
    }
    t.Param(3) = static_cast<std::int32_t>(leader->unitId);
    const std::int32_t d = AiGetUnitDistance(t.unit, leader);
    if (d >= 51)
    {
        if (!AiPetFollowOwner(t.game, leader, t.unit, 3, 0, 0, 0))
            t.Wait(10);
        return;
    }
    // The think ends here whether or not the follow starts; sRun still calls AiKeepArmed
    // afterwards.
    if (d >= 29)
        return void(AiPetFollowOwner(t.game, leader, t.unit, 0, 0, 100, 0));
    if (d >= 19 && sLeaderModeRule(t, leader, 100, 0))
        return;
    // The ending for thinks without a usable enemy: below 17 the pet is near enough to wait, from
    // 17 on it closes up.
    auto followOrWait = [&]
    {
        if (d < 17)
            t.Wait(15);
        else
            AiPetFollowOwner(t.game, leader, t.unit, 0, 0, 0, 0);
    };
    std::int32_t dist = AI_NO_DISTANCE, m = 0;
    Unit* c = AiTaticsFindTargetWithin(t.game, t.unit, t.context->controlRecord, &dist, &m, 28);
    if (!(c && AiHasClearPathTo(t.unit, c)))
    {
        dist = AI_NO_DISTANCE;
        c = AiFindTarget(t.game, leader, t.context->controlRecord, &dist, &m);
        if (c == t.unit)
            c = nullptr;
        // An enemy of the leader at 27 is still accepted and one at 28 is not, which ends the
        // search in a follow or a wait.
        if (c && AiGetUnitDistance(t.unit, c) > 27)
            return followOrWait();
        if (c && !AiHasClearPathTo(t.unit, c))
            c = nullptr;
    }
    if (!c)
        return followOrWait();
    if (UnitsIsInMeleeRange(t.unit, c, 0))
    {
        // P(3) is the share of skill use: with 20, a roll of 19 starts the skill sequence and a
        // roll of 20 the plain attack.
        if (t.Roll() >= t.P(3))
        {
            AiTaticsStartModeOnUnit(t.game, t.unit, MONMODE_ATTACK1, c);
            return AiTaticsIdle(t.game, t.unit, t.P(1));
        }
        AiTaticsStartSequence(t.game, t.unit, t.SkillId(1), c, 0, 0);
        return;
    }
    if (t.Chance(t.P(2)))
        t.MoveParams(0, sRunSpeed(t), 40);
    AiTaticsWalkToUnit(t.game, t.unit, c);
}

// Wraps each think of these pets. The handlers return early from many branches, and calling
// AiKeepArmed here after F covers all of them in one place.
template <void (*F)(const AiThinkView&)>
std::int32_t sRun(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    F(AiThinkView{game, unit, context});
    AiKeepArmed(game, unit, 15);
    return 0;
}
} // namespace

std::int32_t AiInit110(SGAMEDATA*, Unit*, AiThinkContext* context)
{
    context->controlRecord->param[0] = 0;
    return 0;
}

std::int32_t AiThink108(SGAMEDATA* g, Unit* u, AiThinkContext* c)
{
    return u->classId == kNoCorpseClass ? sRun<sNoCorpses>(g, u, c) : sRun<sWithCorpses>(g, u, c);
}
std::int32_t AiThink109(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s109>(g, u, c); }
std::int32_t AiThink110(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s110>(g, u, c); }
std::int32_t AiThink111(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s111>(g, u, c); }
std::int32_t AiThink112(SGAMEDATA* g, Unit* u, AiThinkContext* c) { return sRun<s112>(g, u, c); }
