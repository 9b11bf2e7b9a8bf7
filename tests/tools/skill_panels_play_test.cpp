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
    ToolRun Play(const std::string& script, const std::string& name = "Tester")
    {
        std::ofstream(dir_.file("script.play")) << script;
        return RunMxtool(dir_, "play " + dir_.file("script.play") +
                                   " --seconds 120 -- client -gametype 0 -ele -name " + name + " -ns");
    }
    std::string Save(const std::string& name) const
    {
        return dir_.file("data") + "/morvex2/Save/" + name + ".vrs";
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
// The server's answers reach the saved character: a point spent in the tree raises the skill in
// the image `char dump` reads, and a hotkey set over the pop-up is kept there and picks the
// skill again with F1 in the next game.
TEST_F(SkillPanelsPlay, APointAndAHotkeyAreKeptInTheSavedCharacterForTheNextGame)
{
    ASSERT_EQ(RunMxtool(dir_, "char new --level 2 Leveled ele " + Save("Leveled")).status, 0);
    const ToolRun spent =
        Play("wait 20\nkey T\npanel skilltree 10\nwait 3\nclick 508 234\nwait 10\nskilltree\nquit\n", "Leveled");
    ASSERT_EQ(spent.status, 0) << spent.out << spent.err;
    EXPECT_NE(spent.out.find("skill 345 Flame_Bolt 1 state 0 colour 0 508 234\n"), std::string::npos) << spent.out;
    const ToolRun leveled = RunMxtool(dir_, "char dump " + Save("Leveled"));
    EXPECT_NE(leveled.out.find("  skill 345 level 1\n"), std::string::npos) << leveled.out;

    // Arc Touch's icon is the fourth of the right pop-up's bottom row; F1 over it sets hotkey 0.
    const ToolRun set = Play("wait 20\nkey S\npanel skillchoice 10\nwait 5\nskillpick\nmove 576 466\nwait 3\n"
                             "key F1\nwait 5\nhotkeys\nquit\n");
    ASSERT_EQ(set.status, 0) << set.out << set.err;
    ASSERT_NE(set.out.find("icon 344 -1 0 552 490\n"), std::string::npos) << set.out;
    EXPECT_NE(set.out.find("hotkey 0 344 right -1\n"), std::string::npos) << set.out;
    const ToolRun dump = RunMxtool(dir_, "char dump " + Save("Tester"));
    EXPECT_NE(dump.out.find("hotkey 0 skill 344 side 0 "), std::string::npos) << dump.out;
    const ToolRun next = Play("wait 20\nkey F1\nwait 5\nhotkeys\ncharskills\nquit\n");
    ASSERT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_NE(next.out.find("hotkey 0 344 right -1\n"), std::string::npos) << next.out;
    EXPECT_NE(next.out.find("charskill right ARC TOUCH "), std::string::npos) << next.out;
}
// Every class's new character opens its tree on the first tab: its starting skill held at level
// 1 and learnable, the next skill of the tab locked, each at its grid place; the other two tabs
// show their skills.
TEST_F(SkillPanelsPlay, EveryClassOpensItsTreeWithItsStartingSkill)
{
    const struct
    {
        const char* code;
        const char* start;
        const char* next;
    } kClasses[] = {{"rng", "319 Power_Shot", "320 Ember_Arrow"},
                    {"ele", "344 Arc_Touch", "345 Flame_Bolt"},
                    {"grv", "369 Withering_Touch", "370 Bone_Spike"},
                    {"wrd", "394 Shield_Bash", "395 Hallowed_Bolt"},
                    {"brs", "419 Cleave", "420 Hurl_Axe"},
                    {"shp", "444 Maul", "445 Thorn_Burst"},
                    {"shd", "469 Twin_Strike", "470 Shadow_Dagger"}};
    for (const auto& c : kClasses)
    {
        const std::string name = std::string("New") + c.code;
        ASSERT_EQ(RunMxtool(dir_, "char new " + name + " " + c.code + " " + Save(name)).status, 0) << c.code;
        // The second and third tabs are the click bands above the first on the tree's right edge.
        const ToolRun run = Play("wait 20\nkey T\npanel skilltree 10\nwait 3\nskilltree\nclick 680 330\nwait 3\n"
                                 "skilltree\nclick 680 220\nwait 3\nskilltree\nquit\n",
                                 name);
        ASSERT_EQ(run.status, 0) << c.code << run.out << run.err;
        EXPECT_NE(run.out.find("skilltree tab 1 points 0\n"), std::string::npos) << c.code << run.out;
        EXPECT_NE(run.out.find(std::string("skill ") + c.start + " 1 state 0 colour 0 439 98\n"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find(std::string("skill ") + c.next + " 0 state -1 colour 5 508 234\n"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("skilltree tab 2 points 0\nskill "), std::string::npos) << c.code << run.out;
        EXPECT_NE(run.out.find("skilltree tab 3 points 0\nskill "), std::string::npos) << c.code << run.out;
    }
}
} // namespace
