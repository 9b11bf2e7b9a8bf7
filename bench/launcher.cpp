// One frame of the launcher's two busiest screens on Mesa at 800 x 600: character selection
// with eight saved heroes in the two-column layout, and creation with its figures and fire
// animating; beside an empty frame of the same renderer, timed in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "bench_frames.h"
#include "bench_ui_screen.h"
#include "lang/string_table.h"
#include "platform/clock.h"
#include "shell/launcher/char_files.h"
#include "shell/launcher/char_select.h"
#include "shell/launcher/launcher.h"
#include "shell/launcher/launcher_cels.h"
#include "shell/launcher/screen_kit.h"
#include "support/temp_dir.h"
#include "ui/ui_archive.h"
#include "ui/ui_window.h"
#include "util/error_manager.h"
#include "util/folders.h"
#include "util/library.h"

namespace
{
// Built during static initialisation, before main runs any benchmark; the Screen below is made
// later, on first use.
const BenchUiEnvironment sBenchEnvironment("launcher");

// Everything the benchmarks draw on is opened by the constructor. open stays false if a step
// fails, and each benchmark tests it before touching a window.
struct Screen
{
    bool open = false;
    LaunchSettings settings{};
    TempDir saves;
    Screen()
    {
        MacStartupTouch();
        GlContextSetShellHooks([] {}, nullptr);
        UtilLibraryInit(0, 0);
        if (!ErrorManagerGetSystemInfo())
            ErrorManagerInit("Morvex II", "bench", 0);
        // The steps run left to right and the first failure returns at once, so the string table,
        // the cels and the heroes are set up only on a working window.
        if (!VrWinArchiveOpenGameData() || !VrWinGfxInit(kVideoModeOpenGL, 1, 0, 0) ||
            !VrWinCreateMainWindow(1, 1) || !VrWinInit())
            return;
        StringTableLoad(0, nullptr, IsExpansionInstalled());
        LauncherLoadCels();
        // The launcher is handed the address of a member, so this object has to stay alive as long
        // as the launcher uses its settings; the static in sScreen sees to that.
        Launcher().settings = &settings;
        Launcher().playMode = PLAY_SINGLE;
        CharFilesSetFolder(saves.path().string() + "/");
        for (int i = 0; i < 8; ++i)
        {
            const std::string name = std::string("Hero") + static_cast<char>('a' + i);
            // The names run from Heroa to Heroh. The second argument wraps at 7, so i = 6 passes 6
            // and the eighth hero, i = 7, passes 0 again.
            BuildNewCharHeader(name.c_str(), i % 7, nullptr, 0);
            WriteNewCharFile(name.c_str());
        }
        open = true;
    }
};

Screen& sScreen()
{
    // Built by the first benchmark that asks and shared by the rest; a failed opening is not tried
    // again.
    static Screen screen;
    return screen;
}

// Frame times in microseconds, each frame finished by the GL before the clock stops.
template <typename Frame>
std::vector<double> sTimeFrames(benchmark::State& state, Frame frame)
{
    std::vector<double> us;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        frame();
        glFinish();
        // The clock is read before push_back runs, so growing the vector is not in the sample,
        // though it does count in the library's own time for the iteration.
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return us;
}

std::vector<double> sEmptyFrames(benchmark::State& state)
{
    return sTimeFrames(state,
                       []
                       {
        VrGfxBeginScene(1);
        VrGfxEndScene();
    });
}

void BM_EmptyFrame(benchmark::State& state)
{
    if (!sScreen().open)
        return state.SkipWithError("no GL screen or no sample data");
    BenchReportFrames(state, sEmptyFrames(state));
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

void BM_SelectionEightHeroes(benchmark::State& state)
{
    if (!sScreen().open)
        return state.SkipWithError("no GL screen or no sample data");
    CharSelBuild();
    // The result stands for eight slots, so another layout is skipped instead of being timed under
    // this name.
    if (CharSelGetWindow().slotCount != 8)
        return state.SkipWithError("not the expansion layout");
    std::vector<double> reference;
    const std::vector<double> us = sTimeFrames(state, [] { VrWinDrawAll(); });
    // The reference is timed by hand after the state loop, which can run only once per call. It
    // takes 30 samples whatever the iteration count, and adds nothing to the reported time.
    for (int i = 0; i < 30; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        VrGfxBeginScene(1);
        VrGfxEndScene();
        glFinish();
        reference.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    BenchReportRatio(state, us, reference);
    ClearScreen();
}
BENCHMARK(BM_SelectionEightHeroes)->Unit(benchmark::kMillisecond);

void BM_CreationAnimating(benchmark::State& state)
{
    if (!sScreen().open)
        return state.SkipWithError("no GL screen or no sample data");
    // The game's clock moves a frame's 40 ms before each draw, so the fire and the figures step.
    ClockSetManual(GetTickCount());
    CharCreateBuild();
    std::vector<double> reference;
    const std::vector<double> us = sTimeFrames(state,
                                               []
                                               {
        // Time moves by a fixed step per draw, however long the draw takes: 25 frames put the
        // clock 1000 ms on.
        ClockAdvance(UI_FRAME_MS);
        VrWinDrawAll();
    });
    // The manual clock is shared state, so it is given back before the reference frames and the
    // benchmarks that follow.
    ClockSetReal();
    for (int i = 0; i < 30; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        VrGfxBeginScene(1);
        VrGfxEndScene();
        glFinish();
        reference.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    BenchReportRatio(state, us, reference);
    ClearScreen();
}
BENCHMARK(BM_CreationAnimating)->Unit(benchmark::kMillisecond);
} // namespace
