// A scripted client takes its town's waypoint into the next act's town and that town's waypoint
// back: the host changes the client's act twice (the unload, the act's load and its rooms each
// way), and the character is saved in the act it came back to.
#include <gtest/gtest.h>

#include <string>

#include "bot_fixture.h"

namespace
{
TEST_F(BotGameTest, AWaypointTakesAPlayerIntoTheNextActAndBack)
{
    StartHost();
    const std::string first = dir_.file("Alba.vrs"), played = dir_.file("AlbaBack.vrs");
    std::vector<BotResult> bots = RunBots({{"Alba", "war", "wait 10\n", "--save " + first}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    // The quest flag that opens the next act's waypoint tab, set as a finished act leaves it;
    // a list that is not QUEST.FLAG pairs leaves the file as it was.
    const std::string saved = SlurpFile(first);
    const std::string quests = MxtoolPath() + " char quests " + first + " ";
    for (const std::string list : {"7", "7.", "48.0", "7.16", "7.0,", "x.0", "''"})
        EXPECT_NE(RunShell(quests + list + " 2>/dev/null"), 0) << list;
    EXPECT_EQ(SlurpFile(first), saved);
    ASSERT_EQ(RunShell(quests + "7.0"), 0);
    EXPECT_NE(SlurpFile(first), saved);
    // Waypoint 9 is the second act's town's.
    bots = RunBots({{"Alba", "war",
                     "wait 25\nlevel 1\nwaypoint 40\nlevel 40\nwait 25\nwaypoint 1\nlevel 1\n"
                     "run +6 +0\narrive\n",
                     "--char " + first + " --waypoints 9 --save " + played}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    EXPECT_TRUE(HasLine(a, "act 1")) << a;
    EXPECT_TRUE(HasLine(a, "took the waypoint to level 40")) << a;
    EXPECT_TRUE(HasLine(a, "took the waypoint to level 1")) << a;
    EXPECT_LT(a.find("act 1"), a.find("took the waypoint to level 1")) << a;
    EXPECT_TRUE(HasLine(a, "character saved to " + played)) << a;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_EQ(Number(host.out, "clients joined: "), Number(host.out, "clients left: ")) << host.out;
}
} // namespace
