// Signals sent to the program by another process, in children: a responsive main thread quits
// through the shell's quit without a report; a stuck one is reported " [HANG]" with the sender's
// name; SIGQUIT always leaves a report.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/crash_reporter.h"
#include "shell/shell_signals.h"
#include "support/temp_dir.h"
#include "util/error_manager.h"

namespace
{
namespace fs = std::filesystem;

// Joins the text of the files whose names begin with "Crash" anywhere under the report folder. An
// empty result means that no report was written, which is what the quitting cases expect.
std::string sAllReports(const fs::path& data)
{
    std::string all;
    const fs::path root = data / "morvex2" / "Crash Reports";
    if (!fs::exists(root))
        return all;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename().string().rfind("Crash", 0) == 0)
        {
            std::ifstream in(e.path());
            std::stringstream s;
            s << in.rdbuf();
            all += s.str();
        }
    return all;
}

// A process of its own sends the signal, once the child waits.
void sSendLater(int signal)
{
    if (fork() == 0)
    {
        // Gives the parent time to start its signal thread and error manager. The helper leaves
        // with _exit, so the exit handlers it inherited from the test program do not run a second
        // time.
        usleep(300 * 1000);
        kill(getppid(), signal);
        _exit(0);
    }
}

[[noreturn]] void sChild(const TempDir* dir, int signal, bool responsive)
{
    // Must come before the shell and the error manager start, so that reports land in the test's
    // own folder.
    setenv("XDG_DATA_HOME", dir->path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir->path().c_str(), 1);
    // Forked before the signal thread exists, so the helper is not copied from a process with that
    // thread running.
    sSendLater(signal);
    ShellStartSignalThread();
    ErrorManagerInit("Morvex II", "v3.02", 0);
    for (int frames = 0; frames < 20000; ++frames)
    {
        if (!responsive)
        {
            // A handled signal makes pause return, so the loop goes straight back into it without
            // noting progress.
            pause(); // stuck: the stack never moves
            continue;
        }
        wobbet::NoteMainThreadProgress();
        if (ShellTakeQuitSignal())
            std::_Exit(0);
        usleep(1000);
    }
    // Reached only if no signal ended the child; 7 matches neither the 0 of a quit nor the 255 of
    // a report.
    std::_Exit(7);
}
} // namespace

TEST(HangCheckDeathTest, SignalsFromAnotherProcess)
{
    const std::string saved = GTEST_FLAG_GET(death_test_style);
    // The fast style runs the child from this very point. The threadsafe style would run the test
    // again in a new process, which would make its own TempDir, and the parent would look for
    // reports in the wrong one.
    GTEST_FLAG_SET(death_test_style, "fast");
    {
        TempDir dir;
        EXPECT_EXIT(sChild(&dir, SIGTERM, true), testing::ExitedWithCode(0), "SIGTERM from .*: quitting");
        EXPECT_EQ(sAllReports(dir.path()), "");
    }
    {
        TempDir dir;
        EXPECT_EXIT(sChild(&dir, SIGINT, true), testing::ExitedWithCode(0), "SIGINT from .*: quitting");
        EXPECT_EQ(sAllReports(dir.path()), "");
    }
    {
        TempDir dir;
        EXPECT_EXIT(sChild(&dir, SIGTERM, false), testing::ExitedWithCode(255), "Crash report written to ");
        const std::string r = sAllReports(dir.path());
        // The sender is a fork of the test program, so it carries that program's name.
        EXPECT_NE(r.find("<Inspector.Summary:>\nSIGTERM from test_shell["), std::string::npos)
            << r.substr(0, 1200);
        EXPECT_NE(r.find("] [HANG] (the main thread did not move)"), std::string::npos);
        EXPECT_NE(r.find("       rip : 0x"), std::string::npos); // the stuck thread's registers
        EXPECT_NE(r.find("(crashed)"), std::string::npos);
    }
    {
        TempDir dir;
        EXPECT_EXIT(sChild(&dir, SIGQUIT, true), testing::ExitedWithCode(255), "Crash report written to ");
        const std::string r = sAllReports(dir.path());
        EXPECT_NE(r.find("<Inspector.Summary:>\nSIGQUIT from test_shell["), std::string::npos)
            << r.substr(0, 1200);
        EXPECT_EQ(r.find("[HANG]"), std::string::npos);
    }
    GTEST_FLAG_SET(death_test_style, saved);
}
