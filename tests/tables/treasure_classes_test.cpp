// Treasure classes: generated item-type classes, table rows and their entries, the
// probability ranges, modifiers, level groups and chest classes.
#include <gtest/gtest.h>

#include <string>

#include "tables/table_folder.h"
#include "tables/treasure_classes.h"

namespace
{
// Item types: 0 "weap" (treasure classes), 1 "armo" (none), 2 "misc" with rarity 3.
struct Item
{
    const char* code;
    int type, level, version, quest, spawnable;
};
// An item's number is its place here; SetUp adds the codes in the same order, so the callbacks can
// index the array directly.
const Item kItems[] = {
    {"axe", 0, 5, 0, 0, 1}, {"swd", 0, 6, 0, 0, 1}, {"bow", 0, 7, 100, 0, 1}, {"qst", 0, 5, 0, 1, 1},
    {"nos", 0, 5, 0, 0, 0}, {"cap", 1, 5, 0, 0, 1}, {"key", 2, 4, 0, 0, 1},   {"elx", 2, 5, 100, 0, 1},
};
const int kTypeTc[] = {1, 0, 1};
const int kTypeRarity[] = {0, 0, 3};

// Refusing numbers outside 0 to 2 keeps both type arrays from being read past their ends.
bool sItemType(std::int32_t type, TreasureClassItemType* out)
{
    if (type < 0 || type > 2)
        return false;
    *out = {kTypeTc[type], kTypeRarity[type]};
    return true;
}

// The output takes its fields in another order than Item has them: quest, spawnable, level,
// version, type.
bool sBaseItem(std::int32_t item, TreasureClassBaseItem* out)
{
    if (item < 0 || item >= static_cast<std::int32_t>(std::size(kItems)))
        return false;
    const Item& i = kItems[item];
    *out = {i.quest, i.spawnable, i.level, i.version, i.type};
    return true;
}

bool sIsOfType(std::int32_t item, std::int32_t type)
{
    return item >= 0 && item < static_cast<std::int32_t>(std::size(kItems)) && kItems[item].type == type;
}

// Knows only row 1, the place SetUp gives Skullsplitter, and ties it to item 1, swd. The outputs
// are written even when the answer is false.
bool sUniqueItem(std::int32_t row, std::int32_t* item, std::int32_t* level)
{
    *item = 1;
    *level = 0;
    return row == 1;
}

class TreasureClasses : public TableFolder
{
  protected:
    void SetUp() override
    {
        // The base goes first: it stages the folder and sets text mode 1, which the last line here
        // replaces with 0.
        TableFolder::SetUp();
        types_ = ExcelCreateIndex(__FILE__, __LINE__);
        // The order of adding decides the number: weap 0, armo 1, misc 2, as sItemType and kItems
        // expect.
        for (const char* code : {"weap", "armo", "misc"})
            ExcelIndexAdd(types_, ExcelMakeCode(code));
        codes_ = ExcelCreateIndex(__FILE__, __LINE__);
        for (const Item& item : kItems)
            ExcelIndexAdd(codes_, ExcelMakeCode(item.code));
        uniques_ = ExcelCreateIndex(__FILE__, __LINE__);
        // Takes row 0, so that Skullsplitter lands on row 1.
        ExcelCodeIndexAdd(uniques_, "Unused");
        ExcelCodeIndexAdd(uniques_, "Skullsplitter");
        sets_ = ExcelCreateIndex(__FILE__, __LINE__);
        ExcelCodeIndexAdd(sets_, "Wanderer's Cap");
        // The last callback stays null, so the set entry in the test below finds no base item.
        const TreasureClassLinks links{
            types_,    codes_,    uniques_,  sets_,       3,      static_cast<std::int32_t>(std::size(kItems)),
            sItemType, sBaseItem, sIsOfType, sUniqueItem, nullptr};
        DataTblsSetTreasureClassLinks(&links);
        DataTblsSetTextMode(0);
    }
    void TearDown() override
    {
        // The tables and the links go before the indexes, so the links never point at a freed
        // index.
        DataTblsFreeTreasureClasses();
        DataTblsFreeMonItemPercent();
        DataTblsSetTreasureClassLinks(nullptr);
        for (ExcelIndex* index : {types_, codes_, uniques_, sets_})
            ExcelFreeIndex(index);
        TableFolder::TearDown();
    }
    // Goes from the name to its number and on to the record. An unknown name ends as null, which
    // the tests use to show that a class was not made.
    static const TreasureClass* named(const char* name)
    {
        return DataTblsGetTreasureClass(ExcelCodeIndexFind(DataTblsGetTreasureClassIndex(), name));
    }
    ExcelIndex* types_ = nullptr;
    ExcelIndex* codes_ = nullptr;
    ExcelIndex* uniques_ = nullptr;
    ExcelIndex* sets_ = nullptr;
};

TEST_F(TreasureClasses, ItemTypeClassesAndTableRows)
{
    // Gear A and the two chests draw on Mixed, and the three Gears share group 1. The row without
    // a name ends the table, so the row after it is never loaded.
    putText(
        "treasureclassex",
        "treasure class\tpicks\tgroup\tlevel\tunique\tnodrop\titem1\tprob1\titem2\tprob2\titem3\tprob3\titem4\tprob4\n"
        "Mixed\t0\t0\t0\t0\t0\taxe\t5\tbow\t3\tkey\t2\t\t0\n"
        "Gear A\t2\t1\t0\t50\t100\t\"Mixed,mul=1024,cu=300\"\t4\tSkullsplitter\t1\tWanderer's Cap\t1\tnothing\t9\n"
        "Gear B\t1\t1\t10\t0\t0\tswd\t-1\tcap\t1\t\t0\t\t0\n"
        "Gear C\t1\t1\t20\t0\t0\tcap\t1\t\t0\t\t0\t\t0\n"
        "Act 1 Chest A\t1\t0\t0\t0\t0\tMixed\t1\t\t0\t\t0\t\t0\n"
        "Act 5 (H) Chest C\t1\t0\t0\t0\t0\tMixed\t1\t\t0\t\t0\t\t0\n"
        "\t1\t0\t0\t0\t0\tcap\t1\t\t0\t\t0\t\t0\n"
        "After The End\t1\t0\t0\t0\t0\tcap\t1\t\t0\t\t0\t\t0\n");
    ASSERT_EQ(DataTblsLoadTreasureClasses(nullptr), 1);
    // Class 0, 32 per treasure-class item type (weap, misc), then six rows up to the empty name.
    EXPECT_EQ(DataTblsGetItemTypeTreasureClassGroups(), 2);
    EXPECT_EQ(DataTblsGetTreasureClassCount(), 1 + 64 + 6);
    EXPECT_EQ(named("After The End"), nullptr);

    // The 6 in the name is the highest item level inside; the stored level is 3, just below the
    // range. Bow, at level 7, falls to weap9.
    const TreasureClass* weap6 = named("weap6");
    ASSERT_NE(weap6, nullptr);
    EXPECT_EQ(weap6->wLevel, 3);
    EXPECT_EQ(weap6->dwPicks, 1);
    ASSERT_EQ(weap6->dwEntryCount, 2u) << "axe (5) and swd (6); not the quest item, not the unspawnable one";
    EXPECT_EQ(weap6->entries[0].wItem, 0);
    EXPECT_EQ(weap6->entries[1].wItem, 1);
    // The type's rarity is 0, yet each item weighs 1, so two items give 2. In misc6 below, rarity
    // 3 gives 3 + 3 = 6.
    EXPECT_EQ(weap6->dwClassicTotal, 2u);
    const TreasureClass* weap9 = named("weap9");
    ASSERT_EQ(weap9->dwEntryCount, 1u);
    EXPECT_EQ(weap9->entries[0].nFlags, TREASURE_CLASS_EXPANSION_ONLY) << "the version 100 bow";
    EXPECT_EQ(weap9->dwClassicTotal, 0u);
    EXPECT_EQ(weap9->dwExpansionTotal, 1u);
    EXPECT_EQ(named("misc6")->dwExpansionTotal, 6u) << "key and elixir at the type's rarity 3";
    EXPECT_EQ(named("armo3"), nullptr);

    // Probabilities 5, 3 (expansion only) and 2.
    const TreasureClass* mixed = named("Mixed");
    ASSERT_EQ(mixed->dwEntryCount, 3u);
    EXPECT_EQ(mixed->dwPicks, 1) << "picks 0 becomes 1";
    // Each start is the sum of the probabilities before it. Bow adds nothing to the classic sum,
    // so bow and key both start at 5 and the total is 5 + 2 = 7; the expansion sum counts all
    // three, 5 + 3 + 2 = 10.
    EXPECT_EQ(mixed->entries[0].dwClassicStart, 0u);
    EXPECT_EQ(mixed->entries[1].dwClassicStart, 5u);
    EXPECT_EQ(mixed->entries[2].dwClassicStart, 5u);
    EXPECT_EQ(mixed->dwClassicTotal, 7u);
    EXPECT_EQ(mixed->entries[1].dwExpansionStart, 5u);
    EXPECT_EQ(mixed->entries[2].dwExpansionStart, 8u);
    EXPECT_EQ(mixed->dwExpansionTotal, 10u);

    const TreasureClass* gearA = named("Gear A");
    EXPECT_EQ(gearA->wGroup, 3) << "group 1 after the two generated groups";
    // Slot 3 of the qualities is filled from the unique column.
    EXPECT_EQ(gearA->wQuality[3], 50);
    EXPECT_EQ(gearA->dwNoDrop, 100);
    ASSERT_EQ(gearA->dwEntryCount, 3u) << "a name found nowhere adds nothing";
    EXPECT_EQ(gearA->entries[0].nFlags, TREASURE_CLASS_CLASS);
    // A class entry holds the number of another class, not of an item.
    EXPECT_EQ(gearA->entries[0].wItem, ExcelCodeIndexFind(DataTblsGetTreasureClassIndex(), "Mixed"));
    // The modifiers from the quoted cell: mul goes to wExtra and cu to wCu.
    EXPECT_EQ(gearA->entries[0].wExtra, 1024);
    EXPECT_EQ(gearA->entries[0].wCu, 300);
    EXPECT_EQ(gearA->entries[1].nFlags, TREASURE_CLASS_UNIQUE | TREASURE_CLASS_EXPANSION_ONLY);
    // For a unique, wItem is the base item that sUniqueItem gives and wExtra the row in uniques_;
    // here both are 1.
    EXPECT_EQ(gearA->entries[1].wItem, 1);
    EXPECT_EQ(gearA->entries[1].wExtra, 1);
    EXPECT_EQ(gearA->entries[2].nFlags, TREASURE_CLASS_SET | TREASURE_CLASS_EXPANSION_ONLY);
    EXPECT_EQ(gearA->entries[2].wItem, 0) << "no base item known for the set item";
    EXPECT_EQ(named("Gear B")->dwEntryCount, 1u) << "a probability below 1 is skipped";

    // Levels 0, 10, 20 in one group.
    const auto number = static_cast<std::uint16_t>(ExcelCodeIndexFind(DataTblsGetTreasureClassIndex(), "Gear A"));
    // Within the group, the class with the highest level not above the asked one is taken: 15
    // gives the class of level 10, and 25 the one of level 20.
    EXPECT_EQ(DataTblsGetTreasureClassForLevel(number, 15), named("Gear B"));
    EXPECT_EQ(DataTblsGetTreasureClassForLevel(number, 0), gearA);
    EXPECT_EQ(DataTblsGetTreasureClassForLevel(number, 25), named("Gear C"));
    // Class 0 and a number beyond the 71 classes both give null.
    EXPECT_EQ(DataTblsGetTreasureClassForLevel(0, 5), nullptr);
    EXPECT_EQ(DataTblsGetTreasureClassForLevel(9999, 5), nullptr);

    EXPECT_EQ(DataTblsGetActChestTreasureClass(0, 0, 0), named("Act 1 Chest A"));
    // Arguments count from 0, and those too large fall back to the last choice, so 7, 9 and 5 end
    // at act 5, (H) and C.
    EXPECT_EQ(DataTblsGetActChestTreasureClass(7, 9, 5), named("Act 5 (H) Chest C"));
    EXPECT_EQ(DataTblsGetActChestTreasureClass(0, -1, 1), nullptr);
}

TEST_F(TreasureClasses, MonsterItemPercentages)
{
    putText("monitempercent",
            "HeartPercent\tBodyPartPercent\tTreasureClassPercent\tComponentPercent\n25\t25\t40\t10\n");
    ASSERT_EQ(DataTblsLoadMonItemPercent(nullptr), 1);
    ASSERT_EQ(DataTblsGetMonItemPercentCount(), 1);
    // No other column holds 40, so this shows that the field is filled from its own column.
    EXPECT_EQ(DataTblsGetMonItemPercentRecord(0)->nTreasureClassPercent, 40);
    // With one row, the count itself is already past the end and gives null.
    EXPECT_EQ(DataTblsGetMonItemPercentRecord(1), nullptr);
}
} // namespace
