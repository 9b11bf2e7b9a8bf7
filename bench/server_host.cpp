// The host's frame as players meet it: `mxtool game host` on 127.0.0.1 with 8 `mxtool game bot`
// clients that walk back and forth and chat, so most frames send one message to all 8. The
// figure is the host's own 99th percentile of the frames in play (none within 5 s of a join or
// a leave); the reference, run beside it in the same process and alternated with it, is the
// same game with every send made at once in the frame (`--inline-sends`).
//
// Counters: p99 and median (ms) of each, their ratio, the goal, and the load when it ran.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/background_run.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
constexpr int kBots = 8;
constexpr int kHostSeconds = 40;
constexpr int kRounds = 2;
constexpr double kGoalMs = 0.2;
constexpr const char* kNames[kBots] = {"Alba", "Berit", "Cora", "Dora", "Edda", "Frida", "Gerda", "Hilde"};

struct PlayFrames
{
    double median = 0, p99 = 0;
    long frames = 0;
};

double sLoad()
{
    double load = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r"))
    {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    return load;
}

// One hosted game with its bots; frames 0 when it did not run.
PlayFrames sHostedGame(const TempDir& dir, const std::string& name, const std::string& hostOptions)
{
    std::string script;
    for (int i = 0; i < 100; ++i)
    {
        script += "walk +6 +0\nwait 3\nwalk -6 +0\nwait 3\n";
        if (i % 4 == 0)
            script += "say round " + std::to_string(i) + "\n";
    }
    std::ofstream(dir.file("bot.script")) << script;
    BackgroundRun host;
    host.Start(dir, name,
               MxtoolPath() + " game host 0 --seconds " + std::to_string(kHostSeconds) + " --seed 2 --no-ban " +
                   hostOptions);
    const int port = host.AwaitListening();
    if (port < 0)
        return {};
    std::vector<BackgroundRun> bots(kBots);
    for (int i = 0; i < kBots; ++i)
        bots[static_cast<std::size_t>(i)].Start(dir, name + "_" + kNames[i],
                                                MxtoolPath() + " game bot " + std::to_string(port) + " --name " +
                                                    kNames[i] + " --class war --script " + dir.file("bot.script") +
                                                    " --seconds " + std::to_string(kHostSeconds - 2));
    const std::string out = host.Wait();
    for (const BackgroundRun& b : bots)
        b.Wait();
    PlayFrames got;
    const std::size_t at = out.find("frames in play: ");
    if (at == std::string::npos ||
        std::sscanf(out.c_str() + at, "frames in play: %ld, frame time median %lf ms, 99th percentile %lf ms",
                    &got.frames, &got.median, &got.p99) != 3)
        return {};
    return got;
}
} // namespace

static void BM_LoopbackHost8BotsFrame(benchmark::State& state)
{
    std::vector<PlayFrames> posted, inline_;
    double loadBefore = 0;
    for (auto _ : state)
    {
        TempDir dir;
        loadBefore = sLoad();
        for (int r = 0; r < kRounds; ++r)
        {
            inline_.push_back(sHostedGame(dir, "inline" + std::to_string(r), "--inline-sends"));
            posted.push_back(sHostedGame(dir, "posted" + std::to_string(r), ""));
            if (inline_.back().frames == 0 || posted.back().frames == 0)
                return state.SkipWithError("a hosted game with its bots did not run");
        }
    }
    // The best round of each: the least disturbed by the other programs on the machine.
    const auto best = [](const std::vector<PlayFrames>& runs)
    {
        PlayFrames b = runs.front();
        for (const PlayFrames& r : runs)
            if (r.p99 < b.p99)
                b = r;
        return b;
    };
    const PlayFrames p = best(posted), ref = best(inline_);
    state.counters["p99_ms"] = p.p99;
    state.counters["median_ms"] = p.median;
    state.counters["reference_p99_ms"] = ref.p99;
    state.counters["reference_median_ms"] = ref.median;
    state.counters["ratio"] = ref.p99 > 0 ? p.p99 / ref.p99 : 0;
    state.counters["goal_ms"] = kGoalMs;
    state.counters["frames"] = static_cast<double>(p.frames);
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = sLoad();
    for (std::size_t i = 0; i < posted.size(); ++i)
        std::printf("round %zu: p99 %.3f ms (reference %.3f ms), median %.3f ms (reference %.3f ms)\n", i,
                    posted[i].p99, inline_[i].p99, posted[i].median, inline_[i].median);
}
BENCHMARK(BM_LoopbackHost8BotsFrame)->Unit(benchmark::kMillisecond)->Iterations(1);
