#include "app/frame_stats_play.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/game/game_session.h"
#include "shell/play/play.h"

namespace
{
constexpr std::int64_t kFramesMax = 100000;

struct FrameStats
{
    std::vector<double> wall, mainCpu, processCpu; // milliseconds a pump
    std::vector<double> drawnWall, drawnCpu;       // the pumps that drew a frame
    double lastWall = 0, lastMain = 0, lastProcess = 0;
    std::uint32_t firstUpdate = 0, lastDrawn = 0;
};
FrameStats sStats;

double sClockMs(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double sWallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:"), -1 without it.
long sStatusKb(const char* key)
{
    long kb = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r"))
    {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, key, std::strlen(key)) == 0)
                kb = std::atol(line + std::strlen(key));
        std::fclose(f);
    }
    return kb;
}

std::string sPercentiles(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    auto at = [&](double q)
    { return v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5))]; };
    char text[128];
    std::snprintf(text, sizeof text, "p50 %.3f p99 %.3f max %.3f", at(0.5), at(0.99), v.back());
    return text;
}

bool sParse(PlayStep* step, std::string* reason)
{
    if (step->words.size() != 1 || !PlayReadNumber(step->words[0], 2, kFramesMax, &step->value[0]))
        return *reason = "takes FRAMES, a number from 2 to " + std::to_string(kFramesMax), false;
    return true;
}

// The first pump starts the clocks; each later one adds what passed since the one before. Wall
// time holds a paced run's sleep; the CPU times do not.
PlayStepResult sPump(PlayStep* step, std::string*)
{
    FrameStats& s = sStats;
    const double wall = sWallMs(), main = sClockMs(CLOCK_THREAD_CPUTIME_ID),
                 process = sClockMs(CLOCK_PROCESS_CPUTIME_ID);
    // The clock's count of every drawn frame: its per-window count is reset at each frame of a
    // join's grace, so it can stand still while frames are drawn.
    const std::uint32_t drawn = GameGetFrameClock().drawnTotal;
    if (step->frame == 0)
        s = FrameStats{{}, {}, {}, {}, {}, wall, main, process, GetGameFrameCount(), drawn};
    else
    {
        s.wall.push_back(wall - s.lastWall);
        s.mainCpu.push_back(main - s.lastMain);
        s.processCpu.push_back(process - s.lastProcess);
        if (drawn != s.lastDrawn)
        {
            s.drawnWall.push_back(s.wall.back());
            s.drawnCpu.push_back(s.processCpu.back());
        }
        s.lastWall = wall, s.lastMain = main, s.lastProcess = process, s.lastDrawn = drawn;
    }
    if (step->frame + 1 < static_cast<std::uint64_t>(step->value[0]))
        return PLAY_STEP_AGAIN;
    PlayPrint(("framestats pumps " + std::to_string(s.wall.size()) + " updates " +
               std::to_string(GetGameFrameCount() - s.firstUpdate) + " drawn " +
               std::to_string(s.drawnWall.size()))
                  .c_str());
    PlayPrint(("framestats wall " + sPercentiles(s.wall)).c_str());
    PlayPrint(("framestats main-cpu " + sPercentiles(s.mainCpu)).c_str());
    PlayPrint(("framestats process-cpu " + sPercentiles(s.processCpu)).c_str());
    if (!s.drawnWall.empty())
    {
        PlayPrint(("framestats drawn-wall " + sPercentiles(s.drawnWall)).c_str());
        PlayPrint(("framestats drawn-process-cpu " + sPercentiles(s.drawnCpu)).c_str());
    }
    // Anonymous pages are the process's own; file pages are mostly the libraries' code (with
    // Mesa's rasteriser its compiler's), which other processes would share.
    PlayPrint(("framestats memory rss " + std::to_string(sStatusKb("VmRSS:")) + " peak " +
               std::to_string(sStatusKb("VmHWM:")) + " kB anon " + std::to_string(sStatusKb("RssAnon:")) +
               " file " + std::to_string(sStatusKb("RssFile:")))
                  .c_str());
    return PLAY_STEP_DONE;
}

// uptime: the wall time since the process started, in milliseconds.
PlayStepResult sUptimePump(PlayStep*, std::string*)
{
    long ticks = 0;
    double started = -1;
    if (FILE* f = std::fopen("/proc/self/stat", "r"))
    {
        char text[1024] = {};
        const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
        std::fclose(f);
        text[n] = 0;
        // Field 22, counted after the command's closing parenthesis (field 2 may hold spaces).
        if (const char* p = std::strrchr(text, ')'))
        {
            int field = 2;
            for (++p; *p && field < 22; ++p)
                if (*p == ' ')
                    ++field;
            ticks = std::atol(p);
            started = static_cast<double>(ticks) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    const double now = sClockMs(CLOCK_BOOTTIME);
    char line[64];
    std::snprintf(line, sizeof line, "uptime %.0f ms", started < 0 ? -1.0 : now - started);
    PlayPrint(line);
    return PLAY_STEP_DONE;
}

bool sNoWords(PlayStep* step, std::string* reason)
{
    if (!step->words.empty())
        return *reason = "takes nothing", false;
    return true;
}

const PlayVerb kFrameStats{"framestats", "framestats FRAMES", sParse, sPump};
const PlayVerb kUptime{"uptime", "uptime", sNoWords, sUptimePump};
} // namespace

void AppRegisterFrameStatsPlayVerbs()
{
    PlayRegisterVerb(&kFrameStats);
    PlayRegisterVerb(&kUptime);
}
