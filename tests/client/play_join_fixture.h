// `mxtool play` joining a `mxtool game host` game over TCP/IP as a user runs it: the user's
// folders in the test's own, a new character "Tester", and the play run's client command line.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "server/e2e/bot_fixture.h"
#include "support/tool_run.h"

class PlayJoinTest : public BotGameTest
{
  protected:
    // The script of the bot that makes the game: it stays while Tester plays.
    inline static const std::string kOwnerStays = StaysUntilGone("Tester");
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
    std::string Saves() const { return dir_.file("data") + "/morvex2/Save"; }
    // A new barbarian "Tester" in the save folder.
    // options: `char new`'s, such as the items it carries beside the kit.
    void NewTester(const std::string& options = "")
    {
        std::filesystem::create_directories(Saves());
        ASSERT_EQ(RunMxtool(dir_, "char new " + options + " Tester war " + Saves() + "/Tester.vrs").status, 0);
    }
    // The game's first player, a bot who stands where the hero would have come in and stays until
    // Tester has come and gone; false when it never joined (the thread is joined then).
    bool StartOwnerBot(std::thread& bot, std::vector<BotResult>& bots)
    {
        bot = std::thread([&] { bots = RunBots({{"Owner", "ran", kOwnerStays, ""}}); });
        if (WaitUntil(BotJoined("Owner"), 60000))
            return true;
        bot.join();
        return false;
    }
    // A play run of Tester in a game the owner bot made on a host started for it; the host is
    // stopped after it. A bot that never joined fails the test (status -1).
    ToolRun PlayBesideOwner(const std::string& name, const std::string& script)
    {
        StartHost();
        std::vector<BotResult> bots;
        std::thread bot;
        if (!StartOwnerBot(bot, bots))
        {
            ADD_FAILURE() << "the bot did not join";
            return {-1, "", ""};
        }
        const ToolRun run = PlayJoined(name, script);
        bot.join();
        StopHost();
        return run;
    }
    // Tester's character as the host sent it back, as `char dump` prints it.
    ToolRun TesterSaved() { return RunMxtool(dir_, "char dump " + Saves() + "/Tester.vrs"); }
    // The script written to a file of the test and played by Tester joining the host.
    ToolRun PlayJoined(const std::string& name, const std::string& script)
    {
        std::ofstream(dir_.file(name)) << script;
        return RunMxtool(dir_, "play " + dir_.file(name) +
                                   " --seconds 120 --null-renderer -- client -gametype 9 -s 127.0.0.1:" +
                                   std::to_string(port_) + " -joinid 1 -name Tester -war -ns");
    }
};
