// Chat over TCP/IP as a user sees it: `mxtool play` joins a `mxtool game host` game by address,
// and a `mxtool game bot` there says a line, whispers to the character and leaves; the client
// shows a chat line, a whisper and the leaving notice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "server/e2e/bot_fixture.h"
#include "support/tool_run.h"

namespace
{
class ChatJoin : public BotGameTest
{
  protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
    }
    void TearDown() override
    {
        BotGameTest::TearDown();
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
    }
};

TEST_F(ChatJoin, ABotsLineWhisperAndLeavingReachTheMessageLines)
{
    const std::string saves = dir_.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(saves);
    ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves + "/Tester.vrs").status, 0);
    StartHost();
    std::vector<BotResult> bots;
    std::thread bot(
        [&]
        {
        bots = RunBots(
            {{"Owner", "ran", "wait 900\n", ""},
             {"Visitor", "ber", "wait 250\nsay hello from the bot\nwhisper Tester psst there\nwait 25\n", ""}});
    });
    if (!WaitUntil(BotJoined("Owner"), 60000) || !WaitUntil(BotJoined("Visitor"), 60000))
    {
        bot.join();
        FAIL() << "the bots did not join";
    }
    // A line shows for 10 seconds (250 frames): looking every 100 frames sees each one.
    std::ofstream(dir_.file("chat.play"))
        << "screen play\nwait 100\nmessages\nwait 100\nmessages\nwait 100\nmessages\nwait 100\nmessages\n"
           "wait 100\nmessages\nwait 100\nmessages\nleave\nquit\n";
    const ToolRun run = RunMxtool(dir_, "play " + dir_.file("chat.play") +
                                            " --seconds 120 --null-renderer -- client -gametype 9 -s 127.0.0.1:" +
                                            std::to_string(port_) + " -joinid 1 -name Tester -war -ns");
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
