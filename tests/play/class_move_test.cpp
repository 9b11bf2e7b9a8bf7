// A class's move skill played by the real program: a berserker made with Leap learned takes the
// waypoint to the wood and leaps east, and lands where he aimed; a warden charges at a monster.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/char_waypoints.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
TEST(ClassMovePlay, TheBerserkersLeapLandsWhereHeAimed)
{
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    const std::string folder = dir.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(folder);
    const std::string save = folder + "/Leaper.vrs";
    const ToolRun made =
        RunMxtool(dir, "char new --level 3 --skill Cleave --skill Leap Leaper ber '" + save + "'");
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_TRUE(CharKnowWaypoint(save, 1));
    const std::string source = std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : ".";
    const ToolRun run =
        RunMxtool(dir, "play '" + source + "/tests/play/leap_ber.play' --seconds 120 -- -w -ns -seed 1");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::vector<std::string> where = LinesStarting(run.out, "where ");
    ASSERT_EQ(where.size(), 2u) << run.out;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(std::sscanf(where[0].c_str(), "where %d %d", &x0, &y0), 2);
    ASSERT_EQ(std::sscanf(where[1].c_str(), "where %d %d", &x1, &y1), 2);
    // The landing may step aside by a subtile when the aimed one is taken.
    EXPECT_LE(std::abs(x1 - (x0 + 6)), 1) << where[0] << " then " << where[1];
    EXPECT_LE(std::abs(y1 - y0), 1) << where[0] << " then " << where[1];
}

// The warden's charge clicked on the nearest monster: the client starts it (start 25) at once,
// runs and does its step (do 37) as he reaches his target, and he has moved.
TEST(ClassMovePlay, TheWardensChargeRunsAtTheMonsterClicked)
{
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    const std::string folder = dir.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(folder);
    const std::string save = folder + "/Charger.vrs";
    const ToolRun made =
        RunMxtool(dir, "char new --level 12 --skill ShieldBash --skill ValiantCharge Charger wrd '" + save + "'");
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_TRUE(CharKnowWaypoint(save, 1));
    const std::string source = std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : ".";
    const ToolRun run =
        RunMxtool(dir, "play '" + source + "/tests/play/charge_wrd.play' --seconds 120 -- -w -ns -seed 1");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::vector<std::string> where = LinesStarting(run.out, "where ");
    ASSERT_EQ(where.size(), 2u) << run.out;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(std::sscanf(where[0].c_str(), "where %d %d", &x0, &y0), 2);
    ASSERT_EQ(std::sscanf(where[1].c_str(), "where %d %d", &x1, &y1), 2);
    EXPECT_GE(std::abs(x1 - x0) + std::abs(y1 - y0), 3) << "ran: " << where[0] << " then " << where[1];
    EXPECT_NE(run.out.find(" start 721 fn 25 result 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" do 721 fn 37 result 1\n"), std::string::npos) << run.out;
}
} // namespace
