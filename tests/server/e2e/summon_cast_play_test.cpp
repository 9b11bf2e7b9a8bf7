// A summon whose cost shows only later is cast once: the scripted client sends its skill
// command once and waits for the server's answer, so each cast makes one pet.
#include <set>

#include "bot_fixture.h"

namespace
{
TEST_F(BotGameTest, EachCastOfASummonMakesOnePet)
{
    const std::string file = dir_.file("Bear.vrs");
    ASSERT_EQ(RunMxtool(dir_, "char new --level 12 --skill SpiritBear Bear shp " + file).status, 0);
    hostExtra_ = "--start-level 3";
    StartHost();
    // Two casts at different phases of the server's stat news; the second bear replaces the first.
    auto bots = RunBots({{"Bear", "shp",
                          "wait 25\ncast SpiritBear 2 2\nwait 30\nmonsters 20\nwait 7\ncast SpiritBear -2 2\nwait "
                          "30\nmonsters 20\nsummons\n",
                          "--char " + file}});
    ASSERT_TRUE(NoJoinRefused(bots));
    const std::string& out = bots[0].out;
    EXPECT_EQ(bots[0].status, 0) << out;
    std::set<std::string> bears;
    for (const std::string& line : OutLines(out))
        if (line.rfind("monster ", 0) == 0 && line.find(" class 851 ") != std::string::npos)
            bears.insert(line.substr(0, line.find(" class ")));
    EXPECT_EQ(bears.size(), 2u) << "one bear a cast\n" << out;
    EXPECT_TRUE(HasLine(out, "summons: 1")) << out;
    EXPECT_EQ(StopHost().status, 0);
}
} // namespace
