// `mxtool play SCRIPT [--shots DIR] [--seconds N] [--window] [-- OPTIONS...]`: the script is read whole before
// the program starts, and a watchdog on wall time bounds a run whose program stops pumping.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "gfx/gfx_front.h"
#include "gfx/null_renderer.h"
#include "platform/win32/kernel_object.h"
#include "platform/module.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "shell/play/play_internal.h"

namespace
{
constexpr std::size_t kScriptMax = 1u << 20;
constexpr std::size_t kCommandLineMax = 4096;

// Shared by the main thread and the watchdog thread. stop is read and written under the lock;
// seconds is set before the thread starts.
struct Watchdog
{
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::uint32_t seconds = PLAY_DEFAULT_SECONDS;
};
Watchdog sWatchdog;

DWORD sWatchdogMain(void*)
{
    // wait_for returns the predicate's value, so a spurious wake goes back to waiting, and a stop
    // set before the wait began ends it at once.
    std::unique_lock<std::mutex> hold(sWatchdog.lock);
    // Wall time on purpose: the game's clock is the script's, and it stops when the program hangs.
    if (sWatchdog.wake.wait_for(hold, std::chrono::seconds(sWatchdog.seconds), [] { return sWatchdog.stop; }))
        return 0;
    std::fprintf(stderr, "%s\n", PlayTimeoutMessage(sWatchdog.seconds).c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    // The main thread may be stuck in the program's loop, so the process ends from here without
    // unwinding it.
    _exit(1);
}

bool sReadFile(const char* path, std::string* out)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    char buffer[65536];
    std::size_t n;
    // Reading stops once the limit is passed, so a huge file costs at most one buffer beyond
    // kScriptMax before the size check refuses it.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && out->size() <= kScriptMax)
        out->append(buffer, n);
    std::fclose(f);
    return out->size() <= kScriptMax;
}

int sUsage()
{
    std::fprintf(
        stderr,
        "usage: mxtool play SCRIPT [--shots DIR] [--seconds N] [--window] [--null-renderer] [-- MORVEX2_OPTIONS...]\n");
    return 1;
}
} // namespace

int PlayMain(int argc, char** argv, int (*run)(const char* commandLine), const PlayServices& services)
{
    const char* scriptPath = nullptr;
    const char* shots = ".";
    std::uint32_t seconds = PLAY_DEFAULT_SECONDS;
    bool window = false;
    bool nullRenderer = false;
    std::vector<const char*> options{"morvex2"};
    for (int i = 1; i < argc; ++i)
    {
        // Tested before the play options, so in "play a.txt -- --window" the last word goes to the
        // program and opens no window here.
        if (std::strcmp(argv[i], "--") == 0)
        {
            for (++i; i < argc; ++i)
                options.push_back(argv[i]);
            break;
        }
        // An option that lacks its value fails the i + 1 < argc test and, as it starts with '-',
        // falls through to the usage text. A second script path ends there too.
        if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc)
            shots = argv[++i];
        else if (std::strcmp(argv[i], "--window") == 0)
            window = true;
        else if (std::strcmp(argv[i], "--null-renderer") == 0)
            nullRenderer = true;
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
        {
            char* end = nullptr;
            const unsigned long n = std::strtoul(argv[++i], &end, 10);
            // An empty word converts to 0 and is refused. "-5" wraps to a huge unsigned value and
            // fails the upper bound.
            if (*end != '\0' || n == 0 || n > 86400)
            {
                std::fprintf(stderr, "play: --seconds must be from 1 to 86400\n");
                return 1;
            }
            seconds = static_cast<std::uint32_t>(n);
        }
        else if (!scriptPath && argv[i][0] != '-')
            scriptPath = argv[i];
        else
            return sUsage();
    }
    if (!scriptPath)
        return sUsage();
    std::string script;
    if (!sReadFile(scriptPath, &script))
    {
        std::fprintf(stderr, "play: %s: cannot read the script (missing, unreadable or over %zu bytes)\n",
                     scriptPath, kScriptMax);
        return 1;
    }
    std::vector<PlayStep> steps;
    std::string error;
    // A script with a bad line stops here, before the environment, the watchdog or the program has
    // been touched.
    if (!PlayReadScript(script.c_str(), &steps, &error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    char commandLine[kCommandLineMax];
    EmuBuildCommandLine(options.data(), static_cast<int>(options.size()), commandLine, sizeof commandLine);

    // Headless, silent and the same on every machine; a real window only when asked for, on the
    // display the environment names.
    if (!window)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The client alone, for measuring: every draw is accepted and nothing is drawn.
    if (nullRenderer)
        VrGfxSetModuleEntry(kVideoModeOpenGL, NullRendererGetFunctionTable());
    // The environment is set before run, because SDL reads the driver names when its subsystems
    // start. The sound stays on the dummy driver even with --window.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sWatchdog.stop = false;
    sWatchdog.seconds = seconds;
    DWORD id = 0;
    // The watchdog's time starts here and so covers the program's whole start. If the thread
    // cannot be made, the run goes on without a time limit.
    HANDLE watchdog = CreateNamedThread(nullptr, 0, sWatchdogMain, nullptr, 0, &id, "Play Watchdog");
    PlayBegin(std::move(steps), services, shots);
    const int status = PlayEnd(run(commandLine));
    {
        // Set under the lock, so the change cannot fall between the watchdog's test of stop and
        // its wait, where the wake would be lost.
        std::lock_guard<std::mutex> hold(sWatchdog.lock);
        sWatchdog.stop = true;
    }
    sWatchdog.wake.notify_all();
    if (watchdog)
    {
        // Joined before returning, so the watchdog cannot end the process after PlayMain has given
        // its status.
        WaitForSingleObject(watchdog, INFINITE);
        CloseHandle(watchdog);
    }
    return status;
}
