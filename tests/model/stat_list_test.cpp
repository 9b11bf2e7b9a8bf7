// Single stat lists: writes and what they propagate and record, the entry arrays' growth
// and shrinking, the minimum rule, layers, the changed-stat record, clamping to maxima,
// and stats outside the table.
#include <gtest/gtest.h>

#include <vector>

#include "model/stats/stat_list.h"
#include "model_tables.h"
#include "model_units.h"

namespace
{
// 6/7, 8/9, 10/11: current values and maxima; 13 never sent; 40 saved; 41 keepzero;
// 42 has the minimum rule (20, 8.8); 97 takes layers.
const ModelRows kStats = {
    {6, {{"saved", "1"}}},     {7, {{"saved", "1"}}},
    {8, {{"saved", "1"}}},     {9, {{"saved", "1"}}},
    {13, {{"saved", "1"}}},    {40, {{"saved", "1"}}},
    {41, {{"keepzero", "1"}}}, {42, {{"fmin", "1"}, {"minaccr", "20"}, {"valshift", "8"}}},
};

// ModelTables::SetUp runs before loadTables, and units_ starts empty for each test, so lists and
// units never carry over between tests.
class StatLists : public ModelTables
{
  protected:
    void SetUp() override
    {
        ModelTables::SetUp();
        loadTables(kStats);
    }
    ModelUnits units_;
};

// Copies the list's own entries out in array order. The buffer holds 64 entries and the returned
// count trims it, so index 0 is the entry with the lowest key.
std::vector<StatEntry> sBase(const StatList* list)
{
    std::vector<StatEntry> out(64);
    out.resize(static_cast<std::size_t>(StatsGetListEntries(list, out.data(), 64)));
    return out;
}
} // namespace

TEST_F(StatLists, SetReportsChangesAndCarriesThemToTheUnit)
{
    Unit* player = units_.make(UNIT_PLAYER, 1);
    StatList* list = StatsAllocList(0, 0, 0, UNIT_PLAYER, 1);
    StatsAddListToUnit(player, list, 1);
    // The result tells whether the stored value changed: 1 for the first 7, then 0 when the same 7
    // is written again.
    EXPECT_EQ(StatsSetStatInList(list, 40, 7, 0), 1);
    EXPECT_EQ(StatsSetStatInList(list, 40, 7, 0), 0);
    EXPECT_EQ(StatsSetStatInList(list, 41, 0, 0), 0) << "nothing to remove";
    EXPECT_EQ(Total(player, 40), 7);
    EXPECT_EQ(StatsSetStatInList(list, 40, -3, 0), 1);
    EXPECT_EQ(Total(player, 40), -3);
    // The bonus leaves out the unit's own base. The player has none for stat 40, so bonus and
    // total are both -3.
    EXPECT_EQ(StatsGetUnitBonusStat(player, 40, 0), -3);

    // keepzero keeps an accumulated 0 but never a base 0.
    StatsSetStatInList(list, 41, 5, 0);
    // The 5 has to come first: it creates the accumulated entry on the player, which this write
    // then turns into a kept 0.
    StatsSetStatInList(list, 41, 0, 0);
    EXPECT_TRUE(sBase(list).empty() || sBase(list)[0].key != StatsMakeKey(41, 0));
    EXPECT_EQ(Total(player, 41), 0);
    EXPECT_EQ(StatsGetUnitAccumulatedCount(player), 2) << "stat 40 and a kept 0 of stat 41";
    // The list is freed while still linked, so freeing must also take its -3 back out of the
    // player's total.
    StatsFreeList(list);
    EXPECT_EQ(Total(player, 40), 0);
}

TEST_F(StatLists, ArraysGrowByFourAndNeverKeepNineFreePlaces)
{
    StatList* list = StatsAllocList(0, 0, 0, UNIT_NO_TYPE, UNIT_NO_ID);
    // 5 and -5 sum to 0, which removes the entry but leaves the block of four allocated.
    StatsAddStatToList(list, 50, 5, 0);
    StatsAddStatToList(list, 50, -5, 0);
    EXPECT_EQ(list->base.count, 0);
    EXPECT_EQ(list->base.capacity, 4) << "4 free places are kept";
    // 21 entries need six blocks of four, hence a capacity of 24.
    for (int i = 0; i < 21; ++i)
        StatsSetStatInList(list, 60 + i, i + 1, 0);
    EXPECT_EQ(list->base.capacity, 24);
    for (int i = 20; i >= 0; --i)
    {
        StatsSetStatInList(list, 60 + i, 0, 0);
        // Checked after every removal, so a shrink that comes late fails at the step where it was
        // due.
        EXPECT_LT(list->base.capacity - list->base.count, 9);
        EXPECT_EQ(list->base.capacity % 4, 0);
    }
    // With no entries left, 8 places are free. That is still below nine, so this block stays.
    EXPECT_EQ(list->base.capacity, 8);
    StatsFreeList(list);
}

TEST_F(StatLists, MinimumRuleLiftsLivingUnitsOnlyWhenRead)
{
    Unit* player = units_.make(UNIT_PLAYER, 1);
    Unit* item = units_.make(UNIT_ITEM, 2);
    EXPECT_EQ(Total(player, 42), 0) << "absent reads 0";
    StatsSetUnitStat(player, 42, 5, 0);
    StatsSetUnitStat(item, 42, 5, 0);
    // 5 is below the minimum of 20, so the read gives 20 shifted left by 8, which is 5120. The
    // stored base stays 5, and the item, not being a living unit, reads the plain 5.
    EXPECT_EQ(Total(player, 42), 20 << 8);
    EXPECT_EQ(StatsGetUnitBaseStat(player, 42, 0), 20 << 8);
    EXPECT_EQ(sBase(player->stats)[0].value, 5);
    EXPECT_EQ(Total(item, 42), 5);
    StatsSetUnitStat(player, 42, 30, 0);
    // 30 is not below 20 and comes back unchanged, although 5120 is larger: the comparison uses
    // the unshifted minimum, and the shift applies to the lifted result.
    EXPECT_EQ(Total(player, 42), 30);
}

TEST_F(StatLists, LayersAreEntriesOfTheirOwnInOrder)
{
    Unit* monster = units_.make(UNIT_MONSTER, 1);
    // Layer 40 is written before layer 12 to show that order comes from the key, not from the time
    // of writing. Stats 96 and 98 sit on both sides, so a layer scan that runs past stat 97 would
    // return too many entries.
    StatsSetUnitStat(monster, 97, 4, 40);
    StatsSetUnitStat(monster, 97, 3, 12);
    StatsSetUnitStat(monster, 98, 9, 0);
    StatsSetUnitStat(monster, 96, 8, 12);
    EXPECT_EQ(StatsGetUnitStat(monster, 97, 12), 3);
    EXPECT_EQ(StatsGetUnitStat(monster, 97, 0), 0);
    StatEntry out[8];
    ASSERT_EQ(StatsGetUnitStatLayers(monster, 97, out, 8), 2);
    EXPECT_EQ(out[0].key, StatsMakeKey(97, 12));
    EXPECT_EQ(out[1].key, StatsMakeKey(97, 40));
    // With room for one entry the result is 1, the number written and not the number present.
    EXPECT_EQ(StatsGetUnitStatLayers(monster, 97, out, 1), 1);
}

TEST_F(StatLists, PlayersRecordSavedChangesOnce)
{
    Unit* player = units_.make(UNIT_PLAYER, 1);
    Unit* monster = units_.make(UNIT_MONSTER, 2);
    for (int v = 1; v < 5; ++v)
    {
        StatsSetUnitStat(player, 40, v, 0);
        StatsAddUnitStat(player, 6, v, 0);
        StatsSetUnitStat(player, 13, v, 0);
        StatsSetUnitStat(player, 50, v, 0); // not saved
        StatsSetUnitStat(monster, 40, v, 0);
    }
    StatsSetUnitStat(player, 7, 100, 0);
    // Four writes to stat 40 leave one record, and stat 7 is the other. Stats 6, 13 and 50 leave
    // none, and neither does the monster.
    ASSERT_EQ(player->stats->changed.count, 2);
    EXPECT_EQ(monster->stats->changed.count, 0);
    std::vector<std::pair<int, int>> sent;
    StatsForEachSentStat(player, &sent,
                         [](Unit*, std::int32_t stat, std::int32_t value, void* argument)
                         { static_cast<std::vector<std::pair<int, int>>*>(argument)->emplace_back(stat, value); });
    // Stat 7 was written last but is sent first, so the record is ordered by stat. Stat 40 arrives
    // as 4, its value at sending time, not the 1 that first caused the record.
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{7, 100}, {40, 4}}));
    int calls = 0;
    // The callback is a plain function pointer, so its lambda cannot capture calls. It reaches the
    // counter through this static pointer, which must be set before the first send.
    static int* sCalls;
    sCalls = &calls;
    const StatSendCallback count = [](Unit*, std::int32_t, std::int32_t, Unit*) { ++*sCalls; };
    StatsSendStatIfChanged(player, monster, 40, count);
    StatsSendStatIfChanged(player, monster, 50, count);
    EXPECT_EQ(calls, 1);
    StatsFreeChangedStats(player);
    EXPECT_EQ(player->stats->changed.count, 0);
}

TEST_F(StatLists, ClampLowersCurrentValuesToTheirMaxima)
{
    Unit* player = units_.make(UNIT_PLAYER, 1);
    StatList* bonus = StatsAllocList(0, 0, 0, UNIT_PLAYER, 1);
    // Filled before linking, so the 30 reaches the player through the link itself.
    StatsSetStatInList(bonus, 8, 30, 0);
    StatsAddListToUnit(player, bonus, 1);
    StatsSetUnitStat(player, 9, 50, 0);
    StatsSetUnitStat(player, 8, 40, 0);
    StatsSetUnitStat(player, 6, 10, 0);
    StatsSetUnitStat(player, 7, 10, 0);
    // Stat 8 totals 40 + 30 = 70 against a maximum of 50. The excess of 20 comes off the player's
    // own base, giving 20, and the bonus list keeps its 30. Stat 6 equals its maximum and is left
    // alone.
    StatsClampToMaximums(player);
    EXPECT_EQ(Total(player, 8), 50);
    EXPECT_EQ(StatsGetUnitBaseStat(player, 8, 0), 20);
    EXPECT_EQ(Total(player, 6), 10);
}

TEST_F(StatLists, StatsOutsideTheTableAreRefused)
{
    Unit* player = units_.make(UNIT_PLAYER, 1);
    // kStatRows is the first number past the last row, so it tests the exact edge of the range.
    for (std::int32_t stat : {-1, kStatRows, 511, 0x7FFF})
    {
        EXPECT_EQ(StatsSetUnitStat(player, stat, 3, 0), 0);
        StatsAddUnitStat(player, stat, 3, 0);
        EXPECT_EQ(Total(player, stat), 0);
        StatEntry out[2];
        EXPECT_EQ(StatsGetUnitStatLayers(player, stat, out, 2), 0);
    }
    EXPECT_EQ(player->stats->base.count, 0);
    EXPECT_EQ(StatsGetUnitStat(nullptr, 40, 0), 0);
    EXPECT_EQ(StatsSetStatInList(nullptr, 40, 1, 0), 0);
}

TEST_F(StatLists, AddListStatsAddsEveryEntryOfTheSource)
{
    StatList* a = StatsAllocList(0, 0, 0, UNIT_NO_TYPE, UNIT_NO_ID);
    StatList* b = StatsAllocList(0, 0, 0, UNIT_NO_TYPE, UNIT_NO_ID);
    StatsSetStatInList(a, 40, 2, 0);
    StatsSetStatInList(a, 97, 3, 5);
    StatsSetStatInList(b, 40, -2, 0);
    // Runs before a is doubled, so b receives 3 for stat 97 and not 6. Its -2 for stat 40 cancels
    // to 0.
    StatsAddListStats(b, a);
    // Source and target are the same list here, so the entries are changed while they are read.
    // Each must still be added once: 3 becomes 6.
    StatsAddListStats(a, a);
    EXPECT_EQ(StatsGetListBaseStat(b, 40, 0), 0);
    EXPECT_EQ(StatsGetListBaseStat(b, 97, 5), 3);
    EXPECT_EQ(StatsGetListBaseStat(a, 97, 5), 6);
    StatsClearList(a);
    EXPECT_EQ(a->base.count, 0);
    StatsFreeList(a);
    StatsFreeList(b);
}
