// The inventory as a new user meets it in a single-player game, through mxtool play on the
// sample data: I opens it beside the world with the starting kit, the pointer on the weapon
// shows its pop-up, clicks move items, and the character the server saves has them where the
// panel showed them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
class InventoryRun : public testing::Test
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
    ToolRun Play(const std::string& script)
    {
        std::ofstream(dir_.file("script.play")) << script;
        return RunMxtool(dir_, "play " + dir_.file("script.play") + " --shots " + dir_.file("shots") +
                                   " --seconds 150 -- -w -ns");
    }
    TempDir dir_;
};

// The warden made at the fire, in town at 800 x 600.
constexpr const char* kToTheGame = "screen title 100\nclick 400 300\nscreen main 50\nclick 400 310\n"
                                   "screen charcreate 50\nclick 565 260\nwait 30\ntype Hero\nkey Return\n"
                                   "screen play 300\nwait 20\n";
} // namespace

// The cells below come from the first `shown`: the grid at 416, 316 in cells of 29, the short
// sword in the right hand's box at 459, 148 and the identify scroll at cell 9, 2.
TEST_F(InventoryRun, TheStartingKitIsShownMovedAndSavedWhereThePanelShowsIt)
{
    const ToolRun run =
        Play(std::string(kToTheGame) + "key I\npanel inventory 10\nwait 2\nshown\n"
                                       "tooltip 473 191\n"
                                       "click 691 388\nwait 5\nclick 430 330\nwait 5\n" // the scroll to cell 0, 0
                                       "click 473 191\nwait 5\nclick 460 330\nwait 5\n" // the sword off, into 1, 0
                                       "shown\nquit\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    const std::size_t first = out.find("grid inv 10 4 416 316 29 29\n");
    ASSERT_NE(first, std::string::npos) << out;
    for (const char* line : {"shown inv 9 2 isc ", "shown inv 9 3 tsc ", "shown body 4 ssd ", "shown body 5 buc "})
        EXPECT_NE(out.find(line, first), std::string::npos) << line << "\n" << out;

    // The weapon's pop-up: its name, damage and durability.
    const std::size_t tip = out.find("line 0 Short Sword\n");
    ASSERT_NE(tip, std::string::npos) << out;
    EXPECT_NE(out.find("line 0 One-Hand Damage: ", tip), std::string::npos) << out;
    EXPECT_NE(out.find("line 0 Durability: ", tip), std::string::npos) << out;

    const std::size_t second = out.find("grid inv", first + 1);
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_NE(out.find("shown inv 0 0 isc ", second), std::string::npos) << out;
    EXPECT_NE(out.find("shown inv 1 0 ssd ", second), std::string::npos) << out;
    EXPECT_EQ(out.find("shown body 4 ", second), std::string::npos) << out;

    // The server's own record of the character agrees cell for cell.
    const ToolRun dump = RunMxtool(dir_, "char dump " + dir_.file("data") + "/morvex2/Save/Hero.vrs");
    ASSERT_EQ(dump.status, 0) << dump.out << dump.err;
    for (const char* line : {" isc grid page 0 at 0,0 ", " ssd grid page 0 at 1,0 ", " tsc grid page 0 at 9,3 ",
                             " buc worn at body location 5 "})
        EXPECT_NE(dump.out.find(line), std::string::npos) << line << "\n" << dump.out;
}

// The item-label key over a town with nothing on the ground: the panel opens for the frame and
// no label is drawn.
TEST_F(InventoryRun, TheLabelKeyOverAnEmptyGroundDrawsNoLabel)
{
    const ToolRun run = Play(std::string(kToTheGame) + "labels\nquit\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::size_t open = run.out.find("panel itemlabels open\n");
    ASSERT_NE(open, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("labels 0\npanel itemlabels closed\n", open), std::string::npos) << run.out;
}

// The identify scroll picked up and let fall on the world beside the panel: the label key shows
// its name on the ground, and the panel no longer draws it.
TEST_F(InventoryRun, AnItemDroppedOnTheWorldShowsItsNameUnderTheLabelKey)
{
    const ToolRun run = Play(std::string(kToTheGame) + "key I\npanel inventory 10\nwait 2\n"
                                                       "click 691 388\nwait 5\nclick 200 300\nwait 10\n"
                                                       "labels\nshown\nquit\n");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::size_t open = run.out.find("panel itemlabels open\n");
    ASSERT_NE(open, std::string::npos) << run.out;
    const std::size_t label = run.out.find(" 0 Scroll of Identify\nlabels 1\n", open);
    EXPECT_NE(label, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("shown inv 9 2 isc ", open), std::string::npos) << run.out;
}
