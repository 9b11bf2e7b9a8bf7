#include "support/tool_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

std::string ToolBinDir()
{
    const char* bin = std::getenv("MX_BIN_DIR");
    if (bin && *bin)
        return bin;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

std::string SlurpFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ToolRun RunMxtool(const TempDir& dir, const std::string& args)
{
    std::string command = ToolBinDir() + "/mxtool " + args + " >" + dir.file("stdout") + " 2>" + dir.file("stderr");
    int raw = std::system(command.c_str());
    return ToolRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, SlurpFile(dir.file("stdout")), SlurpFile(dir.file("stderr"))};
}
