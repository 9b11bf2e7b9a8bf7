// A trade as two players make it over TCP/IP: `mxtool play` joins a `mxtool game host` game, a
// `mxtool game bot` asks it to trade, and the client, only through its prompt and the trade
// screen's clicks, puts its identify scroll into the offer and accepts. The bot ends up holding
// that very scroll, and both characters the host saves say so.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "play_join_fixture.h"

namespace
{
using TradeJoin = PlayJoinTest;

// The id of the first line "PREFIX ID" of an output, 0 without one.
unsigned long IdAfter(const std::string& out, const std::string& prefix)
{
    const std::size_t at = out.find(prefix);
    unsigned long id = 0;
    if (at == std::string::npos || std::sscanf(out.c_str() + at + prefix.size(), "%lu", &id) != 1)
        return 0;
    return id;
}

int CountCode(const std::string& dump, const std::string& code)
{
    int n = 0;
    for (std::size_t at = dump.find(" " + code + " "); at != std::string::npos;
         at = dump.find(" " + code + " ", at + 1))
        ++n;
    return n;
}

// At 800 x 600: the scroll in the inventory's cell 9, 2 (its grid at 416, 316 in cells of 29),
// the own offer's cell 0, 0 at 95, 320, the accept button at 319, 460.
TEST_F(TradeJoin, AScrollPutIntoTheOfferAndAcceptedEndsUpWithTheBotInBothSaves)
{
    NewTester();
    StartHost();
    const std::string visitorSave = dir_.file("Visitor.vrs");
    std::vector<BotResult> bots;
    std::thread bot(
        [&]
        {
        // The bot accepts well after the client has: an acceptance before the offer changed
        // would be withdrawn by the change.
        bots = RunBots({{"Owner", "ran", kOwnerStays, ""},
                        {"Visitor", "ber",
                         "see Tester 750\ntrade Tester 750\nwait 500\nconfirm\ntradedone 750\nitems\nwait 25\n",
                         "--save " + visitorSave}});
    });
    if (!WaitUntil(BotJoined("Owner"), 60000) || !WaitUntil(BotJoined("Visitor"), 60000))
    {
        bot.join();
        FAIL() << "the bots did not join";
    }
    const ToolRun run =
        PlayJoined("trade.play", "screen play\ndialog 750\nchoose Accept\ntrade open 750\n"
                                 "click 691 388\nwait 5\nclick 109 334\nwait 10\nshown\n"
                                 "click 319 460\ntrade closed 1500\nwait 25\nshown\nleave\nquit\n");
    bot.join();
    StopHost();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_EQ(bots.size(), 2u);
    const std::string& out = run.out;
    ASSERT_NE(out.find("\nchoose Accept at "), std::string::npos) << out;
    EXPECT_NE(out.find("\ngrid trade-mine 10 4 95 320 29 29\n"), std::string::npos) << out;
    const unsigned long scroll = IdAfter(out, "\nshown trade-mine 0 0 isc ");
    ASSERT_NE(scroll, 0u) << "the scroll shown in the own offer\n" << out;
    const std::size_t after = out.rfind("\ngrid inv ");
    EXPECT_EQ(out.find(" isc ", after), std::string::npos) << "gone from the client\n" << out;

    const std::string& visitor = bots[1].out;
    EXPECT_NE(visitor.find("\nthe trade completed\n"), std::string::npos) << visitor;
    EXPECT_NE(visitor.find("\nholds " + std::to_string(scroll) + " isc page 0 "), std::string::npos)
        << "the bot holds the very scroll\n"
        << visitor;

    const ToolRun tester = RunMxtool(dir_, "char dump " + Saves() + "/Tester.vrs");
    ASSERT_EQ(tester.status, 0) << tester.out << tester.err;
    EXPECT_EQ(CountCode(tester.out, "isc"), 0) << tester.out;
    EXPECT_EQ(CountCode(tester.out, "tsc"), 1) << tester.out;
    const ToolRun saved = RunMxtool(dir_, "char dump " + visitorSave);
    ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
    EXPECT_EQ(CountCode(saved.out, "isc"), 2) << "its own and the traded one\n" << saved.out;
}
} // namespace
