// mxtool game host on 127.0.0.1, fed by mxtool net send.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "support/tool_run.h"


TEST(GameTool, HostTakesAJoinAndReportsFrames)
{
    const std::string port = std::to_string(FreeLoopbackPort());
    // The highest seed is a seed like any other.
    FILE* host =
        popen((MxtoolPath() + " game host " + port + " --seconds 2 --seed 4294967295 2>/dev/null").c_str(), "r");
    ASSERT_NE(host, nullptr);
    char line[512];
    ASSERT_NE(std::fgets(line, sizeof line, host), nullptr); // "hosting on ..." once it listens
    // A create request for game "Game" by "Owner", option word 4, then one with a bad class.
    const std::string create = "67" + std::string("47616d65") + std::string(24, '0') + "0101" + "0000" +
                               "4f776e6572" + std::string(22, '0') + "0000" + "04000000" + "000000";
    ASSERT_EQ(create.size(), 92u);
    std::string badClass = create;
    badClass.replace(36, 2, "09");
    EXPECT_EQ(RunShell(MxtoolPath() + " net send " + port + " " + create + " >/dev/null"), 0);
    EXPECT_EQ(RunShell(MxtoolPath() + " net send " + port + " " + badClass + " >/dev/null"), 0);
    std::string out;
    while (std::fgets(line, sizeof line, host))
        out += line;
    EXPECT_EQ(pclose(host), 0);
    EXPECT_NE(out.find("clients joined: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("clients left: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("commands refused: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("frames run: "), std::string::npos) << out;
    EXPECT_NE(out.find("frame time 99th percentile: "), std::string::npos) << out;
}

TEST(GameTool, HostRefusesBadArguments)
{
    EXPECT_EQ(RunShell(MxtoolPath() + " game host 0 2>/dev/null"), 2);
    EXPECT_EQ(RunShell(MxtoolPath() + " game host 5000 --seed x 2>/dev/null"), 2);
    EXPECT_EQ(RunShell(MxtoolPath() + " game host 5000 --seed 4294967296 2>/dev/null"), 2);
    EXPECT_EQ(RunShell(MxtoolPath() + " game host 5000 --save-dir /nonexistent/folder 2>/dev/null"), 2);
}
