/*
 * Runs the start and do steps of monsters' melee skills. A start step finds the target, rolls what
 * it needs and leaves it in the used skill's record; a do step reads it back as the animation
 * plays and deals the damage. Hits are either queued through sQueueRolledHit and settled by a
 * separate call, or applied on the spot through sApplyNow. The record's id and type fields change
 * meaning from skill to skill, so a start and its do step must agree on their layout. Most steps
 * return 0 when a unit, table row or target they need is missing.
 */
#include "skills/skills_monster_strikes.h"

#include <algorithm>

#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "monsters/monster_combat.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/unit_messages.h"
#include "skills/skills_berserker.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "tables/anim/anim_data.h"
#include "tables/overlay.h"
#include "tables/seed.h"
#include "tables/skills.h"

namespace
{
constexpr std::uint8_t kShare = 128;
constexpr std::uint32_t kSkillMode = 8;
constexpr std::uint32_t kKillBit = 0x2;
constexpr std::uint32_t kChargeHitFlags = 0x20;
// Values of the used skill's flags. The two that equal 2 belong to different skills:
// SkillsDoCharge and SkillsDoSetSequenceFrame each act on it once and write 0 back.
constexpr std::uint32_t kCharging = 1, kRecovery = 2, kSecondFrame = 2;
constexpr std::int32_t kAttackEvent = 1;
// The floor equals a calc of 1 after the shift by 8, so a calc of 0 or less still moves the unit.
constexpr std::int32_t kMinChargeSpeed = 256;
constexpr std::int32_t kChargePathType = 1; // straight at the target point

const SkillsRecord* sRow(std::int32_t skillId) { return SkillsGetRow(skillId); }
std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}
// Accepts null for either argument, so callers need to test only the result.
Unit* sTarget(SGAMEDATA* game, Unit* unit) { return game && unit ? SUnitGetActionTarget(game, unit) : nullptr; }
std::int32_t sFrame(const Unit* unit) { return unit->framePos >> 8; }
// Moves a position between frames up to the next whole frame: 0x0340 becomes 0x03FF + 1 = 0x0400,
// while 0x0300 stays as it is.
void sRoundUpFrame(Unit* unit)
{
    if (unit->framePos & 0xFF)
        unit->framePos = (unit->framePos | 0xFF) + 1;
}

// The roll of start 42 with damage percent `percent` (none: -1) on a hit, queued.
void sQueueRolledHit(SGAMEDATA* game, Unit* caster, Unit* target, const SkillsRecord* row, std::int32_t skillId,
                     std::int32_t level, std::int32_t percentCalc)
{
    DamageRecord record{};
    record.resultFlags = SUnitDmgRollHitResult(game, caster, target, SkillsGetToHit(caster, skillId, level), 0);
    // A miss skips this block but is still queued below, with just its result flags.
    if (record.resultFlags & HitResultFlags::Hit)
    {
        record.resultFlags |= row->wResultFlags;
        record.flags |= row->dwHitFlags;
        if (row->dwHitClass != 0)
            record.hitClass = static_cast<std::int32_t>(row->dwHitClass);
        if (caster->unitType == UNIT_MONSTER)
            MonsterSetAttackStats(caster, kSkillMode);
        // Skips the damage roll both for the -1 that SkillsStartQueueHit passes and for a row
        // whose calc is negative.
        if (percentCalc >= 0)
        {
            record.damagePercent = sCalc(caster, percentCalc, skillId, level);
            SkillsRollDamage(caster, &record, skillId, level);
        }
    }
    SUnitDmgQueuePendingHit(game, caster, target, &record, kShare);
}

// Damage now, the kill bit when the target has no life left, then the outcome.
void sApplyNow(SGAMEDATA* game, Unit* caster, Unit* target, DamageRecord* record)
{
    SUnitDmgApplyDamage(game, caster, target, 1, record);
    // Life is read after the damage is applied and before the outcome is resolved, so the resolver
    // sees the kill bit for this very hit.
    if (StatsGetUnitStat(target, kStatLife, 0) <= 0)
        record->resultFlags |= kKillBit;
    SUnitDmgResolveHitOutcome(game, caster, target, record);
}

// Takes the type before the id. Callers must pick the right record fields, since the charge and
// the drain strikes store them in different places.
Unit* sStored(SGAMEDATA* game, std::uint32_t type, std::uint32_t id) { return SUnitFindUnit(game, type, id); }
} // namespace

std::int32_t SkillsRollStrikeCount(std::uint32_t casterId, std::uint32_t targetId, std::int32_t lo,
                                   std::int32_t hi)
{
    // A local seed built from the two ids leaves the units' own seeds untouched. The sum is
    // unsigned, so it wraps harmlessly, and swapping the two ids gives the same count.
    Seed seed{};
    SeedSet(&seed, casterId + targetId, SKILLS_STRIKE_SEED_HIGH);
    const std::uint32_t roll = SeedStep(&seed);
    // The difference is taken in 64 bits because hi - lo can overflow 32. The upper bound is
    // exclusive: lo 3 and hi 6 give 3, 4 or 5, and hi at or below lo gives lo.
    const std::int64_t range = std::int64_t{hi} - lo;
    const std::int64_t count =
        range > 0 ? lo + static_cast<std::int64_t>(roll % static_cast<std::uint64_t>(range)) : lo;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 1, INT32_MAX));
}

std::int32_t SkillsGetNextFrameEvent(Unit* unit)
{
    if (!unit)
        return 0;
    // A unit playing a sequence is searched by its sequence frames alone; when those hold no
    // further event the answer is 0, without a look at the plain animation. Both searches start
    // one past the current frame, so the event being handled now is not found again.
    if (const AnimSeqFrameRow* rows = AnimSeqGetUnitFrames(unit))
    {
        const std::int32_t length = unit->seqLength >> 8;
        for (std::int32_t f = (unit->seqPos >> 8) + 1; f < length; ++f)
        {
            std::int32_t event = 0;
            // The lookup takes a position with 8 fraction bits, hence the shift of the whole frame
            // number.
            AnimSeqGetFrameEvent(rows, static_cast<std::uint32_t>(length), f << 8, &event);
            if (event != 0)
                return event;
        }
        return 0;
    }
    std::int32_t frame = 0, count = 0;
    UnitsGetAnimFrame(unit, &frame, &count);
    for (std::int32_t f = frame + 1; f < count; ++f)
        if (const std::uint8_t event = UnitsGetFrameEvent(unit, f))
            return event;
    return 0;
}

std::int32_t SkillsHitTargetNow(SGAMEDATA* game, Unit* attacker, Unit* target, std::int32_t skillId,
                                std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !attacker || !target || !row)
        return 0;
    UnitsSetTargetUnit(attacker, target);
    sQueueRolledHit(game, attacker, target, row, skillId, level, row->nCalc[1]);
    SkillsResolveHitAndNoteIt(game, attacker, target);
    // 1 means a strike was made, not that it hit; a miss returns 1 as well.
    return 1;
}

// ---- start entries ----

std::int32_t SkillsStartQueueHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = row ? sTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    // The target check above comes first, so a player without a target gets 0 and no buff.
    if (unit->unitType == UNIT_PLAYER)
        return SkillsHitAndBuffSelf(game, unit, skillId, level);
    sQueueRolledHit(game, unit, target, row, skillId, level, -1);
    return 1;
}

std::int32_t SkillsStartStoreTargetPoint(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    Unit* target = sTarget(game, unit);
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!target || !used)
        return 0;
    // Here the id and type fields hold the target's x and y, so they must not be used to look up a
    // unit. The point stays where the target stood at the start, even if it moves on.
    SkillsSetTargetUnitId(used, static_cast<std::uint32_t>(UnitsGetX(target)));
    SkillsSetTargetUnitType(used, static_cast<std::uint32_t>(UnitsGetY(target)));
    return 1;
}

std::int32_t SkillsStartQueueEmptyHit(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    Unit* target = sTarget(game, unit);
    if (!target)
        return 0;
    // No hit roll is made and no row is read: the record goes into the queue as constructed.
    DamageRecord record{};
    SUnitDmgQueuePendingHit(game, unit, target, &record, kShare);
    return 1;
}

std::int32_t SkillsStartClearTargetable(SGAMEDATA*, Unit* unit, std::int32_t, std::int32_t)
{
    if (!unit)
        return 0;
    // Drops all three bits together. SkillsStartSetTargetable puts all three back, whichever of
    // them were set before.
    unit->flags &= ~SKILLS_TARGETABLE_FLAGS;
    return 1;
}

std::int32_t SkillsStartSetTargetable(SGAMEDATA*, Unit* unit, std::int32_t, std::int32_t)
{
    if (!unit)
        return 0;
    unit->flags |= SKILLS_TARGETABLE_FLAGS;
    return 1;
}

std::int32_t SkillsStartCharge(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    Unit* target = used ? sTarget(game, unit) : nullptr;
    DynamicPath* path = target ? UnitsGetPath(unit) : nullptr;
    if (!path)
        return 0;
    SkillsSetFlags(used, 0);
    // The target is kept by id and type, not by pointer, so SkillsDoCharge looks it up afresh and
    // copes with one that has gone meanwhile.
    SkillsSetTargetUnitId(used, target->unitId);
    SkillsSetTargetUnitType(used, target->unitType);
    // The path gets a fixed point in place of a unit, so the charge runs to where the target
    // stands now and does not follow it. Nothing moves yet: SkillsDoCharge sets the speed and
    // computes the path.
    PathSetTargetUnit(path, nullptr);
    PathSetTarget(path, UnitsGetX(target), UnitsGetY(target));
    return 1;
}

std::int32_t SkillsStartRollHitCount(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = unit && row ? UnitsGetUsedSkill(unit) : nullptr;
    Unit* target = used ? sTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    const std::int32_t count =
        SkillsRollStrikeCount(unit->unitId, target->unitId, sCalc(unit, row->nCalc[0], skillId, level),
                              sCalc(unit, row->nCalc[1], skillId, level));
    // The layout is count, id, type, each one field later than the names suggest.
    // SkillsDoDrainStrikes reads the same order, so the two must change together.
    SkillsSetTargetUnitId(used, static_cast<std::uint32_t>(count));
    SkillsSetTargetUnitType(used, target->unitId);
    SkillsSetSecondUnitId(used, target->unitType);
    return 1;
}

// ---- do entries ----

std::int32_t SkillsDoHitAndRestart(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    Unit* target = sTarget(game, unit);
    if (!target)
        return 0;
    // Copied before the hit, so the lookup afterwards can tell whether this same unit still exists
    // without reading from it.
    const std::uint32_t type = unit->unitType, id = unit->unitId;
    SUnitDmgResolvePendingHit(game, unit, target);
    SUnitDmgDropPendingHit(game, unit, target);
    // A reply to the hit may have ended the striker.
    if (SUnitFindUnit(game, type, id) != unit)
        return 0;
    return SkillsSrvStart(game, unit, skillId, level, 0);
}

std::int32_t SkillsDoSetSequenceFrame(SGAMEDATA*, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = unit && row ? UnitsGetUsedSkill(unit) : nullptr;
    if (!used)
        return 0;
    std::int32_t calc = row->nCalc[0];
    // The flag selects the second calc for one call only; clearing it sends the next call back to
    // the first.
    if (SkillsGetFlags(used) & kSecondFrame)
    {
        SkillsSetFlags(used, 0);
        calc = row->nCalc[1];
    }
    UnitsSetSequenceFrame(unit, sCalc(unit, calc, skillId, level));
    return 1;
}

std::int32_t SkillsDoHoldFirstFrame(SGAMEDATA*, Unit* unit, std::int32_t, std::int32_t)
{
    if (!unit)
        return 0;
    // A rate of 0 holds the sequence while the unit is on frame 0, which lasts up to a framePos of
    // 0xFF. The frame event is cleared on any frame.
    if (sFrame(unit) < 1)
        unit->seqRate = 0;
    unit->frameEvent = 0;
    return 1;
}

std::int32_t SkillsDoDirectHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    Unit* target = SUnitGetActionTarget(game, unit);
    // Having no target still counts as done, and the flag set above stays.
    if (!target)
        return 1;
    DamageRecord record{};
    // The hit bit is set outright, so this strike makes no hit roll and cannot miss.
    record.resultFlags = HitResultFlags::Hit | row->wResultFlags;
    record.flags |= row->dwHitFlags;
    if (row->dwHitClass != 0)
        record.hitClass = static_cast<std::int32_t>(row->dwHitClass);
    record.freezeLength = SkillsGetElemLength(unit, skillId, level);
    SkillsRollDamage(unit, &record, skillId, level);
    sApplyNow(game, unit, target, &record);
    // Both 0 and 0xFFFF stand for no overlay here, and the count check keeps the id inside the
    // table.
    if (row->wSrvoverlay != 0xFFFF && row->wSrvoverlay > 0 && row->wSrvoverlay < DataTblsGetOverlayCount())
        UnitsSetOverlay(target, row->wSrvoverlay, 0);
    return 1;
}

// Called repeatedly while the animation plays. Each call handles the first case that applies:
// recovery, the launch frame, the jump frame, then the strike on an attack event.
std::int32_t SkillsDoCharge(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = game && unit && row ? UnitsGetUsedSkill(unit) : nullptr;
    if (!used)
        return 0;
    if (SkillsGetFlags(used) & kRecovery)
    {
        SkillsSetFlags(used, 0);
        // The table gives a whole frame and framePos has 8 fraction bits, so a parameter of 5 is
        // stored as 1280.
        unit->framePos = row->nParam[0] << 8;
        UnitsSetSequenceFrame(unit, row->nParam[1]);
        return 1;
    }
    const std::int32_t f = sFrame(unit);
    if (f == row->nParam[2])
    {
        DynamicPath* path = UnitsGetPath(unit);
        if (!path)
            return 0;
        // The speed's percentage is formed in 64 bits (PercentOf), where 32 overflowed.
        const std::int64_t base =
            std::max<std::int64_t>(std::int64_t{sCalc(unit, row->nCalc[0], skillId, level)} << 8, kMinChargeSpeed);
        // A calc of 4 gives a base of 1024, and a velocity stat of 150 makes it 1536. The floor
        // applies before the percentage, so a stat below 100 can still bring the speed under 256.
        const std::int32_t speed = PercentOf(DmgClamp(base), StatsGetUnitStat(unit, kStatVelocityPercent, 0));
        PathSetVelocity(path, speed);
        PathSetType(path, kChargePathType);
        // Speed and type are set first so that the computed path uses them.
        PathCompute(path, unit, 0);
        SkillsSetFlags(used, kCharging);
        return 1;
    }
    if (f == row->nParam[3])
    {
        unit->framePos = row->nParam[4] << 8;
        UnitsSetSequenceFrame(unit, row->nParam[5]);
        return 1;
    }
    if (unit->frameEvent != kAttackEvent)
        return 1;
    Unit* target = sStored(game, SkillsGetTargetUnitType(used), SkillsGetTargetUnitId(used));
    // With the target gone or out of reach the frame event is left as it is and the charge goes
    // on.
    if (!target || !UnitsIsInMeleeRange(unit, target, 0))
        return 1;
    // Cleared before the roll, so one event yields one strike at most, hit or miss.
    unit->frameEvent = 0;
    DamageRecord record{};
    if (SkillsRollSkillHit(game, unit, target, row, skillId, level, &record, 0) & HitResultFlags::Hit)
    {
        // Assigned, not merged: any flags the hit roll left in the record are replaced.
        record.flags = row->dwHitFlags | kChargeHitFlags;
        if (row->dwHitClass != 0)
            record.hitClass = static_cast<std::int32_t>(row->dwHitClass);
        SkillsSetSkillDamage(unit, &record, skillId, level);
        SkillsRollDamage(unit, &record, skillId, level);
        sApplyNow(game, unit, target, &record);
    }
    return 1;
}

std::int32_t SkillsDoDrainStrikes(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = game && unit && row ? UnitsGetUsedSkill(unit) : nullptr;
    Unit* target = used ? sStored(game, SkillsGetSecondUnitId(used), SkillsGetTargetUnitType(used)) : nullptr;
    if (!target || !UnitsIsInMeleeRange(unit, target, 0))
        return 0;
    // The damage bounds carry 8 fraction bits; the shift leaves whole points for the rolls below.
    const std::int32_t lo = SkillsGetMinDamage(unit, skillId, level, 1) >> 8;
    const std::int64_t range = std::int64_t{SkillsGetMaxDamage(unit, skillId, level, 1) >> 8} - lo;
    DamageRecord record{};
    SkillsSetSkillDamage(unit, &record, skillId, level);
    SkillsRollDamage(unit, &record, skillId, level);
    std::int64_t r[3] = {};
    // Poison, life leech and mana leech get separate rolls, the upper bound excluded. With lo 5
    // and a maximum of 9 each roll is 0 to 3; a roll of 2 gives poison 14 or a leech of 7 * 256 =
    // 1792. An empty range leaves the rolls at 0, so lo is used.
    if (range >= 1)
        for (std::int64_t& v : r)
            v = SeedStep(&unit->seed) % static_cast<std::uint64_t>(range);
    record.poison = DmgClamp(2 * (r[0] + lo));
    record.poisonLength = SkillsGetElemLength(unit, skillId, level);
    record.lifeLeech = DmgClamp((r[1] + lo) * 256);
    record.manaLeech = DmgClamp((r[2] + lo) * 256);
    record.resultFlags = HitResultFlags::Hit;
    // The heal's percentage is formed in 64 bits (PercentOf), where 32 overflowed.
    const std::int64_t life = std::int64_t{StatsGetUnitStat(unit, kStatLife, 0)} +
                              PercentOf(record.physical, sCalc(unit, row->nCalc[2], skillId, level));
    // The heal is a share of the physical damage as rolled, taken before sApplyNow works on the
    // record, and it stops at maximum life.
    StatsSetUnitStat(unit, kStatLife,
                     DmgClamp(std::min<std::int64_t>(life, StatsGetUnitStat(unit, kStatMaxLife, 0))), 0);
    sApplyNow(game, unit, target, &record);
    // The count includes the strike just made: a stored 3 goes to 2, then 1, and the third strike
    // finds nothing left and lets the sequence run out.
    const auto left = static_cast<std::int32_t>(SkillsGetTargetUnitId(used)) - 1;
    if (left > 0)
    {
        SkillsSetTargetUnitId(used, static_cast<std::uint32_t>(left));
        UnitsSetSequenceFrame(unit, row->nParam[0]);
        sRoundUpFrame(unit);
    }
    return 1;
}

std::int32_t SkillsDoStackingStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    Unit* target = used ? sTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    // Discards the hit queued earlier, so that only the one made below counts.
    SUnitDmgDropPendingHit(game, unit, target);
    unit->flags |= SKILLS_MISSILE_FIRED;
    // Starts the skill again only when a later frame event remains to strike on. It runs before
    // this strike, so the hit note read below is the one this strike leaves.
    if (SkillsGetNextFrameEvent(unit) != 0)
        SkillsSrvStart(game, unit, skillId, level, 0);
    SkillsHitTargetNow(game, unit, target, skillId, level);
    if (SkillsGetTargetUnitId(used) != 0)
        SkillsStackHitState(game, unit, skillId, level);
    return 1;
}
