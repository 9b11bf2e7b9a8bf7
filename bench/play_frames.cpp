// What a player feels, measured on the real program through `mxtool play` (the release build's):
// the client's frame in the town with eight players and in the wood with its monsters, each
// joined over TCP/IP to a `mxtool game host` (so the process holds the client alone), with the
// null renderer and with the OpenGL renderer at 800 x 600 on Mesa's rasteriser; the time from
// the program's start to its first drawn title frame; and the memory of the process in game.
// The reference, run the same way, is the launcher's title screen: the frames of the program
// with nothing of a game in them.
//
// Counters: p50 and p99 of the process's CPU time a frame (ms: the main thread, Mesa's threads
// and the network's) and of the main thread's, and of the wall and CPU time of the frames that
// were drawn; resident and peak memory (MB); monsters and players the client knew; the p99's
// ratio to the title's p99.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/background_run.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
constexpr int kFrames = 500;
constexpr int kTownPlayers = 8;
constexpr int kCalledUp = 40;
// The client waits for the call-ups to end before it measures.
constexpr int kCallUpFrames = kCalledUp * 13 + 100;

// The numbers after "framestats WHAT " in an output: p50, p99.
std::map<std::string, double> sStats(const std::string& out)
{
    std::map<std::string, double> got;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
    {
        char what[32] = {};
        double p50 = 0, p99 = 0, max = 0;
        long rss = 0, peak = 0, anon = 0, file = 0, n = 0;
        if (std::sscanf(line.c_str(), "framestats %31s p50 %lf p99 %lf max %lf", what, &p50, &p99, &max) == 4)
        {
            got[std::string(what) + " p50"] = p50;
            got[std::string(what) + " p99"] = p99;
        }
        else if (std::sscanf(line.c_str(), "framestats memory rss %ld peak %ld kB anon %ld file %ld", &rss, &peak,
                             &anon, &file) >= 2)
        {
            got["rss"] = static_cast<double>(rss) / 1024.0;
            got["peak"] = static_cast<double>(peak) / 1024.0;
            got["rss_anon"] = static_cast<double>(anon) / 1024.0;
            got["rss_file"] = static_cast<double>(file) / 1024.0;
        }
        else if (std::sscanf(line.c_str(), "units %ld", &n) == 1)
            got["units"] = static_cast<double>(n);
        else if (line.rfind("roster ", 0) == 0 && std::sscanf(line.c_str(), "roster %ld", &n) == 1)
            got["players"] = static_cast<double>(n);
        else if (std::sscanf(line.c_str(), "uptime %ld ms", &n) == 1)
            got["uptime"] = static_cast<double>(n);
    }
    return got;
}

// Headless; Mesa's rasteriser threads as the caller set them (4 when unset).
std::string sEnv()
{
    const char* threads = std::getenv("LP_NUM_THREADS");
    return std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=") +
           (threads ? threads : "4");
}

// One `mxtool play` of the script with the user's folders in dir; its output.
std::string sPlay(const TempDir& dir, const std::string& name, const std::string& script, bool mesa,
                  const std::string& options)
{
    std::ofstream(dir.file(name + ".play")) << script;
    BackgroundRun run;
    run.Start(dir, name,
              sEnv() + " XDG_DATA_HOME=" + dir.file("data") + " XDG_CONFIG_HOME=" + dir.file("config") + " " +
                  MxtoolPath() + " play " + dir.file(name + ".play") + " --seconds 200" +
                  (mesa ? "" : " --null-renderer") + " -- " + options);
    return run.Wait();
}

constexpr const char* kTitle = "screen title 300\nwait 25\nframestats 250\nquit\n";

void sReport(benchmark::State& state, const std::map<std::string, double>& got, double reference)
{
    for (const char* key : {"process-cpu p50", "process-cpu p99", "main-cpu p50", "main-cpu p99", "wall p99",
                            "drawn-wall p50", "drawn-wall p99", "drawn-process-cpu p50", "drawn-process-cpu p99",
                            "rss", "peak", "rss_anon", "rss_file", "units", "players"})
        if (got.count(key))
            state.counters[key] = got.at(key);
    if (got.count("process-cpu p99") && reference > 0)
        state.counters["p99_ratio_to_title"] = got.at("process-cpu p99") / reference;
}

double sTitleP99(bool mesa)
{
    TempDir dir;
    return sStats(sPlay(dir, "title", kTitle, mesa, "-w -ns"))["process-cpu p99"];
}

// A hosted game with its first players (bots standing in the town) and the client joined to
// it, measured while it stands among them.
void sJoinedFrames(benchmark::State& state, bool mesa, int bots, const std::string& hostOptions,
                   const std::string& firstBotScript = "", int settleFrames = 250)
{
    for (auto _ : state)
    {
        const double reference = sTitleP99(mesa);
        TempDir dir;
        std::filesystem::create_directories(dir.file("data") + "/morvex2/Save");
        RunShell(MxtoolPath() + " char new Bencher war " + dir.file("data") +
                 "/morvex2/Save/Bencher.vrs >/dev/null");
        BackgroundRun host;
        host.Start(dir, "host",
                   MxtoolPath() + " game host 0 --seconds 300 --seed 3 --no-ban " + hostOptions + " --data \"" +
                       ToolBinDir() + "/Morvex II Game Data\"");
        const int port = host.AwaitListening();
        if (port <= 0)
        {
            state.SkipWithError("the host did not listen");
            break;
        }
        std::ofstream(dir.file("bot.script")) << "wait 3000\n";
        std::ofstream(dir.file("first.script")) << firstBotScript << "wait 3000\n";
        std::vector<BackgroundRun> players(static_cast<std::size_t>(bots));
        for (int i = 0; i < bots; ++i)
        {
            players[static_cast<std::size_t>(i)].Start(
                dir, "bot" + std::to_string(i),
                MxtoolPath() + " game bot " + std::to_string(port) + " --name Bot" +
                    std::string(1, char('A' + i)) + " --class war --script " +
                    dir.file(i == 0 ? "first.script" : "bot.script") + " --seconds 200");
            // The first one makes the game the others join.
            for (int k = 0; k < 600 && SlurpFile(players[static_cast<std::size_t>(i)].out).find("own unit ") ==
                                           std::string::npos;
                 ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const std::string out = sPlay(
            dir, "client",
            "screen play 750\npanel control 500\nwait " + std::to_string(settleFrames) +
                "\nroster\nunits monster\nframestats " + std::to_string(kFrames) + "\nleave\nquit\n",
            mesa,
            "client -w -gametype 9 -s 127.0.0.1:" + std::to_string(port) + " -joinid 1 -name Bencher -war -ns");
        host.Stop();
        for (const BackgroundRun& p : players)
            p.Wait();
        const std::map<std::string, double> got = sStats(out);
        if (!got.count("process-cpu p99"))
        {
            state.SkipWithError(
                ("no frames measured: " + out.substr(out.size() > 2000 ? out.size() - 2000 : 0)).c_str());
            break;
        }
        sReport(state, got, reference);
    }
}

void BM_TownFrame8PlayersNullRenderer(benchmark::State& state)
{
    sJoinedFrames(state, false, kTownPlayers - 1, "--monsters off");
}
void BM_TownFrame8PlayersMesa800x600(benchmark::State& state)
{
    sJoinedFrames(state, true, kTownPlayers - 1, "--monsters off");
}
// The wood of the first act, where the game's first fights are, its own monsters and forty
// more of its kind called up beside the first player.
std::string sCallUp()
{
    // Once the client stands there too, so that they come into its view.
    // Spread on a grid around the first player (at one subtile they would stack), one line each
    // 13 frames: the host takes 8 chat lines in 4 s from a player.
    std::string script = "see Bencher 1500\n";
    for (int i = 0; i < kCalledUp; ++i)
        script += "hosttest monster 8 " + std::to_string(-12 + (i % 8) * 3) + " " +
                  std::to_string(-8 + (i / 8) * 4) + "\nwait 13\n";
    return script;
}
void BM_FieldFrameMonstersNullRenderer(benchmark::State& state)
{
    sJoinedFrames(state, false, 1, "--monsters on --start-level 3 --test-commands", sCallUp(), kCallUpFrames);
}
void BM_FieldFrameMonstersMesa800x600(benchmark::State& state)
{
    sJoinedFrames(state, true, 1, "--monsters on --start-level 3 --test-commands", sCallUp(), kCallUpFrames);
}

// From the process's start to its first drawn title frame, five starts: the median and the
// slowest.
void BM_StartToFirstTitleFrame(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<double> starts;
        for (int i = 0; i < 5; ++i)
        {
            TempDir dir;
            const std::map<std::string, double> got =
                sStats(sPlay(dir, "start", "screen title 300\nwait 1\nuptime\nquit\n", true, "-w -ns"));
            if (got.count("uptime"))
                starts.push_back(got.at("uptime"));
        }
        if (starts.empty())
        {
            state.SkipWithError("no uptime printed");
            break;
        }
        std::sort(starts.begin(), starts.end());
        state.counters["start_ms median"] = starts[starts.size() / 2];
        state.counters["start_ms max"] = starts.back();
    }
}

BENCHMARK(BM_TownFrame8PlayersNullRenderer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TownFrame8PlayersMesa800x600)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FieldFrameMonstersNullRenderer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FieldFrameMonstersMesa800x600)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StartToFirstTitleFrame)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
