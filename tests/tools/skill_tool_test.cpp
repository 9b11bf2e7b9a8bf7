// mxtool skill sweep over the built sample archive: the row lines, the trace of each cast,
// the summary, and refusals of what the options cannot name.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
int sLinesStarting(const std::string& out, const std::string& prefix)
{
    std::istringstream in(out);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.rfind(prefix, 0) == 0;
    return n;
}

TEST(SkillTool, SweepsTheChosenRowsWithATraceOfEachCast)
{
    TempDir dir;
    const ToolRun run = RunMxtool(dir, "skill sweep --casts 4 --skills 319-320,344 --trace");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(sLinesStarting(run.out, "skill 319 PowerShot start 5 do 10 casts 4 started "), 1) << run.out;
    EXPECT_EQ(sLinesStarting(run.out, "skill "), 4) << run.out;
    EXPECT_EQ(sLinesStarting(run.out, "  cast "), 12) << run.out;
    EXPECT_EQ(sLinesStarting(run.out, "skill 320 EmberArrow start -1 do 10 casts 4 started "), 1) << run.out;
    EXPECT_NE(run.out.find("skill sweep: 3 skills, 12 casts, 0 frozen; start run: "), std::string::npos)
        << run.out;
    // The same seed gives the same sweep; the class filter keeps its class's rows.
    EXPECT_EQ(RunMxtool(dir, "skill sweep --casts 4 --skills 319-320,344 --trace").out, run.out);
    const ToolRun ranger = RunMxtool(dir, "skill sweep --casts 1 --skills 319-320,344 --class ran");
    EXPECT_EQ(sLinesStarting(ranger.out, "skill "), 3) << ranger.out;
}

TEST(SkillTool, RefusesOptionsItCannotRead)
{
    TempDir dir;
    for (const char* args : {"skill sweep --class xyz", "skill sweep --skills 5-3", "skill sweep --casts 0",
                             "skill sweep --difficulty 3", "skill", "skill sweep extra"})
        EXPECT_EQ(RunMxtool(dir, args).status, 2) << args;
}
} // namespace
