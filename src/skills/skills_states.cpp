/*
 * Puts skill states on units, each with a stat list that carries the state's numbers and its
 * source, and takes them off again. SkillsApplyState is the centre: it checks the target, settles
 * the clash with a list already there, sets the state and links a new list whose callback ends the
 * state later. Timed lists rely on a queued event that counts the unit's lists down at their
 * expiry frame. A list can leave in two ways: dropped with its callback cleared, when the caller
 * deals with the state itself, or unlinked with the callback in place, which then runs.
 */
#include "skills/skills_states.h"

#include <algorithm>

#include "model/skills/skill_calc.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "server/unit_events.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_events.h"
#include "skills/skills_learning.h"
#include "tables/general_tables.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::uint32_t kCountDownEvent = 12;
constexpr std::uint32_t kMonStats2Attackable = 1u << 9;
constexpr std::int32_t kDefaultSpeed = 6 * 256;
constexpr std::uint32_t kNoOwnerType = 6, kNoOwnerId = 0xFFFFFFFFu;

// The callback is cleared before the unlink, because unlinking would otherwise run it and end the
// state in the middle of a replacement. Callers therefore clear the state themselves where it must
// go.
void sDropList(Unit* unit, StatList* list)
{
    (void)unit;
    StatsSetCallback(list, nullptr);
    StatsUnlinkList(list);
    StatsFreeList(list);
}

// Units other than monsters pass at once. A monster needs both of its table rows, must not be an
// NPC and must have the attackable bit; a missing row counts as a refusal.
bool sTakesStates(Unit* target)
{
    if (target->unitType != UNIT_MONSTER)
        return true;
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(target->classId));
    if (!row || (row->dwFlags & MONSTATS_FLAG_NPC))
        return false;
    const MonStats2Record* looks = DataTblsGetMonStats2Record(row->wMonStatsEx);
    return looks && (looks->dwFlags & kMonStats2Attackable);
}

// The event names no list: it hands the current frame to the count-down of the whole unit, so one
// handler serves any state.
void sCountDown(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t, std::uint32_t)
{
    if (game && unit)
        StatsCountDownLists(unit, static_cast<std::int32_t>(game->frameCount));
}

// The target's game comes first, and the owner's is used only when the target has none, so a
// request without an owner still works.
SGAMEDATA* sGameOf(const SkillsStateRequest& r)
{
    if (r.target && r.target->game)
        return r.target->game;
    return r.owner ? r.owner->game : nullptr;
}
} // namespace

void SkillsQueueStateExpiry(SGAMEDATA* game, Unit* unit, std::uint32_t frame)
{
    if (game && unit)
        EventAddUnitEventCallback(game, unit, kCountDownEvent, frame, sCountDown, 0, 0);
}

// Returns the list now carrying the state, either new or renewed. Null covers a bad target, a
// refusal, an immunity and also a stronger list that was kept, so it does not mean that the target
// is without the state.
StatList* SkillsApplyState(const SkillsStateRequest& request)
{
    Unit* target = request.target;
    SGAMEDATA* game = sGameOf(request);
    if (!target || !target->stats || !game || !DataTblsGetStatesRecord(request.state))
        return nullptr;
    if (!sTakesStates(target))
        return nullptr;
    std::int64_t duration = request.duration;
    const bool curse = StatesIsCurse(request.state);
    StatList* existing = nullptr;
    if (curse)
    {
        // Resistance of 100 or more refuses the curse. Below that it scales the time: 250 frames
        // at 40 become 150, and at -50 become 375. The cut rounds down, so 1 frame at 99 stays 1
        // and a timed curse never shrinks to 0, which would mean no expiry.
        const std::int64_t resist = StatsGetUnitStat(target, SKILLS_STAT_CURSE_RESIST, 0);
        if (resist > 99 || StatesHasState(target, SKILLS_STATE_CURSE_IMMUNE))
            return nullptr;
        // Formed in 64 bits: a negative resistance lengthens the curse without overflowing.
        if (resist != 0)
            duration -= duration * resist / 100;
        duration = std::min<std::int64_t>(duration, 0x7FFFFFFF);
        // Looked up by the curse flag and not by the state, so a unit holds one curse from here at
        // a time and a new one meets whichever curse is there.
        existing = StatsGetModifierListByFlags(target, SKILLS_LIST_CURSE);
    }
    else
        existing = StatsGetModifierList(target, static_cast<std::uint32_t>(request.state));
    if (existing)
    {
        const bool sameState = StatsGetState(existing) == static_cast<std::uint32_t>(request.state);
        const bool sameSkill = StatsGetSkillId(existing) == static_cast<std::uint32_t>(request.skillId);
        const auto level = static_cast<std::int32_t>(StatsGetSkillLevel(existing));
        // The same skill at the same level renews the list in place: only its expiry moves, while
        // its stat value and callback stay as they were. A duration of 0 changes nothing.
        if (sameState && sameSkill && level == request.level)
        {
            if (duration == 0)
                return existing;
            const std::uint32_t expiry = game->frameCount + static_cast<std::uint32_t>(duration);
            StatsSetExpireFrame(existing, static_cast<std::int32_t>(expiry));
            SkillsQueueStateExpiry(game, target, expiry);
            return existing;
        }
        // Levels are compared only within one skill and state. A different skill, or another
        // curse, replaces the list whatever its level.
        if (sameState && sameSkill && level > request.level)
            return nullptr;
        const std::uint32_t oldState = StatsGetState(existing);
        sDropList(target, existing);
        // Needed when one curse replaces another: the dropped list ran no callback, so its state
        // would stay set with nothing behind it.
        if (oldState != static_cast<std::uint32_t>(request.state))
            StatesSetUnitState(target, static_cast<std::int32_t>(oldState), 0);
    }
    UnitsMarkUpdated(target);
    StatesSetUnitState(target, request.state, 1);
    std::uint32_t flags = curse ? SKILLS_LIST_CURSE : 0;
    std::int32_t expiry = 0;
    if (duration > 0)
    {
        flags |= SKILLS_LIST_TIMED;
        expiry = static_cast<std::int32_t>(game->frameCount + static_cast<std::uint32_t>(duration));
        SkillsQueueStateExpiry(game, target, static_cast<std::uint32_t>(expiry));
    }
    if (StatesIsExp(request.state))
        flags |= SKILLS_LIST_EXP;
    if (StatesIsAura(request.state))
        flags |= SKILLS_LIST_AURA;
    Unit* owner = request.owner;
    // Without an owner the list gets type 6 and an id of all ones in place of a unit's.
    StatList* list = StatsAllocList(target->pool, flags, expiry, owner ? owner->unitType : kNoOwnerType,
                                    owner ? owner->unitId : kNoOwnerId);
    if (!list)
        return nullptr;
    StatsSetState(list, static_cast<std::uint32_t>(request.state));
    StatsSetSkillId(list, static_cast<std::uint32_t>(request.skillId));
    StatsSetSkillLevel(list, static_cast<std::uint32_t>(request.level));
    if (request.statId != -1)
        StatsSetStatInList(list, request.statId, request.statValue, 0);
    StatsAddListToUnit(target, list, 1);
    // Each list linked here has an end callback, so its state is dealt with when the list runs
    // out.
    StatsSetCallback(list, request.endCallback ? request.endCallback : SkillsEndState);
    return list;
}

// Time grows with the level and the value grows per level after the first. With parameters 10, 25
// and 3 at level 4, the state lasts 25 x 4 = 100 frames and the stat is 10 + 3 x 3 = 19. Both are
// formed in 64 bits and clamped before they are narrowed.
StatList* SkillsApplyParamState(Unit* caster, Unit* target, std::int32_t skillId, std::int32_t level,
                                std::int32_t statId, std::int32_t state, SkillsStateEndFn endCallback)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!row)
        return nullptr;
    const std::int64_t duration = std::int64_t{row->nParam[1]} * level;
    const std::int64_t value = std::int64_t{row->nParam[0]} + std::int64_t{level - 1} * row->nParam[2];
    SkillsStateRequest r{caster,
                         target,
                         skillId,
                         level,
                         static_cast<std::int32_t>(std::clamp<std::int64_t>(duration, 0, 0x7FFFFFFF)),
                         statId,
                         static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -0x7FFFFFFF, 0x7FFFFFFF)),
                         state,
                         endCallback};
    return SkillsApplyState(r);
}

void SkillsEndState(Unit* unit, std::uint32_t state, StatList*)
{
    if (!unit)
        return;
    if (unit->game)
        SUnitEventRemove(unit->game, unit, SKILLS_EVENT_KEEP_STATE, state);
    // A dead unit keeps a state marked to stay on death, though the events tied to it are already
    // gone.
    if (SUnitIsDead(unit) && StatesStaysOnDeath(unit, static_cast<std::int32_t>(state)))
        return;
    StatesSetUnitState(unit, static_cast<std::int32_t>(state), 0);
    UnitsSetupAnimSpeed(unit);
    // A state may have carried what a passive reads; a unit on its way out is left alone.
    if (unit->game && SUnitFindUnit(unit->game, unit->unitType, unit->unitId) == unit)
        SkillsRefreshUnitSkills(unit);
}

// Group 0 means no group, so such a state removes nothing. The given state itself goes only with
// includeItself, which lets a caller clear a state's rivals and keep it.
bool SkillsRemoveStateStats(Unit* unit, std::int32_t state, int includeItself)
{
    const StatesRecord* row = DataTblsGetStatesRecord(state);
    if (!unit || !row || row->wGroup == 0)
        return false;
    bool removed = false;
    const std::int32_t count = DataTblsGetStatesCount();
    for (std::int32_t s = 0; s < count; ++s)
    {
        const StatesRecord* other = DataTblsGetStatesRecord(s);
        if (!other || other->wGroup != row->wGroup || (s == state && !includeItself) || !StatesHasState(unit, s))
            continue;
        StatesSetUnitState(unit, s, 0);
        // A state may be set without a list; it is cleared and counted as removed all the same.
        if (StatList* list = StatsGetModifierList(unit, static_cast<std::uint32_t>(s)))
            sDropList(unit, list);
        removed = true;
    }
    return removed;
}

void SkillsClampVitals(Unit* unit)
{
    if (!unit)
        return;
    for (std::int32_t stat : {kStatLife, kStatMana, kStatStamina})
    {
        // Relies on each maximum having the stat id right after its current value. Values are only
        // ever lowered here, so a unit below its maximum gains nothing.
        const std::int32_t max = StatsGetUnitStat(unit, stat + 1, 0);
        if (StatsGetUnitStat(unit, stat, 0) > max)
            StatsSetUnitStat(unit, stat, max, 0);
    }
    UnitsSetupAnimSpeed(unit);
}

// Each call links another list, so repeated calls do not overwrite an earlier value.
void SkillsAddSpeedList(Unit* unit, std::int32_t value)
{
    if (!unit || !unit->stats)
        return;
    StatList* list = StatsAllocList(unit->pool, SKILLS_LIST_PERMANENT, 0, unit->unitType, unit->unitId);
    if (!list)
        return;
    StatsSetStatInList(list, kStatAttackRate, value, 0);
    StatsAddListToUnit(unit, list, 1);
    UnitsSetupAnimSpeed(unit);
}

void SkillsRewindAnimation(Unit* unit, std::int32_t percent)
{
    if (unit && unit->game)
        SUnitRescaleModeEvents(unit->game, unit, percent);
}

std::int32_t SkillsGetMeleeReach(Unit* unit) { return unit ? UnitsGetMeleeRange(unit) + 4 : 0; }

// Table speeds are whole numbers scaled by 256: a velocity of 4 gives 1024. Other unit types, a
// null unit or a missing row get the default of 6 x 256 = 1536.
std::int32_t SkillsGetBaseSpeed(Unit* unit)
{
    if (unit && unit->unitType == UNIT_PLAYER)
        if (const CharStatsRecord* row = DataTblsGetCharStatsRecord(static_cast<std::int32_t>(unit->classId)))
            return row->nWalkVelocity * 256;
    if (unit && unit->unitType == UNIT_MONSTER)
        if (const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId)))
            return row->nVelocity * 256;
    return kDefaultSpeed;
}

void SkillsEndState114List(Unit* unit)
{
    if (!unit)
        return;
    if (StatList* list = StatsGetModifierList(unit, SKILLS_STATE_LIFE_COST))
    {
        // Its end callback runs as it leaves the unit and clears the state.
        StatsUnlinkList(list);
        StatsFreeList(list);
    }
    // Also covers a state that was set without a list, and one that the callback left in place on
    // a dead unit.
    StatesSetUnitState(unit, SKILLS_STATE_LIFE_COST, 0);
}

bool SkillsPayLifeCostState114(Unit* unit, std::int64_t amount)
{
    if (!unit)
        return false;
    const StatList* list = StatsGetModifierList(unit, SKILLS_STATE_LIFE_COST);
    // The skill row is fetched up front because ending the state frees the list that holds the
    // skill id.
    const SkillsRecord* row = list ? SkillsGetRow(static_cast<std::int32_t>(StatsGetSkillId(list))) : nullptr;
    const std::int64_t life = StatsGetUnitStat(unit, SKILLS_STAT_LIFE, 0);
    if (life < amount)
    {
        SkillsEndState114List(unit);
        StatsSetUnitStat(unit, SKILLS_STAT_LIFE, 256, 0);
        return false;
    }
    // A negative cost counts as 0, so paying cannot heal. With life 2560 and a cost of 512, 2048
    // is left; if nParam[4] is 10 the limit is 2560, so the cost is paid and the state ends.
    const std::int64_t left = life - std::max<std::int64_t>(amount, 0);
    StatsSetUnitStat(unit, SKILLS_STAT_LIFE, static_cast<std::int32_t>(left), 0);
    if (row && left < std::int64_t{row->nParam[4]} * 256)
        SkillsEndState114List(unit);
    return true;
}

// The list stays linked and whole for now: its expiry is set to this frame, and the count-down is
// queued for the next one.
void SkillsRetireList(SGAMEDATA* game, Unit* unit, StatList* list)
{
    if (!list || !game)
        return;
    StatsSetExpireFrame(list, static_cast<std::int32_t>(game->frameCount));
    SkillsQueueStateExpiry(game, unit, game->frameCount + 1);
}

namespace
{
// The same bit as SKILLS_LIST_AURA, which SkillsApplyState sets for aura states.
constexpr std::uint32_t kAuraGivenList = 0x8;
} // namespace

void SkillsDropAuraLists(Unit* unit)
{
    // The search starts afresh each round, since the list just freed cannot lead to the next and
    // its end callback may have changed the chain. The guard stops the loop after 64 lists.
    for (int guard = 0; guard < 64; ++guard)
    {
        StatList* list = StatsGetModifierListByFlags(unit, kAuraGivenList);
        if (!list)
            return;
        StatsUnlinkList(list);
        StatsFreeList(list);
    }
}

void SkillsRetireAuraLists(SGAMEDATA* game, Unit* unit)
{
    // Nothing is unlinked during this walk, so stepping from list to list is possible here.
    for (StatList* l = StatsGetModifierListByFlags(unit, kAuraGivenList); l;
         l = StatsGetNextListByFlags(l, kAuraGivenList))
        SkillsRetireList(game, unit, l);
}
