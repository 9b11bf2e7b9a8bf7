// Full screen, the program's default, on an X display (Xvfb) whose only mode is 1280 x 1024:
// the picture is drawn where the shot reads it and the mouse lands where it is drawn, as the
// same script's windowed run shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "play/picture.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

extern char** environ;

namespace
{
// An X server of its own on the first free display number; none when Xvfb does not start.
struct OwnXServer
{
    pid_t pid = 0;
    int display = 0;
    bool Start()
    {
        for (int n = 90; n < 400 && !pid; ++n)
        {
            if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
                std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)))
                continue;
            const std::string name = ":" + std::to_string(n);
            const char* argv[] = {"Xvfb",         name.c_str(), "-screen", "0",
                                  "1280x1024x24", "-nolisten",  "tcp",     nullptr};
            if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
                return pid = 0, false;
            display = n;
            // Ready once its socket is there; a server that ends at once lost the number.
            for (int i = 0; i < 300; ++i)
            {
                if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)))
                    return true;
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid)
                {
                    pid = 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return false;
    }
    ~OwnXServer()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

struct ScreenRun
{
    ToolRun tool;
    Picture main;
};

ScreenRun sPlay(TempDir& dir, const std::string& shots, const std::string& options, bool window)
{
    std::filesystem::remove_all(dir.file("data"));
    std::filesystem::remove_all(dir.file("config"));
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    const std::string source = std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : ".";
    ScreenRun r;
    r.tool = RunMxtool(dir, "play '" + source + "/tests/play/full_screen.play' --shots '" + shots +
                                "' --seconds 120 " + (window ? "--window " : "") + "-- -ns " + options);
    std::string why;
    EXPECT_TRUE(PictureLoad(shots + "/main.png", &r.main, &why)) << why << r.tool.err << r.tool.out;
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    return r;
}
} // namespace

TEST(FullScreen, OnADisplayWithoutThePicturesModeThePictureAndTheMouseMeet)
{
#if defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer the X11 window's run never reaches the title within the
    // run's time (the offscreen runs do): the release build runs this test.
    GTEST_SKIP() << "the X11 run is too slow under the address sanitizer";
#endif
    OwnXServer x;
    if (!x.Start())
        GTEST_SKIP() << "Xvfb does not start here";
    TempDir dir;
    const std::string shots =
        (std::filesystem::path(ToolBinDir()).parent_path() / "play-shots" / "FullScreen").string();
    const ScreenRun windowed = sPlay(dir, shots + "/windowed", "-w", false);
    ASSERT_EQ(windowed.tool.status, 0) << windowed.tool.err;
    const std::string display = ":" + std::to_string(x.display);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // SDL's X11 video starts the desktop bus, whose library keeps a buffer to the process end.
    const std::string suppressions = dir.file("lsan.txt");
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    const char* before = std::getenv("LSAN_OPTIONS");
    const std::string kept = before ? before : "";
    setenv("LSAN_OPTIONS", ("suppressions=" + suppressions + (kept.empty() ? "" : ":" + kept)).c_str(), 1);
    const ScreenRun full = sPlay(dir, shots + "/full", "", true);
    before ? setenv("LSAN_OPTIONS", kept.c_str(), 1) : unsetenv("LSAN_OPTIONS");
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_EQ(full.tool.status, 0) << "the click on Single Player missed\n" << full.tool.err << full.tool.out;
    ASSERT_EQ(full.main.width, 800);
    ASSERT_EQ(full.main.height, 600);
    // The whole menu, not a corner of it: the frame as the windowed run drew it.
    EXPECT_LT(PictureDiffers(windowed.main, full.main, Region{0, 0, 800, 600}, 24), 0.05);
}
