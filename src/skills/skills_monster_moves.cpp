/*
 * Carries monsters through burrowing, leaping, pathing, teleporting and casting a random curse, as
 * start and do entries that return 1 when they act and 0 when they refuse. The leap is the one
 * move that spans many calls. Its start entry rolls the hit, reserves the landing spot and stores
 * everything in the used skill's record; its do entry then reads the stage from that record's
 * flags and takes off, flies, lands or rebounds. Should the mode end early, the end functions find
 * the record by the same flags and undo the reservation.
 */
#include "skills/skills_monster_moves.h"

#include <algorithm>

#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_combat.h"
#include "monsters/monster_spawn.h"
#include "server/combat/damage.h"
#include "levels/dungeon.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/unit_messages.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "skills/skills_curses.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_monster_summons.h"
#include "skills/skills_states.h"
#include "skills/skills_targets.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::uint32_t kTargetable = 0x2 | 0x4 | 0x8;
constexpr std::uint32_t kBurrowMask = 0x1000;
// Pattern 1 also stands in for the collision pattern of a unit that has no path.
constexpr std::int32_t kBurrowPattern = 1, kLeaveBurrowPattern = 5;
constexpr std::int32_t kNoLeapState = 1;
constexpr std::int32_t kLeapStartFunc = 47;
constexpr std::int32_t kReboundBase = 78;
constexpr std::int32_t kStrikeEvent = 2;
constexpr std::uint8_t kShare = 128;
constexpr std::uint32_t kSkillMode = 8;
constexpr std::uint32_t kFlyFlag = 0x100;
constexpr std::uint32_t kTeleportedFlag2 = 0x10000;
constexpr std::int32_t kFlightPathType = 9, kReboundPathType = 8;
constexpr std::int32_t kPathTypeDirect = 2, kPathTypeStraight = 1;
// Stored in place of a struck unit's type and id when the leap had no target; the landing code
// tests the id against it before looking a unit up.
constexpr std::uint32_t kNoId = 0xFFFFFFFFu;
constexpr std::uint16_t kNone = 0xFFFF;

// Players, objects and monsters without a stats row give -1, so a comparison with a real base id
// simply fails for them.
std::int32_t sBaseOf(const Unit* unit)
{
    if (unit->unitType != UNIT_MONSTER)
        return -1;
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    return row ? row->nBaseId : -1;
}

DungeonRoom* sNearRoomAt(Unit* unit, std::int32_t x, std::int32_t y)
{
    DungeonRoom* room = UnitsGetRoom(unit);
    return room ? MonsterRoomAt(room, x, y) : nullptr;
}

// The low 8 bits of framePos are a fraction of a frame. 0x2C0 becomes 0x2FF + 1 = 0x300, while
// 0x300 is whole already and stays.
void sRoundUpFrame(Unit* unit)
{
    if (unit->framePos & 0xFF)
        unit->framePos = (unit->framePos | 0xFF) + 1;
}

std::int32_t sPattern(Unit* unit)
{
    DynamicPath* path = UnitsGetPath(unit);
    return path ? PathGetCollisionPattern(path) : kBurrowPattern;
}

// The landing spot's reservation, and the masks a landed unit has again.
void sLand(Unit* unit, Skill* used)
{
    // The record's target id and type slots hold the landing spot's x and y during a leap, as
    // SkillsStartLeap wrote them; they don't identify a unit here.
    const auto x = static_cast<std::int32_t>(SkillsGetTargetUnitId(used));
    const auto y = static_cast<std::int32_t>(SkillsGetTargetUnitType(used));
    // Read before the flags are cleared below, because only a leap that took off has masks and a
    // path type to get back.
    const bool flying = SkillsGetFlags(used) & kFlyFlag;
    // A unit being removed has left its room already; its act still finds the spot's.
    DungeonRoom* room = UnitsGetRoom(unit) ? sNearRoomAt(unit, x, y) : DungeonFindRoomInAct(unit->act, x, y);
    if (room)
        CollisnClearMaskForPattern(room, x, y, sPattern(unit), SKILLS_LEAP_SPOT_MASK);
    // With the flags at zero sIsLeapRecord no longer matches, so a later SkillsEndLeap can't clear
    // the spot a second time after another unit may have reserved it.
    SkillsSetFlags(used, 0);
    if (DynamicPath* path = UnitsGetPath(unit); path && flying)
    {
        PathSetFootprintMask(path, SKILLS_LEAP_LANDED_FOOTPRINT);
        PathSetBlockMask(path, SKILLS_LEAP_LANDED_BLOCK);
        PathRestoreType(path);
    }
}

// The take-off dropped the mode's end; once down, the mode ends with its animation.
void sQueueModeEndAfterAnim(SGAMEDATA* game, Unit* unit)
{
    // At frame 10 of 16 the mode ends 6 frames from now. On or past the last frame the wait is
    // still 1, so the event falls in a coming frame and not in the current one.
    std::int32_t frame = 0, count = 0;
    UnitsGetAnimFrame(unit, &frame, &count);
    EventRemoveUnitEvents(game, unit, EVENT_MODE_END, 0);
    EventAddUnitEvent(game, unit, EVENT_MODE_END,
                      game->frameCount + static_cast<std::uint32_t>(std::max(count - frame, 1)), 0, 0);
}

// Matches a leap that is prepared (0x80) or in the air (0x100). The value 1 left by a rebound or
// by SkillsStartPathToTarget has neither bit and is passed over.
bool sIsLeapRecord(const Skill* s)
{
    const SkillsRecord* row = SkillsGetRow(SkillsGetSkillId(s));
    return row && row->wSrvstfunc == kLeapStartFunc && (SkillsGetFlags(s) & (SKILLS_LEAP_PREPARED | kFlyFlag));
}

void sCurseCallback(Unit* unit, void* argument)
{
    SkillsApplyCurse(unit, static_cast<const SkillsCurseRequest*>(argument));
}
} // namespace

// ---- start entries ----

std::int32_t SkillsStartBurrow(SGAMEDATA*, Unit* unit, std::int32_t, std::int32_t)
{
    if (!unit)
        return 0;
    unit->flags &= ~kTargetable;
    PathSetDeathFootprint(unit, 1);
    return 1;
}

std::int32_t SkillsStartUnburrow(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    // Teleports the unit onto its own position first; if that fails, the targetable bits and the
    // collision map stay as they were.
    DungeonRoom* room = unit ? UnitsGetRoom(unit) : nullptr;
    if (!game || !room || !UnitsGetPath(unit))
        return 0;
    if (!SUnitTeleport(game, unit, room, UnitsGetX(unit), UnitsGetY(unit), 0, 0))
        return 0;
    unit->flags |= kTargetable;
    // The room is fetched again because the teleport may have changed it.
    if (DungeonRoom* now = UnitsGetRoom(unit))
        CollisnSetMaskForPattern(now, UnitsGetX(unit), UnitsGetY(unit), kBurrowPattern, kBurrowMask);
    return 1;
}

std::int32_t SkillsStartLeaveBurrow(SGAMEDATA*, Unit* unit, std::int32_t, std::int32_t)
{
    if (!unit)
        return 0;
    unit->flags &= ~kTargetable;
    if (DungeonRoom* room = UnitsGetRoom(unit))
        CollisnClearMaskForPattern(room, UnitsGetX(unit), UnitsGetY(unit), kLeaveBurrowPattern, kBurrowMask);
    return 1;
}

std::int32_t SkillsStartLeap(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    // Each lookup depends on the one before, so a null game, unit, row or used skill ends up as a
    // null path and one test covers them all.
    const SkillsRecord* row = SkillsGetRow(skillId);
    Skill* used = game && unit && row ? UnitsGetUsedSkill(unit) : nullptr;
    DynamicPath* path = used ? UnitsGetPath(unit) : nullptr;
    if (!path || StatesHasState(unit, kNoLeapState))
        return 0;
    Unit* target = SUnitGetActionTarget(game, unit);
    std::int32_t lx = PathGetTargetX(path), ly = PathGetTargetY(path);
    if (target)
    {
        // The spot mirrors the unit through its target: from x 10 over a target at x 14 it lands
        // at 2 * 14 - 10 = 18. Without a target the path's own target point is used.
        lx = 2 * UnitsGetX(target) - UnitsGetX(unit);
        ly = 2 * UnitsGetY(target) - UnitsGetY(unit);
    }
    // Nothing has been changed up to here, so refusing for want of a room leaves an earlier leap's
    // record intact.
    DungeonRoom* room = sNearRoomAt(unit, lx, ly);
    if (!room)
        return 0;
    // It must run before the slots are rewritten below, since it reads the old spot from them.
    SkillsEndLeap(game, unit); // a repeat of the mode keeps one reservation
    if (target)
    {
        DamageRecord record{};
        // The hit is decided at the start and only applied in SkillsDoLeap. A miss is queued too,
        // with the roll's result flags and no rolled damage.
        record.resultFlags = SUnitDmgRollHitResult(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
        if (record.resultFlags & HitResultFlags::Hit)
        {
            record.resultFlags |= row->wResultFlags;
            record.flags |= row->dwHitFlags;
            if (row->dwHitClass != 0)
                record.hitClass = static_cast<std::int32_t>(row->dwHitClass);
            if (unit->unitType == UNIT_MONSTER)
                MonsterSetAttackStats(unit, kSkillMode);
            record.damagePercent = SkillsEvaluateCalc(unit, row->nCalc[0], skillId, level);
            SkillsRollDamage(unit, &record, skillId, level);
        }
        SUnitDmgQueuePendingHit(game, unit, target, &record, kShare);
        // Type and id are kept instead of a pointer, so a target that disappears during the flight
        // is just not found later.
        SkillsSetSecondUnitId(used, target->unitType);
        SkillsSetStepValue(used, target->unitId);
    }
    else
    {
        SkillsSetSecondUnitId(used, kNoId);
        SkillsSetStepValue(used, kNoId);
    }
    // Reserves the spot with the unit's own pattern, the same one sLand clears with; differing
    // patterns would leave stray bits in the map.
    CollisnSetMaskForPattern(room, lx, ly, PathGetCollisionPattern(path), SKILLS_LEAP_SPOT_MASK);
    // A death is put off while the unit leaps; SkillsDoLeap lifts this on landing, and
    // SkillsEndLeap leaves it to its caller.
    SUnitSetDeferDeathState(game, unit, 1);
    SkillsSetTargetUnitId(used, static_cast<std::uint32_t>(lx));
    SkillsSetTargetUnitType(used, static_cast<std::uint32_t>(ly));
    SkillsSetFlags(used, SKILLS_LEAP_PREPARED);
    return 1;
}

std::int32_t SkillsStartPathToTarget(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    Unit* target = game && unit ? SUnitGetActionTarget(game, unit) : nullptr;
    DynamicPath* path = target ? UnitsGetPath(unit) : nullptr;
    Skill* used = path ? UnitsGetUsedSkill(unit) : nullptr;
    if (!used)
        return 0;
    PathSetStepLimits(path, 5);
    // Tries the direct path type first and falls back to the straight one. A result of zero or
    // less counts as no path, and the entry refuses only when both fail.
    PathSetType(path, kPathTypeDirect);
    if (PathCompute(path, unit, 0) <= 0)
    {
        PathSetType(path, kPathTypeStraight);
        if (PathCompute(path, unit, 0) <= 0)
            return 0;
    }
    SkillsSetFlags(used, 1);
    return 1;
}

// ---- do entries ----

std::int32_t SkillsDoLeap(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    // Called repeatedly during one mode. Prepared leads to take-off, flying to another frame in
    // the air or the landing, and neither flag to the closing branch at the end.
    Skill* used = game && unit ? UnitsGetUsedSkill(unit) : nullptr;
    DynamicPath* path = used ? UnitsGetPath(unit) : nullptr;
    if (!path)
        return 0;
    const std::uint32_t flags = SkillsGetFlags(used);
    // Otherwise the animation's own end could finish the mode while the unit is still in the air;
    // landing queues a new end.
    if (flags & (SKILLS_LEAP_PREPARED | kFlyFlag))
        EventRemoveUnitEvents(game, unit, EVENT_MODE_END, 0);
    if (unit->frameEvent == kStrikeEvent)
    {
        // The event is consumed so that the next call goes on with the flight and doesn't resolve
        // the hit again.
        unit->frameEvent = 0;
        const std::uint32_t type = SkillsGetSecondUnitId(used), id = SkillsGetStepValue(used);
        if (Unit* struck = id == kNoId ? nullptr : SUnitFindUnit(game, type, id))
            SUnitDmgResolvePendingHit(game, unit, struck);
        return 1;
    }
    const auto lx = static_cast<std::int32_t>(SkillsGetTargetUnitId(used));
    const auto ly = static_cast<std::int32_t>(SkillsGetTargetUnitType(used));
    const bool rebounds = sBaseOf(unit) == kReboundBase;
    if (flags & kFlyFlag)
    {
        // A flight whose path has run out short of the spot comes down where it is.
        const bool stopped = PathGetPointCount(path) <= 0;
        if (!stopped && (UnitsGetX(unit) != lx || UnitsGetY(unit) != ly))
        {
            // Holds the animation in its airborne part by setting the same sequence frame on every
            // call until the unit is down.
            UnitsSetSequenceFrame(unit, rebounds ? 8 : 0);
            sRoundUpFrame(unit);
            return 1;
        }
        // sLand clears the flags but not the struck unit's type and id, which are therefore still
        // readable below.
        sLand(unit, used);
        SUnitSetDeferDeathState(game, unit, 0);
        sQueueModeEndAfterAnim(game, unit);
        const std::uint32_t type = SkillsGetSecondUnitId(used), id = SkillsGetStepValue(used);
        Unit* struck = id == kNoId ? nullptr : SUnitFindUnit(game, type, id);
        if (rebounds && struck)
        {
            // The value 1 has no leap bit, so the next call skips flight and take-off and reaches
            // the closing branch, which clears it and queues the mode's end anew.
            SkillsSetFlags(used, 1);
            UnitsSetSequenceFrame(unit, 12);
            sRoundUpFrame(unit);
            PathSetPreciseX(path, PathCentre(static_cast<std::uint32_t>(UnitsGetX(unit))));
            PathSetPreciseY(path, PathCentre(static_cast<std::uint32_t>(UnitsGetY(unit))));
            PathSetStepLimits(path, 5);
            PathSetStopDistance(path, 1);
            PathSetTargetUnit(path, nullptr);
            // Bounces on from the spot, away from the struck unit, by twice the distance between
            // them: landing at x 18 beside a unit at x 14 gives 18 + 2 * 4 = 26.
            PathSetTarget(path, lx + 2 * (lx - UnitsGetX(struck)), ly + 2 * (ly - UnitsGetY(struck)));
            PathSetType(path, kReboundPathType);
            PathSetStepLimit(path, 5);
            PathCompute(path, unit, 0);
        }
        return 1;
    }
    if (flags & SKILLS_LEAP_PREPARED)
    {
        // Take-off empties both masks so that the flight neither blocks nor is blocked; sLand
        // restores them because this flag value includes 0x100.
        SkillsSetFlags(used, SKILLS_LEAP_FLYING);
        PathSetBlockMask(path, 0);
        PathSetFootprintMask(path, 0);
        PathSetTarget(path, lx, ly);
        PathSetType(path, kFlightPathType);
        PathSetVelocity(path, SkillsGetBaseSpeed(unit));
        PathCompute(path, unit, 0);
        return 1;
    }
    SkillsSetFlags(used, 0);
    sQueueModeEndAfterAnim(game, unit);
    return 1;
}

std::int32_t SkillsDoTeleportToPathTarget(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    DynamicPath* path = game && unit ? UnitsGetPath(unit) : nullptr;
    if (!path)
        return 0;
    const std::int32_t x = PathGetTargetX(path), y = PathGetTargetY(path);
    DungeonRoom* room = sNearRoomAt(unit, x, y);
    // When the point lies in no room near the unit, a monster may use the room of its AI target
    // instead; other units refuse.
    if (!room)
        if (Unit* leader = unit->unitType == UNIT_MONSTER ? AiGeneralGetTargetUnit(unit) : nullptr)
            room = UnitsGetRoom(leader);
    if (!room || !SUnitTeleport(game, unit, room, x, y, 0, 0))
        return 0;
    UnitsMarkUpdated(unit);
    unit->flagsEx |= kTeleportedFlag2;
    return 1;
}

std::int32_t SkillsDoRandomCurse(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t level)
{
    if (!game || !unit)
        return 0;
    // The roll of 0 to 4 picks both the curse id and the case below, so the table's order and the
    // cases must stay in step: roll 2 is curse 82 with event kind 5.
    const std::int32_t r = static_cast<std::int32_t>(SeedStep(&unit->seed) % 5);
    const std::int32_t c = SKILLS_RANDOM_CURSES[r];
    const SkillsRecord* row = SkillsGetRow(c);
    if (!row || row->wAuratargetstate == kNone || row->wAuratargetstate >= DataTblsGetStatesCount())
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    // Radius and duration come from the chosen curse's row, evaluated at the level of the skill
    // that was cast.
    const std::int32_t radius = SkillsEvaluateCalc(unit, row->nAurarangecalc, c, level);
    SkillsCurseRequest q{};
    q.game = game;
    q.caster = unit;
    q.skillId = c;
    q.level = level;
    q.duration = SkillsEvaluateCalc(unit, row->nAuralencalc, c, level);
    q.state = row->wAuratargetstate;
    // Zero could be read as a real stat or event, so unused slots are marked -1 before the case
    // fills its own.
    for (std::int32_t k = 0; k < SKILLS_CURSE_SLOTS; ++k)
        q.stats[k] = -1;
    for (std::int32_t k = 0; k < SKILLS_CURSE_EVENTS; ++k)
        q.eventKinds[k] = q.eventFuncs[k] = -1;
    switch (r)
    {
    case 0:
        q.stats[0] = 36, q.values[0] = -100;
        break;
    case 1:
        q.stats[0] = 25, q.values[0] = -50;
        break;
    case 2:
        q.eventKinds[0] = 5, q.eventFuncs[0] = 4;
        break;
    case 3:
        q.eventKinds[0] = 1, q.eventFuncs[0] = 5;
        q.eventKinds[1] = 2, q.eventFuncs[1] = 5;
        break;
    // Roll 4, the only curse that asks for an animation rate update; two of its four values come
    // from the row's parameter 6.
    default:
        q.updateAnimRate = 1;
        q.stats[0] = 67, q.values[0] = row->nParam[6];
        q.stats[1] = 25, q.values[1] = -50;
        q.stats[2] = 36, q.values[2] = -50;
        q.stats[3] = 68, q.values[3] = row->nParam[6];
        break;
    }
    SkillsForEachUnitAtTarget(game, 3, unit, radius, sCurseCallback, &q);
    return 1;
}

// ---- ends ----

void SkillsEndLeap(SGAMEDATA*, Unit* unit)
{
    // Walks the whole skill list, so a leap is released even if the unit's used skill has changed
    // since it began.
    if (!unit || !unit->skills)
        return;
    for (Skill* s = SkillsListGetFirst(unit->skills); s; s = SkillsGetNextSkill(s))
        if (sIsLeapRecord(s))
            sLand(unit, s);
}

void SkillsEndMonsterMove(SGAMEDATA* game, Unit* unit)
{
    SkillsEndLeap(game, unit);
    SkillsEndSummonAtSpot(game, unit);
}
