// The quest log as a new player meets it through mxtool play: Q opens it on the first act, whose
// quests the project's server has not begun, and Q closes it again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
TEST(QuestLogPlay, QOpensTheFirstActWithItsSixQuestsNotBegun)
{
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    std::filesystem::create_directories(dir.file("data") + "/morvex2/Save");
    ASSERT_EQ(RunMxtool(dir, "char new Tester ele " + dir.file("data") + "/morvex2/Save/Tester.vrs").status, 0);
    std::ofstream(dir.file("script.play"))
        << "wait 20\nkey Q\npanel questlog 10\nwait 3\nquestlog\nkey Q\nnopanel questlog 10\nquit\n";
    const ToolRun run = RunMxtool(dir, "play " + dir.file("script.play") +
                                           " --seconds 120 -- client -gametype 0 -ele -name Tester -ns");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string& out = run.out;
    EXPECT_NE(out.find("questlog tab 0 of 1 selected -1\n"
                       "quest 0 1 status 2 state 0 title 3724 text 0 speech 3724: \n"
                       "quest 1 2 status 2"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("quest 5 6 status 2 state 0 title 3724 text 0 speech 3724: \npanel questlog closed\n"),
              std::string::npos)
        << out;
}
} // namespace
