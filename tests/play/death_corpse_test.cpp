// A death and its corpse through the real program: a hero joined to `mxtool game host` dies by
// the host's test command, sees the death screen, loses its worn gear to the corpse, comes back
// with Escape and takes the corpse back by a click; the hero left with a corpse comes back alive
// and walks by a click, alone and in a hosted game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/play_join_fixture.h"
#include "play/picture.h"
#include "support/char_waypoints.h"

namespace
{
class DeathCorpse : public PlayJoinTest
{
  protected:
    void SetUp() override
    {
        PlayJoinTest::SetUp();
        shots_ = (std::filesystem::path(ToolBinDir()).parent_path() / "play-shots" /
                  testing::UnitTest::GetInstance()->current_test_info()->name())
                     .string();
        std::filesystem::remove_all(shots_);
    }
    static std::string Script(const std::string& name)
    {
        const char* source = std::getenv("MX_SOURCE_DIR");
        return std::string(source ? source : ".") + "/tests/play/" + name;
    }
    // A run of a script file joined to a host made for it (with its test commands) beside the owner bot.
    ToolRun Joined(const std::string& script)
    {
        hostExtra_ = "--test-commands";
        StartHost();
        std::vector<BotResult> bots;
        std::thread bot;
        if (!StartOwnerBot(bot, bots))
        {
            StopHost();
            ADD_FAILURE() << "the bot did not join";
            return {-1, "", ""};
        }
        const ToolRun run =
            RunMxtool(dir_, "play '" + script + "' --shots '" + shots_ +
                                "' --seconds 200 -- client -gametype 9 -s 127.0.0.1:" + std::to_string(port_) +
                                " -joinid 1 -name Tester -war -ns");
        bot.join();
        StopHost();
        return run;
    }
    // The worn items' codes of each `inventory` the script printed, in order.
    static std::vector<std::string> Worn(const std::string& out)
    {
        std::vector<std::string> lists(1);
        for (const std::string& line : OutLines(out))
        {
            char code[8] = {};
            int mode = -1;
            if (line.rfind("inventory ", 0) == 0)
                lists.emplace_back();
            else if (std::sscanf(line.c_str(), "item %*u %7s %d", code, &mode) == 2 && mode == 1)
                lists.back() += std::string(lists.back().empty() ? "" : " ") + code;
        }
        lists.pop_back();
        return lists;
    }
    static std::vector<std::string> Wheres(const std::string& out) { return LinesStarting(out, "where "); }
    std::string shots_;
};

TEST_F(DeathCorpse, TheCorpseHoldsTheWornGearAndGivesItBackAndTheHeroWalksAgainAfterAReload)
{
    // 1% of 10,000 carried gold is the death's loss in a hosted game at level 1.
    NewTester("--gold 10000");
    const ToolRun died = Joined(Script("death_corpse.play"));
    ASSERT_EQ(died.status, 0) << died.out << died.err;
    // Worn before the death, with the corpse while dead, worn again once it was taken.
    EXPECT_EQ(Worn(died.out), (std::vector<std::string>{"ssd buc", "", "ssd buc"})) << died.out;
    EXPECT_TRUE(HasLine(died.out, "hover player 3 3 Tester's Corpse")) << died.out;
    // The death screen's title over the world where the hero had stood.
    Picture alive, dead;
    std::string why;
    ASSERT_TRUE(PictureLoad(shots_ + "/alive.png", &alive, &why)) << why;
    ASSERT_TRUE(PictureLoad(shots_ + "/dead.png", &dead, &why)) << why;
    EXPECT_GT(PictureDiffers(alive, dead, Region{144, 160, 512, 40}), 0.05);
    // The second death was left with its corpse.
    const ToolRun saved = TesterSaved();
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_TRUE(HasLine(saved.out, "corpse items 2")) << saved.out;

    // Alone: alive, walking where the ground is clicked, wearing nothing the corpse keeps.
    const ToolRun alone = RunMxtool(dir_, "play '" + Script("corpse_reload.play") + "' --seconds 120 -- -w -ns");
    ASSERT_EQ(alone.status, 0) << alone.out << alone.err;
    EXPECT_EQ(LinesStarting(alone.out, "mode "), (std::vector<std::string>{"mode TN", "mode TN"})) << alone.out;
    ASSERT_EQ(Wheres(alone.out).size(), 2u) << alone.out;
    EXPECT_NE(Wheres(alone.out)[0], Wheres(alone.out)[1]) << alone.out;
    EXPECT_EQ(Worn(alone.out), (std::vector<std::string>{""})) << alone.out;

    // Joined again: the same.
    std::ofstream(dir_.file("walk.play")) << "screen play 500\npanel control 200\nwait 20\nmode\nwhere\n"
                                             "click 560 250\nwait 60\nwhere\nmode\nleave\nquit\n";
    const ToolRun joined = Joined(dir_.file("walk.play"));
    ASSERT_EQ(joined.status, 0) << joined.out << joined.err;
    EXPECT_EQ(LinesStarting(joined.out, "mode "), (std::vector<std::string>{"mode TN", "mode TN"})) << joined.out;
    ASSERT_EQ(Wheres(joined.out).size(), 2u) << joined.out;
    EXPECT_NE(Wheres(joined.out)[0], Wheres(joined.out)[1]) << joined.out;
}
} // namespace

namespace
{
// Out of town by the waypoint, a death in the wood, back to town, and back to the wood where
// the corpse is taken by a click.
TEST_F(DeathCorpse, AHeroWhoDiesInTheWoodTakesTheCorpseBackThere)
{
    NewTester("--level 2");
    ASSERT_TRUE(CharKnowWaypoint(Saves() + "/Tester.vrs", 1));
    const ToolRun run = Joined(Script("death_field.play"));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(LinesStarting(run.out, "level 3 LevelThornwood").size(), 2u) << run.out;
    // Worn in the wood, with the corpse while dead and back in town, worn again once taken there.
    EXPECT_EQ(Worn(run.out), (std::vector<std::string>{"ssd buc", "", "ssd buc"})) << run.out;
    EXPECT_TRUE(HasLine(run.out, "hover player 3 3 Tester's Corpse")) << run.out;
    const std::vector<std::string> where = Wheres(run.out);
    ASSERT_EQ(where.size(), 4u) << run.out;
    EXPECT_EQ(where[0].substr(where[0].rfind(' ')), " 3") << "died in the wood";
    EXPECT_EQ(where[1].substr(where[1].rfind(' ')), " 1") << "came back in town";
}

// A character played once in a hosted game (its map seed is the host's 2) starts alone twice
// without a seed of its own: both starts are on that map, in the same place, and keep the seed.
TEST_F(DeathCorpse, ACharacterAloneStartsOnTheMapItsSaveKeeps)
{
    NewTester();
    std::ofstream(dir_.file("once.play")) << "screen play 500\npanel control 200\nwait 10\nleave\nquit\n";
    ASSERT_EQ(Joined(dir_.file("once.play")).status, 0);
    ASSERT_TRUE(HasLine(TesterSaved().out, "map seed 00000002")) << TesterSaved().out;
    std::vector<std::string> starts;
    for (int i = 0; i < 2; ++i)
    {
        const ToolRun alone =
            RunMxtool(dir_, "play '" + Script("corpse_reload.play") + "' --seconds 120 -- -w -ns");
        ASSERT_EQ(alone.status, 0) << alone.out << alone.err;
        ASSERT_FALSE(Wheres(alone.out).empty()) << alone.out;
        starts.push_back(Wheres(alone.out)[0]);
        EXPECT_TRUE(HasLine(TesterSaved().out, "map seed 00000002")) << TesterSaved().out;
    }
    EXPECT_EQ(starts[0], starts[1]);
}
} // namespace
