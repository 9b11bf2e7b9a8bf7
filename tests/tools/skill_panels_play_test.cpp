// The skill panels as a new player meets them, through mxtool play: T shows the class's tree
// with its skills in their places, A the hands' skill blocks, S the pop-up over the right skill
// button whose icon a click takes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
class SkillPanelsPlay : public testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
        std::filesystem::create_directories(dir_.file("data") + "/morvex2/Save");
        ASSERT_EQ(RunMxtool(dir_, "char new Tester ele " + dir_.file("data") + "/morvex2/Save/Tester.vrs").status,
                  0);
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
    }
    ToolRun Play(const std::string& script)
    {
        std::ofstream(dir_.file("script.play")) << script;
        return RunMxtool(dir_, "play " + dir_.file("script.play") +
                                   " --seconds 120 -- client -gametype 0 -ele -name Tester -ns");
    }
    TempDir dir_;
};

TEST_F(SkillPanelsPlay, TheTreeTheBlocksAndThePopUpOfANewElementalist)
{
    const ToolRun run =
        Play("wait 20\nkey T\npanel skilltree 10\nskilltree\nkey T\nnopanel skilltree 10\n"
             "key A\npanel character 10\ncharskills\nkey A\nhotkeys\n"
             "nopanel character 10\nkey S\npanel skillchoice 10\nwait 5\nskillpick\nclick 696 490\nwait 5\n"
             "nopanel skillchoice 10\nquit\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    EXPECT_NE(out.find("skilltree tab 1 points 0\n"), std::string::npos) << out;
    // A skill of the first tab, locked without points and not yet held, at its grid place.
    EXPECT_NE(out.find("skill 345 Flame_Bolt 0 state -1 colour 5 508 234\n"), std::string::npos) << out;
    // The staff of the kit held in both hands: its two-handed damage; 5 x 25 dexterity - 35 - 15.
    EXPECT_NE(out.find("charskill left ATTACK damage 2-10:0 attack 75:0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("charskill right ATTACK damage 2-10:0 attack 75:0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("current 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("skillpick right\nicon 0 -1 0 696 490\n"), std::string::npos) << out;
}
} // namespace
