// Classic property functions. Every store adds to the target list (only by-time values
// and charged skills overwrite), and a value bound for a stat kept in 8.8 fixed point is
// shifted by 8 here rather than by the stat table's own shift.
#include "model/items/item_classic.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "model/items/item_data.h"
#include "model/items/item_props.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"
#include "tables/skills.h"
#include "util/log_thread.h"

namespace
{
// With 256 added, values from -256 to 767 become 0 to 1023 and fit the ten-bit fields that sByTime
// packs. Widening either limit would let one field spill into the next.
constexpr std::int32_t kByTimeLow = -256;
constexpr std::int32_t kByTimeHigh = 767;
constexpr std::int32_t kByTimePeriods = 4;

// One run of property codes, both ends included, that share a function. When stepped is false each
// code in the run gets the same stat, as codes 55 to 57 all get 93.
struct Range
{
    int first, last;
    ItemClassicFunction function;
    int stat;     // of the first code
    bool stepped; // the stat grows with the code
};

// The runs follow each other without gaps or overlaps from code 0 to 243. Keep it so: a later run
// silently overwrites an earlier one, and a skipped code falls back to ICF_NONE.
constexpr Range kRanges[] = {
    {0, 3, ICF_A, 31, true},
    {4, 4, ICF_A, 36, false},
    {5, 5, ICF_B, 16, false},
    {6, 6, ICF_A, 35, false},
    {7, 7, ICF_A, 0, false},
    {8, 9, ICF_A, 2, true},
    {10, 10, ICF_A, 1, false},
    {11, 11, ICF_A, 9, false},
    {12, 12, ICF_B, 77, false},
    {13, 13, ICF_A, 7, false},
    {14, 14, ICF_B, 76, false},
    {15, 16, ICF_A, 19, true},
    {17, 19, ICF_A, 54, true},
    {20, 23, ICF_A, 48, true},
    {24, 26, ICF_A, 57, true},
    {27, 27, ICF_MIN_DMG, 21, false},
    {28, 28, ICF_MAX_DMG, 22, false},
    {29, 29, ICF_ENH_DMG, -1, false},
    {30, 30, ICF_B, 114, false},
    {31, 36, ICF_A, 39, true},
    {37, 38, ICF_A, 37, true},
    {39, 40, ICF_A, 45, true},
    {41, 41, ICF_ALL_RES, -1, false},
    {42, 42, ICF_ALL_MAX_RES, -1, false},
    {43, 50, ICF_A, 142, true},
    {51, 51, ICF_A, 73, false},
    {52, 52, ICF_B, 75, false},
    {53, 53, ICF_A, 74, false},
    {54, 54, ICF_A, 78, false},
    {55, 57, ICF_C, 93, false},
    {58, 60, ICF_A, 79, true},
    {61, 61, ICF_B, 28, false},
    {62, 62, ICF_B, 27, false},
    {63, 63, ICF_A, 11, false},
    {64, 64, ICF_A, 82, false},
    {65, 65, ICF_A, 62, false},
    {66, 66, ICF_A, 60, false},
    {67, 71, ICF_CLASS_SKILLS, 83, true},
    {72, 75, ICF_A, 88, true},
    {76, 78, ICF_C, 96, false},
    {79, 81, ICF_C, 99, false},
    {82, 84, ICF_C, 102, false},
    {85, 87, ICF_C, 105, false},
    {88, 91, ICF_A, 110, true},
    {92, 95, ICF_A, 115, true},
    {96, 96, ICF_B, 119, false},
    {97, 97, ICF_A, 120, false},
    {98, 99, ICF_B, 121, true},
    {100, 102, ICF_A, 123, true},
    {103, 103, ICF_STAT126, 126, false},
    {104, 104, ICF_STAT127, 127, false},
    {105, 105, ICF_A, 128, false},
    {106, 113, ICF_A, 134, true},
    {114, 114, ICF_A, 150, false},
    {115, 120, ICF_A, 153, true},
    {121, 122, ICF_CLASS_SKILLS, 179, true},
    {123, 123, ICF_ONE_SKILL, 107, false},
    {124, 132, ICF_NONE, -1, false},
    {133, 133, ICF_SOCKETS, 194, false},
    {134, 134, ICF_PAIR, 48, false},
    {135, 135, ICF_PAIR, 50, false},
    {136, 136, ICF_PAIR, 52, false},
    {137, 137, ICF_TRIPLE, 54, false},
    {138, 138, ICF_TRIPLE, 57, false},
    {139, 139, ICF_PAIR, 159, false},
    {140, 140, ICF_PAIR, 21, false},
    {141, 177, ICF_FIXED, 214, true},
    {178, 178, ICF_NONE, -1, false},
    {179, 180, ICF_FIXED, 252, true},
    {181, 181, ICF_A, 254, false},
    {182, 194, ICF_NONE, -1, false},
    {195, 230, ICF_BY_TIME, 268, true},
    {231, 241, ICF_NONE, -1, false},
    {242, 242, ICF_NO_DUR, -1, false},
    {243, 243, ICF_CHARGED, 204, false},
};

// Expands the runs into one row per code at compile time, so a run that reaches past the table
// fails to build instead of writing out of bounds. A stepped stat is the run's first stat plus the
// distance from its first code: code 177 gives 214 + 177 - 141 = 250.
constexpr std::array<ItemClassicRow, ITEM_CLASSIC_PROPERTY_COUNT> sBuildTable()
{
    std::array<ItemClassicRow, ITEM_CLASSIC_PROPERTY_COUNT> table{};
    // Value initialisation would leave stat at 0, which is a real stat number, so every row first
    // gets -1.
    for (ItemClassicRow& row : table)
        row = {ICF_NONE, -1};
    for (const Range& r : kRanges)
        for (int code = r.first; code <= r.last; ++code)
            table[code] = {r.function, static_cast<std::int16_t>(r.stat < 0  ? -1
                                                                 : r.stepped ? r.stat + code - r.first
                                                                             : r.stat)};
    return table;
}

constexpr auto kTable = sBuildTable();
// These checks pin rows at the ends of stepped runs, where a wrong first code or first stat shows
// up. Code 26, for example, must give 57 + 2 = 59.
static_assert(kTable[0].stat == 31 && kTable[3].stat == 34 && kTable[26].stat == 59);
static_assert(kTable[71].stat == 87 && kTable[122].stat == 180 && kTable[177].stat == 250);
static_assert(kTable[230].stat == 303 && kTable[230].function == ICF_BY_TIME && kTable[243].stat == 204);

// Stats whose list values carry eight fraction bits. sAdd shifts whole points for them, so a roll
// of 10 for stat 9 is stored as 2560.
bool sFixedPoint(std::int32_t stat) { return (stat >= 6 && stat <= 11) || stat == 216 || stat == 217; }

// The arguments of one application, bundled for the helpers below. The triple is null when the
// call comes from ItemModsAddClassicStat, so only helpers that do not read it, such as sAdd, may
// be used there.
struct Ctx
{
    int mode;
    Unit* owner;
    Unit* item;
    const ItemPropertySlot* triple;
    std::uint32_t state;
    std::uint32_t flags;
    Unit* extra;
};

// A zero value, a negative stat or a stat without a record returns before ItemModsGetTargetList is
// called, so none of these asks for a list.
void sAdd(const Ctx& c, std::int32_t stat, std::uint16_t layer, std::int32_t value)
{
    if (value == 0 || stat < 0 || !DataTblsGetItemStatCostRecord(stat))
        return;
    // The shift is done on the unsigned value so that a negative amount does not depend on how
    // signed shifts are defined; -2 becomes -512.
    if (sFixedPoint(stat))
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 8);
    StatsAddStatToList(ItemModsGetTargetList(c.owner, c.item, c.state, c.flags), stat, value, layer);
}

// Unlike sAdd this replaces the stored value, stores zero too and applies no shift, because its
// caller passes packed bits and not an amount.
void sSet(const Ctx& c, std::int32_t stat, std::uint16_t layer, std::int32_t value)
{
    if (stat < 0 || !DataTblsGetItemStatCostRecord(stat))
        return;
    StatsSetStatInList(ItemModsGetTargetList(c.owner, c.item, c.state, c.flags), stat, value, layer);
}

// Each call with differing bounds steps the item's seed once. The number and order of these calls
// decide what later rolls give, so they must not be merged or moved.
std::int32_t sRoll(const Ctx& c) { return ItemModsRollClassicRange(c.item, c.triple->nMin, c.triple->nMax); }

// Weapons with only two-handed damage skip the one-handed stats, and the reverse; only
// throwing weapons keep thrown damage.
void sWeaponPairs(const Ctx& c, bool maximum, bool* oneHand, bool* twoHand, bool* thrown)
{
    // Without a base record both figures are 0, and then neither form is ruled out. A weapon with
    // one-handed 0 and two-handed 8 keeps only the two-handed stat, while an item that is not a
    // weapon keeps both.
    const ItemsRecord* r = ItemsGetBaseRecord(c.item);
    const std::int32_t one = r ? (maximum ? r->nMaxDam : r->nMinDam) : 0;
    const std::int32_t two = r ? (maximum ? r->n2HandMaxDam : r->n2HandMinDam) : 0;
    const bool weapon = ItemsCheckItemType(c.item, ITEM_TYPE_WEAPON) != 0;
    *oneHand = !(weapon && one == 0 && two != 0);
    *twoHand = !(weapon && two == 0 && one != 0);
    *thrown = ItemsIsThrowable(c.item) != 0;
}

// One roll serves every form of the damage, so the one-handed, two-handed and thrown stats get the
// same amount. In mode 1 the base stat is set before that amount is added.
void sDamage(const Ctx& c, bool maximum)
{
    if (c.mode == 1)
        ItemModsSetBaseStats(c.item, maximum ? 22 : 21);
    const std::int32_t v = sRoll(c);
    bool one, two, thrown;
    sWeaponPairs(c, maximum, &one, &two, &thrown);
    if (one)
        sAdd(c, maximum ? 22 : 21, 0, v);
    if (two)
        sAdd(c, maximum ? 24 : 23, 0, v);
    if (thrown)
        sAdd(c, maximum ? 160 : 159, 0, v);
}

// Stores nMin in the first stat and nMax in the next without rolling. Only stat 21 spreads to the
// other weapon forms; the other pairs, 159 included, are written directly.
void sPair(const Ctx& c, std::int32_t s)
{
    if (s != 21)
    {
        sAdd(c, s, 0, c.triple->nMin);
        sAdd(c, s + 1, 0, c.triple->nMax);
        return;
    }
    bool one, two, thrown;
    sWeaponPairs(c, true, &one, &two, &thrown);
    for (std::int32_t base : {21, 23, 159})
    {
        if ((base == 21 && !one) || (base == 23 && !two) || (base == 159 && !thrown))
            continue;
        sAdd(c, base, 0, c.triple->nMin);
        sAdd(c, base + 1, 0, c.triple->nMax);
    }
}

// Turns the class stat from the table into a layer of kStatClassSkills: 83 to 87 become 0 to 4,
// 179 becomes 5 and 180 becomes 6.
std::uint16_t sClassSkillLayer(std::int32_t stat)
{
    if (stat >= 83 && stat <= 87)
        return static_cast<std::uint16_t>(stat - 83);
    return stat == 179 ? 5 : stat == 180 ? 6 : 0;
}

void sByTime(const Ctx& c, std::int32_t stat)
{
    const std::int32_t period = c.triple->nParam, lo = c.triple->nMin, hi = c.triple->nMax;
    // A modder's row out of range is refused here rather than stopping the game.
    if (lo > hi || period < 0 || period >= kByTimePeriods || lo < kByTimeLow || hi > kByTimeHigh)
    {
        LogMessage("classic by-time property refused: period %d, range %d..%d", period, lo, hi);
        return;
    }
    // The period takes bits 0 and 1, the low value bits 2 to 11 and the high value the bits from
    // 12 up. Period 1 with range 0 to 10 gives (266 << 12) + 1024 + 1 = 1090561.
    sSet(c, stat, 0, ((hi + 256) << 12) + (lo + 256) * 4 + period);
}
} // namespace

const ItemClassicRow* ItemModsGetClassicRow(std::int32_t code)
{
    return code >= 0 && code < ITEM_CLASSIC_PROPERTY_COUNT ? &kTable[static_cast<std::size_t>(code)] : nullptr;
}

// Equal bounds or a null item return a without stepping a seed. The bounds may come in either
// order; from 5 and 10 a version 0 item draws 5 to 9 and a later one 5 to 10.
std::int32_t ItemModsRollClassicRange(Unit* item, std::int32_t a, std::int32_t b)
{
    if (a == b || !item)
        return a;
    // The item record's seed is preferred, and the unit's own seed serves when there is no record.
    Seed* seed = ItemsGetSeed(item);
    const std::uint32_t low = SeedStep(seed ? seed : &item->seed);
    // The difference is taken in 64 bits because two distant 32-bit bounds could overflow.
    const std::int64_t span = std::abs(static_cast<std::int64_t>(a) - b);
    // ItemsData is tested first because ItemsGetVersion stops the program when there is no item
    // record.
    const std::int64_t modulus = ItemsData(item) && ItemsGetVersion(item) == 0 ? span : span + 1;
    const std::int32_t lower = std::min(a, b);
    if (modulus < 1)
        return lower;
    return lower + static_cast<std::int32_t>(low % static_cast<std::uint64_t>(modulus));
}

// The base stat is set before the value is added, for mode 1 or when the caller asks for it with
// baseAlways. The remove argument has no effect here.
void ItemModsAddClassicStat(int mode, Unit* owner, Unit* item, std::int32_t value, std::int32_t stat, int,
                            int baseAlways, std::uint32_t state, std::uint32_t flags)
{
    if (baseAlways || mode == 1)
        ItemModsSetBaseStats(item, stat);
    sAdd({mode, owner, item, nullptr, state, flags, nullptr}, stat, 0, value);
}

void ItemModsApplyClassicRange(int mode, Unit* owner, Unit* item, const ItemPropertySlot* triple,
                               std::int32_t stat, int remove, int baseAlways, std::uint32_t state,
                               std::uint32_t flags)
{
    const std::int32_t value = ItemModsRollClassicRange(item, triple->nMin, triple->nMax);
    ItemModsAddClassicStat(mode, owner, item, value, stat, remove, baseAlways, state, flags);
    // A non-zero roll for stat 58 also adds 1 to the poison count. Code 25 gets here, since its
    // run starts at code 24 with stat 57.
    if (stat == 58 && value != 0)
        sAdd({mode, owner, item, triple, state, flags, nullptr}, kStatPoisonCount, 0, 1);
}

// Looks up the row for the triple's code and dispatches on its function. Most cases roll between
// nMin and nMax; the pair, triple, fixed and socket cases take their numbers from the triple as
// they stand and leave the seed alone.
void ItemModsApplyClassicProperty(int mode, Unit* owner, Unit* item, const ItemPropertySlot* triple, int remove,
                                  std::uint32_t state, std::uint32_t flags, Unit* extra)
{
    if (!triple || !item || triple->nProperty >= DataTblsGetPropertiesCount())
        return;
    const ItemClassicRow* row = ItemModsGetClassicRow(triple->nProperty);
    if (!row)
        return;
    const Ctx c{mode, owner, item, triple, state, flags, extra};
    const std::int32_t s = row->stat;
    switch (row->function)
    {
    case ICF_A:
        ItemModsApplyClassicRange(mode, owner, item, triple, s, remove, 0, state, flags);
        break;
    case ICF_B:
        ItemModsApplyClassicRange(mode, owner, item, triple, s, remove, 1, state, flags);
        break;
    case ICF_C:
        ItemModsAddClassicStat(mode, owner, item, sRoll(c), s, remove, 0, state, flags);
        break;
    case ICF_MIN_DMG:
        sDamage(c, false);
        break;
    case ICF_MAX_DMG:
        sDamage(c, true);
        break;
    case ICF_ENH_DMG:
        // The two stats are rolled separately, so they can differ and the seed steps twice when
        // the bounds differ.
        ItemModsAddClassicStat(mode, owner, item, sRoll(c), 17, remove, 1, state, flags);
        ItemModsAddClassicStat(mode, owner, item, sRoll(c), 18, remove, 1, state, flags);
        break;
    case ICF_ALL_RES:
        // Each stat gets its own roll, in this order, so the four amounts need not match.
        for (std::int32_t stat : {39, 41, 43, 45})
            sAdd(c, stat, 0, sRoll(c));
        break;
    case ICF_ALL_MAX_RES:
        for (std::int32_t stat : {40, 42, 44, 46})
            sAdd(c, stat, 0, sRoll(c));
        break;
    case ICF_CLASS_SKILLS:
        sAdd(c, kStatClassSkills, sClassSkillLayer(s), sRoll(c));
        break;
    case ICF_STAT126:
        sAdd(c, kStatElementalSkills, 1, sRoll(c));
        break;
    case ICF_STAT127:
        ItemModsApplyClassicRange(mode, owner, item, triple, 127, remove, 0, state, flags);
        break;
    case ICF_ONE_SKILL:
    {
        // The roll comes before the skill number is checked, so the seed moves on even when the
        // number is out of range and nothing is added.
        const std::int32_t v = sRoll(c);
        if (triple->nParam >= 0 && triple->nParam < DataTblsGetSkillsCount())
            sAdd(c, kStatClassOnlySkill, static_cast<std::uint16_t>(triple->nParam), v);
        break;
    }
    case ICF_SOCKETS:
        ItemsSetFlag(item, ITEMFLAG_SOCKETED, 1);
        ItemsSetSocketCountRaw(item, triple->nParam);
        break;
    case ICF_PAIR:
        sPair(c, s);
        break;
    case ICF_TRIPLE:
        sAdd(c, s, 0, triple->nMin);
        sAdd(c, s + 1, 0, triple->nMax);
        sAdd(c, s + 2, 0, triple->nParam);
        // The count is added for stat 57 whatever the triple holds, unlike the range path, which
        // needs a non-zero roll.
        if (s == 57)
            sAdd(c, kStatPoisonCount, 0, 1);
        break;
    case ICF_FIXED:
        ItemModsAddClassicStat(mode, owner, item, triple->nParam, s, remove, s >= 16 && s <= 18, state, flags);
        break;
    case ICF_BY_TIME:
        sByTime(c, s);
        break;
    case ICF_NO_DUR:
    {
        // An extra unit that is an item takes the change in place of the item itself. Both
        // durability stats are set to 0 on the unit, without going through the target list.
        Unit* target = extra && extra->unitType == UNIT_ITEM ? extra : item;
        StatsSetUnitStat(target, ITEM_STAT_MAX_DURABILITY, 0, 0);
        StatsSetUnitStat(target, ITEM_STAT_DURABILITY, 0, 0);
        break;
    }
    case ICF_CHARGED:
        ItemModsStoreChargedSkill(owner, item, triple, 1, s, state, flags);
        break;
    case ICF_NONE:
        break;
    }
}
