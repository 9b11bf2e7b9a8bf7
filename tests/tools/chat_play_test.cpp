// The chat line end to end through mxtool play: a new character's single-player game opens the
// line with Return, a typed line comes back from the game's server as a message line, and the
// least player count is set through a typed command.
#include <gtest/gtest.h>

#include <algorithm>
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

// A 300-character line typed at once is taken up to the line's three-line wrap and sent: what
// comes back is the part the line kept, nothing more.
TEST_F(ChatPlay, AThreeHundredCharacterLineIsCutAtTheWrapAndSent)
{
    const ToolRun run =
        Play("screen play\npanel control 200\nwait 10\nkey Return\nwait 2\ntype " + std::string(300, 'w') +
             "\nwait 2\nkey Return\nexpect Tester: 750\nmessages\nleave\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    std::string shown;
    for (std::size_t at = run.out.find("\nmessage top "); at != std::string::npos;
         at = run.out.find("\nmessage top ", at + 1))
    {
        const std::size_t text = run.out.find(' ', at + 13) + 1, end = run.out.find('\n', at + 1);
        shown += run.out.substr(text, end - text);
    }
    ASSERT_EQ(shown.rfind("Tester:", 0), 0u) << run.out;
    shown.erase(0, 7);
    shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
    EXPECT_EQ(shown.find_first_not_of('w'), std::string::npos) << run.out;
    EXPECT_GT(shown.size(), 20u) << run.out;
    EXPECT_LT(shown.size(), 300u) << run.out;
}
