// Cost of a buffered log line and of a dump row, and of a preference lookup.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "base/log.h"
#include "base/startup.h"
#include "base/registry.h"
#include "platform/path.h"

namespace
{
// Links the start-up object in, so the library starts before main as in the game.
const bool sStarted = (MacStartupTouch(), true);

// A temporary folder, removed with its contents at the end of a benchmark.
struct BenchDir
{
    std::string root;
    BenchDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/mxbench-XXXXXX";
        if (mkdtemp(pattern.data()))
            root = pattern;
    }
    ~BenchDir()
    {
        std::error_code ec;
        if (!root.empty())
            std::filesystem::remove_all(root, ec);
    }
    // A file of the folder as a path under the root's marker: every run names the one root
    // folder, so however many runs there are, in whatever order, the small table of folders
    // never fills. False when it cannot be written so.
    bool WinPath(const char* name, char* out, std::size_t size) const
    {
        std::string relative = root.substr(1) + "/" + name;
        for (char& c : relative)
            if (c == '/')
                c = '\\';
        return !root.empty() && FSSpecToWinPath(out, size, relative.c_str(), "/") == MAC_NO_ERR;
    }
};

// Runs in any order (--benchmark_enable_random_interleaving): each benchmark makes its own
// folder and log and puts back what it changed.

void BM_LogLine(benchmark::State& state)
{
    BenchDir dir;
    char marker[EMU_WIN_PATH_SIZE];
    HZLOG log = 0;
    if (!dir.WinPath("bench.log", marker, sizeof marker) || !ZLogCreate(marker, 0, &log))
    {
        state.SkipWithError("log not created");
        return;
    }
    ZLogSetTimeStamps(log, state.range(0) != 0);
    for (auto _ : state)
        ZLogPrintf(log, "frame %d unit %u at %d,%d", 1234, 77u, 100, 200);
    ZLogClose(log);
}
BENCHMARK(BM_LogLine)->Arg(0)->Arg(1);

void BM_LogDump(benchmark::State& state)
{
    BenchDir dir;
    char marker[EMU_WIN_PATH_SIZE];
    HZLOG log = 0;
    if (!dir.WinPath("dump.log", marker, sizeof marker) || !ZLogCreate(marker, 0, &log))
    {
        state.SkipWithError("log not created");
        return;
    }
    unsigned char packet[64] = {};
    for (auto _ : state)
        ZLogDump(log, packet, sizeof packet);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * sizeof packet);
    ZLogClose(log);
}
BENCHMARK(BM_LogDump);

void BM_RegistryLookup(benchmark::State& state)
{
    BenchDir config;
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = before ? before : "";
    setenv("XDG_CONFIG_HOME", config.root.c_str(), 1);
    ZRegFreeAll();
    ZRegSaveValue("Morvex II", "Video Mode", 0, 3);
    DWORD value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ZRegLoadValue("Morvex II", "Video Mode", 0, &value));
    ZRegFreeAll();
    if (before)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
BENCHMARK(BM_RegistryLookup);
} // namespace
