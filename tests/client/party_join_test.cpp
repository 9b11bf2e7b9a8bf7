// The party screen over TCP/IP as a user sees it: `mxtool play` joins a `mxtool game host` game,
// opens the party screen, invites a `mxtool game bot` with its row's party button, the bot
// accepts, and both sides show the two players in one party.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "play_join_fixture.h"

namespace
{
using PartyJoin = PlayJoinTest;

TEST_F(PartyJoin, AnInvitationTheBotAcceptsShowsBothInOnePartyOnBothSides)
{
    NewTester();
    StartHost();
    std::vector<BotResult> bots;
    std::thread bot(
        [&] {
        bots = RunBots({{"Ally", "ran", "acceptparty Tester 1500\ninparty Tester 1500\nwait 150\n", ""}});
    });
    if (!WaitUntil(BotJoined("Ally"), 60000))
    {
        bot.join();
        FAIL() << "the bot did not join";
    }
    // The first row's party button: (190 + 26, 90 - 10) on the panel, at the panels' offsets of
    // the 800 x 600 screen (80 and -60).
    const ToolRun run =
        PlayJoined("party.play", "screen play\nplayer Ally 500\nkey P\nwait 25\nparty\nclick 296 140\n"
                                 "wait 100\nparty\nroster\nleave\nquit\n");
    bot.join();
    StopHost();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    ASSERT_EQ(bots.size(), 1u);
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    EXPECT_NE(out.find("\nparty Ally 0 1 state 0 hostile 0 squelch 0 296 140\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nparty Ally 0 1 state 1 hostile 0 squelch 0 296 140\n"), std::string::npos) << out;
    EXPECT_NE(bots[0].out.find("Tester is in the party "), std::string::npos) << bots[0].out;
}
} // namespace
