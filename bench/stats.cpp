// Stat reads and recomputes on a player as play has one: 10 items, each with two affix
// lists, and 10 state lists on the player, over the sample data set's stat table (its
// per-level, percentage and attribute operations). References beside them: the same
// lookup in a plain sorted array, and summing every list into a flat array.
// Run from the build's bin folder: the game data archive lies beside the program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/archive/archive.h"
#include "model/items/item_data.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ops.h"
#include "model/units/unit.h"
#include "tables/general_tables.h"
#include "tables/items/item_stats.h"
#include "tables/overlay.h"
#include "tables/states.h"
#include "util/library.h"

namespace
{
constexpr int kItems = 10;
constexpr int kStateLists = 10;
// The setup gives the player 40 in this stat, and sLevelChange moves it between 40 and 41.
constexpr std::int32_t kLevelStat = 12;

// One tree of units and lists shared by the benchmarks below. When ready is false the rest is
// unfilled, so each benchmark tests it before touching player or readKeys.
struct Bench
{
    bool ready = false;
    Unit* player = nullptr;
    Unit* items[kItems]{};
    ItemData itemData[kItems]{};
    std::vector<std::uint32_t> readKeys;
    std::vector<StatEntry> flat;  // the player's totals, for the reference lookup
    std::vector<StatList*> lists; // every list of the tree
};

// With withOp true, returns in ascending order the ids whose operation is 2, 8, 9, 11 or 13. With
// false, returns ids that have none of these and are neither marked nIsOpStat nor nOpLinked. A row
// can therefore be in neither result: one with operation 0 and nIsOpStat set is left out of both.
std::vector<std::int32_t> sStatsWithOps(bool withOp)
{
    std::vector<std::int32_t> out;
    for (std::int32_t s = 0; s < DataTblsGetItemStatCostCount(); ++s)
    {
        const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(s);
        const bool op = row->nOp == 2 || row->nOp == 8 || row->nOp == 9 || row->nOp == 11 || row->nOp == 13;
        if (op == withOp && (withOp || (!row->nIsOpStat && !row->nOpLinked)))
            out.push_back(s);
    }
    return out;
}

// The static is built on the first call and kept for the whole process, so changes made by one
// benchmark are seen by those that run later. A failed setup is kept too and is not tried again.
Bench& sBench()
{
    static Bench b = []
    {
        Bench r;
        UtilLibraryInit(0, 0);
        HZARCHIVE archive = nullptr;
        if (!ZFileOpenArchive("Morvex II Game Data", 100, 0, &archive))
            return r;
        // The && chain stops at the first table that fails, and the player is only built once all
        // four are loaded.
        r.ready = DataTblsLoadItemStatCost(archive) && DataTblsLoadStates(archive) &&
                  DataTblsLoadCharStats(archive) && DataTblsLoadOverlays(archive);
        if (!r.ready)
            return r;
        const std::vector<std::int32_t> sources = sStatsWithOps(true);
        const std::vector<std::int32_t> plain = sStatsWithOps(false);
        std::vector<std::int32_t> targets;
        for (std::int32_t src : sources)
        {
            const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(src);
            // Only the first target of an operation 13 stat is taken, and only if it is a row of
            // the table. Two sources with the same target put it in the list twice.
            if (row->nOp == 13 && row->wOpStat[0] < DataTblsGetItemStatCostCount())
                targets.push_back(row->wOpStat[0]);
        }
        r.player = UnitsAlloc(0, UNIT_PLAYER);
        r.player->unitId = 1;
        StatsAllocUnitStatsEx(r.player, 0, nullptr, nullptr);
        r.lists.push_back(r.player->stats);
        for (std::int32_t s = 0; s < 4; ++s)
            StatsSetUnitStat(r.player, s, 30 + s, 0);
        StatsSetUnitStat(r.player, kLevelStat, 40, 0);
        // Captured by reference in put, so each list carries on where the previous one stopped and
        // the stats are spread over the tree instead of repeating from the first.
        std::size_t next = 0, nextPlain = 0;
        // Alternates the two kinds of stat, starting with one that has an operation. A count of 4
        // gives operation, plain, operation, plain with values 5, 6, 7, 8; a count of 3 gives two
        // with operations and one plain. With no sources, every entry is plain.
        const auto put = [&](StatList* list, int count)
        {
            for (int k = 0; k < count; ++k)
            {
                const bool op = k % 2 == 0 && !sources.empty();
                const std::int32_t stat =
                    op ? sources[next++ % sources.size()] : plain[nextPlain++ % plain.size()];
                StatsSetStatInList(list, stat, 5 + k, 0);
            }
        };
        for (int i = 0; i < kItems; ++i)
        {
            Unit* item = r.items[i] = UnitsAlloc(0, UNIT_ITEM);
            item->unitId = static_cast<std::uint32_t>(10 + i);
            item->typeData = &r.itemData[i];
            StatsAllocUnitStatsEx(item, 0, nullptr, nullptr);
            r.lists.push_back(item->stats);
            put(item->stats, 4);
            // Its own defence or damage, which its percentage affixes scale.
            if (!targets.empty())
                StatsSetUnitStat(item, targets[static_cast<std::size_t>(i) % targets.size()], 20 + i, 0);
            for (int a = 0; a < 2; ++a)
            {
                StatList* affix = StatsAllocList(0, STATLIST_ITEM_PROPERTIES, 0, UNIT_ITEM, item->unitId);
                put(affix, 3);
                StatsAddListToUnit(item, affix, 1);
                r.lists.push_back(affix);
            }
            // Item 5 is passed false and the other nine true. Its three lists stay in r.lists all
            // the same, so sFlatSumReference still adds them.
            StatsSetItemListEnabled(r.player, item, i != 5);
        }
        for (int i = 0; i < kStateLists; ++i)
        {
            // The owner type and id must name the player, whose unitId was set to 1 above.
            StatList* state = StatsAllocList(0, 0, 0, UNIT_PLAYER, 1);
            StatsSetState(state, static_cast<std::uint32_t>(20 + i));
            put(state, 2);
            StatsAddListToUnit(r.player, state, 1);
            r.lists.push_back(state);
        }
        // Read after all items and states are attached, so the snapshot holds the finished totals.
        // It is a copy: later level changes do not reach flat, which keeps the values for level
        // 40.
        const StatEntryArray& acc = r.player->stats->accumulated;
        r.flat.assign(acc.entries, acc.entries + acc.count);
        for (const StatEntry& e : r.flat)
            r.readKeys.push_back(e.key);
        for (std::int32_t s = 0; s < 16; ++s) // and some the player lacks
            r.readKeys.push_back(StatsMakeKey(200 + s, 0));
        // The list count is 41: the player's own, ten items with their own list and two affixes
        // each (30), and ten states.
        std::printf("player: %d lists, %d accumulated entries\n", static_cast<int>(r.lists.size()), acc.count);
        return r;
    }();
    return b;
}

void sStatRead(benchmark::State& state)
{
    Bench& b = sBench();
    if (!b.ready)
        return state.SkipWithError("the game data archive does not open beside the program");
    std::size_t i = 0;
    for (auto _ : state)
    {
        // Walks the keys in order and wraps round, so the stat read and its reference look up the
        // same sequence.
        const std::uint32_t key = b.readKeys[i++ % b.readKeys.size()];
        benchmark::DoNotOptimize(StatsGetUnitStat(b.player, StatsKeyStat(key), StatsKeyLayer(key)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sStatRead);

void sStatReadReference(benchmark::State& state)
{
    Bench& b = sBench();
    if (!b.ready)
        return state.SkipWithError("the game data archive does not open beside the program");
    std::size_t i = 0;
    for (auto _ : state)
    {
        const std::uint32_t key = b.readKeys[i++ % b.readKeys.size()];
        // The search needs flat sorted by key as a signed number, which the casts express: a key
        // with its top bit set comes before key 0. An unsigned comparison would order such keys
        // last and could miss entries.
        const auto it = std::lower_bound(b.flat.begin(), b.flat.end(), key,
                                         [](const StatEntry& e, std::uint32_t k) {
            return static_cast<std::int32_t>(e.key) < static_cast<std::int32_t>(k);
        });
        // The end test must come before the key test, since a key above all the others leaves
        // nothing to read. An absent key gives 0.
        benchmark::DoNotOptimize(it != b.flat.end() && it->key == key ? it->value : 0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sStatReadReference);

// One change of the level: every per-level bonus of the tree is rebuilt.
void sLevelChange(benchmark::State& state)
{
    Bench& b = sBench();
    if (!b.ready)
        return state.SkipWithError("the game data archive does not open beside the program");
    std::int32_t level = 40;
    for (auto _ : state)
    {
        // Within a run each write differs from the one before: 41, 40, 41. A run with an odd
        // number of passes leaves the player at 41 for whatever follows.
        level = level == 40 ? 41 : 40;
        StatsSetUnitStat(b.player, kLevelStat, level, 0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sLevelChange);

// A full recompute of the player: every key of its totals rebuilt from the lists below.
void sFullRecompute(benchmark::State& state)
{
    Bench& b = sBench();
    if (!b.ready)
        return state.SkipWithError("the game data archive does not open beside the program");
    // Taking the keys from the snapshot keeps the loop independent of the live totals being
    // recomputed.
    const std::vector<StatEntry> keys = b.flat;
    for (auto _ : state)
        for (const StatEntry& e : keys)
            benchmark::DoNotOptimize(StatsRecomputeStat(b.player->stats, e.key, nullptr));
    // An item here is one sweep over all the keys, not one key.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sFullRecompute)->Unit(benchmark::kMicrosecond);

// Reference: every entry of every list added into a flat array by stat id.
void sFlatSumReference(benchmark::State& state)
{
    Bench& b = sBench();
    if (!b.ready)
        return state.SkipWithError("the game data archive does not open beside the program");
    std::vector<std::int32_t> totals(ITEM_STAT_COST_ROW_LIMIT);
    for (auto _ : state)
    {
        // Clearing is part of the timed work, as the sums would otherwise grow from pass to pass.
        // Entries are added by stat id alone, so layers of one stat fall together and no operation
        // is applied.
        std::fill(totals.begin(), totals.end(), 0);
        for (const StatList* l : b.lists)
            for (std::int16_t i = 0; i < l->base.count; ++i)
                totals[static_cast<std::size_t>(StatsKeyStat(l->base.entries[i].key)) % totals.size()] +=
                    l->base.entries[i].value;
        benchmark::DoNotOptimize(totals.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sFlatSumReference)->Unit(benchmark::kMicrosecond);
} // namespace
