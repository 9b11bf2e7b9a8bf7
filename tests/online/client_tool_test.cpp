// mxtool online client against the test's loopback service: what it prints and what the
// service receives, from the selector to the disconnect; and a run with no service at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "online/online_peer.h"
#include "online/vg_cache.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
std::string Script(const TempDir& dir, const std::string& text)
{
    const std::string path = dir.file("script.txt");
    std::ofstream(path) << text;
    return path;
}

// The tool's preferences and log go to folders of the test's own.
class OnlineClientTool : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        {
            const char* v = std::getenv(name);
            saved_.emplace_back(name, v ? v : "");
            setenv(name, (home_.path() / name).c_str(), 1);
        }
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_)
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
    }
    TempDir home_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(OnlineClientTool, ConnectsChatsKeepsAliveAndLeaves)
{
    TempDir dir;
    OnlinePeer peer;
    ASSERT_TRUE(peer.ok());
    peer.answerKeepAlive = true;
    peer.SetAfterInfo(Frame(0x25, {5, 6, 7}));
    const std::string script = Script(dir, "connect\nwait stage 4\nwait answer 0x25\nadvance 180000\n"
                                           "wait answer 0x00\nchat hello\njoin Town\ndisconnect\nquit\n");
    const ToolRun run = RunMxtool(dir, "online client " + peer.address() + " --script '" + script + "'");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(LinesStarting(run.out, "stage "),
              (std::vector<std::string>{"stage 0", "stage 1", "stage 2", "stage 3", "stage 4"}));
    EXPECT_TRUE(LinesStarting(run.out, "status ").empty()) << run.out;
    EXPECT_EQ(LinesStarting(run.out, "chat "), std::vector<std::string>{"chat sent"});
    EXPECT_FALSE(LinesStarting(run.out, "log Connected to Vossgard").empty()) << run.out;
    EXPECT_FALSE(LinesStarting(run.out, "disconnected").empty());
    EXPECT_EQ(peer.selector.load(), 1);
    PeerFrame f;
    ASSERT_TRUE(peer.Take(0x50, &f));
    EXPECT_EQ(ReadLe32Of(f.payload, 12), 14u);
    ASSERT_TRUE(peer.Take(0x25, &f));
    EXPECT_EQ(f.payload, (std::vector<std::uint8_t>{5, 6, 7}));
    ASSERT_TRUE(peer.Take(0x33, &f));
    EXPECT_EQ(ReadLe32Of(f.payload, 0), 0x80000004u);
    ASSERT_TRUE(peer.Take(0x00, &f));
    EXPECT_TRUE(f.payload.empty());
    ASSERT_TRUE(peer.Take(0x0E, &f));
    EXPECT_EQ(f.payload, (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', 0}));
    EXPECT_TRUE(peer.Take(0x0C));
    EXPECT_TRUE(peer.WaitClosed());
}

TEST_F(OnlineClientTool, NoServiceIsStatusTwelve)
{
    TempDir dir;
    RefusingLoopbackPort refused;
    const std::string script = Script(dir, "connect\nwait status 12\n");
    const ToolRun run =
        RunMxtool(dir, "online client 127.0.0.1:" + std::to_string(refused.port()) + " --script '" + script + "'");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(LinesStarting(run.out, "status "), std::vector<std::string>{"status 12 "});
    EXPECT_FALSE(LinesStarting(run.out, "log searching for the fastest server").empty()) << run.out;
    EXPECT_FALSE(LinesStarting(run.out, "log no servers found").empty()) << run.out;
    EXPECT_TRUE(LinesStarting(run.out, "stage 3").empty());
}

TEST_F(OnlineClientTool, ListsAndSelectsGatewaysAcrossRuns)
{
    TempDir dir;
    RefusingLoopbackPort refused;
    const std::string address = " 127.0.0.1:" + std::to_string(refused.port());
    const ToolRun first = RunMxtool(dir, "online client" + address + " --script '" +
                                             Script(dir, "gateways\nselect 2\nselect 9\n") + "'");
    EXPECT_EQ(first.status, 1) << first.out; // there is no gateway 9
    const std::vector<std::string> listed = LinesStarting(first.out, "gateway ");
    ASSERT_EQ(LinesStarting(first.out, "gateways "), std::vector<std::string>{"gateways 4"}) << first.out;
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[1].rfind("gateway 2 127.0.0.2 ", 0), 0u) << listed[1];
    EXPECT_EQ(LinesStarting(first.out, "selected "), std::vector<std::string>{"selected 2"});
    const ToolRun second =
        RunMxtool(dir, "online client" + address + " --script '" + Script(dir, "gateways\n") + "'");
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    const std::vector<std::string> again = LinesStarting(second.out, "gateway ");
    ASSERT_EQ(again.size(), 4u);
    EXPECT_NE(again[1].find("(selected)"), std::string::npos) << second.out;
    EXPECT_EQ(again[0].find("(selected)"), std::string::npos) << second.out;
}

TEST_F(OnlineClientTool, RefusesWhatItCannotRun)
{
    TempDir dir;
    EXPECT_EQ(RunMxtool(dir, "online client").status, 2);
    EXPECT_EQ(RunMxtool(dir, "online client 'no host:1'").status, 2);
    EXPECT_EQ(RunMxtool(dir, "online client 127.0.0.1:1 --seconds x").status, 2);
    const std::string script = Script(dir, "fly away\n");
    const ToolRun run = RunMxtool(dir, "online client 127.0.0.1:1 --script '" + script + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("'fly away' failed"), std::string::npos) << run.err;
}
} // namespace

namespace
{
TEST_F(OnlineClientTool, ListsTheCacheOfTheDataFolder)
{
    TempDir dir;
    const std::string folder = (home_.path() / "XDG_DATA_HOME" / "morvex2").string();
    std::filesystem::create_directories(folder);
    const std::string cache = folder + "/Vossgard Cache";
    VgCacheOpenPath(cache.c_str());
    ASSERT_EQ(VgCacheWrite("tos.txt", "terms", 5, 1, 100, 100), 1);
    ASSERT_EQ(VgCacheWrite("ad.pcx", "pixels!", 7, 1, 100, 100), 1);
    VgCacheClose();
    RefusingLoopbackPort refused;
    const ToolRun run = RunMxtool(dir, "online client 127.0.0.1:" + std::to_string(refused.port()) +
                                           " --script '" + Script(dir, "cache list\n") + "'");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(LinesStarting(run.out, "cached "),
              (std::vector<std::string>{"cached tos.txt 5", "cached ad.pcx 7"}));
}
} // namespace
