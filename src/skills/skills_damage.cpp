/*
 * Turns a skill's table row into rolled damage and carries that damage to its targets. The rolls
 * add amounts and lengths to a DamageRecord the caller owns, the hit functions then set its
 * resultFlags, and SkillsApplyDamageToUnit plays a private copy of it out on one target, or on
 * each unit a radius search finds. Damage amounts and the random element come from the unit's own
 * seed, so an added, dropped or reordered roll changes every later one of that unit. The stun and
 * the forced attack work on unit modes instead and need no record.
 */
#include "skills/skills_damage.h"

#include <cstring>

#include "model/monster_class.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_combat.h"
#include "monsters/monster_data.h"
#include "monsters/monster_modes.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/player_modes.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "server/unit_warps.h"
#include "skills/skills_dispatch.h"
#include "skills/skills_states.h"
#include "skills/skills_targets.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"

namespace
{
constexpr std::uint32_t kMonsterNeutral = 1, kMonsterAttack = 4;
constexpr std::uint32_t kPlayerAttack = 7;
constexpr std::uint32_t kMonsterTypeFlagNoStun = 0x8;
constexpr std::uint32_t kSureHit = 0x1;
// Four entries, so that two bits of a seed step pick one evenly.
constexpr std::int32_t kRandomElements[4] = {1, 2, 4, 5};
constexpr std::int32_t kStunBaseFrames = 100;

// Members are held as pointers to members, so SkillsAddElementalDamage can serve the element types
// with one piece of code instead of a case for each.
struct ElementRow
{
    // Null only in row 10, which is swapped for another type before the table is read.
    std::int32_t DamageRecord::*part;
    std::int32_t DamageRecord::*length; // null: none
    // Goes into the bits of hitClass above the low four, so each value is a multiple of 16.
    std::int32_t hitKind;               // -1: unchanged
    std::int32_t resistStat;            // -1: none
};

// Types 0-12 of the EType column; 10 picks one of 1, 2, 4, 5 and 9 adds to the stun length.
constexpr ElementRow kElements[13] = {
    {&DamageRecord::physical, nullptr, -1, -1},
    {&DamageRecord::fire, nullptr, 32, 39},
    {&DamageRecord::lightning, nullptr, 64, 41},
    {&DamageRecord::magic, nullptr, -1, 37},
    {&DamageRecord::cold, &DamageRecord::coldLength, 48, 43},
    {&DamageRecord::poison, &DamageRecord::poisonLength, 80, 45},
    {&DamageRecord::lifeLeech, nullptr, -1, -1},
    {&DamageRecord::manaLeech, nullptr, -1, -1},
    {&DamageRecord::staminaLeech, nullptr, -1, -1},
    {&DamageRecord::stunLength, nullptr, 96, -1},
    {nullptr, nullptr, -1, -1},
    {&DamageRecord::burning, &DamageRecord::burnLength, -1, -1},
    {&DamageRecord::cold, &DamageRecord::freezeLength, 48, 43},
};

bool sIsMonster(const Unit* u) { return u && u->unitType == UNIT_MONSTER; }
} // namespace

// The maximum itself is never rolled unless it equals the minimum: 10 and 14 give a range of 4 and
// results 10 to 13. A null unit has no seed and gets the minimum.
std::int32_t SkillsRollBetween(Unit* unit, std::int32_t minimum, std::int32_t maximum)
{
    // Taken in 64 bits, since the difference of two 32-bit values can overflow 32.
    const std::int64_t range = std::int64_t{maximum} - minimum;
    if (range <= 0 || !unit)
        return minimum;
    const std::uint32_t v = SeedStep(&unit->seed);
    const auto r = static_cast<std::uint64_t>(range);
    // For a power of two the mask gives the same number as the remainder: with v = 23 and a range
    // of 4, both give 3.
    const std::uint64_t roll = (r & (r - 1)) == 0 ? (v & (r - 1)) : v % r;
    return DmgClamp(minimum + static_cast<std::int64_t>(roll));
}

// Amounts add up over several calls on one record, but a length replaces the one before it. Type
// 12 with amount 512 and length 50 adds 512 to cold, sets freezeLength to 50 and leaves coldLength
// alone.
void SkillsAddElementalDamage(Unit* unit, DamageRecord* record, std::int32_t elementType, std::int32_t amount,
                              std::int32_t length, std::int32_t* resistStat, std::int32_t* element)
{
    if (!record)
        return;
    if (elementType == 10)
    {
        // Without a unit there is no seed to step, and entry 0, type 1, is taken.
        elementType = kRandomElements[unit ? (SeedStep(&unit->seed) & 3) : 0];
        // Matters only when the pick is 4 or 5, as types 1 and 2 have no length member.
        if (length < 1)
            length = SKILLS_RANDOM_ELEMENT_LENGTH;
    }
    // An unknown type counts as physical, which also keeps the table index in range.
    if (elementType < 0 || elementType > 12)
        elementType = 0;
    const ElementRow& row = kElements[elementType];
    // A stun has no separate amount and length: 10 and 25 lengthen stunLength by 35.
    if (elementType == 9)
        record->stunLength = DmgClamp(std::int64_t{record->stunLength} + amount + length);
    else
        record->*row.part = DmgClamp(std::int64_t{record->*row.part} + amount);
    if (row.length)
        record->*row.length = length;
    // The low four bits of hitClass stay and the element's part is replaced: 67 with a fire hit
    // becomes 3 | 32 = 35.
    if (row.hitKind >= 0)
        record->hitClass = (record->hitClass & 0x0F) | row.hitKind;
    if (resistStat)
        *resistStat = row.resistStat;
    // Reports the type really used, so a caller that passed 10 learns which element was picked.
    if (element)
        *element = elementType;
}

// The amount is rolled before a type 10 element is picked, so such a skill can step the seed
// twice. The return value is this roll alone, not the record's new total.
std::int32_t SkillsRollDamage(Unit* unit, DamageRecord* record, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!row || !record)
        return 0;
    const std::int32_t minimum = SkillsGetElemMinDamage(unit, skillId, level, 1);
    const std::int32_t maximum = SkillsGetElemMaxDamage(unit, skillId, level, 1);
    const std::int32_t amount = SkillsRollBetween(unit, minimum, maximum);
    SkillsAddElementalDamage(unit, record, row->nEType, amount, SkillsGetElemLength(unit, skillId, level), nullptr,
                             nullptr);
    return amount;
}

void SkillsSetSkillDamage(Unit* unit, DamageRecord* record, std::int32_t skillId, std::int32_t level)
{
    if (!SkillsGetRow(skillId) || !record)
        return;
    const std::int32_t amount = SkillsRollBetween(unit, SkillsGetMinDamage(unit, skillId, level, 0),
                                                  SkillsGetMaxDamage(unit, skillId, level, 0));
    // Adds to the physical damage already in the record, so a second call on the same record
    // counts twice.
    record->physical = DmgClamp(std::int64_t{record->physical} + amount);
}

// Replaces the length and leaves the amount as it is. Type 10 changes nothing, since the row does
// not tell which element was picked.
void SkillsSetElementalLength(Unit*, DamageRecord* record, std::int32_t length, std::int32_t skillId)
{
    const SkillsRecord* row = SkillsGetRow(skillId);
    if (!row || !record)
        return;
    switch (row->nEType)
    {
    case 4:
        record->coldLength = length;
        break;
    case 5:
        record->poisonLength = length;
        break;
    case 9:
        record->stunLength = length;
        break;
    case 11:
        record->burnLength = length;
        break;
    case 12:
        record->freezeLength = length;
        break;
    default:
        break;
    }
}

// With the sure-hit bit no roll is made and the flags are stored as given. Otherwise the skill's
// flags join the rolled result only when it is a hit, so a miss carries none of them.
std::uint32_t SkillsRollHitWithFlags(SGAMEDATA* game, Unit* attacker, Unit* target, std::uint32_t resultFlags,
                                     std::int32_t toHit, DamageRecord* record, std::int32_t extra)
{
    if (!record)
        return 0;
    if (resultFlags & kSureHit)
    {
        record->resultFlags = resultFlags;
        return record->resultFlags;
    }
    record->resultFlags = SUnitDmgRollHitResult(game, attacker, target, toHit, extra);
    if (record->resultFlags & HitResultFlags::Hit)
        record->resultFlags |= resultFlags;
    return record->resultFlags;
}

std::uint32_t SkillsRollSkillHit(SGAMEDATA* game, Unit* attacker, Unit* target, const SkillsRecord* row,
                                 std::int32_t skillId, std::int32_t level, DamageRecord* record,
                                 std::int32_t extra)
{
    if (!row)
        return 0;
    return SkillsRollHitWithFlags(game, attacker, target, row->wResultFlags,
                                  SkillsGetToHit(attacker, skillId, level), record, extra);
}

// Writes to out only when every lookup succeeds, so the caller must fill it beforehand. Level,
// damage and to-hit are the summoner's, not the monster's.
void SkillsGetSummonerSkillDamage(Unit* monster, std::uint32_t, std::int32_t out[3])
{
    if (!sIsMonster(monster) || !out)
        return;
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(monster->classId));
    if (!row)
        return;
    // Read as signed, so that 0xFFFF becomes -1 and is turned away by the range test.
    const std::int32_t skillId = static_cast<std::int16_t>(row->wSkillDamage);
    if (skillId < 1 || skillId >= DataTblsGetSkillsCount() - 1)
        return;
    Unit* summoner = AiGeneralGetTargetUnit(monster);
    if (!summoner)
        return;
    const std::int32_t level = SkillsGetLevelById(summoner, skillId);
    // The calculation works in 256ths of a point, and the shift gives whole points: 2560 becomes
    // 10.
    out[0] = SkillsGetMinDamage(summoner, skillId, level, 1) >> 8;
    out[1] = SkillsGetMaxDamage(summoner, skillId, level, 1) >> 8;
    out[2] = SkillsGetToHit(summoner, skillId, level);
}

// Block results, double damage and outcome change only the local copy, so one source record can
// serve many targets.
void SkillsApplyDamageToUnit(SGAMEDATA* game, Unit* attacker, Unit* target, const DamageRecord* source)
{
    if (!target || !source || !game)
        return;
    DamageRecord record = *source;
    // A missile's damage is dealt in its owner's name; with no owner found, the missile itself
    // stays the attacker.
    if (attacker && attacker->unitType == UNIT_MISSILE)
        if (Unit* owner = SUnitGetInteractUnit(game, attacker))
            attacker = owner;
    if ((record.resultFlags & 0xFFFF) == 0)
        return;
    const std::int32_t block = SUnitDmgRollBlock(game, attacker, target, 1, 0);
    if (block & 0x2)
        record.resultFlags |= HitResultFlags::Avoided;
    if (block & 0x4)
        record.resultFlags |= HitResultFlags::Dodged;
    if (block & 0x10)
        record.resultFlags |= HitResultFlags::WeaponBlock;
    if (block & 0x1)
        record.resultFlags |= HitResultFlags::Blocked;
    // Any kind of block takes the hit away, so the damage step below is skipped while the outcome
    // is still resolved.
    if (block != 0)
        record.resultFlags &= ~HitResultFlags::Hit;
    if ((record.resultFlags & HitResultFlags::Hit) && !StatesHasState(target, SKILLS_STATE_NO_HIT))
        record.resultFlags |= HitResultFlags::Interrupt;
    // Has to come before the damage is applied, because it works on the record that step reads.
    if (attacker)
        MonsterRollDoubleDamage(attacker, target, &record);
    if (record.resultFlags & HitResultFlags::Hit)
        SUnitDmgApplyDamage(game, attacker, target, 1, &record);
    SUnitDmgResolveHitOutcome(game, attacker, target, &record);
}

namespace
{
std::int32_t sDamageOne(SkillsSearchContext* context, Unit* unit)
{
    SkillsApplyDamageToUnit(context->game, context->caster, unit,
                            static_cast<const DamageRecord*>(context->argument));
    return 1;
}
} // namespace

std::int32_t SkillsDamageUnitsInRadius(SGAMEDATA* game, Unit* caster, std::int32_t x, std::int32_t y,
                                       std::int32_t radius, const DamageRecord* record, std::uint32_t filter)
{
    if (!caster || !record)
        return 1;
    // The search carries a plain non-const pointer. sDamageOne turns it back to const and the
    // record is copied per target, so the caller's record stays unchanged.
    SkillsForEachUnitInRadius(game, caster, x, y, radius, filter ? filter : 0x8583, sDamageOne,
                              const_cast<DamageRecord*>(record), 0);
    return 1;
}

bool SkillsResolveAttack(SGAMEDATA* game, Unit* unit)
{
    if (!game || !unit)
        return false;
    // Set before the target is looked up, so the unit is marked even when there is nobody to
    // strike.
    unit->flags |= SKILLS_MISSILE_FIRED;
    Unit* target = SUnitGetActionTarget(game, unit);
    if (!target)
        return false;
    SUnitDmgResolvePendingHit(game, unit, target);
    return true;
}

// Frames of 0 or less give 100. At frame 5000 a stun of 40 ends at 5040, even if an earlier one
// would have lasted until 5200.
std::int32_t SkillsStunMonster(SGAMEDATA* game, Unit* attacker, Unit* target, std::int32_t frames)
{
    (void)attacker;
    if (!game || !sIsMonster(target) || StatesHasState(target, SKILLS_STATE_NO_HIT))
        return 0;
    const MonsterServerData* data = MonsterGetData(target);
    if ((data && (data->typeFlags & kMonsterTypeFlagNoStun)) || MonstersIsBoss(nullptr, target) || !target->stats)
        return 0;
    // Both a new and a renewed stun last the frames asked for.
    const std::uint32_t expiry =
        game->frameCount + static_cast<std::uint32_t>(frames > 0 ? frames : kStunBaseFrames);
    if (StatList* list = StatsGetModifierList(target, SKILLS_STATE_STUNNED))
        StatsSetExpireFrame(list, static_cast<std::int32_t>(expiry));
    else
    {
        // On a failed allocation the function leaves before the state is set, so there is no stun
        // without a list to end it.
        StatList* made = StatsAllocList(target->pool, SKILLS_LIST_TIMED, static_cast<std::int32_t>(expiry),
                                        target->unitType, target->unitId);
        if (!made)
            return 0;
        StatsSetState(made, SKILLS_STATE_STUNNED);
        StatsSetCallback(made, SkillsEndState);
        StatsAddListToUnit(target, made, 1);
        StatesSetUnitState(target, SKILLS_STATE_STUNNED, 1);
    }
    // The event is queued for the same frame the list expires on; the two must stay equal.
    SkillsQueueStateExpiry(game, target, expiry);
    MonsterModeChange change{};
    MonsterModePrepareChange(target, kMonsterNeutral, &change);
    const std::int32_t result = MonsterModeApplyChange(game, &change, 1);
    // Cleared after the change, so the monster leaves here without the mark even if the change set
    // it.
    target->flags &= ~static_cast<std::uint32_t>(UNITFLAG_MODE_CHANGED);
    return result;
}

// The unit is first put in mode 1 and loses its used skill, so nothing of the old action remains
// selected. The result is 1 even when no attack starts, as for a player without skill 0.
std::int32_t SkillsForceAttack(SGAMEDATA* game, Unit* unit, Unit* other)
{
    if (!game || !unit || !other)
        return 0;
    SUnitSetMode(game, unit, kMonsterNeutral);
    UnitsSetUsedSkill(unit, nullptr);
    Skill* attack = SkillsGetSkillById(unit, 0);
    if (unit->unitType == UNIT_MONSTER)
    {
        MonsterModeChange change{};
        MonsterModePrepareChange(unit, kMonsterAttack, &change);
        change.targetUnit = other;
        MonsterModeApplyChange(game, &change, 1);
    }
    else if (unit->unitType == UNIT_PLAYER && attack)
        StartModeID(game, unit, attack, kPlayerAttack, other->unitType, other->unitId, 1);
    return 1;
}

void SkillsResolveHitAndNoteIt(SGAMEDATA* game, Unit* attacker, Unit* target)
{
    // The hit flag is read before the resolve call, so the pending record is not touched after it.
    // No pending record counts as a miss.
    const DamageRecord* pending = SUnitDmgFindPendingHit(attacker, target);
    const bool hit = pending && (pending->resultFlags & HitResultFlags::Hit);
    SUnitDmgResolvePendingHit(game, attacker, target);
    if (Skill* used = UnitsGetUsedSkill(attacker))
        SkillsSetTargetUnitId(used, hit ? 1 : 0);
}
