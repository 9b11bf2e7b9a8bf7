// Derived stats. A target's value is its plain sum (own base plus every active linked
// list) followed by the op slots the stat table's loader recorded on its row; a source
// whose operation changed a target leaves its own entry to its targets. Ops 4 and 5 read
// the unit a list is linked under, 6 and 7 the act's time of day through a hook, 8 and 9
// the class's rates from the charstats table.
#include <atomic>
#include <cstdlib>

#include "model/stats/stat_ids.h"
#include "model/stats/stat_internal.h"
#include "model/stats/stat_ops.h"
#include "model/units/unit.h"
#include "tables/general_tables.h"
#include "util/log_thread.h"

// The stat table's loader lies below the model and names its three pool rows itself.
static_assert(ITEM_STAT_MAX_LIFE == kStatMaxLife && ITEM_STAT_MAX_MANA == kStatMaxMana &&
              ITEM_STAT_MAX_STAMINA == kStatMaxStamina);

namespace
{
// Op definitions can loop (a stat that is its own source, two stats that feed each
// other); a modder's table must not run us out of stack.
constexpr int kOpDepthLimit = 8;

// The hook is installed once at start-up; the log mark may be set from any game thread.
struct StatOpsState
{
    std::atomic<StatsTimeOfDayHook> timeOfDay{nullptr};
    std::atomic<bool> loggedDepth{false};
};
StatOpsState sOpsState;

bool sDepthExceeded(int depth, std::uint32_t key)
{
    if (depth <= kOpDepthLimit)
        return false;
    if (!sOpsState.loggedDepth.exchange(true, std::memory_order_relaxed))
    {
        LogMessage("stat %d: its operations nest deeper than %d (a loop in the stat table?); cut off",
                   StatsKeyStat(key), kOpDepthLimit);
    }
    return true;
}

bool sIsPlayerOrMonster(const Unit* unit)
{
    return unit && (unit->unitType == UNIT_PLAYER || unit->unitType == UNIT_MONSTER);
}

const StatEntryArray* sTotals(const StatList* list)
{
    return StatsIsExtended(list) ? &static_cast<const StatListEx*>(list)->accumulated : &list->base;
}

std::int32_t sShiftedValue(std::int32_t value, const ItemStatCostRecord* row)
{
    return static_cast<std::int32_t>(StatsShiftRight(value, row->nValShift));
}

std::int32_t sPerUnit(std::int32_t s, std::int32_t n, std::uint8_t shift)
{
    return StatsSaturate(StatsShiftRight(static_cast<std::int64_t>(s) * n, shift));
}

bool sTimeAngle(const Unit* owner, std::int32_t* angle)
{
    const StatsTimeOfDayHook hook = sOpsState.timeOfDay.load(std::memory_order_acquire);
    if (!owner || !owner->act || !hook)
        return false;
    int units = 0;
    hook(owner->act, &units);
    *angle = units;
    return true;
}

std::int32_t sByTime(std::int32_t packed, std::int32_t angle)
{
    std::int32_t period = 0, min = 0, max = 0;
    return ItemModsEvalByTime(packed, 0, angle, &period, &min, &max);
}

// A value already computed in this evaluation's list, so a target's slot need not walk
// the chain again for the source that is being recomputed.
struct StatKnown
{
    std::uint32_t key;
    std::int32_t value;
};
constexpr StatKnown kNothingKnown{0xFFFFFFFFu, 0};

std::int32_t sEvaluate(StatList* x, std::uint32_t key, int depth, StatKnown known = kNothingKnown);

std::int32_t sEvaluateSource(StatList* x, std::uint16_t source, int depth, StatKnown known)
{
    if (StatsMakeKey(source, 0) == known.key)
        return known.value;
    return StatsRow(source) ? sEvaluate(x, StatsMakeKey(source, 0), depth + 1) : 0;
}

std::int32_t sEvaluate(StatList* x, std::uint32_t key, int depth, StatKnown known)
{
    const std::int32_t stat = StatsKeyStat(key);
    const ItemStatCostRecord* row = StatsRow(stat);
    if (!row || sDepthExceeded(depth, key))
        return 0;
    std::int32_t v = StatsArrayValue(&x->base, key);
    StatListEx* ex = StatsAsExtended(x);
    if (ex && (ex->chainPresence & StatsPresenceBit(key)))
    {
        const bool damage = StatsRowHas(row, ITEM_STAT_FLAG_DAMAGE_RELATED);
        for (const StatList* l = ex->activeChain; l; l = l->next)
            if (!(damage && (l->flags & STATLIST_DISABLED)))
                v = StatsWrapAdd(v, StatsArrayValue(sTotals(l), key));
    }
    if (!row->nIsOpStat)
        return v;

    const Unit* owner = ex ? ex->ownerUnit : nullptr;
    const Unit* parent = x->parentUnit;
    const bool ownerTypeLiving = x->ownerType == UNIT_PLAYER || x->ownerType == UNIT_MONSTER;
    std::int32_t b = v;
    for (const ItemStatOpSlot& slot : row->opSlots)
    {
        if (slot.nOp == 0)
            break;
        const ItemStatCostRecord* baseRow = StatsRow(slot.wOpBase);
        switch (slot.nOp)
        {
        case 1:
        case 13:
            if (!owner || (slot.nOp == 13 && owner->unitType != UNIT_ITEM))
                break;
            if (owner->unitType == UNIT_ITEM)
                b = StatsGetUnitBaseStat(owner, stat, 0);
            if (b != 0)
                if (const std::int32_t s = sEvaluateSource(x, slot.wStat, depth, known); s != 0)
                    v = StatsWrapAdd(v, ScalePercent(b, s));
            break;
        case 2:
        case 3:
        case 4:
        case 5:
        {
            std::int32_t n = 0;
            if (slot.nOp <= 3)
            {
                if (!ownerTypeLiving || !baseRow)
                    break;
                n = sShiftedValue(StatsArrayValue(sTotals(x), StatsMakeKey(slot.wOpBase, 0)), baseRow);
            }
            else
            {
                if (!sIsPlayerOrMonster(parent) || !baseRow)
                    break;
                n = sShiftedValue(StatsGetUnitStat(parent, slot.wOpBase, 0), baseRow);
            }
            if (n <= 0)
                break;
            const std::int32_t s = sEvaluateSource(x, slot.wStat, depth, known);
            if (s == 0)
                break;
            const std::int32_t t = sPerUnit(s, n, slot.nOpParam);
            v = StatsWrapAdd(v, (slot.nOp == 2 || slot.nOp == 4) ? t : ScalePercent(b, t));
            break;
        }
        case 6:
        case 7:
        {
            // The source first: it is mostly absent, and the time of day costs more to ask.
            const std::int32_t s = sEvaluateSource(x, slot.wStat, depth, known);
            std::int32_t angle = 0;
            if (s == 0 || !sTimeAngle(owner, &angle))
                break;
            const std::int32_t d = sByTime(s, angle);
            v = StatsWrapAdd(v, slot.nOp == 6 ? d : ScalePercent(v, d));
            break;
        }
        case 8:
        case 9:
        {
            if (!owner || owner->unitType != UNIT_PLAYER)
                break;
            const CharStatsRecord* cls = DataTblsGetCharStatsRecord(static_cast<std::int32_t>(owner->classId));
            if (!cls || !StatsRow(slot.wStat))
                break;
            const std::int32_t s = sEvaluateSource(x, slot.wStat, depth, known);
            const std::int64_t diff =
                static_cast<std::int64_t>(s) - StatsArrayValue(&x->base, StatsMakeKey(slot.wStat, 0));
            if (diff == 0)
                break;
            const std::int32_t rate = slot.nOp == 8             ? cls->nManaPerMagic
                                      : stat == kStatMaxStamina ? cls->nStaminaPerVitality
                                                                : cls->nLifePerVitality;
            v = StatsWrapAdd(v, StatsSaturate(diff * rate * 64));
            break;
        }
        case 11:
            if (b == 0 || !sIsPlayerOrMonster(owner))
                break;
            if (const std::int32_t s = sEvaluateSource(x, slot.wStat, depth, known); s != 0)
                v = StatsWrapAdd(v, ScalePercent(b, s));
            break;
        default: // 10 and 12 never apply
            break;
        }
    }
    return v;
}

// Stores a computed value in the accumulated array, with the change callback.
void sStore(StatListEx* x, std::uint32_t key, const ItemStatCostRecord* row, std::int32_t w, Unit* source)
{
    std::int32_t at = 0;
    const std::int32_t i = StatsFindEntry(&x->accumulated, key, &at);
    std::int32_t old = 0;
    if (i < 0)
    {
        if (w == 0)
            return;
        StatEntry* e = StatsInsertEntryAt(&x->accumulated, x->pool, key, at);
        if (!e)
            return;
        e->value = w;
        StatsNoteInsertedKey(x, key);
    }
    else
    {
        old = x->accumulated.entries[i].value;
        if (w == 0 && !row->nKeepZero)
            StatsRemoveEntryAt(&x->accumulated, x->pool, i);
        else
            x->accumulated.entries[i].value = w;
    }
    if (w != 0 && row->nOpBaseLinked)
        x->flags |= STATLIST_HAS_PARENT_OPS;
    if (old != w && x->changeCallback && StatsRowHas(row, ITEM_STAT_FLAG_FCALLBACK))
        x->changeCallback(x->callbackArgument, x->ownerUnit, source, key, old, w);
}

// Whether a source whose operation changed a target keeps its own entry.
bool sSourceKeeps(StatListEx* x, const ItemStatCostRecord* row, int targetIndex)
{
    const std::uint16_t a = row->opSlots[targetIndex].wOpBase;
    const bool ownerTypeLiving = x->ownerType == UNIT_PLAYER || x->ownerType == UNIT_MONSTER;
    switch (row->nOp)
    {
    case 2:
    case 3:
        return !(ownerTypeLiving && a != ITEM_STAT_NONE &&
                 StatsArrayValue(&x->accumulated, StatsMakeKey(a, 0)) > 0);
    case 4:
    case 5:
        return !(sIsPlayerOrMonster(x->parentUnit) && a != ITEM_STAT_NONE &&
                 StatsGetUnitStat(x->parentUnit, a, 0) > 0);
    case 6:
    case 7:
        return !ownerTypeLiving;
    case 13:
        return x->ownerType != UNIT_ITEM;
    case 1:
    case 12:
        return false;
    default:
        return true;
    }
}

std::int32_t sRecompute(StatListEx* x, std::uint32_t key, Unit* source, int depth)
{
    const ItemStatCostRecord* row = StatsRow(StatsKeyStat(key));
    if (!row || sDepthExceeded(depth, key))
        return 0;
    const std::int32_t v = sEvaluate(x, key, 0);
    const StatKnown known{key, v};
    if (!row->nOpLinked)
    {
        sStore(x, key, row, v, source);
        return v;
    }
    if (v == 0)
        sStore(x, key, row, 0, source);
    bool keep = true;
    for (int i = 0; i < ITEM_STAT_OP_STAT_COUNT; ++i)
    {
        const std::uint16_t target = row->wOpStat[i];
        const ItemStatCostRecord* targetRow = StatsRow(target);
        if (!targetRow)
            break;
        const std::uint32_t targetKey = StatsMakeKey(target, 0);
        std::int32_t w = 0;
        if (targetRow->nOpLinked)
        {
            // A target that is a source in turn may leave its own entry; it is stored here.
            w = sRecompute(x, targetKey, source, depth + 1);
            sStore(x, targetKey, targetRow, w, source);
        }
        else
        {
            w = sEvaluate(x, targetKey, 0, known);
            sStore(x, targetKey, targetRow, w, source);
        }
        if (w != 0 && !sSourceKeeps(x, row, i))
            keep = false;
    }
    // A source that changed nothing counts as a plain stat, and the stats that scale by it
    // follow its new value (also when it fell to 0).
    if (keep)
    {
        if (v != 0)
            sStore(x, key, row, v, source);
        for (const std::uint16_t user : row->wDependents)
        {
            const ItemStatCostRecord* userRow = StatsRow(user);
            if (!userRow)
                break;
            const std::uint32_t userKey = StatsMakeKey(user, 0);
            // A plain user that is 0 was 0 before too (only its base changed): it adds
            // nothing to its targets either way, and most per-level stats are absent.
            if (!userRow->nIsOpStat && sEvaluate(x, userKey, depth + 1) == 0)
                continue;
            const std::int32_t w = sRecompute(x, userKey, source, depth + 1);
            if (!userRow->nOpLinked)
                continue; // stored by its own recompute
            sStore(x, userKey, userRow, w, source);
        }
    }
    return v;
}
} // namespace

std::int32_t ScalePercent(std::int32_t base, std::int32_t percent)
{
    return StatsSaturate(static_cast<std::int64_t>(base) * percent / 100);
}

std::int32_t StatsEvaluateStat(StatList* list, std::uint32_t key) { return list ? sEvaluate(list, key, 0) : 0; }

std::int32_t StatsRecomputeStat(StatListEx* list, std::uint32_t key, Unit* source)
{
    return list ? sRecompute(list, key, source, 0) : 0;
}

void StatsRefreshTimeOpStats(Unit* unit, Unit* other)
{
    if (!sIsPlayerOrMonster(unit) || !StatsIsExtended(unit->stats) || !other || !StatsIsExtended(other->stats))
        return;
    StatListEx* x = unit->stats;
    const StatEntryArray& entries = other->stats->accumulated;
    for (std::int32_t i = 0; i < entries.count; ++i)
    {
        const ItemStatCostRecord* row = StatsRow(StatsKeyStat(entries.entries[i].key));
        if (!row || (row->nOp != 6 && row->nOp != 7))
            continue;
        for (const std::uint16_t target : row->wOpStat)
        {
            const ItemStatCostRecord* targetRow = StatsRow(target);
            if (!targetRow)
                break;
            const std::uint32_t targetKey = StatsMakeKey(target, 0);
            sStore(x, targetKey, targetRow, sEvaluate(x, targetKey, 0), unit);
        }
    }
}

void StatsSetTimeOfDayHook(StatsTimeOfDayHook hook) { sOpsState.timeOfDay = hook; }

std::int32_t ItemModsEvalByTime(std::int32_t packed, std::int32_t, std::int32_t angle, std::int32_t* period,
                                std::int32_t* min, std::int32_t* max)
{
    const auto bits = static_cast<std::uint32_t>(packed);
    const std::int32_t p = static_cast<std::int32_t>(bits & 3);
    const std::int32_t lo = static_cast<std::int32_t>((bits >> 2) & 0x3FF) - 256;
    const std::int32_t hi = static_cast<std::int32_t>((bits >> 12) & 0x3FF) - 256;
    if (period)
        *period = p;
    if (min)
        *min = lo;
    if (max)
        *max = hi;
    std::int64_t d = std::llabs(static_cast<std::int64_t>(angle) - 90 * p);
    d = (d + 7) / 15 * 15;
    if (d > 359)
        d = 359;
    if (d > 180)
        d = 360 - d;
    return static_cast<std::int32_t>(hi - static_cast<std::int64_t>(hi - lo) * d / 180);
}
