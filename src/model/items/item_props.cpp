// Property triples to stat entries under the current rules: a properties row names up to
// seven slots, each a function, a stat, a value or layer and whether it overwrites.
#include "model/items/item_props.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "model/items/inventory.h"
#include "model/items/item_classic.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "platform/fatal.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_lists.h"
#include "tables/items/item_sets.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"
#include "tables/skills.h"

namespace
{
// One more than the highest id in kFunctions, since a properties row's function number indexes
// that table directly. ItemModsCallPropertyFunc compares against it before indexing.
constexpr int kFunctionCount = 37;
constexpr std::uint32_t kOwnFlags = STATLIST_ITEM_PROPERTIES;

// Everything one slot's function gets: the property triple, the row's set, stat and val columns,
// and where the result is stored. `first` is what slot 0 returned, or 0 while slot 0 itself runs.
struct Call
{
    int mode;
    Unit* owner;
    Unit* item;
    const ItemPropertySlot* triple;
    int set;
    std::int32_t stat;
    std::int32_t val;
    std::int32_t first;
    std::uint32_t state;
    std::uint32_t flags;
};

using PropertyFunction = std::int32_t (*)(const Call&);

// Takes a new roll and so normally advances the item's seed; equal bounds return without a step.
// Swapping this with sRolled in any function shifts the later rolls made from the same seed.
std::int32_t sFresh(const Call& c) { return ItemModsRollRange(c.item, c.triple->nMin, c.triple->nMax); }
// Lets several slots share one roll: if slot 0 rolled 5 from 3 to 8, a later slot using this also
// gets 5. Zero counts as no result, so slot 0 itself, or a slot after a zero result, rolls anew.
std::int32_t sRolled(const Call& c) { return c.first ? c.first : sFresh(c); }

// Returns the value as passed in, before the stat's shift, so that it can serve as `first` for
// later slots.
std::int32_t sStore(const Call& c, std::int32_t stat, std::uint32_t layer, std::int32_t value)
{
    return ItemModsApplyStat(c.owner, c.item, c.set, stat, static_cast<std::uint16_t>(layer), value, c.state,
                             c.flags);
}

bool sValidSkill(std::int32_t skill) { return skill >= 0 && skill < DataTblsGetSkillsCount(); }

// The level of a skill an item grants: automatic for 0, scaled by item level when negative.
std::int32_t sSkillLevel(Unit* item, std::int32_t skill, std::int32_t level)
{
    // A positive level is taken as it is. With required level 6, item level 30 and level 0, the
    // result is (30 - 6) / 4 + 1 = 7, capped by the skill's maximum, or by 20 if it has none.
    if (level > 0)
        return level;
    const SkillsRecord* record = DataTblsGetSkillsRecord(skill);
    const std::int32_t r = record ? record->nReqlevel : 0;
    const std::int32_t L = static_cast<std::int32_t>(ItemsGetItemLevel(item));
    if (level == 0)
    {
        const std::int32_t cap = record && record->nMaxlvl > 0 ? record->nMaxlvl : 20;
        return std::min(std::max((L - r) / 4 + 1, 1), cap);
    }
    // A negative level spreads its steps between the required level and 99. With required level 6
    // and level -5, d is 93 / 5 = 18, so item level 80 gives 74 / 18 = 4. The floors of 1 prevent
    // a division by zero and a level below 1.
    const std::int32_t d = std::max(std::max(99 - r, 1) / -level, 1);
    return std::max((L - r) / d, 1);
}

// Minimum (5) or maximum (6) damage over the one-handed, two-handed and thrown stats.
std::int32_t sDamage(const Call& c, std::int32_t value, bool maximum)
{
    // Order in both arrays is one-handed, two-handed, thrown, and the loop pairs them by index. A
    // missing base record counts as zero damage everywhere.
    const ItemsRecord* r = ItemsGetBaseRecord(c.item);
    const std::int32_t bases[3] = {r ? (maximum ? r->nMaxDam : r->nMinDam) : 0,
                                   r ? (maximum ? r->n2HandMaxDam : r->n2HandMinDam) : 0,
                                   r ? (maximum ? r->nMaxMisDam : r->nMinMisDam) : 0};
    const std::int32_t stats[3] = {maximum ? 22 : 21, maximum ? 24 : 23, maximum ? 160 : 159};
    const bool weapon = ItemsCheckItemType(c.item, ITEM_TYPE_WEAPON) != 0;
    for (int i = 0; i < 3; ++i)
    {
        // A weapon with damage in only one of the two hand modes gets the bonus for that mode
        // alone. An item that is no weapon, or a weapon with both bases set, gets both stats.
        if (i == 0 && weapon && bases[0] == 0 && bases[1] != 0)
            continue;
        if (i == 1 && weapon && bases[1] == 0 && bases[0] != 0)
            continue;
        if (i == 2 && !ItemsIsThrowable(c.item))
            continue;
        // Each stat clamps its own copy, so a limit reached for one base does not change the bonus
        // for the next.
        std::int32_t v = value;
        // Keeps base plus bonus at 1 or more: a base minimum of 3 with -5 stores -2. The maximum
        // is held at 0 instead, so a base of 4 with -9 stores -4.
        if (!maximum && bases[i] != 0 && bases[i] + v < 1)
            v = 1 - bases[i];
        if (maximum && bases[i] + v <= 0)
            v = -bases[i];
        sStore(c, stats[i], 0, v);
    }
    // The unclamped value goes back, so later slots that reuse it start from the roll and not from
    // one stat's limit.
    return value;
}

// The first four functions form a grid: f1 and f2 roll anew, f3 and f4 reuse slot 0's result; f1
// and f3 write the base stats first only in superior mode, f2 and f4 in every mode.
std::int32_t f1(const Call& c)
{
    if (c.mode == ITEMMODS_SUPERIOR)
        ItemModsSetBaseStats(c.item, c.stat);
    return sStore(c, c.stat, 0, sFresh(c));
}
std::int32_t f2(const Call& c)
{
    ItemModsSetBaseStats(c.item, c.stat);
    return sStore(c, c.stat, 0, sFresh(c));
}
std::int32_t f3(const Call& c)
{
    if (c.mode == ITEMMODS_SUPERIOR)
        ItemModsSetBaseStats(c.item, c.stat);
    return sStore(c, c.stat, 0, sRolled(c));
}
std::int32_t f4(const Call& c)
{
    ItemModsSetBaseStats(c.item, c.stat);
    return sStore(c, c.stat, 0, sRolled(c));
}
std::int32_t f5(const Call& c) { return sDamage(c, sRolled(c), false); }
std::int32_t f6(const Call& c) { return sDamage(c, sRolled(c), true); }
// Percent damage, stored under 17 and 18 with the same value. The base stats are written before
// either, for both the minimum and the maximum side.
std::int32_t f7(const Call& c)
{
    const std::int32_t v = sRolled(c);
    for (std::int32_t stat : {17, 18})
        ItemModsSetBaseStats(c.item, stat);
    const ItemsRecord* r = ItemsGetBaseRecord(c.item);
    // A percentage too small to add a whole point to the larger base maximum becomes +1 maximum
    // damage. At 10 percent, a base of 9 gives 90 / 100 = 0 and takes this path, while a base of
    // 10 gives 1 and stores the percentage.
    if (r && ItemsCheckItemType(c.item, ITEM_TYPE_WEAPON) && std::max(r->nMaxDam, r->n2HandMaxDam) * v / 100 < 1)
    {
        sDamage(c, 1, true);
        return v;
    }
    sStore(c, 18, 0, v);
    sStore(c, 17, 0, v);
    return v;
}
std::int32_t f8(const Call& c) { return sStore(c, c.stat, 0, sRolled(c)); }
std::int32_t f9(const Call& c)
{
    const std::int32_t v = sRolled(c);
    if (v == 0 || !sValidSkill(c.triple->nParam))
        return v;
    return sStore(c, c.stat, static_cast<std::uint32_t>(c.triple->nParam), v);
}
// The parameter is a running number with three entries per group, repacked so that the group sits
// above the low three bits: 7 becomes 7 / 3 * 8 + 7 % 3 = 17. A negative parameter stores nothing.
std::int32_t f10(const Call& c)
{
    const std::int32_t v = sRolled(c);
    if (v == 0 || c.triple->nParam < 0)
        return v;
    const std::int32_t p = c.triple->nParam;
    return sStore(c, c.stat, static_cast<std::uint32_t>(p / 3 * 8 + p % 3), v);
}
// The triple is not a range here: nMin is the chance, 5 if below 1, and nMax is the level passed
// to sSkillLevel. Skill and level share the layer, so skill 100 at level 5 gives 100 * 64 + 5 =
// 6405.
std::int32_t f11(const Call& c)
{
    const std::int32_t skill = c.triple->nParam;
    if (!sValidSkill(skill))
        return 0;
    const std::int32_t chance = c.triple->nMin < 1 ? 5 : c.triple->nMin;
    const std::int32_t level = sSkillLevel(c.item, skill, c.triple->nMax);
    return sStore(c, c.stat, static_cast<std::uint32_t>(skill * 64 + level % 64), chance);
}
// Here the roll picks the layer and the parameter is the fixed value, the reverse of f22. f36 does
// the same with the row's val column as the value.
std::int32_t f12(const Call& c)
{
    const auto layer = static_cast<std::uint16_t>(static_cast<std::int16_t>(sFresh(c)));
    return sStore(c, c.stat, layer, c.triple->nParam);
}
// Current durability is raised to the maximum after f1 has stored its bonus; reading the maximum
// earlier would miss that bonus.
std::int32_t f13(const Call& c)
{
    const std::int32_t v = f1(c);
    const std::int32_t maximum = StatsGetUnitStat(c.item, ITEM_STAT_MAX_DURABILITY, 0);
    if (v != 0 && maximum > 0)
        StatsSetUnitStat(c.item, ITEM_STAT_DURABILITY, maximum, 0);
    return v;
}
std::int32_t f14(const Call& c)
{
    const ItemsRecord* r = ItemsGetBaseRecord(c.item);
    if (!r)
        return 0;
    // The limit is the smallest of the item's inventory area, ITEM_MAX_SOCKETS and the item's own
    // maximum, so a 1 by 3 item never gets more than 3 sockets.
    const std::int32_t n =
        std::min(std::min(r->nInvWidth * r->nInvHeight, ITEM_MAX_SOCKETS), ItemsGetMaxSockets(c.item));
    // The count comes from slot 0, then from a roll, then from the parameter. It is clamped only
    // when stored; the caller gets the unclamped number.
    std::int32_t count = c.first >= 1 ? c.first : sFresh(c);
    if (count < 1)
        count = c.triple->nParam;
    // An item that can hold no sockets gets neither the flag nor the stat.
    if (n <= 0)
        return count;
    ItemsSetFlag(c.item, ITEMFLAG_SOCKETED, 1);
    StatsSetUnitStat(c.item, ITEM_STAT_SOCKETS, std::min(std::max(count, 1), n), 0);
    return count;
}
// f15 stores nMin and f16 stores nMax without rolling, so a triple of 3 and 8 gives exactly those
// two numbers and leaves the seed alone. Stats 21 and 22 go through sDamage to reach all the
// weapon's damage stats.
std::int32_t f15(const Call& c)
{
    return c.stat == 21 ? sDamage(c, c.triple->nMin, false) : sStore(c, c.stat, 0, c.triple->nMin);
}
std::int32_t f16(const Call& c)
{
    return c.stat == 22 ? sDamage(c, c.triple->nMax, true) : sStore(c, c.stat, 0, c.triple->nMax);
}
std::int32_t f17(const Call& c)
{
    const std::int32_t v = c.triple->nParam ? c.triple->nParam : sFresh(c);
    if (v == 0)
        return 0;
    return c.stat == 22 ? sDamage(c, v, true) : sStore(c, c.stat, 0, v);
}
// Packs three fields into one value: period in bits 0 to 1, low bound from bit 2, high bound from
// bit 12. The bounds are biased by 256 so negative ones fit ten bits: -6, 20 and period 1 become
// 250 and 276, stored as 276 * 4096 + 250 * 4 + 1 = 1131497.
std::int32_t f18(const Call& c)
{
    const std::int32_t period = std::min(std::max(c.triple->nParam, 0), 3);
    const std::int32_t lo = std::min(std::max(c.triple->nMin + 256, 0), 1023);
    const std::int32_t hi = std::min(std::max(c.triple->nMax + 256, 0), 1023);
    return sStore(c, c.stat, 0, (hi << 12) + lo * 4 + period);
}
std::int32_t f19(const Call& c)
{
    return ItemModsStoreChargedSkill(c.owner, c.item, c.triple, c.set, c.stat, c.state, c.flags);
}
std::int32_t f20(const Call& c)
{
    if (DataTblsGetItemStatCostCount() < 153)
        return 0;
    // The call is copied with `set` cleared, so the stat is added to the list whatever the row's
    // set column says.
    Call add = c;
    add.set = 0;
    return sStore(add, ITEM_STAT_INDESTRUCTIBLE, 0, 1);
}
std::int32_t f21(const Call& c) { return sStore(c, c.stat, static_cast<std::uint16_t>(c.val), sFresh(c)); }
std::int32_t f22(const Call& c)
{
    return sStore(c, c.stat, static_cast<std::uint16_t>(c.triple->nParam), sFresh(c));
}
std::int32_t f23(const Call& c)
{
    // The flag test keeps the one and a half times bonus from being applied again to an item that
    // is already ethereal.
    if (!ItemsIsEthereal(c.item) && ItemsHasDurability(c.item))
        ItemModsApplyEtherealBonus(c.item);
    return 0;
}
std::int32_t f24(const Call& c)
{
    return sStore(c, c.stat, static_cast<std::uint16_t>(c.triple->nParam), sRolled(c));
}
std::int32_t f36(const Call& c)
{
    return sStore(c, c.stat, static_cast<std::uint16_t>(static_cast<std::int16_t>(sFresh(c))), c.val);
}

// The position in this table is the function number used by the data, so entries must not be
// moved. A null entry ends the row's slot walk just as number 0 does.
constexpr PropertyFunction kFunctions[kFunctionCount] = {
    nullptr, f1,      f2,      f3,      f4,      f5,      f6,      f7,      f8,      f9,      f10, f11, f12,
    f13,     f14,     f15,     f16,     f17,     f18,     f19,     f20,     f21,     f22,     f23, f24, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, f36};

void sApplyAll(int mode, Unit* owner, Unit* item, const void* record, int remove, const ItemPropertySlot* slots,
               int count, bool stopAtEmpty, std::uint32_t state, std::uint32_t flags, Unit* extra)
{
    for (int i = 0; i < count; ++i)
    {
        // A negative property marks an empty slot. Affix, superior and gem lists end at the first
        // one; unique and set lists may have gaps and go on to the next slot.
        if (slots[i].nProperty < 0)
        {
            if (stopAtEmpty)
                return;
            continue;
        }
        ItemModsApplyProperty(mode, owner, item, record, i, remove, &slots[i], state, flags, extra);
    }
}

StatList* sFind(Unit* unit, std::uint32_t state, std::uint32_t flags)
{
    StatListEx* ex = unit ? StatsAsExtended(unit->stats) : nullptr;
    if (!ex)
        return nullptr;
    // The inactive bit is left out of the comparison and both chains are searched, so a list is
    // found again whether it is switched on or off. Flags of 0 match on the state alone.
    const std::uint32_t want = flags & ~STATLIST_INACTIVE;
    for (StatList* chain : {ex->activeChain, ex->inactiveChain})
        for (StatList* l = chain; l; l = l->next)
            if (l->state == state && (l->flags & want) == want)
                return l;
    return nullptr;
}
} // namespace

void ItemModsApplyProperties(int mode, Unit* outer, Unit* item, const void* record, int gemApplyType, int remove)
{
    switch (mode)
    {
    case ITEMMODS_AFFIX:
    {
        MX_CHECK(record != nullptr);
        const auto* affix = static_cast<const MagicAffixRecord*>(record);
        sApplyAll(mode, nullptr, item, record, remove, affix->mods, MAGIC_AFFIX_MOD_COUNT, true, 0, kOwnFlags,
                  nullptr);
        break;
    }
    case ITEMMODS_SUPERIOR:
    {
        if (!record)
            return;
        const auto* kind = static_cast<const QualityItemsRecord*>(record);
        ItemPropertySlot slots[QUALITY_ITEMS_MOD_COUNT];
        for (int i = 0; i < QUALITY_ITEMS_MOD_COUNT; ++i)
            slots[i] = {kind->mods[i].nCode, kind->mods[i].nParam, kind->mods[i].nMin, kind->mods[i].nMax};
        sApplyAll(mode, nullptr, item, record, remove, slots, QUALITY_ITEMS_MOD_COUNT, true, 0, kOwnFlags,
                  nullptr);
        break;
    }
    case ITEMMODS_GEM:
    case ITEMMODS_GEM_IN_ITEM:
    {
        // The apply type selects the gem's weapon (0), helm (1) or shield (2) properties, so it is
        // checked even when there is no record.
        MX_CHECK(gemApplyType >= 0 && gemApplyType <= 2);
        if (!record)
            return;
        const auto* gem = static_cast<const GemsRecord*>(record);
        const ItemPropertySlot* slots = gemApplyType == 0   ? gem->weaponMods
                                        : gemApplyType == 1 ? gem->helmMods
                                                            : gem->shieldMods;
        // The outer item travels only as `extra`: the classic rules receive it, while
        // ItemModsCallPropertyFunc ignores it.
        sApplyAll(mode, nullptr, item, record, remove, slots, GEMS_MOD_COUNT, true, 0, kOwnFlags,
                  mode == ITEMMODS_GEM_IN_ITEM ? outer : nullptr);
        break;
    }
    case ITEMMODS_UNIQUE:
    {
        // The row is found from the item's own quality index; the `record` argument is not used
        // for uniques or set items.
        const UniqueItemsRecord* unique =
            DataTblsGetUniqueItemsRecord(static_cast<std::int32_t>(ItemsGetQualityIndex(item)));
        if (!unique)
            return;
        sApplyAll(mode, nullptr, item, unique, remove, unique->props, UNIQUE_ITEMS_PROP_COUNT, false, 0, kOwnFlags,
                  nullptr);
        break;
    }
    case ITEMMODS_SET:
    {
        const SetItemsRecord* row = ItemsGetSetItemRow(item);
        if (!row)
            return;
        // An item of version 0 gets just the first two properties of its row and none of the
        // additional ones.
        const bool classic = ItemsGetVersion(item) == 0;
        sApplyAll(mode, nullptr, item, row, remove, row->props, classic ? 2 : SET_ITEMS_PROP_COUNT, false, 0,
                  kOwnFlags, nullptr);
        if (classic)
            return;
        for (int i = 0; i < SET_ITEMS_ADD_PROP_COUNT; ++i)
        {
            if (row->addProps[i].nProperty < 0)
                continue;
            // With nAddFunc 0 the additional properties join the item's ordinary list. Otherwise
            // each pair gets its own inactive list: entries 0 and 1 use the base state plus 1,
            // entries 2 and 3 the base state plus 2, so each pair can be switched on separately.
            const bool own = row->nAddFunc == 0;
            ItemModsApplyProperty(mode, nullptr, item, row, i, remove, &row->addProps[i],
                                  own ? 0 : ITEMMODS_SET_STATE_BASE + 1 + static_cast<std::uint32_t>(i / 2),
                                  own ? kOwnFlags : (kOwnFlags | STATLIST_INACTIVE), nullptr);
        }
        break;
    }
    default:
        break;
    }
}

void ItemModsApplyProperty(int mode, Unit* owner, Unit* item, const void*, int, int remove,
                           const ItemPropertySlot* triple, std::uint32_t state, std::uint32_t flags, Unit* extra)
{
    MX_CHECK(triple != nullptr);
    // Items of the classic rules keep the property table they were made under.
    if (ItemsData(item) && ItemsGetVersion(item) == 0)
    {
        ItemModsApplyClassicProperty(mode, owner, item, triple, remove, state, flags, extra);
        return;
    }
    ItemModsCallPropertyFunc(mode, owner, item, triple, state, flags, extra);
}

void ItemModsCallPropertyFunc(int mode, Unit* owner, Unit* item, const ItemPropertySlot* triple,
                              std::uint32_t state, std::uint32_t flags, Unit*)
{
    MX_CHECK(triple != nullptr);
    const PropertiesRecord* row = DataTblsGetPropertiesRecord(triple->nProperty);
    if (!row || !item)
        return;
    // Slots run in order and stop at the first unused or unknown function, so one behind a gap is
    // not reached. Only slot 0's result is carried on; results of later slots are dropped.
    std::int32_t first = 0;
    for (int slot = 0; slot < PROPERTIES_SLOT_COUNT; ++slot)
    {
        const int id = row->nFunc[slot];
        if (id == 0 || id >= kFunctionCount || !kFunctions[id])
            break;
        const Call call{mode,  owner, item, triple, row->nSet[slot], row->wStat[slot], row->nVal[slot],
                        first, state, flags};
        const std::int32_t result = kFunctions[id](call);
        if (slot == 0)
            first = result;
    }
}

StatList* ItemModsGetTargetList(Unit* owner, Unit* item, std::uint32_t state, std::uint32_t flags)
{
    // The owner takes precedence as the place for stats, which is how a set bonus lands on the
    // wearer although the item supplies the rolls.
    Unit* unit = owner ? owner : item;
    if (!unit)
        return nullptr;
    if (!unit->stats)
        StatsAllocUnitStatsEx(unit, 0, nullptr, nullptr);
    // Reusing a matching list gathers all properties with the same state and flags in one place
    // instead of making a list for each stat.
    if (StatList* list = sFind(unit, state, flags))
        return list;
    StatList* list = StatsAllocList(unit->pool, flags, 0, unit->unitType, unit->unitId);
    MX_CHECK(list != nullptr);
    StatsAddListToUnit(unit, list, 1);
    // sFind matches on this state; without it a list with a nonzero state would not be found again
    // and every stat would create another.
    StatsSetState(list, state);
    return list;
}

std::int32_t ItemModsApplyStat(Unit* owner, Unit* item, int set, std::int32_t stat, std::uint16_t layer,
                               std::int32_t value, std::uint32_t state, std::uint32_t flags)
{
    const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(stat);
    // Zero values, negative stats and stats without a row leave before the lookup, so they never
    // create an empty list.
    if (value == 0 || stat < 0 || !row)
        return value;
    StatList* list = ItemModsGetTargetList(owner, item, state, flags);
    // Stored values carry the stat's fixed-point shift: with a shift of 8, 5 is stored as 1280.
    // The shift is done unsigned because the value may be negative.
    const std::int32_t shifted = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << row->nValShift);
    if (set)
        StatsSetStatInList(list, stat, shifted, layer);
    else
        StatsAddStatToList(list, stat, shifted, layer);
    // Stat 58 needs a count beside it. Each added value raises the count by one, while an
    // overwriting one only makes sure that it is at least 1.
    if (stat == 58)
    {
        if (!set)
            StatsAddStatToList(list, kStatPoisonCount, 1, 0);
        else if (StatsGetListStatValue(list, kStatPoisonCount, 0) == 0)
            StatsSetStatInList(list, kStatPoisonCount, 1, 0);
    }
    return value;
}

void ItemModsSetBaseStats(Unit* item, std::int32_t stat)
{
    const ItemsRecord* r = ItemsGetBaseRecord(item);
    if (!r || stat >= 32)
        return;
    // Defense goes one above the larger of its present base and the record's maximum: a base of 40
    // with a maximum of 45 becomes 46.
    if ((stat == 16 || stat == 31) && ItemsCheckItemType(item, ITEM_TYPE_ARMOR) && r->nMaxAc != 0)
        StatsSetUnitStat(item, kStatDefense, std::max(StatsGetUnitBaseStat(item, kStatDefense, 0), r->nMaxAc) + 1,
                         0);
    if (!ItemsCheckItemType(item, ITEM_TYPE_WEAPON))
        return;
    const bool throwable = ItemsIsThrowable(item) != 0;
    // Skips zero record values, so a damage mode the weapon lacks is not written.
    auto put = [&](std::int32_t s, std::int32_t v)
    {
        if (v != 0)
            StatsSetUnitStat(item, s, v, 0);
    };
    // Stats 17 and 22 concern the maximum side and 18 and 21 the minimum side; only the side asked
    // for is rewritten.
    if (stat == 17 || stat == 22)
    {
        put(22, r->nMaxDam);
        put(24, r->n2HandMaxDam);
        if (throwable)
            put(160, r->nMaxMisDam);
    }
    if (stat == 18 || stat == 21)
    {
        put(21, r->nMinDam);
        put(23, r->n2HandMinDam);
        if (throwable)
            put(159, r->nMinMisDam);
    }
}

std::int32_t ItemModsStoreChargedSkill(Unit* owner, Unit* item, const ItemPropertySlot* triple, int set,
                                       std::int32_t stat, std::uint32_t state, std::uint32_t flags)
{
    const std::int32_t skill = triple->nParam;
    if (!sValidSkill(skill) || !item)
        return 0;
    const std::int32_t level = sSkillLevel(item, skill, triple->nMax);
    const std::int32_t m = triple->nMin;
    // A count of 0 means 5 charges. A negative count grows with the level: -20 at level 4 gives 4
    // * 20 / 8 + 20 = 30. The limit of 255 lets the maximum fit one byte of the packed value.
    const std::int32_t charges = m == 0 ? 5 : m < 0 ? level * -m / 8 - m : m;
    const std::int32_t maximum = std::min(std::max(charges, 1), 255);
    Seed* seed = ItemsGetSeed(item);
    const std::uint32_t low = seed ? SeedStep(seed) : SeedStep(&item->seed);
    const std::int32_t span = maximum - maximum / 8;
    // Current charges start between one more than an eighth of the maximum and the full maximum:
    // for 30 that is 3 + 1 plus 0 to 26, so 4 to 30.
    const std::int32_t current =
        maximum / 8 + 1 + (span > 0 ? static_cast<std::int32_t>(low % static_cast<std::uint32_t>(span)) : 0);
    const int n = DataTblsGetStatParamBits();
    const std::uint32_t layer = (static_cast<std::uint32_t>(skill) << n) +
                                (static_cast<std::uint32_t>(level) & DataTblsGetStatParamMask());
    // The maximum sits above the low byte and the current charges in it: 30 and 12 are stored as
    // 7692. ItemModsFindSkillStat and ItemModsSetSkillStat rely on this layout.
    return ItemModsApplyStat(owner, item, set, stat, static_cast<std::uint16_t>(layer), maximum * 256 + current,
                             state, flags);
}

std::int32_t ItemModsRollRange(Unit* unit, std::int32_t a, std::int32_t b)
{
    // Equal bounds return without stepping the seed, so a fixed property leaves the sequence of
    // later rolls unchanged.
    if (a == b || !unit)
        return a;
    Seed* seed = ItemsGetSeed(unit);
    if (!seed)
        seed = &unit->seed;
    const std::uint32_t low = SeedStep(seed);
    // Both ends are included and may come in either order: 8 and 3 give a span of 6 and results
    // from 3 to 8. The difference is taken in 64 bits because two distant 32-bit bounds could
    // overflow.
    const std::uint32_t span = static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(a) - b)) + 1;
    return std::min(a, b) + static_cast<std::int32_t>(low % span);
}

void ItemModsApplyEtherealBonus(Unit* item)
{
    MX_CHECK(item != nullptr);
    ItemsSetFlag(item, ITEMFLAG_ETHEREAL, 1);
    if (ItemsCheckItemType(item, ITEM_TYPE_WEAPON))
    {
        // Damage is scaled from the base value in whole numbers, so 7 becomes 10. Items that are
        // no weapon get the same factor on defense instead.
        for (std::int32_t stat : {21, 22, 23, 24, 159, 160})
            StatsSetUnitStat(item, stat, StatsGetUnitBaseStat(item, stat, 0) * 3 / 2, 0);
        return;
    }
    StatsSetUnitStat(item, kStatDefense, StatsGetUnitBaseStat(item, kStatDefense, 0) * 3 / 2, 0);
}

int ItemModsApplyRunesBonus(Unit* item, Unit* rollUnit)
{
    const RunesRecord* runes = ItemsFindRunesRow(item);
    // The list under the runes state doubles as the mark that the bonus was applied, so a second
    // call returns 0 and adds nothing.
    if (!runes || sFind(item, ITEMMODS_RUNES_STATE, kOwnFlags))
        return 0;
    ItemsSetFlag(item, ITEMFLAG_RUNES_WORD, 1);
    // The item is passed as owner, so the stored stats land on it, while rollUnit, if given,
    // supplies the seed for the rolls. The row ends at its first empty property.
    for (int i = 0; i < RUNES_PROP_COUNT && runes->props[i].nProperty >= 0; ++i)
        ItemModsCallPropertyFunc(ITEMMODS_RUNES, item, rollUnit ? rollUnit : item, &runes->props[i],
                                 ITEMMODS_RUNES_STATE, kOwnFlags, nullptr);
    return 1;
}

void ItemModsApplySetBonuses(Unit* wearer, Unit* item, std::uint32_t state)
{
    const SetItemsRecord* row = ItemsGetSetItemRow(item);
    const SetsRecord* set = row ? DataTblsGetSetsRecord(row->wSet) : nullptr;
    if (!set)
        return;
    const std::uint32_t mask = ItemsCountEquippedSetItems(wearer, item, 1);
    // One bit of the mask stands for one equipped member; a mask of 64 or more counts as none.
    const std::int32_t k = mask >= 64 ? 0 : __builtin_popcount(mask);
    const std::int32_t n = set->nMembers;
    // Two partial properties are granted for each member after the first: 3 of 6 worn gives 2 * (3
    // - 1) = 4. The n - 1 limit means completing the set adds no further partial ones, only the
    // full properties below.
    const std::int32_t partial = 2 * (std::min(n - 1, k) - 1);
    // Bonuses go to the wearer's list for the given state. Stats that are added rather than
    // overwritten pile up if this runs again while that list is still there.
    for (std::int32_t i = 0; i < partial && i < SETS_PARTIAL_PROP_COUNT; ++i)
        if (set->partialProps[i].nProperty >= 0)
            ItemModsCallPropertyFunc(ITEMMODS_SET, wearer, item, &set->partialProps[i], state, 0, nullptr);
    if (k < n)
        return;
    for (int i = 0; i < SETS_FULL_PROP_COUNT && set->fullProps[i].nProperty >= 0; ++i)
        ItemModsCallPropertyFunc(ITEMMODS_SET, wearer, item, &set->fullProps[i], state, 0, nullptr);
}

void ItemModsRollSpecialKind(Unit* item)
{
    Seed* seed = ItemsGetSeed(item);
    if (!seed)
        return;
    static constexpr std::uint32_t kKinds[] = {0, 1, 2, 3, 9, 7};
    const std::uint32_t index = SeedStep(seed) % 6;
    ItemsSetQualityIndex(item, kKinds[index]);
    // The first four kinds store 1. The last two take a second seed step and store 256, 512, 768
    // or 1024, so the number of steps used depends on the kind.
    if (index < 4)
        StatsSetUnitStat(item, kStatSpecialKind, 1, 0);
    else
        StatsSetUnitStat(item, kStatSpecialKind, 256 + static_cast<std::int32_t>(SeedStep(seed) & 3) * 256, 0);
}

namespace
{
// Searches the item's own property lists, active or not, before the items inside it, and the first
// hit wins. A value of 0 counts as absent, and the depth limit stops endless recursion.
bool sFindSkill(Unit* item, std::uint16_t layer, StatEntry* found, StatList** where, int depth)
{
    StatListEx* ex = item ? StatsAsExtended(item->stats) : nullptr;
    if (!ex || depth > 8)
        return false;
    for (StatList* chain : {ex->activeChain, ex->inactiveChain})
        for (StatList* l = chain; l; l = l->next)
        {
            if (!(l->flags & STATLIST_ITEM_PROPERTIES))
                continue;
            const std::int32_t v = StatsGetListStatValue(l, ITEM_STAT_CHARGED_SKILL, layer);
            if (v)
            {
                found->value = v;
                *where = l;
                return true;
            }
        }
    if (item->inventory)
        for (Unit* inner = InventoryGetFirstItem(item->inventory); inner; inner = InventoryGetNextItem(inner))
            if (sFindSkill(inner, layer, found, where, depth + 1))
                return true;
    return false;
}

// Must build the same layer as ItemModsStoreChargedSkill, or stored skills cannot be found. With 6
// parameter bits and a mask of 63, skill 54 at level 3 gives 54 * 64 + 3 = 3459.
std::uint16_t sSkillLayer(std::int32_t skill, std::int32_t level)
{
    const int n = DataTblsGetStatParamBits();
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(skill) << n) +
                                      (static_cast<std::uint32_t>(level) & DataTblsGetStatParamMask()));
}
} // namespace

// Returns 1 and fills the outputs that are not null; on failure returns 0 and leaves them
// untouched. The low byte of the stored value is the current charges.
int ItemModsFindSkillStat(Unit* item, std::int32_t skill, std::int32_t level, std::int32_t* charges,
                          StatList** list)
{
    if (!sValidSkill(skill) || level < 1 || level > 63)
        return 0;
    StatEntry entry{};
    StatList* where = nullptr;
    if (!sFindSkill(item, sSkillLayer(skill, level), &entry, &where, 0))
        return 0;
    if (charges)
        *charges = entry.value & 0xFF;
    if (list)
        *list = where;
    return 1;
}

int ItemModsSetSkillStat(Unit* item, std::int32_t skill, std::int32_t level, std::int32_t charges)
{
    if (!sValidSkill(skill) || level < 1 || level > 63)
        return 0;
    StatEntry entry{};
    StatList* where = nullptr;
    const std::uint16_t layer = sSkillLayer(skill, level);
    if (!sFindSkill(item, layer, &entry, &where, 0))
        return 0;
    const std::int32_t maximum = entry.value / 256;
    // Rejects a stored value whose maximum is 0 or does not fit a byte, so only a well-formed pair
    // is rewritten.
    if (entry.value < 256 || maximum > 255)
        return 0;
    // Charges are limited to the stored maximum, which itself stays as it was: setting 40 on 7692
    // keeps 30 as the maximum and stores 7710.
    const std::int32_t current = std::min(std::max(charges, 0), maximum);
    StatsSetStatInList(where, ITEM_STAT_CHARGED_SKILL, maximum * 256 + current, layer);
    return 1;
}

// Skill is in bits 0 to 8 and level in bits 9 to 13, so 1590 gives skill 54 and level 3. This is a
// different packing from the layers sSkillLayer makes. Null outputs are skipped.
void ItemModsUnpackSkillLevel(std::uint32_t value, std::int32_t* skill, std::int32_t* level)
{
    if (skill)
        *skill = static_cast<std::int32_t>(value & 0x1FF);
    if (level)
        *level = static_cast<std::int32_t>((value >> 9) & 0x1F);
}

// Two whole bytes follow the skill and level, from bits 14 and 22.
void ItemModsUnpackSkillLevelBytes(std::uint32_t value, std::int32_t* skill, std::int32_t* level, std::int32_t* a,
                                   std::int32_t* b)
{
    ItemModsUnpackSkillLevel(value, skill, level);
    if (a)
        *a = static_cast<std::int32_t>((value >> 14) & 0xFF);
    if (b)
        *b = static_cast<std::int32_t>((value >> 22) & 0xFF);
}

// The chance starts at bit 14 like the first byte above but is only seven bits wide, so it ranges
// from 0 to 127.
void ItemModsUnpackSkillLevelChance(std::uint32_t value, std::int32_t* skill, std::int32_t* level,
                                    std::int32_t* chance)
{
    ItemModsUnpackSkillLevel(value, skill, level);
    if (chance)
        *chance = static_cast<std::int32_t>((value >> 14) & 0x7F);
}

// The low five bits hold a running number with three tabs per class: 7 gives class 2, tab 1. The
// amount is the next five bits, and all three outputs are required.
void ItemModsUnpackClassTab(std::uint32_t value, std::int32_t* playerClass, std::int32_t* tab,
                            std::int32_t* amount)
{
    MX_CHECK(playerClass && tab && amount);
    *playerClass = static_cast<std::int32_t>((value & 0x1F) / 3);
    *tab = static_cast<std::int32_t>((value & 0x1F) % 3);
    *amount = static_cast<std::int32_t>((value >> 5) & 0x1F);
}
