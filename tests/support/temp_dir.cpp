#include "support/temp_dir.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "platform/path.h"

namespace
{
std::mutex sSlotLock;
std::vector<bool> sSlotInUse;
pid_t sRootOwner = 0;

void sRemoveRoot();

const std::filesystem::path& sRoot()
{
    // Never destroyed, so the exit handler can still read it.
    static const std::filesystem::path* root = []
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/mxtest-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        sRootOwner = getpid();
        std::atexit(sRemoveRoot);
        return new std::filesystem::path(pattern);
    }();
    return *root;
}

// Only by the process that made it: a forked death test's child leaves its parent's folders alone.
void sRemoveRoot()
{
    if (getpid() != sRootOwner)
        return;
    std::error_code ec;
    std::filesystem::remove_all(sRoot(), ec);
}
} // namespace

TempDir::TempDir()
{
    std::lock_guard<std::mutex> hold(sSlotLock);
    slot_ = 0;
    while (slot_ < sSlotInUse.size() && sSlotInUse[slot_])
        ++slot_;
    if (slot_ == sSlotInUse.size())
        sSlotInUse.push_back(false);
    sSlotInUse[slot_] = true;
    path_ = sRoot() / std::to_string(slot_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (!std::filesystem::create_directory(path_, ec))
        throw std::runtime_error("cannot make " + path_.string());
    // The folder may have held another test's files: the path cache must look again.
    PathCacheFlush();
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    PathCacheFlush();
    std::lock_guard<std::mutex> hold(sSlotLock);
    sSlotInUse[slot_] = false;
}
