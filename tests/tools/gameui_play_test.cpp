// The in-game UI end to end through mxtool play: a new character's single-player game opens
// the control panel, the panel keys open and close panels side by side, the character's key
// file and the user's default.key are written, and the next game plays by the file's keys.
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
    const ToolRun run = Play("screen play\npanel control 200\nwait 50\nglobes\nkey I\nwait 2\nkey A\nwait 2\n"
                             "panel inventory 10\npanel character 10\nkey Escape\nnopanel inventory 10\n"
                             "nopanel character 10\nkeys\nleave\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(Panels(run.out).find("panel control open; panel minipanel open; panel helphint open; "
                                   "panel inventory open; panel character open; panel inventory closed; "
                                   "panel character closed; "),
              std::string::npos)
        << run.out;
    // A new character's globes are full: each value at its maximum, none of them zero.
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
} // namespace
