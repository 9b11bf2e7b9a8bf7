// The town's waypoint over TCP/IP: `mxtool play` joins a `mxtool game host` game whose first
// player took the usual spot, so the hero comes in beside it, with the well between it and the
// waypoint. The hero walks there on foot, the host agrees on every step, and the panel opens.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "play_join_fixture.h"

namespace
{
using WaypointJoin = PlayJoinTest;

TEST_F(WaypointJoin, TheHeroWalksToTheTownsWaypointAndItsPanelOpens)
{
    NewTester();
    StartHost();
    std::vector<BotResult> bots;
    std::thread bot([&] { bots = RunBots({{"Owner", "ran", "see Tester 1500\ngone Tester 3000\n", ""}}); });
    if (!WaitUntil(BotJoined("Owner"), 60000))
    {
        bot.join();
        FAIL() << "the bot did not join";
    }
    const ToolRun run = PlayJoined("waypoint.play",
                                   "screen play\nwait 50\nwhere\ntouch object 119 1500\nwaypoints\nleave\nquit\n");
    bot.join();
    StopHost();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(" waypoints\n"), std::string::npos) << run.out;
    // A new character knows its town's waypoint only, and stands at it.
    EXPECT_NE(run.out.find("\nwaypoint 0 1 here "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nwaypoint 1 3 inactive "), std::string::npos) << run.out;
}
} // namespace
