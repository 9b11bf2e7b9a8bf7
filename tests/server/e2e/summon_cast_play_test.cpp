// A summon whose cost shows only later is cast once: the scripted client sends its skill
// command once and waits for the server's answer, so each cast makes one pet. A golem saved
// with its owner stands beside him again after the load.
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

// The golem's item of a save becomes a golem beside its owner when the game loads him, and the
// next save keeps the item the golem wears, once.
TEST_F(BotGameTest, ASavedGolemStandsBesideItsOwnerAfterTheLoad)
{
    const std::string file = dir_.file("Golem.vrs");
    const ToolRun made = RunMxtool(dir_, "char new --level 12 --skill ForgeGolem --golem hax Golem gra " + file);
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    StartHost();
    // The made file, then the file the game wrote back: the golem comes each time.
    std::string from = file;
    for (const char* back : {"back", "again"})
    {
        const ToolRun dump = RunMxtool(dir_, "char dump " + from);
        ASSERT_EQ(dump.status, 0) << dump.out << dump.err;
        ASSERT_NE(dump.out.find("\ngolem item 1\n  item 0 hax "), std::string::npos) << dump.out;
        std::size_t axes = 0;
        for (std::size_t at = dump.out.find(" hax "); at != std::string::npos; at = dump.out.find(" hax ", at + 1))
            ++axes;
        EXPECT_EQ(axes, 1u) << "the golem's item and no copy of it\n" << dump.out;
        // A save is read under its character's name.
        std::filesystem::create_directories(dir_.path() / back);
        const std::string saved = dir_.file(std::string(back) + "/Golem.vrs");
        auto bots =
            RunBots({{"Golem", "gra", "wait 25\nsummons\nmonsters 6\n", "--char " + from + " --save " + saved}});
        ASSERT_TRUE(NoJoinRefused(bots));
        const std::string& out = bots[0].out;
        EXPECT_EQ(bots[0].status, 0) << out;
        EXPECT_TRUE(HasLine(out, "summons: 1")) << out;
        bool listed = false, beside = false;
        for (const std::string& line : OutLines(out))
        {
            listed = listed ||
                     (line.rfind("summon ", 0) == 0 && line.find(" class 291 go pet type 3") != std::string::npos);
            beside = beside || (line.rfind("monster ", 0) == 0 && line.find(" class 291 ") != std::string::npos);
        }
        EXPECT_TRUE(listed) << "the golem is the player's pet\n" << out;
        EXPECT_TRUE(beside) << "within 6 subtiles of its owner\n" << out;
        from = saved;
    }
    EXPECT_EQ(StopHost().status, 0);
}

// A shape's second cast takes the form off again: the state going is the cast's answer, and the
// third cast puts the form back on.
TEST_F(BotGameTest, EveryCastOfAShapeStartsWhetherItPutsTheFormOnOrTakesItOff)
{
    const std::string file = dir_.file("Shape.vrs");
    ASSERT_EQ(RunMxtool(dir_, "char new --level 12 --skill WildHeart --skill BearShape Shape shp " + file).status,
              0);
    hostExtra_ = "--start-level 3";
    StartHost();
    auto bots = RunBots({{"Shape", "shp",
                          "wait 25\ncast BearShape 0 0\nwait 30\ncast BearShape 0 0\nwait 30\ncast "
                          "BearShape 0 0\nwait 30\n",
                          "--char " + file}});
    ASSERT_TRUE(NoJoinRefused(bots));
    const std::string& out = bots[0].out;
    EXPECT_EQ(bots[0].status, 0) << out;
    int started = 0;
    for (const std::string& line : OutLines(out))
        started += line.rfind("cast BearShape started", 0) == 0;
    EXPECT_EQ(started, 3) << out;
    EXPECT_EQ(out.find("refused"), std::string::npos) << out;
    EXPECT_EQ(StopHost().status, 0);
}
} // namespace
