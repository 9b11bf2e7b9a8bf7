// mxtool net serve and send against each other on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// mxtool sits beside the test programs when MX_BIN_DIR does not say where.
std::string sTool()
{
    if (const char* dir = std::getenv("MX_BIN_DIR"))
        return std::string(dir) + "/mxtool";
    std::error_code ec;
    return (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "mxtool").string();
}

// A port that was free a moment ago: the kernel's pick for a socket we then close.
int sFreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t length = sizeof at;
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    close(fd);
    return ntohs(at.sin_port);
}

int sRun(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(NetTool, ServeCountsWhatSendDelivers)
{
    const std::string port = std::to_string(sFreePort());
    FILE* serve = popen((sTool() + " net serve " + port + " --seconds 2").c_str(), "r");
    ASSERT_NE(serve, nullptr);
    char line[256];
    ASSERT_NE(std::fgets(line, sizeof line, serve), nullptr); // "serving on ..." once it listens
    EXPECT_EQ(sRun(sTool() + " net send " + port + " 0100000000 70 71 >/dev/null"), 0);
    EXPECT_EQ(sRun(sTool() + " net send " + port + " zz 2>/dev/null"), 2);
    std::string out;
    while (std::fgets(line, sizeof line, serve))
        out += line;
    EXPECT_EQ(pclose(serve), 0);
    EXPECT_NE(out.find("clients accepted: 1\n"), std::string::npos) << out;
    // The command, the system message and the lost-connection note filed at the close.
    EXPECT_NE(out.find("packets taken: 3\n"), std::string::npos) << out;
    EXPECT_NE(out.find("packets refused: 1\n"), std::string::npos) << out;
}

TEST(NetTool, SendFailsWithoutAServer)
{
    EXPECT_EQ(sRun(sTool() + " net send " + std::to_string(sFreePort()) + " 01 2>/dev/null"), 1);
}
