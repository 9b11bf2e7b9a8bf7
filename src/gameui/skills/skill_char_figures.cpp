/*
 * Computes the damage and attack figures of a skill for the character panel and formats the damage
 * as text. A number from the skill's description row selects a function from one of two tables;
 * that function gathers weapon, skill and elemental parts and writes them to the caller's figure.
 * Damage functions finish through Single or TwoPart, which set the line count. One that lacks what
 * it needs returns without touching the figure, so callers must pass a fresh one, and a line count
 * of 0 then means nothing to show. Sums run in 64 bits and are clamped to 32 on the way out.
 */
#include "gameui/skills/skill_char_figures.h"

#include <algorithm>

#include "gameui/skills/skill_desc.h"
#include "gameui/skills/skill_figures.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_usable.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_states.h"
#include "tables/items/items.h"
#include "tables/skills.h"

namespace
{

using I64 = std::int64_t;

constexpr std::int32_t kItemTypeThrowingPotion = 38;
constexpr std::int32_t kStateThrowMastery = 78, kStateClaws = 101, kSkillClawMastery = 117;

std::int32_t St(const Unit* u, std::int32_t stat) { return u ? StatsGetUnitStat(u, stat, 0) : 0; }
std::int32_t C(I64 v) { return SkillDescClamp(v); }

// Counts as empty only when both ends are 0; a range of 0 to 5 is still shown.
struct Range
{
    std::int32_t min = 0, max = 0, colour = 0;
    bool empty() const { return min == 0 && max == 0; }
};

std::int32_t ElemColour(const SkillsRecord* row)
{
    // The colour is used for element types 1 to 5 only; any other type gets 0.
    const std::int32_t c = SkillFigElemColour(row->nEType);
    return row->nEType >= 1 && row->nEType <= 5 ? c : 0;
}
std::int32_t Id(Skill* skill) { return SkillsGetSkillId(skill); }
const SkillDescRecord* Desc(const SkillsRecord* row)
{
    // The cast makes the row number signed, so 0xFFFF becomes -1. Callers test the result for null
    // before they use the formulas.
    return DataTblsGetSkillDescRecord(static_cast<std::int16_t>(row->wSkilldesc));
}
// The ddam formulas of the row at the level.
void DescAB(Unit* unit, Skill* skill, const SkillDescRecord* desc, std::int32_t level, std::int32_t* a,
            std::int32_t* b)
{
    *a = SkillsEvaluateDescCalc(unit, desc->nDdamCalc[0], Id(skill), level);
    *b = SkillsEvaluateDescCalc(unit, desc->nDdamCalc[1], Id(skill), level);
}

// Adds to the running range instead of replacing it. Skill damage is held in 256ths of a point, so
// 2560 adds 10, and each end drops its own fraction.
void Physical(Unit* unit, Skill* skill, std::int32_t level, int withShare, I64* lo, I64* hi)
{
    *lo += SkillsGetMinDamage(unit, Id(skill), level, withShare) >> 8;
    *hi += SkillsGetMaxDamage(unit, Id(skill), level, withShare) >> 8;
}
// The skill's elemental range, a burn totalled over its length.
void Elemental(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, I64* lo, I64* hi)
{
    I64 a = SkillsGetElemMinDamage(unit, Id(skill), level, 1);
    I64 b = SkillsGetElemMaxDamage(unit, Id(skill), level, 1);
    // The length is multiplied in before the shift, or small burns would vanish: 128 over a length
    // of 50 is 6400 >> 8 = 25, while 128 >> 8 is already 0.
    if (row->nEType == 5)
    {
        const I64 length = SkillsGetElemLength(unit, Id(skill), level);
        a *= length;
        b *= length;
    }
    *lo += C(a >> 8);
    *hi += C(b >> 8);
}

void Single(SkillDamageFigure* out, I64 lo, I64 hi, std::int32_t colour)
{
    out->lines = 1;
    out->min[0] = C(lo);
    out->max[0] = C(hi);
    out->colour[0] = colour;
}
// The two-part rule.
void TwoPart(SkillDamageFigure* out, const Range& first, const Range& second)
{
    // One empty part leaves a single line for the other. When both are empty the result is still
    // one line, 0 to 0, and not an absent figure.
    if (first.empty())
        Single(out, second.min, second.max, second.colour);
    else if (second.empty())
        Single(out, first.min, first.max, first.colour);
    else
    {
        out->lines = 2;
        out->min[0] = first.min;
        out->max[0] = first.max;
        out->colour[0] = first.colour;
        out->min[1] = second.min;
        out->max[1] = second.max;
        out->colour[1] = second.colour;
    }
}

// A weapon figure per hand, each scaled by the share with the skill's element added; the
// two-part rule with the main hand first.
void DamageLine(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillFigFn fn,
                std::int32_t a, std::int32_t b, bool withElement, SkillDamageFigure* out)
{
    Range e, main, off;
    if (withElement)
        SkillFigGetSkillElemDamage(unit, Id(skill), row, level, &e.min, &e.max, &e.colour);
    // Both hands start from the element's colour, which stays 0 when the element is left out; the
    // split may then change it.
    main.colour = off.colour = e.colour;
    SkillFigDualWieldSplit(unit, &main.min, &main.max, &main.colour, &off.min, &off.max, &off.colour, skill, fn, a,
                           b);
    // A hand with a zero at either end is skipped, so an empty hand does not turn into a line made
    // of the element alone. For the others the element comes after the share: a minimum of 40 at
    // share 96 with element 5 is 40 * 96 / 128 + 5 = 35.
    for (Range* r : {&main, &off})
        if (r->min != 0 && r->max != 0)
        {
            r->min = C(static_cast<I64>(SkillFigShare(r->min, row->nSrcDam)) + e.min);
            r->max = C(static_cast<I64>(SkillFigShare(r->max, row->nSrcDam)) + e.max);
        }
    if (main.empty())
        Single(out, off.min, off.max, off.colour);
    else
        TwoPart(out, main, off);
}

// Declared ahead because Dam1 hands over to it for classes that do not dual wield.
void Dam7(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out);

// For a dual wield class each hand gets its own figure, with the two description formulas passed
// on to the weapon function.
void Dam1(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    const SkillDescRecord* desc = Desc(row);
    if (!desc)
        return;
    if (!UnitsIsDualWieldClass(unit))
        return Dam7(unit, skill, row, level, out);
    std::int32_t a = 0, b = 0;
    DescAB(unit, skill, desc, level, &a, &b);
    DamageLine(unit, skill, row, level, SkillFigWeaponAndElemental, a, b, true, out);
}
void Dam2(Unit* unit, Skill*, const SkillsRecord* row, std::int32_t, SkillDamageFigure* out)
{
    // A hit shift of 8 means whole points. At 9 a minimum of 3 becomes 3 << 1 = 6; at 6 a minimum
    // of 12 becomes 12 >> 2 = 3. The caps keep the shift count within what the type allows.
    const int shift = row->nHitShift - 8;
    const I64 base = shift >= 0 ? static_cast<I64>(row->nMinDam) << std::min(shift, 24)
                                : static_cast<I64>(row->nMinDam) >> std::min(-shift, 31);
    const I64 v = base + StatsGetUnitStatFromList(unit, 137, 0);
    // Both ends are equal here, and SkillFigFormatSingle later widens them to v and v + 1.
    Single(out, v, v, 0);
}
void Dam3(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    Range r;
    SkillFigGetThrownDamage(unit, &r.min, &r.max, &r.colour, 0, 0, skill, 0, nullptr);
    // The share comes before the skill's element, so the element is not scaled: 20 at share 64
    // counts as 10.
    r.min = C(static_cast<I64>(r.min) * row->nSrcDam / 128);
    r.max = C(static_cast<I64>(r.max) * row->nSrcDam / 128);
    SkillFigGetSkillElemDamage(unit, Id(skill), row, level, &r.min, &r.max, &r.colour);
    Single(out, r.min, r.max, r.colour);
}
void Dam4(Unit* unit, Skill* skill, const SkillsRecord*, std::int32_t, SkillDamageFigure* out)
{
    // Selecting the off hand has to be paired with SkillFigSelectMainHand below. An exit added
    // between the two calls would leave the off hand selected for whatever runs next.
    Unit* off = SkillFigSelectOffHand(unit);
    if (!off)
        return;
    Range r;
    SkillFigGetThrownDamage(unit, &r.min, &r.max, &r.colour, 0, 0, skill, 0, off);
    SkillFigSelectMainHand(unit);
    Single(out, r.min, r.max, r.colour);
}
// Serves slots 5 and 24, so a change here shows in both. The skill's physical damage goes in
// first, then the weapon's share, then the element.
void Dam5(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    std::int32_t colour = ElemColour(row);
    I64 lo = 0, hi = 0;
    Physical(unit, skill, level, 0, &lo, &hi);
    // The weapon share works on 32-bit values, hence the step down from the 64-bit sums and back.
    std::int32_t a = C(lo), b = C(hi);
    SkillFigAddWeaponShare(unit, &a, &b, &colour, row->nSrcDam, skill);
    lo = a;
    hi = b;
    Elemental(unit, skill, row, level, &lo, &hi);
    Single(out, lo, hi, colour);
}
// Keeps the weapon's share and the skill's own damage apart, as two lines. Elemental stats of the
// unit count towards the second line.
void Dam6(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    Range first, second;
    SkillFigAddWeaponShare(unit, &first.min, &first.max, &first.colour, row->nSrcDam, skill);
    I64 lo = 0, hi = 0;
    Physical(unit, skill, level, 0, &lo, &hi);
    Elemental(unit, skill, row, level, &lo, &hi);
    second.min = C(lo);
    second.max = C(hi);
    SkillFigAddElemStats(unit, &second.min, &second.max, row->nEType);
    second.colour = ElemColour(row);
    TwoPart(out, first, second);
}
// Serves slots 7 and 18, and is the fallback of Dam1 and Dam20. Only the weapon part is scaled by
// the share; the skill's physical and elemental damage are added whole afterwards.
void Dam7(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    const SkillDescRecord* desc = Desc(row);
    if (!desc)
        return;
    std::int32_t a = 0, b = 0;
    DescAB(unit, skill, desc, level, &a, &b);
    Range r;
    SkillFigGetWeaponDamage(unit, &r.min, &r.max, &r.colour, a, b, skill, 128, nullptr);
    SkillFigGetElementalDamage(unit, &r.min, &r.max, &r.colour, skill);
    // A share of 128 is the whole, so scaling would change nothing.
    if (row->nSrcDam != 128)
    {
        r.min = SkillFigShare(r.min, row->nSrcDam);
        r.max = SkillFigShare(r.max, row->nSrcDam);
    }
    I64 lo = r.min, hi = r.max;
    Physical(unit, skill, level, 0, &lo, &hi);
    Elemental(unit, skill, row, level, &lo, &hi);
    Single(out, lo, hi, r.colour);
}
void Dam8(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    const SkillDescRecord* desc = Desc(row);
    if (!desc)
        return;
    std::int32_t a = 0, b = 0;
    DescAB(unit, skill, desc, level, &a, &b);
    // A formula result of 0 counts as 1, which also keeps the division below from dividing by
    // zero.
    const I64 pa = a == 0 ? 1 : a, pb = b == 0 ? 1 : b;
    const I64 emin = SkillsGetElemMinDamage(unit, Id(skill), level, 1);
    const I64 emax = SkillsGetElemMaxDamage(unit, Id(skill), level, 1);
    // Everything is multiplied before the division and the shift. With an elemental minimum of
    // 2560 (10 points) and formulas 3 and 2: 2560 * 3 * 25 / 2 = 96000, and 96000 >> 8 = 375.
    Single(out, C(((emin * pa * 25) / pb) >> 8), C(((emax * pa * 25) / pb) >> 8), ElemColour(row));
}
void Dam9(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    // The row's damage is shifted up to the 256ths that the elemental damage uses, so the two can
    // be added before the factor.
    const int shift = std::min<int>(row->nHitShift, 24);
    const I64 emin = SkillsGetElemMinDamage(unit, Id(skill), level, 1) + (static_cast<I64>(row->nMinDam) << shift);
    const I64 emax = SkillsGetElemMaxDamage(unit, Id(skill), level, 1) + (static_cast<I64>(row->nMaxDam) << shift);
    std::int32_t colour = ElemColour(row);
    // The fraction goes only after the factor of 75: a sum of 512 gives 38400 >> 8 = 150. The
    // weapon's share is added after that, so the factor does not touch it.
    std::int32_t lo = C((emin * 75) >> 8), hi = C((emax * 75) >> 8);
    SkillFigAddWeaponShare(unit, &lo, &hi, &colour, row->nSrcDam, skill);
    Single(out, lo, hi, colour);
}
void Dam10(Unit* unit, Skill*, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    Unit* item = nullptr;
    // The figure starts from an item of type 51 in hand; without a unit, an inventory or such an
    // item nothing is shown.
    if (!unit || !unit->inventory || !InventoryGetHandItemType51(unit->inventory, &item) || !item)
        return;
    const ItemsRecord* base = DataTblsGetItemRecord(static_cast<std::int32_t>(item->classId));
    if (!base)
        return;
    I64 lo = base->nMinDam, hi = base->nMaxDam;
    // The mastery's damage counts only when the unit has the skill and the state is active as
    // well.
    if (Skill* mastery = SkillsGetSkillById(unit, kSkillClawMastery); mastery && StatesHasState(unit, kStateClaws))
    {
        const std::int32_t ml = SkillsGetSkillLevel(unit, mastery, 1);
        lo += SkillsGetMinDamage(unit, kSkillClawMastery, ml, 1) >> 8;
        hi += SkillsGetMaxDamage(unit, kSkillClawMastery, ml, 1) >> 8;
    }
    // The row gives a base and a step per level: parameters 10 and 5 at level 4 make 10 + 3 * 5 =
    // 25 percent. Below level 1 it gives 0.
    I64 p = level >= 1 ? row->nParam[2] + (static_cast<I64>(level) - 1) * row->nParam[3] : 0;
    // The item's bonus is a percentage of the attribute: 150 with a bonus of 75 adds 112, the
    // fraction dropped.
    if (const std::int32_t s = ItemsGetStrBonus(item))
        p += static_cast<I64>(St(unit, 0)) * s / 100;
    if (const std::int32_t d = ItemsGetDexBonus(item))
        p += static_cast<I64>(St(unit, 2)) * d / 100;
    // The floor of -90 limits how much a negative percentage can take away.
    p = std::max<I64>(p + St(unit, 25), -90);
    lo += (p * lo + St(unit, 18)) / 100;
    hi += (p * hi + St(unit, 17)) / 100;
    // The red state wins when both are present.
    const std::int32_t colour = StatesHasDamredState(unit) ? 1 : StatesHasDamblueState(unit) ? 3 : 0;
    Single(out, lo, hi, colour);
}
void Dam11(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    const std::int32_t elem = ElemColour(row);
    std::int32_t colour = elem;
    std::int32_t lo = 0, hi = 0;
    SkillFigAddWeaponShare(unit, &lo, &hi, &colour, row->nSrcDam, skill);
    Unit* weapon = unit ? UnitsGetWeaponInUse(unit, 0) : nullptr;
    // In two-hand mode 2 the weapon range comes from stats 23 and 24, otherwise from 21 and 22.
    const bool two = weapon && unit->inventory && InventoryGetTwoHandMode(unit, unit->inventory) == 2;
    // The minimum is at least 1, and the maximum at least 2 and not below the minimum, so the
    // percentages have something to work on without a weapon.
    const std::int32_t wmin = std::max(St(unit, two ? 23 : 21), 1);
    const std::int32_t wmax = std::max({St(unit, two ? 24 : 22), 2, wmin});
    // Entry i belongs to formula i of the row; the order is not ascending, and sorting it would
    // pair formulas with the wrong stat.
    static constexpr std::int32_t kMastery[3] = {329, 331, 330};
    I64 a = lo, b = hi;
    for (int i = 0; i < 3; ++i)
    {
        I64 c = SkillsEvaluateCalc(unit, row->nCalc[i], Id(skill), level);
        // The mastery raises a formula's percentage in proportion, so a formula of 0 stays 0
        // however high the mastery is.
        if (const std::int32_t m = St(unit, kMastery[i]); c != 0 && m != 0)
            c += SkillDescPercentOf(c, m);
        // Each percentage is taken from the weapon range and not from the running sum, so the
        // three parts add up without compounding.
        a += SkillDescPercentOf(wmin, c);
        b += SkillDescPercentOf(wmax, c);
    }
    // A skill without an element of its own shows in colour 3; the others keep the colour that the
    // weapon share left.
    Single(out, a, b, elem == 0 ? 3 : colour);
}
void Dam12(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    Range r;
    SkillFigGetSkillElemDamage(unit, Id(skill), row, level, &r.min, &r.max, &r.colour);
    I64 lo = r.min, hi = r.max;
    // The expansion raises the element by the skill's aura bonus, 40 with a bonus of 50 becoming
    // 60. Otherwise stat 25 is the percentage, floored at -90.
    if (SkillDescGetGame().expansion)
    {
        const I64 bonus = SkillsGetAuraBonus(unit, Id(skill));
        lo += lo * bonus / 100;
        hi += hi * bonus / 100;
    }
    else
    {
        const I64 p = std::max(St(unit, 25), -90);
        lo += p * lo / 100;
        hi += p * hi / 100;
    }
    Single(out, lo, hi, r.colour);
}
// The thrown counterpart of the per-hand line: the row's first formula takes the place of the
// description formulas, so no description record is needed.
void Dam13(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    DamageLine(unit, skill, row, level, SkillFigGetThrownDamage,
               SkillsEvaluateCalc(unit, row->nCalc[0], Id(skill), level), 0, true, out);
}
void Dam14(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t, SkillDamageFigure* out)
{
    Range r;
    SkillFigGetWeaponDamage(unit, &r.min, &r.max, &r.colour, 0, 0, skill, 0, nullptr);
    // The row's percentage raises the weapon damage alone, since elemental damage joins
    // afterwards: 20 at 150 percent becomes 50.
    r.min = C(r.min + static_cast<I64>(r.min) * row->nParam[4] / 100);
    r.max = C(r.max + static_cast<I64>(r.max) * row->nParam[4] / 100);
    SkillFigGetElementalDamage(unit, &r.min, &r.max, &r.colour, skill);
    Single(out, r.min, r.max, r.colour);
}
// Weapon damage, with its elemental part, makes the first line and the skill's element the second.
// Neither is scaled by the row's share.
void Dam17(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    const SkillDescRecord* desc = Desc(row);
    if (!desc)
        return;
    std::int32_t a = 0, b = 0;
    DescAB(unit, skill, desc, level, &a, &b);
    Range first, second;
    SkillFigGetWeaponDamage(unit, &first.min, &first.max, &first.colour, a, b, skill, 128, nullptr);
    SkillFigGetElementalDamage(unit, &first.min, &first.max, &first.colour, skill);
    SkillFigGetSkillElemDamage(unit, Id(skill), row, level, &second.min, &second.max, &second.colour);
    TwoPart(out, first, second);
}
void Dam19(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    const SkillDescRecord* desc = Desc(row);
    if (!desc)
        return;
    std::int32_t a = 0, b = 0;
    DescAB(unit, skill, desc, level, &a, &b);
    // Dual wield classes get the same line as in Dam1. The others get the plain weapon figure,
    // without the share and the skill damage that Dam7 would add.
    if (UnitsIsDualWieldClass(unit))
        return DamageLine(unit, skill, row, level, SkillFigWeaponAndElemental, a, b, true, out);
    Range r;
    SkillFigGetWeaponDamage(unit, &r.min, &r.max, &r.colour, a, b, skill, 0, nullptr);
    SkillFigGetElementalDamage(unit, &r.min, &r.max, &r.colour, skill);
    Single(out, r.min, r.max, r.colour);
}
void Dam20(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    const SkillDescRecord* desc = Desc(row);
    if (!desc)
        return;
    if (!UnitsIsDualWieldClass(unit))
        return Dam7(unit, skill, row, level, out);
    std::int32_t a = 0, b = 0;
    DescAB(unit, skill, desc, level, &a, &b);
    // Differs from Dam1 in leaving the skill's element out of both hands.
    DamageLine(unit, skill, row, level, SkillFigWeaponAndElemental, a, b, false, out);
}
void Dam21(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    Unit* weapon = unit && unit->inventory ? InventoryGetActiveWeapon(unit->inventory) : nullptr;
    // Anything but a throwable active weapon leaves the figure unset.
    if (!weapon || !ItemsIsThrowable(weapon))
        return;
    I64 p = St(unit, 25);
    if (const std::int32_t s = ItemsGetStrBonus(weapon))
        p += static_cast<I64>(St(unit, 0)) * s / 100;
    if (const std::int32_t d = ItemsGetDexBonus(weapon))
        p += static_cast<I64>(St(unit, 2)) * d / 100;
    // The floor covers stat 25 and the attribute bonuses; stats 18 and 17 are added after it, each
    // to its own end of the range.
    p = std::max<I64>(p, -90);
    const I64 t1 = St(unit, 159), t2 = St(unit, 160);
    Range r;
    // With a base of 20, p at 50 and stat 18 at 10, the minimum is 20 + 60 * 20 / 100 = 32.
    r.min = C(t1 + ((St(unit, 18) + p) * t1) / 100);
    r.max = C(t2 + ((St(unit, 17) + p) * t2) / 100);
    if (StatesHasState(unit, kStateThrowMastery))
    {
        const std::int32_t m = SkillsGetWeaponMastery(unit, weapon, skill, 1);
        // The mastery is taken from the range already raised above, so the two increases compound.
        r.min = C(r.min + static_cast<I64>(SkillDescPercentOf(r.min, m)));
        r.max = C(r.max + static_cast<I64>(SkillDescPercentOf(r.max, m)));
    }
    // Elemental stats go in before the share and are scaled by it; the skill's own element follows
    // the share and is not.
    SkillFigAddElemStats(unit, &r.min, &r.max, row->nEType);
    // The additions can leave the maximum below the minimum, so it is lifted before both are
    // scaled.
    r.max = std::max(r.max, r.min);
    r.min = SkillFigShare(r.min, row->nSrcDam);
    r.max = SkillFigShare(r.max, row->nSrcDam);
    SkillFigGetSkillElemDamage(unit, Id(skill), row, level, &r.min, &r.max, &r.colour);
    Single(out, r.min, r.max, r.colour);
}
// Keeps apart what Dam3 merges: the shared throw on the first line, the skill's element on the
// second.
void Dam22(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    Range first, second;
    SkillFigGetThrownDamage(unit, &first.min, &first.max, &first.colour, 0, 0, skill, 0, nullptr);
    first.min = SkillFigShare(first.min, row->nSrcDam);
    first.max = SkillFigShare(first.max, row->nSrcDam);
    SkillFigGetSkillElemDamage(unit, Id(skill), row, level, &second.min, &second.max, &second.colour);
    TwoPart(out, first, second);
}
// The same two lines as Dam17, but with zeros for the description formulas, so it works without a
// description record.
void Dam23(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillDamageFigure* out)
{
    Range first, second;
    SkillFigGetWeaponDamage(unit, &first.min, &first.max, &first.colour, 0, 0, skill, 128, nullptr);
    SkillFigGetElementalDamage(unit, &first.min, &first.max, &first.colour, skill);
    SkillFigGetSkillElemDamage(unit, Id(skill), row, level, &second.min, &second.max, &second.colour);
    TwoPart(out, first, second);
}

// Figures 15 and 16 add the weapon range of a service the client does not have yet: they show
// nothing rather than a figure that differs from the blow.
constexpr SkillDamageFn kDamage[SKILLFIG_DAMAGE_SLOTS] = {
    nullptr, Dam1,  Dam2,    Dam3,    Dam4,  Dam5, Dam6,  Dam7,  Dam8,  Dam9,  Dam10, Dam11, Dam12,
    Dam13,   Dam14, nullptr, nullptr, Dam17, Dam7, Dam19, Dam20, Dam21, Dam22, Dam23, Dam5,
};

// Fills the first value only; the second keeps what the caller's figure held.
void Att1(Unit* unit, Skill* skill, const SkillsRecord*, std::int32_t level, SkillAttackFigure* out)
{
    Unit* weapon = unit && unit->inventory ? InventoryGetActiveWeapon(unit->inventory) : nullptr;
    SkillFigGetAttackRating(unit, &out->value[0], &out->colour[0], level, skill, weapon);
}
void Split(Unit* unit, Skill* skill, std::int32_t level, SkillAttackFigure* out)
{
    std::int32_t unusedA = 0, unusedB = 0;
    // The adapter reads the level from the sixth argument.
    SkillFigDualWieldSplit(unit, &out->value[0], &out->colour[0], &unusedA, &out->value[1], &out->colour[1],
                           &unusedB, skill, SkillFigAttackAdapter, 0, level);
}
void Att2(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillAttackFigure* out)
{
    if (!UnitsIsDualWieldClass(unit))
        return Att1(unit, skill, row, level, out);
    Split(unit, skill, level, out);
}
void Att3(Unit* unit, Skill* skill, const SkillsRecord*, std::int32_t level, SkillAttackFigure* out)
{
    if (!unit)
        return;
    Unit* weapon = unit->inventory ? InventoryGetActiveWeapon(unit->inventory) : nullptr;
    // A throwing potion has a rating of 0, and since the bonus is a percentage of it the result is
    // 0 too.
    I64 a = weapon && ItemsCheckItemType(weapon, kItemTypeThrowingPotion) ? 0 : UnitsGetAttackRating(unit);
    I64 percent =
        static_cast<I64>(StatsGetUnitStatFromList(unit, 119, 0)) + SkillsGetToHit(unit, Id(skill), level);
    if (StatesHasState(unit, kStateThrowMastery))
        percent += SkillsGetWeaponMastery(unit, weapon, skill, 0);
    // A rating of 200 with 35 percent gives 200 + 35 * 200 / 100 = 270.
    out->value[0] = C(a + percent * a / 100);
    out->colour[0] = StatesHasAttredState(unit) ? 1 : StatesHasAttblueState(unit) ? 3 : 0;
}
void Att4(Unit* unit, Skill* skill, const SkillsRecord*, std::int32_t level, SkillAttackFigure* out)
{
    Split(unit, skill, level, out);
    // The off hand's result moves to the first place and the second is cleared, so the panel draws
    // it as one figure.
    out->value[0] = out->value[1];
    out->colour[0] = out->colour[1];
    out->value[1] = out->colour[1] = 0;
}
void Att5(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level, SkillAttackFigure* out)
{
    if (!unit || !skill)
        return;
    Unit* weapon = unit->inventory ? InventoryGetActiveWeapon(unit->inventory) : nullptr;
    int enabled = 0;
    // The weapon's stat list is switched only when it hangs on this unit; the earlier setting is
    // kept in `enabled`.
    const bool linked = weapon && StatsGetOwnerUnitOfList(weapon, &enabled) == unit;
    if (linked)
        StatsSetItemListEnabled(unit, weapon, 0);
    I64 a = UnitsGetAttackRating(unit);
    // Put back as it was found, straight after the rating is read. A return between the two
    // switches would leave the weapon's stats off the unit, and the percentage below is read with
    // them in place again.
    if (linked)
        StatsSetItemListEnabled(unit, weapon, enabled);
    I64 percent =
        static_cast<I64>(StatsGetUnitStatFromList(unit, 119, 0)) + SkillsGetToHit(unit, Id(skill), level);
    // Later assignments win: colour 3 for a finishing bonus or the blue state, then 1 for the red
    // state over either.
    out->colour[0] = 0;
    if (DataTblsSkillHasFlag(row, SKILLS_FLAG_FINISHING))
        if (const std::int32_t f = St(unit, 325))
        {
            percent += f;
            out->colour[0] = 3;
        }
    out->value[0] = C(a + percent * a / 100);
    if (StatesHasAttblueState(unit))
        out->colour[0] = 3;
    if (StatesHasAttredState(unit))
        out->colour[0] = 1;
}

constexpr SkillAttackFn kAttack[SKILLFIG_ATTACK_SLOTS] = {nullptr, Att1, Att2, Att3, Att4, Att5};

} // namespace

// Numbers outside the table and slots without a function both give null, so callers need one test.
SkillDamageFn SkillFigDamageFunction(std::int32_t descdam)
{
    return descdam >= 0 && descdam < SKILLFIG_DAMAGE_SLOTS ? kDamage[descdam] : nullptr;
}
SkillAttackFn SkillFigAttackFunction(std::int32_t descatt)
{
    return descatt >= 0 && descatt < SKILLFIG_ATTACK_SLOTS ? kAttack[descatt] : nullptr;
}

// A share of 128 is the whole: 100 at 96 is 9600 / 128 = 75. Above 1048576 the division comes
// first to keep the product small, which drops the remainder before the multiplication.
std::int32_t SkillFigShare(std::int64_t v, std::int64_t share)
{
    return C(v > 1048576 ? (v / 128) * share : (v * share) / 128);
}

// Equal ends print as one number.
void SkillFigFormatRange(UChar* text, std::int32_t min, std::int32_t max)
{
    if (min == max)
        SkillDescFormatInt(text, SKILLFIG_TEXT_SIZE, min, false);
    else
        SkillDescFormatRange(text, SKILLFIG_TEXT_SIZE, min, max, false, true);
}

// A single line is widened when its maximum is not above its minimum: 7 and 7 print as 7 to 8. The
// sum is made in 64 bits and clamped, so the largest value cannot wrap.
void SkillFigFormatSingle(UChar* text, std::int32_t min, std::int32_t max)
{
    SkillFigFormatRange(text, min, min < max ? max : C(static_cast<I64>(min) + 1));
}

// One line goes through the widening rule, while two lines print as they are, so equal ends there
// stay one number. With no lines the texts are left unwritten and the result is false, so the
// caller must not read them.
bool SkillFigDamageTexts(const SkillDamageFigure& figure, UChar text[2][SKILLFIG_TEXT_SIZE], int* lines)
{
    *lines = figure.lines;
    if (figure.lines == 1)
        SkillFigFormatSingle(text[0], figure.min[0], figure.max[0]);
    else if (figure.lines == 2)
    {
        SkillFigFormatRange(text[0], figure.min[0], figure.max[0]);
        SkillFigFormatRange(text[1], figure.min[1], figure.max[1]);
    }
    return figure.lines != 0;
}
