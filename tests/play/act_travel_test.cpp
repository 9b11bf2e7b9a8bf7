// Act travel by the real program in single player: the waypoint panel's act tab clicked where it
// is drawn, the second act's town chosen, and its waypoint back; the elder's travel out of the
// first act. The game's own server changes the client's act each way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
class ActTravelPlay : public testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
    }
    // A played character of level 2 with the quest flags of the list set.
    void MakeHero(const std::string& quests)
    {
        const std::string folder = dir_.file("data") + "/morvex2/Save";
        std::filesystem::create_directories(folder);
        save_ = folder + "/Caster.vrs";
        ASSERT_EQ(RunMxtool(dir_, "char new --level 2 Caster war '" + save_ + "'").status, 0);
        ASSERT_EQ(RunMxtool(dir_, "char quests '" + save_ + "' " + quests).status, 0);
    }
    ToolRun Play(const std::string& script)
    {
        const std::string source = std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : ".";
        return RunMxtool(dir_, "play '" + source + "/tests/play/" + script + "' --seconds 120 -- -w -ns -seed 1");
    }
    TempDir dir_;
    std::string save_;
};

TEST_F(ActTravelPlay, TheWaypointTakesTheHeroIntoTheSecondActAndBack)
{
    // A character of level 2 has played: it has the quest and waypoint sections to mark.
    MakeHero("7.0");
    ASSERT_EQ(RunMxtool(dir_, "char waypoints '" + save_ + "' 9").status, 0);
    const ToolRun run = Play("act_travel.play");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::string& o = run.out;
    EXPECT_NE(o.find("\nacttab 2 at "), std::string::npos) << o;
    EXPECT_NE(o.find("\nwaypoint 0 40 active "), std::string::npos) << o;
    const std::size_t there = o.find("\nlevel 40 LevelQuillhaven\n");
    ASSERT_NE(there, std::string::npos) << o;
    // In the second act its tab is the one the panel opens on, its town where the hero stands.
    const std::size_t here = o.find("\nwaypoint 0 40 here ", there);
    ASSERT_NE(here, std::string::npos) << o;
    EXPECT_EQ(o.find("\nwaypoints tab 1\n", here), o.find("\nwaypoints tab", here)) << o;
    const std::size_t back = o.find("\nlevel 1 LevelHarrowmere\n", here);
    ASSERT_NE(back, std::string::npos) << o;
    EXPECT_NE(o.find("\nwhere ", back), std::string::npos) << o;
    EXPECT_NE(o.find("\nscreen cleanup\n", back), std::string::npos) << o;
}

// The act's exit: the elder's travel entry, offered once the quest he waits for is done, takes
// the hero to the second act's town; its waypoint brings her back.
TEST_F(ActTravelPlay, TheEldersTravelTakesTheHeroToTheSecondActsTown)
{
    MakeHero("6.0");
    const ToolRun run = Play("act_exit.play");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::string& o = run.out;
    const std::size_t there = o.find("\nlevel 40 LevelQuillhaven\n", o.find("\nchoose Tell me of the barrow at "));
    ASSERT_NE(there, std::string::npos) << o;
    EXPECT_NE(o.find("\nlevel 1 LevelHarrowmere\n", there), std::string::npos) << o;
    EXPECT_NE(o.find("\nscreen cleanup\n", there), std::string::npos) << o;
}

// Without that quest the elder only talks: no travel entry.
TEST_F(ActTravelPlay, TheElderOffersNoTravelBeforeHisQuestIsDone)
{
    MakeHero("7.0");
    const ToolRun run = Play("act_exit.play");
    EXPECT_NE(run.status, 0) << run.out;
    EXPECT_NE((run.out + run.err).find("nothing to choose holds \"barrow\""), std::string::npos)
        << run.out << run.err;
    EXPECT_EQ(run.out.find("\nlevel 40 "), std::string::npos) << run.out;
}
} // namespace
