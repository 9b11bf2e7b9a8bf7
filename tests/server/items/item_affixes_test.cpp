// The affix pickers and the class skills of class-specific items, drawn over many seeds
// from the sample tables.
#include "items_fixture.h"

#include <map>

#include "model/items/item_props.h"
#include "model/items/item_queries.h"
#include "model/stats/stat_list.h"
#include "server/items/item_affixes.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_types.h"
#include "tables/skills.h"

TEST_F(ItemsTest, AnUnforcedPickIsRefusedHalfTheTimeAForcedPrefixAlwaysHolds)
{
    Unit* sword = Make("lsd", 30, ITEM_QUALITY_NORMAL);
    ASSERT_NE(sword, nullptr);
    int empty = 0;
    constexpr int kDraws = 400;
    for (std::uint32_t seed = 1; seed <= kDraws; ++seed)
    {
        SeedInitLow(ItemsGetSeed(sword), seed);
        empty += ItemAffixPickMagicWeighted(sword, 1, 0, 0, 1, 0, 0) == 0;
    }
    EXPECT_GT(empty, kDraws * 4 / 10);
    EXPECT_LT(empty, kDraws * 6 / 10);

    // A prefix row that suits the sword, forced by its index in the prefix range, is what a
    // magic item asked for with it gets on every seed.
    const MagicAffixTable* table = DataTblsGetMagicAffixTable();
    const std::int32_t prefixes = std::int32_t(table->autoMagic - table->prefixes);
    int forced = 0;
    for (std::int32_t index = 1; index <= prefixes && !forced; ++index)
    {
        SeedInitLow(ItemsGetSeed(sword), 1);
        const int id = ItemAffixPickMagicWeighted(sword, 1, 1, 0, 1, index, 0);
        if (id == std::int32_t(table->prefixes - table->rows) + index)
            forced = index;
    }
    ASSERT_NE(forced, 0) << "no sample prefix suits a sword";
    const int id = std::int32_t(table->prefixes - table->rows) + forced;
    for (std::uint32_t seed = 1; seed <= 50; ++seed)
    {
        SeedInitLow(&game_->seed, seed);
        ItemCreateParams p = Block("lsd", 30, ITEM_QUALITY_MAGIC);
        p.forcedPrefix[0] = forced;
        Unit* magic = ItemsCreateItem(game_, &p, 0);
        ASSERT_NE(magic, nullptr);
        EXPECT_EQ(ItemsGetPrefix(magic, 0), id);
        SUnitRemoveUnit(game_, magic);
    }
}

TEST_F(ItemsTest, ClassItemsGetSkillsOfTheirClass)
{
    // No sample type names a class for its skills; the staff's type gets the first class with
    // class skills for this test (the tables are loaded again for each test).
    Unit* probe = Make("sst", 1, ITEM_QUALITY_NORMAL);
    ASSERT_NE(probe, nullptr);
    auto* type = const_cast<ItemTypesRecord*>(ItemsGetTypeRecord(probe));
    ASSERT_NE(type, nullptr);
    int playerClass = 0;
    while (playerClass < 7 && DataTblsGetClassSkillCount(playerClass) <= 0)
        ++playerClass;
    ASSERT_LT(playerClass, 7);
    type->nStaffMods = std::uint8_t(playerClass);
    SUnitRemoveUnit(game_, probe);
    for (std::uint16_t version : {std::uint16_t(0), std::uint16_t(101)})
    {
        int withSkills = 0;
        for (std::uint32_t seed = 1; seed <= 60; ++seed)
        {
            SeedInitLow(&game_->seed, seed);
            ItemCreateParams p = Block("sst", 30, ITEM_QUALITY_MAGIC);
            p.itemVersion = version;
            Unit* staff = ItemsCreateItem(game_, &p, 0);
            ASSERT_NE(staff, nullptr);
            const std::int32_t playerClass = ItemsGetStaffModsClass(staff);
            if (playerClass > 6)
                GTEST_SKIP() << "the sample staff names no class";
            const std::int32_t first = DataTblsGetClassSkillList(playerClass)[0];
            StatEntry entries[8];
            const std::int32_t n =
                StatsGetStatLayers(ItemModsGetTargetList(nullptr, staff, 0, 64), 107, entries, 8);
            withSkills += n > 0;
            for (std::int32_t k = 0; k < n; ++k)
            {
                const std::int32_t skill = StatsKeyLayer(entries[k].key);
                EXPECT_GE(skill, first);
                EXPECT_LT(skill, first + 5 * 5);
                if (version == 0)
                {
                    EXPECT_NE(skill, 73);
                }
                EXPECT_GE(entries[k].value, 1);
                EXPECT_LE(entries[k].value, 3);
            }
            SUnitRemoveUnit(game_, staff);
        }
        EXPECT_GT(withSkills, 0) << "version " << version;
    }
}
