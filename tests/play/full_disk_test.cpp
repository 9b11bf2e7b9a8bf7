// A full disk through the real program, on a small memory file system of its own (mounted in a
// user and mount namespace, so nothing outside the test sees it): a start with no room for the
// user's folder says the disk is full, and a game whose save finds no room for its file says so
// at the end, in the log and with a failing status, and keeps the last save as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
class FullDisk : public testing::Test
{
  protected:
    void SetUp() override
    {
        if (RunShell("unshare --user --map-root-user --mount true 2>/dev/null") != 0)
            GTEST_SKIP() << "no user namespace to mount a small file system in";
        std::filesystem::create_directories(dir_.file("disk"));
    }
    // SETUP runs on the mounted disk (DISK), then every file it has room for left is taken, then
    // the script plays with the user's data folder on it. The run's status, output and error.
    ToolRun Run(const std::string& setup, const std::string& script)
    {
        std::ofstream(dir_.file("run.play")) << script;
        const std::string disk = dir_.file("disk");
        std::ofstream(dir_.file("run.sh"))
            << "set -e\nDISK=" << disk << "\nmount -t tmpfs -o size=8m,nr_inodes=64 tmpfs $DISK\n"
            << setup << "\ni=0; while touch $DISK/fill$i 2>/dev/null; do i=$((i+1)); done\n"
            << "XDG_DATA_HOME=$DISK XDG_CONFIG_HOME=" << dir_.file("config") << " " << MxtoolPath() << " play "
            << dir_.file("run.play") << " --seconds 120 --null-renderer -- -w -ns >" << dir_.file("out.txt")
            << " 2>" << dir_.file("err.txt") << " || echo $? >" << dir_.file("rc.txt")
            << "\ncat $DISK/morvex2/logs/*.txt >" << dir_.file("log.txt") << " 2>/dev/null || true\n"
            << "cp $DISK/morvex2/Save/Tester.vrs " << dir_.file("after.vrs") << " 2>/dev/null || true\n";
        EXPECT_EQ(RunShell("unshare --user --map-root-user --mount sh " + dir_.file("run.sh")), 0);
        const std::string rc = SlurpFile(dir_.file("rc.txt"));
        return {rc.empty() ? 0 : std::stoi(rc), SlurpFile(dir_.file("out.txt")), SlurpFile(dir_.file("err.txt"))};
    }
    TempDir dir_;
};

TEST_F(FullDisk, AStartWithNoRoomForTheUsersFolderSaysTheDiskIsFull)
{
    const ToolRun run = Run("", "screen title 300\nquit\n");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.err.find("free disk space"), std::string::npos) << run.err;
}

TEST_F(FullDisk, ASaveWithNoRoomSaysSoAndKeepsTheLastSave)
{
    const std::string save = dir_.file("Tester.vrs");
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + save).status, 0);
    // The folders and files of a player who has played here before (today's log among them).
    const std::string setup = "mkdir -p $DISK/morvex2/Save $DISK/morvex2/logs\ntouch $DISK/morvex2/morvex2.lock\n"
                              "touch $DISK/morvex2/logs/$(date +Vr%y%m%d.txt)\ncp " +
                              save + " $DISK/morvex2/Save/\n";
    const ToolRun run = Run(setup, "screen title 300\nclick 400 300\nscreen main 50\nclick 400 310\n"
                                   "screen charsel 50\nexpect Tester\nwait 2\nclick 137 130\nclick 137 130\n"
                                   "screen play 300\npanel control 200\nwait 20\nclick 560 250\nwait 40\n"
                                   "leave\nquit\n");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("could not save your game"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    EXPECT_NE(SlurpFile(dir_.file("log.txt")).find("Character save: "), std::string::npos);
    EXPECT_EQ(SlurpFile(dir_.file("after.vrs")), SlurpFile(save)) << "the last save is kept";
}
} // namespace
