// Missile damage: rolling the ranges a missile carries in its stats, the element part of
// its EType, the damage functions, and handing the record to the combat code, the owner
// being the attacker.
#include "server/missiles/missile_damage.h"

#include <algorithm>

#include "model/missiles/missile_calc.h"
#include "model/missiles/missile_data.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "server/combat/damage.h"
#include "server/missiles/missile_common.h"
#include "server/missiles/missile_modes.h"
#include "server/missiles/missile_services.h"
#include "server/game_table.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"

namespace
{
// A physical bonus can take away at most 90 percent, so a tenth of the roll survives any penalty.
constexpr std::int32_t kBonusFloor = -90;
constexpr std::int32_t kStatLayerLimit = 128;
constexpr std::uint32_t kSmallFlag = 1u << 10;
constexpr std::uint32_t kLargeFlag = 1u << 11;
// A target in this state takes the hit without the reactions and knockback that MissModeDeliverHit
// would add.
constexpr std::int32_t kStateMovementHold = 54;

std::int32_t sStat(Unit* m, std::int32_t stat) { return StatsGetUnitStat(m, stat, 0); }

// A missile without a row reports 10, which no element switch here handles, so it gets no element
// field, length or damage.
std::int32_t sElem(Unit* m)
{
    const MissilesRecord* row = MissModeGetRow(m);
    return row ? row->nElemType : 10;
}

// 1 demon, 2 undead, 0 neither or unknown.
int sMonsterKind(Unit* unit)
{
    const auto& hooks = MissilesGetServiceHooks();
    return unit && unit->unitType == UNIT_MONSTER && hooks.monsterKind ? hooks.monsterKind(unit) : 0;
}

// Adds up percentages from the missile's stats: 50 general plus 30 against demons is 80 for a
// demon. withTypes also adds the bonuses kept per monster type.
std::int32_t sPhysicalBonus(Unit* m, Unit* target, bool withTypes)
{
    std::int64_t b = sStat(m, kStatDamagePercent);
    const int kind = sMonsterKind(target);
    if (kind == 1)
        b += sStat(m, kStatDemonDamagePercent);
    if (kind == 2)
        b += sStat(m, kStatUndeadDamagePercent);
    const MonStatsRecord* row = target && target->unitType == UNIT_MONSTER
                                    ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(target->classId))
                                    : nullptr;
    if (withTypes && row && row->nMonType > 0)
    {
        StatEntry layers[kStatLayerLimit];
        // The count is capped at the array's size so the loop cannot run past layers.
        const std::int32_t n = std::min(
            StatsGetUnitStatLayers(m, kStatMonsterTypeDamagePercent, layers, kStatLayerLimit), kStatLayerLimit);
        const std::int32_t types = DataTblsGetMonTypeCount();
        for (std::int32_t i = 0; i < n; ++i)
        {
            // The stat's layer is a monster type. Layer 0 is skipped, and both types must lie
            // below the table's count before the matrix is asked whether the target's type belongs
            // to the layer's.
            const std::int32_t layer = StatsKeyLayer(layers[i].key);
            if (layer != 0 && layer < types && row->nMonType < types &&
                DataTblsMonTypeMatrixTest(row->nMonType, layer))
                b += layers[i].value;
        }
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(b, kBonusFloor, DMG_INT_MAX));
}

// The bonus comes before the doubling: a roll of 40 with a bonus of 50 is 60, then 120. The roll
// gets -1 as percent stat because the percentage is applied here. Without a target no bonus
// applies, not even the general one.
std::int32_t sPhysical(Unit* m, Unit* target, DamageRecord* r, bool withTypes)
{
    std::int32_t physical = MissModeRollStatRange(m, kStatMinDamage, kStatMaxDamage, -1);
    if (target)
        physical = DmgClamp(physical + std::int64_t{physical} * sPhysicalBonus(m, target, withTypes) / 100);
    // This is a switch, not a chance: a nonzero stat doubles the damage.
    if (sStat(m, kStatDeadlyStrike))
    {
        physical = DmgClamp(std::int64_t{physical} * 2);
        r->resultFlags |= HitResultFlags::DoubleDamage;
    }
    return physical;
}

// Elements 4 and 12 share the cold field and differ only in their length field. Element 9 has no
// damage amount, so its stun length stands in. Null means the element has no field, and callers
// must test for it.
std::int32_t* sElemField(DamageRecord* r, std::int32_t e)
{
    switch (e)
    {
    case 0:
        return &r->physical;
    case 1:
        return &r->fire;
    case 2:
        return &r->lightning;
    case 3:
        return &r->magic;
    case 4:
    case 12:
        return &r->cold;
    case 5:
        return &r->poison;
    case 6:
        return &r->lifeLeech;
    case 7:
        return &r->manaLeech;
    case 8:
        return &r->staminaLeech;
    case 9:
        return &r->stunLength;
    case 11:
        return &r->burning;
    default:
        return nullptr;
    }
}

std::int32_t* sLengthField(DamageRecord* r, std::int32_t e)
{
    switch (e)
    {
    case 4:
        return &r->coldLength;
    case 5:
        return &r->poisonLength;
    case 9:
        return &r->stunLength;
    case 11:
        return &r->burnLength;
    case 12:
        return &r->freezeLength;
    default:
        return nullptr;
    }
}

// With two or more sources the summed length is averaged: 300 over 3 gives 100. A count of 0 or 1
// leaves it whole, which also avoids a division by zero.
std::int32_t sPoisonLength(Unit* m)
{
    const std::int32_t length = sStat(m, kStatPoisonLength), count = sStat(m, kStatPoisonCount);
    return count >= 2 ? length / count : length;
}

// Each call advances the missile's own seed, so adding or skipping a roll changes those that
// follow.
std::uint32_t sRoll100(Unit* m) { return SeedStep(&m->seed) % 100u; }

void sSkillParams(Unit* m, std::int32_t* p1, std::int32_t* p2)
{
    const SkillsRecord* skill = MissModeSkillRow(m);
    *p1 = skill ? skill->nParam[0] : 0;
    *p2 = skill ? skill->nParam[1] : 0;
}

void sDmg1(SGAMEDATA*, Unit* m, Unit*, DamageRecord* r) // convert part of the physical damage
{
    const MissilesRecord* row = MissModeGetRow(m);
    const std::int32_t p = std::min(MissileEvalCalc(m, nullptr, row->nDmgCalc, -1, -1), 100);
    if (p <= 0)
        return;
    // With 80 physical and a calculation of 25, 20 moves and 60 stays. The second bound keeps
    // physical from going below zero.
    const std::int32_t moved = std::min(PercentOf(r->physical, p), r->physical);
    r->physical -= moved;
    // If the missile's element is physical, the share goes straight back. If the element has no
    // field, the moved share leaves the record.
    if (std::int32_t* part = sElemField(r, sElem(m)); part && part != &r->physical)
        *part = DmgClamp(std::int64_t{*part} + moved);
    else if (part)
        r->physical += moved;
}

// Turns a percentage of the missile's cold length into freezing and drops the chill: 200 at 50
// gives a freeze of 100. Like the other damage functions it uses the row untested, because
// MissModeRunDamageFunction calls them only when there is one.
void sDmg2(SGAMEDATA*, Unit* m, Unit*, DamageRecord* r)
{
    r->freezeLength = PercentOf(sStat(m, kStatColdLength), std::max(MissModeGetRow(m)->nDmgParam[0], 0));
    r->coldLength = 0;
}

void sDmg3(SGAMEDATA*, Unit* m, Unit*, DamageRecord* r)
{
    // The chance is out of 128, not 100: a parameter of 64 succeeds half the time.
    if (static_cast<std::int32_t>(SeedStep(&m->seed) & 127u) < MissModeGetRow(m)->nDmgParam[0])
        r->resultFlags |= HitResultFlags::FlashOnly;
}

void sDmg4(SGAMEDATA*, Unit*, Unit*, DamageRecord* r)
{
    r->freezeLength = r->coldLength;
    r->coldLength = 0;
}

// Adds extra element damage against undead (first parameter) and demons (second), as a percentage
// of a fresh roll: a roll of 40 at 50 adds 20.
void sDmg5(SGAMEDATA* game, Unit* m, Unit* t, DamageRecord* r)
{
    const MissilesRecord* row = MissModeGetRow(m);
    // The roll fills a scratch record because MissModeFillElemDamage overwrites the field it
    // rolls, and r already holds damage.
    DamageRecord scratch{};
    const std::int32_t a = MissModeFillElemDamage(game, m, t, &scratch);
    const int kind = sMonsterKind(t);
    if (kind == 2 && row->nDmgParam[0] > 0)
        MissModeAddElemDamage(m, r, PercentOf(a, row->nDmgParam[0]));
    if (kind == 1 && row->nDmgParam[1] > 0)
        MissModeAddElemDamage(m, r, PercentOf(a, row->nDmgParam[1]));
}

// Marks the target and leaves the damage record alone; a missile whose owner is hired marks
// nothing.
void sDmg6(SGAMEDATA* game, Unit* m, Unit* t, DamageRecord*)
{
    Unit* owner = MissModeGetOwner(game, m);
    if (t && owner && !(owner->flags & UNITFLAG_HIRED))
        t->flags |= 0x20000;
}

// The row's length wins if it is at least 1. Otherwise it grows with the skill level: parameters
// 25 and 5 at level 3 give 25 + 2 * 5 = 35, and level 0 gives none.
void sDmg7(SGAMEDATA*, Unit* m, Unit*, DamageRecord* r)
{
    std::int32_t length = MissModeGetRow(m)->nDmgParam[0];
    if (length < 1)
    {
        std::int32_t p1, p2;
        sSkillParams(m, &p1, &p2);
        const std::int32_t level = MissileGetLevel(m);
        length = level == 0 ? 0 : DmgClamp(p1 + std::int64_t{level - 1} * p2);
    }
    r->stunLength = length;
    // 96 lies wholly in the upper four bits, the part of the hit class MissModeDeliverHit keeps
    // when it merges in the row's value.
    r->hitClass = 96;
}

void sDmg8(SGAMEDATA*, Unit* m, Unit* t, DamageRecord*)
{
    const std::uint16_t overlay = MissModeGetRow(m)->wProgOverlay;
    if (t && overlay > 0 && overlay != 0xFFFF)
        UnitsSetOverlay(t, overlay, 0);
}

// Stuns as slot 7 does, but the fallback is the skill's second parameter as it stands, without
// regard to level.
void sDmg9(SGAMEDATA*, Unit* m, Unit*, DamageRecord* r)
{
    std::int32_t length = MissModeGetRow(m)->nDmgParam[0];
    if (length < 1)
    {
        std::int32_t p1, p2;
        sSkillParams(m, &p1, &p2);
        length = p2;
    }
    r->stunLength = length;
    r->hitClass = 96;
}

// Freezes for the cold length and keeps the chill, where slot 4 trades one for the other.
void sDmg10(SGAMEDATA*, Unit*, Unit*, DamageRecord* r) { r->freezeLength = r->coldLength; }

// The missile's stored value is a frame number, and the poison lasts only until then: 1150 at game
// frame 1000 leaves 150. Under 10 frames, over the skill's own length, or without owner or target,
// the poison is removed.
void sDmg11(SGAMEDATA* game, Unit* m, Unit* t, DamageRecord* r)
{
    Unit* owner = MissModeGetOwner(game, m);
    const std::int64_t time = std::int64_t{static_cast<std::int32_t>(MissileGetValue40(m))} - game->frameCount;
    if (owner && t && time >= 10 && time <= SkillsGetElemLength(owner, MissileGetSkill(m), MissileGetLevel(m)))
        r->poisonLength = static_cast<std::int32_t>(time);
    else
        r->poison = r->poisonLength = 0;
}

// Turns the whole hit into the missile's element: 80 physical at 25 percent plus an element roll
// of 30 becomes 50. The rest of the physical damage is given up. At 0 percent or less the record
// is left as it was.
void sDmg12(SGAMEDATA* game, Unit* m, Unit* t, DamageRecord* r)
{
    const std::int32_t p = std::min(MissileEvalCalc(m, nullptr, MissModeGetRow(m)->nDmgCalc, -1, -1), 100);
    if (p <= 0)
        return;
    DamageRecord scratch{};
    // The sum must be taken before the clear below, which zeroes the physical damage it reads.
    const std::int64_t a = std::int64_t{std::min(PercentOf(r->physical, p), r->physical)} +
                           MissModeFillElemDamage(game, m, t, &scratch);
    MissModeClearDamageParts(m, r);
    MissModeAddElemDamage(m, r, DmgClamp(a));
}

void sDmg13(SGAMEDATA* game, Unit* m, Unit* t, DamageRecord* r)
{
    if (!t || t->unitType != UNIT_MONSTER)
        return;
    if (Unit* owner = MissModeGetOwner(game, m))
        r->physical = DmgClamp(r->physical +
                               std::int64_t{r->physical} * StatsGetUnitStat(owner, kStatDamagePercent, 0) / 100);
    sDmg5(game, m, t, r);
}

// The first parameter picks how size matters, the second is the base chance. With a base of 20: at
// 0 or less only small monsters are pushed, at 20; at 1 small get 40, large 0 and others 20; above
// 1 small get 60, large 20 and others 40. Players get the base chance when the first parameter is
// above 0.
void sDmg14(SGAMEDATA*, Unit* m, Unit* t, DamageRecord* r)
{
    if (!t)
        return;
    const std::int32_t d1 = MissModeGetRow(m)->nDmgParam[0], d2 = MissModeGetRow(m)->nDmgParam[1];
    std::int64_t c = 0;
    if (t->unitType == UNIT_PLAYER)
        c = d1 > 0 ? d2 : 0;
    else if (t->unitType == UNIT_MONSTER)
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(t->classId));
        const MonStats2Record* looks = row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
        // A monster without a looks record counts as neither small nor large.
        const bool small = looks && (looks->dwFlags & kSmallFlag), large = looks && (looks->dwFlags & kLargeFlag);
        if (d1 <= 0)
            c = small ? d2 : 0;
        else if (d1 == 1)
            c = small ? 2 * std::int64_t{d2} : large ? 0 : d2;
        else
            c = small ? 3 * std::int64_t{d2} : large ? d2 : 2 * std::int64_t{d2};
    }
    // A chance of zero or less makes no roll and so leaves the seed where it was.
    if (c > 0 && sRoll100(m) < c)
        r->resultFlags |= HitResultFlags::Knockback;
}

using DamageFn = void (*)(SGAMEDATA*, Unit*, Unit*, DamageRecord*);
// Indexed by the row's wSrvDmgFunc. A null slot, as at 0, leaves the filled record unchanged.
constexpr DamageFn kDamageTable[MISSILE_DAMAGE_SLOTS] = {
    /* 0 */ nullptr, /* 1 */ sDmg1,   /* 2 */ sDmg2,   /* 3 */ sDmg3,   /* 4 */ sDmg4,
    /* 5 */ sDmg5,   /* 6 */ sDmg6,   /* 7 */ sDmg7,   /* 8 */ sDmg8,   /* 9 */ sDmg9,
    /* 10 */ sDmg10, /* 11 */ sDmg11, /* 12 */ sDmg12, /* 13 */ sDmg13, /* 14 */ sDmg14,
};
} // namespace

// Both stats must be above zero or the result is 0. Their order does not matter. A negative
// percentStat means no percentage is applied.
std::int32_t MissModeRollStatRange(Unit* missile, std::int32_t minStat, std::int32_t maxStat,
                                   std::int32_t percentStat)
{
    const std::int32_t a = sStat(missile, maxStat), b = sStat(missile, minStat);
    if (a <= 0 || b <= 0)
        return 0;
    std::int32_t lo = std::min(a, b), hi = std::max(a, b);
    if (percentStat >= 0)
        if (const std::int32_t pct = sStat(missile, percentStat); pct != 0)
        {
            lo = DmgClamp(std::int64_t{lo} + PercentOf(lo, pct));
            hi = DmgClamp(std::int64_t{hi} + PercentOf(hi, pct));
        }
    // The upper end is not reached: 10 to 20 yields 10 to 19. Equal ends return at once without
    // advancing the seed.
    const std::int64_t n = std::int64_t{hi} - lo;
    if (n < 1)
        return lo;
    const std::uint32_t low = SeedStep(&missile->seed);
    const auto un = static_cast<std::uint32_t>(n);
    // For a power of two the mask gives the same result as the remainder; n is at least 1 here, so
    // the remainder cannot divide by zero.
    const std::uint32_t r = (un & (un - 1)) == 0 ? low & (un - 1) : low % un;
    return static_cast<std::int32_t>(lo + std::int64_t{r});
}

// Clears the record first, so callers may pass one uninitialised; a null missile leaves it all
// zero.
void MissModeFillDamage(SGAMEDATA*, Unit* m, Unit* target, DamageRecord* r)
{
    *r = {};
    if (!m)
        return;
    r->physical = sPhysical(m, target, r, true);
    // The rolls share the missile's seed, so their order is part of the result: swapping two lines
    // changes the damage a given seed produces.
    r->fire = MissModeRollStatRange(m, kStatFireMin, kStatFireMax, 329);
    r->magic = MissModeRollStatRange(m, kStatMagicMin, kStatMagicMax, 357);
    r->lightning = MissModeRollStatRange(m, kStatLightningMin, kStatLightningMax, 330);
    r->cold = MissModeRollStatRange(m, kStatColdMin, kStatColdMax, 331);
    r->coldLength = sStat(m, kStatColdLength);
    r->poison = MissModeRollStatRange(m, kStatPoisonMin, kStatPoisonMax, 332);
    r->poisonLength = sPoisonLength(m);
    r->manaLeech = sStat(m, kStatManaSteal);
    r->lifeLeech = sStat(m, kStatLifeSteal);
    r->staminaLeech = sStat(m, kStatStaminaDrain);
    r->burning = MissModeRollStatRange(m, kStatBurnMin, kStatBurnMax, 329);
    r->burnLength = sStat(m, kStatBurnLength);
    r->stunLength = sStat(m, kStatStun);
    // Element 12 freezes for the cold length in addition to the chill set above.
    if (sElem(m) == 12)
        r->freezeLength = sStat(m, kStatColdLength);
    if (sStat(m, kStatIgnoreResA))
        r->flags |= DamageInputFlags::IgnoreResistUndead;
    if (sStat(m, kStatIgnoreResB))
        r->flags |= DamageInputFlags::IgnoreResistDemon;
    if (sStat(m, kStatIgnoreResC))
        r->flags |= DamageInputFlags::IgnoreResistOther;
}

// Rolls only the missile's own element, writes it over that field of r and leaves the other fields
// alone. The return value is the damage amount, so the leech and stun elements fill their field
// but return 0.
std::int32_t MissModeFillElemDamage(SGAMEDATA*, Unit* m, Unit* target, DamageRecord* r)
{
    if (!m)
        return 0;
    switch (sElem(m))
    {
    case 0:
        // Unlike the full fill, this leaves out the bonuses kept per monster type.
        return r->physical = sPhysical(m, target, r, false);
    case 1:
        return r->fire = MissModeRollStatRange(m, kStatFireMin, kStatFireMax, 329);
    case 2:
        return r->lightning = MissModeRollStatRange(m, kStatLightningMin, kStatLightningMax, 330);
    case 3:
        return r->magic = MissModeRollStatRange(m, kStatMagicMin, kStatMagicMax, 357);
    case 4:
        r->cold = MissModeRollStatRange(m, kStatColdMin, kStatColdMax, 331);
        r->coldLength = sStat(m, kStatColdLength);
        return r->cold;
    case 12:
        r->cold = MissModeRollStatRange(m, kStatColdMin, kStatColdMax, 331);
        r->freezeLength = sStat(m, kStatColdLength);
        return r->cold;
    case 5:
        r->poison = MissModeRollStatRange(m, kStatPoisonMin, kStatPoisonMax, 332);
        r->poisonLength = sPoisonLength(m);
        // The record keeps the rolled poison while the caller gets 25 times as much: a roll of 8
        // returns 200. Burning does the same.
        return DmgClamp(std::int64_t{r->poison} * 25);
    case 6:
        r->lifeLeech = sStat(m, kStatLifeSteal);
        return 0;
    case 7:
        r->manaLeech = sStat(m, kStatManaSteal);
        return 0;
    case 8:
        r->staminaLeech = sStat(m, kStatStaminaDrain);
        return 0;
    case 9:
        r->stunLength = sStat(m, kStatStun);
        return 0;
    case 11:
        r->burning = MissModeRollStatRange(m, kStatBurnMin, kStatBurnMax, 329);
        r->burnLength = sStat(m, kStatBurnLength);
        return DmgClamp(std::int64_t{r->burning} * 25);
    default:
        return 0;
    }
}

void MissModeSetElemLength(Unit* m, DamageRecord* r, std::int32_t value)
{
    if (std::int32_t* field = sLengthField(r, sElem(m)))
        *field = value;
}

// Empties the amounts but keeps the lengths belonging to the missile's element, so damage added
// afterwards still has its duration. Result flags and hit class are not touched.
void MissModeClearDamageParts(Unit* m, DamageRecord* r)
{
    r->physical = r->fire = r->burning = r->lightning = r->magic = r->cold = r->poison = 0;
    r->lifeLeech = r->manaLeech = r->staminaLeech = r->stunLength = 0;
    r->flags &= ~(DamageInputFlags::IgnoreResistUndead | DamageInputFlags::IgnoreResistDemon |
                  DamageInputFlags::IgnoreResistOther);
    const std::int32_t e = sElem(m);
    if (e != 4 && e != 12)
        r->coldLength = r->freezeLength = 0;
    if (e != 5)
        r->poisonLength = 0;
    if (e != 11)
        r->burnLength = 0;
}

// Adds to what the field holds, except for element 12, which replaces it: 20 onto a cold of 30
// gives 50 for element 4 and 20 for element 12.
void MissModeAddElemDamage(Unit* m, DamageRecord* r, std::int32_t amount)
{
    const std::int32_t e = sElem(m);
    std::int32_t* field = sElemField(r, e);
    if (!field)
        return;
    *field = e == 12 ? amount : DmgClamp(std::int64_t{*field} + amount);
}

// Settles reactions, avoidance, hit class and input flags before the combat code sees the record.
// MissilesInstall also registers it as the combat code's deliverHit hook.
void MissModeDeliverHit(SGAMEDATA* game, Unit* m, Unit* target, DamageRecord* r)
{
    const MissilesRecord* row = MissModeGetRow(m);
    Unit* owner = MissModeGetOwner(game, m);
    if (!row || !owner || !target || !r)
        return;
    // The hit is assumed here and withdrawn below if the target avoids it.
    r->resultFlags |= HitResultFlags::Hit;
    if (!StatsTestStateBit(target, kStateMovementHold))
    {
        if (row->wFlags & MISSILES_FLAG_GET_HIT)
            r->resultFlags |= HitResultFlags::Interrupt;
        else if (row->wFlags & MISSILES_FLAG_SOFT_HIT)
            r->resultFlags |= HitResultFlags::FlashOnly;
        if (row->nKnockBack && sRoll100(m) < row->nKnockBack)
            r->resultFlags |= HitResultFlags::Knockback;
    }
    // Avoidance is rolled against the owner as attacker, and the last argument says whether the
    // hit carries physical damage.
    const std::int32_t avoid = SUnitDmgRollBlock(game, owner, target, 1, r->physical != 0);
    // A missile that neither interrupts nor has knockback shows just a flash when avoided. For the
    // others the kind of avoidance is recorded instead.
    if ((avoid & 0x1F) && !(row->wFlags & MISSILES_FLAG_GET_HIT) && !row->nKnockBack)
    {
        r->resultFlags &= ~HitResultFlags::Hit;
        r->resultFlags |= HitResultFlags::FlashOnly;
    }
    else if (avoid)
    {
        if (avoid == AVOID_EVADE)
            r->resultFlags |= HitResultFlags::Evaded;
        else if (avoid == AVOID_AVOID)
            r->resultFlags |= HitResultFlags::Avoided;
        else if (avoid == AVOID_BLOCK || avoid == AVOID_WEAPON_BLOCK)
            r->resultFlags |= HitResultFlags::Blocked;
        r->resultFlags &= ~HitResultFlags::Hit;
    }
    // The upper four bits come from the damage function and the rest from the row: 96 with a row
    // value of 2 gives 98. A nonzero upper part marks the class as fixed.
    r->hitClass = static_cast<std::int32_t>((static_cast<std::uint32_t>(r->hitClass) & 0xF0u) | row->nHitClass);
    if (r->hitClass & 0xF0)
        r->hitClassFixed = 1;
    // Runs before the damage is applied, so its changes to the record still count.
    if (const auto& hooks = MissilesGetServiceHooks(); hooks.doubleDamageRoll)
        hooks.doubleDamageRoll(game, owner, r);
    if (MissileGetFlags(m) & 0x1)
        r->flags |= DamageInputFlags::FromAttacker;
    // This is the bit MissilesCreateMissile sets for MISSILE_CREATE_MISSILE_FLAG2.
    if (MissileGetFlags(m) & 0x2)
        r->flags |= DamageInputFlags::NoPreHitEvent;
    r->reductionRate = sStat(m, kStatMissileDamageRate);
    // Damage goes in only if the hit still stands, but the outcome is resolved either way, and
    // after the damage.
    if (r->resultFlags & HitResultFlags::Hit)
        SUnitDmgApplyDamage(game, owner, target, 1, r);
    SUnitDmgResolveHitOutcome(game, owner, target, r);
}

void MissModeApplyHit(SGAMEDATA* game, Unit* m, Unit* target, DamageRecord* r)
{
    MissModeDeliverHit(game, m, target, r);
    const auto& hooks = MissilesGetServiceHooks();
    // The stat is added, so a negative value lowers defence: 100 with -30 becomes 70, and -150
    // stops at 0. Only monsters are affected, and those the hook reports as special are left out.
    if (target && target->unitType == UNIT_MONSTER && !(hooks.isSpecialClass && hooks.isSpecialClass(target)))
        if (const std::int32_t cut = sStat(m, kStatDefenseReduce))
            StatsSetUnitStat(target, kStatDefense,
                             std::max(0, DmgClamp(std::int64_t{StatsGetUnitStat(target, kStatDefense, 0)} + cut)),
                             0);
}

void MissModeRunDamageFunction(SGAMEDATA* game, Unit* m, Unit* target, DamageRecord* r)
{
    const MissilesRecord* row = MissModeGetRow(m);
    // The range test must come before the table is indexed, since the number comes straight from
    // the row.
    if (row && row->wSrvDmgFunc > 0 && row->wSrvDmgFunc < MISSILE_DAMAGE_SLOTS)
        if (DamageFn fn = kDamageTable[row->wSrvDmgFunc])
            fn(game, m, target, r);
}

// The full course of one hit. The order matters: the damage function reworks the rolled amounts,
// and MissModeApplyHit consumes the finished record.
void MissModeDamageTarget(SGAMEDATA* game, Unit* m, Unit* target)
{
    DamageRecord record;
    MissModeFillDamage(game, m, target, &record);
    MissModeRunDamageFunction(game, m, target, &record);
    MissModeApplyHit(game, m, target, &record);
}

// A missile without an owner has no attack rating to compare, so it counts as hitting.
int MissModeRollToHit(Unit* owner, Unit* target, std::int32_t ratingBonus)
{
    return owner ? SUnitDmgRollToHit(owner, target, ratingBonus, 1) : 1;
}

// The area is centred on the missile's present position; without an owner nothing is damaged.
void MissModeAreaDamage(SGAMEDATA* game, Unit* m, std::int32_t radius, DamageRecord* record)
{
    if (!m || !MissModeGetOwner(game, m))
        return;
    SUnitDmgHitUnitsAround(game, m, UnitsGetX(m), UnitsGetY(m), radius, record, 0, 0, nullptr, 0);
}
