// The producer's cost of one log line: formatting, one allocation and a locked
// append; the disk work happens on the log thread.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "util/log_thread.h"

static void BM_LogMessage(benchmark::State& state)
{
    std::string folder = "/tmp/mx-bench-log-" + std::to_string(getpid());
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    LogSetFilePrefix("VR");
    LogInit();
    int i = 0;
    for (auto _ : state)
        LogMessage("player %d moved to %d,%d", i++, 120, 340);
    LogShutdown();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LogMessage);
