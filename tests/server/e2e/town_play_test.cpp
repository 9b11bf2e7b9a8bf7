// Scripted clients playing in the town of a hosted game: chat lines and whispers reach
// exactly the players they were meant for, and a waypoint takes a player to another level.
#include "bot_fixture.h"

namespace
{

TEST_F(BotGameTest, ChatReachesTheGameAndWhispersOnlyTheirPlayer)
{
    StartHost();
    // Each waits until it sees the others, so that no line goes out before all are in.
    auto bots = RunBots({{"Alba", "war",
                          "see Berit 750\nsee Cora 750\nsay hello all\nwhisper Cora only for you\n"
                          "hear Berit hi Alba\nhear Berit psst\ngone Berit 1500\ngone Cora 1500\n",
                          ""},
                         {"Berit", "ele",
                          "see Alba 750\nsee Cora 750\nhear Alba hello all\nsay hi Alba\nwhisper alba psst\n"
                          "wait 100\nleave\n",
                          ""},
                         {"Cora", "ran",
                          "see Alba 750\nsee Berit 750\nhear Alba hello all\nhear Alba only for you\n"
                          "hear Berit hi Alba\nwait 100\nleave\n",
                          ""}});
    ASSERT_TRUE(NoJoinRefused(bots));
    for (const BotResult& bot : bots)
        ASSERT_EQ(bot.status, 0) << bot.out;
    const std::string &a = bots[0].out, &b = bots[1].out, &c = bots[2].out;
    // Everyone hears a line to the game, its speaker too.
    for (const std::string* out : {&a, &b, &c})
        EXPECT_TRUE(HasLine(*out, "heard Alba: hello all")) << *out;
    // A whisper reaches its player (a name in any case) and comes back to its sender as delivered.
    EXPECT_TRUE(HasLine(c, "whisper from Alba: only for you")) << c;
    EXPECT_TRUE(HasLine(a, "whisper to Cora delivered: only for you")) << a;
    EXPECT_TRUE(HasLine(a, "whisper from Berit: psst")) << a;
    EXPECT_EQ(b.find("only for you"), std::string::npos) << "Berit overheard a whisper to Cora\n" << b;
    EXPECT_EQ(c.find("psst"), std::string::npos) << "Cora overheard a whisper to Alba\n" << c;

    // A whisper to nobody in the game fails the script with the reason.
    bots = RunBots({{"Dora", "war", "whisper Nobody are you there\nleave\n", ""}});
    EXPECT_EQ(bots[0].status, 1) << bots[0].out;
    EXPECT_TRUE(HasLine(bots[0].out, "the whisper to Nobody was not delivered")) << bots[0].out;
    const BotResult host = StopHost();
    EXPECT_EQ(Number(host.out, "clients joined: "), Number(host.out, "clients left: ")) << host.out;
}

TEST_F(BotGameTest, AWaypointTakesAPlayerFromTheTownToALevelItKnowsAndBack)
{
    StartHost();
    // A new character knows only its town's waypoint: the menu opens, the travel is refused.
    const std::string alba = dir_.file("Alba.vrs");
    auto bots =
        RunBots({{"Alba", "war", "wait 10\n", "--save " + alba}, {"Berit", "ele", "wait 25\nwaypoint 3\n", ""}});
    ASSERT_TRUE(NoJoinRefused(bots));
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    const std::string& b = bots[1].out;
    EXPECT_EQ(bots[1].status, 1) << b;
    EXPECT_NE(b.find("waypoint menu of "), std::string::npos) << b;
    EXPECT_TRUE(HasLine(b, "the waypoint did not take the player to level 3: on level 1")) << b;

    // Once it has touched Thornwood's waypoint (1), the town's takes it there, and Thornwood's
    // brings it back.
    bots = RunBots({{"Alba", "war", "wait 25\nlevel 1\ngold 0\nwaypoint 3\nlevel 3\nwaypoint 1\nlevel 1\n",
                     "--char " + alba + " --waypoints 1"}});
    const std::string& a = bots[0].out;
    EXPECT_EQ(bots[0].status, 0) << a;
    for (const char* line :
         {"took the waypoint to level 3", "on level 3", "took the waypoint to level 1", "gold 0"})
        EXPECT_TRUE(HasLine(a, line)) << line << "\n" << a;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_EQ(Number(host.out, "clients joined: "), Number(host.out, "clients left: ")) << host.out;
}
} // namespace
