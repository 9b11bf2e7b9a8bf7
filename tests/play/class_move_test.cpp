// A class's move skill played by the real program: a berserker made with Leap learned takes the
// waypoint to the wood and leaps east, and lands where he aimed; a warden charges at a monster; a
// gravecaller bursts a corpse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/char_waypoints.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
// A character of the class made by mxtool with the options, knowing the wood's waypoint, plays
// the script; the two "where" lines give where it stood before and after.
struct MoveRun
{
    ToolRun run;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

MoveRun sPlay(const std::string& name, const std::string& options, const std::string& cls,
              const std::string& script, const std::string& seed = "1")
{
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    const std::string folder = dir.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(folder);
    const std::string save = folder + "/" + name + ".vrs";
    MoveRun m;
    const ToolRun character = RunMxtool(dir, "char new " + options + " " + name + " " + cls + " '" + save + "'");
    EXPECT_EQ(character.status, 0) << character.err;
    EXPECT_TRUE(CharKnowWaypoint(save, 1));
    const std::string source = std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : ".";
    m.run =
        RunMxtool(dir, "play '" + source + "/tests/play/" + script + "' --seconds 120 -- -w -ns -seed " + seed);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    const std::vector<std::string> where = LinesStarting(m.run.out, "where ");
    EXPECT_EQ(where.size(), 2u) << m.run.out;
    if (where.size() == 2)
    {
        EXPECT_EQ(std::sscanf(where[0].c_str(), "where %d %d", &m.x0, &m.y0), 2);
        EXPECT_EQ(std::sscanf(where[1].c_str(), "where %d %d", &m.x1, &m.y1), 2);
    }
    return m;
}

TEST(ClassMovePlay, TheBerserkersLeapLandsWhereHeAimed)
{
    const MoveRun m = sPlay("Leaper", "--level 3 --skill Cleave --skill Leap", "ber", "leap_ber.play");
    ASSERT_EQ(m.run.status, 0) << m.run.err << m.run.out;
    // The landing may step aside by a subtile when the aimed one is taken.
    EXPECT_LE(std::abs(m.x1 - (m.x0 + 6)), 1) << m.run.out;
    EXPECT_LE(std::abs(m.y1 - m.y0), 1) << m.run.out;
}

// The warden's charge clicked on the nearest monster: the client starts it (start 25) at once,
// runs and does its step (do 37) as he reaches his target, and he has moved.
TEST(ClassMovePlay, TheWardensChargeRunsAtTheMonsterClicked)
{
    const MoveRun m =
        sPlay("Charger", "--level 12 --skill ShieldBash --skill ValiantCharge", "wrd", "charge_wrd.play");
    ASSERT_EQ(m.run.status, 0) << m.run.err << m.run.out;
    EXPECT_GE(std::abs(m.x1 - m.x0) + std::abs(m.y1 - m.y0), 3) << m.run.out;
    EXPECT_NE(m.run.out.find(" start 721 fn 25 result 1\n"), std::string::npos) << m.run.out;
    EXPECT_NE(m.run.out.find(" do 721 fn 37 result 1\n"), std::string::npos) << m.run.out;
    // His copies are drawn behind him as he runs: one, then two a frame, spaced evenly against
    // his step on screen.
    int most = 0, frame = -1, inFrame = 0;
    std::istringstream lines(m.run.out);
    for (std::string line; std::getline(lines, line);)
    {
        int f = 0;
        unsigned id = 0;
        long long dx = 0, dy = 0, sx = 0, sy = 0;
        if (std::sscanf(line.c_str(), "%d afterimage %u at %lld %lld step %lld %lld", &f, &id, &dx, &dy, &sx,
                        &sy) != 6)
            continue;
        EXPECT_TRUE((sx != 0 || sy != 0) && dx * sx <= 0 && dy * sy <= 0 && dx * dx + dy * dy > 0) << line;
        inFrame = f == frame ? inFrame + 1 : 1;
        frame = f;
        most = std::max(most, inFrame);
    }
    EXPECT_EQ(most, 2) << "copies drawn in one frame\n" << m.run.out;
}

// A gravecaller's corpse burst on the corpse of a monster he killed: the client starts it
// (start 21) and bursts it (do 33) with its missiles, and no collision spot is left held. Seed 7
// puts a living monster first in his way (an undead one's corpse cannot be burst).
TEST(ClassMovePlay, TheGravecallersCorpseBurstLeavesNothingBlocking)
{
    const MoveRun m = sPlay("Burster", "--level 18 --skill CorpseNova", "grv", "burst_grv.play", "7");
    ASSERT_EQ(m.run.status, 0) << m.run.err << m.run.out;
    EXPECT_NE(m.run.out.find(" start 373 fn 21 result 1\n"), std::string::npos) << m.run.out;
    EXPECT_NE(m.run.out.find(" do 373 fn 33 result 1\n"), std::string::npos) << m.run.out;
    EXPECT_NE(m.run.out.find("\nreservations 0\n"), std::string::npos) << m.run.out;
}
} // namespace
