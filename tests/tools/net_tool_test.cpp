// mxtool net serve and send against each other on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "support/tool_run.h"


TEST(NetTool, ServeCountsWhatSendDelivers)
{
    FILE* serve = popen((MxtoolPath() + " net serve 0 --seconds 2").c_str(), "r");
    ASSERT_NE(serve, nullptr);
    char line[256];
    ASSERT_NE(std::fgets(line, sizeof line, serve), nullptr); // "serving on 127.0.0.1:N" once it listens
    ASSERT_GT(LoopbackPortIn(line), 0) << line;
    const std::string port = std::to_string(LoopbackPortIn(line));
    EXPECT_EQ(RunShell(MxtoolPath() + " net send " + port + " 0100000000 70 6A 71 >/dev/null"), 0);
    EXPECT_EQ(RunShell(MxtoolPath() + " net send " + port + " zz 2>/dev/null"), 2);
    std::string out;
    while (std::fgets(line, sizeof line, serve))
        out += line;
    EXPECT_EQ(pclose(serve), 0);
    EXPECT_NE(out.find("clients accepted: 1\n"), std::string::npos) << out;
    // The system message (6A) and the lost-connection note filed at the close; the command came
    // from a client in no game, and the note the client sent itself (70) is the transport's own.
    EXPECT_NE(out.find("packets taken: 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("commands outside a game: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("packets refused: 1\n"), std::string::npos) << out;
}

TEST(NetTool, SendFailsWithoutAServer)
{
    const RefusingLoopbackPort nobody;
    ASSERT_GT(nobody.port(), 0);
    EXPECT_EQ(RunShell(MxtoolPath() + " net send " + std::to_string(nobody.port()) + " 01 2>/dev/null"), 1);
}
