/*
 * Drives a monster from one mode to the next. MonsterModePrepareChange fills a change and
 * MonsterModeApplyChange carries it out: it sets up the path, runs the start function from the
 * mode's row in kModeTable, then queues events for whatever mode the unit ended up in. Frame
 * functions advance an action; end functions lead back to neutral, into another mode or straight
 * to the AI. Path, speed and step overrides wait in the unit's MoveRequestRecord until the next
 * path setup consumes them. Death cleanup, treasure and mode missiles are handled here too, and
 * skill and quest work is reached through optional hooks.
 */
#include "monsters/monster_modes.h"
#include "model/stats/stat_ids.h"
#include "monsters/monster_mods.h"
#include "monsters/monster_region.h"

#include "levels/dungeon.h"
#include "model/paths/dynamic_path.h"
#include "model/monster_class.h"
#include "model/paths/path_move.h"
#include "model/paths/path_types.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_combat.h"
#include "monsters/monster_data.h"
#include "monsters/monster_events.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_internal.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/game_tasks.h"
#include "server/items/drop_items.h"
#include "server/items/item_create.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "server/unit_events.h"
#include "server/unit_messages.h"
#include "server/unit_warps.h"
#include "tables/chat_text.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "util/mem.h"
#include "util/transport/net_log.h"

namespace
{
constexpr std::uint32_t kModeStartedFlag = 0x00080000;     // third flag byte 0x8
constexpr std::uint32_t kTreasureDroppedFlag = 0x00020000; // third flag byte 0x2
constexpr std::uint32_t kSequenceActedFlag = UNITFLAG_SKILL_ACTED;
// Marks the stat list that holds a monster's speed, so sSetSpeedStat can find it again instead of
// adding another.
constexpr std::uint32_t kSpeedListFlags = 0x4000;
constexpr std::uint32_t kMovingSkillFlag = 0x1, kSkillPathEndFlag = 0x2;
// dwModeFlags has one bit per mode, numbered by the mode itself: GET_HIT is mode 3, so its mask is
// 0x8, and KNOCKBACK, mode 13, gives 0x2000.
constexpr std::uint32_t kMoveGetHitBit = 1u << MONMODE_GET_HIT, kMoveKnockbackBit = 1u << MONMODE_KNOCKBACK;
constexpr std::uint32_t kDeadColBit = 1u << 19;
constexpr std::uint16_t kNoTreasureCollision = 0x801;
constexpr std::uint32_t kStateHidden = 0; // no hide state in the sample's states yet
constexpr std::int32_t kStateMoveSkill = 13, kStateTrail = 22;
constexpr std::uint32_t kEventPeriodic = 8, kEventItemAura = 9;
constexpr std::uint8_t kUnitEventDeathDone = 13;

Unit* sUnitOf(const MonsterModeChange* change) { return change ? change->unit : nullptr; }

MoveRequestRecord* sRequest(Unit* unit)
{
    MonsterServerData* data = MonsterGetData(unit);
    return data ? data->moveRequest : nullptr;
}

bool sDead(Unit* unit) { return SUnitIsDead(unit) != 0; }

// A unit without a path counts as having no points, so the walk and run starts refuse it just like
// a failed search.
std::int32_t sPoints(Unit* unit)
{
    DynamicPath* path = UnitsGetPath(unit);
    return path ? PathGetPointCount(path) : 0;
}

// One step along the path: 1 while going, 2 at its end.
std::int32_t sStepPath(SGAMEDATA* game, Unit* unit)
{
    DynamicPath* path = UnitsGetPath(unit);
    // No path reads as "arrived"; otherwise a walk without one would never end.
    if (!path)
        return 2;
    SUnitCheckPathTarget(game, unit);
    // The room has to be read before the move, because SUnitUpdateRoom is told which room the unit
    // left.
    DungeonRoom* before = UnitsGetRoom(unit);
    const int going = PathMoveUnit(unit, 0);
    if (UnitsGetRoom(unit) != before)
        SUnitUpdateRoom(game, unit, before);
    return going ? 1 : 2;
}

std::int32_t sDoSkill(SGAMEDATA* game, Unit* unit, Skill* skill)
{
    const MonsterSkillHooks& hooks = MonstersGetSkillHooks();
    return hooks.doUsedSkill ? hooks.doUsedSkill(game, unit, skill) : 0;
}

void sCheckSkillTarget(SGAMEDATA* game, Unit* unit)
{
    const MonsterSkillHooks& hooks = MonstersGetSkillHooks();
    if (Skill* skill = UnitsGetUsedSkill(unit); skill && hooks.checkSkillTarget)
        hooks.checkSkillTarget(game, unit, skill);
}

// Releases a deferred death; true when the monster is then dead.
bool sReleaseDeferredDeath(SGAMEDATA* game, Unit* unit)
{
    if (!StatesHasState(unit, MONSTER_STATE_DEFER_DEATH))
        return false;
    // The held skill is ended while the defer state is still set; only then is the state cleared
    // and the unit tested for death.
    if (const MonsterSkillHooks& hooks = MonstersGetSkillHooks(); hooks.endHeldSkill)
        hooks.endHeldSkill(game, unit);
    SUnitSetDeferDeathState(game, unit, 0);
    return sDead(unit);
}

void sStartNeutralToward(SGAMEDATA* game, Unit* unit, Unit* target)
{
    MonsterModeChange change{};
    if (!MonsterModePrepareChange(unit, MONMODE_NEUTRAL, &change))
        return;
    change.targetUnit = target;
    MonsterModeApplyChange(game, &change, 1);
}

// ---- start functions ----

std::int32_t sStartNeutral(SGAMEDATA* game, MonsterModeChange* change)
{
    Unit* unit = sUnitOf(change);
    // The mode is set first, then the AI wake-up is arranged. This function is also the fallback
    // of MonsterModeApplyChange when another start refuses, so it ignores change->mode.
    SUnitSetMode(game, unit, MONMODE_NEUTRAL);
    const std::uint32_t queued = EventGetUnitEventFrame(game, unit, MONSTER_EVENT_AI);
    // An AI event still ahead is kept, so re-entering neutral does not postpone the monster's next
    // thought. The signed difference survives a wrap of the frame counter: queued at 130 with the
    // game at 100 gives 30 and is kept, while 100 at frame 100 gives 0 and a new event is queued.
    if (queued != 0 && static_cast<std::int32_t>(queued - game->frameCount) > 0)
        return 1;
    // The slowed state wins over the monster's own delay, and a zero in the nAiDel column leaves
    // the default in place.
    std::uint32_t delay = MONSTER_AI_DELAY_DEFAULT;
    if (StatesHasState(unit, MONSTER_STATE_SLOWED_AI))
        delay = MONSTER_AI_DELAY_SLOWED;
    else if (const MonStatsRecord* row = MonsterRowOf(unit); row && row->nAiDel[MonsterDifficultyColumn(game)])
        delay = row->nAiDel[MonsterDifficultyColumn(game)];
    MonsterQueueAi(game, unit, delay);
    return 1;
}

std::int32_t sStartAction(SGAMEDATA* game, MonsterModeChange* change)
{
    Unit* unit = sUnitOf(change);
    // Shared start of attacks, casts and skills. When the mode moves, the points tested are those
    // of the search sSetUpPath has just made; none means refusal, except for base class 110, which
    // may act on the spot.
    if (MonsterModeIsMoving(unit, change->mode))
    {
        if (sPoints(unit) <= 0 && MonsterBaseClassOf(unit) != 110)
            return 0;
        if (DynamicPath* path = UnitsGetPath(unit))
            PathCompute(path, unit, 0);
    }
    SUnitSetMode(game, unit, change->mode);
    sCheckSkillTarget(game, unit);
    return 1;
}

std::int32_t sStartWalk(SGAMEDATA* game, MonsterModeChange* change)
{
    // Returning 0 makes MonsterModeApplyChange put the monster in neutral, so a walk without a
    // route becomes a short wait for the AI.
    if (sPoints(change->unit) <= 0)
        return 0;
    SUnitSetMode(game, change->unit, MONMODE_WALK);
    return 1;
}

std::int32_t sStartRun(SGAMEDATA* game, MonsterModeChange* change)
{
    if (sPoints(change->unit) <= 0)
        return 0;
    SUnitSetMode(game, change->unit, MONMODE_RUN);
    return 1;
}

std::int32_t sStartGetHit(SGAMEDATA* game, MonsterModeChange* change)
{
    Unit* unit = sUnitOf(change);
    // A dying or dead monster accepts the hit without changing mode. Returning 0 instead would
    // count as a refusal and go through the fallback handling.
    if (!unit || unit->mode == MONMODE_DEATH || unit->mode == MONMODE_DEAD)
        return 1;
    const MonStats2Record* looks = MonsterLooksOf(unit);
    if (!looks || !(looks->dwModeFlags & kMoveGetHitBit))
        return 0;
    SUnitSetMode(game, unit, MONMODE_GET_HIT);
    return 1;
}

std::int32_t sStartBlock(SGAMEDATA* game, MonsterModeChange* change)
{
    SUnitSetMode(game, change->unit, MONMODE_BLOCK);
    return 1;
}

std::int32_t sStartSkill3(SGAMEDATA* game, MonsterModeChange* change)
{
    SUnitSetMode(game, change->unit, MONMODE_SKILL3);
    return 1;
}

std::int32_t sStartSkill4(SGAMEDATA* game, MonsterModeChange* change)
{
    SUnitSetMode(game, change->unit, MONMODE_SKILL4);
    // Row S4 queues no mode events and has no end function, so this AI event is what gets the
    // monster out of the mode.
    MonsterQueueAi(game, change->unit, MONSTER_AI_DELAY_DEFAULT);
    return 1;
}

std::int32_t sStartSequence(SGAMEDATA* game, MonsterModeChange* change)
{
    Unit* unit = sUnitOf(change);
    SUnitSetMode(game, unit, MONMODE_SEQUENCE);
    // The flag tells whether the sequence has already acted. It must be cleared at every start, or
    // sFrameSequence would skip the skill on event frames 1 and 2.
    unit->flags &= ~kSequenceActedFlag;
    sCheckSkillTarget(game, unit);
    return 1;
}

std::int32_t sStartDead(SGAMEDATA* game, MonsterModeChange* change)
{
    Unit* unit = sUnitOf(change);
    // Coming from DEATH, the cleanup was already done by sStartDeath. Any other way into DEAD has
    // to do it here, and before the mode is set.
    if (unit->mode != MONMODE_DEATH)
        MonsterOnDeath(game, unit, change->direction);
    SUnitSetMode(game, unit, MONMODE_DEAD);
    EventRemoveUnitEvents(game, unit, kEventPeriodic, 0);
    EventRemoveUnitEvents(game, unit, kEventItemAura, 0);
    return 1;
}

std::int32_t sStartKnockback(SGAMEDATA* game, MonsterModeChange* change)
{
    Unit* unit = sUnitOf(change);
    const MonStats2Record* looks = MonsterLooksOf(unit);
    // Both bits are required, because a knockback normally ends in the get-hit mode (see
    // sEndKnockback).
    if (!looks || !(looks->dwModeFlags & kMoveGetHitBit) || !(looks->dwModeFlags & kMoveKnockbackBit))
        return 0;
    if (unit->mode != MONMODE_DEATH)
        if (DynamicPath* path = UnitsGetPath(unit))
        {
            // This replaces the path sSetUpPath made with a short push of type 8: up to 10 steps
            // for base class 78, 5 for others. sEndKnockback restores the type. Without a path the
            // mode stays as it was, yet the change still counts as accepted.
            PathSetType(path, 8);
            PathSetStepLimit(path, MonsterBaseClassOf(unit) == 78 ? 10 : 5);
            PathCompute(path, unit, 0);
            SUnitSetMode(game, unit, MONMODE_KNOCKBACK);
        }
    return 1;
}

std::int32_t sStartDeath(SGAMEDATA* game, MonsterModeChange* change)
{
    Unit* unit = sUnitOf(change);
    SUnitSetMode(game, unit, MONMODE_DEATH);
    // The cleanup comes before the quest hook, the treasure and the kill count, so those see a
    // unit already stripped of its targetable flags and AI events. The room's death ring records
    // the unit id last.
    MonsterOnDeath(game, unit, change->direction);
    if (MonstersGetQuestHooks().deathEvent)
        MonstersGetQuestHooks().deathEvent(game, unit);
    MonsterDropDeathTreasure(game, change);
    MonsterRegionCountKill(game->monsterRegions, unit);
    if (DungeonRoom* room = UnitsGetRoom(unit))
        DungeonPushRingValue(room->deathRing, unit->unitId);
    // The death effects of deathDmg classes (riders, exploding corpses) come with the skills.
    return 1;
}

// ---- frame functions ----

bool sEventFrame(Unit* unit)
{
    // A sequence reports its action through the unit flag, other modes through frame event 1.
    if (unit->mode == MONMODE_SEQUENCE)
        return (unit->flags & kSequenceActedFlag) != 0;
    return unit->frameEvent == 1;
}

std::int32_t sFrameAction(SGAMEDATA* game, Unit* unit)
{
    // A used skill takes over the whole frame; the missile and melee code further down runs only
    // without one. A moving skill acts on its event frame and also when the path ends, where
    // kSkillPathEndFlag tells the skill why it was called. On its other frames it just steps and
    // animates. A skill without the moving flag acts on each call.
    if (Skill* skill = UnitsGetUsedSkill(unit))
    {
        if (skill->flags & kMovingSkillFlag)
        {
            if (sStepPath(game, unit) == 2)
            {
                skill->flags |= kSkillPathEndFlag;
                sDoSkill(game, unit, skill);
            }
            if (!sEventFrame(unit))
            {
                UnitsAdvanceAnimation(unit);
                return 1;
            }
        }
        sDoSkill(game, unit, skill);
        UnitsAdvanceAnimation(unit);
        return 1;
    }
    const bool moving = MonsterModeIsMoving(unit, unit->mode) != 0;
    if (moving)
    {
        sStepPath(game, unit);
        UnitsAdvanceAnimation(unit);
        if (UnitsIsAnimationDone(unit))
            return 2;
        // A moving attack gets past this point only on frame event 1 or 2. A standing one skips
        // the test, so each call of this function is a strike.
        if (unit->frameEvent != 1 && unit->frameEvent != 2)
            return 1;
    }
    // Missile and melee exclude each other: the strike turns to melee only when the mode has no
    // missile at all. The melee hit is queued first because the resolve step works on the pending
    // hit.
    if (!MonsterFireModeMissiles(game, unit, moving ? 1 : 0))
    {
        MonsterQueueMeleeHit(unit, game);
        if (Unit* target = SUnitGetActionTarget(game, unit))
            SUnitDmgResolvePendingHit(game, unit, target);
    }
    return 1;
}

void sEndAction(SGAMEDATA* game, Unit* unit);
void sEndKnockback(SGAMEDATA* game, Unit* unit);

std::int32_t sFrameWalk(SGAMEDATA* game, Unit* unit)
{
    // Rows WL and RN have no end function, so the walk and run frames call sEndAction themselves
    // when the path is used up. The two state hooks run before the step, from the position the
    // monster is about to leave.
    const MonsterSkillHooks& hooks = MonstersGetSkillHooks();
    if (StatesHasState(unit, kStateMoveSkill) && hooks.runMoveStateSkill)
        hooks.runMoveStateSkill(game, unit);
    if (StatesHasState(unit, kStateTrail) && hooks.fireTrailMissile)
        hooks.fireTrailMissile(game, unit);
    if (sStepPath(game, unit) == 2)
    {
        sEndAction(game, unit);
        return 2;
    }
    return 1;
}

std::int32_t sFrameRun(SGAMEDATA* game, Unit* unit)
{
    if (sStepPath(game, unit) == 2)
    {
        sEndAction(game, unit);
        return 2;
    }
    return 1;
}

std::int32_t sFrameDeath(SGAMEDATA* game, Unit* unit)
{
    // Base class 78 keeps sliding along its path until the death animation is over. For the others
    // the first call already turns the death into DEAD.
    if (MonsterBaseClassOf(unit) == 78 && !UnitsIsAnimationDone(unit))
    {
        sStepPath(game, unit);
        UnitsAdvanceAnimation(unit);
        return 1;
    }
    SUnitSetMode(game, unit, MONMODE_DEAD);
    return 1;
}

std::int32_t sFrameSkill3(SGAMEDATA* game, Unit* unit)
{
    sStepPath(game, unit);
    UnitsAdvanceAnimation(unit);
    // SKILL3 flows into SKILL4 by setting the mode directly, without a new change. That bypasses
    // sStartSkill4, so no AI event is queued here.
    if (UnitsIsAnimationDone(unit))
        SUnitSetMode(game, unit, MONMODE_SKILL4);
    return 1;
}

std::int32_t sFrameKnockback(SGAMEDATA* game, Unit* unit)
{
    sStepPath(game, unit);
    UnitsAdvanceAnimation(unit);
    if (UnitsIsAnimationDone(unit))
    {
        sEndKnockback(game, unit);
        return 2;
    }
    return 1;
}

std::int32_t sFrameSequence(SGAMEDATA* game, Unit* unit)
{
    // The end is tested before anything else, so a finished sequence neither steps nor uses its
    // skill again.
    if (UnitsIsAnimationDone(unit))
    {
        sEndAction(game, unit);
        return 2;
    }
    Skill* skill = UnitsGetUsedSkill(unit);
    // Keeps the skill from acting twice in one frame: if the path end has just used it, frame
    // events 1 and 2 are ignored. Frame event 4 is exempt and uses the skill each time, whatever
    // pathDid and the acted flag say.
    bool pathDid = false;
    if (skill && (skill->flags & kMovingSkillFlag) && sStepPath(game, unit) == 2)
    {
        skill->flags |= kSkillPathEndFlag;
        sDoSkill(game, unit, skill);
        pathDid = true;
    }
    if (skill)
    {
        if (unit->frameEvent == 4)
            sDoSkill(game, unit, skill);
        else if ((unit->frameEvent == 1 || unit->frameEvent == 2) && !pathDid &&
                 !(unit->flags & kSequenceActedFlag))
            sDoSkill(game, unit, skill);
    }
    UnitsAdvanceAnimation(unit);
    return 1;
}

std::int32_t sFrameStand(SGAMEDATA* game, Unit* unit)
{
    // Standing modes have nothing to do per frame, so the pending step events are dropped.
    EventRemoveUnitEvents(game, unit, EVENT_MODE_STEP, 0);
    return 1;
}

// ---- end functions ----

void sEndAction(SGAMEDATA* game, Unit* unit)
{
    const MonStatsRecord* base = MonsterBaseRowOf(unit);
    // Some base classes skip the return to neutral after certain modes and think again at once,
    // staying in the mode they are in. Classes 230, 231 and 403 do so after any mode that ends
    // here; class 118, for example, only after a walk.
    if (base && base->nSplEndGeneric)
    {
        const std::int32_t b = MonsterBaseClassOf(unit);
        const std::uint32_t m = unit->mode;
        const bool thinkNow = (b == 110 && m == MONMODE_SKILL1) || (b == 247 && m == MONMODE_SEQUENCE) ||
                              (b == 136 && (m == MONMODE_SKILL3 || m == MONMODE_SKILL4)) || b == 230 || b == 231 ||
                              (b == 118 && m == MONMODE_WALK) || b == 403;
        if (thinkNow)
        {
            MonsterQueueAi(game, unit, 0);
            return;
        }
    }
    if (unit->mode != MONMODE_WALK && unit->mode != MONMODE_RUN)
    {
        // A death held back during the action takes effect now. If the monster turns out dead, it
        // must not be put into neutral.
        if (sReleaseDeferredDeath(game, unit))
            return;
        sStartNeutralToward(game, unit, SUnitGetActionTarget(game, unit));
        return;
    }
    // After a walk or run only the animation mode is changed and the AI is queued for the current
    // frame. Going through a full neutral change would bring in the neutral delay and a visible
    // pause between two stretches of walking.
    UnitsSetAnimMode(unit, MONMODE_NEUTRAL);
    MonsterQueueAi(game, unit, 0);
}

void sEndDeath(SGAMEDATA* game, Unit* unit)
{
    // DEAD is set before the event runs and before the special endings. nSplEndDeath 2 then kills
    // the unit this one interacts with; 1 turns the monster into its first minion class in neutral
    // and, if that worked, rearms its AI, which MonsterOnDeath had stopped.
    SUnitSetMode(game, unit, MONMODE_DEAD);
    SUnitEventRun(game, kUnitEventDeathDone, unit, nullptr, 0);
    const MonStatsRecord* row = MonsterRowOf(unit);
    if (!row)
        return;
    if (row->nSplEndDeath == 2)
    {
        if (Unit* other = SUnitGetInteractUnit(game, unit))
            SUnitDmgKillUnit(game, other, unit, 0);
    }
    else if (row->nSplEndDeath == 1 && row->nMinion[0] >= 0)
    {
        if (MonsterChangeClass(game, unit, static_cast<std::uint32_t>(row->nMinion[0]), MONMODE_NEUTRAL))
            MonsterRearmAi(game, unit);
    }
}

void sEndKnockback(SGAMEDATA* game, Unit* unit)
{
    // Undoes the type 8 that sStartKnockback set, whichever way the function goes on.
    if (DynamicPath* path = UnitsGetPath(unit))
        PathRestoreType(path);
    const MonStats2Record* looks = MonsterLooksOf(unit);
    // Without a get-hit mode there is nothing to follow the push, so the AI resumes one frame
    // later. Base class 78 also skips the hit but waits the normal or slowed delay.
    if (!looks || !(looks->dwModeFlags & kMoveGetHitBit))
    {
        MonsterQueueAi(game, unit, 1);
        return;
    }
    if (MonsterBaseClassOf(unit) == 78)
    {
        MonsterQueueAi(game, unit,
                       StatesHasState(unit, MONSTER_STATE_SLOWED_AI) ? MONSTER_AI_DELAY_SLOWED
                                                                     : MONSTER_AI_DELAY_DEFAULT);
        return;
    }
    unit->hitClass = 160;
    MonsterModeChange change{};
    if (MonsterModePrepareChange(unit, MONMODE_GET_HIT, &change))
        MonsterModeApplyChange(game, &change, 1);
}

void sEndToSkill1(SGAMEDATA* game, Unit* unit)
{
    // Ends the attack rows of class 403: the attack leads into SKILL1 against the same action
    // target. The AI is queued for the current frame whether or not that change could be prepared.
    MonsterModeChange change{};
    if (MonsterModePrepareChange(unit, MONMODE_SKILL1, &change))
    {
        change.targetUnit = SUnitGetActionTarget(game, unit);
        MonsterModeApplyChange(game, &change, 1);
    }
    MonsterQueueAi(game, unit, 0);
}

void sEndSkill3(SGAMEDATA*, Unit*) {}

// Each row holds the start, frame and end functions and whether an apply queues mode events. Rows
// 4 to 19 are the modes in order, at index mode + 4, so WALK, mode 2, is row 6. Rows 0 to 3 and 20
// are reached only through the exceptions in MonsterGetModeRowIndex. Moving a row means changing
// the indexes there too.
constexpr MonsterModeRow kModeTable[21] = {
    {sStartAction, sFrameAction, sEndAction, 1},          // 0: override, mode 11
    {sStartAction, sFrameAction, sEndAction, 1},          // 1: override, mode 10
    {sStartAction, sFrameAction, sEndToSkill1, 1},        // 2: override, modes 4-5
    {sStartAction, sFrameAction, sEndToSkill1, 1},        // 3: override, modes 8-9
    {sStartDeath, sFrameDeath, sEndDeath, 1},             // DT
    {sStartNeutral, sFrameStand, nullptr, 0},             // NU
    {sStartWalk, sFrameWalk, nullptr, 1},                 // WL
    {sStartGetHit, sFrameStand, sEndAction, 1},           // GH
    {sStartAction, sFrameAction, sEndAction, 1},          // A1
    {sStartAction, sFrameAction, sEndAction, 1},          // A2
    {sStartBlock, sFrameStand, sEndAction, 1},            // BL
    {sStartAction, sFrameAction, sEndAction, 1},          // SC
    {sStartAction, sFrameAction, sEndAction, 1},          // S1
    {sStartAction, sFrameAction, sEndAction, 1},          // S2
    {sStartSkill3, sFrameSkill3, sEndSkill3, 0},          // S3
    {sStartSkill4, sFrameStand, nullptr, 0},              // S4
    {sStartDead, sFrameStand, nullptr, 0},                // DD
    {sStartKnockback, sFrameKnockback, sEndKnockback, 1}, // KB
    {sStartSequence, sFrameSequence, sEndAction, 1},      // SQ
    {sStartRun, sFrameRun, nullptr, 1},                   // RN
    {sStartAction, sFrameAction, sEndAction, 1},          // 20: override, mode 11
};

// The path part of an apply: target, overrides, path search and its retry.
void sSetUpPath(SGAMEDATA* game, MonsterModeChange* change, Unit* unit)
{
    DynamicPath* path = UnitsGetPath(unit);
    MoveRequestRecord* request = sRequest(unit);
    if (!path || !request)
        return;
    // A target unit takes precedence; the coordinates count only without one.
    if (change->targetUnit)
        PathSetTargetUnit(path, change->targetUnit);
    else
        PathSetTarget(path, static_cast<std::int32_t>(change->x), static_cast<std::int32_t>(change->y));
    PathSetStepBudget(path, 20);
    std::uint32_t type = request->pathTypeOverride ? request->pathTypeOverride : change->pathKind;
    const std::uint32_t speed =
        request->speedOverride ? static_cast<std::uint32_t>(request->speedOverride) : change->speed;
    const std::uint32_t step = request->stepLimitOverride ? request->stepLimitOverride : change->stepLimit;
    // The overrides serve one change only. They are cleared even when this change needs no path,
    // or they would leak into a later, unrelated move. If the unit has no path, the early return
    // leaves them waiting.
    request->pathTypeOverride = 0;
    request->speedOverride = 0;
    request->stepLimitOverride = 0;
    std::int32_t mark = -1;
    if (type != MONSTER_PATH_NONE)
    {
        PathSetStepLimits(path, step ? static_cast<std::int32_t>(step) : 5);
        Unit* target = PathGetTargetUnit(path);
        const auto tx = static_cast<std::uint32_t>(PathGetTargetX(path));
        const auto ty = static_cast<std::uint32_t>(PathGetTargetY(path));
        // moveCounter belongs to one goal, so a new target unit or a target that has moved starts
        // it from zero.
        if (target != request->lastTargetUnit || tx != request->lastTargetX || ty != request->lastTargetY)
        {
            request->lastTargetUnit = target;
            request->lastTargetX = tx;
            request->lastTargetY = ty;
            request->moveCounter = 0;
        }
        // Ordinary moves ask for MONSTER_PATH_COMPUTE, which becomes type 13 here. That is why 13
        // is on the retry list below: an ordinary move that finds no points is searched once more
        // with MONSTER_PATH_RETRY_TYPE. Types not on the list keep their empty path, and the start
        // function then has to refuse or cope.
        if (type == MONSTER_PATH_COMPUTE)
            type = 13;
        PathSetType(path, static_cast<std::int32_t>(type));
        PathCompute(path, unit, 0);
        if (PathGetPointCount(path) > 0)
        {
            UnitsMarkUpdated(unit);
            request->moveCounter = 0;
        }
        else if (type == 2 || type == 7 || type == 9 || type == 13)
        {
            UnitsMarkUpdated(unit);
            PathSetType(path, MONSTER_PATH_RETRY_TYPE);
            PathCompute(path, unit, 0);
        }
        // The mark is 10 when a path was searched toward a unit, and -1 for bare coordinates, type
        // 1 or no search at all.
        mark = type == 1 ? -1 : (PathGetTargetUnit(path) ? 10 : -1);
    }
    request->targetMark = mark;
    request->appliedSpeed = speed;
    // The game's per-path-type counters are kept once something reads them.
    MonsterSetAttackStats(unit, change->mode);
    MonsterModsOnModeStart(game, unit);
}

void sSetSpeedStat(Unit* unit, std::uint32_t speed)
{
    // The same list is reused for every change, so a new speed overwrites the old one rather than
    // adding to it. The animation speed is worked out last because the stat must be in place by
    // then.
    StatList* list = StatsGetModifierListByFlags(unit, kSpeedListFlags);
    if (!list)
    {
        list = StatsAllocList(unit->pool, kSpeedListFlags | 0x4, 0, unit->unitType, unit->unitId);
        StatsAddListToUnit(unit, list, 1);
    }
    StatsSetStatInList(list, kStatVelocityPercent, static_cast<std::int32_t>(speed), 0);
    UnitsSetupAnimSpeed(unit);
}
} // namespace

int MonsterModePrepareChange(Unit* unit, std::uint32_t mode, MonsterModeChange* change)
{
    if (!change)
        return 0;
    if (mode >= MONMODE_COUNT)
    {
        NetLogLine("[MONSTERS] mode %u asked of a monster; refused", mode);
        return 0;
    }
    // The used skill is cleared here, so a caller that starts a skill must set it after preparing
    // the change. A refused mode returns earlier and leaves both the skill and the change
    // untouched.
    UnitsSetUsedSkill(unit, nullptr);
    *change = MonsterModeChange{};
    change->mode = mode;
    change->unit = unit;
    change->pathKind = MonsterModeIsMoving(unit, mode) ? MONSTER_PATH_COMPUTE : MONSTER_PATH_NONE;
    return 1;
}

int MonsterModeIsMoving(Unit* unit, std::uint32_t mode)
{
    // Walk, run, knockback and sequence move by definition. Attacks, cast and skills move only if
    // the bit of that mode is set in dwModeMoves: for ATTACK1, mode 4, that is 0x10. The answer
    // decides whether a path is searched and which kind of mode events is queued.
    if (!unit || mode >= MONMODE_COUNT)
        return 0;
    switch (mode)
    {
    case MONMODE_WALK:
    case MONMODE_KNOCKBACK:
    case MONMODE_SEQUENCE:
    case MONMODE_RUN:
        return 1;
    case MONMODE_ATTACK1:
    case MONMODE_ATTACK2:
    case MONMODE_CAST:
    case MONMODE_SKILL1:
    case MONMODE_SKILL2:
    case MONMODE_SKILL3:
    case MONMODE_SKILL4:
    {
        const MonStats2Record* looks = MonsterLooksOf(unit);
        return looks && (looks->dwModeMoves & (1u << mode)) ? 1 : 0;
    }
    default:
        return 0;
    }
}

int MonsterGetModeRowIndex(Unit* unit, std::uint32_t mode)
{
    const MonStatsRecord* row = MonsterRowOf(unit);
    if (!row || mode >= MONMODE_COUNT)
        return -1;
    // Exceptions for classes whose row sets nSplGetModeChart; they go by classId, not by the base
    // class. Class 403 in ATTACK1 gets row 2, which ends in SKILL1, while without the flag it gets
    // the usual row 8. A mode with no exception falls through to mode + 4.
    if (row->nSplGetModeChart)
    {
        switch (unit->classId)
        {
        case 243:
        case 333:
        case 705:
            if (mode == MONMODE_SKILL4)
                return 0;
            if (mode == MONMODE_SKILL3)
                return 1;
            break;
        case 403:
            if (mode == MONMODE_ATTACK1 || mode == MONMODE_ATTACK2)
                return 2;
            if (mode == MONMODE_SKILL1 || mode == MONMODE_SKILL2)
                return 3;
            break;
        case 417:
        case 418:
            if (mode == MONMODE_SKILL4)
                return 20;
            break;
        case 543:
        case 544:
        case 570:
        case 709:
            // SKILL3 borrows the cast row, 4 + 7 = 11. sStartAction sets change->mode, so the unit
            // is still shown in SKILL3, but it acts like a cast instead of flowing into SKILL4.
            if (mode == MONMODE_SKILL3)
                return 4 + MONMODE_CAST;
            break;
        default:
            break;
        }
    }
    return 4 + static_cast<int>(mode);
}

const MonsterModeRow* MonsterGetModeRow(Unit* unit, std::uint32_t mode)
{
    const int index = MonsterGetModeRowIndex(unit, mode);
    return index < 0 ? nullptr : &kModeTable[index];
}

void MonsterModeFallBackToNeutral(SGAMEDATA* game, Unit* unit, std::uint32_t mode)
{
    UnitsSetUsedSkill(unit, nullptr);
    // A corpse whose death change failed stays as it is; neutral would stand it up again.
    if ((mode == MONMODE_DEATH || mode == MONMODE_DEAD) && sDead(unit))
        return;
    MonsterModeChange change{};
    if (MonsterModePrepareChange(unit, MONMODE_NEUTRAL, &change))
        MonsterModeApplyChange(game, &change, 1);
}

std::int32_t MonsterModeApplyChange(SGAMEDATA* game, MonsterModeChange* change, int plain)
{
    Unit* unit = sUnitOf(change);
    MonsterServerData* data = MonsterGetData(unit);
    if (!game || !data)
        return 0;
    // A movement skill keeps state 54 while it flies; a hit or a death meanwhile lands here.
    if (sReleaseDeferredDeath(game, unit))
        return 1;
    if (!sDead(unit))
        PathAddUnitCollisionIfAny(unit);
    // lastMode remembers the mode being left; neutral is not recorded. The get-hit that follows a
    // knockback keeps KNOCKBACK as the remembered mode. A stored value of MONMODE_COUNT or more is
    // a preset: MONMODE_COUNT + 2 becomes 2 here, and the mode being left is ignored.
    if (unit->mode != MONMODE_NEUTRAL)
    {
        const std::uint32_t old = data->lastMode;
        if (old < MONMODE_COUNT)
            data->lastMode =
                unit->mode == MONMODE_GET_HIT && old == MONMODE_KNOCKBACK ? MONMODE_KNOCKBACK : unit->mode;
        else
            data->lastMode = old - MONMODE_COUNT;
    }
    // A get-hit needs no path, so pending overrides survive it and apply to the next change.
    if (change->mode != MONMODE_GET_HIT)
        sSetUpPath(game, change, unit);
    const MonsterModeRow* row = MonsterGetModeRow(unit, change->mode);
    if (!row || !row->start)
    {
        MonsterModeFallBackToNeutral(game, unit, change->mode);
        return 0;
    }
    const std::int32_t result = row->start(game, change);
    // A refused start ends in neutral, unless the monster is dead and the change was not a death
    // itself. The function goes on after the neutral start but still returns 0, so the caller
    // learns that its mode was not taken.
    if (!result)
    {
        UnitsSetUsedSkill(unit, nullptr);
        if (change->mode != MONMODE_DEATH && change->mode != MONMODE_DEAD && sDead(unit))
            return 1;
        sStartNeutral(game, change);
    }
    unit->flags |= kModeStartedFlag;
    SUnitResetAnimation(unit);
    if (data->moveRequest && data->moveRequest->appliedSpeed)
        sSetSpeedStat(unit, data->moveRequest->appliedSpeed);
    // With plain set, a mode that was really entered keeps no used skill, and sFrameAction then
    // takes the missile or melee way. Callers that pass 0 keep the skill they set.
    if (plain && unit->mode == change->mode)
        UnitsSetUsedSkill(unit, nullptr);
    // Events of the old mode go before the new ones are queued; the other way round would delete
    // both.
    SUnitRemoveModeEvents(game, unit);
    // The row is looked up again by unit->mode, because the start may have ended elsewhere: a
    // refused walk is now neutral, and a hit on a dying monster is still DEATH.
    const MonsterModeRow* current = MonsterGetModeRow(unit, unit->mode);
    if (!current)
    {
        MonsterModeFallBackToNeutral(game, unit, unit->mode);
        return 0;
    }
    if (current->queueEvents)
    {
        if (MonsterModeIsMoving(unit, unit->mode))
            SUnitQueueFramelessModeEvent(game, unit);
        else
            SUnitQueueAnimEvents(game, unit);
    }
    if (unit->mode == MONMODE_GET_HIT)
        if (DynamicPath* path = UnitsGetPath(unit))
        {
            PathSetType(path, 0);
            PathSetStepLimits(path, 0);
        }
    MonsterModsOnModeApplied(game, unit);
    return result;
}

MoveRequestRecord* MonsterAllocMoveRequest(SGAMEDATA*)
{
    auto* r = static_cast<MoveRequestRecord*>(POOL_ALLOC(0, sizeof(MoveRequestRecord), 0));
    *r = MoveRequestRecord{};
    return r;
}

void MonsterFreeMoveRequest(SGAMEDATA*, MoveRequestRecord* request)
{
    // Must stay paired with the pool 0 allocation in MonsterAllocMoveRequest; null is accepted.
    if (request)
        POOL_FREE(0, request);
}

void MonsterSetMoveParams(MoveRequestRecord* request, std::uint32_t pathType, std::int32_t speed,
                          std::uint32_t stepLimit)
{
    if (!request)
        return;
    // Zero means "leave as it is", so one parameter can be set without disturbing the others;
    // MonsterClearMoveParams is the way to reset them. The values last until sSetUpPath reads
    // them.
    if (pathType)
        request->pathTypeOverride = pathType;
    if (speed)
        request->speedOverride = speed;
    // The cap has to come before the cast to eight bits: 300 narrowed directly would become 44.
    if (stepLimit)
        request->stepLimitOverride =
            static_cast<std::uint8_t>(std::min<std::uint32_t>(stepLimit, MONSTER_STEP_LIMIT_MAX));
}

void MonsterClearMoveParams(Unit* unit)
{
    if (MoveRequestRecord* r = sRequest(unit))
    {
        r->pathTypeOverride = 0;
        r->speedOverride = 0;
        r->stepLimitOverride = 0;
    }
}

void MonsterSetMode(SGAMEDATA* game, Unit* unit, std::uint32_t mode, Unit* target)
{
    MonsterModeChange change{};
    if (!MonsterModePrepareChange(unit, mode, &change))
        return;
    change.targetUnit = target;
    // Only a death with a known target takes over the path's current direction, which
    // MonsterOnDeath later writes back for the corpse.
    if (mode == MONMODE_DEATH && target)
        if (DynamicPath* path = UnitsGetPath(unit))
            change.direction = static_cast<std::uint8_t>(PathGetDirection(path));
    MonsterModeApplyChange(game, &change, 1);
}

void MonsterOnDeath(SGAMEDATA* game, Unit* unit, std::uint8_t direction)
{
    if (!unit)
        return;
    // Text above the monster is freed once; clearing the pointer keeps a later pass from freeing
    // it again.
    if (unit->chatText)
    {
        ChatFreeText(0, reinterpret_cast<ChatText*>(unit->chatText));
        unit->chatText = nullptr;
        UnitsMarkUpdated(unit);
    }
    AiGeneralPassLeadership(unit);
    TargetsRemoveUnit(game, unit);
    unit->flags &= ~(UNITFLAG_TARGETABLE | UNITFLAG_TARGETABLE2 | UNITFLAG_HIT);
    StatsRemoveListsAtDeath(unit);
    StatesDropOnDeath(unit, MonstersIsBoss(MonsterRowOf(unit), unit));
    (void)kStateHidden;
    const MonStats2Record* looks = MonsterLooksOf(unit);
    DynamicPath* path = UnitsGetPath(unit);
    if (path)
    {
        // The footprint is changed to that of a corpse unless the looks row has bit 19 set.
        // Missing looks count as the bit not being set.
        if (!(looks && (looks->dwFlags & kDeadColBit)))
            PathSetDeathFootprint(unit, 1);
        PathSetDirection(path, direction);
    }
    MonsterRemoveAiEvents(game, unit);
}

void MonsterDropTreasure(SGAMEDATA* game, Unit* unit, int flag, const MonsterModeChange* change)
{
    MonsterServerData* data = MonsterGetData(unit);
    const MonStatsRecord* row = data ? data->monStats : nullptr;
    if (!game || !row)
        return;
    // Columns of wTreasureClass: 0 for plain monsters, 1 for type flag 0x4, 2 for 0x8, 3 for the
    // quest drop. A superunique uses its own row, or column 2 if that is missing. Flag 0x4 is
    // tested first, so a monster with both flags on difficulty 1 takes [1][1].
    const std::int32_t d = std::min<std::int32_t>(game->difficulty, 2);
    std::uint16_t tc = row->wTreasureClass[d][0];
    if (data->superUniqueIndex != 0xFFFF)
    {
        const SuperUniquesRecord* su = DataTblsGetSuperUniqueRecord(data->superUniqueIndex);
        tc = su ? su->wTC[d] : row->wTreasureClass[d][2];
    }
    else if (data->typeFlags & 0x4)
        tc = row->wTreasureClass[d][1];
    else if (data->typeFlags & 0x8)
        tc = row->wTreasureClass[d][2];
    Unit* killer = change ? change->targetUnit : nullptr;
    // The quest class replaces whatever was chosen above until the hook reports the quest drop as
    // done. Without a hook or a player to ask, it counts as not done. A killer that is not a
    // player is asked for its target unit instead. Without a killer the quest column is never
    // used.
    if (row->nTCQuestId && row->wTreasureClass[d][3] != MONSTERS_NO_ROW && killer)
    {
        Unit* player = killer->unitType == UNIT_PLAYER ? killer : AiGeneralGetTargetUnit(killer);
        const MonsterQuestHooks& quests = MonstersGetQuestHooks();
        const bool done = player && quests.questDropDone &&
                          quests.questDropDone(game, player, d, row->nTCQuestId, row->nTCQuestCP);
        if (!done)
            tc = row->wTreasureClass[d][3];
    }
    if (tc == MONSTERS_NO_ROW)
        return;
    const std::int32_t itemLevel = ItemsGetUnitLevel(game, unit, DungeonGetLevelIdOfRoom(UnitsGetRoom(unit)));
    ItemsDropLevelTreasure(game, unit, killer, tc, 0, itemLevel, flag, nullptr, nullptr, 0);
}

void MonsterDropDeathTreasure(SGAMEDATA* game, const MonsterModeChange* change)
{
    Unit* unit = sUnitOf(change);
    // Class 344 never drops: its row is not meant to die through this mode.
    if (!unit || unit->classId == MONSTER_CLASS_DEATHLESS)
        return;
    if (unit->flags & kTreasureDroppedFlag)
        return;
    // No treasure falls where the collision at the monster's position has a bit of 0x801. A unit
    // without a path skips this test.
    if (DynamicPath* path = UnitsGetPath(unit); path && (PathGetCollisionAtPosition(path) & kNoTreasureCollision))
        return;
    MonsterDropTreasure(game, unit, 0, change);
}

void MonsterDropTreasureFor(Unit* unit, Unit* killer, int flag)
{
    // Drops on request: the change carries only the unit and the killer, and the class, flag and
    // collision tests of MonsterDropDeathTreasure do not apply.
    MonsterModeChange change{};
    change.unit = unit;
    change.targetUnit = killer;
    MonsterDropTreasure(unit ? unit->game : nullptr, unit, flag, &change);
}

int MonsterFireModeMissiles(SGAMEDATA* game, Unit* unit, int moving)
{
    // 0 means the mode has no missile and lets sFrameAction go on to melee. From here on the
    // result is 1 even if nothing could be fired, so a ranged attack never turns into a melee hit.
    const std::int32_t missile = MonstersGetModeMissile(unit, moving);
    if (missile < 0)
        return 0;
    const MonsterSkillHooks& hooks = MonstersGetSkillHooks();
    const std::int32_t level = (unit->flags & UNITFLAG_SELECTABLE << 8) ? StatsGetUnitStat(unit, kStatLevel, 0)
                                                                        : MonsterSkillBonus(game) + 1;
    Unit* target = SUnitGetActionTarget(game, unit);
    DynamicPath* path = UnitsGetPath(unit);
    // The aim is the target's position, else the path's target point, else the monster's own
    // position.
    std::int32_t tx = target ? UnitsGetX(target) : (path ? PathGetTargetX(path) : UnitsGetX(unit));
    std::int32_t ty = target ? UnitsGetY(target) : (path ? PathGetTargetY(path) : UnitsGetY(unit));
    if (!hooks.fireMissile || !hooks.fireMissile(game, unit, missile, level, tx, ty, target))
        return 1;
    if (MonsterBaseClassOf(unit) != 63)
        return 1;
    const MonStatsRecord* row = MonsterRowOf(unit);
    const std::int32_t copies = row ? row->nAiParam[2][MonsterDifficultyColumn(game)] : 0;
    Seed seed{};
    // Seeded from the unit id, so the same monster scatters its extra missiles the same way on
    // every shot.
    SeedSet(&seed, 0x2F6B1D39, unit->unitId);
    std::int32_t ox = 5, oy = 5;
    // The extra missiles are aimed at points, not at the unit, so the path's target unit is taken
    // off while they are fired and the action target is put on it afterwards.
    if (path)
        PathSetTargetUnit(path, nullptr);
    for (std::int32_t i = 0; i < copies; ++i)
    {
        // Each odd roll flips a sign, and the flips carry over to the next copy. Aimed at (100,
        // 100), an odd and then an even roll give (95, 105); two odd rolls after that give (105,
        // 95). Every copy lands on one of the four corners 5 away from the aim.
        if (SeedStep(&seed) & 1)
            ox = -ox;
        if (SeedStep(&seed) & 1)
            oy = -oy;
        hooks.fireMissile(game, unit, missile, 1, tx + ox, ty + oy, nullptr);
    }
    if (path)
        PathSetTargetUnit(path, target);
    return 1;
}
