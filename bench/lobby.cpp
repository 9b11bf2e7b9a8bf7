// Chat throughput of the lobby: service chat events and queued texts through the frame into the
// chat text box while the lobby draws on Mesa at 800 x 600. Reports the events a second, the
// slowest frame and the 99th percentile, and the box's lines and the queue's length at the end (flat under the flood).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "bench_frames.h"
#include "bench_ui_screen.h"
#include "lobby/lobby_module.h"
#include "lobby/lobby_text.h"
#include "online/online_interface.h"
#include "online/vg_queue.h"
#include "shell/launch_settings.h"
#include "ui/ui_window.h"
#include "ui/ui_archive.h"
#include "util/error_manager.h"
#include "util/library.h"

namespace
{
const BenchUiEnvironment sBenchEnvironment("lobby");

// The fake service: every call to getMessage hands out the next talk event.
struct Flood
{
    std::vector<std::uint8_t> event;
    std::uint64_t handed = 0;
    std::uint64_t budget = 0; // events left for this frame
};
Flood sFlood;

int sGetMessage(std::uint32_t* type, std::uint8_t* buffer)
{
    if (!sFlood.budget)
        return 0;
    --sFlood.budget;
    ++sFlood.handed;
    *type = VG_QUEUE_CHAT_EVENT;
    std::memcpy(buffer, sFlood.event.data(), sFlood.event.size());
    return static_cast<int>(sFlood.event.size());
}

struct Screen
{
    bool open = false;
    LaunchSettings settings{};
    VgClientInterface vg{};
    Screen()
    {
        MacStartupTouch();
        GlContextSetShellHooks([] {}, nullptr);
        UtilLibraryInit(0, 0);
        if (!ErrorManagerGetSystemInfo())
            ErrorManagerInit("Morvex II", "bench", 0);
        if (!VrWinArchiveOpenGameData() || !VrWinGfxInit(kVideoModeOpenGL, 1, 0, 0) ||
            !VrWinCreateMainWindow(1, 1) || !VrWinInit())
            return;
        StringTableLoad(0, nullptr, 1);
        vg.isConnected = [] { return 1; };
        vg.getMessage = sGetMessage;
        const std::string name = "Vera*acct2";
        const std::string text = "a line of talk of ordinary length, \xFF"
                                 "c1with a colour code in it";
        sFlood.event.assign(24, 0);
        sFlood.event[0] = 5; // talk
        sFlood.event.insert(sFlood.event.end(), name.begin(), name.end());
        sFlood.event.push_back(0);
        sFlood.event.insert(sFlood.event.end(), text.begin(), text.end());
        sFlood.event.push_back(0);
        open = true;
    }
};

Screen& sScreen()
{
    static Screen screen;
    return screen;
}

void BM_ChatFlood(benchmark::State& state)
{
    if (!sScreen().open)
        return state.SkipWithError("no GL screen or no sample data");
    LobbyOpenChatOnly(&sScreen().settings, &sScreen().vg);
    const std::uint64_t perFrame = static_cast<std::uint64_t>(state.range(0));
    sFlood.handed = 0;
    double slowest = 0, total = 0;
    std::vector<double> frames;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        sFlood.budget = perFrame;
        // A service thread's texts arrive beside the events.
        LobbyQueueText("a queued text", 4, false);
        LobbyFrameOnce();
        VrWinDrawAll();
        glFinish();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, ms);
        total += ms;
        frames.push_back(ms);
    }
    state.counters["events_per_s"] = total > 0 ? static_cast<double>(sFlood.handed) / (total / 1000.0) : 0;
    state.counters["max_frame_ms"] = slowest;
    state.counters["p99_frame_ms"] = BenchPercentile(frames, 99);
    state.counters["box_lines"] = LobbyChatBoxLines();
    state.counters["queued"] = static_cast<double>(LobbyQueuedCount());
    LobbyCloseChatOnly();
}
BENCHMARK(BM_ChatFlood)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(400);
} // namespace
