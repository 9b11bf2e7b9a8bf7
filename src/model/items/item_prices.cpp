// Item prices. Each step keeps the truncating order of the formulas (a product is taken
// with one of two forms, by the size of a deciding value, which changes the result), but
// the working values are 64-bit, so nothing wraps; results are cut to 1..2^31-1.
#include "model/items/item_prices.h"

#include <algorithm>
#include <cstdlib>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/stats/stat_ops.h"
#include "model/units/unit.h"
#include "tables/general_tables.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_lists.h"
#include "tables/items/item_sets.h"
#include "tables/items/item_stats.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"
#include "util/excel_index.h"
#include "util/log_thread.h"

namespace
{
using i64 = std::int64_t;

// Works out what an item costs to buy, sell, repair or gamble for. ItemsCalcPrice carries a buy, a
// sell and a repair value side by side through numbered steps and picks one at the end. The
// helpers that add stat and skill costs work from the values as they stand on entry, so the order
// of the steps decides the result. Gambling leaves that path early for sGamblePrice.
// ItemsGetTotalRepairCost sums the repair price over the worn items that need it. Multipliers are
// in 1024ths, so 1024 leaves a value as it is.
constexpr i64 kOne = 1024;
constexpr i64 kSmall = 65536;
constexpr i64 kDiscountSmall = 1048576;
constexpr std::int32_t kMaxDiscount = 99;
constexpr std::int32_t kStatEntryLimit = 511;
constexpr std::int32_t kSkillEntryLimit = 64;
constexpr std::int32_t kStaffModsNone = 7;

// V scaled by m: V * m / one while the deciding value is small, else (V / one) * m.
i64 sScale(i64 v, i64 m, i64 decide, i64 one = kOne)
{
    // The two forms round differently. With v = decide = 70000 and m = 512 the second gives 68 *
    // 512 = 34816, where the first would give 35000. A negative deciding value counts as small.
    if (decide < kSmall)
        return v * m / one;
    return m == 0 ? 0 : (v / one) * m;
}

std::int32_t sClamp(i64 v) { return static_cast<std::int32_t>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

struct Extras
{
    i64 b = 0, s = 0, r = 0;
};

void sAddExtras(Extras* x, i64 b, i64 s, i64 r, i64 m, i64 a)
{
    // The buy value b picks the form for all three, so they round alike. The flat part a is added
    // whole to each.
    x->b += sScale(b, m, b) + a;
    x->s += sScale(s, m, b) + a;
    x->r += sScale(r, m, b) + a;
}

void sAddAffix(Extras* x, i64 b, i64 s, i64 r, std::int32_t id)
{
    // Id 0 marks an empty affix slot and adds nothing.
    if (const MagicAffixRecord* row = id ? DataTblsGetMagicAffixRecord(id) : nullptr)
        sAddExtras(x, b, s, r, row->nMultiply, row->nAdd);
}

const SkillsRecord* sSkill(std::int32_t skill)
{
    return skill >= 0 && skill < DataTblsGetSkillsCount() ? DataTblsGetSkillsRecord(skill) : nullptr;
}

i64 sDiscount(i64 v, std::int32_t percent)
{
    if (percent == 0)
        return v;
    // The discount itself is truncated, so the buyer pays the remainder: 999 at 15 percent takes
    // off 149 and leaves 850. Above the limit the division comes first: 2000050 at 15 percent
    // takes off 20000 * 15 = 300000.
    const i64 off = v <= kDiscountSmall ? v * percent / 100 : v / 100 * percent;
    return v - off;
}

std::int32_t sDiscountPercent(const Unit* unit)
{
    // Capped at 99, so a discount can't bring a positive price to zero or below. A negative stat
    // counts as none.
    return std::clamp(StatsGetUnitStat(unit, kStatDiscount, 0), 0, kMaxDiscount);
}

i64 sRecordCost(std::uint32_t code)
{
    // -1 stands for no such item, which keeps it apart from a real record whose cost is 0.
    if (code == 0 || code == ExcelMakeCode("0"))
        return -1;
    std::int32_t index = 0;
    const ItemsRecord* record = DataTblsGetItemRecordByCode(code, &index);
    return record ? record->nCost : -1;
}

std::int32_t sGamblePrice(Unit* unit, Unit* item, std::int32_t difficulty)
{
    std::int32_t index = 0;
    const ItemsRecord* record = DataTblsGetItemRecordByCode(ItemsGetNormalCode(item), &index);
    if (!record)
        record = ItemsGetBaseRecord(item);
    if (!record)
        return ITEMS_PRICE_NONE;
    // Version 0 items take the listed gamble cost as it is, with no discount.
    if (ItemsGetVersion(item) == 0)
        return record->nGambleCost;
    const std::int32_t percent = sDiscountPercent(unit);
    if (record->dwCode == ExcelMakeCode("rin") || record->dwCode == ExcelMakeCode("amu"))
        return sClamp(sDiscount(record->nGambleCost, percent));
    const i64 L = StatsGetUnitStat(unit, kStatLevel, 0);
    const i64 b = record->nLevel;
    const DifficultyLevelsRecord* diff = DataTblsGetDifficultyLevelRecord(difficulty);
    const i64 uberLevel = diff ? diff->nGambleUber : 0;
    const i64 ultraLevel = diff ? diff->nGambleUltra : 0;
    // Average stack size times unit cost. An item without stack sizes counts as one piece.
    const i64 normal = std::max<i64>((record->nMinStack + record->nMaxStack) / 2, 1) * record->nCost;
    i64 uberCost = sRecordCost(record->dwUberCode);
    i64 ultraCost = sRecordCost(record->dwUltraCode);
    // U and W are the shares of the two better forms, in 10000ths, growing with the level of unit.
    // With L = 30 and uberLevel = 20, U is 501; with ultraLevel = 35, W would be -124 and is
    // raised to 0.
    i64 U = std::max<i64>((L - uberLevel) * 50 + 1, 0);
    i64 W = std::max<i64>((L - ultraLevel) * 25 + 1, 0);
    // The share must go to 0 along with the cost, so that it falls back to the normal form in the
    // average below.
    if (uberCost < 0)
        uberCost = U = 0;
    if (ultraCost < 0)
        ultraCost = W = 0;
    // Average cost weighted by the shares. For normal = 1000, uberCost = 3000, U = 501 and W = 0
    // this is (1000 * 9499 + 3000 * 501) / 10000 = 1100.
    const i64 A = (normal * (10000 - U - W) + uberCost * U + ultraCost * W) / 10000;
    const i64 L2 = std::max<i64>(L, 5);
    // Part that grows with the level of unit. L2 = 30 and b = 10 give (30 - 5 + 0) * 250 / 3 =
    // 2083.
    const i64 E = (L2 - b / 2 + std::max<i64>(b - 45, 0)) * 250 / 3;
    // Continuing those numbers, (61 / 3 + 20) * (1100 + 2083) / 15 = 40 * 3183 / 15 = 8488 before
    // the discount. The divisions truncate in this order, so regrouping them changes prices.
    return sClamp(sDiscount(((2 * L2 + 1) / 3 + 20) * (A + E) / 15, percent));
}

bool sQuestSlotOn(const QuestRecord* quests, std::int32_t quest)
{
    if (!quests || quest <= 0)
        return false;
    // The sign was tested above, so the cast can't turn a negative number into a huge one. Either
    // flag 0 or flag 1 is enough.
    const auto q = static_cast<unsigned>(quest);
    return QuestRecordTestFlag(quests, q, 0) || QuestRecordTestFlag(quests, q, 1);
}
} // namespace

void ItemsAddStatCosts(Unit* item, i64* buy, i64* sell, i64* repair, i64 divisor)
{
    if (!item || divisor == 0)
        return;
    // One buffer per thread, kept off the stack. Its content lasts only until the next call on the
    // same thread.
    static thread_local StatEntry entries[kStatEntryLimit];
    const std::int32_t n = StatsGetUnitAccumulatedEntries(item, entries, kStatEntryLimit);
    // The entry values are copied so that each stat is priced from the same base and the costs
    // don't compound.
    const i64 B = *buy, S = *sell, R = *repair;
    i64 sumB = 0, sumS = 0, sumR = 0;
    const int paramBits = DataTblsGetStatParamBits();
    const std::uint32_t paramMask = DataTblsGetStatParamMask();
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::int32_t stat = StatsKeyStat(entries[i].key);
        const std::uint16_t layer = StatsKeyLayer(entries[i].key);
        const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(stat);
        if (!row)
            continue;
        // The shift is held to 31 because shifting a 32-bit value further is undefined.
        i64 v = StatsGetUnitBonusStat(item, stat, layer) >> std::min<int>(row->nValShift, 31);
        if (v == 0)
            continue;
        i64 m = row->nMultiply, a = row->nAdd;
        bool skillCost = false;
        switch (row->nEncode)
        {
        case 1:
        case 2:
        case 3:
        {
            std::int32_t skill = layer;
            if (row->nEncode != 1)
            {
                // For encodings 2 and 3 the layer packs the skill above paramBits and a level
                // below, and the level replaces the stat value as v. With 6 bits and mask 63,
                // layer 3469 is skill 54 at level 13.
                skill = layer >> paramBits;
                v = layer & paramMask;
            }
            const SkillsRecord* record = sSkill(skill);
            if (!record)
                continue;
            m = record->nCostMult;
            a = record->nCostAdd;
            skillCost = true;
            break;
        }
        case 4:
        {
            std::int32_t period = 0, lo = 0, hi = 0;
            ItemModsEvalByTime(entries[i].value, 0, 0, &period, &lo, &hi);
            // A stat that changes with time is priced at the middle of its range.
            v = (static_cast<i64>(lo) + hi) / 2;
            break;
        }
        default:
            break;
        }
        // The buy product decides the form for repair and sell as well. A negative v makes it
        // negative, which selects the multiply-first form and lowers the price.
        const i64 decide = B * v;
        sumB += sScale(B * v, m, decide) + a;
        sumR += sScale(R * v, m, decide) + a;
        // Skill costs divide by 4096 in place of 1024, so their scaled part counts a quarter
        // towards the sell value. The flat part a is not reduced.
        sumS += sScale(S * v, m, decide, skillCost ? 4 * kOne : kOne) + a;
    }
    *buy += sumB / divisor;
    *sell += sumS / divisor;
    *repair += sumR / divisor;
}

void ItemsAddClassSkillCosts(Unit* item, i64* buy, i64* sell, i64* repair, i64 divisor)
{
    // Class 7 means the item has no class skills to price.
    if (!item || divisor == 0 || ItemsGetStaffModsClass(item) == kStaffModsNone)
        return;
    StatEntry entries[kSkillEntryLimit];
    const std::int32_t n = StatsGetUnitStatLayers(item, kStatClassOnlySkill, entries, kSkillEntryLimit);
    const i64 B = *buy, S = *sell, R = *repair;
    i64 sumB = 0, sumS = 0, sumR = 0;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const SkillsRecord* record = sSkill(StatsKeyLayer(entries[i].key));
        if (!record)
            continue;
        // Each further level adds two shares: levels 1, 2 and 3 weigh 1, 3 and 5.
        const i64 k = 2 * static_cast<i64>(entries[i].value) - 1;
        const i64 m = record->nCostMult, a = record->nCostAdd;
        if (B < kSmall)
        {
            sumB += (B * m / kOne + a) * k;
            sumR += (R * m / kOne + a) * k;
            sumS += (S * m / (4 * kOne) + a) * k;
        }
        else
        {
            // Unlike sScale, this form divides the multiplier and not the value. A multiplier
            // below 1024, or below 4096 for sell, becomes 0 and leaves only the flat part a.
            sumB += (B * (m / kOne) + a) * k;
            sumR += (R * (m / kOne) + a) * k;
            sumS += (S * (m / (4 * kOne)) + a) * k;
        }
    }
    *buy += sumB / divisor;
    *sell += sumS / divisor;
    *repair += sumR / divisor;
}

i64 ItemsGetChargesRefillCost(Unit* item, i64 factor)
{
    StatEntry entries[kSkillEntryLimit];
    const std::int32_t n = StatsGetUnitStatLayers(item, ITEM_STAT_CHARGED_SKILL, entries, kSkillEntryLimit);
    const int paramBits = DataTblsGetStatParamBits();
    const std::uint32_t paramMask = DataTblsGetStatParamMask();
    i64 total = 0;
    for (std::int32_t i = 0; i < n; ++i)
    {
        // The low byte holds the charges left and the rest the maximum: 5130 = 20 * 256 + 10 is 10
        // of 20.
        const i64 current = entries[i].value & 0xFF;
        const i64 maximum = entries[i].value / 256;
        // Full skills cost nothing. The test on maximum also guards the division at the end of the
        // loop.
        if (current >= maximum || maximum <= 0)
            continue;
        const std::uint16_t layer = StatsKeyLayer(entries[i].key);
        const SkillsRecord* record = sSkill(layer >> paramBits);
        if (!record)
            continue;
        const i64 level = layer & paramMask;
        // Level 5 with nReqlevel 18 and factor 10000 gives (5 + 6 + 2) * 10000 = 130000.
        const i64 t = (level + 2 * (record->nReqlevel / 6) + 2) * factor;
        const i64 u = sScale(t, record->nCostMult, t);
        // Only the missing share is charged. With t = 130000 and nCostMult 512, u is 126 * 512 =
        // 64512, and with no flat part 10 missing of 20 charges cost 32256.
        total += (maximum - current) * (u + record->nCostAdd) / maximum;
    }
    return total;
}

std::int32_t ItemsCalcPrice(Unit* unit, Unit* item, std::int32_t difficulty, const QuestRecord* quests,
                            std::int32_t npcClass, std::int32_t transaction)
{
    if (!unit || !ItemsData(item))
        return ITEMS_PRICE_NONE;
    // This comes before the start-item test, so a start item that can't be repaired gives 0 and
    // not 1.
    if (transaction == ITEMS_PRICE_REPAIR && !ItemsCanBeRepaired(item))
        return 0;
    if (ItemsTestFlag(item, ITEMFLAG_START_ITEM))
        return 1;
    if (transaction == ITEMS_PRICE_GAMBLE)
        return sGamblePrice(unit, item, difficulty);
    const ItemsRecord* base = ItemsGetBaseRecord(item);
    const NpcRecord* npc = DataTblsFindNpcRecord(npcClass);
    if (!base || !npc)
    {
        // A vendor without a row, or an item without a record, must not trade at any price.
        LogMessage("no price for item class %u at NPC class %d", item->classId, npcClass);
        return transaction == ITEMS_PRICE_SELL ? 1 : ITEMS_PRICE_NONE;
    }
    // diff indexes three-entry columns below, so it must stay within 0 to 2.
    const std::int32_t diff = std::clamp(difficulty, 0, 2);
    // At least 1, so an item without a quantity is still priced as one piece.
    const i64 q = std::max(StatsGetUnitStat(item, ITEM_STAT_QUANTITY, 0), 1);
    const i64 cost = base->nCost;
    const bool autoStack = ItemsIsAutoStack(item) != 0;
    const bool book = ItemsCheckItemType(item, ITEM_TYPE_BOOK) != 0;
    const i64 maxStack = ItemsGetMaxStack(item);
    // B, S and R are the buy, sell and repair values. D divides the extras for stackable items,
    // whose values are per piece until step 15 multiplies by the quantity.
    i64 B = cost, S = cost, R = 0, D = 1;

    // 1. base values
    if (ItemsTestFlag(item, ITEMFLAG_EAR))
        B = S = ItemsGetNameLevel(item) * cost;
    else if (ItemsCheckItemType(item, ITEM_TYPE_QUEST_BODY))
    {
        const MonStatsRecord* mon =
            DataTblsGetMonStatsRecord(static_cast<std::int32_t>(ItemsGetQualityIndex(item)));
        B = S = cost + (mon ? 8 * static_cast<i64>(mon->nLevel[diff]) : 0);
    }
    else if (book)
    {
        // A book whose row is gone (an old save) is priced as its base cost.
        const BooksRecord* row = DataTblsGetBookRecord(ItemsGetSuffix(item, 0));
        // The charges are counted here, which is why step 15 leaves books out.
        B = S = (row ? row->nCostPerCharge * q : 0) + cost;
    }
    else if (autoStack)
    {
        // The cost applies to 1024 units: cost 300 at quantity 512 is 150. Repair starts from a
        // full stack.
        B = S = cost * q / kOne;
        R = cost * maxStack / kOne;
    }
    else
    {
        R = cost;
        if (ItemsIsStackable(item) && maxStack >= 2)
            D = maxStack;
    }
    // 2. armour by its defence
    if (ItemsCheckItemType(item, ITEM_TYPE_ARMOR) && base->nMaxAc != 0 && base->nMinAc != base->nMaxAc + 1)
        B = S = R = cost * StatsGetUnitBaseStat(item, kStatDefense, 0) / base->nMaxAc;

    // Class skill costs are added once. Qualities up to superior take them here, so later extras
    // scale with them; from magic up they come after the extras, and only on identified items.
    const std::uint32_t quality = ItemsGetQuality(item);
    if (quality <= ITEM_QUALITY_SUPERIOR)
        ItemsAddClassSkillCosts(item, &B, &S, &R, D);
    if (ItemsTestFlag(item, ITEMFLAG_IDENTIFIED))
    {
        // 5-6. extras by quality
        Extras x;
        if (const MagicAffixRecord* automagic = DataTblsGetMagicAffixRecord(ItemsGetAutoAffix(item)))
            sAddExtras(&x, B, S, R, automagic->nMultiply, automagic->nAdd);
        bool statCosts = false;
        std::uint32_t priced = quality;
        // A unique whose row is gone is priced through its affixes and stats, as a magic item
        // would be.
        if (priced == ITEM_QUALITY_UNIQUE &&
            !DataTblsGetUniqueItemsRecord(static_cast<std::int32_t>(ItemsGetQualityIndex(item))))
            priced = ITEM_QUALITY_MAGIC;
        switch (priced)
        {
        case ITEM_QUALITY_LOW:
            // Half the value comes off, rounded so that an odd value keeps the larger part: 101
            // becomes 51. This assignment replaces the extras gathered so far.
            x = {-(B / 2), -(S / 2), -(R / 2)};
            break;
        case ITEM_QUALITY_SUPERIOR:
        case ITEM_QUALITY_TEMPERED:
            statCosts = true;
            break;
        case ITEM_QUALITY_MAGIC:
            sAddAffix(&x, B, S, R, ItemsGetPrefix(item, 0));
            sAddAffix(&x, B, S, R, ItemsGetSuffix(item, 0));
            statCosts = true;
            break;
        case ITEM_QUALITY_RARE:
        case ITEM_QUALITY_CRAFTED:
            for (int i = 0; i < ITEM_AFFIX_SLOTS; ++i)
            {
                sAddAffix(&x, B, S, R, ItemsGetPrefix(item, i));
                sAddAffix(&x, B, S, R, ItemsGetSuffix(item, i));
            }
            statCosts = true;
            break;
        case ITEM_QUALITY_SET:
            if (const SetItemsRecord* row = ItemsGetSetItemRow(item))
                sAddExtras(&x, B, S, R, row->nCostMult, row->nCostAdd);
            break;
        case ITEM_QUALITY_UNIQUE:
            if (const UniqueItemsRecord* row =
                    DataTblsGetUniqueItemsRecord(static_cast<std::int32_t>(ItemsGetQualityIndex(item))))
                sAddExtras(&x, B, S, R, row->nCostMult, row->nCostAdd);
            break;
        default:
            break;
        }
        // Runs while B, S and R are still without the extras in x. Adding x first would make the
        // stat costs scale with the affix costs too.
        if (statCosts)
            ItemsAddStatCosts(item, &B, &S, &R, D);
        // 9-10.
        B += x.b / D;
        S += x.s / D;
        R += x.r / D;
        if (quality >= ITEM_QUALITY_MAGIC)
            ItemsAddClassSkillCosts(item, &B, &S, &R, D);
    }
    // 11. socketed items
    if (item->inventory)
        for (Unit* inner = InventoryGetFirstItem(item->inventory); inner; inner = InventoryGetNextItem(inner))
            if (const ItemsRecord* record = ItemsGetBaseRecord(inner))
            {
                // Half of the base cost only; the affixes and stats of the inner item don't enter
                // here.
                B += record->nCost / 2;
                S += record->nCost / 2;
                R += record->nCost / 2;
            }
    // 12.
    const bool ethereal = ItemsIsEthereal(item) != 0;
    // This and the class test below can both apply, leaving about a sixteenth of the sell value.
    if (ethereal)
        S /= 4;
    if (ItemsTypeHasClass(item))
        S /= 4;
    // 13. durability
    const bool durability = ItemsHasDurability(item);
    const i64 d = StatsGetUnitStat(item, ITEM_STAT_DURABILITY, 0);
    const i64 M = StatsGetUnitStat(item, ITEM_STAT_MAX_DURABILITY, 0);
    if (transaction == ITEMS_PRICE_SELL && ethereal && durability && M != 0 && d <= 0)
        S = 0;
    // Auto-stacking and throwable items skip the durability charge, since their wear is in the
    // quantity.
    if (transaction == ITEMS_PRICE_REPAIR && !autoStack && !ItemsIsThrowable(item) && durability)
    {
        // Testing M first keeps the divisions below from dividing by zero.
        if (M == 0 || d >= M)
            R = 0;
        else if (StatsGetUnitStat(item, kStatRepairDurability, 0) != 0)
            R = d < M - 1 ? R * (M - 1) / M : 0;
        else
            R = R * (M - d) / M;
    }
    // 14. NPC factors
    B = sScale(B, npc->dwSellMult, B);
    S = sScale(S, npc->dwBuyMult, S);
    R = sScale(R, npc->dwRepMult, R);
    for (int slot = 0; slot < 3; ++slot)
        if (npc->dwQuestFlag[slot] != 0 && sQuestSlotOn(quests, npc->dwQuestFlag[slot]))
        {
            // Applied on top of the vendor's own factors, so several matching quests multiply
            // together.
            B = sScale(B, npc->dwQuestSellMult[slot], B);
            S = sScale(S, npc->dwQuestBuyMult[slot], S);
            R = sScale(R, npc->dwQuestRepMult[slot], R);
        }
    // 15. quantity
    if (!book && !autoStack)
    {
        B *= q;
        if (!ItemsIsStackable(item))
            S *= q;
        else if (ItemsCanBeRepaired(item))
        {
            // For a stack that can be repaired, R becomes the cost of the missing pieces and S a
            // full stack less that. With maxStack 80, q 60, R 2 and S 3, R is 40 and S is 240 - 40
            // = 200. A stack that replenishes itself counts as full.
            const i64 q2 = std::min<i64>(maxStack, q);
            R = q2 < maxStack && StatsGetUnitStat(item, kStatReplenishQuantity, 0) == 0 ? (maxStack - q2) * R : 0;
            S = S * maxStack - R;
        }
        else
            S *= q;
    }
    // 16. recharge
    if (transaction == ITEMS_PRICE_REPAIR && !ethereal)
        R += ItemsGetChargesRefillCost(item, 10000);
    // 17-18.
    S = std::min<i64>(S, npc->dwMaxBuy[diff]);
    const std::int32_t percent = sDiscountPercent(unit);
    switch (transaction)
    {
    case ITEMS_PRICE_SELL:
        return sClamp(std::max<i64>(S, 1));
    case ITEMS_PRICE_BUY:
        return sClamp(std::max<i64>(sDiscount(B, percent), 1));
    case ITEMS_PRICE_REPAIR:
        // Even a repair value of 0 comes out as 1, so a caller must first find out whether a
        // repair is needed, as ItemsGetTotalRepairCost does.
        return sClamp(std::max<i64>(sDiscount(R, percent), 1));
    default:
        return ITEMS_PRICE_NONE;
    }
}

std::int32_t ItemsGetPrice(Unit* unit, Unit* item, std::int32_t difficulty, const QuestRecord* quests,
                           std::int32_t npcClass, std::int32_t transaction)
{
    return ItemsCalcPrice(unit, item, difficulty, quests, npcClass, transaction);
}

std::int32_t ItemsGetTotalRepairCost(void* context, Unit* unit, std::int32_t npcClass, std::int32_t difficulty,
                                     const QuestRecord* quests, ItemsRepairCallback callback)
{
    if (!unit || !unit->inventory)
        return 0;
    i64 total = 0;
    for (std::int32_t location = 0; location < INVENTORY_BODY_LOCS; ++location)
    {
        Unit* item = InventoryGetItemAtBodyLoc(unit->inventory, location);
        if (!item)
            continue;
        // Durability, quantity and charges are tried in turn until one asks for work. The item is
        // then priced once, and that single price covers whatever it lacks.
        bool needs = false;
        if (ItemsCanBeRepaired(item) && ItemsHasDurability(item))
        {
            const std::int32_t maximum = StatsGetUnitStat(item, ITEM_STAT_MAX_DURABILITY, 0);
            needs = maximum != 0 && StatsGetUnitStat(item, ITEM_STAT_DURABILITY, 0) < maximum;
        }
        if (!needs && ItemsCanRefillQuantity(item))
            needs = StatsGetUnitStat(item, ITEM_STAT_QUANTITY, 0) < ItemsGetMaxStack(item);
        int allFull = 1;
        if (!needs && ItemsHasChargedSkills(item, &allFull))
            needs = !allFull;
        if (!needs)
            continue;
        // Priced before the callback, so a callback that changes the item can't alter what is
        // counted for it.
        total += ItemsCalcPrice(unit, item, difficulty, quests, npcClass, ITEMS_PRICE_REPAIR);
        if (callback)
            callback(context, item, unit);
    }
    // The sum is kept in 64 bits and cut only here, so many expensive items can't wrap it.
    return sClamp(total);
}
