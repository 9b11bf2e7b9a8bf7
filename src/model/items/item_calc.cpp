// Item calc evaluation over the formula evaluator. The context is the unit and a value;
// rand steps the unit's own seed, so a formula with rand is part of what a rebuilt item
// must repeat.
#include "model/items/item_calc.h"

#include "model/items/item_data.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_derived.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"
#include "util/formula.h"

namespace
{

struct CalcContext
{
    Unit* unit;
    std::int32_t value;
};

std::int32_t sMin(std::int32_t a, std::int32_t b, std::int32_t, void*) { return a < b ? a : b; }
std::int32_t sMax(std::int32_t a, std::int32_t b, std::int32_t, void*) { return a > b ? a : b; }

std::int32_t sRand(std::int32_t a, std::int32_t b, std::int32_t, void* context)
{
    auto* c = static_cast<CalcContext*>(context);
    if (!c || !c->unit)
        return 0;
    if (a >= b)
        return a;
    const std::uint32_t low = SeedStep(&c->unit->seed);
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1;
    return static_cast<std::int32_t>(a + static_cast<std::int64_t>(low % span));
}

std::int32_t sStat(std::int32_t id, std::int32_t kind, std::int32_t, void* context)
{
    auto* c = static_cast<CalcContext*>(context);
    if (!c || !c->unit || !DataTblsGetItemStatCostRecord(id))
        return 0;
    // A player's rating is derived from class and dexterity; other units carry it as a stat.
    if (id == kStatAttackRating)
        return c->unit->unitType == UNIT_PLAYER ? UnitsGetAttackRating(c->unit) : StatsGetUnitStat(c->unit, id, 0);
    if (kind == ITEMS_CALC_NAME_MOD)
        return StatsGetUnitStatFromList(c->unit, id, 0);
    if (kind == ITEMS_CALC_NAME_BASE)
        return StatsGetUnitBaseStat(c->unit, id, 0);
    return StatsGetUnitStat(c->unit, id, 0);
}

// "base" and "mod" stand for the stat kinds they name; other names are 0.
std::int32_t sName(std::int32_t id, void*)
{
    return id == ITEMS_CALC_NAME_BASE || id == ITEMS_CALC_NAME_MOD ? id : 0;
}

constexpr FormulaFunction kFunctions[] = {
    {sMin, 2},  // 0 min
    {sMax, 2},  // 1 max
    {sRand, 2}, // 2 rand
    {sStat, 2}, // 3 stat
};
} // namespace

std::int32_t ItemsEvaluateCalc(Unit* unit, std::int32_t value, std::int32_t offset)
{
    std::int32_t length = 0;
    const std::uint8_t* code = DataTblsGetItemCalcCode(offset, &length);
    if (!code || length <= 0)
        return 0;
    CalcContext context{unit, value};
    return FormulaEvaluate(code, length, sName, kFunctions, 4, &context);
}
