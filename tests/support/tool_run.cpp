/*
 * Finds the tools beside the test program, runs them through the shell, and turns exit statuses,
 * captured files and printed text into values a test can compare. RunMxtool takes the program's
 * folder from ToolBinDir and reads both capture files with SlurpFile once the command has ended.
 * The socket class at the end stands apart from the rest.
 */
#include "support/tool_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

std::string ToolBinDir()
{
    const char* bin = std::getenv("MX_BIN_DIR");
    if (bin && *bin)
        return bin;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    // rfind from position 0 can match only at the start of the line, so a prefix found later in it
    // does not count.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

std::string SlurpFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ToolRun RunMxtool(const TempDir& dir, const std::string& args)
{
    std::string command =
        ToolBinDir() + "/mxtool " + args + " >" + dir.file("stdout") + " 2>" + dir.file("stderr");
    int raw = std::system(command.c_str());
    return ToolRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, SlurpFile(dir.file("stdout")),
                   SlurpFile(dir.file("stderr"))};
}

std::string MxtoolPath() { return ToolBinDir() + "/mxtool"; }

int RunShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int LoopbackPortIn(const std::string& text)
{
    const std::string mark = "127.0.0.1:";
    const std::size_t at = text.find(mark);
    if (at == std::string::npos)
        return -1;
    // strtol stops at the first character that is no digit; with no digits it gives 0, which the
    // range check turns into -1.
    const long port = std::strtol(text.c_str() + at + mark.size(), nullptr, 10);
    return port > 0 && port <= 65535 ? static_cast<int>(port) : -1;
}

RefusingLoopbackPort::RefusingLoopbackPort()
{
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    // The address asks for port 0, so the kernel chooses one and getsockname reads it back.
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length) == 0)
        port_ = ntohs(at.sin_port);
}

RefusingLoopbackPort::~RefusingLoopbackPort()
{
    if (fd_ >= 0)
        close(fd_);
}
