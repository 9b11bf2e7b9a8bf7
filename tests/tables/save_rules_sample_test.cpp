// What saves need of the sample data set, over every row: an item that can hold sockets
// keeps them as inner items, an item that can carry a quality or stats is never compact,
// every skill a save can name belongs to a class, and every saved stat can be read from an
// older stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_stats.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"
#include "tables/skills.h"
#include "tables/table_folder.h"

namespace
{
// Loads the whole sample data set for each test and walks its rows to check that they agree with
// what saving needs. The tests go from item rows to their type rows, from affix rows to the types
// they name, and from skills to the class lists built out of them. Most of them also demand a
// minimum number of matching rows, so an empty or badly read table can't pass by having nothing to
// check. The base fixture must be set up before the sample files are staged, and the tables are
// freed before it is torn down.
class SaveRulesSample : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        ASSERT_TRUE(stageSampleSet()) << "the sample tables are built with the project";
        DataTblsSetTextMode(0);
        ASSERT_EQ(DataTblsLoadAll(nullptr, 0, 0), 1) << DataTblsGetLastError();
    }
    void TearDown() override
    {
        DataTblsFreeAllTables();
        TableFolder::TearDown();
    }
    // Gives null for a number past the type table, so callers must test the result: the socket
    // test skips such a type, while the compact test fails on it.
    static const ItemTypesRecord* type(std::uint16_t id)
    {
        return id < DataTblsGetItemTypesCount() ? DataTblsGetItemTypesRecord(id) : nullptr;
    }
    static std::string code(std::uint32_t c)
    {
        // The code is four characters held in an integer, padded with blanks or zero bytes. The
        // explicit length 2 makes the zero byte part of the search set; without it the literal
        // would end at the blank. A code with no padding keeps all four characters.
        std::string s(reinterpret_cast<const char*>(&c), 4);
        return s.substr(0, s.find_first_of(" \0", 0, 2));
    }
};

TEST_F(SaveRulesSample, ItemsThatTakeSocketsHoldInnerItems)
{
    const ItemsTable* items = DataTblsGetItemsTable();
    ASSERT_NE(items, nullptr);
    int socketed = 0;
    for (std::int32_t i = 0; i < items->count; ++i)
    {
        const ItemsRecord& r = items->rows[i];
        // An item counts as socketed if its own row gives sockets, or if either of its two types
        // allows them in one of the three maximum columns.
        bool sockets = r.nGemSockets > 0;
        for (std::uint16_t t : {r.wType, r.wType2})
            if (const ItemTypesRecord* ty = type(t))
                sockets = sockets || ty->nMaxSock1 > 0 || ty->nMaxSock25 > 0 || ty->nMaxSock40 > 0;
        if (!sockets)
            continue;
        ++socketed;
        EXPECT_EQ(r.nHasInv, 1) << code(r.dwCode) << " takes sockets but holds no inner items";
    }
    EXPECT_GT(socketed, 300) << "weapons and armour take sockets";
}

TEST_F(SaveRulesSample, NoItemThatCanCarryAffixesIsCompact)
{
    // The types an affix can land on: flagged magic or rare, or named by an affix row.
    const std::int32_t types = DataTblsGetItemTypesCount();
    // May hold a type several times, which merely repeats a check below.
    std::vector<std::int32_t> rolled;
    for (std::int32_t t = 0; t < types; ++t)
        if (DataTblsGetItemTypesRecord(t)->nMagic > 0 || DataTblsGetItemTypesRecord(t)->nRare > 0)
            rolled.push_back(t);
    const MagicAffixTable* magic = DataTblsGetMagicAffixTable();
    const RareAffixTable* rare = DataTblsGetRareAffixTable();
    ASSERT_NE(magic, nullptr);
    ASSERT_NE(rare, nullptr);
    // Numbers at or past the type count are unused cells or unknown types and must not reach the
    // matrix lookup.
    for (std::int32_t i = 0; i < magic->count; ++i)
        for (std::uint16_t t : magic->rows[i].wIType)
            if (t < types)
                rolled.push_back(t);
    for (std::int32_t i = 0; i < rare->count; ++i)
        for (std::uint16_t t : rare->rows[i].wIType)
            if (t < types)
                rolled.push_back(t);
    ASSERT_GT(rolled.size(), 10u);

    const ItemsTable* items = DataTblsGetItemsTable();
    int compact = 0;
    for (std::int32_t i = 0; i < items->count; ++i)
    {
        const ItemsRecord& r = items->rows[i];
        if (!r.nCompactSave)
            continue;
        ++compact;
        EXPECT_LE(r.nUnique, 0) << code(r.dwCode) << " is always unique, so it carries stats";
        const ItemTypesRecord* ty = type(r.wType);
        ASSERT_NE(ty, nullptr) << code(r.dwCode);
        if (ty->nNormal > 0)
            continue; // normal quality only: no affix ever lands on it
        for (std::int32_t t : rolled)
            EXPECT_FALSE(DataTblsItemTypeMatrixIsA(r.wType, t))
                << code(r.dwCode) << " is compact but can roll affixes of type " << t;
    }
    EXPECT_GT(compact, 50) << "gold, potions, gems, runes and quest items stay compact";
}

TEST_F(SaveRulesSample, EverySkillASaveNamesBelongsToAClass)
{
    // A save's skill section names each class skill; its golem section needs skill 90.
    for (std::int32_t skill : {90})
    {
        SCOPED_TRACE(skill);
        // Both asserts guard the lookups after them: the skill number indexes the rows, and the
        // class number picks the list.
        ASSERT_LT(skill, DataTblsGetSkillsCount());
        const std::uint8_t cls = DataTblsGetSkillsRows()[skill].nCharclass;
        ASSERT_LT(cls, SKILLS_CLASS_COUNT) << "no class has it";
        const std::uint16_t* list = DataTblsGetClassSkillList(cls);
        const std::int32_t count = DataTblsGetClassSkillCount(cls);
        EXPECT_NE(std::find(list, list + count, skill), list + count);
    }
    // The opposite direction: a skill listed under a class must name that class in its own row.
    for (int cls = 0; cls < SKILLS_CLASS_COUNT; ++cls)
    {
        ASSERT_GT(DataTblsGetClassSkillCount(cls), 0) << cls;
        for (std::int32_t i = 0; i < DataTblsGetClassSkillCount(cls); ++i)
            EXPECT_EQ(DataTblsGetSkillsRows()[DataTblsGetClassSkillList(cls)[i]].nCharclass, cls);
    }
}

TEST_F(SaveRulesSample, EverySavedStatHasAnOldFormatWidth)
{
    int saved = 0;
    for (std::int32_t stat = 0; stat < DataTblsGetItemStatCostCount(); ++stat)
    {
        const ItemStatCostRecord* r = DataTblsGetItemStatCostRecord(stat);
        // A stat with no save bits is never written, so it needs no old width. The others need 1
        // to 32 bits.
        if (r->nSaveBits == 0)
            continue;
        ++saved;
        EXPECT_GT(r->nSaveBits109, 0) << "stat " << stat << " could not be read from an older stream";
        EXPECT_LE(r->nSaveBits109, 32) << stat;
    }
    EXPECT_GT(saved, 200);
}
} // namespace
