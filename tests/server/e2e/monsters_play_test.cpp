// A hosted game with its monsters as a player meets them: the town's people stand in
// Harrowmere, the wilderness has its population, and the host reports what it placed.
#include "bot_fixture.h"

#include <set>

namespace
{
class MonstersPlayTest : public BotGameTest
{
  protected:
    // The classes of the "monster ID class CLASS ..." lines before the first "monsters: N".
    static std::multiset<int> Classes(const std::string& out, std::size_t from = 0)
    {
        std::multiset<int> classes;
        for (const std::string& line : OutLines(out.substr(from)))
        {
            if (line.rfind("monsters: ", 0) == 0)
                break;
            unsigned id = 0;
            int cls = 0;
            if (std::sscanf(line.c_str(), "monster %u class %d", &id, &cls) == 2)
                classes.insert(cls);
        }
        return classes;
    }
};

TEST_F(MonstersPlayTest, TheTownsPeopleStandInHarrowmereAndThornwoodIsPopulated)
{
    StartHost();
    const std::string first = dir_.file("Alba.vrs");
    auto bots = RunBots({{"Alba", "war", "wait 10\n", "--save " + first}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    bots = RunBots({{"Alba", "war", "wait 25\nmonsters 400\nhp\nxp\nwaypoint 3\nlevel 3\nwait 50\nmonsters 400\n",
                     "--char " + first + " --waypoints 1"}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    EXPECT_EQ(Classes(a), (std::multiset<int>{147, 148, 150, 154, 155})) << a;
    EXPECT_EQ(Number(a, "monsters: "), 5) << a;
    long life = -1, maxLife = -1;
    for (const std::string& line : OutLines(a))
        if (std::sscanf(line.c_str(), "hp %ld %ld ", &life, &maxLife) == 2)
            break;
    EXPECT_GT(maxLife, 0) << a;
    EXPECT_EQ(life, maxLife) << a;
    EXPECT_EQ(Number(a, "xp "), 0) << a;
    const std::size_t there = a.find("took the waypoint to level 3");
    ASSERT_NE(there, std::string::npos) << a;
    EXPECT_FALSE(Classes(a, there).empty()) << a.substr(there);
    const BotResult host = StopHost();
    EXPECT_GT(Number(host.out, "monsters spawned: "), 5) << host.out;
    EXPECT_EQ(Number(host.out, "monsters killed: "), 0) << host.out;
}

TEST_F(MonstersPlayTest, WithoutMonstersOnlyTheTownsPeopleArePlaced)
{
    hostExtra_ = "--monsters off";
    StartHost();
    const std::string first = dir_.file("Alba.vrs");
    auto bots = RunBots({{"Alba", "war", "wait 10\n", "--save " + first}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    bots = RunBots({{"Alba", "war", "wait 25\nwaypoint 3\nlevel 3\nwait 50\nmonsters 400\n",
                     "--char " + first + " --waypoints 1"}});
    ASSERT_EQ(bots[0].status, 0) << bots[0].out;
    EXPECT_EQ(Number(bots[0].out, "monsters: "), 0) << bots[0].out;
    const BotResult host = StopHost();
    EXPECT_EQ(Number(host.out, "monsters spawned: "), 5) << host.out;
}

// The host's difficulty holds whatever the creator asks: a new character may not play hell.
TEST_F(MonstersPlayTest, TheHostsDifficultyHoldsForEveryGame)
{
    hostExtra_ = "--difficulty 2";
    StartHost();
    const auto bots = RunBots({{"Alba", "war", "wait 10\n", ""}});
    EXPECT_NE(bots[0].status, 0);
    EXPECT_TRUE(HasLine(bots[0].out, "join refused: code 18")) << bots[0].out;
    StopHost();
    EXPECT_EQ(RunShell(MxtoolPath() + " game host 0 --difficulty 3 2>/dev/null"), 2);
    EXPECT_EQ(RunShell(MxtoolPath() + " game host 0 --monsters maybe 2>/dev/null"), 2);
}
} // namespace
