// Property triples to stats under the current rules, and the socket, durability and
// stacking rules of items.
#include <gtest/gtest.h>

#include <set>

#include "item_tables.h"
#include "model/items/item_props.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_ops.h"
#include "tables/items/item_affixes.h"

namespace
{
// The optional param comes last here but is stored second, so Triple(9, -20, 40, 1) becomes
// property 9, param 1, min -20, max 40.
ItemPropertySlot Triple(std::int32_t property, std::int32_t min, std::int32_t max, std::int32_t param = 0)
{
    return ItemPropertySlot{property, param, min, max};
}

// Finds the list that apply() writes to: the first one on the active chain with state 0 and the
// item-properties flag. It returns null while no property has created such a list, so tests read
// through it only after an apply. The item's stats must be an extended list.
StatList* Own(Unit* item)
{
    StatListEx* ex = StatsAsExtended(item->stats);
    for (StatList* l = ex->activeChain; l; l = l->next)
        if (l->state == 0 && (l->flags & STATLIST_ITEM_PROPERTIES))
            return l;
    return nullptr;
}
} // namespace

class ItemProps : public ItemTables
{
  protected:
    // Version 101 and level 30 select the current property rules and decide the socket limits
    // tested below. The seed is fixed, so two calls with the same code and seed must roll alike.
    Unit* current(const char* code, std::uint32_t seed = 5)
    {
        Unit* it = item(code);
        ItemsSetVersion(it, 101);
        ItemsSetItemLevel(it, 30);
        SeedInitLow(ItemsGetSeed(it), seed);
        return it;
    }
    // Runs one triple straight through the property function, without the walk over an affix's
    // triples. The flag passed here is the one Own() searches for, so the two must stay the same.
    void apply(Unit* it, const ItemPropertySlot& t)
    {
        ItemModsCallPropertyFunc(ITEMMODS_AFFIX, nullptr, it, &t, 0, STATLIST_ITEM_PROPERTIES, nullptr);
    }
};

TEST_F(ItemProps, RollsStepTheItemSeedOnlyForARange)
{
    Unit* it = current("amu");
    // Copied by value, because the roll would step the item's seed in place.
    const Seed before = *ItemsGetSeed(it);
    apply(it, Triple(0, 7, 7));
    EXPECT_EQ(StatsGetListStatValue(Own(it), 0, 0), 7);
    EXPECT_EQ(ItemsGetSeed(it)->low, before.low) << "min equal to max takes no step";

    std::set<std::int32_t> seen;
    // Each seed gets a fresh item, so no earlier roll can add to the value. Over 59 seeds the set
    // must be exactly {1, 2, 3}: both bounds are reachable and nothing falls outside them.
    for (std::uint32_t seed = 1; seed < 60; ++seed)
    {
        Unit* other = current("amu", seed);
        apply(other, Triple(0, 1, 3));
        seen.insert(StatsGetListStatValue(Own(other), 0, 0));
    }
    EXPECT_EQ(seen, (std::set<std::int32_t>{1, 2, 3}));

    // The same seed gives the same item.
    Unit* a = current("amu", 99);
    Unit* b = current("amu", 99);
    for (Unit* x : {a, b})
        apply(x, Triple(6, 1, 50));
    EXPECT_EQ(StatsGetListStatValue(Own(a), 39, 0), StatsGetListStatValue(Own(b), 39, 0));
    EXPECT_EQ(StatsGetListStatValue(Own(a), 2, 0), StatsGetListStatValue(Own(a), 39, 0))
        << "one roll for both slots";
}

TEST_F(ItemProps, AnAffixStopsAtItsFirstEmptyTripleAndClassicItemsUseTheirTable)
{
    MagicAffixRecord affix{};
    // Property 0 is a valid code, so the end of the triples is marked by -1 and not by zero. If
    // the walk went on past it, the third triple would change the 4 expected below.
    affix.mods[0] = Triple(0, 4, 4);
    affix.mods[1] = Triple(-1, 0, 0);
    affix.mods[2] = Triple(0, 9, 9);
    Unit* it = current("amu");
    ItemModsApplyProperties(ITEMMODS_AFFIX, nullptr, it, &affix, 0, 0);
    EXPECT_EQ(StatsGetListStatValue(Own(it), 0, 0), 4);

    Unit* classic = current("amu");
    // Only the version differs from the item above. The same affix row now goes through the
    // classic table, where code 0 writes stat 31.
    ItemsSetVersion(classic, 0);
    ItemModsApplyProperties(ITEMMODS_AFFIX, nullptr, classic, &affix, 0, 0);
    EXPECT_EQ(StatsGetListStatValue(Own(classic), 0, 0), 0) << "classic code 0 is defence, not stat 0";
    EXPECT_EQ(StatsGetListStatValue(Own(classic), 31, 0), 4);
}

TEST_F(ItemProps, DamageFloorsAndBaseDefence)
{
    Unit* sword = current("swd"); // mindam 2, maxdam 8, no two-handed damage
    apply(sword, Triple(1, -10, -10));
    apply(sword, Triple(2, -10, -10));
    // The list stores the change that was allowed, not the -10 asked for: minimum 2 - 1 = 1 and
    // maximum 8 - 8 = 0.
    EXPECT_EQ(StatsGetListStatValue(Own(sword), 21, 0), -1) << "a total of 1";
    EXPECT_EQ(StatsGetListStatValue(Own(sword), 22, 0), -8) << "a total of 0";
    EXPECT_EQ(StatsGetListStatValue(Own(sword), 23, 0), 0) << "a one-handed weapon skips the two-handed stat";
    EXPECT_EQ(StatsGetListStatValue(Own(sword), 159, 0), 0) << "not throwable";

    Unit* javelin = current("jav");
    // On a throwable weapon the same property also writes stat 159, which stayed 0 for the sword.
    apply(javelin, Triple(1, 3, 3));
    EXPECT_EQ(StatsGetListStatValue(Own(javelin), 159, 0), 3);

    Unit* percent = current("swd");
    // 8 * 50 / 100 gives 4, which is at least one point, so the percentage itself is stored in
    // stats 17 and 18. The small percentage further down takes the other branch.
    apply(percent, Triple(3, 50, 50));
    EXPECT_EQ(StatsGetListStatValue(Own(percent), 17, 0), 50);
    EXPECT_EQ(StatsGetListStatValue(Own(percent), 18, 0), 50);
    EXPECT_EQ(StatsGetUnitBaseStat(percent, 22, 0), 8) << "base damage written first";
    Unit* tiny = current("swd");
    apply(tiny, Triple(3, 5, 5)); // 8 * 5 / 100 is below 1: one point of maximum damage
    EXPECT_EQ(StatsGetListStatValue(Own(tiny), 22, 0), 1);
    EXPECT_EQ(StatsGetListStatValue(Own(tiny), 17, 0), 0);

    Unit* cap = current("cap"); // maxac 5
    // The base starts at 7 and ends at 8, while the bonus of 2 goes to the property list. Base and
    // list are therefore checked apart; the unit's total would hide which one had moved.
    StatsSetUnitStat(cap, 31, 7, 0);
    apply(cap, Triple(4, 2, 2));
    EXPECT_EQ(StatsGetUnitBaseStat(cap, 31, 0), 8);
    EXPECT_EQ(StatsGetListStatValue(Own(cap), 31, 0), 2);
}

TEST_F(ItemProps, SocketsEtherealIndestructibleAndCompanions)
{
    Unit* sword = current("swd"); // 1 x 3, gemsockets 3; level 30 allows 4
    // Six sockets are asked for. The level would allow 4, but the size and the gemsockets column
    // both stop at 3.
    apply(sword, Triple(5, 6, 6));
    EXPECT_EQ(ItemsGetSocketCount(sword), 3);
    EXPECT_NE(ItemsTestFlag(sword, ITEMFLAG_SOCKETED), 0u);

    // The ethereal bonus works on base damage, so a known base is written first: 8 * 3 / 2 = 12. A
    // second application must leave 12 and not go on to 18.
    StatsSetUnitStat(sword, 22, 8, 0);
    StatsSetUnitStat(sword, 73, 30, 0);
    apply(sword, Triple(7, 0, 0));
    EXPECT_NE(ItemsIsEthereal(sword), 0u);
    EXPECT_EQ(StatsGetUnitBaseStat(sword, 22, 0), 12);
    apply(sword, Triple(7, 0, 0));
    EXPECT_EQ(StatsGetUnitBaseStat(sword, 22, 0), 12) << "only once";

    apply(sword, Triple(8, 0, 0));
    EXPECT_EQ(StatsGetListStatValue(Own(sword), 152, 0), 1);

    // Applied twice with different values, because adding would give 10 where overwriting gives 6.
    // Stat 326 also stays at 1 after both calls.
    apply(sword, Triple(10, 4, 4));
    apply(sword, Triple(10, 6, 6));
    EXPECT_EQ(StatsGetListStatValue(Own(sword), 58, 0), 6) << "overwritten";
    EXPECT_EQ(StatsGetListStatValue(Own(sword), 326, 0), 1);

    // The triple carries only the value 2. Layer 4 comes from the property row, so reading layer 0
    // would miss it.
    apply(sword, Triple(11, 2, 2));
    EXPECT_EQ(StatsGetListStatValue(Own(sword), 83, 4), 2) << "layer from the row's value";

    apply(sword, Triple(9, -20, 40, 1));
    std::int32_t period = -1, lo = 0, hi = 0;
    // The list holds this stat shifted left by 3, so the shift is undone before the packed value
    // is decoded.
    const std::int32_t packed = StatsGetListStatValue(Own(sword), 214, 0) >> 3;
    // For period 1 the value peaks at 90 with the maximum, 40, and bottoms out at 270 with the
    // minimum, -20. The three outputs are optional, as the last call shows by passing null.
    EXPECT_EQ(ItemModsEvalByTime(packed, 0, 90, &period, &lo, &hi), 40);
    EXPECT_EQ(period, 1);
    EXPECT_EQ(lo, -20);
    EXPECT_EQ(ItemModsEvalByTime(packed, 0, 270, nullptr, nullptr, nullptr), -20);
}

TEST_F(ItemProps, SocketCountsByQualityAndLevel)
{
    // An existing count of 0 means none is written beforehand. A unique sword gets 1 socket when 3
    // are asked for, but one that already has 2 keeps them when 5 are asked for. Asking for 0 on a
    // normal sword still gives 1.
    struct Case
    {
        const char* code;
        std::uint32_t quality;
        std::int32_t level, existing, asked, expected;
    } cases[] = {
        {"shd", ITEM_QUALITY_MAGIC, 30, 0, 6, 2}, // maxsock25 of the type is 2
        {"shd", ITEM_QUALITY_MAGIC, 41, 0, 6, 3}, // maxsock40 3
        {"swd", ITEM_QUALITY_MAGIC, 25, 0, 6, 3}, // maxsock1 3
        {"swd", ITEM_QUALITY_RARE, 30, 0, 6, 2},   {"swd", ITEM_QUALITY_UNIQUE, 30, 0, 3, 1},
        {"swd", ITEM_QUALITY_UNIQUE, 30, 2, 5, 2}, {"swd", ITEM_QUALITY_NORMAL, 30, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.code) + " q" + std::to_string(c.quality) + " level " + std::to_string(c.level));
        Unit* it = current(c.code);
        // Quality and level must be in place before ItemsSetSocketCount, since both decide the
        // limit; current() has left the level at 30.
        ItemsSetQuality(it, c.quality);
        ItemsSetItemLevel(it, c.level);
        if (c.existing)
            ItemsSetSocketCountRaw(it, c.existing);
        ItemsSetSocketCount(it, c.asked);
        EXPECT_EQ(ItemsGetSocketCount(it), c.expected);
    }
}

TEST_F(ItemProps, StackingAndRepairRules)
{
    Unit* a = current("key");
    Unit* b = current("key");
    for (Unit* k : {a, b})
        ItemsSetQuality(k, ITEM_QUALITY_NORMAL);
    EXPECT_TRUE(ItemsCanStackTogether(a, b));
    ItemsSetFlag(b, ITEMFLAG_ETHEREAL, 1);
    EXPECT_FALSE(ItemsCanStackTogether(a, b));
    // Ethereal is cleared again so that damage is the only difference left between the two keys.
    ItemsSetFlag(b, ITEMFLAG_ETHEREAL, 0);
    StatsSetUnitStat(b, 22, 1, 0);
    EXPECT_FALSE(ItemsCanStackTogether(a, b)) << "damage differs";
    ItemsSetQuality(a, ITEM_QUALITY_MAGIC);
    // The item is compared with itself, so no stat or flag can differ and the magic quality alone
    // forbids stacking.
    EXPECT_FALSE(ItemsCanStackTogether(a, a));
    EXPECT_EQ(ItemsGetMaxStack(a), 12);
    // The key's own limit is 12. Adding 600 would pass the ceiling, so the answer is held at 511.
    StatsSetUnitStat(a, 254, 600, 0);
    EXPECT_EQ(ItemsGetMaxStack(a), 511);

    Unit* sword = current("swd");
    // The sword's checks build on each other: durability, then identification, then ethereal, then
    // stat 152. Stat 73 still holds 30 at the end, yet stat 152 makes the item count as having no
    // durability.
    StatsSetUnitStat(sword, 73, 30, 0);
    EXPECT_TRUE(ItemsHasDurability(sword));
    EXPECT_FALSE(ItemsCanBeRepaired(sword)) << "unidentified";
    ItemsSetFlag(sword, ITEMFLAG_IDENTIFIED, 1);
    EXPECT_TRUE(ItemsCanBeRepaired(sword));
    ItemsSetFlag(sword, ITEMFLAG_ETHEREAL, 1);
    EXPECT_FALSE(ItemsCanBeRepaired(sword));
    StatsSetUnitStat(sword, 152, 1, 0);
    EXPECT_FALSE(ItemsHasDurability(sword));

    Unit* amulet = current("amu");
    ItemsSetFlag(amulet, ITEMFLAG_IDENTIFIED, 1);
    EXPECT_FALSE(ItemsCanBeRepaired(amulet)) << "no repair column";
    // No property has been applied to the amulet, so Own() may be null and the list is then
    // created. The value 10 * 256 + 3 stands for 3 charges left out of 10, stored under layer 77.
    StatsSetStatInList(Own(amulet) ? Own(amulet)
                                   : ItemModsGetTargetList(nullptr, amulet, 0, STATLIST_ITEM_PROPERTIES),
                       204, 10 * 256 + 3, 77);
    EXPECT_TRUE(ItemsCanBeRepaired(amulet)) << "charges not full";
}

TEST_F(ItemProps, SetPiecesWornAreCountedByTheirMember)
{
    Unit* wearer = unit(UNIT_PLAYER, 50);
    Inventory* inventory = InventoryAlloc(0, wearer);
    Unit* cap = current("cap");
    Unit* sword = current("swd");
    ItemsSetQuality(cap, ITEM_QUALITY_SET);
    ItemsSetQualityIndex(cap, 0);
    ItemsSetQuality(sword, ITEM_QUALITY_SET);
    ItemsSetQualityIndex(sword, 1);
    ASSERT_EQ(InventoryPlaceItemInLayout(inventory, cap, 1, 0, 0, nullptr), 1);
    // The result is a mask with one bit per set member, not a plain count: the cap is member 0 and
    // gives 1, the sword is member 1 and adds 2, making 3 together.
    EXPECT_EQ(ItemsCountEquippedSetItems(wearer, cap, 1), 1u);
    EXPECT_EQ(ItemsCountEquippedSetItems(wearer, cap, 0), 0u) << "the item itself left out";
    ASSERT_EQ(InventoryPlaceItemInLayout(inventory, sword, 4, 0, 0, nullptr), 1);
    EXPECT_EQ(ItemsCountEquippedSetItems(wearer, cap, 1), 3u);
    ItemsSetFlag(sword, ITEMFLAG_REQS_UNMET, 1);
    EXPECT_EQ(ItemsCountEquippedSetItems(wearer, cap, 1), 1u) << "a piece whose requirements fail does not count";
}
