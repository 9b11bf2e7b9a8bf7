// mxtool online group prints the SRP group the client logs on with, the modulus as a
// big-endian hex number; anything after the verb is refused.
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/tool_run.h"

TEST(OnlineGroupTool, PrintsTheGroupBigEndian)
{
    TempDir dir;
    const ToolRun run = RunMxtool(dir, "online group");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "srp g 2 n FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF72EF\n");
    EXPECT_NE(RunMxtool(dir, "online group extra").status, 0);
    EXPECT_NE(RunMxtool(dir, "online nosuchverb").status, 0);
}
