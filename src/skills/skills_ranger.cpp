/*
 * Carries out bow, melee and summoning skills in two steps: start entries check ammunition or
 * target and may queue a hit, and do entries resolve hits, fire missiles, strike or summon. The
 * skill id picks a data row, and sCalc turns its calc columns into percents, counts, radii and
 * durations for the given level. Multi-shot and multi-strike skills keep their progress in the
 * used skill: a start entry writes the remaining count and first target through sRecordNext, and
 * the do entry spends one, records the next target and rewinds the animation. A resolved hit can
 * remove its target, so code that needs the unit afterwards saves its type and id and looks it up
 * again.
 */
#include "skills/skills_ranger.h"

#include <algorithm>

#include "model/items/item_queries.h"
#include "model/missiles/missile_data.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/monster_combat.h"
#include "monsters/monster_events.h"
#include "monsters/monster_mods.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/game_tasks.h"
#include "server/items/item_effects.h"
#include "server/items/item_events.h"
#include "server/missiles/missile_create.h"
#include "server/player_queries.h"
#include "server/players/hand_items.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "skills/skills_charges.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_missiles.h"
#include "skills/skills_stat_lists.h"
#include "skills/skills_states.h"
#include "skills/skills_summons.h"
#include "skills/skills_targets.h"
#include "tables/general_tables.h"
#include "tables/items/item_stats.h"
#include "tables/missiles.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
// Marks an unset 16-bit column of a row, be it a missile, a state or a stat.
constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::uint8_t kShare = 128;
constexpr std::uint32_t kShotFilter = SkillsFilter::Players | SkillsFilter::Monsters;
constexpr std::uint32_t kStrikeFilter = kShotFilter | SkillsFilter::InMelee;
// Stands for no unit in two places: as a recorded id, where sRecorded then returns null, and as
// the id to search after when there is no earlier target.
constexpr std::uint32_t kNoUnit = 0xFFFFFFFFu;
// The two types below are stored when a sequence has no next target. They are not used for a
// lookup, since the id recorded with them is kNoUnit.
constexpr std::uint32_t kShotNoUnitType = 1;
constexpr std::uint32_t kStrikeNoUnitType = 6;
constexpr std::uint32_t kPointShot = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT;
constexpr std::uint32_t kLineFlags = MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_ACTIVATE;
constexpr std::int32_t kItemTypeStackedWeapon = 45;
constexpr std::uint32_t kFirstWordComputed = 1;
constexpr std::uint32_t kSkillMode = 8;

const SkillsRecord* sRow(std::int32_t skillId) { return SkillsGetRow(skillId); }
std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}
// A share column of 0 falls back to 128.
std::uint8_t sShareOf(const SkillsRecord* row) { return row->nSrcDam ? row->nSrcDam : kShare; }
// Valid ids run from 1 to the table count less one; 0 and -1 both mean no missile.
bool sValidMissile(std::int32_t missile)
{
    return missile > 0 && missile < DataTblsGetMissilesCount() && DataTblsGetMissilesRecord(missile);
}
// State 0 is refused here, whereas stat 0 is accepted by the check below.
bool sValidState(std::uint16_t state) { return state != kNone && state > 0 && state < DataTblsGetStatesCount(); }
bool sValidStat(std::uint16_t stat) { return stat != kNone && stat < DataTblsGetItemStatCostCount(); }
bool sHit(const DamageRecord& record) { return (record.resultFlags & HitResultFlags::Hit) != 0; }

// The conversion and the elemental part every ranger hit shares.
void sAddSkillDamage(Unit* caster, DamageRecord* record, const SkillsRecord* row, std::int32_t skillId,
                     std::int32_t level)
{
    // Conversion needs both an element type and a percent above 0. The skill's own damage roll
    // runs in either case.
    if (row->nEType != 0)
        if (const std::int32_t percent = sCalc(caster, row->nCalc[3], skillId, level); percent > 0)
        {
            record->convertPercent = percent;
            record->convertType = row->nEType;
        }
    SkillsRollDamage(caster, record, skillId, level);
}

// A hit with damage percent `calc` and the skill's elements, queued on the target.
void sQueueSkillHit(SGAMEDATA* game, Unit* caster, Unit* target, const SkillsRecord* row, std::int32_t skillId,
                    std::int32_t level, std::int32_t toHit, std::int32_t calc, std::uint8_t share)
{
    // The record starts at zero and is queued on a miss too, so the later resolve step finds the
    // result of the roll but no damage from the skill.
    DamageRecord record{};
    record.resultFlags = SUnitDmgRollHitResult(game, caster, target, toHit, 0);
    if (sHit(record))
    {
        record.damagePercent = sCalc(caster, calc, skillId, level);
        sAddSkillDamage(caster, &record, row, skillId, level);
    }
    SUnitDmgQueuePendingHit(game, caster, target, &record, share);
}

// The next target of a sequence: its type and id in the used skill, the remaining count too.
void sRecordNext(Skill* used, std::uint32_t remaining, Unit* next, std::uint32_t noType)
{
    // The fields are put to another use here: the target id field holds the remaining count, and
    // the unit's id goes into the second id. Code that reads the first as an id would look up a
    // count.
    SkillsSetTargetUnitId(used, remaining);
    SkillsSetTargetUnitType(used, next ? next->unitType : noType);
    SkillsSetSecondUnitId(used, next ? next->unitId : kNoUnit);
}
Unit* sRecorded(SGAMEDATA* game, const Skill* used)
{
    // The unit is looked up afresh by type and id, as it may have gone since it was recorded.
    // Callers take null as a reason to search again.
    const std::uint32_t id = SkillsGetSecondUnitId(used);
    return id == kNoUnit ? nullptr : SUnitFindUnit(game, SkillsGetTargetUnitType(used), id);
}
Unit* sNextAround(SGAMEDATA* game, Unit* caster, std::int32_t radius, std::uint32_t filter, std::uint32_t after,
                  std::int32_t* count)
{
    // The search is centred on the caster and continues after the given id. The local count lets
    // callers pass null when they don't need it.
    std::int32_t n = 0;
    Unit* found =
        SkillsFindUnitInRadius(game, caster, UnitsGetX(caster), UnitsGetY(caster), radius, filter, after, &n);
    if (count)
        *count = n;
    return found;
}

// The wear of a player's attack weapon on a hit: a stack loses one of its units, any other
// weapon `loss` points of durability.
void sWearWeapon(SGAMEDATA* game, Unit* caster, std::int32_t chance, std::int32_t loss)
{
    // Monsters, empty hands and weapons without a maximum durability don't wear.
    Unit* weapon = caster->unitType == UNIT_PLAYER ? PlayerGetAttackWeapon(caster) : nullptr;
    if (!weapon || StatsGetUnitStat(weapon, kStatMaxDurability, 0) <= 0)
        return;
    // The roll is 0 to 99, so a chance of 30 wears the weapon on 0 to 29 and a chance of 100 on
    // any roll. A chance of 0 or less returns before the roll and leaves the caster's seed where
    // it was.
    if (chance <= 0 || static_cast<std::int32_t>(SeedRandom(&caster->seed, 100)) >= chance)
        return;
    // A stacked weapon pays with its quantity and keeps its durability, hence the return inside.
    if (ItemsIsStackable(weapon) && ItemsCheckItemType(weapon, kItemTypeStackedWeapon) &&
        StatsGetUnitStat(weapon, kStatQuantity, 0) > 0)
    {
        SkillsUseAmmunition(game, caster);
        return;
    }
    // A negative loss counts as 0, so it cannot repair the weapon, and the result stops at 0:
    // durability 3 with a loss of 5 gives 0.
    const std::int32_t left = std::max(StatsGetUnitStat(weapon, kStatDurability, 0) - std::max(loss, 0), 0);
    StatsSetUnitStat(weapon, kStatDurability, left, 0);
    // At 0 the item is disabled; above 0 only the new durability is sent.
    if (left == 0)
        ItemModeDisableItem(game, caster, weapon);
    else
        ItemModeSendItemStat(game, caster, weapon, kStatDurability);
}

Unit* sFire(SGAMEDATA* game, MissileCreateParams* block) { return MissilesCreateMissile(game, block); }

// A summon of the skill's class bound to the caster; null when none could be placed.
Unit* sSummon(SGAMEDATA* game, Unit* caster, const SkillsRecord* row, std::int32_t skillId, std::int32_t level)
{
    std::int32_t mode = 0, x = 0, y = 0;
    const std::int32_t cls = SkillsGetSummonClass(caster, 0, skillId, level, &mode, &x, &y);
    // A negative class means there is nothing to summon, and the caster is not yet marked as
    // having fired.
    if (cls < 0)
        return nullptr;
    caster->flags |= SKILLS_MISSILE_FIRED;
    SkillsSummonRequest request{};
    request.owner = caster;
    request.monsterClass = cls;
    request.mode = mode;
    // A pet type beyond the table falls back to 0, so the request does not carry an index out of
    // range.
    request.petType = row->nPettype < DataTblsGetPetTypeCount() ? row->nPettype : 0;
    // The limit is worked out from the skill level for each cast and not stored.
    request.petLimit = sCalc(caster, row->nPetmax, skillId, level);
    return SkillsSummonMonster(game, request);
}
} // namespace

// Run on a missile to add a signed percent to its damage. The argument travels as an unsigned word
// and is cast back, so 0xFFFFFFF6 means -10 and turns 50 into 40. The sum is formed in 64 bits and
// clamped before it is stored.
void SkillsAddDamagePercentCallback(Unit* missile, std::uint32_t argument)
{
    if (!missile || argument == 0)
        return;
    const std::int64_t sum =
        std::int64_t{StatsGetUnitStat(missile, kStatDamagePercent, 0)} + static_cast<std::int32_t>(argument);
    StatsSetUnitStat(missile, kStatDamagePercent, DmgClamp(sum), 0);
}

// Gives the missile for the weapon in hand, or -1 when the row has none or names one outside the
// table. Callers must test for -1 before they fire.
std::int32_t SkillsGetWeaponMissile(Unit* unit, std::int32_t skillId)
{
    const SkillsRecord* row = sRow(skillId);
    if (!row)
        return -1;
    const std::int32_t weaponClass = UnitsGetWeaponClassOfHand(unit);
    // Weapon class 1 and a negative class, for no weapon, take the first column; other classes
    // take the second.
    const std::uint16_t column = weaponClass == 1 || weaponClass < 0 ? row->wSrvmissilea : row->wSrvmissileb;
    const std::int32_t missile = column == kNone ? -1 : column;
    return sValidMissile(missile) ? missile : -1;
}

void SkillsGetMissileLine(std::int32_t x, std::int32_t y, std::int32_t tx, std::int32_t ty, std::int32_t n,
                          std::int32_t* firstX, std::int32_t* firstY, std::int32_t* stepX, std::int32_t* stepY)
{
    // The offset to the target becomes a step at right angles to it, and the line starts half its
    // length back from the target. With the target at x 100, a step of 2 and 5 missiles, the first
    // is 100 - 2 * 5 / 2 = 95 and the rest 97, 99, 101 and 103. The product is formed in 64 bits
    // and halved last, so an odd count does not lose half a step early.
    std::int32_t px = tx - x, py = ty - y;
    SkillsScaleUpOffset(&px, &py);
    SkillsGetPerpendicularStep(&px, &py);
    *stepX = px;
    *stepY = py;
    *firstX = DmgClamp(std::int64_t{tx} - std::int64_t{px} * n / 2);
    *firstY = DmgClamp(std::int64_t{ty} - std::int64_t{py} * n / 2);
}

// ---- start entries ----

std::int32_t SkillsStartNeedAmmunition(SGAMEDATA* game, Unit* unit, std::int32_t, std::int32_t)
{
    if (!unit)
        return 0;
    // SkillsStartShotSequence relies on this check too, so the tidying below also runs for a
    // sequence that lacks ammunition.
    if (SkillsHasAmmunition(unit))
        return 1;
    // Only a player has selected skills and hands to tidy; a monster is refused as it is.
    if (unit->unitType == UNIT_PLAYER)
    {
        PlrModesValidateSelectedSkills(game, unit);
        PlrModesDisableExhaustedItems(game, unit);
    }
    return 0;
}

std::int32_t SkillsStartNeedTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t)
{
    return game && unit && sRow(skillId) && SUnitGetActionTarget(game, unit) ? 1 : 0;
}

// Only queues the hit; a do entry such as SkillsDoChainShot resolves it. It passes 0 for to-hit
// and the share column as it stands, where SkillsDoSkillHit uses the skill's to-hit and the
// fallback share. Without a target it still returns 1.
std::int32_t SkillsStartQueueSkillHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    if (Unit* target = SUnitGetActionTarget(game, unit))
        sQueueSkillHit(game, unit, target, row, skillId, level, 0, row->nCalc[0], row->nSrcDam);
    return 1;
}

std::int32_t SkillsStartWeaponHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row ? SUnitGetActionTarget(game, unit) : nullptr;
    // A target that may not be attacked fails the start before anything is rolled or worn.
    if (!target || !SUnitCanAttack(game, unit, target))
        return 0;
    DamageRecord record{};
    record.resultFlags = SUnitDmgRollHitResult(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
    if (sHit(record))
    {
        const std::int32_t percent = sCalc(unit, row->nCalc[0], skillId, level);
        // The row's share goes into the weapon damage here, which is why the queue call below
        // passes the fixed share and not the column.
        record.physical = SUnitDmgGetWeaponDamage(unit, 1, nullptr, 0, 0, percent, 0, row->nSrcDam);
        sAddSkillDamage(unit, &record, row, skillId, level);
        // Set on a hit only, where the physical damage has been worked out above.
        record.flags = kFirstWordComputed;
        // The second calc is the chance in percent and the third the durability lost. A miss does
        // not wear the weapon.
        sWearWeapon(game, unit, sCalc(unit, row->nCalc[1], skillId, level),
                    sCalc(unit, row->nCalc[2], skillId, level));
    }
    SUnitDmgQueuePendingHit(game, unit, target, &record, kShare);
    return 1;
}

std::int32_t SkillsStartShotSequence(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    // The ammunition check comes last because it changes a player's selected skills and hands when
    // it fails; the other reasons to refuse are ruled out first.
    if (!game || !row || !used || !SkillsStartNeedAmmunition(game, unit, skillId, level))
        return 0;
    const std::int32_t radius = sCalc(unit, row->nAurarangecalc, skillId, level);
    Unit* target = SUnitGetActionTarget(game, unit);
    std::int32_t count = 0;
    // With a target chosen, only the units in range need counting; without one, a single search
    // gives both the first target and the count.
    if (target)
        count = SkillsCountUnitsInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit), radius, kShotFilter);
    else
        target = sNextAround(game, unit, radius, kShotFilter, kNoUnit, &count);
    const std::int32_t most = sCalc(unit, row->nCalc[0], skillId, level);
    // The lower bound is cut to the upper one because std::clamp needs its bounds in order. With 3
    // as least and 8 as most, 1 unit in range gives 3 shots, 5 give 5 and 12 give 8.
    const std::int32_t least = std::min(sCalc(unit, row->nCalc[2], skillId, level), most);
    const std::int32_t shots = std::clamp(count, std::min(least, most), most);
    // The target may be null here: the count is stored all the same, and the do entry searches for
    // a unit itself.
    sRecordNext(used, static_cast<std::uint32_t>(shots), target, kShotNoUnitType);
    // Ammunition is used here, once for the sequence; the do entry has no such call for its shots.
    SkillsUseAmmunition(game, unit);
    return 1;
}

namespace
{
// Common start of both strike sequences. With 5 strikes from the row and 2 units in reach, a fixed
// sequence records 5 and the other records 2, so the latter spends at most one strike per unit
// found.
std::int32_t sStartStrikes(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level, bool fixed)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !row || !used)
        return 0;
    const std::int32_t reach = SkillsGetMeleeReach(unit);
    Unit* target = SUnitGetActionTarget(game, unit);
    std::int32_t count = 0;
    if (target)
        count = SkillsCountUnitsInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit), reach, kStrikeFilter);
    else
        target = sNextAround(game, unit, reach, kStrikeFilter, kNoUnit, &count);
    const std::int32_t strikes = sCalc(unit, row->nCalc[0], skillId, level);
    if (!target)
    {
        // A count of 0 and no unit clear what an earlier use of the skill left behind. Only the
        // fixed sequence fails the start in this case.
        sRecordNext(used, 0, nullptr, kStrikeNoUnitType);
        return fixed ? 0 : 1;
    }
    // The floor of 0 keeps a negative calc from being stored as a huge unsigned count.
    sRecordNext(used, static_cast<std::uint32_t>(std::max(fixed ? strikes : std::min(strikes, count), 0)), target,
                kStrikeNoUnitType);
    return 1;
}
} // namespace

std::int32_t SkillsStartStrikeSequence(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return sStartStrikes(game, unit, skillId, level, false);
}

std::int32_t SkillsStartFixedStrikes(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    return sStartStrikes(game, unit, skillId, level, true);
}

// Queues a weapon hit with rolled lightning on top. It fills in the conversion itself and does not
// use sAddSkillDamage, because that helper also rolls the skill's elemental damage, which is
// already rolled here.
std::int32_t SkillsStartLightningHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row && UnitsGetUsedSkill(unit) ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    DamageRecord record{};
    record.resultFlags = SUnitDmgRollHitResult(game, unit, target, 0, 0);
    // As in sQueueSkillHit, a miss is queued too, with its damage left at zero.
    if (sHit(record))
    {
        record.lightning = SkillsRollBetween(unit, SkillsGetElemMinDamage(unit, skillId, level, 1),
                                             SkillsGetElemMaxDamage(unit, skillId, level, 1));
        record.damagePercent = sCalc(unit, row->nCalc[0], skillId, level);
        if (row->nEType != 0)
            if (const std::int32_t percent = sCalc(unit, row->nCalc[3], skillId, level); percent > 0)
            {
                record.convertPercent = percent;
                record.convertType = row->nEType;
            }
    }
    SUnitDmgQueuePendingHit(game, unit, target, &record, sShareOf(row));
    return 1;
}

// ---- do entries ----

namespace
{
// Values worked out once for the whole search, so units in range share the same duration and stat
// value. It lives on the stack of SkillsDoStateAround and is valid only during that call.
struct StateAroundArgument
{
    const SkillsRecord* row;
    std::int32_t skillId, level, duration, value;
};

// Run for a unit the search finds; returns 1 when the state was applied and 0 when it was not.
std::int32_t sStateAround(SkillsSearchContext* context, Unit* unit)
{
    const auto* a = static_cast<const StateAroundArgument*>(context->argument);
    SkillsStateRequest r{
        context->caster,          unit,   a->skillId, a->level, a->duration, a->row->wAurastat[0], a->value,
        a->row->wAuratargetstate, nullptr};
    return SkillsApplyState(r) ? 1 : 0;
}
} // namespace

std::int32_t SkillsDoStateAround(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    // State and stat are checked before the search, since the callback hands both on without
    // testing them.
    if (!game || !unit || !row || !sValidState(row->wAuratargetstate) || !sValidStat(row->wAurastat[0]))
        return 0;
    StateAroundArgument a{row, skillId, level, sCalc(unit, row->nAuralencalc, skillId, level),
                          sCalc(unit, row->nAurastatcalc[0], skillId, level)};
    const std::int32_t radius = sCalc(unit, row->nAurarangecalc, skillId, level);
    // The row's own filter decides which units qualify. The entry returns 1 even when none is in
    // range.
    SkillsForEachUnitInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit), radius,
                              static_cast<std::uint32_t>(row->nAurafilter), sStateAround, &a, 1);
    return 1;
}

// Rolls, queues and resolves the hit in one call, so it does not depend on a hit queued by a start
// entry.
std::int32_t SkillsDoSkillHit(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    // A monster's attack stats for the skill mode have to be in place before the to-hit and the
    // damage are worked out below.
    if (unit->unitType == UNIT_MONSTER)
        MonsterSetAttackStats(unit, kSkillMode);
    sQueueSkillHit(game, unit, target, row, skillId, level, SkillsGetToHit(unit, skillId, level), row->nCalc[0],
                   sShareOf(row));
    SUnitDmgResolvePendingHit(game, unit, target);
    return 1;
}

std::int32_t SkillsDoMissileLine(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    std::int32_t tx = 0, ty = 0;
    // Without a target position nothing is fired, yet the entry returns 1; a weapon without a
    // missile returns 0 further down.
    if (!SkillsSrvGetTargetPosition(game, unit, &tx, &ty))
        return 1;
    // The missile count bounds every loop below: a calc below 0 fires nothing.
    const std::int32_t n = std::clamp(sCalc(unit, row->nCalc[0], skillId, level), 0, SKILLS_SPREAD_MAX);
    std::int32_t x = 0, y = 0, px = 0, py = 0;
    SkillsGetMissileLine(UnitsGetX(unit), UnitsGetY(unit), tx, ty, n, &x, &y, &px, &py);
    const std::int32_t missile = SkillsGetWeaponMissile(unit, skillId);
    if (missile < 0)
        return 0;
    MissileCreateParams p{};
    p.flags = kLineFlags;
    p.owner = p.source = unit;
    p.classId = missile;
    p.skill = skillId;
    p.level = level;
    p.activateDelay = sCalc(unit, row->nCalc[1], skillId, level);
    // The third calc sets how many missiles in the middle go without the flag; 0 means the whole
    // line. With n 7 and a calc of 3, k is 3, m is 4 and h is 2: two flagged, three plain, two
    // flagged.
    const std::int32_t c3 = sCalc(unit, row->nCalc[2], skillId, level);
    const std::int32_t k = c3 == 0 ? n : std::clamp(c3, 0, n);
    const std::int32_t m = n - k, h = m / 2;
    // Each call carries on from the x and y where the last one stopped, so the groups must be
    // fired in order from one end of the line to the other.
    auto fire = [&](std::int32_t count, bool flagged)
    {
        p.flags = flagged ? kLineFlags | SKILLS_LINE_FLAGGED : kLineFlags;
        for (std::int32_t i = 0; i < count; ++i)
        {
            p.targetX = x;
            p.targetY = y;
            sFire(game, &p);
            x += px;
            y += py;
        }
    };
    if (m >= 2)
        fire(h, true);
    fire(k, false);
    if (m >= 2)
        fire(m - h, true);
    return 1;
}

std::int32_t SkillsDoAimedMissile(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    Unit* target = SUnitGetActionTarget(game, unit);
    std::int32_t tx = 0, ty = 0;
    if (!SkillsSrvGetTargetPosition(game, unit, &tx, &ty))
        return 0;
    const std::int32_t missile = SkillsGetWeaponMissile(unit, skillId);
    if (missile < 0)
        return 0;
    MissileCreateParams p{};
    // Without a target unit the missile gets one more flag, which ties its frames to the chosen
    // point.
    p.flags = target ? MISSILE_CREATE_TARGET_POINT : MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_FRAMES_TO_TARGET;
    p.owner = p.source = unit;
    p.target = target;
    p.targetX = tx;
    p.targetY = ty;
    p.classId = missile;
    p.skill = skillId;
    p.level = level;
    // A percent of 0 sets no callback, while a negative one does and lowers the missile's damage.
    if (const std::int32_t percent = sCalc(unit, row->nCalc[0], skillId, level); percent != 0)
    {
        p.callback = SkillsAddDamagePercentCallback;
        p.callbackValue = static_cast<std::uint32_t>(percent);
    }
    Unit* fired = sFire(game, &p);
    if (!fired)
        return 0;
    // Records how the missile was aimed: 1 at a unit, 2 at a point.
    MissileSetValue40(fired, target ? 1 : 2);
    const auto ox = static_cast<std::uint16_t>(tx - UnitsGetX(unit));
    const auto oy = static_cast<std::uint32_t>(ty - UnitsGetY(unit));
    // Packs the offset from caster to target, y in the upper 16 bits and x as a signed 16-bit
    // value in the lower. The two are added, not ORed: an offset of -3, 5 gives 0x0004FFFD,
    // because the negative x borrows 1 from the upper half.
    MissileSetValue44(fired, static_cast<std::int32_t>((oy << 16) + static_cast<std::int16_t>(ox)));
    return 1;
}

std::int32_t SkillsDoMissilesThroughTarget(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    unit->flags |= SKILLS_MISSILE_FIRED;
    Unit* target = SUnitGetActionTarget(game, unit);
    if (!target)
        return 0;
    // Type and id are copied while the pointer is still good, for the lookup after the hit.
    const std::uint32_t type = target->unitType, id = target->unitId;
    SUnitDmgResolvePendingHit(game, unit, target);
    // The hit may have taken the target away.
    target = SUnitFindUnit(game, type, id);
    if (!target)
        return 1;
    const std::int32_t n = std::clamp(sCalc(unit, row->nCalc[0], skillId, level), 0, SKILLS_SPREAD_MAX);
    // Read after the hit is resolved, so the missiles start from where the target stands now.
    const std::int32_t x = UnitsGetX(target), y = UnitsGetY(target);
    const std::int32_t missile = SkillsGetChargeMissile(unit, skillId);
    if (!sValidMissile(missile))
        return 0;
    MissileCreateParams p{};
    p.flags = kPointShot;
    p.owner = unit;
    p.sourceX = x;
    p.sourceY = y;
    // The aim point mirrors the caster through the target, so the missiles fly on in the same
    // direction: caster at 10, 10 and target at 14, 12 give 18, 14.
    p.targetX = x + (x - UnitsGetX(unit));
    p.targetY = y + (y - UnitsGetY(unit));
    p.classId = missile;
    p.skill = skillId;
    p.level = level;
    p.callback = SkillsRandomPathCallback;
    for (std::int32_t i = 0; i < n; ++i)
    {
        // The missiles share one block and differ only in this index, which the path callback
        // receives.
        p.callbackValue = static_cast<std::uint32_t>(i);
        sFire(game, &p);
    }
    return 1;
}

std::int32_t SkillsDoShotSequence(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !row || !used)
        return 0;
    const std::int32_t radius = sCalc(unit, row->nAurarangecalc, skillId, level);
    // This field holds the number of shots left, as sRecordNext stored it, and not a unit id.
    const auto left = static_cast<std::int32_t>(SkillsGetTargetUnitId(used));
    if (left <= 0)
        return 0;
    Unit* target = sRecorded(game, used);
    // If the recorded unit is gone, the search goes on after its id, so the sequence moves to
    // another unit and does not start over.
    if (!target)
        target = sNextAround(game, unit, radius, kShotFilter, SkillsGetSecondUnitId(used), nullptr);
    if (!target)
        return 1;
    // Makes the shot's unit the caster's current target, which may differ from the one the player
    // picked.
    UnitsSetTargetUnit(unit, target);
    const std::int32_t missile = SkillsGetWeaponMissile(unit, skillId);
    if (missile < 0)
        return 0;
    MissileCreateParams p{};
    p.flags = kPointShot;
    p.owner = unit;
    p.sourceX = UnitsGetX(unit);
    p.sourceY = UnitsGetY(unit);
    p.targetX = UnitsGetX(target);
    p.targetY = UnitsGetY(target);
    p.classId = missile;
    p.skill = skillId;
    p.level = level;
    p.callback = SkillsAddDamagePercentCallback;
    p.callbackValue = static_cast<std::uint32_t>(sCalc(unit, row->nCalc[1], skillId, level));
    sFire(game, &p);
    // The count drops even if no missile could be created, so a failing shot cannot keep the
    // sequence running.
    SkillsSetTargetUnitId(used, static_cast<std::uint32_t>(left - 1));
    if (left - 1 <= 0)
        return 0;
    // Searching after the current target's id makes the shots go round the units in range.
    Unit* next = sNextAround(game, unit, radius, kShotFilter, target->unitId, nullptr);
    if (!next)
        return 1;
    sRecordNext(used, static_cast<std::uint32_t>(left - 1), next, kShotNoUnitType);
    // The rewind happens only when shots remain and a next unit was found; it takes the animation
    // back so that this entry can run again.
    SkillsRewindAnimation(unit, row->nParam[5]);
    return 1;
}

// Makes one strike of the sequence and sets up the next. It returns 0 on every path, so the return
// value does not tell whether a strike landed or another follows; the rewind does that.
std::int32_t SkillsDoStrikeSequence(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    if (!game || !row || !used)
        return 0;
    const std::int32_t reach = SkillsGetMeleeReach(unit);
    Unit* target = sRecorded(game, used);
    // The recorded unit may have moved since the last strike; out of melee range it is dropped and
    // another is looked for after its id.
    if (target && !UnitsIsInMeleeRange(unit, target, 0))
        target = nullptr;
    if (!target)
        target = sNextAround(game, unit, reach, kStrikeFilter, SkillsGetSecondUnitId(used), nullptr);
    if (!target)
        return 0;
    // Kept for the search after the hit, since resolving it can remove the target. The pointer is
    // not used past that point.
    const std::uint32_t id = target->unitId;
    DamageRecord record{};
    record.resultFlags = SUnitDmgRollHitResult(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
    if (sHit(record))
    {
        record.damagePercent = sCalc(unit, row->nCalc[1], skillId, level);
        // Without an element type the whole step is left out, including the skill's damage roll,
        // which sQueueSkillHit makes in either case.
        if (row->nEType != 0)
            sAddSkillDamage(unit, &record, row, skillId, level);
    }
    SUnitDmgQueuePendingHit(game, unit, target, &record, sShareOf(row));
    SUnitDmgResolvePendingHit(game, unit, target);
    const auto left = static_cast<std::int32_t>(SkillsGetTargetUnitId(used)) - 1;
    SkillsSetTargetUnitId(used, static_cast<std::uint32_t>(std::max(left, 0)));
    // The strike just made is already taken off: a count of 1 on entry leaves 0 and ends here,
    // without a rewind.
    if (left < 1)
        return 0;
    Unit* next = sNextAround(game, unit, reach, kStrikeFilter, id, nullptr);
    if (!next)
        return 0;
    sRecordNext(used, static_cast<std::uint32_t>(left), next, kStrikeNoUnitType);
    SkillsRewindAnimation(unit, row->nParam[1]);
    return 0;
}

// Resolves the queued hit on the first target, then fires one missile from there at another unit
// near it.
std::int32_t SkillsDoChainShot(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Unit* target = game && unit && row ? SUnitGetActionTarget(game, unit) : nullptr;
    if (!target)
        return 0;
    const std::uint32_t type = target->unitType, id = target->unitId;
    // The place is saved before the hit, so the search and the shot still have a start point when
    // the first target is gone.
    const std::int32_t x = UnitsGetX(target), y = UnitsGetY(target);
    SUnitDmgResolvePendingHit(game, unit, target);
    target = SUnitFindUnit(game, type, id);
    std::int32_t count = 0;
    const std::int32_t radius = sCalc(unit, row->nCalc[0], skillId, level);
    Unit* next = SkillsFindUnitInRadius(game, unit, x, y, radius, kShotFilter, id, &count);
    // The search comes round to the first target when it stands alone: no shot at itself.
    if (!next || next == target || next == unit)
        return 1;
    const std::int32_t missile = SkillsGetChargeMissile(unit, skillId);
    if (!sValidMissile(missile))
        return 1;
    MissileCreateParams p{};
    p.flags = MISSILE_CREATE_TARGET_POINT;
    p.owner = unit;
    // A target that is still there is the missile's source; otherwise the shot leaves from the
    // saved point, which needs its own flag. The caster is the owner in both cases.
    if (target)
        p.source = target;
    else
    {
        p.flags |= MISSILE_CREATE_AT_POINT;
        p.sourceX = x;
        p.sourceY = y;
    }
    p.targetX = UnitsGetX(next);
    p.targetY = UnitsGetY(next);
    p.classId = missile;
    p.skill = skillId;
    p.level = level;
    // The second calc travels with the missile as its value; it is not a damage percent, as it is
    // in SkillsDoShotSequence.
    if (Unit* fired = sFire(game, &p))
        MissileSetValue40(fired, sCalc(unit, row->nCalc[1], skillId, level));
    return 1;
}

// Summons a monster with a set lifetime whose life is a share of the caster's. Life is written
// after the set-up calls, because values written earlier could be replaced by them.
std::int32_t SkillsDoBoundSummon(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row)
        return 0;
    Unit* monster = sSummon(game, unit, row, skillId, level);
    if (!monster)
        return 0;
    UnitsSetOwner(monster, unit);
    StatsSetUnitStat(monster, kStatLevel, StatsGetUnitStat(unit, kStatLevel, 0), 0);
    SkillsSetSummonLevel(game, unit, monster, 0, level);
    SkillsInitSummon(game, unit, monster, skillId, level, 0);
    // The share is the caster's, whatever the set-up gave the class: formed in 64 bits.
    const std::int32_t life =
        PercentOf(StatsGetUnitStat(unit, kStatMaxLife, 0), sCalc(unit, row->nCalc[2], skillId, level));
    StatsSetUnitStat(monster, kStatMaxLife, life, 0);
    StatsSetUnitStat(monster, kStatLife, life, 0);
    // The lifetime counts in frames from now: frame 1000 and a calc of 250 set the event for frame
    // 1250. The sum is formed in 64 bits and clamped, so a negative calc or a late frame cannot
    // wrap round.
    const std::int64_t end = std::int64_t{game->frameCount} + sCalc(unit, row->nCalc[1], skillId, level);
    EventAddUnitEvent(game, monster, MONSTER_EVENT_MODIFIER,
                      static_cast<std::uint32_t>(std::clamp<std::int64_t>(end, 0, 0xFFFFFFFE)), 0, 0);
    MonsterAddModifier(game, monster, SKILLS_SUMMON_MODIFIER, 0);
    UnitsSetOverlay(monster, SKILLS_SUMMON_OVERLAY, 0);
    // The summon joins the caster's target list, the same step that SkillsDoPetSummon ends with.
    TargetsAddToList(game, monster, 0, unit->targetList);
    return 1;
}

// Summons a pet for a player; other units are refused. Unlike SkillsDoBoundSummon it queues no
// lifetime event and leaves the life to the set-up calls.
std::int32_t SkillsDoPetSummon(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    if (!game || !unit || !row || unit->unitType != UNIT_PLAYER)
        return 0;
    Unit* monster = sSummon(game, unit, row, skillId, level);
    if (!monster)
        return 0;
    SkillsSetSummonLevel(game, unit, monster, 0, level);
    // The second calc goes into the set-up here, where the bound summon passes 0.
    SkillsInitSummon(game, unit, monster, skillId, level, sCalc(unit, row->nCalc[1], skillId, level));
    // AI events already queued for the monster are removed first, so that the one added next, a
    // fixed number of frames ahead, sets its first think.
    EventRemoveUnitEvents(game, monster, MONSTER_EVENT_AI, 0);
    SUnitQueueAiEvent(game, monster, game->frameCount + SKILLS_SUMMON_FIRST_THINK_SHORT, 0, 0);
    StatesSetUnitState(monster, SKILLS_STATE_SUMMONED, 1);
    UnitsSetOwner(monster, unit);
    TargetsAddToList(game, monster, 0, unit->targetList);
    return 1;
}
