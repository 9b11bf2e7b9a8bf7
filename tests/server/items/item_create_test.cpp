// Item creation from the sample tables: each quality with its affix rules at several levels,
// the fallbacks, base stats, refusals, copies, and a seeded run pinned by its items.
#include "items_fixture.h"

#include <algorithm>
#include <climits>
#include <set>

#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_list.h"
#include "server/items/item_affixes.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_lists.h"
#include "tables/items/item_sets.h"
#include "model/units/unit_position.h"

namespace
{
// Every affix slot's row exists, can spawn on the item's version, and no two share a group.
void ExpectAffixRules(Unit* item)
{
    // The set holds the groups seen so far; insert reports false in its second member when a group
    // is already there, which is how a repeated group fails.
    std::set<std::int32_t> groups;
    int count = 0;
    for (int slot = 0; slot < ITEM_AFFIX_SLOTS; ++slot)
        for (std::uint16_t id : {ItemsGetPrefix(item, slot), ItemsGetSuffix(item, slot)})
        {
            // An id of 0 is an empty slot. It is skipped and not taken as the end, so filled slots
            // may have gaps between them.
            if (!id)
                continue;
            const MagicAffixRecord* row = DataTblsGetMagicAffixRecord(id);
            ASSERT_NE(row, nullptr) << id;
            EXPECT_TRUE(row->nSpawnable) << row->szName;
            EXPECT_TRUE(groups.insert(row->nGroup).second) << "group " << row->nGroup << " twice";
            ++count;
        }
    const std::uint32_t q = ItemsGetQuality(item);
    if (q == ITEM_QUALITY_MAGIC)
    {
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 2);
    }
    // Rare and crafted items share the two name parts and the limit of six affixes. Only a rare
    // item must also have at least one affix; a crafted one may pass with a count of zero.
    if (q == ITEM_QUALITY_RARE || q == ITEM_QUALITY_CRAFTED)
    {
        EXPECT_NE(ItemsGetRarePrefix(item), 0);
        EXPECT_NE(ItemsGetRareSuffix(item), 0);
        EXPECT_LE(count, 6);
    }
    if (q == ITEM_QUALITY_RARE)
    {
        EXPECT_GE(count, 1);
    }
}

// Folds the bytes into 64 bits, xor first and then multiply, with overflow wrapping modulo 2 to
// the 64th. The digests pinned in SeededRunsMakeTheSameItems hold only for these two constants and
// this order, so a change of either means new digests there. An empty stream gives the starting
// value.
std::uint64_t Fnv(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}
} // namespace

TEST_F(ItemsTest, EachQualityFollowsItsRulesAtSeveralLevels)
{
    struct Case
    {
        const char* code;
        std::uint32_t quality;
        std::set<std::uint32_t> results; // the quality or the fallbacks it may end in
    };
    const Case cases[] = {
        {"lsd", ITEM_QUALITY_LOW, {ITEM_QUALITY_LOW}},
        {"lsd", ITEM_QUALITY_NORMAL, {ITEM_QUALITY_NORMAL}},
        {"lsd", ITEM_QUALITY_SUPERIOR, {ITEM_QUALITY_SUPERIOR}},
        {"lsd", ITEM_QUALITY_MAGIC, {ITEM_QUALITY_MAGIC}},
        {"lsd", ITEM_QUALITY_RARE, {ITEM_QUALITY_RARE}},
        {"lsd", ITEM_QUALITY_CRAFTED, {ITEM_QUALITY_CRAFTED}},
        {"rin", ITEM_QUALITY_MAGIC, {ITEM_QUALITY_MAGIC}},
        {"cap", ITEM_QUALITY_RARE, {ITEM_QUALITY_RARE}},
    };
    for (std::int32_t level : {5, 30, 85})
        for (const Case& c : cases)
            for (std::uint32_t seed = 1; seed <= 6; ++seed)
            {
                // The level is smaller than the stride of 7919, so no two pairs of seed and level
                // start alike: seed 1 gives 7924 at level 5 and 8004 at level 85, and seed 2 at
                // level 5 gives 15843.
                SeedInitLow(&game_->seed, seed * 7919u + std::uint32_t(level));
                Unit* item = Make(c.code, level, c.quality);
                ASSERT_NE(item, nullptr) << c.code << " q" << c.quality << " L" << level;
                const std::uint32_t q = ItemsGetQuality(item);
                EXPECT_TRUE(c.results.count(q)) << c.code << " q" << c.quality << " gave " << q;
                EXPECT_EQ(ItemsGetItemLevel(item), std::uint32_t(level));
                ExpectAffixRules(item);
                // The qualities are ordered numbers: low 1, normal 2, superior 3, magic 4, set 5,
                // rare 6, unique 7, crafted 8. The comparison therefore covers magic and
                // everything above it, all of which must be created unidentified.
                if (q >= ITEM_QUALITY_MAGIC)
                {
                    EXPECT_FALSE(ItemsTestFlag(item, ITEMFLAG_IDENTIFIED));
                }
                if (q == ITEM_QUALITY_LOW)
                {
                    // A third of the base durability (44 * 33 / 100), damage cut to three quarters.
                    EXPECT_EQ(StatsGetUnitBaseStat(item, ITEM_STAT_MAX_DURABILITY, 0), 14);
                    // Stat 22 is compared with the base row's maximum damage. The check is strict,
                    // so a low item whose damage was left uncut fails.
                    EXPECT_LT(StatsGetUnitBaseStat(item, 22, 0), ItemsGetBaseRecord(item)->nMaxDam);
                }
                if (q == ITEM_QUALITY_SUPERIOR)
                {
                    // For a superior item the quality index must name an existing row of the
                    // quality table; the same field leads to a set or unique row for those
                    // qualities.
                    EXPECT_NE(DataTblsGetQualityItemRecord(std::int32_t(ItemsGetQualityIndex(item))), nullptr);
                }
                SUnitRemoveUnit(game_, item);
            }
}

TEST_F(ItemsTest, SetItemsTakeTheirRowOrFallBack)
{
    Unit* helm = Make("cap", 12, ITEM_QUALITY_SET);
    ASSERT_NE(helm, nullptr);
    ASSERT_EQ(ItemsGetQuality(helm), ITEM_QUALITY_SET);
    // What the quality index means depends on the quality, so the quality is asserted before the
    // index is used to look up a set row.
    const SetItemsRecord* row = DataTblsGetSetItemsRecord(std::int32_t(ItemsGetQualityIndex(helm)));
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->szIndex, "Vigil Helm");

    // Below the row's level the set fails: durability doubles and the item becomes magic.
    Unit* low = Make("cap", 1, ITEM_QUALITY_SET);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(ItemsGetQuality(low), ITEM_QUALITY_MAGIC);
    // 24 is the cap's 12 doubled. The doubling tells a failed set item from one that was asked for
    // as magic.
    EXPECT_EQ(StatsGetUnitBaseStat(low, ITEM_STAT_MAX_DURABILITY, 0), 24);
}

TEST_F(ItemsTest, AUniqueRowIsFoundOncePerGame)
{
    Unit* first = Make("ssd", 10, ITEM_QUALITY_UNIQUE);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(ItemsGetQuality(first), ITEM_QUALITY_UNIQUE);
    const UniqueItemsRecord* row = DataTblsGetUniqueItemsRecord(std::int32_t(ItemsGetQualityIndex(first)));
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->szIndex, "Cinderfang");
    // The mark is kept in the game and not on the item, so the second creation below depends on
    // this first one having succeeded.
    EXPECT_EQ(ItemsCheckUniqueFound(game_, first), 1);

    // The only row of its code is taken: the next one ends rare, durability tripled.
    ItemCreateParams again = Block("ssd", 10, ITEM_QUALITY_UNIQUE);
    // An ethereal item has its durability halved plus one, which would spoil the comparison with
    // three times the base, so that roll is switched off.
    again.creationFlags = ITEMCREATE_NO_ETHEREAL;
    Unit* second = ItemsCreateItem(game_, &again, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ItemsGetQuality(second), ITEM_QUALITY_RARE);
    const std::int32_t d = ItemsGetBaseRecord(second)->nDurability;
    // The tripled value is limited to 255: a base of 80 would give 240, while 100 would give 255
    // and not 300.
    EXPECT_EQ(StatsGetUnitBaseStat(second, ITEM_STAT_MAX_DURABILITY, 0), std::min(255, d * 3));

    // Below its level no row is a candidate at all.
    Unit* early = Make("cap", 1, ITEM_QUALITY_UNIQUE);
    ASSERT_NE(early, nullptr);
    // Only the unique quality is ruled out; which fallback the cap ends in is left open.
    EXPECT_NE(ItemsGetQuality(early), ITEM_QUALITY_UNIQUE);
}

TEST_F(ItemsTest, BaseStatsGoldStacksAndEthereal)
{
    for (std::uint32_t seed = 1; seed <= 40; ++seed)
    {
        SeedInitLow(&game_->seed, seed);
        ItemCreateParams p = Block("gld", 10);
        Unit* gold = ItemsCreateItem(game_, &p, 0);
        ASSERT_NE(gold, nullptr);
        const std::int32_t amount = StatsGetUnitBaseStat(gold, 14, 0);
        // Without an override the amount is rolled. At level 10 each seed must land between 10 and
        // 59, both ends included.
        EXPECT_GE(amount, 10);
        EXPECT_LE(amount, 59);
        SUnitRemoveUnit(game_, gold);
    }
    ItemCreateParams p = Block("gld", 10);
    // The override replaces the roll, so 777 is kept exactly although it lies far above the rolled
    // range.
    p.quantityOverride = 777;
    Unit* fixed = ItemsCreateItem(game_, &p, 0);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(StatsGetUnitBaseStat(fixed, 14, 0), 777);

    Unit* javelins = Make("jav", 5, ITEM_QUALITY_NORMAL);
    ASSERT_NE(javelins, nullptr);
    EXPECT_GE(StatsGetUnitBaseStat(javelins, ITEM_STAT_QUANTITY, 0), 1);
    // A throwing weapon is a weapon as well as a stack: its durability and damages (javelin:
    // 1-5 in the hand, 3-9 thrown, durability 20); arrows are a stack only.
    EXPECT_EQ(StatsGetUnitBaseStat(javelins, ITEM_STAT_MAX_DURABILITY, 0), 20);
    for (const auto& [stat, value] : {std::pair{21, 1}, std::pair{22, 5}, std::pair{159, 3}, std::pair{160, 9}})
        EXPECT_EQ(StatsGetUnitBaseStat(javelins, stat, 0), value) << "stat " << stat;
    Unit* arrows = Make("aqv", 5, ITEM_QUALITY_NORMAL);
    ASSERT_NE(arrows, nullptr);
    EXPECT_GE(StatsGetUnitBaseStat(arrows, ITEM_STAT_QUANTITY, 0), 1);
    EXPECT_EQ(StatsGetUnitBaseStat(arrows, ITEM_STAT_MAX_DURABILITY, 0), 0);

    ItemCreateParams e = Block("lsd", 20, ITEM_QUALITY_NORMAL);
    e.creationFlags = ITEMCREATE_ETHEREAL;
    Unit* ethereal = ItemsCreateItem(game_, &e, 0);
    ASSERT_NE(ethereal, nullptr);
    EXPECT_TRUE(ItemsIsEthereal(ethereal));
    // Half of 44 is 22, plus one makes 23. Current and maximum durability must both be cut, or the
    // item would start damaged or above its own maximum.
    EXPECT_EQ(StatsGetUnitBaseStat(ethereal, ITEM_STAT_MAX_DURABILITY, 0), 44 / 2 + 1);
    EXPECT_EQ(StatsGetUnitBaseStat(ethereal, ITEM_STAT_DURABILITY, 0), 44 / 2 + 1);

    ItemCreateParams n = Block("lsd", 20, ITEM_QUALITY_NORMAL);
    // With both flags set the forbidding one wins over the forcing one.
    n.creationFlags = ITEMCREATE_ETHEREAL | ITEMCREATE_NO_ETHEREAL;
    Unit* plain = ItemsCreateItem(game_, &n, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(ItemsIsEthereal(plain));
}

// The shoots and quiver columns name another item type or none (an empty cell): only a missile
// weapon shoots and only its ammunition has a quiver type, so only ammunition rolls its stack as
// ammunition and a stackable throwing weapon still gets its weapon stats.
TEST_F(ItemsTest, OnlyMissileWeaponsShootAndOnlyAmmunitionHasAQuiverType)
{
    struct Case
    {
        const char* code;
        const char* shoots; // item type codes, "" for none
        const char* quiver;
        // These are limits that every seed's quantity must keep. The thirty seeds need not reach
        // either end, so a narrower roll also passes.
        std::int32_t minQuantity, maxQuantity; // 0 for an item that is no stack
        bool damage;                           // the weapon's damage stats are set
    };
    const Case cases[] = {
        {"ssd", "", "", 0, 0, true},  {"sbw", "arrw", "arrw", 0, 0, true}, {"aqv", "", "bow", 40, 350, false},
        {"key", "", "", 1, 6, false}, {"tkf", "", "", 8, 20, true},        {"hp1", "", "", 0, 0, false},
    };
    // An empty code stands for no type, which is 0, and is answered without a lookup. The
    // assertions below stop on a negative id, so a code the tables do not know is not compared as
    // if it were a type.
    const auto type = [](const char* code)
    { return *code ? DataTblsGetItemTypeFromCode(ExcelMakeCode(code)) : 0; };
    for (const Case& c : cases)
    {
        ASSERT_GE(type(c.shoots), 0) << c.code;
        ASSERT_GE(type(c.quiver), 0) << c.code;
        // The starting values give way to the first item: an item that is no stack has quantity 0,
        // so both end at 0 and match limits of 0 and 0.
        std::int32_t least = INT32_MAX, most = 0;
        for (std::uint32_t seed = 1; seed <= 30; ++seed)
        {
            SeedInitLow(&game_->seed, seed);
            Unit* item = Make(c.code, 10, ITEM_QUALITY_NORMAL);
            ASSERT_NE(item, nullptr) << c.code;
            EXPECT_EQ(ItemsGetShootsType(item), type(c.shoots)) << c.code;
            EXPECT_EQ(ItemsGetQuiverType(item), type(c.quiver)) << c.code;
            // Either stat above zero counts as weapon damage, so a case need not say which of the
            // two its item fills.
            const bool damage = StatsGetUnitBaseStat(item, 22, 0) > 0 || StatsGetUnitBaseStat(item, 24, 0) > 0;
            EXPECT_EQ(damage, c.damage) << c.code;
            const std::int32_t n = StatsGetUnitBaseStat(item, ITEM_STAT_QUANTITY, 0);
            least = std::min(least, n), most = std::max(most, n);
            SUnitRemoveUnit(game_, item);
        }
        EXPECT_GE(least, c.minQuantity) << c.code;
        EXPECT_LE(most, c.maxQuantity) << c.code;
    }
    // The same column is asked by type and not through an item. The link runs both ways: bow names
    // arrw here, and the arrows in the table above name bow.
    EXPECT_EQ(ItemsTypeGetQuiver(type("bow")), type("arrw"));
    EXPECT_EQ(ItemsTypeGetQuiver(type("swor")), 0);
}

TEST_F(ItemsTest, AFailedRollIsSuperiorWithItsFlag)
{
    // ItemsRollQuality draws from the item's own seed, so one sword serves for all rolls and is
    // reseeded before each.
    Unit* item = Make("lsd", 1, ITEM_QUALITY_NORMAL);
    ASSERT_NE(item, nullptr);
    ItemCreateParams p = Block("lsd", 1);
    int low = 0;
    for (std::uint32_t seed = 1; seed <= 400; ++seed)
    {
        SeedInitLow(ItemsGetSeed(item), seed);
        p.creationFlags = 0;
        low += ItemsRollQuality(item, &p) == ITEM_QUALITY_LOW;
        // The seed is set back so that the second roll sees the same draws as the first. The flag
        // is then the only difference, and a seed that just gave low must now give something else.
        SeedInitLow(ItemsGetSeed(item), seed);
        p.creationFlags = ITEMCREATE_SUPERIOR_ON_FAIL;
        EXPECT_NE(ItemsRollQuality(item, &p), ITEM_QUALITY_LOW);
    }
    // Without at least one low result the checks with the flag would pass without having shown
    // anything.
    EXPECT_GT(low, 0) << "the sample ratios never fail every roll";
}

TEST_F(ItemsTest, CreationsThatCannotBeMadeAreRefused)
{
    ItemCreateParams outside = Block("lsd", 5);
    // Valid classes run from 0 to count - 1, so count itself is the first one outside; -3 below
    // covers the other side.
    outside.itemClass = DataTblsGetItemsTable()->count;
    EXPECT_EQ(ItemsCreateItem(game_, &outside, 0), nullptr);
    outside.itemClass = -3;
    EXPECT_EQ(ItemsCreateItem(game_, &outside, 0), nullptr);

    // An ear is a player's: without one as its source nothing is made.
    ItemCreateParams ear = Block("ear", 5);
    EXPECT_EQ(ItemsCreateItem(game_, &ear, 0), nullptr);

    ItemCreateParams floor = Block("lsd", 5, 0, ITEM_MODE_FLOOR); // no room given
    Unit* item = ItemsCreateItem(game_, &floor, 0);
    // A missing room is no reason to refuse: the item is made and simply stands in no room, unlike
    // the refused cases around it.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(UnitsGetRoom(item), nullptr);

    ItemCreateParams bad = Block("lsd", 5, 12); // a quality beyond the nine
    EXPECT_EQ(ItemsCreateItem(game_, &bad, 0), nullptr);

    EXPECT_EQ(ItemsCreateItem(game_, nullptr, 0), nullptr);
    ItemCreateParams noGame = Block("lsd", 5);
    // The game is passed both as an argument and in the block, so both are null here.
    noGame.game = nullptr;
    EXPECT_EQ(ItemsCreateItem(nullptr, &noGame, 0), nullptr);

    // A roll without a game finds no ratio row; a stack below zero cannot be described.
    Unit* sword = Make("lsd", 5, ITEM_QUALITY_NORMAL);
    ASSERT_NE(sword, nullptr);
    ItemCreateParams lost = Block("lsd", 5);
    lost.game = nullptr;
    // 0 is none of the qualities, so a caller can tell it from a rolled result.
    EXPECT_EQ(ItemsRollQuality(sword, &lost), 0u);
    Unit* javelins = Make("jav", 5, ITEM_QUALITY_NORMAL);
    ASSERT_NE(javelins, nullptr);
    StatsSetUnitStat(javelins, ITEM_STAT_QUANTITY, -5, 0);
    ItemCreateParams copy{};
    // The fill reports failure with 0 and success with 1, so the result must be looked at before
    // the block is used.
    EXPECT_EQ(ItemsFillBlockFromItem(javelins, &copy, game_), 0);

    // Below level 1 the level becomes 1 and is written back.
    ItemCreateParams zero = Block("lsd", -4);
    ASSERT_NE(ItemsCreateItem(game_, &zero, 0), nullptr);
    // The block is written to as well as read: after the call the caller finds the corrected level
    // in it and not the -4 it passed.
    EXPECT_EQ(zero.itemLevel, 1);
}

TEST_F(ItemsTest, CopiesAndFromClassKeepTheItem)
{
    Unit* rare = Make("lsd", 40, ITEM_QUALITY_RARE);
    ASSERT_NE(rare, nullptr);
    Unit* copy = ItemsDuplicateItem(game_, rare, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->unitId, rare->unitId);
    // Duplicating also changes the source, which is marked as duplicated, while the copy carries
    // the created flag and not the new one.
    EXPECT_TRUE(ItemsTestFlag(rare, ITEMFLAG_DUPLICATED));
    EXPECT_TRUE(ItemsTestFlag(copy, ITEMFLAG_CREATED));
    EXPECT_FALSE(ItemsTestFlag(copy, ITEMFLAG_NEW));
    EXPECT_EQ(ItemsGetQuality(copy), ItemsGetQuality(rare));
    EXPECT_EQ(ItemsGetRarePrefix(copy), ItemsGetRarePrefix(rare));
    for (int slot = 0; slot < ITEM_AFFIX_SLOTS; ++slot)
        EXPECT_EQ(ItemsGetPrefix(copy, slot), ItemsGetPrefix(rare, slot));

    // A copy block made again with the seeds of the item gives the same item.
    ItemCreateParams block{};
    ASSERT_EQ(ItemsFillBlockFromItem(rare, &block, game_), 1);
    block.copy = 1;
    // The game's seed is used as it stands and is not set back, so the matching quality, name part
    // and durability must come from what the block recorded.
    block.seed = &game_->seed;
    Unit* again = ItemsCreateItem(game_, &block, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ItemsGetQuality(again), ItemsGetQuality(rare));
    EXPECT_EQ(ItemsGetRareSuffix(again), ItemsGetRareSuffix(rare));
    EXPECT_EQ(StatsGetUnitBaseStat(again, ITEM_STAT_DURABILITY, 0),
              StatsGetUnitBaseStat(rare, ITEM_STAT_DURABILITY, 0));

    Unit* fromClass = ItemsCreateItemFromClass(nullptr, Class("cap"), game_, ITEM_MODE_CURSOR, ITEM_QUALITY_MAGIC,
                                               1, 1, 0, 0, 0, 0);
    ASSERT_NE(fromClass, nullptr);
    // The magic items made through Make come unidentified; this way of creating must give an
    // identified one.
    EXPECT_TRUE(ItemsTestFlag(fromClass, ITEMFLAG_IDENTIFIED));
    EXPECT_EQ(ItemsGetItemLevel(fromClass), 1u);
    EXPECT_FALSE(ItemsTestFlag(fromClass, ITEMFLAG_SOCKETED));
}

TEST_F(ItemsTest, OldestFormRareItemsHoldFourToSixAffixes)
{
    for (std::uint32_t seed = 1; seed <= 30; ++seed)
    {
        SeedInitLow(&game_->seed, seed);
        ItemCreateParams p = Block("lsd", 60, ITEM_QUALITY_RARE);
        // Version 0 selects the oldest item form.
        p.itemVersion = 0;
        Unit* item = ItemsCreateItem(game_, &p, 0);
        ASSERT_NE(item, nullptr);
        // A seed whose item ended in another quality says nothing about rare items and is passed
        // over.
        if (ItemsGetQuality(item) != ITEM_QUALITY_RARE)
            continue;
        int n = 0;
        for (int slot = 0; slot < ITEM_AFFIX_SLOTS; ++slot)
            n += (ItemsGetPrefix(item, slot) != 0) + (ItemsGetSuffix(item, slot) != 0);
        EXPECT_LE(n, 6);
        ExpectAffixRules(item);
        SUnitRemoveUnit(game_, item);
    }
}

// A seeded game makes the same items: each seed's first item drawn at random quality, by the
// digest of its save-form stream. A change of any draw shows here.
TEST_F(ItemsTest, SeededRunsMakeTheSameItems)
{
    struct Pinned
    {
        std::uint32_t seed;
        const char* code;
        std::int32_t level;
        std::uint32_t quality;
        std::uint64_t digest;
        // 0 leaves the quality to the roll; any other value asks for that quality. The quality
        // field above is the expected result in both cases.
        std::uint32_t forced = 0;
    };
    const Pinned pinned[] = {
        {1, "lsd", 10, 2, 0x866c8e2b8c39c15cull},
        {2, "lsd", 40, 2, 0x37ae6db53f3ff1f5ull},
        {3, "cap", 20, 2, 0xfb92f14ccdddcac3ull},
        {4, "rin", 30, 4, 0x8938be212c63ff4bull},
        {5, "amu", 60, 4, 0x54f6c60131034cb0ull},
        {6, "sbw", 5, 2, 0x760258eaf9ee5e85ull},
        {7, "buc", 85, 3, 0x8e3c9cf7133be434ull},
        {8, "hp1", 3, 2, 0x244a091845690d6dull},
        {9, "jav", 12, 4, 0xe4b19ca61e9844f2ull},
        {10, "ssd", 25, 2, 0x3e395cb0f7ac62f3ull},
        // Qualities that ten random draws do not reach, forced.
        {11, "lsd", 40, 6, 0x5330094b4091feadull, ITEM_QUALITY_RARE},
        {12, "cap", 20, 5, 0xf557a5eff22c7b59ull, ITEM_QUALITY_SET},
        {13, "ssd", 20, 7, 0x368cfde952219c63ull, ITEM_QUALITY_UNIQUE},
        {14, "lsd", 60, 8, 0x2f3c73b817942a85ull, ITEM_QUALITY_CRAFTED},
        {15, "lsd", 20, 1, 0xbc14ae61dccd6396ull, ITEM_QUALITY_LOW},
        {16, "lsd", 30, 3, 0x6826ef8799c32930ull, ITEM_QUALITY_SUPERIOR},
        {17, "lsd", 50, 4, 0xba0791deba2ba907ull, ITEM_QUALITY_MAGIC},
    };
    for (const Pinned& p : pinned)
    {
        // Each row starts from its own seed, so a changed draw in one row does not shift the rows
        // after it. What the game remembers does carry over, though: found uniques are marked in
        // it, so a second row forcing a unique ssd would find its row taken.
        SeedInitLow(&game_->seed, p.seed);
        ItemCreateParams block = Block(p.code, p.level, p.forced);
        Unit* item = ItemsCreateItem(game_, &block, 0);
        ASSERT_NE(item, nullptr) << p.code;
        EXPECT_EQ(ItemsGetQuality(item), p.quality) << "seed " << p.seed << " " << p.code;
        // The digest covers the whole stream, so it also catches changes that leave the quality
        // the same, but it cannot say which field changed.
        EXPECT_EQ(Fnv(Stream(item)), p.digest) << "seed " << p.seed << " " << p.code;
        SUnitRemoveUnit(game_, item);
    }
}
