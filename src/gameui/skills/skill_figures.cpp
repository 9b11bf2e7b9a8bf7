/*
 * Works out the damage and attack rating figures, with a colour code for each, from a unit's
 * stats, its weapon, a skill's row and the unit's charge states. Results travel through min, max
 * and colour pointers that the damage functions add to, so callers start them at a known value;
 * SkillFigGetThrownDamage instead starts from 0. Weapon damage goes first because its percent step
 * scales whatever min and max already hold, and elemental damage is then laid on top. Skills with
 * the finishing flag also draw on the charge states. For two weapons, the hand selectors switch
 * item stat lists on the unit itself, so each hand's figure is read from live stats and the main
 * hand is selected last.
 */
#include "gameui/skills/skill_figures.h"

#include <algorithm>

#include "gameui/skills/skill_desc.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/missiles/missile_calc.h"
#include "model/missiles/missile_data.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_usable.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_derived.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_states.h"
#include "tables/items/item_stats.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{

constexpr std::int32_t kItemTypeThrowingPotion = 38, kItemTypeWeapon = 45;
constexpr std::int32_t kStateThrowMastery = 78;

// A null unit reads as 0, so the figures need no check before each stat.
std::int32_t St(const Unit* u, std::int32_t stat) { return u ? StatsGetUnitStat(u, stat, 0) : 0; }
// Sums in 64 bits and clamps, so a large total stops at the 32-bit limit instead of wrapping.
void Add(std::int32_t* v, std::int64_t d) { *v = SkillDescClamp(static_cast<std::int64_t>(*v) + d); }

bool IsFinishing(const SkillsRecord* row) { return row && DataTblsSkillHasFlag(row, SKILLS_FLAG_FINISHING); }

// Overrides the colour by the unit's states: blue gives 3, red gives 1. Red is tested second and
// wins when both hold; with neither, the colour stays as it was.
void StateColours(const Unit* unit, std::int32_t* colour, bool attack)
{
    if (attack ? StatesHasAttblueState(unit) : StatesHasDamblueState(unit))
        *colour = 3;
    if (attack ? StatesHasAttredState(unit) : StatesHasDamredState(unit))
        *colour = 1;
}

// The burn's length: stat 101 when set, else stat 59 over stat 326.
std::int64_t BurnLength(const Unit* unit)
{
    // An override of 0 or less counts as not set.
    const std::int32_t over = St(unit, kStatPoisonLengthOverride);
    if (over >= 1)
        return over;
    // The divisor is held at 1 or more, so a count of 0 cannot divide by zero. A length of 150
    // with a count of 3 gives 50.
    return St(unit, kStatPoisonLength) / std::max(St(unit, kStatPoisonCount), 1);
}

// The strength and dexterity bonuses of a weapon as a percent.
std::int64_t AttributeBonus(const Unit* unit, const Unit* weapon)
{
    // Each part is cut to a whole percent on its own: strength 150 with a bonus of 75 adds 112,
    // not 112.5.
    std::int64_t bonus = 0;
    if (const std::int32_t s = ItemsGetStrBonus(weapon))
        bonus += static_cast<std::int64_t>(St(unit, kStatStrength)) * s / 100;
    if (const std::int32_t d = ItemsGetDexBonus(weapon))
        bonus += static_cast<std::int64_t>(St(unit, kStatDexterity)) * d / 100;
    return bonus;
}

} // namespace

// Maps an element type to a colour code. Types 6 to 12 give 0 and anything else outside 1 to 5
// gives -1, so the callers here check the type's range before storing the result.
std::int32_t SkillFigElemColour(std::int32_t elemType)
{
    switch (elemType)
    {
    case 1:
        return 1;
    case 2:
        return 9;
    case 3:
    case 4:
        return 3;
    case 5:
        return 2;
    default:
        return elemType >= 6 && elemType <= 12 ? 0 : -1;
    }
}

// Adds the base weapon damage to min and max, then scales the whole sum by the percent bonuses and
// adds the flat ones. Values the caller passes in are scaled too. Without a unit, inventory or
// skill row nothing is written.
void SkillFigGetWeaponDamage(Unit* unit, std::int32_t* min, std::int32_t* max, std::int32_t* colour,
                             std::int32_t percent, std::int32_t flat, Skill* skill, std::int32_t share,
                             Unit* weapon)
{
    const SkillsRecord* row = skill ? SkillsGetSkillsRow(skill) : nullptr;
    if (!unit || !row || !unit->inventory)
        return;
    if (!weapon)
        weapon = InventoryGetActiveWeapon(unit->inventory);
    std::int64_t lo = 0, hi = 0;
    if (weapon)
    {
        // Two-hand mode 2 reads stats 23 and 24, any other mode 21 and 22.
        const bool twoHanded = InventoryGetTwoHandMode(unit, unit->inventory) == 2;
        lo = St(unit, twoHanded ? 23 : 21);
        hi = St(unit, twoHanded ? 24 : 22);
    }
    else
    {
        // With no weapon the same stats are read but raised by 1 and 2, so bare hands still show
        // at least 1-2 when the stats are 0.
        lo = static_cast<std::int64_t>(St(unit, 21)) + 1;
        hi = static_cast<std::int64_t>(St(unit, 22)) + 2;
    }
    // A share of 0 means "use the row's own". If that is 0 as well, no base damage is added, but
    // the percent and flat steps below still run.
    if (share == 0)
        share = row->nSrcDam;
    if (share != 0)
    {
        // Shares are in 128ths, so 128 is the full damage. A share of 96 turns 10-20 into 7-15.
        if (share != 128)
        {
            lo = lo * share / 128;
            hi = hi * share / 128;
        }
        // A small share can round down to 0, so what is added is kept at 1-2 or more.
        Add(min, std::max<std::int64_t>(lo, 1));
        Add(max, std::max<std::int64_t>(hi, 2));
    }
    std::int64_t pct = static_cast<std::int64_t>(St(unit, kStatDamagePercent)) + percent +
                       SkillsGetWeaponMastery(unit, weapon, skill, 1);
    // Charge states raise the percent only for finishing skills, and colour the figure only when
    // the bonus is not 0.
    if (IsFinishing(row))
        if (const std::int32_t bonus = SkillFigGetAuraAttackBonus(unit))
        {
            pct += bonus;
            *colour = 3;
        }
    std::int64_t weaponFlat = 0;
    if (weapon)
    {
        pct += AttributeBonus(unit, weapon);
        // Read from the weapon's own list, not from the unit's total.
        weaponFlat = StatsGetUnitStatFromList(weapon, kStatFlatDamage, 0);
    }
    else
        pct += St(unit, kStatStrength);
    // Runs after the charge bonus so that a state colour replaces the 3 set there.
    StateColours(unit, colour, false);
    // The shared percent is floored at -90, leaving a factor of at least 10. The separate minimum
    // and maximum percents join after that floor. With pct 50, a minimum percent of 20 and a min
    // of 10, the result is (20 + 150) * 10 / 100 = 17 before the flat parts.
    const std::int64_t k = pct <= -90 ? 10 : pct + 100;
    *min = SkillDescClamp((St(unit, kStatMinDamagePercent) + k) * *min / 100 + weaponFlat + flat);
    *max = SkillDescClamp((St(unit, kStatMaxDamagePercent) + k) * *max / 100 + weaponFlat + flat);
}

// Adds the unit's elemental and poison stats, unscaled by weapon percents. Each non-zero element
// overwrites the colour, so the last one in table order shows, and poison comes after them all.
void SkillFigGetElementalDamage(Unit* unit, std::int32_t* min, std::int32_t* max, std::int32_t* colour,
                                Skill* skill)
{
    if (!unit)
        return;
    struct Element
    {
        std::int32_t lo, hi, pct, colour;
    };
    // Each row holds the low stat, the high stat, the percent stat and the colour; a percent stat
    // of -1 means none applies.
    static constexpr Element kElements[4] = {
        {48, 49, 329, 1}, {50, 51, 330, 9}, {54, 55, 331, 3}, {52, 53, -1, 3}};
    for (const Element& e : kElements)
    {
        std::int64_t a = St(unit, e.lo), b = St(unit, e.hi);
        if (e.pct >= 0)
            if (const std::int32_t p = St(unit, e.pct))
            {
                a += SkillDescPercentOf(a, p);
                b += SkillDescPercentOf(b, p);
            }
        // A low stat above the high one is cut down to it, so the range added is never reversed.
        const std::int64_t lower = std::min(a, b);
        Add(min, lower);
        Add(max, b);
        if (lower != 0 || b != 0)
            *colour = e.colour;
    }
    // Only the maximum decides whether poison counts; a minimum alone adds nothing.
    if (St(unit, kStatPoisonMax) != 0)
    {
        std::int64_t a = St(unit, kStatPoisonMin), b = St(unit, kStatPoisonMax);
        if (const std::int32_t p = St(unit, 332))
        {
            a += SkillDescPercentOf(a, p);
            b += SkillDescPercentOf(b, p);
        }
        const std::int64_t length = BurnLength(unit);
        *colour = 2;
        // Poison stats are in 256ths per unit of length: 512 over a length of 50 is 25600, shown
        // as 100. The product is clamped before the shift.
        Add(min, SkillDescClamp(a * length) >> 8);
        Add(max, SkillDescClamp(b * length) >> 8);
    }
    // A positive maximum forces a range of at least 1-2 with max above min, so 5-5 becomes 5-6.
    // This covers damage the caller had already put there. The test in 64 bits keeps min + 1 from
    // overflowing at the 32-bit limit.
    if (*max > 0)
    {
        *min = std::max(*min, 1);
        *max = std::max<std::int64_t>(*max, static_cast<std::int64_t>(*min) + 1) > INT32_MAX
                   ? INT32_MAX
                   : std::max(*max, *min + 1);
    }
    // Charge damage is added after the range has been widened, so it is not part of that
    // adjustment.
    if (skill && IsFinishing(SkillsGetSkillsRow(skill)))
        SkillFigAddAuraDamage(unit, min, max, colour);
    StateColours(unit, colour, false);
}

// The order matters: the weapon step multiplies all that min and max hold, so elemental damage
// added first would be scaled as well.
void SkillFigWeaponAndElemental(Unit* unit, std::int32_t* min, std::int32_t* max, std::int32_t* colour,
                                std::int32_t percent, std::int32_t flat, Skill* skill, std::int32_t share,
                                Unit* weapon)
{
    SkillFigGetWeaponDamage(unit, min, max, colour, percent, flat, skill, share, weapon);
    SkillFigGetElementalDamage(unit, min, max, colour, skill);
}

void SkillFigAddWeaponShare(Unit* unit, std::int32_t* min, std::int32_t* max, std::int32_t* colour,
                            std::int32_t share, Skill* skill)
{
    if (share == 0)
        return;
    // The full figure is built in temporaries, so only this part is scaled and not the caller's
    // running total. Passing 128 keeps the row's own share out. A share of 64 adds 10-20 for a
    // full 20-40. The colour is still written straight to the caller.
    std::int32_t a = 0, b = 0;
    SkillFigGetWeaponDamage(unit, &a, &b, colour, 0, 0, skill, 128, nullptr);
    SkillFigGetElementalDamage(unit, &a, &b, colour, skill);
    Add(min, static_cast<std::int64_t>(a) * share / 128);
    Add(max, static_cast<std::int64_t>(b) * share / 128);
}

// Adds the skill's own elemental damage at the given level, converted from 256ths: 640 adds 2. A
// null row adds nothing.
void SkillFigGetSkillElemDamage(Unit* unit, std::int32_t skillId, const SkillsRecord* row, std::int32_t level,
                                std::int32_t* min, std::int32_t* max, std::int32_t* colour)
{
    if (!row)
        return;
    std::int64_t a = SkillsGetElemMinDamage(unit, skillId, level, 1);
    std::int64_t b = SkillsGetElemMaxDamage(unit, skillId, level, 1);
    if (row->nEType == 5)
    {
        *colour = 2;
        // Type 5 damage is per unit of length, so it is multiplied out in 64 bits before the
        // shift.
        const std::int64_t length = SkillsGetElemLength(unit, skillId, level);
        a *= length;
        b *= length;
    }
    Add(min, SkillDescClamp(a >> 8));
    Add(max, SkillDescClamp(b >> 8));
    if (row->nEType >= 1 && row->nEType <= 5)
        *colour = SkillFigElemColour(row->nEType);
}

// Has the parameter list of SkillFigGetWeaponDamage, but ignores flat and share and overwrites min
// and max. They stay 0 when there is no throwable weapon.
void SkillFigGetThrownDamage(Unit* unit, std::int32_t* min, std::int32_t* max, std::int32_t* colour,
                             std::int32_t percent, std::int32_t, Skill* skill, std::int32_t, Unit* weapon)
{
    *min = 0;
    *max = 0;
    if (!skill || !unit)
        return;
    if (!weapon && unit->inventory)
        weapon = InventoryGetActiveWeapon(unit->inventory);
    if (!weapon || !ItemsIsThrowable(weapon))
        return;
    // A throwing potion takes its damage from its missile at level 1 and returns early, so the
    // percents and elemental stats below do not apply.
    if (ItemsCheckItemType(weapon, kItemTypeThrowingPotion))
    {
        const std::int32_t missile = ItemsGetMissileType(weapon);
        *colour = 0;
        std::int64_t a = static_cast<std::int64_t>(MissileGetMinDamage(nullptr, unit, missile, 1)) +
                         MissileGetElemMinDamage(nullptr, unit, missile, 1);
        std::int64_t b = static_cast<std::int64_t>(MissileGetMaxDamage(nullptr, unit, missile, 1)) +
                         MissileGetElemMaxDamage(nullptr, unit, missile, 1);
        switch (MissileGetElemType(missile))
        {
        case 1:
            *colour = 1;
            break;
        case 2:
            *colour = 4;
            break;
        case 4:
            *colour = 3;
            break;
        case 5:
        {
            *colour = 2;
            const std::int32_t length = MissileGetElemLength(nullptr, nullptr, missile, 1);
            // Damage is divided by the number of whole 25s in the length, at least 1: a length of
            // 75 divides by 3.
            const std::int64_t d = length < 25 ? 1 : length / 25;
            a /= d;
            b /= d;
            break;
        }
        default:
            break;
        }
        *min = SkillDescClamp(a >> 8);
        *max = std::max(SkillDescClamp(b >> 8), *min);
        return;
    }
    const std::int64_t bonus = AttributeBonus(unit, weapon);
    std::int64_t lo = St(unit, kStatThrowMin), hi = St(unit, kStatThrowMax);
    // The floor of -90 covers the damage percent and attribute bonus together, before the minimum
    // and maximum percents are added.
    const std::int64_t pct = std::max<std::int64_t>(St(unit, kStatDamagePercent) + bonus, -90);
    lo += (St(unit, kStatMinDamagePercent) + pct) * lo / 100;
    hi += (St(unit, kStatMaxDamagePercent) + pct) * hi / 100;
    // The skill's percent is a second multiplier, not part of the first sum: 20 with 50 percent
    // becomes 30, and 10 percent more makes 33. Mastery joins it only while state 78 is on.
    std::int64_t q = percent;
    if (StatesHasState(unit, kStateThrowMastery))
        q += SkillsGetWeaponMastery(unit, weapon, skill, 1);
    lo = SkillDescClamp(lo);
    hi = SkillDescClamp(hi);
    lo += SkillDescPercentOf(lo, q);
    hi += SkillDescPercentOf(hi, q);
    hi = std::max(hi, lo);
    // Elemental damage is collected apart and added last, so neither percent step scales it.
    std::int32_t ea = 0, eb = 0;
    SkillFigGetElementalDamage(unit, &ea, &eb, colour, skill);
    eb = std::max(eb, ea);
    *min = SkillDescClamp(lo + ea);
    *max = SkillDescClamp(hi + eb);
}

// Adds the raw stats of one element, without the percent stats SkillFigGetElementalDamage applies.
// Other types add nothing.
void SkillFigAddElemStats(Unit* unit, std::int32_t* min, std::int32_t* max, std::int32_t elemType)
{
    switch (elemType)
    {
    case 1:
    case 2:
    case 3:
    {
        // Types 1 to 3 have their stat pairs in a row from 48: type 2 reads 50 and 51.
        const std::int32_t first = 48 + 2 * (elemType - 1);
        Add(min, St(unit, first));
        Add(max, St(unit, first + 1));
        break;
    }
    case 4:
    case 12:
        Add(min, St(unit, 54));
        Add(max, St(unit, 55));
        break;
    case 5:
    {
        const std::int64_t length = BurnLength(unit);
        Add(min, SkillDescClamp(St(unit, kStatPoisonMin) * length) >> 8);
        Add(max, SkillDescClamp(St(unit, kStatPoisonMax) * length) >> 8);
        break;
    }
    default:
        break;
    }
}

namespace
{

// Each charge state of the unit whose list names a valid skill, level and charge count.
template <typename Fn>
void ForEachCharge(Unit* unit, Fn fn)
{
    std::uint16_t count = 0;
    const std::uint16_t* states = DataTblsGetStatesList(STATES_LIST_PGSV, &count);
    for (std::uint16_t i = 0; unit && states && i < count; ++i)
    {
        if (!StatesHasState(unit, states[i]))
            continue;
        const StatList* list = StatsGetModifierList(unit, states[i]);
        if (!list)
            continue;
        const std::int32_t s = StatsGetListStat(list, kStatStateSkill, 0);
        const std::int32_t v = StatsGetListStat(list, kStatStateSkillLevel, 0);
        const SkillsRecord* row = s > 0 ? DataTblsGetSkillsRecord(s) : nullptr;
        // The charge count is kept in the row's first aura stat, so a row without a valid one is
        // skipped before the list is read.
        if (!row || v <= 0 || !DataTblsGetItemStatCostRecord(row->wAurastat[0]))
            continue;
        const std::int32_t c = StatsGetListStat(list, row->wAurastat[0], 0);
        if (c > 0)
            fn(s, v, c, row);
    }
}

} // namespace

// Adds the damage of the charges held for each charge state, choosing the description row's
// formulas by the count.
void SkillFigAddAuraDamage(Unit* unit, std::int32_t* min, std::int32_t* max, std::int32_t* colour)
{
    ForEachCharge(unit,
                  [&](std::int32_t s, std::int32_t v, std::int32_t c, const SkillsRecord* row)
                  {
        const SkillDescRecord* desc = DataTblsGetSkillDescRecord(static_cast<std::int16_t>(row->wSkilldesc));
        if (!desc)
        {
            // With no description row, the skill's elemental damage in 256ths is used, whatever
            // the charge count, and the colour is left alone.
            Add(min, SkillsGetElemMinDamage(unit, s, v, 1) >> 8);
            Add(max, SkillsGetElemMaxDamage(unit, s, v, 1) >> 8);
            return;
        }
        // One charge picks the first formula pair, two the second, and three or more the third,
        // which keeps the index inside the arrays.
        const int n = c < 3 ? c - 1 : 2;
        const std::int32_t mins[3] = {desc->nP1dmmin, desc->nP2dmmin, desc->nP3dmmin};
        const std::int32_t maxs[3] = {desc->nP1dmmax, desc->nP2dmmax, desc->nP3dmmax};
        const std::uint8_t elems[3] = {desc->nP1dmelem, desc->nP2dmelem, desc->nP3dmelem};
        Add(min, SkillsEvaluateDescCalc(unit, mins[n], s, v));
        Add(max, SkillsEvaluateDescCalc(unit, maxs[n], s, v));
        if (elems[n] >= 1 && elems[n] <= 12)
            *colour = SkillFigElemColour(elems[n]);
    });
}

std::int32_t SkillFigGetAuraAttackBonus(Unit* player)
{
    std::int64_t sum = 0;
    ForEachCharge(player,
                  [&](std::int32_t, std::int32_t v, std::int32_t c, const SkillsRecord* row)
                  {
        // Only rows with nPrgdam 1 count. Three charges at level 5 with parameters 100 and 20 give
        // 3 * (100 + 4 * 20) = 540.
        if (row->nPrgdam == 1)
            sum += static_cast<std::int64_t>(c) *
                   (row->nParam[0] + (static_cast<std::int64_t>(v) - 1) * row->nParam[1]);
    });
    return SkillDescClamp(sum);
}

// Overwrites rating and colour, unlike the damage functions that add. Without a unit or skill row
// both are left as they were.
void SkillFigGetAttackRating(Unit* unit, std::int32_t* rating, std::int32_t* colour, std::int32_t level,
                             Skill* skill, Unit* weapon)
{
    const SkillsRecord* row = skill ? SkillsGetSkillsRow(skill) : nullptr;
    if (!row || !unit)
        return;
    *colour = 0;
    std::int64_t r = UnitsGetAttackRating(unit);
    if (!weapon && unit->inventory)
        weapon = InventoryGetActiveWeapon(unit->inventory);
    // Throwing potions have no attack rating, so the figure is a plain 0.
    if (weapon && ItemsCheckItemType(weapon, kItemTypeThrowingPotion))
    {
        *rating = 0;
        *colour = 0;
        return;
    }
    // The percents are summed before use: a rating of 500 with 40 percent in total gives 700.
    std::int64_t bonus = static_cast<std::int64_t>(SkillsGetWeaponMastery(unit, weapon, skill, 0)) +
                         StatsGetUnitStatFromList(unit, kStatAttackRatingPercent, 0) +
                         SkillsGetToHit(unit, SkillsGetSkillId(skill), level);
    if (IsFinishing(row))
        if (const std::int32_t f = St(unit, kStatToHitBonus))
        {
            *colour = 3;
            bonus += f;
        }
    *rating = SkillDescClamp(r + bonus * r / 100);
    StateColours(unit, colour, true);
}

// Fits the attack rating to the call SkillFigDualWieldSplit makes: the rating lands in its min
// slot and the colour in its max slot, and the level arrives as its argument b.
void SkillFigAttackAdapter(Unit* unit, std::int32_t* rating, std::int32_t* colour, std::int32_t*, std::int32_t,
                           std::int32_t level, Skill* skill, std::int32_t, Unit* weapon)
{
    SkillFigGetAttackRating(unit, rating, colour, level, skill, weapon);
}

namespace
{

// A throwing potion does not count as a weapon for the two-hand split, even when usable.
bool Counts(Unit* item)
{
    return item && ItemsIsEquipmentUsable(item) && !ItemsCheckItemType(item, kItemTypeThrowingPotion);
}
void SetListEnabled(Unit* unit, Unit* item, int enable)
{
    // The list is switched only when this unit owns it, so an item whose stats belong elsewhere is
    // not touched.
    int enabled = 0;
    if (StatsGetOwnerUnitOfList(item, &enabled) == unit)
        StatsSetItemListEnabled(unit, item, enable);
}
Unit* OtherHand(Unit* unit, Unit* active)
{
    // Looks at body locations 4 and 5 and returns the item opposite the active one, or null when
    // that place is empty.
    Unit* right = InventoryGetItemAtBodyLoc(unit->inventory, 4);
    return InventoryGetItemAtBodyLoc(unit->inventory, right == active ? 5 : 4);
}

} // namespace

// Makes the unit's stats reflect the off-hand weapon alone of the two. A null return means nothing
// was switched; after any other, SkillFigSelectMainHand must run to put the main hand back.
Unit* SkillFigSelectOffHand(Unit* unit)
{
    if (!unit || !unit->inventory || !UnitsIsDualWieldClass(unit))
        return nullptr;
    Unit* active = InventoryGetActiveWeapon(unit->inventory);
    if (!active)
        return nullptr;
    Unit* other = OtherHand(unit, active);
    if (!other || other == active || !ItemsCheckItemType(other, kItemTypeWeapon) ||
        !ItemsIsEquipmentUsable(other) || !ItemsIsEquipmentUsable(active))
        return nullptr;
    // The active weapon's list goes off first, so both weapons' stats are not counted together.
    SetListEnabled(unit, active, 0);
    SetListEnabled(unit, other, 1);
    return other;
}

// Undoes SkillFigSelectOffHand: the other weapon's list goes off and the active one's on. It
// returns the active weapon even when that is not usable, but then enables nothing.
Unit* SkillFigSelectMainHand(Unit* unit)
{
    if (!unit || !unit->inventory)
        return nullptr;
    Unit* active = InventoryGetActiveWeapon(unit->inventory);
    if (!active)
        return nullptr;
    Unit* other = OtherHand(unit, active);
    if (other && other != active && ItemsCheckItemType(other, kItemTypeWeapon) && ItemsIsEquipmentUsable(other) &&
        ItemsIsEquipmentUsable(active))
        SetListEnabled(unit, other, 0);
    if (ItemsIsEquipmentUsable(active))
        SetListEnabled(unit, active, 1);
    return active;
}

// Runs fn once per hand when both hold a usable weapon, otherwise once for the main hand, leaving
// the off-hand outputs untouched. Classes that cannot dual wield get no figures at all.
void SkillFigDualWieldSplit(Unit* unit, std::int32_t* mainMin, std::int32_t* mainMax, std::int32_t* mainColour,
                            std::int32_t* offMin, std::int32_t* offMax, std::int32_t* offColour, Skill* skill,
                            SkillFigFn fn, std::int32_t a, std::int32_t b)
{
    if (!unit || !unit->inventory || !fn)
        return;
    if (!UnitsIsDualWieldClass(unit))
        return;
    Unit* right = InventoryGetItemAtBodyLoc(unit->inventory, 4);
    Unit* left = InventoryGetItemAtBodyLoc(unit->inventory, 5);
    if (Counts(right) && Counts(left))
    {
        // The off hand goes first so that selecting the main hand afterwards leaves its stats
        // enabled on return. A hand that cannot be selected shows 0.
        if (Unit* off = SkillFigSelectOffHand(unit))
            fn(unit, offMin, offMax, offColour, a, b, skill, 0, off);
        else
            *offMin = *offMax = 0;
        if (Unit* main = SkillFigSelectMainHand(unit))
            fn(unit, mainMin, mainMax, mainColour, a, b, skill, 0, main);
        else
            *mainMin = *mainMax = 0;
        return;
    }
    Unit* active = InventoryGetActiveWeapon(unit->inventory);
    if (active && ItemsIsEquipmentUsable(active))
        SetListEnabled(unit, active, 1);
    // The null weapon lets fn find the active one itself, or use its bare-handed case.
    fn(unit, mainMin, mainMax, mainColour, a, b, skill, 0, nullptr);
}

std::int32_t SpellSelCountLookup(Unit*, std::int32_t) { return 0; }
