/*
 * Carries out skills that work through timed states on a unit: shapes, a state that grows with
 * hits, a finishing strike, steps repeated around the unit, and a missile stream. Each of these
 * states is a stat list with an expiry frame, found or made by one shared helper, and ended by a
 * callback or by the code that closes it early. Start functions run first and leave a note for the
 * matching do function in the target id slot of the used skill: a hit mark or a channel's end
 * frame. The periodic steps use the same slot for a seed and arm their own next event, so they go
 * on until a check fails.
 */
#include "skills/skills_shapeshifter.h"

#include <algorithm>

#include "model/missiles/missile_data.h"
#include "model/paths/dynamic_path.h"
#include "model/room_hooks.h"
#include "model/collision_map.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_targets.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/monster_events.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/missiles/missile_create.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "server/unit_messages.h"
#include "skills/skills_charges.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_events.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_missiles.h"
#include "skills/skills_monster_missiles.h"
#include "skills/skills_stat_lists.h"
#include "skills/skills_states.h"
#include "skills/skills_targets.h"
#include "tables/missiles.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::uint8_t kWholeShare = 128;
constexpr std::uint32_t kShapeMode = 10;
constexpr std::uint32_t kSeedWrap = 1000000;
constexpr int kPointTries = 5;
constexpr std::uint32_t kTraceMask = 0x805;
constexpr std::uint32_t kChannelStepFrames = 3;
constexpr std::uint32_t kChannelAiFrames = 13;
constexpr std::uint32_t kChannelMissileFlags = 0x25;
constexpr std::uint32_t kTimedMissileFlags = 0x8000;
constexpr std::uint32_t kNoCasterType = 6;

const SkillsRecord* sRow(std::int32_t skillId) { return SkillsGetRow(skillId); }
std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}
bool sValidState(std::int32_t state) { return state >= 0 && state < DataTblsGetStatesCount(); }
// Missile 0 passes here, so callers that take 0 to mean no missile test for it themselves.
bool sValidMissile(std::int32_t missile) { return missile >= 0 && missile < DataTblsGetMissilesCount(); }
std::uint32_t sNow(SGAMEDATA* game) { return game->frameCount; }
// A row with 0 in nSrcDam gets the whole share, so a 0 in the table cannot ask for a hit without
// source damage.
std::uint8_t sShare(const SkillsRecord* row) { return row->nSrcDam ? row->nSrcDam : kWholeShare; }
bool sFighter(const Unit* unit)
{
    return unit && (unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER);
}

// The used skill when it is this skill.
Skill* sUsedSkill(Unit* unit, std::int32_t skillId)
{
    // A null unit gives null, so a caller that has checked the result may use the unit without a
    // test of its own.
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    return used && SkillsGetSkillId(used) == skillId ? used : nullptr;
}

// The unit's timed list of the state, made when missing (owned by the unit); its expiry and
// count-down at `expiry`.
StatList* sTimedSelfList(SGAMEDATA* game, Unit* unit, std::int32_t state, std::uint32_t expiry,
                         void (*end)(Unit*, std::uint32_t, StatList*))
{
    // A list already on the unit is reused: its callback stays, the state is not set again and
    // only the expiry moves. Repeated casts therefore refresh one list and never stack several.
    StatList* list = StatsGetModifierList(unit, static_cast<std::uint32_t>(state));
    if (!list)
    {
        // Checked before the allocation, so no list is made that has no unit to hang on.
        if (!unit->stats)
            return nullptr;
        list = StatsAllocList(unit->pool, SKILLS_LIST_TIMED, static_cast<std::int32_t>(expiry), unit->unitType,
                              unit->unitId);
        if (!list)
            return nullptr;
        // State and callback are in place before the list joins the unit, so it is never found
        // there without them.
        StatsSetState(list, static_cast<std::uint32_t>(state));
        StatsSetCallback(list, end);
        StatsAddListToUnit(unit, list, 1);
        StatesSetUnitState(unit, state, 1);
    }
    // Runs for new and reused lists alike. The frame in the list and the queued event belong
    // together: a new frame without its event would leave nothing here to act on it.
    StatsSetExpireFrame(list, static_cast<std::int32_t>(expiry));
    SkillsQueueStateExpiry(game, unit, expiry);
    return list;
}
// A list another list's end may not free while the stat code walks the chain ends at the next
// count-down instead.
void sRetire(SGAMEDATA* game, Unit* unit, StatList* list)
{
    // At frame 500 the list is marked as expiring at 500 and the event is queued for 501, so the
    // list outlives the current call and its state by a moment.
    StatsSetExpireFrame(list, static_cast<std::int32_t>(sNow(game)));
    SkillsQueueStateExpiry(game, unit, sNow(game) + 1);
}
void sNameSkill(StatList* list, std::int32_t skillId, std::int32_t level)
{
    // The skill id is read back later: SkillsEndShapeState uses it to find the skill whose mode it
    // resets, and SkillsAttackWithStateSkills to find the row behind a shape.
    StatsSetStatInList(list, kStatStateSkill, skillId, 0);
    StatsSetStatInList(list, kStatStateSkillLevel, level, 0);
}

void sStopActive(SGAMEDATA* game, Unit* unit, std::int32_t skillId)
{
    // The skill id is the same value sArmActive stores with the event, so a unit with two periodic
    // states can lose the event of one and keep the other.
    EventRemoveUnitEvents(game, unit, SKILLS_EVENT_STATE_ACTIVE, static_cast<std::uint32_t>(skillId));
}
void sArmActive(SGAMEDATA* game, Unit* unit, const SkillsRecord* row, std::int32_t skillId, std::int32_t level)
{
    // The old event goes first, so a recast during the state restarts the one chain of steps and
    // does not add a second that would double the rate.
    sStopActive(game, unit, skillId);
    // A period below one frame would re-arm on the frame that runs it.
    const std::uint32_t period = static_cast<std::uint32_t>(std::max(row->nParam[3], 1));
    // With nParam[3] at 25 and the game at frame 1000 the step is due at 1025; with 0 or less it
    // is due at 1001. The level is stored with the event beside the skill id.
    EventAddUnitEvent(game, unit, SKILLS_EVENT_STATE_ACTIVE, sNow(game) + period,
                      static_cast<std::uint32_t>(skillId), static_cast<std::uint32_t>(level));
}

// The common checks of the two state-active steps; the radius, or 0 when the step stops.
std::int32_t sActiveRadius(SGAMEDATA* game, Unit* unit, const SkillsRecord* row, std::int32_t skillId,
                           std::int32_t level)
{
    // Once the state has gone, by expiry or otherwise, the next step ends the chain here. The
    // comma expression drops the event and returns 0.
    if (level <= 0 || !row || !sValidState(row->wAurastate) || !StatesHasState(unit, row->wAurastate))
        return sStopActive(game, unit, skillId), 0;
    if (!DataTblsSkillHasFlag(row, SKILLS_FLAG_IN_TOWN) && SkillsIsTownRoom(UnitsGetRoom(unit)))
    {
        if (StatList* list = StatsGetModifierList(unit, row->wAurastate))
        {
            // The list is taken apart by hand here, so the callback is cleared first to keep it
            // from running on a list that is about to be freed. The state it would have cleared is
            // cleared below.
            StatsSetCallback(list, nullptr);
            StatsUnlinkList(list);
            StatsFreeList(list);
        }
        StatesSetUnitState(unit, row->wAurastate, 0);
        return sStopActive(game, unit, skillId), 0;
    }
    // Worked out anew at every step, so the radius follows changes in the unit's stats. A result
    // below 1 ends the steps but leaves the state to run out by itself.
    const std::int32_t radius = sCalc(unit, row->nAurarangecalc, skillId, level);
    if (radius < 1)
        return sStopActive(game, unit, skillId), 0;
    return radius;
}
} // namespace

// ---- shapes ----

std::uint32_t SkillsGetShapeSkillMode(Unit* unit, std::uint32_t defaultMode)
{
    std::int32_t kind = 0, cls = 0, mode = 0;
    // An override with a negative mode names none, so the default holds then too.
    if (unit && SkillsGetStateGfxOverride(unit, &kind, &cls, &mode) && mode >= 0)
        return static_cast<std::uint32_t>(mode);
    return defaultMode;
}

// End callback that SkillsDoToggleShapeState gives to a shape's list. It does not free the list it
// is handed, and a null list skips just the reset of the skill's mode.
void SkillsEndShapeState(Unit* unit, std::uint32_t state, StatList* list)
{
    if (!unit)
        return;
    const auto s = static_cast<std::int32_t>(state);
    // The other shapes of the group go with it: their states at once, their lists at the next
    // count-down (this end may run inside the stat code's walk of the chain).
    const StatesRecord* row = DataTblsGetStatesRecord(s);
    // Group 0 means no group, so the loop does not run for such a state. If states 40 and 41 share
    // group 3, the end of 40 clears 41 as well.
    for (std::int32_t other = 0; row && row->wGroup != 0 && other < DataTblsGetStatesCount(); ++other)
    {
        const StatesRecord* o = DataTblsGetStatesRecord(other);
        if (other == s || !o || o->wGroup != row->wGroup || !StatesHasState(unit, other))
            continue;
        StatesSetUnitState(unit, other, 0);
        // The callback gets no game argument, so the unit's own pointer is used; without it the
        // other list is left to its own expiry.
        if (StatList* l = StatsGetModifierList(unit, static_cast<std::uint32_t>(other)); l && unit->game)
            sRetire(unit->game, unit, l);
    }
    if (list)
        if (Skill* own = SkillsGetSkillById(unit, StatsGetListStat(list, kStatStateSkill, 0)))
            SkillsSetSkillMode(own, SkillsGetShapeSkillMode(unit, kShapeMode));
    StatesSetUnitState(unit, s, 0);
    SkillsClampVitals(unit);
}

// One call puts the shape on or takes it off. It returns 1 only when a shape was put on; 0 covers
// a failed check, a removed shape and a leftover list.
std::int32_t SkillsDoToggleShapeState(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || !sValidState(row->wAurastate) || !unit->stats)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    const std::int32_t state = row->wAurastate;
    // In any shape of the group the skill returns the unit to its own form.
    if (SkillsRemoveStateStats(unit, state, 1))
    {
        // A shape that raised the maxima takes the excess with it.
        SkillsClampVitals(unit);
        // In this function the delay starts only on the way back to the unit's own form, not when
        // the shape is put on.
        SkillsStartSkillDelay(game, unit, skillId, level);
        return 0;
    }
    // A list can outlast its state until the next count-down (see sRetire). sTimedSelfList would
    // reuse it without setting the state again, so the cast is refused instead.
    if (StatsGetModifierList(unit, static_cast<std::uint32_t>(state)))
        return 0;
    const std::int32_t d = sCalc(unit, row->nAuralencalc, skillId, level);
    // A negative length counts as 0. At frame 500 a length of 1000 ends at 1500, and a length of
    // -5 ends at 500.
    const std::uint32_t expiry = sNow(game) + static_cast<std::uint32_t>(std::max(d, 0));
    StatList* list = sTimedSelfList(game, unit, state, expiry, SkillsEndShapeState);
    if (!list)
        return 0;
    SkillsFillSkillStatList(unit, list, row, skillId, level);
    sNameSkill(list, skillId, level);
    if (Skill* own = SkillsGetSkillById(unit, skillId))
        SkillsSetSkillMode(own, kShapeMode);
    return 1;
}

// ---- the stacking hit ----

std::int32_t SkillsStartFunc56(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    // The roll happens in the start step and waits as a pending hit for SkillsDoFunc120. A miss
    // also returns 1, so the result tells only whether there was a target, not whether it was hit.
    const SkillsRecord* row = sRow(skillId);
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    Unit* target = row && used ? SkillsGetStrikeTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    DamageRecord record{};
    record.resultFlags = SUnitDmgRollHitResult(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
    const bool hit = record.resultFlags & HitResultFlags::Hit;
    if (hit)
    {
        record.damagePercent = sCalc(unit, row->nCalc[0], skillId, level);
        if (row->nEType != 0)
        {
            // Conversion needs both an element in the row and a percentage above 0; otherwise
            // convertType stays at its zeroed value.
            record.convertPercent = sCalc(unit, row->nCalc[3], skillId, level);
            if (record.convertPercent > 0)
                record.convertType = row->nEType;
        }
    }
    // Misses are queued too, so the do step has a record to resolve either way.
    SUnitDmgQueuePendingHit(game, unit, target, &record, sShare(row));
    // The outcome is kept on the skill as well, since SkillsDoFunc120 asks for it after the
    // pending hit has been resolved.
    SkillsSetTargetUnitId(used, hit ? 1 : 0);
    return 1;
}

// Resolves the hit queued by SkillsStartFunc56, then adds one to the counter if that hit landed.
// Once the first checks pass it returns 1, also for a miss or when no list could be made.
std::int32_t SkillsDoFunc120(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = sUsedSkill(unit, skillId);
    if (!game || !row || !used || !sValidState(row->wAurastate))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    // The target is looked up again and may be gone since the start step. The counter still grows
    // in that case, because the noted hit alone decides it.
    if (Unit* target = SUnitGetActionTarget(game, unit))
        SUnitDmgResolvePendingHit(game, unit, target);
    if (SkillsGetTargetUnitId(used) == 0)
        return 1;
    const std::uint32_t expiry =
        sNow(game) + static_cast<std::uint32_t>(std::max(sCalc(unit, row->nAuralencalc, skillId, level), 0));
    StatList* list = sTimedSelfList(game, unit, row->wAurastate, expiry, SkillsEndState);
    if (!list)
        return 1;
    // On a reused list the state was already set, so nothing else here would mark the new count as
    // a change.
    StatesSetChanged(unit, row->wAurastate, 1);
    const std::int32_t cap = sCalc(unit, row->nCalc[1], skillId, level);
    // With a cap of 3, a count of 2 becomes 3 and a count of 3 stays 3. The sum is formed in 64
    // bits, so adding 1 cannot overflow.
    const std::int32_t count =
        std::min<std::int64_t>(cap, std::int64_t{StatsGetListStat(list, SKILLS_STAT_SHAPE_STACK, 0)} + 1);
    StatsSetStatInList(list, SKILLS_STAT_SHAPE_STACK, count, 0);
    sNameSkill(list, skillId, level);
    // The count is passed where the level normally goes, so the state's stats grow with the
    // counter, while the list still names the real skill level.
    SkillsFillSkillStatList(unit, list, row, skillId, count);
    return 1;
}

// ---- the finishing hit ----

std::int32_t SkillsAttackWithStateSkills(SGAMEDATA* game, Unit* unit, std::int32_t level)
{
    // Builds one hit out of all the shapes the unit is in. To-hit bonuses add up, so shapes giving
    // 50 and 30 roll with 80; the hit is only queued, and the caller must resolve it.
    Unit* target = SkillsGetStrikeTarget(game, unit);
    if (!target)
        return 0;
    std::int64_t bonus = 0;
    std::uint8_t share = kWholeShare;
    std::uint16_t count = 0;
    const std::uint16_t* disguises = DataTblsGetStatesList(STATES_LIST_DISGUISE, &count);
    for (std::uint16_t i = 0; disguises && i < count; ++i)
    {
        if (!StatesHasState(unit, disguises[i]))
            continue;
        const StatList* list = StatsGetModifierList(unit, disguises[i]);
        const std::int32_t k = list ? StatsGetListStat(list, kStatStateSkill, 0) : -1;
        const SkillsRecord* row = sRow(k);
        if (!row)
            continue;
        // The level is the caller's, that of the finishing skill, and not the level stored in the
        // shape's list.
        bonus += SkillsGetToHit(unit, k, level);
        // Shares are not added up: the last active shape in table order with a share above 0 wins,
        // and with none the whole share stays.
        if (row->nSrcDam != 0)
            share = row->nSrcDam;
    }
    DamageRecord record{};
    // The bonus is summed in 64 bits and brought back into range only here, so several large
    // values cannot wrap round.
    record.resultFlags = SUnitDmgRollHitResult(game, unit, target, DmgClamp(bonus), 0);
    record.hitClass = 1;
    SUnitDmgQueuePendingHit(game, unit, target, &record, share);
    return 1;
}

// Unlike the states a unit puts on itself, this one is not refreshed: while the target holds a
// list of the state, another call changes nothing. With a null caster the missile is left out.
std::int32_t SkillsApplyTimedTargetState(SGAMEDATA* game, Unit* caster, Unit* target, std::int32_t frames,
                                         std::int32_t skillId, std::int32_t level)
{
    if (level <= 0)
        return 0;
    const SkillsRecord* row = sRow(skillId);
    if (!game || !row || !target || !target->stats || !sValidState(row->wAuratargetstate) ||
        StatsGetModifierList(target, row->wAuratargetstate))
        return 1;
    const std::uint32_t expiry = sNow(game) + static_cast<std::uint32_t>(std::max(frames, 0));
    StatList* list = sTimedSelfList(game, target, row->wAuratargetstate, expiry, SkillsEndState);
    if (!list)
        return 1;
    // The stats are worked out for the caster but stored in the target's list.
    SkillsFillSkillStatList(caster, list, row, skillId, level);
    const std::int32_t missile = caster ? SkillsGetChargeMissile(caster, skillId) : -1;
    if (missile > 0 && sValidMissile(missile))
    {
        MissileCreateParams p{};
        p.flags = kTimedMissileFlags;
        // The missile belongs to the target, as owner and as source, and gets the same number of
        // frames as the state.
        p.owner = target;
        p.source = target;
        p.classId = missile;
        p.skill = skillId;
        p.level = level;
        p.lifetime = frames;
        if (Unit* m = MissilesCreateMissile(game, &p))
        {
            // As the owner is the target, the caster is remembered only in these two values. Type
            // 6 with id 0xFFFFFFFF stands for no caster.
            MissileSetValue40(m, caster ? caster->unitType : kNoCasterType);
            MissileSetValue44(m, caster ? caster->unitId : 0xFFFFFFFFu);
        }
    }
    return 1;
}

// Only notes in the skill's slot that the hit landed; no damage record is queued. A miss returns 0
// here, where SkillsStartFunc56 returns 1.
std::int32_t SkillsStartFunc57(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = row ? sUsedSkill(unit, skillId) : nullptr;
    Unit* target = used ? SkillsGetStrikeTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    // The row's state is a condition: the unit must already be in it. A value of 0xFFFF or one
    // outside the table sets no condition.
    if (row->wAurastate != 0xFFFF && sValidState(row->wAurastate) && !StatesHasState(unit, row->wAurastate))
        return 0;
    // Cleared before the roll, so a miss cannot leave the mark of an earlier hit for
    // SkillsDoFunc121 to find.
    SkillsSetTargetUnitId(used, 0);
    const std::uint32_t result =
        SUnitDmgRollHitResult(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
    if (!(result & HitResultFlags::Hit))
        return 0;
    SkillsSetTargetUnitId(used, 1);
    return 1;
}

// Strikes twice: first with the bonuses of the active shapes, then, if the target lives, with the
// skill's own damage on a roll of its own. The timed state is applied between the two.
std::int32_t SkillsDoFunc121(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = row ? sUsedSkill(unit, skillId) : nullptr;
    Unit* target = used ? SkillsGetStrikeTarget(game, unit) : nullptr;
    if (!target || SkillsGetTargetUnitId(used) == 0)
        return 0;
    // The mark is used up, so one successful start step pays for one finishing strike.
    SkillsSetTargetUnitId(used, 0);
    SkillsAttackWithStateSkills(game, unit, level);
    // Resolved at once, so the death check below sees the result and the second hit gets its own
    // place in the queue.
    SUnitDmgResolvePendingHit(game, unit, target);
    const std::int32_t length = SkillsGetElemLength(unit, skillId, level);
    SkillsApplyTimedTargetState(game, unit, target, length, skillId, level);
    // The first hit may have ended the target.
    if (SUnitIsDead(target))
        return 1;
    DamageRecord record{};
    if (SkillsRollSkillHit(game, unit, target, row, skillId, level, &record, 0) & HitResultFlags::Hit)
    {
        record.flags |= row->dwHitFlags;
        if (row->dwHitClass != 0)
            record.hitClass = static_cast<std::int32_t>(row->dwHitClass);
        record.damagePercent = sCalc(unit, row->nCalc[0], skillId, level);
        SkillsRollDamage(unit, &record, skillId, level);
        // One length serves the state and the element, but only the element has a floor: a length
        // of 4 gives the state 4 frames and the element 10, while 75 gives both 75.
        SkillsSetElementalLength(unit, &record, std::max(length, 10), skillId);
    }
    // Outside the hit branch, so a missed second strike also passes through the queue.
    SUnitDmgQueuePendingHit(game, unit, target, &record, kWholeShare);
    SUnitDmgResolvePendingHit(game, unit, target);
    return 1;
}

// ---- states with a periodic step ----

std::int32_t SkillsDoFunc124(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    // Puts the state on the unit and arms its first step, which comes one period after the cast
    // and not at once. Both periodic steps below check for this state before they act.
    const SkillsRecord* row = sRow(skillId);
    Skill* used = sUsedSkill(unit, skillId);
    if (!game || !row || !used || !sValidState(row->wAurastate))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    SeedStep(&unit->seed);
    // The floor is 1 here, not 0, so the state lasts at least until the next frame.
    const std::int32_t d = std::max(sCalc(unit, row->nAuralencalc, skillId, level), 1);
    StatList* list =
        sTimedSelfList(game, unit, row->wAurastate, sNow(game) + static_cast<std::uint32_t>(d), SkillsEndState);
    if (!list)
        return 0;
    SkillsFillSkillStatList(unit, list, row, skillId, level);
    sNameSkill(list, skillId, level);
    sArmActive(game, unit, row, skillId, level);
    // Leaves a start value from 0 to 65535 in the skill's slot, from which SkillsDoFunc146 seeds
    // its first points.
    SkillsSetTargetUnitId(used, SeedGetLow(&unit->seed) & 0xFFFF);
    return 1;
}

// One damage step around the unit. It returns 1 only when damage was dealt out, and each step arms
// the next until sActiveRadius finds a reason to stop.
std::int32_t SkillsDoFunc145(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit)
        return 0;
    const std::int32_t radius = sActiveRadius(game, unit, row, skillId, level);
    if (radius < 1)
        return 0;
    // Armed before the room is checked, so a step without a room, or in town for a skill allowed
    // there, is skipped without ending the chain.
    sArmActive(game, unit, row, skillId, level);
    DungeonRoom* room = UnitsGetRoom(unit);
    if (!room || SkillsIsTownRoom(room))
        return 0;
    DamageRecord record{};
    SkillsSetSkillDamage(unit, &record, skillId, level);
    // Rolled once per step, and the one record serves the whole radius.
    SkillsRollDamage(unit, &record, skillId, level);
    record.resultFlags |= row->wResultFlags;
    record.flags |= row->dwHitFlags;
    SkillsDamageUnitsInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit), radius, &record,
                              static_cast<std::uint32_t>(row->nAurafilter));
    return 1;
}

// One step that fires at most one missile at a random point near the unit. The event for the next
// step is armed before any point is tried, so a return of 0 from the search means only that this
// step found no spot.
std::int32_t SkillsDoFunc146(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit)
        return 0;
    const std::int32_t radius = sActiveRadius(game, unit, row, skillId, level);
    if (radius < 1)
        return 0;
    Skill* own = SkillsGetSkillById(unit, skillId);
    const std::int32_t missile = SkillsGetChargeMissile(unit, skillId);
    // Without the skill or a usable missile the later steps would fail as well, so the event is
    // dropped rather than armed again.
    if (!own || missile < 1 || !sValidMissile(missile))
        return sStopActive(game, unit, skillId), 0;
    sArmActive(game, unit, row, skillId, level);
    DungeonRoom* room = UnitsGetRoom(unit);
    if (!room || SkillsIsTownRoom(room))
        return 0;
    // The points continue from call to call out of the stored value alone.
    SeedInitLow(&unit->seed, SkillsGetTargetUnitId(own));
    SeedStep(&unit->seed);
    // Saved before the points are rolled, so the number of tries used now does not change the next
    // call's points. A low part of 3456789 is stored as 456789.
    SkillsSetTargetUnitId(own, SeedGetLow(&unit->seed) % kSeedWrap);
    // A radius of 5 gives a span of 11, so each offset runs from -5 to 5 with both ends included.
    // The points fill a square, not a circle.
    const std::int32_t span = 2 * radius + 1;
    const std::int32_t ux = UnitsGetX(unit), uy = UnitsGetY(unit);
    DungeonRoom* search = room;
    for (int t = 0; t < kPointTries; ++t)
    {
        const std::int32_t x = ux - radius + SeedRandom(&unit->seed, span);
        const std::int32_t y = uy - radius + SeedRandom(&unit->seed, span);
        // A point without a clear line to the unit uses up one of the five tries.
        if (!SkillsTraceLineToUnit(x, y, unit, kTraceMask))
            continue;
        search = search ? RoomFindForSubtile(search, x, y) : nullptr;
        if (!search || CollisnGetMaskAt(search, x, y, 0x1))
            continue;
        SkillsFireMissileAt(game, unit, skillId, level, missile, x, y);
        SUnitMsgQueueSkillMissileEffect(unit, nullptr, static_cast<std::uint16_t>(skillId),
                                        static_cast<std::uint16_t>(level), x, y, 0);
        return 1;
    }
    return 0;
}

// ---- the channelled missile ----

std::int32_t SkillsStartFunc59(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    // Opens the channel that SkillsDoFunc126 keeps going. A length below 1 counts as 1, so the end
    // always lies after the current frame.
    const SkillsRecord* row = sRow(skillId);
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !row || !used)
        return 0;
    const std::int32_t span = std::max(sCalc(unit, row->nCalc[0], skillId, level), 1);
    const std::uint32_t end = sNow(game) + static_cast<std::uint32_t>(span);
    // The slot holds the frame at which the channel ends, not a hit mark or a seed.
    SkillsSetTargetUnitId(used, end);
    // A timed list, so that a channel cut short by a hit or a death leaves no state 12 behind.
    if (!StatesHasState(unit, SKILLS_STATE_CHANNEL))
        sTimedSelfList(game, unit, SKILLS_STATE_CHANNEL, end + 1, SkillsEndState);
    return 1;
}

// Each call fires one missile, then either arms the next step three frames on or closes the
// channel. The end frame comes from SkillsStartFunc59, which must have run first.
std::int32_t SkillsDoFunc126(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !row || !used || row->wSrvmissilea == 0 || !sValidMissile(row->wSrvmissilea))
        return 0;
    DynamicPath* path = UnitsGetPath(unit);
    Unit* target = SUnitGetActionTarget(game, unit);
    if (target && path)
    {
        // Done at every step, so the stream follows a moving target. With no target the path keeps
        // its last point, and the aim stays there.
        PathSetTarget(path, UnitsGetX(target), UnitsGetY(target));
        PathSetTargetUnit(path, target);
    }
    const std::int32_t tx = path ? PathGetTargetX(path) : UnitsGetX(unit);
    const std::int32_t ty = path ? PathGetTargetY(path) : UnitsGetY(unit);
    MissileCreateParams p{};
    p.flags = kChannelMissileFlags;
    p.owner = unit;
    p.source = unit;
    p.classId = row->wSrvmissilea;
    p.sourceX = UnitsGetX(unit);
    p.sourceY = UnitsGetY(unit);
    p.targetX = tx;
    p.targetY = ty;
    p.skill = skillId;
    p.level = level;
    p.velocity = DataTblsGetMissileVelocity(row->wSrvmissilea, level);
    if (Unit* m = MissilesCreateMissile(game, &p))
    {
        const MissilesRecord* mrow = DataTblsGetMissilesRecord(row->wSrvmissilea);
        // With calc2 at 20 and a missile parameter of 5 the missile lives 25 frames; a sum below 1
        // becomes 1. The path limit and both frame counters take the same number, so they run out
        // together.
        const std::int32_t life = std::clamp<std::int64_t>(
            std::int64_t{sCalc(unit, row->nCalc[1], skillId, level)} + mrow->nParam[1], 1, 0x7FFF);
        if (DynamicPath* mp = UnitsGetPath(m))
            PathSetStepLimits(mp, life);
        MissileSetTotalFrames(m, life);
        MissileSetCurrentFrame(m, life);
    }
    SkillsRewindInfernoAnim(row, unit);
    // Both conditions must hold, so clearing the state stops the stream at the next step even if
    // time is left.
    if (sNow(game) < SkillsGetTargetUnitId(used) && StatesHasState(unit, SKILLS_STATE_CHANNEL))
    {
        // The end of the mode is held back while the channel runs, and the old step is removed so
        // that no more than one is waiting.
        EventRemoveUnitEvents(game, unit, EVENT_MODE_END, 0);
        EventRemoveUnitEvents(game, unit, EVENT_MODE_STEP, 0);
        EventAddUnitEvent(game, unit, EVENT_MODE_STEP, sNow(game) + kChannelStepFrames, 0, 0);
        return 1;
    }
    // The channel is over: a monster thinks again later; a player, who has no AI event, ends
    // its mode on the next frame (else it would stay in the skill mode for good).
    EventRemoveUnitEvents(game, unit, EVENT_MODE_STEP, 0);
    StatesSetUnitState(unit, SKILLS_STATE_CHANNEL, 0);
    if (StatList* list = StatsGetModifierList(unit, SKILLS_STATE_CHANNEL))
        sRetire(game, unit, list);
    if (unit->unitType == UNIT_MONSTER)
        EventAddUnitEvent(game, unit, MONSTER_EVENT_AI, sNow(game) + kChannelAiFrames, 0, 0);
    else
    {
        EventRemoveUnitEvents(game, unit, EVENT_MODE_END, 0);
        EventAddUnitEvent(game, unit, EVENT_MODE_END, sNow(game) + 1, 0, 0);
    }
    return 1;
}

// A null game or caster also gives null, and callers rely on that: once they hold a target, they
// use the unit without checking it. The test for a fighter comes first because it accepts null,
// which the later ones are then spared.
Unit* SkillsGetStrikeTarget(SGAMEDATA* game, Unit* caster)
{
    Unit* target = game && caster ? SUnitGetActionTarget(game, caster) : nullptr;
    return sFighter(target) && target != caster && !SUnitIsDead(target) &&
                   SkillsCanAffectUnit(caster, target, SkillsFilter::Default)
               ? target
               : nullptr;
}
