// Chat over TCP/IP as a user sees it: `mxtool play` joins a `mxtool game host` game by address,
// and a `mxtool game bot` there says a line, whispers to the character and leaves; the client
// shows a chat line, a whisper and the leaving notice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "play_join_fixture.h"

namespace
{
using ChatJoin = PlayJoinTest;

TEST_F(ChatJoin, ABotsLineWhisperAndLeavingReachTheMessageLines)
{
    NewTester();
    StartHost();
    std::vector<BotResult> bots;
    std::thread bot(
        [&]
        {
        bots = RunBots(
            {{"Owner", "ran", kOwnerStays, ""},
             {"Visitor", "ber", "wait 250\nsay hello from the bot\nwhisper Tester psst there\nwait 25\n", ""}});
    });
    if (!WaitUntil(BotJoined("Owner"), 60000) || !WaitUntil(BotJoined("Visitor"), 60000))
    {
        bot.join();
        FAIL() << "the bots did not join";
    }
    // A line shows for 10 seconds (250 frames): looking every 100 frames sees each one.
    const ToolRun run =
        PlayJoined("chat.play",
                   "screen play\nwait 100\nmessages\nwait 100\nmessages\nwait 100\nmessages\nwait 100\nmessages\n"
                   "wait 100\nmessages\nwait 100\nmessages\nleave\nquit\n");
    bot.join();
    StopHost();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    ASSERT_EQ(bots.size(), 2u);
    EXPECT_NE(out.find("\nmessage top 0 Visitor: hello from the bot\n"), std::string::npos) << out << bots[1].out;
    EXPECT_NE(out.find("\nmessage top 2 Visitor whispers: psst there\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" left the game.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Visitor"), out.rfind("Visitor")) << out;
}
} // namespace
