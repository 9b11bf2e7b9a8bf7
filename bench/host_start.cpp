// The host's start as a player meets it: `mxtool game host` on the sample data, from the moment it
// is started to the line it prints when its first frame is done (and, on the way, to the line
// that says it listens). The reference, alternated with it in the same run, is the same program
// started and ended at its argument check: the process start and the libraries' loading, which
// every run pays.
//
// Counters: the median and the best of each (ms), their ratio, the goal, the load when it ran.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/tool_run.h"

namespace
{
constexpr int kRounds = 15;
constexpr double kGoalMs = 40;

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

struct Start
{
    double listening = -1, firstFrame = -1, exited = -1;
};

// Runs COMMAND and times, from its start, the first line that begins with each mark and its end.
Start sTimed(const std::string& command)
{
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point t0)
    { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
    Start got;
    const auto t0 = Clock::now();
    std::FILE* out = popen(command.c_str(), "r");
    if (!out)
        return got;
    char line[512];
    while (std::fgets(line, sizeof line, out))
    {
        if (got.listening < 0 && std::strncmp(line, "listening on ", 13) == 0)
            got.listening = since(t0);
        if (got.firstFrame < 0 && std::strncmp(line, "first frame done ", 17) == 0)
            got.firstFrame = since(t0);
    }
    pclose(out);
    got.exited = since(t0);
    return got;
}

double sMedian(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

static void BM_HostStartToFirstFrame(benchmark::State& state)
{
    std::vector<double> frame, listen, bare;
    double loadBefore = 0;
    for (auto _ : state)
    {
        loadBefore = sLoad();
        for (int r = 0; r < kRounds; ++r)
        {
            // Ends at its argument check: no port above 65535.
            bare.push_back(sTimed(MxtoolPath() + " game host 65536 2>/dev/null").exited);
            const Start s = sTimed(MxtoolPath() + " game host 0 --seconds 1 --seed 2 2>/dev/null");
            if (s.firstFrame < 0 || s.listening < 0)
                return state.SkipWithError("the host did not start and run a frame");
            frame.push_back(s.firstFrame);
            listen.push_back(s.listening);
        }
    }
    const double f = sMedian(frame), ref = sMedian(bare);
    state.counters["first_frame_ms"] = f;
    state.counters["first_frame_best_ms"] = *std::min_element(frame.begin(), frame.end());
    state.counters["listening_ms"] = sMedian(listen);
    state.counters["reference_ms"] = ref;
    state.counters["reference_best_ms"] = *std::min_element(bare.begin(), bare.end());
    state.counters["ratio"] = ref > 0 ? f / ref : 0;
    state.counters["goal_ms"] = kGoalMs;
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = sLoad();
}
BENCHMARK(BM_HostStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(1);
