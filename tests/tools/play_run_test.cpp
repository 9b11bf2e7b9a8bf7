// mxtool play run as a user runs it, on the sample data beside it, with folders of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
class PlayRun : public testing::Test
{
  protected:
    // The program keeps its preferences, lock and saves in the test's folders.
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
    ToolRun Play(const std::string& script, const std::string& options)
    {
        std::ofstream(dir_.file("script.play")) << script;
        return RunMxtool(dir_, "play " + dir_.file("script.play") + " --seconds 120 -- " + options);
    }
    TempDir dir_;
};
} // namespace

TEST_F(PlayRun, ABadVerbIsRefusedBeforeTheProgramStarts)
{
    const ToolRun run = Play("wait 1\nfly 3\n", "modstate0");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("play: line 2: fly 3: no verb \"fly\"", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(PlayRun, QuitOnAProgramThatEndsAtOnce)
{
    const ToolRun run = Play("quit\n", "modstate0 -ns");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "module end\n");
}

TEST_F(PlayRun, AScriptDrivesTheLauncherUntilItQuits)
{
    const ToolRun run = Play("wait 3\nclick 10 10\nkey Escape\nsettings\nquit\n", "-w -ns -name Fred");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "module launcher\n"
                       "settings WINDOW=1\n"
                       "settings OPENGL=1\n"
                       "settings NAME=Fred\n"
                       "settings NOSOUND=1\n"
                       "module end\n");
}

TEST_F(PlayRun, FailuresNameTheirLine)
{
    ToolRun run = Play("wait 2\nscreen title 5\n", "-ns");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("play: line 2: screen title 5: no screen title in 5 frames (the last was none)\n"),
              std::string::npos)
        << run.err;
    run = Play("wait 2\nquit\n", "server");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("morvex2: this program has no server module"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("play: line 1: wait 2: the program ended before this line"), std::string::npos)
        << run.err;
}
