// A hosted game under attack while a scripted client plays in it: raw connections send cut
// and mis-measured packets, oversized and random bytes, floods, nothing at all, or give up
// half way through a join; a joined client sends every command id with random contents.
// The host keeps running, the player's walk ends where it should, and a newcomer gets in.
#include "bot_fixture.h"

TEST_F(BotGameTest, HostileClientsLeaveTheHostAndAPlayersWalkAlone)
{
    StartHost();
    HostileCrowd crowd(port_, 2026, BotJoined("Alba"));
    // Nora joins Alba's game and sends every command id with random contents, fifty a frame.
    auto bots = RunBots(
        {{"Alba", "war", "see Nora 750\nwait 75\nwalk +7 +3\narrive\nrun -2 +6\narrive\ngone Nora 1500\n", ""},
         {"Nora", "gra", "see Alba 750\nnoise 4000 7\nwait 25\nleave\n", ""}});
    crowd.Stop();
    ASSERT_TRUE(NoJoinRefused(bots));
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    EXPECT_EQ(Arrivals(bots[0].out), Targets(bots[0].out)) << "exactly where it was sent\n" << bots[0].out;
    EXPECT_EQ(bots[1].status, 0) << "random commands are refused, never a reason to drop the client\n"
                                 << bots[1].out;
    ASSERT_TRUE(HostAlive());

    // A newcomer makes a game of its own once the last one has closed, and plays.
    bots = RunBots({{"Cora", "ran", "wait 10\nwalk +2 +2\nstop\n", ""}});
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    // The half-joined attackers count as joined; every joined client was let go again.
    const long joined = Number(host.out, "clients joined: ");
    EXPECT_GE(joined, 3) << host.out;
    EXPECT_EQ(joined, Number(host.out, "clients left: ")) << host.out;
}
