// The skill calc evaluator's context, callback and function table, and the level
// formulas. Evaluation allocates nothing: the code lies in the tables' shared buffer.
#include "model/skills/skill_calc.h"

#include "model/items/inventory_weapons.h"
#include "model/missiles/missile_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/stats/stat_ops.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_states.h"
#include "tables/items/item_stats.h"
#include "tables/missiles.h"
#include "tables/skills.h"
#include "util/formula.h"

namespace
{
// Evaluates the compiled skill formulas and derives damage, duration, to-hit and mana figures from
// them and the skill tables. An evaluation packs unit, skill and level into this context and
// passes it to the evaluator, whose callbacks cast it back. Names in a formula resolve through
// SkillsGetCalcParam, which may evaluate another column's formula, so the two call each other.
// Damage and mana values are fixed point once the row's shift is applied, and callers drop 8 bits
// to get whole points.
struct CalcContext
{
    Unit* unit;
    std::int32_t skillId;
    std::int32_t level;
};

// The state whose modifier list SkillsGetAuraBonus reads.
constexpr std::int32_t kAuraState = 42;

// Shifts by the table's byte-wide shift counts without passing the word: a shift of 32 or
// more would be undefined, so it saturates.
std::int32_t sShift(std::int64_t value, std::int32_t shift)
{
    // The mask reads the count as an unsigned byte, so -1 becomes 255 and is then held at 31.
    shift &= 0xFF;
    if (shift > 31)
        shift = 31;
    // Multiplying instead of shifting keeps negative values well defined. The 64-bit product is
    // clamped, so 1 shifted by 31 gives INT32_MAX instead of turning negative.
    const std::int64_t v = value * (std::int64_t(1) << shift);
    return static_cast<std::int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// Level 1 gives the base itself: base 10 with 3 per level is 22 at level 5. The unsigned
// arithmetic makes an overflow wrap instead of being undefined.
std::int32_t sLin(std::int32_t level, std::int32_t base, std::int32_t perLevel)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(base) +
                                     static_cast<std::uint32_t>(level - 1) * static_cast<std::uint32_t>(perLevel));
}

std::int32_t sNames(std::int32_t id, void* context)
{
    const auto* c = static_cast<const CalcContext*>(context);
    return SkillsGetCalcParam(c->unit, id, c->skillId, c->level);
}

std::int32_t sMin(std::int32_t a, std::int32_t b, std::int32_t, void*) { return a < b ? a : b; }
std::int32_t sMax(std::int32_t a, std::int32_t b, std::int32_t, void*) { return a > b ? a : b; }

// Picks from a to b with both ends included. The unit's seed advances only when there is a real
// choice, so an empty or single-value range leaves the random sequence untouched.
std::int32_t sRand(std::int32_t a, std::int32_t b, std::int32_t, void* context)
{
    const auto* c = static_cast<const CalcContext*>(context);
    if (!c)
        return 0;
    if (a >= b || !c->unit)
        return a;
    const std::uint32_t r = SeedStep(&c->unit->seed);
    const std::uint32_t n = static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a);
    const std::uint32_t span = n + 1;
    // A power-of-two span is masked, others take the remainder: 1 to 4 gives span 4 and r & 3, 1
    // to 6 gives r % 6. The full 32-bit range wraps span to 0 and passes the mask test, so r is
    // used whole.
    const std::uint32_t pick = (span & n) == 0 ? (r & n) : (span ? r % span : r);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + pick);
}

// Reads a code of another skill at the level the unit has in that skill, not at the level being
// evaluated. Without a unit the level is 0.
std::int32_t sSkill(std::int32_t skillId, std::int32_t code, std::int32_t, void* context)
{
    const auto* c = static_cast<const CalcContext*>(context);
    const std::int32_t level = c->unit ? SkillsGetSkillLevel(c->unit, SkillsGetSkillById(c->unit, skillId), 1) : 0;
    return SkillsGetCalcParam(c->unit, code, skillId, level);
}

// Unlike sSkill, this keeps the level of the formula being evaluated.
std::int32_t sMiss(std::int32_t missile, std::int32_t code, std::int32_t, void* context)
{
    const auto* c = static_cast<const CalcContext*>(context);
    return MissileGetCalcParam(nullptr, c->unit, code, missile, c->level);
}

std::int32_t sStat(std::int32_t stat, std::int32_t kind, std::int32_t, void* context)
{
    const auto* c = static_cast<const CalcContext*>(context);
    if (!c->unit || stat < 0 || stat >= DataTblsGetItemStatCostCount())
        return 0;
    // A player's rating is derived from class and dexterity; other units carry it as a stat.
    if (stat == kStatAttackRating && c->unit->unitType == UNIT_PLAYER)
        return UnitsGetAttackRating(c->unit);
    switch (kind)
    {
    case SKILLS_CALC_STAT_BASE:
        return StatsGetUnitBaseStat(c->unit, stat, 0);
    case SKILLS_CALC_STAT_MOD:
        return StatsGetUnitStatFromList(c->unit, stat, 0);
    default:
        return StatsGetUnitStat(c->unit, stat, 0);
    }
}

// Chains two lookups: code1 of the current skill yields a number, which then serves as the level
// at which code2 of the other skill is read.
std::int32_t sSkLvl(std::int32_t skillId, std::int32_t code1, std::int32_t code2, void* context)
{
    const auto* c = static_cast<const CalcContext*>(context);
    const std::int32_t level = SkillsGetCalcParam(c->unit, code1, c->skillId, c->level);
    return SkillsGetCalcParam(c->unit, code2, skillId, level);
}

// The number beside each function is how many arguments it uses, although all share a
// three-argument signature. The count passed in sEvaluate has to follow the length of this table.
constexpr FormulaFunction kFunctions[] = {{sMin, 2},  {sMax, 2},  {sRand, 2}, {sSkill, 2},
                                          {sMiss, 2}, {sStat, 2}, {sSkLvl, 3}};

std::int32_t sEvaluate(const std::uint8_t* code, std::int32_t length, Unit* unit, std::int32_t skillId,
                       std::int32_t level)
{
    // A missing or empty formula counts as 0, which the percentage users treat as no change.
    if (!code || length <= 0)
        return 0;
    CalcContext context{unit, skillId, level};
    return FormulaEvaluate(code, length, sNames, kFunctions, 7, &context);
}

// Missile elemental values of a descmissile column at a level.
std::int32_t sDescMissile(Unit* unit, const SkillsRecord* row, int slot, int what, std::int32_t level)
{
    const SkillDescRecord* desc = DataTblsGetSkillDescRecord(row->wSkilldesc);
    if (!desc)
        return 0;
    const std::int32_t missile = desc->wDescmissile[slot];
    // Range is handled before the level guard and multiplies by the full level, not level - 1:
    // range 20 with 2 per level is 26 at level 3.
    if (what == 3)
    {
        const MissilesRecord* m = DataTblsGetMissilesRecord(missile);
        return m ? static_cast<std::int32_t>(m->nRange + std::int64_t(m->nLevRange) * level) : 0;
    }
    if (level < 1 || !DataTblsGetMissilesRecord(missile))
        return 0;
    auto get = what == 0 ? MissileGetElemMinDamage : what == 1 ? MissileGetElemMaxDamage : MissileGetElemLength;
    return get(nullptr, unit, missile, level);
}

std::int32_t sOwnLevel(Unit* unit, std::int32_t skillId)
{
    return unit ? SkillsGetSkillLevel(unit, SkillsGetSkillById(unit, skillId), 0) : 0;
}

// Adds a percentage taken from a formula to v. A formula that is missing or yields 0 leaves v
// unchanged.
std::int32_t sScaleBy(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level, std::int32_t v)
{
    const std::int32_t p = SkillsEvaluateCalc(unit, calc, skillId, level);
    return p ? static_cast<std::int32_t>(std::int64_t(v) + ScalePercent(v, p)) : v;
}

// Asks whether a formula exists, not what it yields, so one that evaluates to 0 still counts.
bool sIsCalc(std::int32_t calc)
{
    std::int32_t length = 0;
    return DataTblsGetSkillCalcCode(calc, &length) != nullptr;
}
} // namespace


std::int32_t SkillsEvaluateCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    std::int32_t length = 0;
    const std::uint8_t* code = DataTblsGetSkillCalcCode(calc, &length);
    return sEvaluate(code, length, unit, skillId, level);
}

std::int32_t SkillsEvaluateDescCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    std::int32_t length = 0;
    const std::uint8_t* code = DataTblsGetSkillDescCalcCode(calc, &length);
    return sEvaluate(code, length, unit, skillId, level);
}

// Resolves a formula name to a value. The row is required even for codes that do not read it, and
// an unknown skill or code gives 0. Codes up to 53 are computed directly; the rest select a column
// whose formula is then evaluated.
std::int32_t SkillsGetCalcParam(Unit* unit, std::int32_t code, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!row || code < 0 || code > SKILLS_CALC_CODE_LAST)
        return 0;
    const std::int32_t* p = row->nParam;
    const std::int32_t L = level;
    // Linear codes need this guard because sLin at level 0 would return the base minus one step.
    const bool lv = L >= 1;
    switch (code)
    {
    case 0:
        return lv ? sLin(L, p[0], p[1]) : 0;
    case 1:
        return SkillsGetDiminishingParam12(L, skillId);
    case 2:
        return lv ? sLin(L, p[2], p[3]) : 0;
    case 3:
        return SkillsGetDiminishingParam34(L, skillId);
    case 4:
        return lv ? sLin(L, p[4], p[5]) : 0;
    case 5:
        return SkillsGetDiminishingParam56(L, skillId);
    case 6:
        return lv ? sLin(L, p[6], p[7]) : 0;
    case 7:
        // Calls the curve directly, so levels below 1 are computed here, whereas the other three
        // pairs return 0 for them.
        return SkillsRisingCurve(p[6], p[7], L);
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        // Raw parameters, without level scaling: code 10 is nParam[2].
        return p[code - 8];
    case 16:
        return L;
    case 17:
        // Drops the 8 fraction bits; codes 38 and 39 return the same values with them kept.
        return SkillsGetElemMinDamage(unit, skillId, L, 0) >> 8;
    case 18:
        return SkillsGetElemMaxDamage(unit, skillId, L, 0) >> 8;
    case 19:
    case 51:
        return SkillsGetElemLength(unit, skillId, L);
    case 20:
        return SkillsGetToHit(unit, skillId, L);
    case 21:
        return lv ? SkillsGetManaCost(skillId, L) >> 8 : 0;
    case 22:
    {
        if (!lv)
            return 0;
        const std::int64_t mana = std::int64_t(L - 1) * row->nLvlmana + row->nMana;
        // Scales the mana by 12.5, multiplying first so that the half is not lost early. With mana
        // 6 and shift 8, 6 * 25 / 2 is 75, and the two shifts cancel to leave 75.
        return sShift(mana * 25 / 2, row->nManashift) >> 8;
    }
    case 23:
    case 24:
    case 25:
        return SkillsGetPassiveCalcByStat(unit, skillId, L, code - 23);
    case 26:
    case 29:
    case 32:
        // Minimum, maximum and duration codes alternate per missile, hence the stride of 3: code
        // 29 is slot 1. Durations carry no fraction bits and are not shifted.
        return sDescMissile(unit, row, (code - 26) / 3, 0, L) >> 8;
    case 27:
    case 30:
    case 33:
        return sDescMissile(unit, row, (code - 27) / 3, 1, L) >> 8;
    case 28:
    case 31:
    case 34:
        return sDescMissile(unit, row, (code - 28) / 3, 2, L);
    case 35:
    case 36:
    case 37:
        return sDescMissile(unit, row, code - 35, 3, L);
    case 38:
        return SkillsGetElemMinDamage(unit, skillId, L, 0);
    case 39:
        return SkillsGetElemMaxDamage(unit, skillId, L, 0);
    case 40:
        return unit ? StatsGetUnitStat(unit, kStatLevel, 0) : 0;
    case 41:
        return sOwnLevel(unit, skillId);
    case 42:
        return lv ? SkillsGetManaCost(skillId, L) : 0;
    case 43:
    case 45:
    case 47:
        // The unshifted forms come in minimum and maximum pairs, so the stride is 2: code 47 is
        // slot 2.
        return sDescMissile(unit, row, (code - 43) / 2, 0, L);
    case 44:
    case 46:
    case 48:
        return sDescMissile(unit, row, (code - 44) / 2, 1, L);
    case 49:
        // Codes 49, 50, 52 and 53 differ from the earlier damage codes by including the unit's
        // mastery.
        return SkillsGetElemMinDamage(unit, skillId, L, 1) >> 8;
    case 50:
        return SkillsGetElemMaxDamage(unit, skillId, L, 1) >> 8;
    case 52:
        return SkillsGetElemMinDamage(unit, skillId, L, 1);
    case 53:
        return SkillsGetElemMaxDamage(unit, skillId, L, 1);
    default:
        break;
    }
    // 54-72: the calc of a column at the level.
    std::int32_t calc = SKILLS_NO_CALC;
    // The tests must stay in ascending order, since each upper bound relies on the earlier ones
    // having taken the lower codes. Code 63, for example, reaches nAurastatcalc[3].
    if (code == 54)
        calc = row->nAuralencalc;
    else if (code <= 58)
        calc = row->nCalc[code - 55];
    else if (code == 59)
        calc = row->nAurarangecalc;
    else if (code <= 65)
        calc = row->nAurastatcalc[code - 60];
    else if (code <= 70)
        calc = row->nPassivecalc[code - 66];
    else if (code == 71)
        calc = row->nPetmax;
    else
        calc = row->nSkpoints;
    return SkillsEvaluateCalc(unit, calc, skillId, L);
}

std::int32_t SkillsGetPassiveCalcByStat(Unit* unit, std::int32_t skillId, std::int32_t level, std::int32_t kind)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!row || kind < 0 || kind > 2)
        return 0;
    // Two stat ids are accepted per kind, so kind 1 looks for 343 or 346. The first matching slot
    // wins, and later matches are not added.
    const std::int32_t a = 342 + kind;
    const std::int32_t b = 345 + kind;
    for (int i = 0; i < 5; ++i)
        if (row->wPassivestat[i] == a || row->wPassivestat[i] == b)
            return SkillsEvaluateCalc(unit, row->nPassivecalc[i], skillId, level);
    return 0;
}

// Sums the per-level gains from level 2 up to the given level. The rates cover levels 2-8, 9-16,
// 17-22, 23-28 and 29 onwards, which is where the factors 7, 8, 6 and 6 come from. With b1 = 2 and
// b2 = 3, level 10 gives 7 * 2 + 2 * 3 = 20.
std::int32_t SkillsSumLevelBrackets(std::int32_t level, std::int32_t b1, std::int32_t b2, std::int32_t b3,
                                    std::int32_t b4, std::int32_t b5)
{
    if (level < 2)
        return 0;
    const std::int64_t L = level;
    std::int64_t sum;
    if (L <= 8)
        sum = (L - 1) * b1;
    else if (L <= 16)
        sum = 7 * std::int64_t(b1) + (L - 8) * b2;
    else if (L <= 22)
        sum = 7 * std::int64_t(b1) + 8 * std::int64_t(b2) + (L - 16) * b3;
    else if (L <= 28)
        sum = 7 * std::int64_t(b1) + 8 * std::int64_t(b2) + 6 * std::int64_t(b3) + (L - 22) * b4;
    else
        sum = 7 * std::int64_t(b1) + 8 * std::int64_t(b2) + 6 * std::int64_t(b3) + 6 * std::int64_t(b4) +
              (L - 28) * b5;
    return static_cast<std::int32_t>(sum);
}

// Moves from a towards b with shrinking gains. For a = 10, b = 60 and level 4, step is 440 / 10 =
// 44 and the result is 10 + 50 * 44 / 100 = 32.
std::int32_t SkillsRisingCurve(std::int32_t a, std::int32_t b, std::int32_t level)
{
    // At level -6 the divisor is 0; the curve then stays at its start.
    const std::int64_t divisor = std::int64_t(level) + 6;
    if (divisor == 0)
        return a;
    const std::int64_t step = 110 * std::int64_t(level) / divisor;
    const std::int64_t v = a + (std::int64_t(b) - a) * step / 100;
    // The step reaches 100 at level 60 and goes on towards 110, so the result is capped at b.
    return static_cast<std::int32_t>(v < b ? v : b);
}

// Takes two neighbouring parameters, starting at index first, as the ends of the curve.
static std::int32_t sDiminishing(std::int32_t level, std::int32_t skillId, int first)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!row || level < 1)
        return 0;
    return SkillsRisingCurve(row->nParam[first], row->nParam[first + 1], level);
}
std::int32_t SkillsGetDiminishingParam12(std::int32_t level, std::int32_t skillId)
{
    return sDiminishing(level, skillId, 0);
}
std::int32_t SkillsGetDiminishingParam34(std::int32_t level, std::int32_t skillId)
{
    return sDiminishing(level, skillId, 2);
}
std::int32_t SkillsGetDiminishingParam56(std::int32_t level, std::int32_t skillId)
{
    return sDiminishing(level, skillId, 4);
}

// The order matters: base plus level gains, then the shift, then the formula's percentage, then
// mastery on the already raised value.
static std::int32_t sElemDamage(Unit* unit, std::int32_t skillId, std::int32_t level, int withMastery, bool max)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!row || level < 1)
        return 0;
    const std::int32_t* lev = max ? row->nEMaxLev : row->nEMinLev;
    std::int32_t v = sShift(std::int64_t(max ? row->nEMax : row->nEMin) +
                                SkillsSumLevelBrackets(level, lev[0], lev[1], lev[2], lev[3], lev[4]),
                            row->nHitShift);
    // A maximum is scaled whenever the formula exists. A minimum of at most 256, one whole point,
    // with no gain in the first bracket stays as it is: base 1 with shift 8 gives exactly 256 and
    // is left alone.
    if (sIsCalc(row->nEDmgSymPerCalc) && (max || v > 256 || row->nEMinLev[0] != 0))
        v = sScaleBy(unit, row->nEDmgSymPerCalc, skillId, level, v);
    if (withMastery && unit)
        v = static_cast<std::int32_t>(std::int64_t(v) + SkillsGetElemMastery(unit, row->nEType, v));
    return v;
}

std::int32_t SkillsGetElemMinDamage(Unit* unit, std::int32_t skillId, std::int32_t level, int withMastery)
{
    return sElemDamage(unit, skillId, level, withMastery, false);
}
std::int32_t SkillsGetElemMaxDamage(Unit* unit, std::int32_t skillId, std::int32_t level, int withMastery)
{
    return sElemDamage(unit, skillId, level, withMastery, true);
}

// Works like the damage brackets but with three rates, the last running from level 17 without end.
// Length 50 with rates 10 and 5 gives 50 + 70 + 10 = 130 at level 10, before the percentage.
std::int32_t SkillsGetElemLength(Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!row || level < 1)
        return 0;
    const std::int64_t L = level;
    const std::int32_t* e = row->nELevLen;
    std::int64_t v;
    if (L <= 8)
        v = row->nELen + (L - 1) * e[0];
    else if (L <= 16)
        v = row->nELen + 7 * std::int64_t(e[0]) + (L - 8) * e[1];
    else
        v = row->nELen + 7 * std::int64_t(e[0]) + 8 * std::int64_t(e[1]) + (L - 16) * e[2];
    return sScaleBy(unit, row->nELenSymPerCalc, skillId, level, static_cast<std::int32_t>(v));
}

std::int32_t SkillsGetToHit(Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!row || level < 1)
        return 0;
    // The formula replaces the linear value instead of adding to it, even when it evaluates to 0.
    if (sIsCalc(row->nToHitCalc))
        return SkillsEvaluateCalc(unit, row->nToHitCalc, skillId, level);
    return sLin(level, row->nToHit, row->nLevToHit);
}

// There is no level guard: below level 2 the brackets add nothing, and the base and weapon parts
// still count. An unknown skill gives 1 to 2.
static std::int32_t sPhysical(Unit* unit, std::int32_t skillId, std::int32_t level, int withWeapon, bool max)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!row)
        return max ? 2 : 1;
    // Kick skills leave here, so level, weapon share and row damage play no part in them.
    if (DataTblsSkillHasFlag(row, SKILLS_FLAG_KICK))
        return SkillsGetKickDamage(unit, max ? 0 : 1);
    std::int64_t w = 0;
    if (row->nSrcDam != 0 && withWeapon && unit)
    {
        Unit* weapon = UnitsGetWeaponInUse(unit, 0);
        std::int32_t d;
        if (weapon && InventoryGetTwoHandMode(unit, unit->inventory) == 2)
            d = max ? StatsGetUnitStat24Or22(weapon, kStatEnergy) : StatsGetUnitStat23Or21(weapon, kStatEnergy);
        else
            d = StatsGetUnitStat(unit, max ? 22 : 21, 0);
        // The weapon share is in 128ths, so nSrcDam 64 takes half: damage 50 contributes 25.
        w = std::int64_t(row->nSrcDam) * d / 128;
    }
    const std::int32_t* lev = max ? row->nMaxLevDam : row->nMinLevDam;
    std::int64_t v64 = w + (max ? row->nMaxDam : row->nMinDam) +
                       SkillsSumLevelBrackets(level, lev[0], lev[1], lev[2], lev[3], lev[4]);
    std::int32_t v = static_cast<std::int32_t>(v64);
    // The percentage applies to weapon, base and level gains together, while the value is still
    // unshifted.
    v = sScaleBy(unit, row->nDmgSymPerCalc, skillId, level, v);
    return sShift(v, row->nHitShift);
}

std::int32_t SkillsGetMinDamage(Unit* unit, std::int32_t skillId, std::int32_t level, int withWeapon)
{
    return sPhysical(unit, skillId, level, withWeapon, false);
}
std::int32_t SkillsGetMaxDamage(Unit* unit, std::int32_t skillId, std::int32_t level, int withWeapon)
{
    return sPhysical(unit, skillId, level, withWeapon, true);
}

// Returns a value with 8 fraction bits: a quarter of k as the minimum, a third as the maximum. A
// player with strength 60 and dexterity 40 has k = 80, giving 20 and 26 whole points.
std::int32_t SkillsGetKickDamage(Unit* unit, int minimum)
{
    std::int64_t k = unit && unit->unitType == UNIT_PLAYER
                         ? std::int64_t(StatsGetUnitStat(unit, kStatStrength, 0)) +
                               StatsGetUnitStat(unit, kStatDexterity, 0) - 20
                         : std::int64_t(StatsGetUnitStat(unit, kStatLevel, 0)) * 3;
    if (k < 1)
        k = 1;
    // Bounded so that the shift by 8 below still fits in 32 bits.
    if (k > INT32_MAX >> 8)
        k = INT32_MAX >> 8;
    return static_cast<std::int32_t>(minimum ? (k >> 2) << 8 : (k / 3) << 8);
}

// Returns just the amount to add, not the raised total. Elements without a case here give 0, and 4
// and 12 share one stat.
std::int32_t SkillsGetElemMastery(Unit* unit, std::int32_t element, std::int32_t value)
{
    std::int32_t stat;
    switch (element)
    {
    case 1:
        stat = 329;
        break;
    case 2:
        stat = 330;
        break;
    case 4:
    case 12:
        stat = 331;
        break;
    case 5:
        stat = 332;
        break;
    default:
        return 0;
    }
    const std::int32_t m = StatsGetUnitStat(unit, stat, 0);
    return m ? ScalePercent(value, m) : 0;
}

// The result still carries the row's shift: mana 5 plus 1 per level at level 3 with shift 7 is 7 *
// 128 = 896, which is 3 whole points after dropping 8 bits.
std::int32_t SkillsGetManaCost(std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!row)
        return 0;
    return sShift(std::int64_t(level - 1) * row->nLvlmana + row->nMana, row->nManashift);
}

std::int32_t SkillsGetManaCostShifted(std::int32_t skillId, std::int32_t level)
{
    if (!DataTblsGetSkillsRecord(skillId))
        return 0;
    const std::int32_t v = SkillsGetManaCost(skillId, level) >> 8;
    // A negative per-level cost can take the sum below zero, so whole points stop at 0.
    return v < 0 ? 0 : v;
}

std::int32_t SkillsGetAuraBonus(Unit* unit, std::int32_t skillId)
{
    if (!StatesHasState(unit, kAuraState))
        return 0;
    const StatList* list = StatsGetModifierList(unit, kAuraState);
    const SkillsRecord* row = DataTblsGetSkillsRecord(skillId);
    if (!list || !row)
        return 0;
    // Takes the damage percent from that state's list, not the unit's total, in eighths of the
    // first parameter: 40 with parameter 2 gives 10. The product is 64-bit so it cannot overflow
    // before the division.
    return static_cast<std::int32_t>(std::int64_t(StatsGetListStat(list, kStatDamagePercent, 0)) * row->nParam[0] /
                                     8);
}
