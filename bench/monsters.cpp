// Monster set-up on the server from the sample tables: MonsterInitMonster of the act-1
// classes in turn (through a class change, which frees the record and sets it up again in
// place). Beside it as the reference: a bare monster unit made and removed with no monster
// code installed. Counters: set-ups per second and the cost relative to the bare unit.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_game.h"
#include "model/collision_map.h"
#include "model/units/unit.h"
#include "monsters/monster_data.h"
#include "monsters/monsters_install.h"
#include "server/act_rooms.h"
#include "server/game_table.h"
#include "server/server_env.h"
#include "server/server_units.h"
#include "server/game/game_lifecycle.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/monsters/monsters.h"

namespace
{

constexpr std::uint32_t kActOneClasses = 11; // shambler .. gravehound

struct Game
{
    GameTable table;
    SGAMEDATA* game = nullptr;
    ServerTestRooms rooms;

    Game()
    {
        game = BenchOpenHostedGame(&table);
        rooms.Make(1, 40);
        CollisnAllocRoomMap(0, rooms.rooms[0].get());
        game->acts[0] = rooms.act.get();
    }
    ~Game()
    {
        SUnitRemoveAllUnits(game);
        LevelFreeRoomUnitRefs(game);
        game->acts[0] = nullptr;
        CollisnFreeRoomMap(0, rooms.rooms[0].get());
        GameUnlockGame(game);
        GameCloseGame(GameNumberToHandle(1));
        MonstersUninstall();
        GameServerShutdown();
        ServerSetTransport(nullptr);
    }
    Unit* Make(std::uint32_t cls)
    {
        return SUnitCreateUnit(UNIT_MONSTER, cls, 10, 10, game, rooms.rooms[0].get(), SUNIT_CREATE_PLACE, 1, 0);
    }
};

template <typename One>
double sSecondsEach(int n, One one)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        one(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}
} // namespace

static void BM_MonsterInitActOne(benchmark::State& state)
{
    if (!SampleTablesBesideProgram())
    {
        state.SkipWithError("no sample tables beside the program");
        return;
    }
    Game g;
    // The reference first, with no monster code: the bare unit.
    const double bare = sSecondsEach(20000,
                                     [&](int i)
                                     {
        if (Unit* u = g.Make(std::uint32_t(i) % kActOneClasses))
            SUnitRemoveUnit(g.game, u);
    });
    LevelFreeRoomUnitRefs(g.game);
    MonstersInstall();
    Unit* m = g.Make(0);
    if (!m)
    {
        state.SkipWithError("class 0 made no monster");
        return;
    }
    std::uint32_t i = 0;
    for (auto _ : state)
        MonsterChangeClass(g.game, m, ++i % kActOneClasses, 1);
    state.counters["inits_per_s"] = benchmark::Counter(double(i), benchmark::Counter::kIsRate);
    const double full =
        sSecondsEach(20000, [&](int k) { MonsterChangeClass(g.game, m, std::uint32_t(k) % kActOneClasses, 1); });
    state.counters["x_bare_unit"] = bare > 0 ? full / bare : 0;
}
BENCHMARK(BM_MonsterInitActOne)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
