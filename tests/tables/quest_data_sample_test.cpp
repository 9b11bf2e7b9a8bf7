// What the quests read of the sample data: every NPC they talk through takes a talk, and every
// string id their NPCs offer has a text (the client sends the id back, so it must be exact).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lang/string_table.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/monsters/monsters.h"

namespace
{
class SampleQuestData : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
    }
    void TearDown() override
    {
        StringTableUnload();
        DataTblsFreeAllTables();
    }
    ProgramFolderScope folder_;
};

bool sTalks(std::int32_t cls)
{
    const MonStatsRecord* row = cls < DataTblsGetMonStatsCount() ? DataTblsGetMonStatsRecord(cls) : nullptr;
    return row && (row->dwFlags & MONSTATS_FLAG_INTERACT) && (row->dwFlags & MONSTATS_FLAG_NPC);
}

TEST_F(SampleQuestData, EveryNpcTheQuestsNameTakesATalk)
{
    // The town NPCs of each act, the act-travel NPCs, the caged NPC and the act 2 guide and
    // its companion.
    const std::int32_t classes[] = {148, 154, 150, 147, 155, 265, 175, 176, 177, 178, 202, 200,
                                    210, 201, 198, 199, 244, 245, 252, 253, 254, 255, 264, 297,
                                    520, 521, 511, 512, 513, 514, 515, 367, 146, 331};
    for (std::int32_t cls : classes)
        EXPECT_TRUE(sTalks(cls)) << cls;
    // The stores keep one entry per talking class, 64 at most; and no row takes another's name
    // (a repeated name numbers the later row as the first, whose lookups then find the wrong one).
    int talking = 0;
    for (std::int32_t c = 0; c < DataTblsGetMonStatsCount(); ++c)
    {
        talking += (DataTblsGetMonStatsRecord(c)->dwFlags & MONSTATS_FLAG_INTERACT) != 0;
        EXPECT_EQ(DataTblsGetMonStatsRecord(c)->wId, c) << "a repeated Id at class " << c;
    }
    EXPECT_LE(talking, 64);
}

TEST_F(SampleQuestData, EveryStringIdTheQuestsOfferHasAText)
{
    ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1) << StringTableLastError();
    const struct
    {
        std::uint16_t first, last;
    } ranges[] = {{0, 1}, {11, 12}, {24, 25}, {36, 37}, {45, 46}, {59, 685}, {20001, 20180}};
    for (const auto& r : ranges)
        for (std::uint32_t id = r.first; id <= r.last; ++id)
        {
            const UChar* text = StringTableGet(static_cast<std::uint16_t>(id));
            EXPECT_TRUE(text && text[0]) << id;
        }
}
} // namespace
