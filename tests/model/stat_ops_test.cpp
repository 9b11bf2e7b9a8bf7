// Derived stats: each operation of the stat table on the lists it applies to, the sources
// that leave their effect to their targets, the stats that follow an op base, percentages
// past 2^31, and op definitions that loop.
#include <gtest/gtest.h>

#include <climits>

#include "model/stats/stat_ops.h"
#include "model_tables.h"
#include "model_units.h"

namespace
{
// Builds the cells of one stat row from an op code, its base, its param and up to two targets.
// Numbers become text because the cells are strings, and an empty base or second target leaves
// that column blank.
ModelCells sOp(int op, const char* target, const char* base = "", int param = 0, const char* target2 = "")
{
    return {{"op", std::to_string(op)},
            {"op base", base},
            {"op param", std::to_string(param)},
            {"op stat1", target},
            {"op stat2", target2}};
}

// Keyed by stat id. Sources and targets sit on separate ids so that a test can read one op's
// effect alone; the exception is the 50 and 51 pair, where each is both source and target. Stat 12
// serves as the level wherever a base is given.
const ModelRows kStats = {
    {20, sOp(2, "s21", "s12", 3)}, // per level, in eighths
    {22, sOp(3, "s23", "s12")},    // percent per level
    {26, sOp(13, "s27")},          // percent of the item's own value
    {30, sOp(8, "s9")},            // mana per point
    {31, sOp(9, "s7", "", 0, "s11")},
    {33, sOp(4, "s34", "s12")}, // per level of the unit it is linked under
    {35, sOp(6, "s36")},
    {37, sOp(7, "s38")},
    {43, sOp(2, "s44", "s12")},
    {44, {{"keepzero", "1"}}},
    {50, sOp(2, "s51", "s12")}, // 50 and 51 feed each other
    {51, sOp(2, "s50", "s12")},
    {52, sOp(1, "s53")},
    {54, sOp(13, "s55")}, // a damage percent of a value that is no damage
};

// Loads the table above and makes one player and one item for each test. Nothing here links the
// two, so a test decides when the item's list joins the player and whether it is enabled.
class StatOps : public ModelTables
{
  protected:
    void SetUp() override
    {
        ModelTables::SetUp();
        ModelRows stats = kStats;
        // The shared rows are const, so the flag goes into a copy, and it has to be there before
        // loadTables reads the rows. It sets 54 apart from 26, which has the same op 13.
        stats[54]["damagerelated"] = "1";
        loadTables(stats);
        player_ = units_.make(UNIT_PLAYER, 1);
        item_ = units_.make(UNIT_ITEM, 2);
    }
    void TearDown() override
    {
        // The hook outlives the fixture, so it is cleared here even when a test stops before its
        // own reset.
        StatsSetTimeOfDayHook(nullptr);
        ModelTables::TearDown();
    }
    ModelUnits units_;
    Unit* player_ = nullptr;
    Unit* item_ = nullptr;
};
} // namespace

TEST_F(StatOps, PerLevelBonusFollowsTheLevel)
{
    StatsSetUnitStat(player_, 12, 10, 0);
    StatsSetUnitStat(item_, 20, 24, 0);
    StatsSetItemListEnabled(player_, item_, 1);
    // 24 eighths per level at level 10 give 24 * 10 / 8 = 30, and level 11 gives 33. Changing only
    // the base stat must recompute the target, without touching the source.
    EXPECT_EQ(Total(player_, 21), 30);
    EXPECT_EQ(Total(item_, 21), 0) << "an item has no level of its own";
    StatsSetUnitStat(player_, 12, 11, 0);
    EXPECT_EQ(Total(player_, 21), 33);
    StatsSetUnitStat(player_, 12, 0, 0);
    EXPECT_EQ(Total(player_, 21), 0);
    StatsSetUnitStat(player_, 12, 4, 0);
    StatsSetUnitStat(item_, 20, 0, 0);
    EXPECT_EQ(Total(player_, 21), 0);
    // A source set to 0 takes its own entry and the derived one with it, so stat 12 is the one
    // entry that remains.
    EXPECT_EQ(StatsGetUnitAccumulatedCount(player_), 1) << "only the level is left";
}

TEST_F(StatOps, PercentPerLevelScalesTheSum)
{
    StatsSetUnitStat(player_, 12, 2, 0);
    StatsSetUnitStat(player_, 23, 100, 0);
    StatsSetUnitStat(item_, 22, 50, 0);
    StatsSetItemListEnabled(player_, item_, 1);
    // 50 percent per level at level 2 is 100 percent, which is added to the 100 already there.
    EXPECT_EQ(Total(player_, 23), 200);
}

TEST_F(StatOps, ItemPercentScalesTheItemsOwnValueOnly)
{
    StatsSetUnitStat(item_, 27, 200, 0);
    StatsSetUnitStat(item_, 26, 50, 0);
    EXPECT_EQ(Total(item_, 27), 300);
    StatsSetUnitStat(player_, 27, 10, 0);
    StatsSetItemListEnabled(player_, item_, 1);
    // The item's scaled 300 joins the wearer's own 10. The wearer's later 100 percent in stat 26
    // changes neither part, unlike op 1, which works on a player too.
    EXPECT_EQ(Total(player_, 27), 310);
    StatsSetUnitStat(player_, 26, 100, 0);
    EXPECT_EQ(Total(player_, 27), 310) << "the wearer scales nothing";
}

TEST_F(StatOps, DamageSourceOfADisabledItemStillMovesTheWearersTarget)
{
    StatsSetUnitStat(item_, 55, 200, 0);
    StatsSetItemListEnabled(player_, item_, 0);
    // The source is set after the item was linked as disabled, so the change has to travel up to
    // the wearer at this moment. 200 plus 50 percent is 300.
    StatsSetUnitStat(item_, 54, 50, 0);
    EXPECT_EQ(Total(item_, 55), 300);
    EXPECT_EQ(Total(player_, 55), 300);
    StatsEnableItemList(player_, item_);
    // Enabling the list must not add the same 300 a second time, and unlinking it below must take
    // all of it away.
    EXPECT_EQ(Total(player_, 55), 300);
    StatsUnlinkList(item_->stats);
    EXPECT_EQ(Total(player_, 55), 0);
}

TEST_F(StatOps, PointsGiveManaOnlyBeyondTheOwnBase)
{
    StatsSetUnitStat(player_, 30, 10, 0);
    EXPECT_EQ(Total(player_, 9), 0);
    StatsSetUnitStat(item_, 30, 5, 0);
    StatsSetItemListEnabled(player_, item_, 1);
    // The player's total is 15 points, of which 10 are its own base, so 5 count. Raising the base
    // to 20 makes the total 25 and still leaves 5, hence the same result below.
    EXPECT_EQ(Total(player_, 9), 5 * 2 * 64);
    StatsSetUnitStat(player_, 30, 20, 0);
    EXPECT_EQ(Total(player_, 9), 5 * 2 * 64);
}

TEST_F(StatOps, VitalityUsesTheStaminaRateForStaminaOnly)
{
    StatsSetUnitStat(item_, 31, 3, 0);
    StatsSetItemListEnabled(player_, item_, 1);
    // One source feeds both targets of its row, each at its own rate: 3 * 3 * 64 = 576 for stat 7
    // and 3 * 1 * 64 = 192 for stat 11.
    EXPECT_EQ(Total(player_, 7), 3 * 3 * 64);
    EXPECT_EQ(Total(player_, 11), 3 * 1 * 64);
    Unit* monster = units_.make(UNIT_MONSTER, 3);
    StatsSetUnitStat(monster, 31, 3, 0);
    EXPECT_EQ(Total(monster, 7), 0) << "only players have a class";
}

TEST_F(StatOps, TargetsWithoutSourcesLoseTheirEntryUnlessKeptAtZero)
{
    StatsSetUnitStat(player_, 12, 1, 0);
    StatsSetUnitStat(player_, 43, 8, 0);
    StatsSetUnitStat(player_, 20, 8, 0);
    EXPECT_EQ(Total(player_, 44), 8);
    EXPECT_EQ(Total(player_, 21), 1);
    StatsSetUnitStat(player_, 43, 0, 0);
    StatsSetUnitStat(player_, 20, 0, 0);
    StatEntry out[8];
    const std::int32_t n = StatsGetUnitAccumulatedEntries(player_, out, 8);
    // Stats 20, 21 and 43 are gone, while 44 stays with value 0 because its row sets keepzero. The
    // entries come back in key order, so 12 precedes 44.
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[0].key, StatsMakeKey(12, 0));
    EXPECT_EQ(out[1].key, StatsMakeKey(44, 0));
    EXPECT_EQ(out[1].value, 0);
}

TEST_F(StatOps, ParentLevelOpsFollowTheListToItsNewParent)
{
    Unit* other = units_.make(UNIT_PLAYER, 7);
    StatsSetUnitStat(player_, 12, 5, 0);
    StatsSetUnitStat(other, 12, 7, 0);
    StatsSetUnitStat(item_, 33, 10, 0);
    StatsSetItemListEnabled(player_, item_, 1);
    // Unlike op 2, op 4 also fills the target on the item itself, using the parent's level: 10 * 5
    // = 50.
    EXPECT_EQ(Total(item_, 34), 50);
    EXPECT_EQ(Total(player_, 34), 50);
    // Linking to a second parent without unlinking first moves the list. The item is recomputed
    // with level 7, and the old parent must lose its 50.
    StatsSetItemListEnabled(other, item_, 1);
    EXPECT_EQ(Total(item_, 34), 70);
    EXPECT_EQ(Total(other, 34), 70);
    EXPECT_EQ(Total(player_, 34), 0);
    StatsUnlinkList(item_->stats);
    EXPECT_EQ(Total(item_, 34), 0);
    EXPECT_EQ(Total(other, 34), 0);
}

TEST_F(StatOps, TimeOfDayOpsReadTheActThroughTheHook)
{
    // Static because a lambda without captures is needed to convert to the hook's function
    // pointer. The reset below matters when the test runs more than once in one process.
    static int sAngle;
    sAngle = 0;
    StatsSetTimeOfDayHook(
        [](DungeonAct*, int* units)
        {
        *units = sAngle;
        return 0;
    });
    player_->act = reinterpret_cast<DungeonAct*>(player_);              // any act will do
    // The maximum sits from bit 12 and the minimum from bit 2, both stored plus 256, with the
    // period in the low two bits.
    const std::int32_t byTime = ((50 + 256) << 12) | ((10 + 256) << 2); // period 0, 10 to 50
    // The item keeps its sources (it has no act here), the wearer turns them by the time.
    StatsSetUnitStat(player_, 38, 100, 0);
    StatsSetUnitStat(item_, 35, byTime, 0);
    StatsSetUnitStat(item_, 37, byTime, 0);
    StatsSetItemListEnabled(player_, item_, 1);
    EXPECT_EQ(Total(player_, 36), 50);
    // At angle 0 the value is the maximum, so op 7 adds 50 percent to 100. At 180 it is the
    // minimum, giving 110.
    EXPECT_EQ(Total(player_, 38), 150);
    sAngle = 180;
    StatsRefreshTimeOpStats(item_, player_);
    StatsRefreshTimeOpStats(player_, units_.make(UNIT_ITEM, 9));
    EXPECT_EQ(Total(player_, 36), 50) << "only a player or monster is refreshed, from a unit with sources";
    StatsRefreshTimeOpStats(player_, item_);
    EXPECT_EQ(Total(player_, 36), 10);
    EXPECT_EQ(Total(player_, 38), 110);
    StatsSetTimeOfDayHook(nullptr);
    // Adding 4 raises the packed minimum from 10 to 11, so the stat really changes and its target
    // is worked out again, now without a hook.
    StatsSetUnitStat(item_, 35, byTime + 4, 0);
    EXPECT_EQ(Total(player_, 36), 0) << "without the level code there is no time of day";
}

// Stats 50 and 51 target each other, so every set here could recurse without end. No totals are
// checked: the test passes when all the calls return.
TEST_F(StatOps, LoopingOpDefinitionsEndWithoutHarm)
{
    StatsSetUnitStat(player_, 12, 3, 0);
    StatsSetUnitStat(player_, 50, 4, 0);
    StatsSetUnitStat(player_, 51, 4, 0);
    StatsSetUnitStat(player_, 50, 0, 0);
    SUCCEED();
}

TEST_F(StatOps, PercentOfAnyOwnerForOpOne)
{
    StatsSetUnitStat(item_, 53, 40, 0);
    StatsSetUnitStat(item_, 52, 25, 0);
    EXPECT_EQ(Total(item_, 53), 50);
    StatsSetUnitStat(player_, 53, 40, 0);
    StatsSetUnitStat(player_, 52, 50, 0);
    EXPECT_EQ(Total(player_, 53), 60);
}

// The result is the percentage alone, not base plus percentage. Division truncates toward zero
// (-350 / 100 is -3), and a result outside 32 bits is held at the nearest limit, as when INT_MIN
// times -100 percent would be one above INT_MAX.
TEST(StatScale, PercentagesTakeSixtyFourBitsAndSaturate)
{
    struct Case
    {
        std::int32_t base, percent, result;
    };
    const Case cases[] = {
        {200, 50, 100},
        {-7, 50, -3},
        {1048576, 65536, 687194767}, // base * percent passes 2^31
        {2000000000, 200, INT_MAX},
        {INT_MIN, 100, INT_MIN},
        {INT_MIN, -100, INT_MAX},
        {0, INT_MAX, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScalePercent(c.base, c.percent), c.result) << c.base << " " << c.percent;
}

TEST(StatScale, ByTimeValueAtAnAngle)
{
    struct Case
    {
        std::int32_t min, max, period, angle, value;
    };
    // Each period peaks at period * 90 degrees and is lowest half a turn away. Angles 7 and 8 show
    // that the value moves in steps, and -256 and 767 are the ends of the ten-bit fields (stored
    // as 0 and 1023).
    const Case cases[] = {
        {10, 50, 0, 0, 50},   {10, 50, 0, 180, 10},     {10, 50, 0, 90, 30},
        {10, 50, 0, 270, 30}, {10, 50, 2, 0, 10},       {10, 50, 0, 7, 50},
        {10, 50, 0, 8, 47},   {-256, 767, 3, 270, 767}, {-20, -10, 1, 0, -15},
    };
    for (const Case& c : cases)
    {
        const std::int32_t packed = ((c.max + 256) << 12) | ((c.min + 256) << 2) | c.period;
        // The period starts at -1 so that a packed period of 0 proves the output was written.
        std::int32_t period = -1, min = 0, max = 0;
        EXPECT_EQ(ItemModsEvalByTime(packed, 0, c.angle, &period, &min, &max), c.value) << c.angle;
        EXPECT_EQ(period, c.period);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
    }
}
