// mxtool skill fx over the berserker's skills in the built sample: every move ended by its
// landing, the server's 0xA5, the caster's death or its removal leaves no collision spot
// held; the leap lands where it aimed; each skill gives the same digest in a new process.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
std::string sLineStarting(const std::string& out, const std::string& prefix)
{
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            return line;
    return "";
}

TEST(BerserkerSkillFxTool, NoMoveLeavesASpotHeldHoweverItEnds)
{
    TempDir dir;
    for (const char* move :
         {"--target point 6 0 Leap", "--target point 0 -9 Leap", "--target point 0 -20 Leap",
          "--target monster 0 6 0 LeapAttack", "--target point 6 3 Rush", "--target point -8 -8 Rush"})
        for (const char* end : {"", "--end a5 1", "--end a5 3", "--end a5 8", "--end death 5", "--end remove 5"})
        {
            const std::string args = std::string("skill fx --class brs --reservations ") + end + " " + move;
            const ToolRun run = RunMxtool(dir, args);
            ASSERT_EQ(run.status, 0) << args << run.err;
            EXPECT_NE(sLineStarting(run.out, "0 start 60").find(" result 1"), std::string::npos)
                << args << run.out;
            EXPECT_NE(run.out.find("\nreservations 0\n"), std::string::npos) << args << run.out;
            EXPECT_EQ(sLineStarting(run.out, "reserve "), "") << args << run.out;
        }
    // A monster's moves: its client animation does not carry it, so the server ends them.
    for (const char* move : {"--target point 6 3 Rush", "--target player -4 0 Leap"})
    {
        const ToolRun held = RunMxtool(dir, std::string("skill fx --monster 0 --reservations ") + move);
        ASSERT_EQ(held.status, 0) << move << held.err;
        EXPECT_NE(sLineStarting(held.out, "reserve "), "") << move << held.out;
        EXPECT_NE(sLineStarting(held.out, "reserve ").find(" 0x100 monster:"), std::string::npos) << held.out;
        for (const char* end : {"--end a5 3", "--end death 3", "--end remove 3"})
        {
            const std::string args = std::string("skill fx --monster 0 --reservations ") + end + " " + move;
            const ToolRun run = RunMxtool(dir, args);
            ASSERT_EQ(run.status, 0) << args << run.err;
            EXPECT_NE(run.out.find("\nreservations 0\n"), std::string::npos) << args << run.out;
        }
    }
}

// Without an end the spot is held while the leap flies, and the leap lands on the point; one
// beyond the range lands at the range.
TEST(BerserkerSkillFxTool, TheLeapLandsWhereItAimed)
{
    TempDir dir;
    const ToolRun flying =
        RunMxtool(dir, "skill fx --class brs --reservations --frames 5 --target point 6 0 Leap");
    ASSERT_EQ(flying.status, 0) << flying.err;
    EXPECT_NE(flying.out.find("\nreservations 1\n"), std::string::npos) << flying.out;
    EXPECT_NE(sLineStarting(flying.out, "reserve "), "") << flying.out;
    struct Case
    {
        const char* args;
        int dx, dy;
    };
    for (const Case c :
         {Case{"--target point 6 0 Leap", 6, 0}, Case{"--target point 0 -9 Leap", 0, -9},
          Case{"--target point 0 -20 Leap", 0, -11}, Case{"--level 2 --target point -20 0 Leap", -12, 0},
          Case{"--target point -15 -15 Leap", -7, -7}})
    {
        const ToolRun run = RunMxtool(dir, std::string("skill fx --class brs --reservations ") + c.args);
        ASSERT_EQ(run.status, 0) << run.err;
        int fx = 0, fy = 0, x = 0, y = 0;
        ASSERT_EQ(
            std::sscanf(sLineStarting(run.out, "caster ").c_str(), "caster from %d %d at %d %d", &fx, &fy, &x, &y),
            4)
            << run.out;
        EXPECT_EQ(x - fx, c.dx) << c.args;
        EXPECT_EQ(y - fy, c.dy) << c.args;
    }
}

TEST(BerserkerSkillFxTool, EachSkillGivesTheSameDigestInANewProcess)
{
    TempDir dir;
    std::vector<std::string> runs;
    // The five ranks of the class's first skills, then the rest of its rows and the moves.
    for (const char* skill : {"Cleave", "HurlAxe", "IronSkin", "SpiritWolf", "WarCry"})
        for (const char* rank : {"", "2", "3", "4", "5"})
            runs.push_back(std::string(skill) + rank + " --target monster 0 2 0");
    for (const char* args :
         {"Frenzy --target monster 0 1 0", "Rampage --target monster 0 1 0", "BattleRoar",
          "FindPotion --target monster 0 2 0", "FindItem --target monster 0 2 0",
          "CorpseBurst --target monster 0 2 0", "HurlWeapon --target point 6 0", "HurlAxe --target point 6 0",
          "Leap --target point 6 0", "LeapAttack --target monster 0 6 0", "Rush --target point 6 3"})
        runs.emplace_back(args);
    for (const std::string& args : runs)
    {
        const std::string command = "skill fx --class brs " + args;
        const ToolRun first = RunMxtool(dir, command);
        ASSERT_EQ(first.status, 0) << args << first.err;
        EXPECT_NE(sLineStarting(first.out, "digest "), "") << args;
        EXPECT_EQ(RunMxtool(dir, command).out, first.out) << args;
    }
    // The hurled axe shows its own missile.
    EXPECT_NE(RunMxtool(dir, "skill fx --class brs HurlAxe --target point 6 0").out.find(" missile 8 "),
              std::string::npos);
}
} // namespace
