// Items made per second on the server from the sample tables: a rotating list of base
// items at rolled quality (what drops do), and forced rare items (the most draws per item),
// each made and removed again; beside them the bare item unit without base stats or quality
// as the reference. Counters: items per second and the cost relative to the bare unit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_game.h"
#include "model/units/unit.h"
#include "server/game_table.h"
#include "server/items/item_create.h"
#include "server/server_env.h"
#include "server/server_units.h"
#include "server/game/game_lifecycle.h"
#include "support/sample_tables.h"
#include "tables/items/items.h"
#include "tables/seed.h"
#include "util/excel_index.h"

namespace
{

struct Game
{
    GameTable table;
    SGAMEDATA* game = nullptr;
    std::vector<std::int32_t> classes;

    Game()
    {
        game = BenchOpenHostedGame(&table);
        game->expansion = 1;
        game->itemVersion = 101;
        for (const char* code : {"lsd", "cap", "rin", "amu", "sbw", "buc", "qui", "ssd", "jav", "hp1"})
            classes.push_back(DataTblsGetItemIndexFromCode(ExcelMakeCode(code)));
    }
    ~Game()
    {
        SUnitRemoveAllUnits(game);
        GameUnlockGame(game);
        GameCloseGame(GameNumberToHandle(1));
        GameServerShutdown();
        ServerSetTransport(nullptr);
    }

    Unit* Make(int i, std::uint32_t quality)
    {
        ItemCreateParams p{};
        p.seed = &game->seed;
        p.game = game;
        p.itemLevel = 1 + i % 85;
        p.itemClass = classes[std::size_t(i) % classes.size()];
        p.mode = ITEM_MODE_CURSOR;
        p.createFlag = 1;
        p.itemVersion = game->itemVersion;
        p.quality = quality;
        return ItemsCreateItem(game, &p, 0);
    }
};

// Seconds per item of one way of making items, over n items.
template <typename MakeOne>
double sSecondsPerItem(int n, MakeOne make)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        make(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}

void sRun(benchmark::State& state, std::uint32_t quality)
{
    if (!SampleTablesBesideProgram())
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    Game g;
    SeedInitLow(&g.game->seed, 99);
    auto made = [&](int i)
    {
        if (Unit* item = g.Make(i, quality))
            SUnitRemoveUnit(g.game, item);
    };
    auto bare = [&](int i)
    {
        Unit* item = SUnitCreateUnit(UNIT_ITEM, std::uint32_t(g.classes[std::size_t(i) % g.classes.size()]), 0, 0,
                                     g.game, nullptr, 0, ITEM_MODE_CURSOR, 0);
        SUnitRemoveUnit(g.game, item);
    };
    int i = 0;
    for (auto _ : state)
        made(i++);
    state.counters["items_per_s"] = benchmark::Counter(double(i), benchmark::Counter::kIsRate);
    const double reference = sSecondsPerItem(20000, bare);
    const double full = sSecondsPerItem(20000, made);
    state.counters["x_bare_unit"] = reference > 0 ? full / reference : 0;
}
} // namespace

static void BM_ItemCreateRolledQuality(benchmark::State& state) { sRun(state, 0); }
BENCHMARK(BM_ItemCreateRolledQuality)->Unit(benchmark::kMicrosecond);

static void BM_ItemCreateRare(benchmark::State& state) { sRun(state, 6); }
BENCHMARK(BM_ItemCreateRare)->Unit(benchmark::kMicrosecond);
