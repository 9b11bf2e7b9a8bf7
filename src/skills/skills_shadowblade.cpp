/*
 * Builds charges on an attacker with one set of strikes and spends them with another, and works
 * out the damage that charges and kicks add to a hit. A charge is a stat list tied to a state on
 * the attacker: it holds a skill id, a level and a counter, and the helpers read these back
 * through ChargeEntry. Most strikes roll to hit, fill a DamageRecord, queue it as the pending hit
 * and then resolve it. Charges are released between queueing and resolving, because the release
 * looks at the pending record to learn whether the strike hit. Units can vanish while a hit or a
 * release runs, so they are found again by type and id, or the target is asked for anew.
 */
#include "skills/skills_shadowblade.h"

#include <algorithm>

#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/monster_class.h"
#include "model/room_hooks.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_targets.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/monster_mods.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/unit_messages.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_states.h"
#include "skills/skills_tables.h"
#include "skills/skills_targets.h"
#include "tables/general_tables.h"
#include "tables/items/item_stats.h"
#include "tables/monsters/monsters.h"
#include "tables/overlay.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
// Marks an empty 16-bit stat or overlay field of a skill row.
constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::uint8_t kShare = 128;
constexpr std::int32_t kStatBurstPercent = 329;
constexpr std::uint32_t kFinisherFlags = 0x8;
constexpr std::uint32_t kKickFinisherFlags = 0xC;
constexpr std::uint32_t kUnderOnePoint = 0x2;
constexpr std::uint32_t kChargeListFlags = 0x2;
constexpr std::uint32_t kKickInputFlags = 0x3;
constexpr std::uint32_t kBurstHitFlags = 0x9;
constexpr std::uint32_t kFlashOnly = 0x4000;
constexpr std::uint32_t kTypeFlagChampionLike = 8;
constexpr std::int32_t kElementCold = 4;
constexpr std::int32_t kComboRewind = 100;

const SkillsRecord* sRow(std::int32_t skillId) { return SkillsGetRow(skillId); }
// A row that gives 0 gets the default share, so 0 in the table does not mean no share for callers
// of this helper.
std::uint8_t sShareOf(const SkillsRecord* row) { return row->nSrcDam ? row->nSrcDam : kShare; }
// State 0 is refused along with ids past the table, whereas sValidStat below accepts stat 0.
bool sValidState(std::int32_t state) { return state > 0 && state < DataTblsGetStatesCount(); }
bool sValidStat(std::uint16_t stat) { return stat != kNone && stat < DataTblsGetItemStatCostCount(); }
std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}
// Sums and products are done in 64 bits and cut to the 32-bit range here, so that large percents
// or damage stop at the limit and do not wrap to the other sign.
std::int32_t sClamp32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
// A null room, or a missing isTownRoom hook, counts as not being in town.
bool sTownRoom(DungeonRoom* room)
{
    const RoomHooks& hooks = RoomGetHooks();
    return room && hooks.isTownRoom && hooks.isTownRoom(room);
}
bool sFighter(Unit* unit) { return unit && (unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER); }
// Strikes and kicks land only on a unit the caster may attack, whatever target a command named.
Unit* sStrikeTarget(SGAMEDATA* game, Unit* caster)
{
    Unit* target = game && caster ? SUnitGetActionTarget(game, caster) : nullptr;
    if (!sFighter(target) || target == caster || !SkillsCanAffectUnit(caster, target, SkillsFilter::Default))
        return nullptr;
    return target;
}
// framePos keeps the frame in its upper bits and a fraction in the low 8: 0x0350 gives frame 3.
// Several do entries test whether this number is odd to tell alternating action frames apart.
std::int32_t sWholeFrame(const Unit* unit) { return unit->framePos >> 8; }
// The flag shared with missile skills serves here as the mark that a strike sequence has no
// further step; clearing it leaves the sequence open.
void sSetSequenceDone(Unit* unit, bool on)
{
    unit->flags = on ? unit->flags | SKILLS_MISSILE_FIRED : unit->flags & ~SKILLS_MISSILE_FIRED;
}
// Adds the unit's own to-hit stat to the skill's. SkillsDoChargeBuildingStrike does not use this
// and rolls with the skill's value alone.
std::int32_t sKickToHit(Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return sClamp32(std::int64_t{StatsGetUnitStat(unit, kStatToHitBonus, 0)} +
                    SkillsGetToHit(unit, skillId, level));
}
// The first parameter is the value at level 1 and the second is added for each level above it:
// with 20 and 5, level 4 gives 20 + 3 * 5 = 35. A level below 1 gives 0.
std::int32_t sLevelBonus(const SkillsRecord* row, std::int32_t level)
{
    return level < 1 ? 0 : sClamp32(std::int64_t{level - 1} * row->nParam[1] + row->nParam[0]);
}

// The chance of a finisher by the target's kind; `plain` is what a monster of no kind gets.
std::int32_t sTargetChance(Unit* caster, Unit* target, const SkillsRecord* row, std::int32_t skillId,
                           std::int32_t level, const std::int32_t* plain)
{
    // The order of the tests decides for a target of several kinds: a monster with a special kind
    // takes nCalc[3] even if it is a boss as well. nCalc[0] is reached only without `plain`; a
    // skill that uses nCalc[0] for something else must pass `plain`.
    std::int32_t calc = -1;
    if (target->unitType == UNIT_PLAYER || MonstersGetSpecialKind(target) != 0)
        calc = row->nCalc[3];
    else if (MonstersIsBoss(DataTblsGetMonStatsRecord(static_cast<std::int32_t>(target->classId)), target))
        calc = row->nCalc[2];
    else if (MonsterHasTypeFlag(target, kTypeFlagChampionLike))
        calc = row->nCalc[1];
    else if (plain)
        return *plain;
    else
        calc = row->nCalc[0];
    return sCalc(caster, calc, skillId, level);
}

// ---- charges ----

struct ChargeEntry
{
    std::int32_t skillId;
    // The higher of the level stored in the list and the unit's present level in the skill.
    std::int32_t level;
    std::uint16_t stat;
    // The counter as stored, not yet limited; sCount gives the number to work with.
    std::int32_t value;
    const SkillsRecord* row;
};

// A charge counts with a skill of the table, a level of at least 1 and at least one charge.
bool sReadEntry(Unit* unit, const StatList* list, ChargeEntry* out)
{
    // The list names the skill, and the skill's row names the stat that holds the counter, so the
    // row has to be found before the charges can be read.
    const std::int32_t skillId = StatsGetListStat(list, kStatStateSkill, 0);
    const SkillsRecord* row = sRow(skillId);
    if (!row || !sValidStat(row->wAurastat[0]))
        return false;
    std::int32_t level = StatsGetListStat(list, kStatStateSkillLevel, 0);
    // Stored level 3 with the skill now at 5 gives 5; stored level 7 with the skill at 5 stays 7.
    // A unit without the skill keeps the stored level.
    if (Skill* own = SkillsGetSkillById(unit, skillId))
        level = std::max(level, SkillsGetSkillLevel(unit, own, 1));
    const std::int32_t value = StatsGetListStat(list, row->wAurastat[0], 0);
    if (level < 1 || value < 1)
        return false;
    *out = {skillId, level, row->wAurastat[0], value, row};
    return true;
}
// The result indexes wSrvprgfunc as count - 1, so it must be at least 1 and no more than the
// limit.
std::int32_t sCount(const ChargeEntry& e) { return std::clamp(e.value, 1, SKILLS_MAX_CHARGES); }

// The charge states the unit holds: ids first, so that a caller may end any of them.
std::int32_t sChargeStates(Unit* unit, std::uint16_t* out, std::int32_t room)
{
    // Copies at most `room` ids and ignores held states past that.
    std::uint16_t count = 0;
    const std::uint16_t* states = DataTblsGetStatesList(STATES_LIST_PGSV, &count);
    std::int32_t n = 0;
    for (std::uint16_t i = 0; states && i < count && n < room; ++i)
        if (StatesHasState(unit, states[i]))
            out[n++] = states[i];
    return n;
}

// Calls `fn` for each readable charge. The ids are gathered first and each list is looked up at
// its turn, so a state without a list or with an unreadable one is skipped.
template <typename Fn>
void sForEachCharge(Unit* unit, Fn fn)
{
    std::uint16_t states[256];
    const std::int32_t n = sChargeStates(unit, states, 256);
    for (std::int32_t i = 0; i < n; ++i)
    {
        const StatList* list = StatsGetModifierList(unit, states[i]);
        ChargeEntry e{};
        if (list && sReadEntry(unit, list, &e))
            fn(e);
    }
}

// Adds a part of the record's cold length as freeze: a length of 100 with divisor 4 adds 25. The
// divisor comes from a row parameter, and 0 means no freeze. Callers roll the skill's damage
// first, since the cold length must already be in the record.
void sAddFreeze(DamageRecord* record, std::int32_t divisor)
{
    if (divisor == 0)
        return;
    record->freezeLength = sClamp32(std::int64_t{record->freezeLength} + record->coldLength / divisor);
    record->resultFlags |= kFlashOnly;
}

// Moves a percent of the physical damage to the skill's element. With physical 1000 and 30
// percent, 300 moves and 700 stays. The percent is capped at 100, so physical cannot fall below 0,
// and a percent below 1 or no physical damage changes nothing.
void sConvert(Unit* attacker, DamageRecord* record, const ChargeEntry& e)
{
    const std::int32_t q = std::min(sCalc(attacker, e.row->nCalc[0], e.skillId, e.level), 100);
    if (q < 1 || record->physical <= 0)
        return;
    const std::int64_t d = record->physical;
    const std::int32_t part = static_cast<std::int32_t>(std::min<std::int64_t>(d * q / 100, d));
    record->physical -= part;
    SkillsAddElementalDamage(attacker, record, e.row->nEType, part, 0, nullptr, nullptr);
}

// Attached to each new charge list, so that the state on the unit is cleared along with it. It
// leaves the list itself alone.
void sClearCharge(Unit* unit, std::uint32_t state, StatList*)
{
    if (unit)
        StatesSetUnitState(unit, static_cast<std::int32_t>(state), 0);
}

// Unlinks before freeing, so that the unit does not keep a pointer to freed memory. The state's
// bit is not touched here; callers clear it separately.
void sDropList(Unit* unit, std::uint16_t state)
{
    if (StatList* list = StatsGetModifierList(unit, state))
    {
        StatsUnlinkList(list);
        StatsFreeList(list);
    }
}

// Units whose charges are being released: a release reached from inside one does nothing.
thread_local Unit* sReleasing[SKILLS_RELEASE_DEPTH] = {};
// Number of entries of sReleasing in use. Pointers at or past this index are left over from
// finished releases and must not be read.
thread_local std::int32_t sReleaseDepth = 0;
bool sIsReleasing(Unit* unit)
{
    return std::find(sReleasing, sReleasing + sReleaseDepth, unit) != sReleasing + sReleaseDepth;
}

// Runs do entry `index` of the table when it is one, and tells whether the unit is still there.
bool sCallRelease(SGAMEDATA* game, Unit* unit, std::uint16_t index, const ChargeEntry& e)
{
    // Type and id are copied before the call because the function may remove the unit; afterwards
    // the old pointer is only compared, not followed. Index 0 means no function, and the check for
    // the unit still runs.
    const std::uint32_t type = unit->unitType, id = unit->unitId;
    if (index > 0 && index < SKILLS_DO_TABLE_SIZE)
        SkillsCallDoFunc(game, unit, index, e.skillId, e.level);
    return SUnitFindUnit(game, type, id) == unit;
}

// Runs the skill's release functions for one charge state. A skill with the PRGSTACK flag runs one
// for each charge: at 3 charges entries 0, 1 and 2 run, with the counter set to 1, 2 and 3
// beforehand. Without the flag just entry 2 runs. It stops as soon as the attacker is gone.
void sReleaseOne(SGAMEDATA* game, Unit* attacker, std::uint16_t state, std::uint32_t targetType,
                 std::uint32_t targetId)
{
    StatList* list = StatsGetModifierList(attacker, state);
    ChargeEntry e{};
    if (!list || !sReadEntry(attacker, list, &e))
        return;
    // Steps a copy, so the attacker's own seed does not advance. The value is taken before the
    // release functions run, as these may draw from the seed, and goes out later with the effect
    // message.
    Seed peek = attacker->seed;
    const std::uint32_t seedValue = SeedStep(&peek);
    const std::int32_t c = sCount(e);
    if (DataTblsSkillHasFlag(e.row, SKILLS_FLAG_PRGSTACK))
    {
        for (std::int32_t i = 1; i < c; ++i)
        {
            // A function before this one may have ended the state: its list is read again.
            if (StatList* now = StatsGetModifierList(attacker, state))
                StatsSetStatInList(now, e.stat, i, 0);
            if (!sCallRelease(game, attacker, e.row->wSrvprgfunc[i - 1], e))
                return;
        }
        // Puts the full count back after the lower stages, so the last function sees all the
        // charges.
        if (StatList* now = StatsGetModifierList(attacker, state))
            StatsSetStatInList(now, e.stat, c, 0);
    }
    if (!sCallRelease(game, attacker, e.row->wSrvprgfunc[c - 1], e))
        return;
    // The functions above may have removed the target, so it is looked up by id; without it no
    // message goes out.
    if (Unit* target = SUnitFindUnit(game, targetType, targetId))
        SUnitMsgQueueSkillMissileEffect(attacker, target, static_cast<std::uint16_t>(e.skillId),
                                        static_cast<std::uint16_t>(e.level), seedValue, 0,
                                        static_cast<std::uint8_t>(c));
}
} // namespace

// Adds the damage percent of charges whose nPrgdam is 1. It must run before the percent is used to
// compute damage, and a record without the Hit flag is left alone.
void SkillsAddChargeDamageBonus(Unit* attacker, DamageRecord* record)
{
    if (!attacker || !record || !(record->resultFlags & HitResultFlags::Hit))
        return;
    sForEachCharge(attacker,
                   [&](const ChargeEntry& e)
                   {
        if (e.row->nPrgdam != 1)
            return;
        // The percent counts once per charge: 40 at 3 charges adds 120.
        const std::int64_t add = std::int64_t{sCalc(attacker, e.row->nCalc[0], e.skillId, e.level)} * sCount(e);
        record->damagePercent = sClamp32(record->damagePercent + add);
        const std::int32_t overlay = e.row->wTgtoverlay == kNone ? -1 : e.row->wTgtoverlay;
        Unit* target = attacker->game ? SUnitGetActionTarget(attacker->game, attacker) : nullptr;
        if (overlay > 0 && overlay < DataTblsGetOverlayCount() && target)
            UnitsSetOverlay(target, overlay, 0);
    });
}

// Adds the leech, elemental damage and conversion of charges whose nPrgdam is 2, 3 or 4. Call it
// after the attack damage is computed, because the conversion takes its share from the physical
// damage already in the record.
void SkillsAddChargeEffects(Unit* attacker, DamageRecord* record)
{
    if (!attacker || !record || !(record->resultFlags & HitResultFlags::Hit))
        return;
    sForEachCharge(attacker,
                   [&](const ChargeEntry& e)
                   {
        const std::int32_t c = sCount(e);
        switch (e.row->nPrgdam)
        {
        case 2:
        {
            // With a bonus of 10, one charge gives 10 life leech, two give 10 life and 10 mana
            // leech, and three give 20 of both.
            const std::int64_t x = sLevelBonus(e.row, e.level);
            record->lifeLeech = sClamp32(record->lifeLeech + (c == 3 ? 2 * x : x));
            if (c >= 2)
                record->manaLeech = sClamp32(record->manaLeech + (c == 3 ? 2 * x : x));
            break;
        }
        // Freeze starts at two charges here and divides by nParam[1]; the next case needs exactly
        // three and divides by nParam[4].
        case 3:
            SkillsRollDamage(attacker, record, e.skillId, e.level);
            if (e.row->nEType == kElementCold && c >= 2)
                sAddFreeze(record, e.row->nParam[1]);
            break;
        case 4:
            SkillsRollDamage(attacker, record, e.skillId, e.level);
            if (e.row->nEType == kElementCold && c == 3)
                sAddFreeze(record, e.row->nParam[4]);
            sConvert(attacker, record, e);
            break;
        default:
            break;
        }
    });
}

// Spends the attacker's charges when the pending record is a hit and the target is in melee range.
// A null record does nothing, so callers can pass the result of SUnitDmgFindPendingHit unchecked.
// It does not resolve the pending hit; callers do that afterwards.
void SkillsReleaseCharges(SGAMEDATA* game, Unit* attacker, const DamageRecord* pending)
{
    if (!game || !attacker || !pending || !(pending->resultFlags & HitResultFlags::Hit))
        return;
    Unit* target = SUnitGetActionTarget(game, attacker);
    if (!target || !UnitsIsInMeleeRange(attacker, target, 0))
        return;
    // Release functions are do entries, and some of those release charges themselves. This stops a
    // unit from re-entering its own release, and the depth limit keeps sReleasing within bounds.
    if (sIsReleasing(attacker) || sReleaseDepth >= SKILLS_RELEASE_DEPTH)
        return;
    sReleasing[sReleaseDepth++] = attacker;
    sSetSequenceDone(attacker, true);
    const std::uint32_t type = attacker->unitType, id = attacker->unitId;
    // The ids are copied before anything runs, since the loop ends states as it goes.
    std::uint16_t states[256];
    const std::int32_t n = sChargeStates(attacker, states, 256);
    for (std::int32_t i = 0; i < n; ++i)
    {
        sReleaseOne(game, attacker, states[i], target->unitType, target->unitId);
        // Leaves by break and not by return, so that the depth below is lowered on this path too.
        if (SUnitFindUnit(game, type, id) != attacker)
            break;
        // The list goes even when sReleaseOne found nothing to run, so no charge survives its
        // release.
        sDropList(attacker, states[i]);
    }
    if (SUnitFindUnit(game, type, id) == attacker)
        StatesDropPgsvStates(attacker);
    --sReleaseDepth;
}

// ---- kicks ----

void SkillsFillKickDamage(SGAMEDATA* game, DamageRecord* record, Unit* attacker, Unit* target,
                          std::int32_t skillId, std::int32_t level)
{
    if (!record || !attacker)
        return;
    // Comes before the percent is read, so the charge bonus raises both the skill's range and the
    // kick's range below. The record must already carry the Hit flag, or no bonus is added.
    SkillsAddChargeDamageBonus(attacker, record);
    record->flags |= kKickInputFlags;
    const std::int64_t p = record->damagePercent;
    const std::int64_t m = SkillsGetMinDamage(attacker, skillId, level, 0);
    const std::int64_t mx = SkillsGetMaxDamage(attacker, skillId, level, 0);
    // The percent is applied to the skill's own range: a minimum of 1000 at 50 percent becomes
    // 1500.
    const std::int64_t lo1 = m + m * p / 100, hi1 = mx + mx * p / 100;
    // `wp` starts as the record's percent and is passed by pointer, so the second range uses the
    // value the call leaves in it while the first range keeps `p`.
    std::int32_t wmin = 0, wmax = 0, wp = record->damagePercent;
    SkillsGetKickDamageRange(attacker, &wmin, &wmax, &wp);
    // The kick range is in whole points and the record in 1/256 of a point, hence the factor: 4
    // points at 50 percent give 1024 + 512 = 1536.
    const std::int64_t lo2 = std::int64_t{wmin} * 256 + std::int64_t{wmin} * 256 * wp / 100;
    const std::int64_t hi2 = std::int64_t{wmax} * 256 + std::int64_t{wmax} * 256 * wp / 100;
    // The two ranges are summed and rolled once. If the span is 0 or negative no random number is
    // drawn and the low end is used.
    const std::int64_t lo = lo1 + lo2, span = hi1 + hi2 - lo;
    const std::int64_t roll = span > 0 ? SkillsRollBetween(attacker, 0, sClamp32(span)) : 0;
    record->physical = sClamp32(record->physical + lo + roll);
    SkillsRollDamage(attacker, record, skillId, level);
    // Weapons whose stats are switched off during the computation. Just those entered here are
    // switched on again, so a weapon that was unusable or had no owner list at the start stays as
    // it was.
    Unit* off[2] = {};
    if (Inventory* inventory = attacker->inventory)
    {
        Unit* a = InventoryGetActiveWeapon(inventory);
        // The hand opposite the active weapon; with no active weapon the right hand is looked at.
        const std::int32_t other =
            a && ItemsGetBodyLoc(a) == INVENTORY_RIGHT_HAND ? INVENTORY_LEFT_HAND : INVENTORY_RIGHT_HAND;
        Unit* b = InventoryGetItemAtBodyLoc(inventory, other);
        int n = 0;
        // An item found twice is taken once, so it is not entered twice and `off` holds at most
        // two.
        for (Unit* item : {a, b == a ? nullptr : b})
            if (item && ItemsCheckItemType(item, UNITS_ITEM_TYPE_WEAPON) && ItemsIsEquipmentUsable(item) &&
                StatsGetOwnerUnitOfList(item, nullptr))
            {
                StatsSetItemListEnabled(attacker, item, 0);
                off[n++] = item;
            }
    }
    SUnitDmgComputeAttackDamage(game, attacker, target, record, 1, kShare);
    // Runs while the weapons are still off and after the physical damage is in the record, which
    // sConvert needs.
    SkillsAddChargeEffects(attacker, record);
    for (Unit* item : off)
        if (item)
            StatsSetItemListEnabled(attacker, item, 1);
}

// Rolls and queues one kick without resolving it. A miss is queued too, with no damage filled in,
// so the caller has to resolve in either case.
void SkillsQueueKickHit(SGAMEDATA* game, Unit* attacker, Unit* target, const SkillsRecord* row,
                        std::int32_t skillId, std::int32_t level, bool finisher)
{
    if (!game || !attacker || !target || !row)
        return;
    DamageRecord record{};
    record.resultFlags = SUnitDmgRollHitResult(game, attacker, target, sKickToHit(attacker, skillId, level), 0);
    if (record.resultFlags & HitResultFlags::Hit)
    {
        if (finisher)
            record.resultFlags |= kKickFinisherFlags;
        // Set before the fill, which adds the charge bonus on top of this value.
        record.damagePercent = sLevelBonus(row, level);
        SkillsFillKickDamage(game, &record, attacker, target, skillId, level);
    }
    record.hitClass = 1;
    SUnitDmgQueuePendingHit(game, attacker, target, &record, sShareOf(row));
}

// ---- start entries ----

std::int32_t SkillsStartNeedFieldTarget(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    Unit* target = game && unit ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!sFighter(target))
        return 0;
    // Refuses when either of the two stands in a town room.
    return sTownRoom(UnitsGetRoom(unit)) || sTownRoom(UnitsGetRoom(target)) ? 0 : 1;
}

std::int32_t SkillsStartNeedMeleeTarget(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    Unit* target = game && unit ? SUnitGetActionTarget(game, unit) : nullptr;
    return target && UnitsIsInMeleeRange(unit, target, 0) ? 1 : 0;
}

// Queues the first kick and leaves the number of kicks still to come in the used skill's target
// unit id, which SkillsDoComboStrike counts down. A calc of 4 stores 3: one kick is queued here
// and three follow.
std::int32_t SkillsStartComboStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !row || !used)
        return 0;
    Unit* target = sStrikeTarget(game, unit);
    if (!target)
    {
        // Clears the count, so that one left from an earlier use cannot drive the do entry.
        SkillsSetTargetUnitId(used, 0);
        return 0;
    }
    if (!UnitsIsInMeleeRange(unit, target, 0))
        return 0;
    const std::int32_t n = sCalc(unit, row->nCalc[0], skillId, level);
    SkillsSetTargetUnitId(used, static_cast<std::uint32_t>(std::max(n - 1, 0)));
    // A single kick is also the last one, so it gets the finisher flags here without a chance
    // roll.
    SkillsQueueKickHit(game, unit, target, row, skillId, level, n == 1);
    return 1;
}

std::int32_t SkillsStartNeedActionTarget(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    return game && unit && SUnitGetActionTarget(game, unit) ? 1 : 0;
}

std::int32_t SkillsStartSpeededKick(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    // Added before the target and the hit are checked, so the speed list stays on even when this
    // returns 0.
    SkillsAddSpeedList(unit, row->nParam[3]);
    Unit* target = sStrikeTarget(game, unit);
    if (!target)
        return 0;
    DamageRecord record{};
    record.resultFlags = SUnitDmgRollHitResult(game, unit, target, sKickToHit(unit, skillId, level), 0);
    // A miss ends the skill here and queues nothing, unlike in SkillsQueueKickHit.
    if (!(record.resultFlags & HitResultFlags::Hit))
        return 0;
    SkillsFillKickDamage(game, &record, unit, target, skillId, level);
    SUnitDmgQueuePendingHit(game, unit, target, &record, sShareOf(row));
    return 1;
}

// ---- do entries ----

std::int32_t SkillsDoFinishingBlow(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    // Repeats the start condition, because either unit may have entered town since the skill
    // began.
    if (!row || !SkillsStartNeedFieldTarget(game, unit, skillId, level))
        return 0;
    Unit* target = sStrikeTarget(game, unit);
    if (!target)
        return 0;
    DamageRecord record{};
    SUnitDmgRollSkillDamage(unit, skillId, level, &record);
    SUnitDmgApplyDamage(game, unit, target, 1, &record);
    // There is no to-hit roll: the blow is marked as a hit outright.
    record.resultFlags |= HitResultFlags::Hit;
    // Passes no `plain`, so an ordinary monster takes the chance from nCalc[0]. A chance of 25
    // succeeds on rolls 0 to 24.
    const std::int32_t chance = sTargetChance(unit, target, row, skillId, level, nullptr);
    if (chance > 0 && SeedRandom(&unit->seed, 100) < chance)
        record.resultFlags |= kFinisherFlags;
    // Life is kept in 1/256 of a point, so below 256 the target has less than one whole point
    // left.
    if (StatsGetUnitStat(target, kStatLife, 0) < 256)
        record.resultFlags |= kUnderOnePoint;
    SUnitDmgResolveHitOutcome(game, unit, target, &record);
    return 1;
}

std::int32_t SkillsDoChargeBuildingStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    // The state and the counter stat are required; the second stat is optional and checked where
    // it is added.
    if (!game || !row || !sValidState(row->wAurastate) || !sValidStat(row->wAurastat[0]))
        return 0;
    Unit* target = sStrikeTarget(game, unit);
    if (!target)
        return 0;
    DamageRecord record{};
    record.resultFlags = SUnitDmgRollHitResult(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
    SUnitDmgQueuePendingHit(game, unit, target, &record, sShareOf(row));
    // The queued record decides whether a charge is gained. A miss builds nothing but is still
    // resolved below.
    const DamageRecord* queued = SUnitDmgFindPendingHit(unit, target);
    if (queued && (queued->resultFlags & HitResultFlags::Hit))
    {
        const std::uint32_t state = row->wAurastate;
        // An absolute frame: a length of 375 at frame 1000 expires at frame 1375.
        const auto expiry = static_cast<std::int32_t>(
            game->frameCount + static_cast<std::uint32_t>(sCalc(unit, row->nAuralencalc, skillId, level)));
        StatList* list = StatsGetModifierList(unit, state);
        if (!list && unit->stats)
        {
            // Made on the first charge only; later hits find this list and reuse it. Skill and
            // level are stored before the list joins the unit, as sReadEntry relies on them.
            list = StatsAllocList(unit->pool, kChargeListFlags, expiry, unit->unitType, unit->unitId);
            if (list)
            {
                StatsSetState(list, state);
                StatsSetStatInList(list, kStatStateSkill, skillId, 0);
                StatsSetStatInList(list, kStatStateSkillLevel, level, 0);
                StatsAddListToUnit(unit, list, 1);
                StatsSetCallback(list, sClearCharge);
            }
        }
        if (!list)
        {
            // Without a list no charge is gained, but the queued hit must still land.
            SUnitDmgResolvePendingHit(game, unit, target);
            return 1;
        }
        // Renewed on each hit, even at the charge limit, so further strikes keep a full charge
        // alive.
        StatsSetExpireFrame(list, expiry);
        SkillsQueueStateExpiry(game, unit, static_cast<std::uint32_t>(expiry));
        // A new list reads 0 here, so the first hit makes the counter 1.
        const std::int32_t charges = StatsGetListStat(list, row->wAurastat[0], 0);
        if (charges < SKILLS_MAX_CHARGES)
        {
            StatsSetStatInList(list, row->wAurastat[0], charges + 1, 0);
            // This stat grows with each new charge, by the value of the calc at that moment.
            if (sValidStat(row->wAurastat[1]))
                StatsAddStatToList(list, row->wAurastat[1], sCalc(unit, row->nAurastatcalc[1], skillId, level), 0);
            StatesSetUnitState(unit, static_cast<std::int32_t>(state), 1);
            StatesSetChanged(unit, static_cast<std::int32_t>(state), 1);
        }
    }
    SUnitDmgResolvePendingHit(game, unit, target);
    return 1;
}

std::int32_t SkillsDoClawStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    if (!unit)
        return 0;
    bool claws = false;
    if (Inventory* inventory = unit->inventory)
    {
        Unit* a = InventoryGetItemAtBodyLoc(inventory, INVENTORY_RIGHT_HAND);
        Unit* b = InventoryGetItemAtBodyLoc(inventory, INVENTORY_LEFT_HAND);
        // Needs two different usable weapons; one item found in both hands does not count.
        claws = a && b && a != b && ItemsIsEquipmentUsable(a) && ItemsIsEquipmentUsable(b) &&
                ItemsCheckItemType(a, UNITS_ITEM_TYPE_WEAPON) && ItemsCheckItemType(b, UNITS_ITEM_TYPE_WEAPON);
    }
    // With two weapons the sequence stays open on an even frame and is done on an odd one: frame
    // 12 allows another strike, frame 13 does not. Without the pair it is done at once.
    sSetSequenceDone(unit, !claws || (sWholeFrame(unit) & 1) != 0);
    SkillsDoChargeBuildingStrike(game, unit, skillId, level);
    return 1;
}

std::int32_t SkillsDoComboStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = sStrikeTarget(game, unit);
    if (!row || !target)
        return 0;
    // The release comes first, as it needs the pending hit that the next line resolves. On later
    // passes there is no kick left pending from the start entry.
    SkillsReleaseCharges(game, unit, SUnitDmgFindPendingHit(unit, target));
    SUnitDmgResolvePendingHit(game, unit, target);
    Skill* used = UnitsGetUsedSkill(unit);
    if (!used)
        return 0;
    // A stored 3 gives 2, 1 and 0 on successive passes, with one kick each. A stored 0 gives -1:
    // the kick from the start entry was the only one.
    const std::int32_t k = static_cast<std::int32_t>(SkillsGetTargetUnitId(used)) - 1;
    if (k < 0)
        return 0;
    SkillsSetTargetUnitId(used, static_cast<std::uint32_t>(k));
    // The target may have gone with the hit just resolved.
    target = sStrikeTarget(game, unit);
    if (!target)
        return 1;
    bool finisher = false;
    if (k == 0)
    {
        constexpr std::int32_t kSure = 100;
        // nCalc[0] holds the number of kicks for this skill, so ordinary monsters are given a
        // fixed 100 in its place.
        const std::int32_t chance = sTargetChance(unit, target, row, skillId, level, &kSure);
        finisher = chance >= 1 && SeedRandom(&unit->seed, 100) < chance;
    }
    SkillsQueueKickHit(game, unit, target, row, skillId, level, finisher);
    SUnitDmgResolvePendingHit(game, unit, target);
    if (k == 0)
        return 1;
    // Opens the sequence again and winds the animation back, so that the next kick's frame is
    // reached once more. The last kick returns before this.
    sSetSequenceDone(unit, false);
    SkillsRewindAnimation(unit, kComboRewind);
    return 1;
}

std::int32_t SkillsDoChargeUpStrike(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = sStrikeTarget(game, unit);
    if (!row || !target)
        return 0;
    // Read before the hit and the release, which may change the animation; the last step decides
    // by the frame this strike began on.
    const std::int32_t frame = sWholeFrame(unit);
    DamageRecord record{};
    record.resultFlags = SUnitDmgRollHitResult(game, unit, target, sKickToHit(unit, skillId, level), 0);
    if (record.resultFlags & HitResultFlags::Hit)
    {
        record.flags |= DamageInputFlags::Computed;
        SkillsAddChargeDamageBonus(unit, &record);
        // Adds to the charge bonus set just above; a plain assignment of the calc would lose it.
        record.damagePercent =
            sClamp32(std::int64_t{record.damagePercent} + sCalc(unit, row->nCalc[0], skillId, level));
        if (row->nEType != 0)
        {
            record.convertPercent = sCalc(unit, row->nCalc[3], skillId, level);
            if (record.convertPercent > 0)
                record.convertType = row->nEType;
            SkillsRollDamage(unit, &record, skillId, level);
        }
        // Takes the row's share as it stands, 0 included, while the queue call below gets the
        // fixed default.
        SUnitDmgComputeAttackDamage(game, unit, target, &record, 0, row->nSrcDam);
        SkillsAddChargeEffects(unit, &record);
    }
    SUnitDmgQueuePendingHit(game, unit, target, &record, kShare);
    // After a miss this does nothing and the charges are kept.
    SkillsReleaseCharges(game, unit, SUnitDmgFindPendingHit(unit, target));
    SUnitDmgResolvePendingHit(game, unit, target);
    sSetSequenceDone(unit, (frame & 1) != 0);
    return 1;
}

std::int32_t SkillsDoReleaseFireBurst(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = row ? sStrikeTarget(game, unit) : nullptr;
    const DamageRecord* pending = target ? SUnitDmgFindPendingHit(unit, target) : nullptr;
    if (!pending)
        return 0;
    // The record and the target's position are copied now, because the release and the resolve may
    // use up the hit and remove the target. The burst below works from these copies.
    const DamageRecord copy = *pending;
    const std::int32_t x = UnitsGetX(target), y = UnitsGetY(target);
    SkillsReleaseCharges(game, unit, pending);
    SUnitDmgResolvePendingHit(game, unit, target);
    // The release or the resolved hit may have killed the caster, and then there is no burst.
    if (SUnitIsDead(unit))
        return 1;
    DamageRecord burst{};
    burst.resultFlags = kBurstHitFlags;
    const std::int64_t percent =
        std::int64_t{sCalc(unit, row->nCalc[0], skillId, level)} + StatsGetUnitStat(unit, kStatBurstPercent, 0);
    // Only the strike's physical part feeds the fire: 2000 at 60 percent gives 1200.
    burst.fire = sClamp32(std::int64_t{copy.physical} * percent / 100);
    const std::int32_t radius = sCalc(unit, row->nAurarangecalc, skillId, level);
    SkillsDamageUnitsInRadius(game, unit, x, y, radius, &burst, SkillsFilter::Default);
    return 1;
}

std::int32_t SkillsDoStrikeOrTeleport(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!row || !game || !unit || !SUnitGetActionTarget(game, unit))
        return 0;
    // Odd frames strike and even frames teleport: frame 7 kicks, frame 8 moves. The action target
    // checked above is needed for both.
    if (sWholeFrame(unit) & 1)
    {
        Unit* target = sStrikeTarget(game, unit);
        if (!target)
            return 0;
        DamageRecord record{};
        record.resultFlags = SUnitDmgRollHitResult(game, unit, target, sKickToHit(unit, skillId, level), 0);
        if (record.resultFlags & HitResultFlags::Hit)
        {
            record.damagePercent = sLevelBonus(row, level);
            SkillsFillKickDamage(game, &record, unit, target, skillId, level);
        }
        SUnitDmgQueuePendingHit(game, unit, target, &record, sShareOf(row));
        SkillsReleaseCharges(game, unit, SUnitDmgFindPendingHit(unit, target));
        SUnitDmgResolvePendingHit(game, unit, target);
        return 1;
    }
    if (!UnitsGetRoom(unit))
        return 0;
    // Keeps the sequence open, so that a strike can follow the teleport.
    sSetSequenceDone(unit, false);
    // The teleport's own rule: a point in the caster's room or a near room, never in town.
    return SkillsDoTeleport(game, unit, skillId, level);
}

// ---- states ended by a hit ----

void SkillsRemoveRemhitStates(Unit* unit)
{
    // Spares the scan over the whole state table when no held state ends on a hit.
    if (!unit || !StatesHasRemhitState(unit))
        return;
    const std::int32_t count = DataTblsGetStatesCount();
    // Held ids are collected before anything is ended, so the scan does not run over states that
    // change under it. At most 256 are handled in one call.
    std::uint16_t held[256];
    std::int32_t n = 0;
    for (std::int32_t s = 0; s < count && n < 256; ++s)
        if (StatesHasState(unit, s))
            held[n++] = static_cast<std::uint16_t>(s);
    for (std::int32_t i = 0; i < n; ++i)
    {
        if (!DataTblsStateHasFlag(held[i], STATES_FLAG_REMHIT))
            continue;
        // A state may have no list, and then this does nothing; the bit is cleared in either case.
        sDropList(unit, held[i]);
        StatesSetUnitState(unit, held[i], 0);
    }
}
