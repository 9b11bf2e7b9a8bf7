// Item prices: buy, sell and repair of a table of items at one vendor (sell x2, buy / 4,
// repair x1, max buy 5000), stacks, quality, durability, discounts, quests and gambling.
#include <gtest/gtest.h>

#include "item_rules_tables.h"
#include "model/items/item_prices.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_list.h"

// Creates one player for each test and prices everything through price(), which fixes the player
// and the vendor so that a test varies only the item, the transaction and the quests.
class ItemPrices : public ItemRules
{
  protected:
    void SetUp() override
    {
        ItemRules::SetUp();
        player = unit(UNIT_PLAYER, 1);
        // This is the level 30 that the gambling formula below is worked out with, so changing it
        // changes the expected gamble price.
        StatsSetUnitStat(player, 12, 30, 0);
    }
    std::int32_t price(Unit* it, std::int32_t transaction, const QuestRecord* quests = nullptr)
    {
        return ItemsCalcPrice(player, it, 0, quests, kVendor, transaction);
    }
    // Stat 73 is the maximum durability and 72 the current one. The undamaged price of the axe is
    // 200, and the repair cost follows the missing part: at 10 of 40 it is 200 * 30 / 40 = 150.
    Unit* axe(std::int32_t durability, std::int32_t maximum = 40)
    {
        Unit* it = plain("axe");
        StatsSetUnitStat(it, 73, maximum, 0);
        StatsSetUnitStat(it, 72, durability, 0);
        return it;
    }
    Unit* player = nullptr;
};

TEST_F(ItemPrices, ATableOfItemsBuysSellsAndRepairs)
{
    struct Case
    {
        const char* what;
        Unit* it;
        std::int32_t buy, sell, repair;
    };
    // Half of 200 is 100, and the vendor's rates apply to that: buy 200, sell 100 / 4 = 25, repair
    // 100 * 30 / 40 = 75.
    Unit* lowQuality = axe(10);
    ItemsSetQuality(lowQuality, ITEM_QUALITY_LOW);
    Unit* ethereal = axe(10);
    ItemsSetFlag(ethereal, ITEMFLAG_ETHEREAL, 1);
    // With no durability left the selling price drops to the floor of 1, while the buying price
    // stays at 400.
    Unit* brokenEthereal = axe(0);
    ItemsSetFlag(brokenEthereal, ITEMFLAG_ETHEREAL, 1);
    Unit* knives = plain("tkn");
    StatsSetUnitStat(knives, ITEM_STAT_QUANTITY, 20, 0);
    Unit* arrows = plain("arr");
    StatsSetUnitStat(arrows, ITEM_STAT_QUANTITY, 100, 0);
    Unit* armour = plain("plt");
    // The defence scales the armour's price. The result of 375 is divided by 4 when sold, and
    // 93.75 is cut to 93.
    StatsSetUnitStat(armour, 31, 15, 0);
    Unit* magic = axe(20);
    ItemsSetQuality(magic, ITEM_QUALITY_MAGIC);
    // Multipliers are in units of 1024, so 1536 is 1.5 and 2048 is 2. Each affix adds its own
    // extra, worked out from the base price of 200 and not from the sum so far.
    ItemsSetPrefix(magic, kSuffixes + 2, 0); // multiply 1536, add 20
    ItemsSetSuffix(magic, 2, 0);             // multiply 2048, add 100
    // Priced like a plain axe: the prefix adds nothing until the item is identified, and the
    // repair price is 0 although half the durability is gone.
    Unit* unidentified = axe(20);
    ItemsSetQuality(unidentified, ITEM_QUALITY_MAGIC);
    ItemsSetPrefix(unidentified, kSuffixes + 2, 0);
    ItemsSetFlag(unidentified, ITEMFLAG_IDENTIFIED, 0);
    Unit* classWeapon = plain("stf");

    const Case cases[] = {
        // 200: buy 400, sell 50; repair 200 * 30 / 40
        {"axe at 10 of 40", axe(10), 400, 50, 150},
        {"full durability repairs for the floor", axe(40), 400, 50, 1},
        {"low quality is worth half", lowQuality, 200, 25, 75},
        // ethereal sells for a quarter and is never repaired
        {"ethereal", ethereal, 400, 12, 0},
        {"ethereal at durability 0", brokenEthereal, 400, 1, 0},
        // autostack: 2048 * 20 / 1024 = 40 each; a refill of 40 costs 80
        {"auto-stacking knives", knives, 80, 10, 80},
        // one arrow costs 1 (divisor 350): buy x100, sell rounds to the floor
        {"a stack of arrows", arrows, 200, 1, 0},
        // 500 * 15 / 20 = 375
        {"armour by its defence", armour, 750, 93, 0},
        // extras 200 * 1.5 + 20 = 320 and 200 * 2 + 100 = 500 make 1020; repair at 20 of 40
        {"magic with two affixes", magic, 2040, 255, 510},
        {"unidentified magic", unidentified, 400, 50, 0},
        // a class's item sells for a quarter more
        {"a class's weapon", classWeapon, 800, 25, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(price(c.it, ITEMS_PRICE_BUY), c.buy) << c.what;
        EXPECT_EQ(price(c.it, ITEMS_PRICE_SELL), c.sell) << c.what;
        EXPECT_EQ(price(c.it, ITEMS_PRICE_REPAIR), c.repair) << c.what;
    }
}

TEST_F(ItemPrices, StartItemsDiscountsQuestsAndTheVendorsLimit)
{
    Unit* start = axe(10);
    ItemsSetFlag(start, ITEMFLAG_START_ITEM, 1);
    for (std::int32_t transaction : {ITEMS_PRICE_BUY, ITEMS_PRICE_SELL, ITEMS_PRICE_GAMBLE, ITEMS_PRICE_REPAIR})
        EXPECT_EQ(price(start, transaction), 1) << transaction;
    Unit* arrows = plain("arr");
    ItemsSetFlag(arrows, ITEMFLAG_START_ITEM, 1);
    // The check for repairable items comes before the fixed price of 1 for start items, otherwise
    // this would be 1.
    EXPECT_EQ(price(arrows, ITEMS_PRICE_REPAIR), 0) << "what cannot be repaired costs nothing to repair";

    Unit* it = axe(10);
    // A discount of 120 is held at 99, so 1 percent of 400 remains, which is 4.
    StatsSetUnitStat(player, 87, 120, 0);
    EXPECT_EQ(price(it, ITEMS_PRICE_BUY), 4) << "a discount stops at 99 percent";
    EXPECT_EQ(price(it, ITEMS_PRICE_SELL), 50) << "selling takes no discount";
    // The player is shared by the rest of the test, so the discount is removed before the quest
    // prices are checked.
    StatsSetUnitStat(player, 87, 0, 0);

    QuestRecord* quests = QuestRecordAlloc(0);
    EXPECT_EQ(price(it, ITEMS_PRICE_BUY, quests), 400) << "quest 3 not done";
    // With the flag set, buying and repairing cost half and selling pays double: 400 becomes 200,
    // 150 becomes 75 and 50 becomes 100.
    QuestRecordSetFlag(quests, 3, 1);
    EXPECT_EQ(price(it, ITEMS_PRICE_BUY, quests), 200);
    EXPECT_EQ(price(it, ITEMS_PRICE_SELL, quests), 100);
    EXPECT_EQ(price(it, ITEMS_PRICE_REPAIR, quests), 75);
    QuestRecordFree(0, quests);

    Unit* rich = plain("ax2");
    StatsSetUnitStat(rich, ITEM_STAT_QUANTITY, 1, 0);
    ItemsSetQuality(rich, ITEM_QUALITY_UNIQUE);
    // The unique's extra is 2000 * 3072 / 1024 + 7 = 6007, added to the base of 2000. Buying
    // doubles the 8007 to 16014.
    ItemsSetQualityIndex(rich, 1); // cost mult 3072, add 7
    EXPECT_EQ(price(rich, ITEMS_PRICE_SELL), 2001) << "2000 + 6007 = 8007 / 4, not limited";
    EXPECT_EQ(price(rich, ITEMS_PRICE_BUY), 16014);
    EXPECT_EQ(ItemsCalcPrice(player, rich, 0, nullptr, 12345, ITEMS_PRICE_BUY), ITEMS_PRICE_NONE)
        << "no vendor row: nothing is for sale";
    EXPECT_EQ(ItemsCalcPrice(nullptr, rich, 0, nullptr, kVendor, 0), ITEMS_PRICE_NONE);
    EXPECT_EQ(ItemsCalcPrice(player, player, 0, nullptr, kVendor, 0), ITEMS_PRICE_NONE);
}

TEST_F(ItemPrices, LargeValuesDoNotWrap)
{
    // 500 * 10,000,000 passes 32 bits; the price itself (250,000,000) does not.
    Unit* armour = plain("plt");
    // 500 * 10,000,000 / 20 needs a 64-bit product before the division brings it back into range.
    StatsSetUnitStat(armour, 31, 10000000, 0);
    // Dividing first costs a little precision: 250,000,000 / 1024 is cut to 244140, and times 2048
    // that is 499,998,720 instead of 500,000,000.
    EXPECT_EQ(price(armour, ITEMS_PRICE_BUY), 244140 * 2048) << "a large price is divided before it is scaled";
    EXPECT_EQ(price(armour, ITEMS_PRICE_SELL), 5000) << "the vendor's max buy";
    StatsSetUnitStat(armour, ITEM_STAT_QUANTITY, 500, 0);
    // The quantity multiplies the price past what 32 bits can hold. It is clamped to the largest
    // value, where a wrap would give a negative or small price.
    EXPECT_EQ(price(armour, ITEMS_PRICE_BUY), INT32_MAX) << "a price past 2^31 stops there";
}

TEST_F(ItemPrices, GamblingRingsAndWeaponsByLevel)
{
    Unit* ring = plain("rin");
    EXPECT_EQ(price(ring, ITEMS_PRICE_GAMBLE), 700) << "a ring costs its gamble cost";
    StatsSetUnitStat(player, 87, 10, 0);
    // 700 * 90 / 100 = 630. Gambling takes the discount, as buying does.
    EXPECT_EQ(price(ring, ITEMS_PRICE_GAMBLE), 630) << "less the discount";
    StatsSetUnitStat(player, 87, 0, 0);
    ItemsSetVersion(ring, 0);
    EXPECT_EQ(price(ring, ITEMS_PRICE_GAMBLE), 700);

    // Level 30, uber level 20: U = 501, no ultra code: W = 0. N = 200, uber cost 2000:
    // A = (200 * 9499 + 2000 * 501) / 10000 = 290; E = (30 - 5 + 0) * 250 / 3 = 2083;
    // price = (61 / 3 + 20) * 2373 / 15 = 40 * 2373 / 15 = 6328.
    Unit* weapon = plain("axe");
    // Each division is cut to a whole number before the next step. Keeping 61 / 3 as 20.33 would
    // give about 6380, so the order of operations is part of the result.
    EXPECT_EQ(price(weapon, ITEMS_PRICE_GAMBLE), 6328);
}

TEST_F(ItemPrices, TotalRepairVisitsOnlyWhatNeedsWork)
{
    Unit* who = holder(UNIT_PLAYER, 2);
    Unit* worn = axe(10);
    Unit* full = axe(40);
    wear(who, worn, 4);
    wear(who, full, 5);
    std::vector<Unit*> seen;
    // The lambda captures nothing, so it can be passed as a plain function pointer. The vector
    // reaches it through the context argument, which is handed back on each call.
    const std::int32_t total = ItemsGetTotalRepairCost(&seen, who, kVendor, 0, nullptr,
                                                       [](void* context, Unit* item, Unit*) {
        static_cast<std::vector<Unit*>*>(context)->push_back(item);
    });
    // Only the worn axe is charged. Priced on its own, the full one would cost the repair floor of
    // 1 and make this 151, so the total has to skip undamaged items before it asks for a price.
    EXPECT_EQ(total, 150);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], worn);
}
