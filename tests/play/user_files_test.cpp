// The user's folder the program keeps: what a copy that was killed in the middle of a write
// left there (a save, a key file, a map file, in the save folder or a realm's) is gone after the
// next start, and a file of a copy still running is kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
TEST(UserFiles, TheNextStartRemovesWhatAKilledCopyWasWriting)
{
    TempDir dir;
    const std::string save = dir.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(save + "/realm");
    // No process has this id (above the kernel's largest); this test's own process is running.
    const std::string dead = ".tmp999999999", alive = ".tmp" + std::to_string(::getpid());
    const std::string left[] = {save + "/Hero.vrs" + dead, save + "/Hero.ma0" + dead, save + "/Hero.key" + dead,
                                save + "/realm/Hero.ma1" + dead, save + "/Hero.map" + dead};
    for (const std::string& file : left)
        std::ofstream(file) << "half";
    std::ofstream(save + "/Hero.ma0" + alive) << "being written";
    std::ofstream(save + "/Hero.ma0") << "kept";
    std::ofstream(dir.file("quit.play")) << "screen title 300\nquit\n";
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    const ToolRun run =
        RunMxtool(dir, "play " + dir.file("quit.play") + " --seconds 60 --null-renderer -- -w -ns");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    for (const std::string& file : left)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(std::filesystem::exists(save + "/Hero.ma0" + alive));
    EXPECT_TRUE(std::filesystem::exists(save + "/Hero.ma0"));
}
} // namespace
