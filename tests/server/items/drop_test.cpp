// Drops: the treasure-class walk against the shares of the sample table's text, the player
// factor of no-drop, nested and sequential classes, quality rolls, random object classes by
// level, and treasure-class items made on the floor with gold multipliers and gold find.
#include <gtest/gtest.h>

#include <cmath>

#include "drop_fixture.h"
#include "model/paths/line_trace.h"
#include "server/items/drop_items.h"
#include "server/items/drop_treasure.h"

namespace
{
// Stands in for the item maker at the end of a treasure-class walk. Picks are only noted down, so
// the tests judge the draws without making items.
struct Recorder
{
    std::vector<ItemDropPick> picks;
    // Zero means no limit.
    std::size_t limit = 0;
};

// The walk hands its context pointer back with every pick, and here that is the Recorder of the
// calling test.
int sRecord(void* context, const ItemDropPick& pick)
{
    auto* r = static_cast<Recorder*>(context);
    r->picks.push_back(pick);
    // The pick is stored before the limit is tested, so with a limit of 2 the second pick is kept
    // and also reports the drop as full.
    return r->limit && r->picks.size() >= r->limit ? ITEMDROP_FULL : ITEMDROP_MADE;
}

std::int32_t sClassNumber(const char* name) { return ExcelCodeIndexFind(DataTblsGetTreasureClassIndex(), name); }
const TreasureClass* sClass(const char* name) { return DataTblsGetTreasureClass(sClassNumber(name)); }

// The (entry, probability) pairs and the no-drop of a row of the treasure class source.
struct RowShares
{
    // Kept apart from the entries because Total() leaves it out; the whole weight of a row is
    // noDrop + Total().
    double noDrop = 0;
    std::vector<std::pair<std::string, double>> entries;
    double Total() const
    {
        double t = 0;
        for (const auto& e : entries)
            t += e.second;
        return t;
    }
};
// Reads the layout of the source text: no-drop in column 8, then pairs of name and probability
// from column 9 on.
RowShares sShares(const std::vector<std::string>& row)
{
    RowShares s;
    s.noDrop = std::stod(row.at(8));
    // The bound needs a full pair, so a name in the last cell with nothing after it is not read.
    // Pairs with an empty name are skipped, as rows differ in how many entries they fill.
    for (std::size_t i = 9; i + 1 < row.size(); i += 2)
        if (!row[i].empty())
            s.entries.emplace_back(row[i], std::stod(row[i + 1]));
    return s;
}
} // namespace

TEST_F(DropTest, TreasureClassDrawsFollowTheSharesOfTheTableText)
{
    Game()->expansion = 1;
    // The shares come from the table's text and not from the loaded records, so a mistake in
    // loading would show up as well as one in the walk.
    const auto rows = TableRows("treasureclassex");
    const RowShares monster = sShares(rows.at("Act 1 Monster"));
    const RowShares potions = sShares(rows.at("Potions Low"));
    ASSERT_EQ(monster.entries.size(), 3u);
    const double all = monster.noDrop + monster.Total();
    double gold = 0, potion = 0, equip = 0;
    // The nested conditional yields a reference to one of the three variables, and the share is
    // assigned to it. An entry that is neither gold nor potions counts as equipment, which works
    // because the row has exactly three entries.
    for (const auto& [name, p] : monster.entries)
        (name == "Gold" ? gold : name == "Potions Low" ? potion : equip) = p / all;
    // Chance of reaching the potion class times the chance of its first entry within it. The
    // remainder, potion - hp, is taken to be all mana potions.
    const double hp = potion * potions.entries.at(0).second / potions.Total();
    // The order here must match the bins filled below: nothing, gold, health potion, mana potion,
    // anything else.
    const std::vector<double> shares = {monster.noDrop / all, gold, hp, potion - hp, equip};

    Unit* source = MakeMonster(10, 10);
    const ItemDropWalk walk{Game(), source, nullptr, 0, 5, 0};
    const std::uint32_t kGold = ExcelMakeCode("gld"), kHp = ExcelMakeCode("hp1"), kMp = ExcelMakeCode("mp1");
    std::vector<double> seen(5, 0);
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i)
    {
        Recorder r;
        // A draw that ends in no-drop also returns 1; it is the empty list of picks that tells it
        // apart.
        ASSERT_EQ(ItemsWalkTreasureClass(walk, sClass("Act 1 Monster"), sRecord, &r), 1);
        ASSERT_LE(r.picks.size(), 1u);
        if (r.picks.empty())
        {
            ++seen[0];
            continue;
        }
        const std::uint32_t code = Code(r.picks[0].itemClass);
        ++seen[code == kGold ? 1 : code == kHp ? 2 : code == kMp ? 3 : 4];
    }
    // Four degrees of freedom: 25 is passed by chance about once in 20,000 runs.
    EXPECT_LT(ChiSquare(seen, shares, kDraws), 25.0);
}

TEST_F(DropTest, NoDropShrinksWithThePlayersOfTheGame)
{
    struct Case
    {
        std::int32_t noDrop;
        std::uint32_t total;
        std::int32_t players;
        std::int32_t weight;
    };
    const Case cases[] = {
        {100, 100, 4, 6},   // q = 0.5^4 = 0.0625: 100 x 0.0625 / 0.9375
        {100, 100, 1, 100}, // one player: unchanged
        {0, 100, 8, 0},     // nothing to scale
        {100, 0, 4, 0},     // no entries: q is 1, and the weight 0
        {100, 80, 4, 8},    // (100/180)^4 = 0.0953: 80 x 0.0953 / 0.9047 = 8.4
    };
    // The no-drop chance q = (noDrop / (noDrop + total)) ^ players is turned back into a weight,
    // total x q / (1 - q), and the fraction is cut off: 6.67 gives 6 and 8.4 gives 8.
    for (const Case& c : cases)
        EXPECT_EQ(ItemsAdjustNoDrop(c.noDrop, c.total, c.players), c.weight) << c.noDrop << " " << c.total;

    Game()->expansion = 1;
    std::vector<Unit*> players;
    // The players stand four apart, from x 10 to 38; the first of them serves as the killer.
    for (int i = 0; i < 8; ++i)
        players.push_back(MakeOwner(10 + 4 * i, 10));
    Unit* source = MakeMonster(12, 20);
    StatsSetUnitStat(source, 100, 8, 0);
    // The killer alone and half of the seven others: (8 - 1) / 2 + 1.
    EXPECT_EQ(ItemsDropPlayerFactor(Game(), source, players[0]), 4);
    // All eight players are still there, and only the monster's stat 100 has changed. The expected
    // factor is 2, the stat's own value, and not the 4 of before.
    StatsSetUnitStat(source, 100, 2, 0);
    EXPECT_EQ(ItemsDropPlayerFactor(Game(), source, players[0]), 2);
    // Puts the factor back to 4 for the draws below.
    StatsSetUnitStat(source, 100, 8, 0);

    const ItemDropWalk walk{Game(), source, players[0], 0, 5, 0};
    constexpr int kDraws = 20000;
    int none = 0;
    for (int i = 0; i < kDraws; ++i)
    {
        Recorder r;
        ItemsWalkTreasureClass(walk, sClass("Act 1 Monster"), sRecord, &r);
        none += r.picks.empty();
    }
    // This is the last case above: four players bring the no-drop weight down to 8 beside entries
    // of 80, so 8 of 88 draws, about 0.091, give nothing. Five sigma is about 0.010, while the
    // unscaled share of 100 / 180 = 0.556 lies far outside.
    const double p = 8.0 / 88.0, sigma = std::sqrt(p * (1 - p) / kDraws);
    EXPECT_NEAR(none / double(kDraws), p, 5 * sigma);

    // Ignoring no-drop drops something every time.
    const ItemDropWalk always{Game(), source, players[0], 0, 5, 1};
    // With no-drop still at work, 200 draws in a row without an empty one would have a chance of
    // (10/11)^200, less than one in a million.
    for (int i = 0; i < 200; ++i)
    {
        Recorder r;
        ItemsWalkTreasureClass(always, sClass("Act 1 Monster"), sRecord, &r);
        EXPECT_EQ(r.picks.size(), 1u);
    }
}

TEST_F(DropTest, NegativePicksTakeEveryEntryInOrderAndClassicGamesSkipExpansionEntries)
{
    const std::int32_t hp = Class("hp1"), mp = Class("mp1"), gold = Class("gld");
    TreasureClass* tc = DataTblsAddTreasureClass("Test Sequence");
    tc->dwPicks = -5; // more picks than the total: the frame ends at the total
    // Set before the entries are written, so that the three slots are there to fill.
    DataTblsSetTreasureClassEntryCount(tc, 3);
    tc->entries[0].wItem = static_cast<std::uint16_t>(hp);
    tc->entries[1].wItem = static_cast<std::uint16_t>(mp);
    tc->entries[1].nFlags = TREASURE_CLASS_EXPANSION_ONLY;
    tc->entries[2].wItem = static_cast<std::uint16_t>(gold);
    // In a sequence the chance acts as a repeat count: 2 makes the first entry come twice. The
    // total is 2 + 1 + 1 = 4, one less than the five picks asked for.
    DataTblsSetTreasureClassEntryChance(tc, 0, 2, false);
    DataTblsSetTreasureClassEntryChance(tc, 1, 1, true);
    DataTblsSetTreasureClassEntryChance(tc, 2, 1, false);

    Unit* source = MakeMonster(10, 10);
    const ItemDropWalk walk{Game(), source, nullptr, 0, 5, 0};
    for (std::uint32_t expansion : {1u, 0u})
    {
        Game()->expansion = expansion;
        Recorder r;
        ASSERT_EQ(ItemsWalkTreasureClass(walk, tc, sRecord, &r), 1);
        std::vector<std::int32_t> got;
        for (const ItemDropPick& p : r.picks)
            got.push_back(p.itemClass);
        // In a classic game the flagged entry is left out and nothing takes its place, so three
        // picks remain instead of four.
        const std::vector<std::int32_t> want =
            expansion ? std::vector<std::int32_t>{hp, hp, mp, gold} : std::vector<std::int32_t>{hp, hp, gold};
        EXPECT_EQ(got, want) << "expansion " << expansion;
    }
}

TEST_F(DropTest, NestedClassesPassTheirEntriesUpAndADeepLoopIsRefused)
{
    Game()->expansion = 1;
    Unit* source = MakeMonster(10, 10);
    const ItemDropWalk walk{Game(), source, nullptr, 0, 10, 0};

    // "Act 1 Boss": three picks, no no-drop, each through nested classes down to an item.
    Recorder boss;
    ASSERT_EQ(ItemsWalkTreasureClass(walk, sClass("Act 1 Boss"), sRecord, &boss), 1);
    EXPECT_EQ(boss.picks.size(), 3u);
    Recorder capped;
    capped.limit = 2;
    // The boss class would give three picks; the recorder reports full on the second, and the
    // third must not arrive.
    ItemsWalkTreasureClass(walk, sClass("Act 1 Boss"), sRecord, &capped);
    EXPECT_EQ(capped.picks.size(), 2u) << "a full maker ends the drop at once";

    // Unique and set entries carry their rows.
    for (const auto& [name, quality] :
         {std::pair{"Uniques Act 1", ITEM_QUALITY_UNIQUE}, {"Sets Act 1", ITEM_QUALITY_SET}})
    {
        Recorder r;
        ItemsWalkTreasureClass(walk, sClass(name), sRecord, &r);
        ASSERT_EQ(r.picks.size(), 1u) << name;
        EXPECT_EQ(r.picks[0].quality, quality) << name;
        // The quality alone is not enough: the pick must also name the row of the unique or set
        // item.
        EXPECT_GE(r.picks[0].qualityIndex, 1) << name;
    }

    // A class that names itself nests until the stack is full and is then refused.
    TreasureClass* loop = DataTblsAddTreasureClass("Test Loop");
    // A new class goes to the end of the table, so its number is the count less one. It has to be
    // read before another class is added.
    const auto self = static_cast<std::uint16_t>(DataTblsGetTreasureClassCount() - 1);
    DataTblsSetTreasureClassEntryCount(loop, 1);
    loop->entries[0].wItem = self;
    // The flag makes wItem count as a treasure class number; without it, as in the sequence test,
    // it holds an item class.
    loop->entries[0].nFlags = TREASURE_CLASS_CLASS;
    DataTblsSetTreasureClassEntryChance(loop, 0, 1, false);
    Recorder r;
    // Returns 0, unlike an ordinary draw without a drop, which returns 1 with no picks.
    EXPECT_EQ(ItemsWalkTreasureClass(walk, loop, sRecord, &r), 0);
    EXPECT_TRUE(r.picks.empty());
}

TEST_F(DropTest, QualityRollFollowsModifiersAndMagicFind)
{
    Unit* source = MakeMonster(10, 10);
    const std::int32_t helm = Class("hlm"), ring = Class("rin");
    // Counts the qualities of 4000 rolls at level 20. The rolls share the monster's seed, which
    // moves on from call to call but starts from a fixed value, so the counts repeat from run to
    // run.
    auto shares = [&](std::int32_t item, std::int32_t mf, std::uint16_t uniqueMod)
    {
        std::map<std::uint32_t, int> seen;
        // The fourth modifier is the one for unique; the rest stay at zero.
        const std::uint16_t mods[ITEMDROP_MODIFIERS] = {0, 0, 0, uniqueMod, 0, 0};
        for (int i = 0; i < 4000; ++i)
            ++seen[ItemsRollTreasureQuality(&source->seed, item, 20, mf, mods)];
        return seen;
    };
    EXPECT_EQ(shares(helm, 0, 1024)[ITEM_QUALITY_UNIQUE], 4000) << "a full unique modifier always gives unique";
    const auto plain = shares(helm, 0, 0), found = shares(helm, 400, 0);
    // The maps are const, so operator[] is not available, and at() throws for a quality that never
    // came up; hence the count() test with zero as the fallback.
    EXPECT_GT(found.count(ITEM_QUALITY_UNIQUE) ? found.at(ITEM_QUALITY_UNIQUE) : 0,
              plain.count(ITEM_QUALITY_UNIQUE) ? plain.at(ITEM_QUALITY_UNIQUE) : 0);
    EXPECT_GT(plain.at(ITEM_QUALITY_MAGIC), 0);
    // Relies on the quality values being in ascending order, with magic and better above superior.
    for (const auto& [quality, n] : shares(helm, -100, 0))
        EXPECT_LE(quality, ITEM_QUALITY_SUPERIOR) << "magic find of -100 skips to superior";
    for (const auto& [quality, n] : shares(ring, 0, 0))
        EXPECT_GE(quality, ITEM_QUALITY_MAGIC) << "an always-magic type";
    const std::uint16_t none[ITEMDROP_MODIFIERS] = {};
    EXPECT_EQ(ItemsRollTreasureQuality(&source->seed, -5, 20, 0, none), 0u) << "no record, no ratio row";
}

TEST_F(DropTest, RandomObjectClassesFollowTheLevelTable)
{
    Game()->expansion = 1;
    const ItemsTable* table = DataTblsGetItemsTable();
    const std::int32_t gold = Class("gld");
    Seed seed;
    // A fixed seed of its own, so the 20000 draws come out the same on each run.
    SeedInitLow(&seed, 12345);
    struct Case
    {
        std::int32_t level;
        std::vector<double> shares; // gold, armour, weapon, misc, nothing
    };
    // At level 0 no record is allowed (levels count from 1), so only gold comes.
    const Case cases[] = {{0, {0.65, 0, 0, 0, 0.35}}, {64, {0.01, 0.37, 0.42, 0.20, 0}}};
    constexpr int kDraws = 20000;
    for (const Case& c : cases)
    {
        std::vector<double> seen(5, 0);
        for (int i = 0; i < kDraws; ++i)
        {
            const std::int32_t k = ItemsPickRandomClass(Game(), &seed, c.level, ITEM_DROP_ANY_TYPE, 1, 0);
            // Order matters: a negative result means no class, and gold has to be picked out
            // before the range tests, which would otherwise count it with the rest. Weapons come
            // first in the class numbers, then armour, then everything else.
            const int bin = k < 0                                         ? 4
                            : k == gold                                   ? 0
                            : k < table->weaponsCount                     ? 2
                            : k < table->weaponsCount + table->armorCount ? 1
                                                                          : 3;
            ++seen[bin];
        }
        // Where a share is 0, ChiSquare adds 1e9 for a single hit in that bin. At level 0 one
        // weapon is therefore enough to fail, while gold is expected 13000 times and nothing 7000
        // times.
        EXPECT_LT(ChiSquare(seen, c.shares, kDraws), 25.0) << "level " << c.level;
    }
    // The limit itself is already refused, so the highest level allowed is one below it.
    EXPECT_EQ(ItemsPickRandomClass(Game(), &seed, ITEM_DROP_LEVEL_LIMIT, ITEM_DROP_ANY_TYPE, 1, 0), -1);
}

TEST_F(DropTest, TreasureItemsLandOnTheFloorWithGoldMultipliersAndGoldFind)
{
    Game()->expansion = 1;
    Unit* source = MakeMonster(20, 20);
    Unit* out[4] = {};
    int count = -1;
    // The class has three picks but the list is capped at 2, so the return value and the count
    // both stop there.
    EXPECT_EQ(ItemsDropTreasureClass(Game(), source, nullptr, sClass("Act 1 Boss"), 0, 0, 0, out, &count, 2), 2);
    EXPECT_EQ(count, 2);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(out[i], nullptr);
        EXPECT_EQ(out[i]->mode, ITEM_MODE_FLOOR);
        EXPECT_NE(UnitsGetRoom(out[i]), nullptr);
        // An item on the floor must carry an expiry frame.
        EXPECT_NE(ItemsData(out[i])->expireFrame, 0u);
    }

    // The same draws with and without a killer whose gold find doubles the pile.
    Unit* killer = MakeOwner(30, 20);
    StatsSetUnitStat(killer, 79, 100, 0);
    auto goldOf = [&](Unit* by, int maximum)
    {
        // Both seeds are put back before each drop, so the calls draw the same pile and only the
        // killer or the maximum can make a difference.
        SeedSet(&source->seed, 777, 666);
        SeedSet(&Game()->seed, 4242, 666);
        Unit* piles[6] = {};
        int n = 0;
        ItemsDropTreasureClass(Game(), source, by, sClass("Gold"), 0, 0, 0, piles, &n, maximum);
        EXPECT_EQ(n, 1);
        // A failed drop gives -1, which the check that the plain amount is above zero then
        // catches.
        return n == 1 ? StatsGetUnitStat(piles[0], 14, 0) : -1;
    };
    const std::int32_t plain = goldOf(nullptr, 6);
    ASSERT_GT(plain, 0);
    EXPECT_EQ(goldOf(killer, 6), plain * 2);
    // With a maximum of 1 the single pile is also the one that fills the drop, so it stays at the
    // plain amount; with 6 there is room left and it doubles.
    EXPECT_EQ(goldOf(killer, 1), plain) << "the item that fills the drop gets no gold find";

    // Refusals: an unknown class number, a list without room.
    EXPECT_EQ(ItemsDropLevelTreasure(Game(), source, nullptr, 60000, 0, 0, 0, out, &count, 4), 0);
    EXPECT_EQ(ItemsDropTreasureClass(Game(), source, nullptr, sClass("Gold"), 0, 0, 0, out, &count, 0), 0);
    // A refused drop still writes the count, which does not keep the 2 from the first drop.
    EXPECT_EQ(count, 0);
}

TEST_F(DropTest, ObjectDropsEarsAndPotionCodes)
{
    Game()->expansion = 1;
    const CollisnPoint at{20, 20};
    Unit* gold = ItemsDropRandomGold(Game(), rooms_[0], &at);
    ASSERT_NE(gold, nullptr);
    EXPECT_TRUE(ItemsCheckItemType(gold, ITEM_TYPE_GOLD));
    EXPECT_EQ(gold->mode, ITEM_MODE_FLOOR);
    // Gold dropped this way must not be marked as new.
    EXPECT_FALSE(ItemsTestFlag(gold, ITEMFLAG_NEW));
    EXPECT_GT(StatsGetUnitStat(gold, 14, 0), 0);
    // Without a room there is nowhere to put the pile, and the result is null.
    EXPECT_EQ(ItemsDropRandomGold(Game(), nullptr, &at), nullptr);

    Unit* player = MakeOwner(30, 20);
    Unit* ear = ItemsDropPlayerEar(Game(), player);
    ASSERT_NE(ear, nullptr);
    EXPECT_TRUE(ItemsCheckItemType(ear, ITEM_TYPE_EAR));
    EXPECT_EQ(ear->mode, ITEM_MODE_FLOOR);
    EXPECT_EQ(ItemsDropPlayerEar(Game(), MakeMonster(40, 20)), nullptr) << "only players have ears";

    // A unit that carries an item code drops that item; an unknown code is refused.
    Unit* carrier = MakeMonster(50, 20);
    carrier->dropItemCode = ExcelMakeCode("key");
    // The request allows any type, yet the code on the carrier decides what is made.
    Unit* key = ItemsCreateDropByCode(Game(), carrier, 0, nullptr, nullptr, ITEM_DROP_ANY_TYPE, 0);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(ItemsGetCode(key), ExcelMakeCode("key"));
    carrier->dropItemCode = ExcelMakeCode("zzz");
    EXPECT_EQ(ItemsCreateDropByCode(Game(), carrier, 0, nullptr, nullptr, ITEM_DROP_ANY_TYPE, 0), nullptr);

    // Act 1: the first potions on normal, two steps up on the harder difficulties.
    EXPECT_EQ(ItemsGetHealthPotionCode(player), ExcelMakeCode("hp1"));
    EXPECT_EQ(ItemsGetManaPotionCode(player), ExcelMakeCode("mp1"));
    Game()->difficulty = 2;
    EXPECT_EQ(ItemsGetHealthPotionCode(player), ExcelMakeCode("hp3"));
    // The game is still on difficulty 2 here, but without a unit that setting doesn't count.
    EXPECT_EQ(ItemsGetManaPotionCode(nullptr), ExcelMakeCode("mp1")) << "no unit, no room: act 1, normal";
}

TEST_F(DropTest, ClassicGamesTradeAThrowablePickForTheFallbackSword)
{
    const std::int32_t knives = Class("tkf");
    TreasureClass* tc = DataTblsAddTreasureClass("Test Throwing");
    // The number of picks is left as the new class has it, and the checks below expect it to give
    // one pick.
    DataTblsSetTreasureClassEntryCount(tc, 1);
    tc->entries[0].wItem = static_cast<std::uint16_t>(knives);
    DataTblsSetTreasureClassEntryChance(tc, 0, 1, false);
    Unit* source = MakeMonster(10, 10);
    const ItemDropWalk walk{Game(), source, nullptr, ITEM_QUALITY_NORMAL, 10, 0};
    // The same class is walked twice: an expansion game keeps the knives, a classic game gets the
    // sword in their place.
    for (const auto& [expansion, want] : {std::pair{1u, knives}, {0u, Class("lsd")}})
    {
        Game()->expansion = expansion;
        Recorder r;
        ASSERT_EQ(ItemsWalkTreasureClass(walk, tc, sRecord, &r), 1);
        ASSERT_EQ(r.picks.size(), 1u) << "the pick given back is counted once";
        EXPECT_EQ(r.picks[0].itemClass, want) << "expansion " << expansion;
    }
}
