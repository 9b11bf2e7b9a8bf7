// Act travel by the real program in single player: the waypoint panel's act tab clicked where it
// is drawn, the second act's town chosen, and its waypoint back; the game's own server changes
// the client's act each way.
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
    TempDir dir_;
};

TEST_F(ActTravelPlay, TheWaypointTakesTheHeroIntoTheSecondActAndBack)
{
    const std::string folder = dir_.file("data") + "/morvex2/Save";
    std::filesystem::create_directories(folder);
    const std::string save = folder + "/Caster.vrs";
    // A character of level 2 has played: it has the quest and waypoint sections to mark.
    ASSERT_EQ(RunMxtool(dir_, "char new --level 2 Caster war '" + save + "'").status, 0);
    ASSERT_EQ(RunMxtool(dir_, "char quests '" + save + "' 7.0").status, 0);
    ASSERT_EQ(RunMxtool(dir_, "char waypoints '" + save + "' 9").status, 0);

    const std::string source = std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : ".";
    const ToolRun run =
        RunMxtool(dir_, "play '" + source + "/tests/play/act_travel.play' --seconds 120 -- -w -ns -seed 1");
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
} // namespace
