// A new user's first game in a real window: an X server of its own (Xvfb on a display it picks),
// SDL's X11 driver, the switch to full screen and back, and the program closed by the script.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/temp_dir.h"
#include "support/tool_run.h"

extern char** environ;

namespace
{
// An X server for the test's life, on the first free display number it finds itself.
class VirtualDisplay
{
  public:
    VirtualDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",    "-displayfd", fd.c_str(),    "-nolisten", "tcp",
                              "-screen", "0",          "1024x768x24", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0)
        {
            pid_ = -1;
            close(fds[0]);
            return;
        }
        // The server writes its display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~VirtualDisplay()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
};
} // namespace

TEST(PlayWindow, ANewUsersGameInARealWindowGoesFullScreenAndBackAndCloses)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/deps.sh installs it)";
    TempDir dir;
    const std::string saves = dir.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(saves);
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    ASSERT_EQ(RunMxtool(dir, "char new Tester war " + saves + "/Tester.vrs").status, 0);

    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // No session bus here: without this the bus library would start one by forking the
    // program while its threads hold locks.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    std::ofstream(dir.file("window.play")) << "screen play\nwait 20\nsettings\nkey Alt+Return\nwait 20\n"
                                              "settings\nkey Alt+Return\nwait 20\nsettings\nshot back\nquit\n";
    const ToolRun run =
        RunMxtool(dir, "play " + dir.file("window.play") + " --window --shots " + dir.path().string() +
                           " --seconds 120 -- client -gametype 0 -war -name Tester -w");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    EXPECT_EQ(run.status, 0) << run.err;
    // Windowed, full screen, windowed again: the launch setting follows the display. Each
    // `settings` prints WINDOW before OPENGL.
    std::vector<std::size_t> window, opengl;
    for (std::size_t at = run.out.find("settings "); at != std::string::npos;
         at = run.out.find("settings ", at + 1))
    {
        if (run.out.compare(at, 17, "settings WINDOW=1") == 0)
            window.push_back(at);
        if (run.out.compare(at, 17, "settings OPENGL=1") == 0)
            opengl.push_back(at);
    }
    ASSERT_EQ(opengl.size(), 3u) << run.out;
    ASSERT_EQ(window.size(), 2u) << run.out;
    EXPECT_LT(window[0], opengl[0]) << run.out;
    EXPECT_GT(window[1], opengl[1]) << run.out;
    EXPECT_LT(window[1], opengl[2]) << run.out;
    EXPECT_NE(run.out.find("screen play"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(dir.file("back.png"))) << run.err;
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
}
