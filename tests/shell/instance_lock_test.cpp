// One copy per data folder: the lock, and the start-up alerts' texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/fatal.h"
#include "shell/shell.h"
#include "support/temp_dir.h"

TEST(InstanceLock, OneCopyPerDataFolder)
{
    TempDir a, b;
    int error = 0;
    ASSERT_EQ(ShellTakeInstanceLock(a.path().c_str(), &error), SHELL_ALERT_NONE);
    EXPECT_EQ(ShellTakeInstanceLock(a.path().c_str(), &error), SHELL_ALERT_RUNNING);
    EXPECT_EQ(error, EWOULDBLOCK);
    EXPECT_EQ(ShellTakeInstanceLock(b.path().c_str(), &error), SHELL_ALERT_NONE); // another player's folder
    // The first lock went with it; its file stays, as a killed run leaves it, and blocks nothing.
    EXPECT_TRUE(std::filesystem::exists(a.file(SHELL_LOCK_FILE_NAME)));
    EXPECT_EQ(ShellTakeInstanceLock(a.path().c_str(), &error), SHELL_ALERT_NONE);
    ShellReleaseInstanceLock();

    EXPECT_EQ(ShellTakeInstanceLock(a.file("missing").c_str(), &error), SHELL_ALERT_OTHER);
    EXPECT_EQ(error, ENOENT);
    if (geteuid() != 0) // the superuser writes anywhere
    {
        std::filesystem::remove(b.file(SHELL_LOCK_FILE_NAME));
        std::filesystem::permissions(b.path(),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_EQ(ShellTakeInstanceLock(b.path().c_str(), &error), SHELL_ALERT_LOCKED);
        std::filesystem::permissions(b.path(), std::filesystem::perms::owner_all);
    }
}

TEST(InstanceLock, AlertTexts)
{
    EXPECT_EQ(ShellStartupAlertText(SHELL_ALERT_RUNNING, 0),
              "Morvex II cannot be opened multiple times on one computer. (3)");
    EXPECT_EQ(ShellStartupAlertText(SHELL_ALERT_OTHER, 70000),
              "Morvex II has encountered a critical error and cannot start. (6, 4464)");
    EXPECT_EQ(ShellStartupAlertText(SHELL_ALERT_DATA, 0),
              "Morvex II has encountered a serious error. Please reinstall Morvex II. (2)");
}

TEST(ShellFatal, TheHookRunsAndTheProcessEndsWithStatusOne)
{
    // Code after a failed check is never reached, whatever the shell's hook does.
    EXPECT_EXIT(
        {
            ShellInstallFatalHook();
            ShellSetInputToGame(true);
            FatalErrorExit("Unrecoverable internal error %08x line %d", 0u, 307);
            std::fprintf(stderr, "went on after the check\n");
            std::_Exit(0);
        },
        testing::ExitedWithCode(1), "Unrecoverable internal error 00000000 line 307");
}
