// The shell's start: from ShellMain to the first pump of the first module (archives, the system
// check, the window, the renderer and sound open) on the sample data under the offscreen driver,
// against opening and closing the game data archive alone, measured in the same run. Run from
// the build's bin folder, beside the sample archives.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/composition.h"
#include "base/archive/archive.h"
#include "base/startup.h"
#include "support/temp_dir.h"

namespace
{
using Clock = std::chrono::steady_clock;
Clock::time_point sStarted, sFirstPump;

void sQuitAtFirstPump()
{
    sFirstPump = Clock::now();
    PlayServices services = AppPlayServices();
    services.quit();
}

void BM_ShellStartToFirstPump(benchmark::State& state)
{
    MacStartupTouch();
    TempDir dir;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    PlayServices services = AppPlayServices();
    services.quit = sQuitAtFirstPump;
    for (auto _ : state)
    {
        std::vector<PlayStep> steps;
        std::string error;
        PlayReadScript("quit\n", &steps, &error);
        PlayBegin(std::move(steps), services, ".");
        sStarted = Clock::now();
        const int status = AppRunShell("morvex2 launcher");
        PlayEnd(status);
        state.SetIterationTime(std::chrono::duration<double>(sFirstPump - sStarted).count());
        if (status != 0)
            state.SkipWithError("the shell did not start");
    }
}
BENCHMARK(BM_ShellStartToFirstPump)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The reference: what the start costs at the least, opening the game data once.
void BM_OpenGameDataArchive(benchmark::State& state)
{
    for (auto _ : state)
    {
        HZARCHIVE archive = nullptr;
        if (!ZFileOpenArchive("Morvex II Game Data", 100, 0, &archive))
        {
            state.SkipWithError("no sample archive beside the program");
            break;
        }
        ZFileCloseArchive(archive);
    }
}
BENCHMARK(BM_OpenGameDataArchive)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
} // namespace
