// mxtool skill fx over the sample's warden charge: it starts with the charge's start, runs at
// the monster ahead and does its step there; however it ends, no collision spot is left held.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
TEST(WardenChargeTool, TheSamplesChargeRunsAtItsTargetAndHoldsNoSpot)
{
    TempDir dir;
    const std::string base = "skill fx --class wrd --clevel 10 --reservations --frames 40 --target monster 0 6 0 ";
    const ToolRun run = RunMxtool(dir, base + "ValiantCharge");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> starts = LinesStarting(run.out, "0 start ");
    ASSERT_EQ(starts.size(), 1u) << run.out;
    EXPECT_NE(starts[0].find(" fn 25 result 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" fn 37 result 1"), std::string::npos) << "the charge's step\n" << run.out;
    const std::vector<std::string> caster = LinesStarting(run.out, "caster from ");
    ASSERT_EQ(caster.size(), 1u) << run.out;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(std::sscanf(caster[0].c_str(), "caster from %d %d at %d %d", &x0, &y0, &x1, &y1), 4);
    EXPECT_GE(x1 - x0, 3) << "ran at the monster six subtiles east: " << caster[0];
    EXPECT_EQ(y1, y0);
    for (const char* end : {"", "--end a5 3", "--end death 3", "--end remove 3"})
    {
        const ToolRun ended = RunMxtool(dir, base + end + " ValiantCharge");
        ASSERT_EQ(ended.status, 0) << end << ended.err;
        EXPECT_NE(ended.out.find("\nreservations 0\n"), std::string::npos) << end << ended.out;
        EXPECT_TRUE(LinesStarting(ended.out, "reserve ").empty()) << end << ended.out;
    }
}
} // namespace
