// Joined to a host whose game starts in the rainy fields, the client's weather rises into rain
// with drops on the screen and splashes on the floor, and the state verbs answer for the hero.
#include "play_join_fixture.h"

#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using WeatherJoin = PlayJoinTest;

TEST_F(WeatherJoin, TheFieldsRainOnceTheCycleRises)
{
    NewTester();
    hostExtra_ = "--start-level 2";
    StartHost();
    std::vector<BotResult> bots;
    std::thread bot([&] { bots = RunBots({{"Owner", "ran", kOwnerStays, ""}}); });
    if (!WaitUntil(BotJoined("Owner"), 60000))
    {
        bot.join();
        FAIL() << "the bot did not join";
    }
    const ToolRun run =
        PlayJoined("rain.play", "screen play\nwait 200\nweather\nunitstates\nwait 50\nweather\nleave\nquit\n");
    bot.join();
    StopHost();
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    EXPECT_NE(out.find("\nlevel 2 "), std::string::npos) << out;
    const std::size_t at = out.find("\nweather ");
    ASSERT_NE(at, std::string::npos) << out;
    int state = -1, drops = -1;
    char mode[8] = {};
    ASSERT_EQ(std::sscanf(out.c_str() + at, "\nweather %d %7s %d", &state, mode, &drops), 3) << out;
    EXPECT_EQ(std::string(mode), "rain") << out;
    EXPECT_EQ(state, 1) << "rising from the first frame\n" << out;
    EXPECT_GT(drops, 0) << out;
    const std::size_t later = out.find("\nweather ", at + 1);
    int drops2 = -1, splashes = -1;
    ASSERT_EQ(
        std::sscanf(out.c_str() + later, "\nweather %d %7s %d splashes %d", &state, mode, &drops2, &splashes), 4)
        << out;
    EXPECT_GE(drops2, drops) << "the count ramps up\n" << out;
    EXPECT_GT(splashes, 0) << "the fields' floor splashes in the rain\n" << out;
    EXPECT_NE(out.find("\nunitstates "), std::string::npos) << out;
}
} // namespace
