// mxtool game host on 127.0.0.1, fed by mxtool net send.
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
std::string sTool()
{
    if (const char* dir = std::getenv("MX_BIN_DIR")) return std::string(dir) + "/mxtool";
    std::error_code ec;
    return (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "mxtool").string();
}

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

TEST(GameTool, HostTakesAJoinAndReportsFrames)
{
    const std::string port = std::to_string(sFreePort());
    FILE* host = popen((sTool() + " game host " + port + " --seconds 2 --seed 7 2>/dev/null").c_str(), "r");
    ASSERT_NE(host, nullptr);
    char line[512];
    ASSERT_NE(std::fgets(line, sizeof line, host), nullptr); // "hosting on ..." once it listens
    // A create request for game "Game" by "Owner", option word 4, then one with a bad class.
    const std::string create = "67" + std::string("47616d65") + std::string(24, '0') + "0101" + "0000" +
                               "4f776e6572" + std::string(22, '0') + "0000" + "04000000" + "000000";
    ASSERT_EQ(create.size(), 92u);
    std::string badClass = create;
    badClass.replace(36, 2, "09");
    EXPECT_EQ(sRun(sTool() + " net send " + port + " " + create + " >/dev/null"), 0);
    EXPECT_EQ(sRun(sTool() + " net send " + port + " " + badClass + " >/dev/null"), 0);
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
    EXPECT_EQ(sRun(sTool() + " game host 0 2>/dev/null"), 2);
    EXPECT_EQ(sRun(sTool() + " game host 5000 --seed x 2>/dev/null"), 2);
    EXPECT_EQ(sRun(sTool() + " game host 5000 --save-dir /nonexistent/folder 2>/dev/null"), 2);
}
