// Item requirements: strength and dexterity with the requirement percent and the ethereal
// reduction, level requirements of every quality, and identification.
#include <gtest/gtest.h>

#include "item_tables.h"
#include "model/items/item_requirements.h"
#include "model/items/item_sockets.h"

class ItemRequirements : public ItemTables
{
  protected:
    // Every call makes a new unit with its own id, so players from different cases never share
    // stats. Stats 0, 2 and 12 hold strength, dexterity and level.
    Unit* player(std::int32_t strength, std::int32_t dexterity, std::int32_t level)
    {
        Unit* p = unit(UNIT_PLAYER, 900 + count_++);
        StatsSetUnitStat(p, 0, strength, 0);
        StatsSetUnitStat(p, 2, dexterity, 0);
        StatsSetUnitStat(p, 12, level, 0);
        return p;
    }
    Unit* sword()
    {
        Unit* it = item("swd"); // reqstr 50, reqdex 20, levelreq 5
        ItemsSetVersion(it, 101);
        ItemsSetQuality(it, ITEM_QUALITY_NORMAL);
        // Needed for a positive answer: an unidentified item is refused even when all its
        // requirements are met.
        ItemsSetFlag(it, ITEMFLAG_IDENTIFIED, 1);
        return it;
    }
    int count_ = 0;
};

TEST_F(ItemRequirements, StrengthDexterityAndLevelWithTheirAdjustments)
{
    // The percentage applies to strength and dexterity but not to level: 50 - 10 = 40 and 20 - 4 =
    // 16. Ethereal takes a flat 10 off both. In the last case both requirements fall to 0, yet a
    // player with 0 strength still fails the strength check.
    struct Case
    {
        const char* what;
        std::int32_t percent;
        bool ethereal;
        std::int32_t strength, dexterity, level;
        int strengthOk, dexterityOk, levelOk;
    } cases[] = {
        {"exactly enough", 0, false, 50, 20, 5, 1, 1, 1},
        {"one short each", 0, false, 49, 19, 4, 0, 0, 0},
        {"-20 percent: 40 and 16", -20, false, 40, 16, 5, 1, 1, 1},
        {"-20 percent, one short", -20, false, 39, 15, 5, 0, 0, 1},
        {"ethereal: 10 less", 0, true, 40, 10, 5, 1, 1, 1},
        {"ethereal, one short", 0, true, 39, 9, 5, 0, 0, 1},
        {"no strength at all", -100, false, 0, 20, 5, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Unit* it = sword();
        if (c.percent)
            StatsSetUnitStat(it, 91, c.percent, 0);
        ItemsSetFlag(it, ITEMFLAG_ETHEREAL, c.ethereal);
        // Started at -1, which is neither answer, so an output left unwritten would fail the
        // checks.
        int s = -1, d = -1, l = -1;
        const int usable = ItemsCheckRequirements(it, player(c.strength, c.dexterity, c.level), 0, &s, &d, &l);
        EXPECT_EQ(s, c.strengthOk);
        EXPECT_EQ(d, c.dexterityOk);
        EXPECT_EQ(l, c.levelOk);
        EXPECT_EQ(usable, c.strengthOk && c.dexterityOk && c.levelOk);
    }

    Unit* hidden = sword();
    ItemsSetFlag(hidden, ITEMFLAG_IDENTIFIED, 0);
    int s = 0;
    EXPECT_EQ(ItemsCheckRequirements(hidden, player(200, 200, 90), 0, &s, nullptr, nullptr), 0);
    EXPECT_EQ(s, 1) << "met, but unidentified";
    // s still holds 1 from the previous call, so the 0 below proves that a null item clears the
    // output as well as returning 0.
    EXPECT_EQ(ItemsCheckRequirements(nullptr, player(1, 1, 1), 0, &s, nullptr, nullptr), 0);
    EXPECT_EQ(s, 0);
}

TEST_F(ItemRequirements, LevelRequirementByQualityAffixesSocketsAndBonus)
{
    Unit* crafted = sword();
    ItemsSetQuality(crafted, ITEM_QUALITY_CRAFTED);
    ItemsSetSuffix(crafted, 1, 0); // levelreq 20
    ItemsSetSuffix(crafted, 2, 1); // levelreq 30
    // Only the higher affix requirement counts, so 30 is the base and the 20 is not added. The
    // crafted surcharges of 10 and 6 go on top, making 46.
    EXPECT_EQ(ItemsCalcLevelRequirement(crafted, nullptr), 30 + 10 + 6);

    Unit* magic = sword();
    ItemsSetQuality(magic, ITEM_QUALITY_MAGIC);
    // Prefixes and suffixes share one row numbering with the suffixes first, so prefix rows start
    // after kSuffixes. The last argument is the affix slot.
    ItemsSetPrefix(magic, kSuffixes + 1, 0); // 12
    ItemsSetSuffix(magic, 3, 0);             // 8
    EXPECT_EQ(ItemsCalcLevelRequirement(magic, nullptr), 12);
    // The requirement is the highest of base record, prefix and suffix: here max(5, 3, 8) = 8.
    // Clearing the suffix with row 0 then leaves the base's 5.
    ItemsSetPrefix(magic, kSuffixes + 2, 0); // 3: the base record's 5 holds
    EXPECT_EQ(ItemsCalcLevelRequirement(magic, nullptr), 8);
    ItemsSetSuffix(magic, 0, 0);
    EXPECT_EQ(ItemsCalcLevelRequirement(magic, nullptr), 5);

    // A socketed item's requirement counts; the bonus stat comes last, never below 0.
    Inventory* sockets = InventoryAlloc(0, magic);
    Unit* rune = item("rn1");
    ItemsSetQuality(rune, ITEM_QUALITY_MAGIC);
    ItemsSetSuffix(rune, 2, 0);
    // The rune's suffix asks for 30, which outranks the sword's own 5. The bonus is then applied
    // to that maximum: 30 - 7 = 23, while 30 - 70 is held at 0.
    InventoryAddSocketedItem(sockets, rune);
    EXPECT_EQ(ItemsCalcLevelRequirement(magic, nullptr), 30);
    StatsSetUnitStat(magic, 92, -7, 0);
    EXPECT_EQ(ItemsCalcLevelRequirement(magic, nullptr), 23);
    StatsSetUnitStat(magic, 92, -70, 0);
    EXPECT_EQ(ItemsCalcLevelRequirement(magic, nullptr), 0);
}

TEST_F(ItemRequirements, UsableEquipment)
{
    Unit* it = sword();
    EXPECT_TRUE(ItemsIsEquipmentUsable(it));
    ItemsSetFlag(it, ITEMFLAG_BROKEN, 1);
    EXPECT_FALSE(ItemsIsEquipmentUsable(it));
    // A unit that is not an item passes the check, whereas null does not.
    EXPECT_TRUE(ItemsIsEquipmentUsable(player(1, 1, 1)));
    EXPECT_FALSE(ItemsIsEquipmentUsable(nullptr));
}
