// The town's waypoint over TCP/IP: `mxtool play` joins a `mxtool game host` game whose first
// player took the usual spot, so the hero comes in beside it, with the well between it and the
// waypoint. The hero walks there on foot, the host agrees on every step, and the panel opens;
// a waypoint the character knows takes it to that level.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    const ToolRun run = PlayJoined(
        "waypoint.play",
        "screen play\nwait 50\nwhere\napproach object 119 1500\ntouch object 119 1500\nwaypoints\nleave\nquit\n");
    bot.join();
    StopHost();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(" waypoints at "), std::string::npos) << run.out;
    // A new character knows its town's waypoint only, and stands at it.
    EXPECT_NE(run.out.find("\nwaypoint 0 1 here "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nwaypoint 1 3 inactive "), std::string::npos) << run.out;
}

TEST_F(WaypointJoin, AKnownWaypointChosenInThePanelTakesTheHeroToItsLevel)
{
    // A character that has played once has waypoint records to mark the wood's in.
    const std::string save = Saves() + "/Tester.vrs";
    std::filesystem::create_directories(Saves());
    StartHost();
    const std::vector<BotResult> first = RunBots({{"Tester", "war", "wait 10\n", "--save " + save}});
    ASSERT_EQ(first[0].status, 0) << first[0].out;
    // Refused, the file untouched: a list that is not waypoint numbers, and a new character.
    const std::string played = SlurpFile(save);
    for (const char* list : {"0", "112", "1,", ",1", "1,x", "-1", ""})
        EXPECT_EQ(RunMxtool(dir_, "char waypoints " + save + " '" + list + "'").status, 1) << list;
    EXPECT_EQ(SlurpFile(save), played);
    ASSERT_EQ(RunMxtool(dir_, "char new Fresh war " + dir_.file("Fresh.vrs")).status, 0);
    EXPECT_EQ(RunMxtool(dir_, "char waypoints " + dir_.file("Fresh.vrs") + " 1").status, 1);
    ASSERT_EQ(RunMxtool(dir_, "char waypoints " + save + " 1").status, 0);

    std::vector<BotResult> bots;
    std::thread bot;
    ASSERT_TRUE(StartOwnerBot(bot, bots)) << "the bot did not join";
    const ToolRun run = PlayJoined(
        "travel.play", "screen play\nwait 50\napproach object 119 1500\ntouch object 119 1500\nwaypoints\n"
                       "choose Thornwood 500\nlevel 3 1500\nwhere\nleave\nquit\n");
    bot.join();
    StopHost();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nwaypoint 1 3 active "), std::string::npos) << run.out;
    ASSERT_NE(run.out.find("\nlevel 3\n"), std::string::npos) << run.out;
    ASSERT_NE(run.out.find("\nchoose Thornwood"), std::string::npos) << run.out;
    // The host placed the hero by the wood's waypoint, and the town's other player saw it go.
    Point hero, waypoint;
    for (const std::string& line : OutLines(run.out.substr(run.out.find("\nchoose Thornwood"))))
        if (std::sscanf(line.c_str(), "where %d %d 3", &hero.x, &hero.y) != 2)
            std::sscanf(line.c_str(), "unit + object 119 %*d %d %d", &waypoint.x, &waypoint.y);
    ASSERT_NE(waypoint, Point{}) << run.out;
    EXPECT_LE(std::abs(hero.x - waypoint.x) + std::abs(hero.y - waypoint.y), 6) << run.out;
    ASSERT_EQ(bots.size(), 1u);
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
}

// The next act's tab opens with the quest flag that ends the first act (the client hears the
// player's quest flags from a townsperson's talk); its town's waypoint, known, takes the hero to
// the other act and that town's waypoint back: the host changes the client's act twice, under
// the client's units and rooms.
TEST_F(WaypointJoin, TheActTabsWaypointTakesTheHeroIntoTheNextActAndBack)
{
    const std::string save = Saves() + "/Tester.vrs";
    std::filesystem::create_directories(Saves());
    StartHost();
    const std::vector<BotResult> first = RunBots({{"Tester", "war", "wait 10\n", "--save " + save}});
    ASSERT_EQ(first[0].status, 0) << first[0].out;
    ASSERT_EQ(RunMxtool(dir_, "char waypoints " + save + " 9").status, 0);
    ASSERT_EQ(RunMxtool(dir_, "char quests " + save + " 7.0").status, 0);

    std::vector<BotResult> bots;
    std::thread bot;
    ASSERT_TRUE(StartOwnerBot(bot, bots)) << "the bot did not join";
    const ToolRun run = PlayJoined(
        "acts.play", "screen play\nwait 50\napproach monster 148 1500\ntouch monster 148 1500\nchoose Trade 500\n"
                     "wait 40\nkey Escape\nnopanel store 50\napproach object 119 1500\ntouch object 119 1500\n"
                     "acttab 2\nwaypoints\nchoose Quillhaven 500\nlevel 40 1500\nwhere\n"
                     "approach object 119 1500\ntouch object 119 1500\nwaypoints\nacttab 1\n"
                     "choose Harrowmere 500\nlevel 1 1500\nwhere\nleave\nquit\n");
    bot.join();
    StopHost();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nacttab 2 at "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nwaypoint 0 40 active "), std::string::npos) << run.out;
    const std::size_t there = run.out.find("\nlevel 40 LevelQuillhaven\n");
    ASSERT_NE(there, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nwaypoint 0 40 here ", there), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nlevel 1 LevelHarrowmere\n", there), std::string::npos) << run.out;
    ASSERT_EQ(bots.size(), 1u);
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
}

// The act's exit in a hosted game: the elder's travel entry, offered once the quest he waits for
// is done, takes the hero to the next act's town; its waypoint back by the first act's tab.
TEST_F(WaypointJoin, TheEldersTravelTakesTheHeroToTheNextActsTown)
{
    const std::string save = Saves() + "/Tester.vrs";
    std::filesystem::create_directories(Saves());
    StartHost();
    const std::vector<BotResult> first = RunBots({{"Tester", "war", "wait 10\n", "--save " + save}});
    ASSERT_EQ(first[0].status, 0) << first[0].out;
    ASSERT_EQ(RunMxtool(dir_, "char quests " + save + " 6.0").status, 0);

    std::vector<BotResult> bots;
    std::thread bot;
    ASSERT_TRUE(StartOwnerBot(bot, bots)) << "the bot did not join";
    const ToolRun run = PlayJoined(
        "exit.play", "screen play\nwait 50\napproach monster 155 1500\ntouch monster 155 1500\nchoose barrow 500\n"
                     "level 40 1500\nwhere\nwait 40\napproach object 119 1500\ntouch object 119 1500\n"
                     "acttab 1\nchoose Harrowmere 500\nlevel 1 1500\nwhere\nleave\nquit\n");
    bot.join();
    StopHost();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::size_t there = run.out.find("\nlevel 40 LevelQuillhaven\n");
    ASSERT_NE(there, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nlevel 1 LevelHarrowmere\n", there), std::string::npos) << run.out;
    ASSERT_EQ(bots.size(), 1u);
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
}
} // namespace
