/*
 * Carries out server-side skills: a weapon strike with a self-damage share, a shield strike, a
 * charge, an elemental strike, two missile skills, a monster conversion and damage reflection. A
 * strike fills a DamageRecord and queues it as the pending hit on a target; it is resolved at once
 * or by a later step that finds it through the same unit and target. The charge and the elemental
 * strike keep progress between calls in the used skill's target, step and flag fields. The
 * conversion keeps its state in stat lists on the monster, and SkillsEndConversion undoes it from
 * them.
 */
#include "skills/skills_warden.h"

#include <algorithm>

#include "model/items/inventory_weapons.h"
#include "model/monster_class.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/path_types.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "model/missiles/missile_data.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/monster_combat.h"
#include "monsters/monster_modes.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/game_tasks.h"
#include "server/missiles/missile_create.h"
#include "server/player_queries.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "server/unit_messages.h"
#include "server/unit_warps.h"
#include "skills/skills_charges.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_states.h"
#include "skills/skills_targets.h"
#include "tables/anim/anim_data.h"
#include "tables/general_tables.h"
#include "tables/items/items.h"
#include "tables/missiles.h"
#include "tables/monsters/monsters.h"
#include "tables/overlay.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::uint16_t kNone = 0xFFFF;
// Goes with hits whose record already holds the computed damage. The charge passes the skill's
// nSrcDam in this place instead, because its record carries no weapon damage.
constexpr std::uint8_t kWholeShare = 128;
constexpr std::int32_t kShieldHitKind = 101;
constexpr std::int32_t kChargeHitKind = 112;
constexpr std::int32_t kReflectHitKind = 141;
constexpr std::uint32_t kReflectResult = 0x4021;
constexpr std::int32_t kStatLevelBefore = 176;
// Holds the monster's maximum life in whole points, not its current life, despite the name.
// SkillsEndConversion multiplies it by 256 again to restore the maximum.
constexpr std::int32_t kStatLifeBefore = 177;
constexpr std::int32_t kStatFireBonus = 329;
constexpr std::int32_t kStatLightningBonus = 330;
constexpr std::int32_t kStatColdBonus = 331;
constexpr std::int32_t kAiStateConverted = 11;
constexpr std::uint32_t kConvertListFlags = 0x802;
constexpr std::uint32_t kMonsterNeutral = 1;

// The charge's record: running, a second chance at a target, and the start's mark.
constexpr std::uint32_t kRunning = 0x1;
constexpr std::uint32_t kSecondChance = 0x2;
constexpr std::uint32_t kStarted = 0x1000;
// Marks an empty stored target. It sits in the slot that holds the unit type, so it must differ
// from each real unit type that can be stored.
constexpr std::uint32_t kNoTargetType = 6;
constexpr std::int32_t kChargeStep = 7;
constexpr std::int32_t kChargeRadius = 3;
constexpr std::uint32_t kChargeFilter = SkillsFilter::Players | SkillsFilter::Monsters;
constexpr std::int32_t kRunnerClass = 211;
constexpr std::int32_t kRunnerStep = 15;
constexpr std::int32_t kRunnerPathPoints = 20;
constexpr std::int32_t kHeavyChargerClass = 73;
constexpr std::int32_t kLongChargerClass = 436;
constexpr std::int32_t kMinSpeedPercent = 50;
constexpr std::int32_t kMissilePathType = 14;

const SkillsRecord* sRow(std::int32_t skillId) { return SkillsGetRow(skillId); }
std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}
std::int32_t sStat(Unit* unit, std::int32_t stat) { return StatsGetUnitStat(unit, stat, 0); }
// Both 0 and 0xFFFF stand for no state, and the upper bound keeps a table value from naming a
// state past the end.
bool sValidState(std::uint16_t state) { return state != kNone && state > 0 && state < DataTblsGetStatesCount(); }
// Callers pass -1 when their own arguments are bad, so this one test rejects both a bad call and a
// skill without a usable missile. Missile 0 is refused as well.
bool sValidMissile(std::int32_t missile)
{
    return missile > 0 && missile < DataTblsGetMissilesCount() && DataTblsGetMissilesRecord(missile);
}
std::uint32_t sNow(SGAMEDATA* game) { return game->frameCount; }

// The element a strike's physical part turns into: calc4 percent of it, the element only
// when that share is above 0.
void sConversion(Unit* unit, DamageRecord* record, const SkillsRecord* row, std::int32_t skillId,
                 std::int32_t level)
{
    // A skill without an element leaves the record's conversion fields at zero, and its fourth
    // calc is not evaluated.
    if (row->nEType == 0)
        return;
    record->convertPercent = sCalc(unit, row->nCalc[3], skillId, level);
    if (record->convertPercent > 0)
        record->convertType = row->nEType;
}

// Queues the record as the unit's pending hit and resolves it now.
void sStrikeNow(SGAMEDATA* game, Unit* unit, Unit* target, DamageRecord* record, std::uint8_t share)
{
    // The order matters: resolving looks for the hit waiting between these two units, so it has to
    // be queued first.
    SUnitDmgQueuePendingHit(game, unit, target, record, share);
    SUnitDmgResolvePendingHit(game, unit, target);
}

// ---- the charge's record ----

// The stored target keeps its type where the id goes and its id where the type goes.
void sStoreTarget(Skill* used, Unit* target)
{
    SkillsSetTargetUnitId(used, target ? target->unitType : kNoTargetType);
    SkillsSetTargetUnitType(used, target ? target->unitId : 0);
}
// Looks the unit up again by type and id on each call instead of keeping a pointer, so a target
// that left the game between two steps of a charge is not reached through a stale pointer.
Unit* sStoredTarget(SGAMEDATA* game, Skill* used)
{
    const std::uint32_t type = SkillsGetTargetUnitId(used);
    return type == kNoTargetType ? nullptr : SUnitFindUnit(game, type, SkillsGetTargetUnitType(used));
}
// The id a follow-up search continues from. With no stored target it gives the largest id; no unit
// lies above that, so SkillsFindUnitInRadius wraps to the smallest id in the radius.
std::uint32_t sStoredId(Skill* used)
{
    return SkillsGetTargetUnitId(used) == kNoTargetType ? 0xFFFFFFFFu : SkillsGetTargetUnitType(used);
}
// Ends the current mode on the next frame. The waiting mode-end event is removed first, so the old
// one cannot fire at its own later time.
void sRequeueModeEnd(SGAMEDATA* game, Unit* unit)
{
    EventRemoveUnitEvents(game, unit, EVENT_MODE_END, 0);
    EventAddUnitEvent(game, unit, EVENT_MODE_END, sNow(game) + 1, 0, 0);
}
// Finds the next player or monster by id around the unit. The search may give back the unit
// itself, which counts as nothing found; no second search is made past it.
Unit* sChargeSearch(SGAMEDATA* game, Unit* unit, std::uint32_t after)
{
    Unit* found = SkillsFindUnitInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit), kChargeRadius,
                                         kChargeFilter, after, nullptr);
    return found == unit ? nullptr : found;
}

// ---- the conversion ----

std::int32_t sClamp32(std::int64_t v)
{
    // Brings 64-bit life products back into a stat's range, so an overflow stops at the limit
    // instead of changing sign.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}


// Conversion is for monsters with no special kind and with alignment 0. A monster already turned
// has alignment 2 and fails here, which keeps a second conversion from starting on top of the
// first.
bool sConvertible(Unit* t)
{
    return t->unitType == UNIT_MONSTER && MonstersGetSpecialKind(t) == 0 && StatsGetUnitAlignment(t) == 0 &&
           AiCanEnterSpecialState(t, kAiStateConverted);
}

// A monster above the caster's level drops to it with its life in the same ratio; products
// in 64 bits, each division truncating as the whole-point forms do.
void sLowerLevel(Unit* t, Unit* caster)
{
    // Nothing changes when the monster is not above the caster. A list left from an earlier
    // lowering also stops it, since a second pass would record the lowered values as the
    // originals. The zero test guards the divisions by l below.
    const std::int64_t l = sStat(t, kStatLevel), c = sStat(caster, kStatLevel);
    if (l == 0 || c >= l || StatsGetModifierList(t, SKILLS_STATE_CONVERTED_LEVEL))
        return;
    // The list is allocated before any stat changes: if that fails, the monster keeps its level,
    // because there would be nothing to restore it from.
    StatList* kept = StatsAllocList(t->pool, 0, 0, t->unitType, t->unitId);
    if (!kept)
        return;
    // Life is kept in 256ths of a point; both values are cut to whole points before scaling.
    const std::int64_t max = sStat(t, kStatMaxLife) / 256, life = sStat(t, kStatLife) / 256;
    StatsSetState(kept, SKILLS_STATE_CONVERTED_LEVEL);
    StatsSetStatInList(kept, kStatLevelBefore, static_cast<std::int32_t>(l), 0);
    StatsSetStatInList(kept, kStatLifeBefore, static_cast<std::int32_t>(max), 0);
    StatsAddListToUnit(t, kept, 1);
    StatesSetUnitState(t, SKILLS_STATE_CONVERTED_LEVEL, 1);
    // A level 20 monster with 150 of 300 life, turned by a level 10 caster, gets 300 * 10 / 20 =
    // 150 maximum and 150 * 10 / 20 = 75 life, each times 256. A result of 0 becomes 1, a 256th of
    // a point, so the monster is not left with zero life.
    const std::int64_t newMax = std::max<std::int64_t>(max * c / l * 256, 1);
    const std::int64_t newLife = std::max<std::int64_t>(life * c / l * 256, 1);
    StatsSetUnitStat(t, kStatLevel, static_cast<std::int32_t>(c), 0);
    StatsSetUnitStat(t, kStatMaxLife, sClamp32(newMax), 0);
    StatsSetUnitStat(t, kStatLife, sClamp32(std::min(newMax, newLife)), 0);
}

// Raises a skill's percent by a percentage of itself, not by adding the two: a base of 20 with a
// bonus stat of 50 gives 20 + 10 = 30.
std::int32_t sRaisedPercent(Unit* unit, std::int32_t base, std::int32_t stat)
{
    const std::int32_t bonus = sStat(unit, stat);
    return bonus != 0 ? DmgClamp(std::int64_t{base} + PercentOf(base, bonus)) : base;
}
} // namespace

std::int32_t SkillsSelfDamageShare(std::int32_t base, std::int32_t percent) { return PercentOf(base, percent); }

// ---- the weapon strike and its share ----

std::int32_t SkillsStartWeaponStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row && UnitsGetUsedSkill(unit) ? SUnitGetActionTarget(game, unit) : nullptr;
    // The target must be in melee range at the start of the strike; otherwise no hit is queued and
    // the skill does not start.
    if (!target || !UnitsIsInMeleeRange(unit, target, 0))
        return 0;
    DamageRecord record{};
    record.resultFlags = SUnitDmgRollHitResult(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
    // Damage is worked out for a hit alone. On a miss the record keeps zero damage and just the
    // rolled result flags.
    if (record.resultFlags & HitResultFlags::Hit)
    {
        record.physical = SUnitDmgGetWeaponDamage(unit, 1, nullptr, 0, 0,
                                                  sCalc(unit, row->nCalc[0], skillId, level), 0, row->nSrcDam);
        sConversion(unit, &record, row, skillId, level);
        SkillsRollDamage(unit, &record, skillId, level);
        record.resultFlags |= row->wResultFlags;
        record.flags = row->dwHitFlags | DamageInputFlags::NoWeaponRoll;
    }
    // A miss is queued too, so that the later step finds a record for this target and can settle
    // the outcome.
    SUnitDmgQueuePendingHit(game, unit, target, &record, kWholeShare);
    return 1;
}

// Makes the striker pay part of its own queued damage, then lands the queued hit. The cost comes
// first, so a striker killed by it can lose the hit. With no pending hit there is nothing to pay,
// yet the call still succeeds.
std::int32_t SkillsDoSelfDamageShare(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    const DamageRecord* pending = SUnitDmgFindPendingHit(unit, target);
    if (!pending)
        return 1;
    // The cost is based on damage the target can really lose: with 5120 queued against 2560 life
    // and a share of 10 percent, the striker takes 256, not 512.
    const std::int32_t base = std::min(pending->physical, sStat(target, kStatLife));
    const std::int32_t share = SkillsSelfDamageShare(base, sCalc(unit, row->nCalc[1], skillId, level));
    DamageRecord self{};
    self.flags = DamageInputFlags::Forced;
    self.physical = share;
    self.total = share;
    // Type and id are read before the damage, because the unit may be gone afterwards and its
    // memory must not be read then. The lookup below compares pointers to learn whether the same
    // unit is still there.
    const std::uint32_t type = unit->unitType, id = unit->unitId;
    SUnitDmgApplyDamage(game, unit, unit, 0, &self);
    SUnitDmgResolveHitOutcome(game, unit, unit, &self);
    if (SUnitFindUnit(game, type, id) != unit)
        return 1;
    SUnitDmgResolvePendingHit(game, unit, target);
    // A striker that died of its share lands nothing, and no hit of it is left waiting.
    SUnitDmgDropPendingHit(game, unit, target);
    return 1;
}

// ---- the shield ----

std::int32_t SkillsStartFunc36(SGAMEDATA*, Unit* unit, std::int32_t, std::int32_t)
{
    // The skill starts when the inventory gives a hand item of type 51; a unit without an
    // inventory, such as a null one, is refused.
    Unit* shield = nullptr;
    return unit && unit->inventory && InventoryGetHandItemType51(unit->inventory, &shield) && shield ? 1 : 0;
}

std::int32_t SkillsDoShieldStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target || !UnitsIsInMeleeRange(unit, target, 0))
        return 0;
    DamageRecord record{};
    // A monster takes its attack values from mode 5 and its hit may miss. A player needs the
    // shield itself, whose item record supplies the damage.
    if (unit->unitType != UNIT_PLAYER)
    {
        MonsterSetAttackStats(unit, 5);
        record.stunLength = sCalc(unit, row->nCalc[1], skillId, level);
        record.resultFlags = SUnitDmgRollHitResult(game, unit, target, 0, 0);
    }
    else
    {
        Unit* shield = nullptr;
        if (!unit->inventory || !InventoryGetHandItemType51(unit->inventory, &shield) || !shield)
            return 0;
        const ItemsRecord* item = DataTblsGetItemRecord(shield->classId);
        if (!item)
            return 0;
        // Item damage is in whole points and the record in 256ths, so a shield of 5 to 9 gives
        // 1280 to 2304.
        std::int32_t lo = item->nMinDam * 256, hi = item->nMaxDam * 256;
        // The state's list remembers which skill and level set it; that skill's damage, not the
        // strike's own, is added to both ends of the shield's range.
        if (StatesHasState(unit, SKILLS_STATE_SHIELD_BONUS))
            if (const StatList* list = StatsGetModifierList(unit, SKILLS_STATE_SHIELD_BONUS))
            {
                const auto s = static_cast<std::int32_t>(StatsGetSkillId(list));
                const auto l = static_cast<std::int32_t>(StatsGetSkillLevel(list));
                lo = DmgClamp(std::int64_t{lo} + SkillsGetMinDamage(unit, s, l, 1));
                hi = DmgClamp(std::int64_t{hi} + SkillsGetMaxDamage(unit, s, l, 1));
            }
        record.physical = SUnitDmgGetWeaponDamage(unit, 0, shield, lo, hi,
                                                  sCalc(unit, row->nCalc[0], skillId, level), 0, kWholeShare);
        sConversion(unit, &record, row, skillId, level);
        SkillsRollDamage(unit, &record, skillId, level);
        record.stunLength = sCalc(unit, row->nCalc[1], skillId, level);
        record.flags = DamageInputFlags::Computed;
        // The roll still supplies its other result flags, but the hit bit is forced, so a player's
        // shield strike does not miss.
        record.resultFlags = SUnitDmgRollHitResult(game, unit, target, 0, 0) | HitResultFlags::Hit;
    }
    // The skill's own result and hit flags are merged in for a landed hit alone; a monster's miss
    // goes on without them.
    if (record.resultFlags & HitResultFlags::Hit)
    {
        record.resultFlags |= row->wResultFlags;
        record.flags |= row->dwHitFlags;
    }
    record.hitClass = kShieldHitKind;
    sStrikeNow(game, unit, target, &record, kWholeShare);
    return 1;
}

// ---- the charge ----

std::int32_t SkillsGetChargeStrikeFrame(Unit* unit)
{
    // Gives the index of the first animation frame whose event is 1: events 0, 0, 1 give 2.
    // Without a sequence, frames or such an event, the default frame is used, so callers get a
    // usable number in each case.
    const AnimSeqRecord* seq = unit ? AnimSeqGetUnitRecord(unit) : nullptr;
    if (!seq || !seq->pFrames)
        return SKILLS_CHARGE_FRAME_DEFAULT;
    for (std::uint32_t i = 0; i < seq->dwFrames; ++i)
        if (seq->pFrames[i].nEvent == 1)
            return static_cast<std::int32_t>(i);
    return SKILLS_CHARGE_FRAME_DEFAULT;
}

// Begins the run. A target already in reach gets an ordinary attack instead, and the charge is not
// set up. Otherwise the target, step, speed, path and flags are stored for SkillsDoChargeStrike,
// which does the rest over repeated calls.
std::int32_t SkillsStartChargeStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = game && unit && row ? UnitsGetUsedSkill(unit) : nullptr;
    DynamicPath* path = used ? UnitsGetPath(unit) : nullptr;
    if (!path)
        return 0;
    (void)level;
    Unit* target = SUnitGetActionTarget(game, unit);
    if (target && UnitsIsInMeleeRange(unit, target, 0))
    {
        if (unit->unitType == UNIT_PLAYER)
            return SkillsForceAttack(game, unit, target);
        // The monster drops the charge as its used skill before the new mode is prepared, so the
        // attack runs as a plain mode change aimed at the target.
        SUnitSetMode(game, unit, kMonsterNeutral);
        UnitsSetUsedSkill(unit, nullptr);
        const MonStatsRecord* mon = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
        const bool heavy = mon && (mon->nBaseId == kHeavyChargerClass || mon->nBaseId == kRunnerClass);
        MonsterModeChange change{};
        if (!MonsterModePrepareChange(unit, heavy ? 5 : 4, &change))
            return 0;
        change.targetUnit = target;
        return MonsterModeApplyChange(game, &change, 1);
    }
    // A target in the no-hit state is not stored, but the charge still starts; without a stored
    // target, the strike later searches for one itself.
    sStoreTarget(used, target && !StatesHasState(target, SKILLS_STATE_NO_HIT) ? target : nullptr);
    SkillsSetStepValue(used, kChargeStep);
    std::int32_t base = 256;
    if (unit->unitType == UNIT_PLAYER)
    {
        if (const CharStatsRecord* cls = DataTblsGetCharStatsRecord(static_cast<std::int32_t>(unit->classId)))
            base = cls->nRunVelocity * 256;
    }
    else if (const MonStatsRecord* mon = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId)))
    {
        base = mon->nRun * 256;
        if (unit->classId == static_cast<std::uint32_t>(kRunnerClass))
        {
            // This class runs with its own step value, and its path limits are set before
            // PathCompute so that they apply to this path.
            SkillsSetStepValue(used, kRunnerStep);
            PathClearLastTarget(path);
            PathSetStepLimits(path, kRunnerPathPoints);
        }
    }
    // The floor of 50 applies to the velocity stat before the skill's parameter is added. With a
    // parameter of 100 and a stat of 20 the percent is 150, so a run speed of 6 becomes 1536 * 150
    // / 100 = 2304.
    const std::int64_t percent =
        std::int64_t{row->nParam[0]} + std::max(sStat(unit, kStatVelocityPercent), kMinSpeedPercent);
    PathSetVelocity(path, DmgClamp(std::int64_t{base} * percent / 100));
    PathCompute(path, unit, 0);
    SkillsSetFlags(used, kRunning | kStarted);
    StatesSetUnitState(unit, SKILLS_STATE_CHARGING, 1);
    return 1;
}

// Runs as a small state machine over the flags in the used skill. While the running bit is set,
// each call checks for contact and keeps the run going; once it is cleared, the next call delivers
// the strike.
std::int32_t SkillsDoChargeStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = game && unit && row ? UnitsGetUsedSkill(unit) : nullptr;
    if (!used)
        return 0;
    const std::int32_t f = SkillsGetChargeStrikeFrame(unit);
    Unit* target = sStoredTarget(game, used);
    const bool monster = unit->unitType == UNIT_MONSTER;
    const std::uint32_t flags = SkillsGetFlags(used);
    const auto tell = [&] { SUnitMsgQueueSkillEvent(unit, static_cast<std::uint16_t>(skillId)); };
    if (flags & kRunning)
    {
        // A monster on its second chance may reach a target 3 away; in the other cases the target
        // must be in plain melee range.
        const std::int32_t reach = monster && (flags & kSecondChance) ? kChargeRadius : 0;
        if (target && UnitsIsInMeleeRange(unit, target, reach))
        {
            // Contact ends the run but deals no damage yet. The stored target stays, and the
            // animation restarts just past the strike frame for the call that strikes.
            SkillsSetFlags(used, 0);
            SUnitRestartModeEvents(game, unit, f + 1);
            tell();
            return 1;
        }
        if (flags & kSecondChance)
        {
            SkillsSetFlags(used, 0);
            tell();
            // The stored target was missed, so the search goes on from its id and tries one other
            // unit. If that one is in reach, it is stored for the strike; if not, the mode ends on
            // the next frame.
            Unit* next = sChargeSearch(game, unit, sStoredId(used));
            if (next && UnitsIsInMeleeRange(unit, next, 0))
            {
                sStoreTarget(used, next);
                return 1;
            }
            sRequeueModeEnd(game, unit);
            return 0;
        }
        // The start is kept in 256ths of a frame. A start of 25600 is frame 100, so at frame 108
        // eight frames have passed; with a strike frame of 8 the animation begins again, and the
        // run can outlast one animation.
        const auto since =
            static_cast<std::int32_t>(sNow(game) - static_cast<std::uint32_t>(unit->animStartFrame / 256));
        if (since >= f)
        {
            SUnitRestartModeEvents(game, unit, 0);
            SkillsSetFlags(used, kRunning);
        }
        // Asks for another call on the next frame. Removing the old step event first keeps one in
        // the queue rather than a growing number.
        EventRemoveUnitEvents(game, unit, EVENT_MODE_STEP, 0);
        EventAddUnitEvent(game, unit, EVENT_MODE_STEP, sNow(game) + 1, 1, 0);
        unit->flags &= ~SKILLS_MISSILE_FIRED;
        return 1;
    }
    // The stored state is wiped before the early returns below, so whatever happens to this
    // strike, no later call sees the old target. The local pointer still holds it for the rest of
    // this one.
    SkillsSetFlags(used, 0);
    sStoreTarget(used, nullptr);
    tell();
    SUnitRestartModeEvents(game, unit, f);
    unit->flags |= SKILLS_MISSILE_FIRED;
    // With the largest id as the start, the search gives the unit with the smallest id within 3.
    if (!target)
        target = sChargeSearch(game, unit, 0xFFFFFFFFu);
    if (!target)
    {
        sRequeueModeEnd(game, unit);
        return 0;
    }
    // A target that moved out of reach since contact takes no hit, but the skill still counts as
    // done.
    if (!UnitsIsInMeleeRange(unit, target, monster ? kChargeRadius : 0))
        return 1;
    if (SUnitIsDead(unit))
        return 1;
    DamageRecord record{};
    // A player must roll to hit, while a monster's charge lands without a roll. Knockback is set
    // for both.
    if (unit->unitType == UNIT_PLAYER)
        record.resultFlags = SUnitDmgRollHitResult(game, unit, target, SkillsGetToHit(unit, skillId, level), 0) |
                             HitResultFlags::Knockback;
    else
        record.resultFlags = HitResultFlags::Hit | HitResultFlags::Knockback;
    record.damagePercent = sCalc(unit, row->nCalc[0], skillId, level);
    sConversion(unit, &record, row, skillId, level);
    SkillsRollDamage(unit, &record, skillId, level);
    if (monster)
    {
        // The attack mode whose values the monster uses depends on its class, and it is set before
        // the hit resolves so that the strike uses them.
        const auto cls = static_cast<std::int32_t>(unit->classId);
        MonsterSetAttackStats(unit, cls == kHeavyChargerClass                         ? 8
                                    : cls == kRunnerClass || cls == kLongChargerClass ? 5
                                                                                      : 4);
    }
    record.hitClass = kChargeHitKind;
    sStrikeNow(game, unit, target, &record, row->nSrcDam);
    UnitsSetOverlay(target, SKILLS_OVERLAY_CHARGE_HIT, 0);
    return 1;
}

// ---- the element cycle ----

std::int32_t SkillsStartElementCycleStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    // Each hit deals fire, cold and lightning together. What cycles is the hit class, through a
    // counter kept in the used skill's target id field; other code that writes this field would
    // change the step.
    const SkillsRecord* row = sRow(skillId);
    Skill* used = game && unit && row ? UnitsGetUsedSkill(unit) : nullptr;
    Unit* target = used ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    DamageRecord record{};
    record.resultFlags = SUnitDmgRollHitResult(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
    if (record.resultFlags & HitResultFlags::Hit)
    {
        record.physical = SUnitDmgGetWeaponDamage(unit, 1, nullptr, 0, 0, 0, 0, row->nSrcDam);
        record.flags = row->dwHitFlags | DamageInputFlags::NoWeaponRoll;
        record.resultFlags |= row->wResultFlags;
        std::int32_t lo = 0, hi = 0;
        if (unit->unitType == UNIT_PLAYER && PlayerGetAttackWeapon(unit))
        {
            const bool two = InventoryGetTwoHandMode(unit, unit->inventory) == 2;
            lo = sStat(unit, two ? kStatMinDamage2H : kStatMinDamage);
            hi = sStat(unit, two ? kStatMaxDamage2H : kStatMaxDamage);
        }
        else
        {
            // Without an attack weapon the unit's damage counts as at least 1 to 2, so the
            // elements have a base to work from.
            lo = std::max(sStat(unit, kStatMinDamage), 1);
            hi = std::max(sStat(unit, kStatMaxDamage), 2);
        }
        // For damage 3 to 7, low is 768 and the span 1024, so the base is 768 plus a roll within
        // that span. If the maximum is not above the minimum, the span falls back to 256, which
        // keeps the random limit positive.
        const std::int64_t low = std::max<std::int64_t>(std::int64_t{lo} * 256, 256);
        const std::int64_t high = std::int64_t{hi} * 256;
        const std::int64_t span = high > low ? high - low : 256;
        const std::int32_t base = DmgClamp(
            low + SeedRandom(&unit->seed, static_cast<std::int32_t>(std::min<std::int64_t>(span, INT32_MAX))));
        const std::int32_t c1 = sRaisedPercent(unit, sCalc(unit, row->nCalc[0], skillId, level), kStatFireBonus);
        const std::int32_t c2 = sRaisedPercent(unit, sCalc(unit, row->nCalc[1], skillId, level), kStatColdBonus);
        const std::int32_t c3 =
            sRaisedPercent(unit, sCalc(unit, row->nCalc[2], skillId, level), kStatLightningBonus);
        record.fire = DmgClamp(std::int64_t{record.fire} + PercentOf(base, c1));
        record.cold = DmgClamp(std::int64_t{record.cold} + PercentOf(base, c2));
        record.lightning = DmgClamp(std::int64_t{record.lightning} + PercentOf(base, c3));
        record.coldLength = DmgClamp(std::int64_t{record.coldLength} + SkillsGetElemLength(unit, skillId, level));
        // The remainder brings any leftover value into 0 to 2 before it indexes the table. Hits go
        // 32, 48, 64 and then 32 again; a miss does not reach this, so the cycle waits for the
        // next hit.
        const std::uint32_t phase = SkillsGetTargetUnitId(used) % 3;
        static constexpr std::int32_t kClasses[3] = {32, 48, 64};
        record.hitClass = kClasses[phase];
        SkillsSetTargetUnitId(used, (phase + 1) % 3);
    }
    SUnitDmgQueuePendingHit(game, unit, target, &record, kWholeShare);
    return 1;
}

// ---- the missile skills ----

std::int32_t SkillsDoFunc73(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    // Fires the skill's missile from the unit at its target position. The fired flag is set once
    // missile and position are known, before creation, so it stays set even if creation fails.
    const SkillsRecord* row = sRow(skillId);
    const std::int32_t missile = game && unit && row ? SkillsGetChargeMissile(unit, skillId) : -1;
    std::int32_t x = 0, y = 0;
    if (!sValidMissile(missile) || !SkillsSrvGetTargetPosition(game, unit, &x, &y))
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    MissileCreateParams p{};
    p.flags = 0x20;
    p.owner = unit;
    p.source = unit;
    p.classId = missile;
    p.targetX = x;
    p.targetY = y;
    p.skill = skillId;
    p.level = level;
    Unit* fired = MissilesCreateMissile(game, &p);
    if (!fired)
        return 0;
    // The path type is changed after creation, so the path has to be computed again to follow the
    // new type.
    if (DynamicPath* path = UnitsGetPath(fired))
    {
        PathSetType(path, kMissilePathType);
        PathCompute(path, fired, 0);
    }
    // Scales the missile's own magic damage: with a bonus of 25, a minimum of 400 becomes 500.
    // Without a bonus the stats stay as created.
    if (const std::int32_t bonus = SkillsGetAuraBonus(unit, skillId); bonus != 0)
        for (std::int32_t stat : {kStatMagicMin, kStatMagicMax})
            StatsSetUnitStat(fired, stat, PercentOf(sStat(fired, stat), DmgClamp(std::int64_t{100} + bonus)), 0);
    return 1;
}

// Creates the missile on the target's own spot rather than at the unit, with the same point as its
// destination, so it has no distance to travel. The unit remains its owner.
std::int32_t SkillsDoFunc80(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    const std::int32_t missile = game && unit && row ? SkillsGetChargeMissile(unit, skillId) : -1;
    Unit* target = sValidMissile(missile) ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_AT_POINT;
    p.owner = unit;
    p.sourceX = UnitsGetX(target);
    p.sourceY = UnitsGetY(target);
    p.targetX = p.sourceX;
    p.targetY = p.sourceY;
    p.classId = missile;
    p.skill = skillId;
    p.level = level;
    Unit* fired = MissilesCreateMissile(game, &p);
    if (!fired)
        return 0;
    // Type and id are stored instead of a pointer, so the target can be looked up again later even
    // if it has left the game.
    MissileSetValue40(fired, target->unitType);
    MissileSetValue44(fired, target->unitId);
    if (row->wSrvoverlay != kNone && row->wSrvoverlay < DataTblsGetOverlayCount())
        UnitsSetOverlay(target, row->wSrvoverlay, 0);
    return 1;
}

// ---- the conversion ----

std::int32_t SkillsDoConvertOnHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    // Turns the target with a chance, in place of damaging it. Every failure on the way, from the
    // roll to a list that cannot be allocated, leaves list null, and the waiting hit then lands as
    // usual.
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    bool turned = false;
    // The seed advances just when a hit is waiting and the target can be turned. A calc of 30
    // succeeds on rolls 0 to 29; 0 or less does not succeed.
    if (SUnitDmgFindPendingHit(unit, target) && sConvertible(target))
        turned = static_cast<std::int32_t>((SeedStep(&unit->seed) & 0xFFFF) % 100) <
                 sCalc(unit, row->nCalc[0], skillId, level);
    const std::uint16_t state = row->wAuratargetstate;
    StatList* list = nullptr;
    std::uint32_t end = 0;
    if (turned && sValidState(state))
    {
        // The end lies at least one frame ahead, even for a zero or negative length, and is held
        // within a signed 32-bit frame number.
        const std::int64_t length = sCalc(unit, row->nAuralencalc, skillId, level);
        end = static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(std::int64_t{sNow(game)} + std::max<std::int64_t>(length, 1), 1, INT32_MAX));
        // A list already on the target for this state is used again and just gets the new end
        // below; a new one also gets the callback that undoes the conversion.
        list = StatsGetModifierList(target, state);
        if (!list && target->stats)
            if ((list = StatsAllocList(target->pool, kConvertListFlags, static_cast<std::int32_t>(end),
                                       unit->unitType, unit->unitId)))
            {
                StatsSetState(list, state);
                StatsAddListToUnit(target, list, 1);
                StatsSetCallback(list, SkillsEndConversion);
                StatesSetUnitState(target, state, 1);
            }
    }
    if (!list)
    {
        SUnitDmgResolvePendingHit(game, unit, target);
        return 1;
    }
    // The turned monster takes no damage.
    SUnitDmgDropPendingHit(game, unit, target);
    StatsSetExpireFrame(list, static_cast<std::int32_t>(end));
    SkillsQueueStateExpiry(game, target, end);
    // A monster that leads its group breaks it up, and one that follows leaves it, before the
    // alignment changes, so no group mixes turned and unturned members through it.
    if (AiGeneralGetTargetUnit(target) == target)
        AiGeneralDisbandGroup(target);
    else
        AiGeneralLeaveGroup(target);
    SUnitSetAlignment(target, 2, 1);
    // The monster joins the unit's target list when that is a player list and it is in none yet;
    // SkillsEndConversion takes it out again.
    if (unit->targetList < TARGET_PLAYER_LISTS && target->targetList == TARGET_LIST_NONE)
        TargetsAddToList(game, target, 0, unit->targetList);
    UnitsSetTargetUnit(unit, nullptr);
    SkillsDropAuraLists(target);
    // Comes last, after the conversion is certain, since it rewrites the level and life that the
    // end has to restore.
    sLowerLevel(target, unit);
    return 1;
}

// Runs as the callback of the conversion's list and undoes its steps: state, alignment, target
// list, then level and life if they were lowered.
void SkillsEndConversion(Unit* unit, std::uint32_t state, StatList*)
{
    if (!unit)
        return;
    SGAMEDATA* game = unit->game;
    StatesSetUnitState(unit, static_cast<std::int32_t>(state), 0);
    SUnitSetAlignment(unit, 0, 1);
    if (game)
        TargetsRemoveUnit(game, unit);
    if (StatList* kept = StatsGetModifierList(unit, SKILLS_STATE_CONVERTED_LEVEL))
    {
        // Damage taken while converted carries over as a ratio: 75 of 150 life with an old maximum
        // of 300 gives 75 * 300 / 150 = 150 points. A present maximum of 0 would divide by zero,
        // so life becomes 256, one point.
        const std::int64_t life = sStat(unit, kStatLife) / 256;
        const std::int64_t present = sStat(unit, kStatMaxLife) / 256;
        const std::int64_t before = StatsGetListStat(kept, kStatLifeBefore, 0);
        const std::int64_t restored = present != 0 ? life * before / present * 256 : 256;
        // The maximum first: a new maximum may move the life with it.
        StatsSetUnitStat(unit, kStatLevel, StatsGetListStat(kept, kStatLevelBefore, 0), 0);
        StatsSetUnitStat(unit, kStatMaxLife, sClamp32(before * 256), 0);
        StatsSetUnitStat(unit, kStatLife, sClamp32(restored), 0);
        // The list loses its state before it is retired, so a later conversion does not find it
        // and skip the lowering.
        StatsSetState(kept, 0);
        StatesSetUnitState(unit, SKILLS_STATE_CONVERTED_LEVEL, 0);
        SkillsRetireList(game, unit, kept);
    }
    SkillsRetireAuraLists(game, unit);
}

// ---- reflection ----

void SkillsReflectDamage(SGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record)
{
    // Returns a share of the attacker's physical damage, set by the defender's reflect stat. The
    // other damage types in the record are not reflected.
    if (!game || !attacker || !defender || !record)
        return;
    std::int32_t v = sStat(defender, SKILLS_STAT_REFLECT);
    if (v <= 0)
        return;
    // Players and special monsters get an eighth, rounded to nearest: 50 becomes 54 / 8 = 6. A
    // value of 3 or less becomes 0, which is why the test is repeated below.
    if (attacker->unitType == UNIT_PLAYER || MonstersGetSpecialKind(attacker) != 0)
        v = static_cast<std::int32_t>((std::int64_t{v} + 4) / 8);
    if (v <= 0)
        return;
    DamageRecord back{};
    back.physical = PercentOf(record->physical, v);
    back.resultFlags = kReflectResult;
    back.hitClass = kReflectHitKind;
    // The roles are swapped here: the defender deals the damage and the attacker takes it. The new
    // record holds just the reflected part, and the incoming one is left unchanged.
    SUnitDmgApplyDamage(game, defender, attacker, 1, &back);
    SUnitDmgResolveHitOutcome(game, defender, attacker, &back);
}
