// The item pop-up built once a frame: a set sword of the sample with a dozen more properties,
// its whole hover text (name, damage, durability, requirements, property lines), beside the
// reference of its name alone. Counters: lines shown and the cost relative to the name.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_game.h"
#include "gameui/items/item_name.h"
#include "gameui/items/item_popup.h"
#include "lang/string_table.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "server/items/item_create.h"
#include "server/server_units.h"
#include "support/sample_tables.h"
#include "tables/items/items.h"
#include "tables/seed.h"
#include "ui/ui_archive.h"
#include "util/excel_index.h"

namespace
{
struct SetSword
{
    GameTable table;
    SGAMEDATA* game = nullptr;
    Unit* item = nullptr;

    SetSword()
    {
        // Strings before the tables: the tables take their rows' strings as they load.
        VrWinArchiveOpenGameData();
        StringTableLoad(0, "ENG", 1);
        if (!SampleTablesBesideProgram())
            return;
        game = BenchOpenHostedGame(&table);
        game->expansion = 1;
        game->itemVersion = 101;
        SeedInitLow(&game->seed, 7);
        ItemCreateParams p{};
        p.seed = &game->seed;
        p.game = game;
        p.itemLevel = 30;
        p.itemClass = DataTblsGetItemIndexFromCode(ExcelMakeCode("lsd"));
        p.mode = ITEM_MODE_CURSOR;
        p.createFlag = 1;
        p.itemVersion = game->itemVersion;
        p.quality = ITEM_QUALITY_SET;
        item = ItemsCreateItem(game, &p, 0);
        if (!item)
            return;
        ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
        // A dozen properties of different description functions and both damage groups.
        StatList* own = StatsGetModifierListByStateAndFlags(item, 0, 64);
        if (!own)
        {
            own = StatsAllocList(0, 64, 0, UNIT_ITEM, item->unitId);
            StatsAddListToUnit(item, own, 1);
        }
        const std::int32_t stats[][2] = {{0, 12}, {2, 8},   {7, 15},  {17, 40}, {18, 40}, {39, 25},
                                         {48, 5}, {49, 12}, {80, 20}, {93, 10}, {121, 6}, {127, 2}};
        for (const auto& s : stats)
            StatsSetStatInList(own, s[0], s[1], 0);
    }
    ~SetSword()
    {
        if (!game)
            return;
        SUnitRemoveAllUnits(game);
        GameUnlockGame(game);
        GameCloseGame(GameNumberToHandle(1));
        GameServerShutdown();
        ServerSetTransport(nullptr);
    }
};

template <typename Build>
double sSecondsPerBuild(int n, Build build)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        build();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}
} // namespace

static void BM_ItemPopupOfASetItem(benchmark::State& state)
{
    SetSword s;
    if (!s.item)
    {
        state.SkipWithError("no sample set sword");
        return;
    }
    static UChar text[ITEM_POPUP_MAX + 1];
    static UChar name[256];
    auto popup = [&] { ItemPopupBuildText(s.item, nullptr, text, ITEM_POPUP_MAX + 1); };
    auto nameOnly = [&] { InvGetItemName(s.item, name, 256); };
    for (auto _ : state)
    {
        popup();
        benchmark::DoNotOptimize(text[0]);
    }
    ItemPopupLine lines[ITEM_POPUP_LINES];
    state.counters["lines"] = ItemPopupBuildLines(s.item, nullptr, lines, ITEM_POPUP_LINES);
    const double reference = sSecondsPerBuild(2000, nameOnly);
    const double full = sSecondsPerBuild(2000, popup);
    state.counters["x_name"] = reference > 0 ? full / reference : 0;
}
BENCHMARK(BM_ItemPopupOfASetItem)->Unit(benchmark::kMicrosecond);
