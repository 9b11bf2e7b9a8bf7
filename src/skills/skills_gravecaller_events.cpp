/*
 * Handlers that react to a hit by healing, dealing damage back, draining a pool or slowing a unit.
 * Most of them take no damage argument: they read the game's current damage record, and some lower
 * it in place, so they work only while that record exists. The skill's row supplies states,
 * percents and stat ids, while the state's stat list on the holder carries the caster and the pool
 * left. Healing that is split between two units goes through SkillsHealUnit, whose return value
 * tells how much is left to hand on.
 */
#include "skills/skills_gravecaller_events.h"

#include <algorithm>
#include <cstdlib>

#include "model/monster_class.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_mods.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/pets/pets.h"
#include "server/server_units.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_states.h"
#include "skills/skills_tables.h"
#include "tables/items/item_stats.h"
#include "tables/monsters/monsters.h"
#include "tables/overlay.h"
#include "tables/skills.h"

namespace
{
// Marks an empty 16-bit column in a skill row; it must be ruled out before the value is used as a
// state or overlay id.
constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::int32_t kDrainOverlay = 151;
constexpr std::int32_t kSlowState = 24;
constexpr std::int32_t kSlowFrames = 750;
constexpr std::uint32_t kTypeChampion = 0x4, kTypeUnique = 0x8;
// Life is counted in 1/256 points, so this is one whole point of life.
constexpr std::int32_t kOnePoint = 256;

// Narrows by saturating at the 32-bit limits, so an oversized result keeps its sign instead of
// wrapping.
std::int32_t sClamp(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
// value x percent / 100 in 64 bits: a large hit times a large share does not wrap.
std::int32_t sShare(std::int64_t value, std::int64_t percent) { return sClamp(value * percent / 100); }

bool sFighter(const Unit* u) { return u && (u->unitType == UNIT_PLAYER || u->unitType == UNIT_MONSTER); }
bool sAlive(Unit* u) { return u && !SUnitIsDead(u); }
std::int32_t sLevel(std::uint32_t level)
{
    // A level that reads as negative when signed becomes 1; zero is passed on as it is.
    return static_cast<std::int32_t>(level) < 0 ? 1 : static_cast<std::int32_t>(level);
}

std::int32_t sDrain(SGAMEDATA* game, const Unit* monster)
{
    const MonStatsRecord* mon = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(monster->classId));
    // The percent depends on the difficulty, with the index held at 2. A missing row or game gives
    // 0, which callers take as nothing to drain.
    return mon && game ? mon->nDrain[std::min<int>(game->difficulty, 2)] : 0;
}

// The owner of the holder's list of the skill's target state: who cast the curse.
StatList* sTargetStateList(const SkillsRecord* row, Unit* holder)
{
    return row && row->wAuratargetstate != kNone ? StatsGetModifierList(holder, row->wAuratargetstate) : nullptr;
}
Unit* sListOwner(SGAMEDATA* game, StatList* list)
{
    // The list keeps its owner as a type and id, so the unit is looked up anew on each call.
    return game && list ? SUnitFindUnit(game, StatsGetOwnerType(list), StatsGetOwnerId(list)) : nullptr;
}

// h is split: the target first its share, the holder the rest, and what the holder could
// not take goes back to the target.
void sFeedHolderAndTarget(Unit* holder, Unit* target, std::int32_t h, std::int32_t targetPercent,
                          bool overlayTarget)
{
    // Only what the target really gained is subtracted, so its unused share passes to the holder.
    // With h 100, 50 percent and a holder that has room for 10, the target gains 50, the holder
    // 10, and the last 40 are offered to the target again.
    if (target && targetPercent >= 1)
        h -= SkillsHealUnit(target, sShare(h, targetPercent));
    const std::int32_t took = SkillsHealUnit(holder, h);
    // This also runs when targetPercent is 0: the target then gets just the holder's overflow.
    if (target)
        SkillsHealUnit(target, h - took);
    UnitsSetOverlay(holder, kDrainOverlay, 0);
    if (target && overlayTarget)
        UnitsSetOverlay(target, kDrainOverlay, 0);
}

// Pays for damage out of a pool stored in the holder's state list, lowering the hit record itself.
// Returns 1 whenever a list with a positive maximum was found, even if the hit had no matching
// damage.
std::int32_t sAbsorb(SGAMEDATA* game, Unit* holder, std::uint32_t skillId, bool elemental)
{
    const SkillsRecord* row = SkillsGetRow(static_cast<std::int32_t>(skillId));
    DamageRecord* record = game ? SUnitDmgGetEventRecord(game) : nullptr;
    if (!holder || !record || !row || row->wAurastate == kNone)
        return 0;
    const std::int32_t count = DataTblsGetItemStatCostCount();
    const std::uint16_t poolStat = row->wAurastat[0], maxStat = row->wAurastat[1];
    StatList* list = StatsGetModifierList(holder, row->wAurastate);
    if (!list || poolStat >= count || maxStat >= count)
        return 0;
    const std::int64_t max = StatsGetListStat(list, maxStat, 0);
    // A maximum below 1 would also break the percent division further down.
    if (max < 1)
        return 0;
    std::int64_t pool = StatsGetListStat(list, poolStat, 0);
    std::int32_t* physical[] = {&record->physical};
    std::int32_t* elements[] = {&record->fire, &record->cold, &record->lightning};
    std::int32_t** parts = elemental ? elements : physical;
    const int n = elemental ? 3 : 1;
    // Parts are paid in array order until the pool is empty. A pool of 100 against fire 60, cold
    // 70 and lightning 10 removes the fire, leaves 30 cold and never reaches the lightning.
    for (int i = 0; i < n && pool > 0; ++i)
    {
        std::int32_t& part = *parts[i];
        if (part <= 0)
            continue;
        if (part < pool)
        {
            pool -= part;
            part = 0;
        }
        else
        {
            part = sClamp(part - pool);
            pool = 0;
        }
    }
    StatsSetStatInList(list, poolStat, sClamp(pool), 0);
    if (pool > 0)
    {
        const std::int32_t shown = sClamp(pool * 100 / max);
        // The shown percent is refreshed only after moving 5 or more from the last stored one, so
        // small hits do not mark the state as changed each time. With a maximum of 200 and 150
        // left it is 75: a stored 80 is replaced, a stored 78 stays. Small losses still add up,
        // since the comparison is with the stored value.
        if (std::abs(shown - StatsGetListStat(list, kStatAbsorbPoolPercent, 0)) >= 5)
        {
            StatesSetChanged(holder, row->wAurastate, 1);
            StatsSetStatInList(list, kStatAbsorbPoolPercent, shown, 0);
        }
        return 1;
    }
    // The pool is spent, so the state ends with it. The list has to be unmerged from the holder
    // before it is freed, and must not be touched afterwards.
    StatesSetUnitState(holder, row->wAurastate, 0);
    StatsUnmergeList(holder, list);
    StatsFreeList(list);
    return 1;
}
} // namespace

std::int32_t SkillsHealUnit(Unit* unit, std::int32_t amount)
{
    if (!unit || amount < 1)
        return 0;
    const std::int64_t life = StatsGetUnitStat(unit, kStatLife, 0);
    const std::int64_t max = StatsGetUnitStat(unit, kStatMaxLife, 0);
    // Life already above the maximum is left alone, not cut down to it.
    if (life >= max)
        return 0;
    const std::int64_t added = std::min<std::int64_t>(amount, max - life);
    StatsSetUnitStat(unit, kStatLife, sClamp(life + added), 0);
    return sClamp(added);
}

std::int32_t SkillsShareHealingWithPet(SGAMEDATA* game, Unit* player, std::int32_t amount)
{
    Unit* pet = game && player ? PlayerPetsFindPet(game, player, SKILLS_DRAIN_PET_TYPE, 0) : nullptr;
    if (!pet || pet->unitType != UNIT_MONSTER || pet->classId != SKILLS_DRAIN_PET_CLASS)
        return amount;
    // An amount of exactly 0 is a special request: the pet is filled to its maximum and nothing is
    // left for the player.
    if (amount == 0)
    {
        StatsSetUnitStat(pet, kStatLife, StatsGetUnitStat(pet, kStatMaxLife, 0), 0);
        return 0;
    }
    const MonStatsRecord* mon = DataTblsGetMonStatsRecord(SKILLS_DRAIN_PET_CLASS);
    if (!mon || mon->nSkill[0] < 0)
        return amount;
    // The pet's percent comes from the first skill of its monster class, not from a skill of the
    // player.
    const SkillsRecord* row = SkillsGetRow(mon->nSkill[0]);
    const std::int32_t percent = row ? row->nParam[5] : 0;
    // Only life the pet really gained is deducted. Of 1000 at 25 percent, a pet with room for 100
    // leaves the player 900, and a full pet leaves all 1000.
    return amount - SkillsHealUnit(pet, sShare(amount, percent));
}

// The holder carries the curse and is the one hurt here; other acts as the attacker of the
// returned damage.
std::int32_t SkillsEventFunc4(SGAMEDATA* game, std::uint8_t, Unit* holder, Unit* other, std::int32_t,
                              std::uint32_t skillId, std::uint32_t level)
{
    SkillsGetRunRecord().event[4] = true;
    const auto id = static_cast<std::int32_t>(skillId);
    const SkillsRecord* row = SkillsGetRow(id);
    DamageRecord* hit = game ? SUnitDmgGetEventRecord(game) : nullptr;
    if (!other || !sFighter(holder) || !sAlive(holder) || !hit || hit->physical <= 0 || !row)
        return 0;
    StatList* list = sTargetStateList(row, holder);
    if (!list)
        return 0;
    Unit* caster = sListOwner(game, list);
    const bool special = holder->unitType == UNIT_PLAYER || MonstersGetSpecialKind(holder) != 0;
    // Ordinary monsters use the first calc. Players and monsters of a special kind use the second
    // when other is a player, otherwise the third.
    const std::int32_t calc = !special                         ? row->nCalc[0]
                              : other->unitType == UNIT_PLAYER ? row->nCalc[1]
                                                               : row->nCalc[2];
    // The percent is worked out for the caster of the curse, not for either unit in the hit.
    const std::int32_t p = SkillsEvaluateCalc(caster, calc, id, sLevel(level));
    DamageRecord back{};
    back.physical = sShare(hit->physical, p);
    back.resultFlags = row->wResultFlags | HitResultFlags::Quiet;
    back.flags = row->dwHitFlags;
    back.hitClass = static_cast<std::int32_t>(row->dwHitClass);
    // Saved first because the record is handed on by pointer, and the drain below must count the
    // damage as computed here.
    const std::int32_t dealt = back.physical;
    SUnitDmgApplyDamage(game, other, holder, 1, &back);
    SUnitDmgResolveHitOutcome(game, other, holder, &back);
    // The rest applies only when the unit that was struck is the drain pet with alignment 0; for
    // others the returned damage is the whole effect.
    if (other->unitType != UNIT_MONSTER || other->classId != SKILLS_DRAIN_PET_CLASS ||
        StatsGetUnitAlignment(other) != 0)
        return 1;
    const std::int32_t drain = sDrain(game, other);
    if (drain == 0)
        return 1;
    const std::int32_t v = sShare(dealt, drain);
    Unit* target = AiGeneralGetTargetUnit(holder);
    // The holder was alive on entry but may have died from the returned damage, so this test has
    // to follow it.
    if ((target && SUnitIsDead(target)) || SUnitIsDead(holder))
        return 1;
    // A fifth of the drained part is shared out. Damage of 2560 at a drain of 50 percent gives
    // 1280, then 256, of which the target is first offered 128. Values of v below 5 round down to
    // 0 and feed nobody.
    const std::int32_t h = sShare(v, 20);
    if (h > 0)
        sFeedHolderAndTarget(holder, target, h, 50, true);
    return 1;
}

std::int32_t SkillsEventFunc5(SGAMEDATA* game, std::uint8_t, Unit* holder, Unit* other, std::int32_t,
                              std::uint32_t skillId, std::uint32_t level)
{
    SkillsGetRunRecord().event[5] = true;
    const auto id = static_cast<std::int32_t>(skillId);
    const SkillsRecord* row = SkillsGetRow(id);
    DamageRecord* hit = game ? SUnitDmgGetEventRecord(game) : nullptr;
    if (!sFighter(holder) || !sFighter(other) || !sAlive(other) || !hit || hit->physical < 1 || !row)
        return 0;
    StatList* list = sTargetStateList(row, holder);
    if (!list)
        return 0;
    const std::int32_t heal =
        sShare(hit->physical, SkillsEvaluateCalc(sListOwner(game, list), row->nCalc[0], id, sLevel(level)));
    const std::int64_t life = StatsGetUnitStat(other, kStatLife, 0);
    const std::int64_t max = StatsGetUnitStat(other, kStatMaxLife, 0);
    // Unlike SkillsHealUnit, this clamps the result to between 1 and the maximum, so a negative
    // percent cannot kill and life above the maximum is brought down. A unit with no life left is
    // skipped.
    if (life >= 1 && max >= 1)
        StatsSetUnitStat(other, kStatLife, sClamp(std::clamp<std::int64_t>(life + heal, 1, max)), 0);
    if (row->wPrgoverlay != kNone && row->wPrgoverlay > 0 && row->wPrgoverlay < DataTblsGetOverlayCount())
        UnitsSetOverlay(other, row->wPrgoverlay, 0);
    return 1;
}

std::int32_t SkillsEventFunc22(SGAMEDATA* game, std::uint8_t, Unit* holder, Unit*, std::int32_t,
                               std::uint32_t skillId, std::uint32_t)
{
    SkillsGetRunRecord().event[22] = true;
    // This entry absorbs physical damage only; entry 25 runs the same routine for fire, cold and
    // lightning.
    return sAbsorb(game, holder, skillId, false);
}

std::int32_t SkillsEventFunc25(SGAMEDATA* game, std::uint8_t, Unit* holder, Unit*, std::int32_t,
                               std::uint32_t skillId, std::uint32_t)
{
    SkillsGetRunRecord().event[25] = true;
    return sAbsorb(game, holder, skillId, true);
}

std::int32_t SkillsEventFunc23(SGAMEDATA* game, std::uint8_t, Unit* holder, Unit* other, std::int32_t,
                               std::uint32_t skillId, std::uint32_t level)
{
    SkillsGetRunRecord().event[23] = true;
    const auto id = static_cast<std::int32_t>(skillId);
    DamageRecord* hit = game ? SUnitDmgGetEventRecord(game) : nullptr;
    const SkillsRecord* row = SkillsGetRow(id);
    if (!holder || !other || !hit || !row)
        return 0;
    std::int32_t f = 0;
    // Players count in full, monsters by their drain percent, and other unit types keep 0 and end
    // the event.
    if (other->unitType == UNIT_PLAYER)
        f = 100;
    else if (other->unitType == UNIT_MONSTER)
        f = sDrain(game, other);
    if (f == 0 || StatsGetUnitAlignment(other) != 0)
        return 0;
    // Damage beyond the life other has at this moment does not count: a hit of 5000 on a unit with
    // 800 life is worth 800.
    const std::int32_t d = std::min(sShare(hit->physical, f), StatsGetUnitStat(other, kStatLife, 0));
    Unit* target = AiGeneralGetTargetUnit(holder);
    if ((target && SUnitIsDead(target)) || SUnitIsDead(holder))
        return 0;
    const std::int32_t p = SkillsGetDiminishingParam12(sLevel(level), id);
    if (p < 1)
        return 0;
    const std::int32_t h = sShare(d, p);
    if (h < 1)
        return 0;
    const std::int32_t toTarget = row->nParam[2];
    // Without a share for the target, the holder is healed first and the target gets no overlay,
    // though it still receives the overflow.
    sFeedHolderAndTarget(holder, target, h, toTarget, toTarget >= 1);
    return 1;
}

std::int32_t SkillsEventFunc26(SGAMEDATA* game, std::uint8_t, Unit* holder, Unit*, std::int32_t, std::uint32_t,
                               std::uint32_t)
{
    SkillsGetRunRecord().event[26] = true;
    DamageRecord* hit = game ? SUnitDmgGetEventRecord(game) : nullptr;
    if (!holder || holder->unitType != UNIT_MONSTER || !hit || hit->total < 1)
        return 0;
    Unit* target = AiGeneralGetTargetUnit(holder);
    // A target below one whole point is refused, because the floor further down would otherwise
    // raise its life.
    if (!target || SUnitIsDead(target) || StatsGetUnitStat(target, kStatLife, 0) < kOnePoint)
        return 0;
    const MonStatsRecord* mon = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(holder->classId));
    if (!mon || mon->nSkill[0] < 0)
        return 0;
    const SkillsRecord* row = SkillsGetRow(mon->nSkill[0]);
    const std::int32_t a = sShare(hit->total, row ? row->nParam[4] : 0);
    const std::int64_t life = StatsGetUnitStat(target, kStatLife, 0);
    // The target pays part of the hit but keeps at least one point. The hit still drops by the
    // full share: with a total of 1000, 30 percent and a target life of 400, the target ends at
    // 256 and the hit at 700.
    StatsSetUnitStat(target, kStatLife, sClamp(std::max<std::int64_t>(life - a, kOnePoint)), 0);
    hit->total = sClamp(std::max<std::int64_t>(std::int64_t{hit->total} - a, 0));
    return 1;
}

std::int32_t SkillsEventFunc27(SGAMEDATA*, std::uint8_t, Unit* holder, Unit* other, std::int32_t, std::uint32_t,
                               std::uint32_t)
{
    SkillsGetRunRecord().event[27] = true;
    if (!holder || !other)
        return 0;
    std::int32_t v = StatsGetUnitStat(holder, kStatSlowTarget, 0);
    if (v == 0)
        return 0;
    std::int32_t cap = 0;
    if (other->unitType == UNIT_PLAYER)
        cap = 50;
    else if (other->unitType == UNIT_MONSTER)
        cap = MonsterHasTypeFlag(other, kTypeChampion | kTypeUnique) ? 50 : 90;
    else
        return 0;
    v = std::min(v, cap);
    StatList* list =
        SkillsApplyState({holder, other, 0, 1, kSlowFrames, kStatVelocityPercent, -v, kSlowState, nullptr});
    if (!list)
        return 0;
    // Both rates go into the same list as the velocity, so all three slows belong to one state.
    // The animation speed is set up last, once they are in place.
    StatsSetStatInList(list, kStatAttackRate, -v, 0);
    StatsSetStatInList(list, kStatOtherRate, -v, 0);
    UnitsSetupAnimSpeed(other);
    return 1;
}
