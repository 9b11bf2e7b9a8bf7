// The weather at full rain: 256 drops, 512 splashes and 128 bubbles updated and drawn each frame
// with drawers that take the lines and cels and draw nothing (the weather's own work), beside
// a bare walk over the same 896 records as the reference.
#include <benchmark/benchmark.h>

#include "client/draw/weather.h"
#include "client/units/unit_store.h"
#include "support/server_rooms.h"

namespace
{
// The weather's frame number, read back through the frame hook. The benchmark has to raise it
// before each update.
std::uint32_t sFrame = 0;
// Counts the drawer calls, which gives the empty drawers an effect that can be observed.
std::uint64_t sDrawn = 0;

// Puts the process-wide weather, unit and player state in place and takes it down again, so only
// one may exist at a time.
struct Rain
{
    ServerTestRooms rooms;
    Rain()
    {
        // The hooks capture nothing and reach their state through the two statics above.
        WeatherWorld w{};
        w.screenSize = [](int* x, int* y) { *x = 800, *y = 600; };
        w.timeOfDay = [] { return 1u; };
        w.nearestColour = [](int r, int, int) { return r; };
        w.celFrames = [](int) { return 8; };
        w.drawCel = [](int, int, int, int) { ++sDrawn; };
        w.drawLine = [](int, int, int, int, int, int) { ++sDrawn; };
        w.fillWorld = [](int, int, int, int) {};
        w.dropsDrawn = [] { return true; };
        w.frame = [] { return sFrame; };
        w.levelRain = [](std::int32_t) { return true; };
        w.levelMud = [](std::int32_t) { return true; };
        ParticleSetWeatherWorld(w);
        ParticleCreatePools();
        CUnitClearTables();
        rooms.Make(1, 100);
        CUnit* p = CUnitCreateSimple(1, 0, 10, 10, "Bench");
        p->room = rooms.rooms[0].get();
        p->levelId = 2;
        SetPlayerUnit(p);
        // Runs the weather's own cycle up to state 2, the full state. The limit of 2000 frames
        // keeps a cycle that never gets there from hanging the benchmark.
        for (int i = 0; i < 2000 && ParticleGetWeatherInfo().state != 2; ++i)
            ++sFrame, ParticleUpdateWeather();
        ParticleSetDropTarget(WEATHER_DROPS);
    }
    ~Rain()
    {
        // The player pointer is cleared before the units are freed, so it never points at a freed
        // unit. The empty hooks go in last, after the pools are gone.
        SetPlayerUnit(nullptr);
        CUnitFreeAllUnits();
        ParticleDestroyPools();
        ParticleSetWeatherWorld(WeatherWorld{});
    }
};

void BM_FullRainUpdateAndDraw(benchmark::State& state)
{
    Rain rain;
    for (auto _ : state)
    {
        ++sFrame;
        // The cycle would take the rain away after its full state: it is held full.
        if (ParticleGetWeatherInfo().state != 2)
            ParticleSetWeatherState(2);
        ParticleSetDropTarget(WEATHER_DROPS);
        // Replaces the splashes that have ended since the last pass: with 500 left, 12 are added.
        // The bubbles are topped up likewise, so each update starts from a full load.
        for (int i = ParticleGetWeatherInfo().splashes; i < WEATHER_SPLASHES; ++i)
            ParticleAddSplash(400, 300, 0, 0);
        for (int i = ParticleGetWeatherInfo().bubbles; i < WEATHER_BUBBLES; ++i)
            ParticleAddBubble(400, 300, 0, 0);
        ParticleUpdateWeather();
        ParticleDrawSplashes();
        ParticleDrawWeather();
    }
    // Counts after the last pass, reported so that a reader can see whether the load really was
    // full.
    const WeatherInfo w = ParticleGetWeatherInfo();
    state.counters["drops"] = w.drops;
    state.counters["splashes"] = w.splashes;
    state.counters["bubbles"] = w.bubbles;
    benchmark::DoNotOptimize(sDrawn);
}
BENCHMARK(BM_FullRainUpdateAndDraw)->Unit(benchmark::kMicrosecond);

// Adds two coordinates of each slot whether or not it is in use: 256 + 512 + 128 records. This is
// the least that touching the records can cost.
void BM_RecordWalkReference(benchmark::State& state)
{
    Rain rain;
    for (auto _ : state)
    {
        std::int64_t sum = 0;
        const WeatherDrop* d = ParticleGetDrops();
        for (int i = 0; i < WEATHER_DROPS; ++i)
            sum += d[i].x + d[i].y;
        const WeatherSplash* s = ParticleGetSplashes();
        for (int i = 0; i < WEATHER_SPLASHES; ++i)
            sum += s[i].x + s[i].y;
        const WeatherSplash* b = ParticleGetBubbles();
        for (int i = 0; i < WEATHER_BUBBLES; ++i)
            sum += b[i].x + b[i].y;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RecordWalkReference)->Unit(benchmark::kMicrosecond);
} // namespace
