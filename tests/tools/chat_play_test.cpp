// The chat line end to end through mxtool play: a new character's single-player game opens the
// line with Return, a typed line comes back from the game's server as a message line, and the
// least player count is set through a typed command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
class ChatPlay : public testing::Test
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
    ToolRun Play(const std::string& script)
    {
        std::ofstream(dir_.file("script.play")) << script;
        return RunMxtool(dir_, "play " + dir_.file("script.play") +
                                   " --seconds 120 -- client -gametype 0 -war -name Tester -ns");
    }
    TempDir dir_;
};
} // namespace

TEST_F(ChatPlay, TypedLinesComeBackAsMessageLines)
{
    const ToolRun run = Play(
        "screen play\npanel control 200\nwait 10\n"
        "key Return\nwait 2\ntype hello from the chat line\nwait 2\nkey Return\n"
        "expect hello from the chat line 100\n"
        "key Return\nwait 2\ntype /players 20\nwait 2\nkey Return\n"
        "expect players set to 8 100\nmessages\nkey M\ndialog 50\nkey Escape\nwait 10\nnopanel messagelog 20\n"
        "leave\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("\nmessage top 0 Tester: hello from the chat line\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nmessage top 0 Tester: players set to 8\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nhistory "), std::string::npos) << run.out;
    // The log lists the history newest first.
    EXPECT_NE(run.out.find("\ndialog entry 0 Message Log\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\ndialog row 0 Tester: players set to 8\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\ndialog row 1 Tester: hello from the chat line\n"), std::string::npos) << run.out;
}
