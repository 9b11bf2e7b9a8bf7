// One registered folder (the root) serves every host path, so the platform's
// small table of folders never fills however many paths a tool meets.
#include "host_path.h"

#include <filesystem>

#include "platform/path.h"

std::string ZoqWinPath(const std::string& hostPath)
{
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(hostPath, ec).lexically_normal();
    if (ec)
        return {};
    std::string relative = full.relative_path().string();
    for (char& c : relative)
        if (c == '/')
            c = '\\';
    char out[EMU_WIN_PATH_SIZE];
    if (FSSpecToWinPath(out, sizeof out, relative.c_str(), "/") != MAC_NO_ERR)
        return {};
    return out;
}
