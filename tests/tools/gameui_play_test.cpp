// The in-game UI end to end through mxtool play: a new character's single-player game opens
// the control panel, the panel keys open and close panels side by side, the character's key
// file and the user's default.key are written, and the next game plays by the file's keys.
#include <array>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
class GameUiPlay : public testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
        std::filesystem::create_directories(saves());
        ASSERT_EQ(RunMxtool(dir_, "char new Tester war " + saves() + "/Tester.vrs").status, 0);
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
    }
    std::string saves() const { return dir_.file("data") + "/morvex2/Save"; }
    std::string keyFile() const { return saves() + "/Tester.key"; }
    ToolRun Play(const std::string& script)
    {
        std::ofstream(dir_.file("script.play")) << script;
        return RunMxtool(dir_, "play " + dir_.file("script.play") +
                                   " --seconds 120 -- client -gametype 0 -war "
                                   "-name Tester -ns");
    }
    static std::string Panels(const std::string& out)
    {
        std::string lines;
        for (std::size_t at = out.find("\npanel "); at != std::string::npos; at = out.find("\npanel ", at + 1))
            lines += out.substr(at + 1, out.find('\n', at + 1) - at - 1) + "; ";
        return lines;
    }
    TempDir dir_;
};

TEST_F(GameUiPlay, ANewCharactersPanelsAndKeyFiles)
{
    const ToolRun run =
        Play("screen play\npanel control 200\nglobes\nwait 50\nglobes\nkey I\nwait 2\nkey A\nwait 2\n"
             "panel inventory 10\npanel character 10\nkey Escape\nnopanel inventory 10\n"
             "nopanel character 10\nkeys\nleave\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(Panels(run.out).find("panel control open; panel minipanel open; panel helphint open; "
                                   "panel inventory open; panel character open; panel inventory closed; "
                                   "panel character closed; "),
              std::string::npos)
        << run.out;
    // A new character's globes are full from the frame the panel opens: each value at its
    // maximum, none of them zero.
    const std::size_t globes = run.out.find("\nglobes ");
    ASSERT_NE(globes, std::string::npos) << run.out;
    int v[6] = {};
    ASSERT_EQ(std::sscanf(run.out.c_str() + globes, "\nglobes %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3],
                          &v[4], &v[5]),
              6)
        << run.out;
    for (int i = 0; i < 6; i += 2)
    {
        EXPECT_GT(v[i + 1], 0) << run.out;
        EXPECT_EQ(v[i], v[i + 1]) << run.out;
    }
    EXPECT_NE(run.out.find("\nkey 1 1 73 "), std::string::npos) << run.out;
    const std::string own = SlurpFile(keyFile());
    ASSERT_EQ(own.size(), 1142u);
    EXPECT_EQ(static_cast<unsigned char>(own[0]), 37);
    EXPECT_EQ(own[1], 0);
    EXPECT_EQ(SlurpFile(dir_.file("config") + "/morvex2/default.key").size(), 1146u);
    EXPECT_FALSE(std::filesystem::exists(ToolBinDir() + "/default.key"));

    // The inventory moves from I to K (the record of command 1, slot 1 is the first).
    std::string rebound = own;
    rebound[2 + 4] = 'K';
    std::ofstream(keyFile(), std::ios::binary | std::ios::trunc) << rebound;
    const ToolRun again =
        Play("screen play\npanel control 200\nwait 50\nkey I\nwait 5\nkey K\npanel inventory 10\n"
             "leave\nquit\n");
    ASSERT_EQ(again.status, 0) << again.err << again.out;
    const std::string panels = Panels(again.out);
    EXPECT_EQ(panels.find("panel inventory open"), panels.rfind("panel inventory open")) << panels;
    EXPECT_EQ(SlurpFile(keyFile()), rebound);

    // A damaged file is replaced by the defaults, and the game plays on.
    std::ofstream(keyFile(), std::ios::binary | std::ios::trunc) << std::string(300, '\x7f');
    const ToolRun damaged =
        Play("screen play\npanel control 200\nwait 50\nkey I\npanel inventory 10\nleave\nquit\n");
    ASSERT_EQ(damaged.status, 0) << damaged.err << damaged.out;
    EXPECT_EQ(SlurpFile(keyFile()), own);
}
// A picture of the town: the world above and the control panel below, with full globes in the
// globe art's colours, the stamina bar's yellow and the strip's stone where nothing covers it;
// the mouse on the life globe shows the life numbers (drawn text reaches the play driver) and
// pointing at an object names it.
// ImageMagick reads the picture; the colours come from the act's palette file.
TEST_F(GameUiPlay, ATownPictureShowsTheControlPanel)
{
    std::ofstream(dir_.file("script.play"))
        << "screen play\npanel control 200\nwait 60\nmove 70 555\nexpect Life: 20\nhover object\nshot town\nleave\n"
           "quit\n";
    const ToolRun run = RunMxtool(dir_, "play " + dir_.file("script.play") + " --shots " + dir_.file("shots") +
                                            " --seconds 120 -- client -gametype 0 -war -name Tester -ns -seed 1");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    // The mouse on the object nearest the hero names it (seed 1's town puts the well nearest;
    // another town's nearest may be its portal, whose label is empty in a single-player game).
    const std::size_t hover = run.out.find("\nhover object ");
    ASSERT_NE(hover, std::string::npos) << run.out;
    const std::string line = run.out.substr(hover + 1, run.out.find('\n', hover + 1) - hover - 1);
    int objectClass = 0, objectId = 0;
    char name[64] = {};
    EXPECT_EQ(std::sscanf(line.c_str(), "hover object %d %d %63s", &objectClass, &objectId, name), 3) << line;
    const std::string png = dir_.file("shots") + "/town.png";
    auto query = [&](const std::string& format)
    {
        const std::string out = dir_.file("query.txt");
        EXPECT_EQ(RunShell("convert '" + png + "' " + format + " > '" + out + "'"), 0) << format;
        return SlurpFile(out);
    };
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(query("-format '%w %h' info:").c_str(), "%d %d", &w, &h), 2);
    ASSERT_TRUE(w == 800 && h == 600) << w << " " << h; // a first game's screen
    const std::string palette = SlurpFile(ToolBinDir() + "/../sample/game_data/data/global/palette/act1/pal.dat");
    ASSERT_EQ(palette.size(), 768u);
    auto pixel = [&](int x, int y)
    { return query("-format '%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]' info:"); };
    // The renderer's gamma moves a colour by a few steps, never to another of these.
    auto near = [&](const std::string& shown, int index)
    {
        int rgb[3] = {};
        if (std::sscanf(shown.c_str(), "srgb(%d,%d,%d)", &rgb[0], &rgb[1], &rgb[2]) != 3)
            return false;
        for (int i = 0; i < 3; ++i)
            if (std::abs(rgb[i] - static_cast<unsigned char>(palette[index * 3 + i])) > 8)
                return false;
        return true;
    };
    // The globes' middles (the art is 78 wide and 80 high, its bottom 13 rows above the edge).
    // Life is red, mana blue.
    EXPECT_TRUE(near(pixel(29 + 39, h - 13 - 40), 27)) << pixel(29 + 39, h - 13 - 40);
    EXPECT_TRUE(near(pixel(29 + 39, h - 13 - 74), 27)) << "a full globe reaches its top";
    EXPECT_TRUE(near(pixel(w - 111 + 39, h - 13 - 40), 90)) << pixel(w - 111 + 39, h - 13 - 40);
    auto hue = [&](int x, int y)
    {
        int rgb[3] = {};
        EXPECT_EQ(std::sscanf(pixel(x, y).c_str(), "srgb(%d,%d,%d)", &rgb[0], &rgb[1], &rgb[2]), 3);
        return std::array<int, 3>{rgb[0], rgb[1], rgb[2]};
    };
    const auto life = hue(29 + 39, h - 13 - 40), mana = hue(w - 111 + 39, h - 13 - 40);
    EXPECT_GT(life[0], 2 * std::max(life[1], life[2]));
    EXPECT_GT(mana[2], 2 * std::max(mana[0], mana[1]) - 60);
    // The strip's stone beside the belt.
    EXPECT_TRUE(near(pixel(w / 2 + 60, h - 30), 28)) << pixel(w / 2 + 60, h - 30);
    // The stamina bar of a rested character is yellow all along.
    for (int x : {w / 2 - 120, w / 2 - 76, w / 2 - 30})
    {
        int r = 0, g = 0, b = 0;
        ASSERT_EQ(std::sscanf(pixel(x, h - 18).c_str(), "srgb(%d,%d,%d)", &r, &g, &b), 3) << x;
        EXPECT_TRUE(r > 150 && g > 100 && b < 130) << x << ": " << r << " " << g << " " << b;
    }
    // The town is drawn above the panel: far more than a handful of colours.
    const std::string world = query("-crop " + std::to_string(w) + "x" + std::to_string(h - 60) +
                                    "+0+0 -unique-colors -format '%w' info:");
    EXPECT_GT(std::atoi(world.c_str()), 8) << world;
}
} // namespace
