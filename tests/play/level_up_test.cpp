// A level earned in a fight, through the real program joined to `mxtool game host`: the host's
// test command puts monsters beside a new warden, the play script fights them with the mouse,
// and the points of the new level are spent on the character panel. What the panel shows is
// checked against what the server saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/play_join_fixture.h"
#include "play/picture.h"

namespace
{
class LevelUpFight : public PlayJoinTest
{
  protected:
    void SetUp() override
    {
        PlayJoinTest::SetUp();
        shots_ = PlayShotsFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    Picture Shot(const std::string& name)
    {
        Picture p;
        std::string why;
        EXPECT_TRUE(PictureLoad(shots_ + "/" + name + ".png", &p, &why)) << why;
        return p;
    }
    // The value of a `charpanel FIELD VALUE COLOUR` line, in the order the script printed them.
    static std::vector<long> Field(const std::string& out, const std::string& field)
    {
        std::vector<long> values;
        for (const std::string& line : LinesStarting(out, "charpanel " + field + " "))
            values.push_back(std::atol(line.c_str() + field.size() + 10));
        return values;
    }
    std::string shots_;
};

TEST_F(LevelUpFight, TheStatButtonAfterALevelEarnedInAFightSpendsPointsTheCharacterPanelShows)
{
    // Two kills short of the next level: the fights pay it without a long wait on the rolls.
    NewTester("--experience 400");
    // Thornwood, empty but for what the test command places; a bot makes the game and stays.
    hostExtra_ = "--test-commands --monsters off --start-level 3 --seconds 400";
    StartHost();
    std::vector<BotResult> bots;
    std::thread creator([&] { bots = RunBots({{"Owner", "ran", "wait 9000\n", "--seconds 380"}}); });
    if (!WaitUntil(BotJoined("Owner"), 60000))
    {
        StopHost();
        creator.join();
        FAIL() << "the bot did not make the game";
    }
    const std::string source = std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : ".";
    const ToolRun run =
        RunMxtool(dir_, "play '" + source + "/tests/play/level_up_fight.play' --shots '" + shots_ +
                            "' --seconds 280 -- client -gametype 9 -s 127.0.0.1:" + std::to_string(port_) +
                            " -joinid 1 -name Tester -war -ns");
    std::filesystem::create_directories(shots_);
    std::ofstream(shots_ + "/level_up_fight.play.log") << run.out << run.err;
    const BotResult host = StopHost();
    creator.join();
    ASSERT_EQ(run.status, 0) << run.out << run.err << "\n---- host\n" << host.out;
    const std::string& out = run.out;

    // Before the fights, after them, after one click and after the Shift-click.
    const std::vector<long> level = Field(out, "level"), strength = Field(out, "strength"),
                            dexterity = Field(out, "dexterity"), vitality = Field(out, "vitality");
    ASSERT_EQ(level.size(), 4u) << out;
    EXPECT_EQ(level[0], 1);
    EXPECT_EQ(level[1], 2) << "the kills paid a level\n" << out;
    ASSERT_EQ(strength.size(), 4u);
    ASSERT_EQ(dexterity.size(), 4u);
    EXPECT_EQ(strength[1], strength[0]);
    EXPECT_EQ(strength[2], strength[0] + 1) << "one click, one point";
    EXPECT_EQ(dexterity[2], dexterity[0]);
    EXPECT_EQ(strength[3], strength[2]);
    EXPECT_EQ(dexterity[3], dexterity[0] + 4) << "Shift spends the four points left";
    EXPECT_EQ(vitality.back(), vitality.front());
    EXPECT_NE(out.find("\npanel statbutton open"), std::string::npos) << out;
    EXPECT_NE(out.find("\npanel statbutton closed"), std::string::npos) << out;

    // The idle button of the bottom's left lights up with points to spend.
    const Region button{206, 558, 34, 34};
    EXPECT_GT(PictureDiffers(Shot("before"), Shot("raised"), button), 0.2);
    EXPECT_GT(PictureDiffers(Shot("raised"), Shot("panel"), Region{80, 0, 320, 480}), 0.2);

    // The server kept what the panel showed.
    const ToolRun dump = RunMxtool(dir_, "char dump " + Saves() + "/Tester.vrs");
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_TRUE(HasLine(dump.out, "level 2")) << dump.out;
    EXPECT_TRUE(HasLine(dump.out, "  stat 0 layer 0 value " + std::to_string(strength[3]))) << dump.out;
    EXPECT_TRUE(HasLine(dump.out, "  stat 2 layer 0 value " + std::to_string(dexterity[3]))) << dump.out;
    // No point left unspent (a stat of 0 is not saved).
    EXPECT_EQ(dump.out.find("  stat 4 layer 0 value "), std::string::npos) << dump.out;
}
} // namespace
