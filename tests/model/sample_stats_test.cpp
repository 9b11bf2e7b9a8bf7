// The sample data set's own stat, state and class tables, read from the archive the
// build packs: its attribute, percentage and per-level rows give a player what the
// class table and the rows say.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/archive/archive.h"
#include "host_path.h"
#include "model_tables.h"
#include "model_units.h"

namespace
{
class SampleStats : public ModelTables
{
  protected:
    void SetUp() override
    {
        ModelTables::SetUp();
        ASSERT_TRUE(ModelOpenSampleArchive(&archive_));
        // Each load must report 1, or the test body is skipped.
        ASSERT_EQ(DataTblsLoadItemStatCost(archive_), 1);
        ASSERT_EQ(DataTblsLoadStates(archive_), 1);
        ASSERT_EQ(DataTblsLoadCharStats(archive_), 1);
    }
    void TearDown() override
    {
        ModelFreeTables();
        // TearDown also runs after a failed SetUp, when the archive may never have been opened.
        if (archive_)
            ZFileCloseArchive(archive_);
        ModelTables::TearDown();
    }
    // The first row with the op, op base and first target.
    static std::int32_t findOp(int op, int base, int target)
    {
        for (std::int32_t s = 0; s < DataTblsGetItemStatCostCount(); ++s)
        {
            const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(s);
            // A negative base accepts any op base. Just the first target slot is compared, so a
            // row that names the stat in a later slot is not found.
            if (row->nOp == op && (base < 0 || row->wOpBase == base) && row->wOpStat[0] == target)
                return s;
        }
        return -1;
    }
    HZARCHIVE archive_ = nullptr;
    ModelUnits units_;
};
} // namespace

TEST_F(SampleStats, AttributesGiveLifeStaminaAndManaAtTheClassRates)
{
    const CharStatsRecord* cls = DataTblsGetCharStatsRecord(0);
    ASSERT_NE(cls, nullptr);
    // Pins the ops of the two attribute rows, so that changed table data fails here and not in the
    // totals below.
    ASSERT_EQ(DataTblsGetItemStatCostRecord(3)->nOp, 9);
    ASSERT_EQ(DataTblsGetItemStatCostRecord(1)->nOp, 8);
    Unit* player = units_.make(UNIT_PLAYER, 1, 0);
    Unit* amulet = units_.make(UNIT_ITEM, 2);
    StatsSetUnitStat(player, 3, 25, 0); // its own vitality gives nothing through the op
    StatsSetUnitStat(amulet, 3, 5, 0);
    StatsSetUnitStat(amulet, 1, 4, 0);
    // Joins the amulet's stats to the player's. Stat 3 then totals 25 + 5 = 30, but only the
    // amulet's 5 pass through the op, so life and stamina grow by 5 times the class rate.
    StatsSetItemListEnabled(player, amulet, 1);
    EXPECT_EQ(Total(player, 7), 5 * cls->nLifePerVitality * 64);
    EXPECT_EQ(Total(player, 11), 5 * cls->nStaminaPerVitality * 64);
    EXPECT_EQ(Total(player, 9), 4 * cls->nManaPerMagic * 64);
    EXPECT_EQ(Total(player, 3), 30);
}

TEST_F(SampleStats, DefencePercentAndPerLevelRows)
{
    // The first lookup takes any op base; the second wants the row that scales with stat 12 and
    // adds to stat 7.
    const std::int32_t defencePct = findOp(13, -1, 31);
    const std::int32_t lifePerLevel = findOp(2, 12, 7);
    ASSERT_GE(defencePct, 0);
    ASSERT_GE(lifePerLevel, 0);
    const int shift = DataTblsGetItemStatCostRecord(lifePerLevel)->nOpParam;
    Unit* player = units_.make(UNIT_PLAYER, 1, 0);
    Unit* armor = units_.make(UNIT_ITEM, 2);
    StatsSetUnitStat(armor, 31, 100, 0);
    StatsSetUnitStat(armor, defencePct, 50, 0);
    StatsSetUnitStat(armor, lifePerLevel, 16, 0);
    StatsSetUnitStat(player, 12, 10, 0);
    StatsSetItemListEnabled(player, armor, 1);
    // The item's own total is already 100 plus 50 percent. The player receives that 150 as it is;
    // applying the percentage again would give 225.
    EXPECT_EQ(Total(armor, 31), 150);
    EXPECT_EQ(Total(player, 31), 150);
    EXPECT_EQ(Total(player, 7), (16 * 10) >> shift);
    // The level is changed while the armor stays enabled, so the per-level part must follow by
    // itself. With a shift of 3, for instance, it would go from 160 >> 3 = 20 to 320 >> 3 = 40.
    StatsSetUnitStat(player, 12, 20, 0);
    EXPECT_EQ(Total(player, 7), (16 * 20) >> shift);
}
