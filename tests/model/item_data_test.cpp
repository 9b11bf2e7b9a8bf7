// The item data record: defaults for non-items, the level floor, names that do not fit.
#include <gtest/gtest.h>

#include <cstring>

#include "model/items/item_data.h"
#include "model/units/unit.h"

namespace
{
// Pairs an item that has an item data record with a monster that has none, so one object serves
// both the normal and the neutral case. The destructor frees the record while its unit still
// exists, then the units.
struct Units
{
    Unit* item = UnitsAlloc(0, UNIT_ITEM);
    Unit* monster = UnitsAlloc(0, UNIT_MONSTER);
    Units() { ItemsAllocData(0, item); }
    ~Units()
    {
        ItemsFreeData(0, item);
        UnitsFree(item);
        UnitsFree(monster);
    }
};
} // namespace

TEST(ItemData, FreshRecordIsZeroWithNoOwner)
{
    Units u;
    const ItemData* d = ItemsData(u.item);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ownerId, UNIT_NO_ID);
    EXPECT_EQ(d->quality, 0u) << "not normal until the creator says so";
    EXPECT_EQ(d->itemFlags, 0u);
    EXPECT_EQ(d->holder, nullptr);
    EXPECT_EQ(ItemsGetInvPage(u.item), 0);
}

TEST(ItemData, NonItemsReadTheNeutralValues)
{
    Units u;
    EXPECT_EQ(ItemsGetQuality(u.monster), ITEM_QUALITY_NORMAL);
    EXPECT_EQ(ItemsGetQuality(nullptr), ITEM_QUALITY_NORMAL);
    EXPECT_EQ(ItemsGetInvPage(u.monster), 255);
    EXPECT_EQ(ItemsGetSavedPage(u.monster), 255);
    EXPECT_EQ(ItemsGetNameLevel(u.monster), 1);
    EXPECT_EQ(ItemsGetItemLevel(u.monster), 1u);
    EXPECT_EQ(ItemsGetName(u.monster), nullptr);
    EXPECT_FALSE(ItemsIsMagicOrBetter(u.monster));
    // The test passes only if the setter checks for a record first, since a monster has no item
    // data to write to.
    ItemsSetFlag(u.monster, ITEMFLAG_IDENTIFIED, 1); // no record: nothing to write
    EXPECT_EQ(ItemsTestFlag(u.monster, ITEMFLAG_IDENTIFIED), 0u);
}

TEST(ItemData, LevelNeverBelowOneAndStoredBack)
{
    Units u;
    // The getter has to run before the field is read: the fresh record holds 0, and it is this
    // call that raises it to 1.
    EXPECT_EQ(ItemsGetItemLevel(u.item), 1u);
    EXPECT_EQ(ItemsData(u.item)->itemLevel, 1u) << "the getter stores the floor back";
    for (int level : {0, -5})
    {
        ItemsSetItemLevel(u.item, level);
        EXPECT_EQ(ItemsData(u.item)->itemLevel, 1u) << level;
    }
    ItemsSetItemLevel(u.item, 42);
    EXPECT_EQ(ItemsGetItemLevel(u.item), 42u);
}

TEST(ItemData, QualitiesFourToNineAreMagicOrBetter)
{
    Units u;
    // The loop starts below the range and ends one past it, so both edges are tested: 3 against 4,
    // and 9 against 10.
    for (std::uint32_t q = 0; q <= 10; ++q)
    {
        ItemsSetQuality(u.item, q);
        EXPECT_EQ(ItemsIsMagicOrBetter(u.item), q >= 4 && q <= 9) << q;
    }
}

TEST(ItemData, NamesAreCutToTheFieldAndAffixSlotsBounded)
{
    Units u;
    ItemsSetName(u.item, "abcdefghijklmnopqrstuvwxyz");
    // Of 26 letters the first 17 are kept, a to q, followed by the terminator.
    EXPECT_STREQ(ItemsGetName(u.item), "abcdefghijklmnopq");
    ItemsSetName(u.item, "Bo");
    EXPECT_STREQ(ItemsGetName(u.item), "Bo");
    // Index 5 held the letter f of the longer name. A plain string copy of "Bo" would stop after
    // index 2 and leave it there.
    EXPECT_EQ(ItemsData(u.item)->name[5], 0) << "the rest of the old name is cleared";

    ItemsSetPrefix(u.item, 7, 2);
    // Slots run from 0 to 2. The writes to 3 and -1 are dropped, and the read of slot 2 afterwards
    // shows that it still holds 7.
    ItemsSetPrefix(u.item, 9, 3);
    ItemsSetSuffix(u.item, 9, -1);
    EXPECT_EQ(ItemsGetPrefix(u.item, 2), 7);
    EXPECT_EQ(ItemsGetPrefix(u.item, 3), 0);
    EXPECT_EQ(ItemsGetSuffix(u.item, -1), 0);
}

TEST(ItemData, FlagWordsSetAndClearMasks)
{
    Units u;
    ItemsSetFlag(u.item, ITEMFLAG_IDENTIFIED | ITEMFLAG_ETHEREAL, 1);
    ItemsSetFlag(u.item, ITEMFLAG_IDENTIFIED, 0);
    EXPECT_EQ(ItemsGetFlags(u.item), ITEMFLAG_ETHEREAL);
    EXPECT_NE(ItemsIsEthereal(u.item), 0u);
    ItemsSetActionFlag(u.item, 0x30, 1);
    // The test returns the masked bits, not 1, so a caller should compare with 0 or with the mask.
    EXPECT_EQ(ItemsTestActionFlag(u.item, 0x10), 0x10u);
    std::uint32_t word = 0;
    ItemsFlagsSet(&word, 0x5, 1);
    ItemsFlagsSet(&word, 0x1, 0);
    EXPECT_EQ(ItemsFlagsTest(word, 0xF), 0x4u);
    ItemsInitSeed(u.item);
    // Initialising gives a fixed starting seed, the same for each item, so a varied one has to be
    // set afterwards.
    EXPECT_EQ(ItemsGetSeed(u.item)->low, 1u);
    EXPECT_EQ(ItemsGetSeed(u.item)->high, 666u);
}
